// The stage curve of an ADSR: settings turned into stage boundaries in samples (snapped to the
// host tempo when asked) and one curve from the note start through the release, drawn from the
// standard stages or from the user's attack and release curves. Point records the envelope
// already has are reused, so that a voice's prepared storage is rebuilt without allocating.
#include "dsp/generator/YADSR.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The sustain plateau of the drawing between the decay end and the release start.
constexpr double kPlateauSeconds = 0.05;
constexpr double kHoldEpsilon = 1e-10;
// A hold stage lasts at least this share of the attack.
constexpr double kMinimumHoldShare = 0.001;
constexpr double kEqualEpsilon = 1e-10;
// The flags of the points the curve makes: a new point's flags without the two side flags.
constexpr uint32_t kSideFlags = YEnvelopePoint::LockSides | YEnvelopePoint::Proportional;

using SparePoints = std::vector<std::unique_ptr<YEnvelopePoint>>;

// Makes the envelope hold exactly n point records: surplus records go to the spares, missing
// ones come from the spares first (new ones only when the spares are used up).
void ResizePoints(YEnvelope& e, int32_t n, SparePoints& spares)
{
    while (e.GetPointCount() > n) spares.push_back(e.RemovePoint(e.GetPointCount() - 1, true, false));
    while (e.GetPointCount() < n)
    {
        if (spares.empty())
            e.AppendPoint(std::make_unique<YEnvelopePoint>());
        else
        {
            e.AppendPoint(std::move(spares.back()));
            spares.pop_back();
        }
    }
}

// Copies the source's points into the destination's records from index first on (growing the
// destination as needed).
void CopyPoints(YEnvelope& destination, const YEnvelope& source, int32_t first, SparePoints& spares)
{
    ResizePoints(destination, first + source.GetPointCount(), spares);
    for (int32_t i = 0; i < source.GetPointCount(); ++i) destination.GetPoint(first + i) = source.GetPoint(i);
}

// The whole drawn curve (points and ranges) into an envelope of the caller's.
void CopyCurve(YEnvelope& destination, const YEnvelope& source, SparePoints& spares)
{
    CopyPoints(destination, source, 0, spares);
    destination.SetRangeX(source.GetMinX(), source.GetMaxX());
    destination.SetRangeY(source.GetMinY(), source.GetMaxY());
    destination.BumpChangeCounter();
}

struct PointSpec
{
    double x, y, c, smooth1, smooth2;
};
}  // namespace

void YADSR::BuildStageCurve(YADSRVoice& voice, YEnvelope& envelope, const Settings& settings)
{
    // Stage times snap to the grid of one beat; without a host tempo they stay as they are.
    const double beat = Tempo > 0.0 ? 60.0 / Tempo : 0.0;
    if (CustomShape)
        CustomCurve(voice, envelope, voice.m_ReleaseCopy ? *voice.m_ReleaseCopy : m_ReleaseCopy, settings, beat);
    else
        StandardCurve(voice, envelope, settings, beat);
    voice.TremoloOn = settings.Tremolo > kLevelEpsilon;
    voice.FadeOutStep = 1.0 / std::max(voice.ReleaseEnd - voice.ReleaseStart, 1.0);
    envelope.BumpChangeCounter();
}

void YADSR::StandardCurve(YADSRVoice& voice, YEnvelope& envelope, const Settings& s, double beat)
{
    const double fs = SampleRate;
    const int32_t mode = beat > 0.0 ? ADSRTempoSync : kSyncOff;
    auto snap = [&](double t) { return SnapStageTime(t, mode, beat); };
    const double a = snap(s.Attack) * fs, r = snap(s.Release) * fs;
    const double h = s.Hold > kHoldEpsilon ? std::max(snap(s.Hold) * fs, kMinimumHoldShare * a) : 0.0;
    voice.DelayEnd = snap(s.Delay) * fs;
    voice.AttackEnd = voice.DelayEnd + a;
    voice.HoldEnd = voice.AttackEnd + h;
    voice.DecayEnd = std::max(voice.HoldEnd + snap(s.Decay) * fs, 1.0);
    voice.ReleaseStart = voice.DecayEnd + snap(kPlateauSeconds) * fs;
    voice.ReleaseEnd = voice.ReleaseStart + r;

    const double sm = s.Smoothing;
    PointSpec points[8];
    int32_t n = 0;
    points[n++] = {0.0, 0.0, -s.AttackShape, 0.0, 0.0};
    if (voice.DelayEnd > 0.0) points[n++] = {voice.DelayEnd, 0.0, -s.AttackShape, sm, sm};
    points[n++] = {voice.AttackEnd, 1.0, s.DecayShape, sm, sm};
    if (voice.HoldEnd - kEqualEpsilon > voice.AttackEnd) points[n++] = {voice.HoldEnd, s.HoldLevel, s.DecayShape, sm, sm};
    if (std::fabs(s.Sustain - 1.0) >= kEqualEpsilon || std::fabs(s.HoldLevel - 1.0) >= kEqualEpsilon)
        points[n++] = {voice.DecayEnd, s.Sustain, 0.0, sm, 0.0};
    points[n++] = {voice.ReleaseStart - kEqualEpsilon, s.Sustain, s.ReleaseShape, 0.0, 0.0};
    // A release from zero sustain keeps a shape: it runs from 0.5, scaled to the level reached.
    if (s.Sustain < kLevelEpsilon) points[n++] = {voice.ReleaseStart, 0.5, s.ReleaseShape, 0.0, 0.0};
    points[n++] = {voice.ReleaseEnd, 0.0, 0.0, 0.0, 0.0};

    envelope.BumpChangeCounter();
    ResizePoints(envelope, n, voice.m_SparePoints);
    for (int32_t i = 0; i < n; ++i)
    {
        YEnvelopePoint& p = envelope.GetPoint(i);
        p.Init(points[i].x, points[i].y, points[i].c);
        p.m_SmoothX1 = points[i].smooth1;
        p.m_SmoothX2 = points[i].smooth2;
        p.m_Flags &= ~kSideFlags;
    }
    envelope.SetRangeX(0.0, voice.ReleaseEnd);
}

void YADSR::CustomCurve(YADSRVoice& voice, YEnvelope& envelope, YEnvelope& releaseCopy, const Settings& s,
                        double beat)
{
    const double fs = SampleRate;
    const int32_t mode = beat > 0.0 ? ADSRTempoSync : kSyncOff;
    const double a = SnapStageTime(s.Attack, mode, beat) * fs;
    const double r = SnapStageTime(s.Release, mode, beat) * fs;
    voice.DelayEnd = 0.0;
    voice.AttackEnd = std::max(a, 1.0);
    voice.HoldEnd = voice.AttackEnd;
    voice.DecayEnd = voice.AttackEnd;
    voice.ReleaseStart = voice.AttackEnd + kPlateauSeconds * fs;
    voice.ReleaseEnd = voice.ReleaseStart + r;

    EnvelopeAttack.BumpChangeCounter();
    CopyCurve(envelope, EnvelopeAttack, voice.m_SparePoints);
    envelope.ScaleX(voice.AttackEnd, true);
    envelope.SetRangeX(0.0, voice.ReleaseEnd);

    EnvelopeRelease.BumpChangeCounter();
    CopyCurve(releaseCopy, EnvelopeRelease, voice.m_SparePoints);
    releaseCopy.ScaleX(r, true);
    releaseCopy.Offset(voice.ReleaseStart, 0.0, false);
    const int32_t attackPoints = envelope.GetPointCount(), releasePoints = releaseCopy.GetPointCount();
    if (attackPoints > 0 && releasePoints > 0)
    {
        // The release starts at the level where the drawn attack ends.
        const double first = releaseCopy.GetPoint(0).m_Y, last = envelope.GetPoint(attackPoints - 1).m_Y;
        if (first >= kLevelEpsilon && last >= kLevelEpsilon) releaseCopy.ScaleY(last / first, true);
    }
    releaseCopy.NormalizeY(true);
    CopyPoints(envelope, releaseCopy, attackPoints, voice.m_SparePoints);
    envelope.Update();
}
