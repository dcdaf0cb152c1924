// ADSR voices: start (with legato re-entry), release and the per-sample step with tremolo, and
// the modulated starts and releases that build a curve of the voice's own.
#include "dsp/generator/YADSR.h"

#include "core/YCriticalSection.h"
#include "core/YRandom48.h"
#include "dsp/generator/YSignalGenerator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kIdleLimit = -1e10;
constexpr double kShapeEpsilon = 1e-10;
// Bisection steps of a legato re-entry into the attack: standard and drawn curves.
constexpr int32_t kStandardSearchSteps = 20;
constexpr int32_t kCustomSearchSteps = 40;
// Spare point records a prepared voice keeps beyond the curves' own, and the room of the list.
constexpr int32_t kSparePoints = 16;
constexpr double kMaxUint32 = 4294967295.0;

// The parameter part of a voice: boundaries, steps, the curve's segments, the tremolo switch and
// the modulated values.
void CopyParameterPart(YADSRVoice& to, const YADSRVoice& from)
{
    to.DelayEnd = from.DelayEnd;
    to.AttackEnd = from.AttackEnd;
    to.HoldEnd = from.HoldEnd;
    to.DecayEnd = from.DecayEnd;
    to.ReleaseStart = from.ReleaseStart;
    to.ReleaseEnd = from.ReleaseEnd;
    to.FadeInStep = from.FadeInStep;
    to.FadeOutStep = from.FadeOutStep;
    to.TremoloIncrement = from.TremoloIncrement;
    to.TremoloAmount = from.TremoloAmount;
    to.Evaluator.CopyFrom(from.Evaluator);
    to.TremoloOn = from.TremoloOn;
    to.Modulated = from.Modulated;
    to.ModulatedTremoloRate = from.ModulatedTremoloRate;
    to.ModulatedTremolo = from.ModulatedTremolo;
    to.ModulatedSustain = from.ModulatedSustain;
    to.ModulatedFadeIn = from.ModulatedFadeIn;
}

// A uniform draw in 0..1 (1 excluded) from bits 16..47 of a 48-bit generator step.
double PhaseOfDraw(uint32_t u) { return u == 0xFFFFFFFFu ? 0.0 : double(u) / kMaxUint32; }
}  // namespace

// ---- settings and voice records -----------------------------------------------------------------

double& YADSRSettings::At(int32_t k)
{
    double* const fields[kCount] = {&Delay,   &Attack,    &Hold,      &Decay,       &Release,
                                    &TremoloFadeIn, &Sustain, &Smoothing, &HoldLevel, &Tremolo,
                                    &AttackShape, &DecayShape, &ReleaseShape, &TremoloRate};
    return *fields[k];
}

double YADSRSettings::At(int32_t k) const { return const_cast<YADSRSettings*>(this)->At(k); }

YADSRVoice::YADSRVoice()
    : DelayEnd(kIdlePosition),
      AttackEnd(kIdlePosition),
      HoldEnd(kIdlePosition),
      DecayEnd(kIdlePosition),
      ReleaseStart(kIdlePosition),
      ReleaseEnd(kIdlePosition),
      FadeInStep(kIdlePosition),
      FadeOutStep(kIdlePosition),
      TremoloIncrement(0.0),
      TremoloAmount(0.0)
{
}

YADSRVoice::~YADSRVoice() = default;

void YADSRVoice::MakeIdle()
{
    Released = false;
    ReleasePending = false;
    Stopped = false;
    FadingIn = TremoloDepth < 0.5;
    Position = kIdlePosition;
    ReleaseCountdown = kNoRelease;
    ReleaseScale = 1.0;
    TremoloPhase = 0.0;
    TremoloDepth = 0.0;
}

// ---- preparation ----------------------------------------------------------------------------------

void YADSR::PrepareVoice(YADSRVoice& voice)
{
    YLock lock(m_Lock, true, 1);
    if (!voice.m_Curve)
    {
        voice.m_Curve = std::make_unique<YEnvelope>();
        voice.m_ReleaseCopy = std::make_unique<YEnvelope>();
    }
    const int32_t drawn = EnvelopeAttack.GetPointCount() + EnvelopeRelease.GetPointCount();
    const size_t room = size_t(2 * (drawn + kSparePoints));
    voice.m_SparePoints.reserve(room);
    while (voice.m_SparePoints.size() < size_t(drawn + kSparePoints))
        voice.m_SparePoints.push_back(std::make_unique<YEnvelopePoint>());
    // Build the largest curves once, so that the evaluator has its room: every standard stage
    // with smoothed corners, and the drawn curves.
    Settings largest = ActiveSettings;
    largest.Delay = std::max(largest.Delay, 0.01);
    largest.Hold = std::max(largest.Hold, 0.01);
    largest.Sustain = 0.0;
    largest.HoldLevel = 0.5;
    largest.Smoothing = 0.5;
    const bool custom = CustomShape;
    for (bool shape : {!custom, custom})
    {
        CustomShape = shape;
        BuildStageCurve(voice, *voice.m_Curve, shape ? ActiveSettings : largest);
        voice.Evaluator.Build(*voice.m_Curve, false, true);
    }
    CustomShape = custom;
    CopyParameterPart(voice, TemplateVoice);
    voice.MakeIdle();
}

// ---- modulation -------------------------------------------------------------------------------------

bool YADSR::ModulationInUse(int32_t k) const
{
    const YParameterDouble* p = m_Parameters[size_t(k)];
    const YParameterModulation* block = p ? p->GetModulationBlock() : nullptr;
    return block && block->IsEnabled() && (block->GetRowCount() >= 1 || block->IsActive());
}

double YADSR::Modulated(int32_t k, YModulationVoice* context) const
{
    const double v = ActiveSettings.At(k);
    if (!ModulationInUse(k)) return v;
    YParameterDouble& p = *m_Parameters[size_t(k)];
    const YValueDouble& value = p.Value();
    const double min = value.GetMin(), range = value.GetMax() - min;
    const double f = range != 0.0 ? std::clamp((v - min) / range, 0.0, 1.0) : 0.0;
    const double n = p.GetModulationBlock()->Apply(value.InverseCurve(f), context, 0);
    return min + range * value.Curve(n);
}

bool YADSR::BuildVoiceCurve(YADSRVoice& voice)
{
    if (!voice.m_Curve) return false;
    // The audio thread never waits: while an editor holds the lock, the voice keeps the
    // template's curve.
    if (m_Lock && !m_Lock->Lock(false, 1, false)) return false;
    struct Unlock
    {
        YLockable* lock;
        ~Unlock()
        {
            if (lock) lock->Unlock(1);
        }
    } unlock{m_Lock};
    BuildStageCurve(voice, *voice.m_Curve, voice.Settings);
    voice.Evaluator.Build(*voice.m_Curve, false, true);
    return true;
}

// ---- voices ------------------------------------------------------------------------------------------

double YADSR::Wave(double phase) const
{
    const YSignalGenerator* shape = m_TremoloShape.get();
    if (!shape) return 0.0;
    const double x = phase * YSignalGenerator::kTableSize;
    const int32_t i = int32_t(x);
    const int32_t j = i % YSignalGenerator::kTableSize;
    const float t = float(x - double(i));
    const float a = shape->TableAt(j), b = shape->TableAt(j + 1);
    return double(a + (b - a) * t);
}

void YADSR::StartVoice(YADSRVoice& v, double offset, YModulationVoice* context)
{
    // Before the owner set a rate and prepared the template there is no curve: the voice stays
    // silent.
    if (!(SampleRate > 0.0) || TemplateVoice.ReleaseEnd == YADSRVoice::kIdlePosition)
    {
        v.MakeIdle();
        return;
    }

    bool modulated = false;
    if (context && m_HasParameters)
    {
        for (int32_t k = 0; k < YADSRSettings::kCount; ++k) v.Settings.At(k) = Modulated(k, context);
        modulated = BuildVoiceCurve(v);
    }
    if (modulated)
    {
        v.Modulated = true;
        v.ModulatedTremoloRate = v.Settings.TremoloRate;
        v.ModulatedTremolo = v.Settings.Tremolo;
        v.ModulatedSustain = v.Settings.Sustain;
        v.ModulatedFadeIn = v.Settings.TremoloFadeIn;
    }
    else
        CopyParameterPart(v, TemplateVoice);

    const bool fadingIn = v.TremoloDepth < 0.5;  // the depth before this start
    const double p = v.Position;
    if (v.DelayEnd >= 1.0 || v.Stopped)
        v.Position = -offset;
    else if (p >= v.ReleaseEnd || p <= kIdleLimit)
    {
        v.Stopped = true;
        v.Position = -offset;
    }
    else if (p < v.HoldEnd)
        v.Position = std::max(-offset, p);
    else
    {
        // Decay, sustain or release: re-enter the attack where it reaches the level now output.
        const double level = ProcessSample(v, 0.0);
        double lo = v.DelayEnd, hi = v.AttackEnd;
        auto search = [&](int32_t steps) {
            for (int32_t s = 0; s < steps; ++s)
            {
                const double m = (lo + hi) * 0.5;
                if (v.Evaluator.Value(m) >= level)
                    hi = m;
                else
                    lo = m;
            }
            return (lo + hi) * 0.5;
        };
        if (!CustomShape)
            v.Position = std::fabs(ActiveSettings.AttackShape) >= kShapeEpsilon ? search(kStandardSearchSteps)
                                                                                 : lo + (hi - lo) * level;
        else if (v.Evaluator.Value(0.0) < v.Evaluator.Value(v.AttackEnd))
            v.Position = search(kCustomSearchSteps);
        else
            v.Position = 0.0;
    }

    v.Released = false;
    v.ReleasePending = false;
    v.Stopped = false;
    v.FadingIn = fadingIn;
    v.ReleaseCountdown = YADSRVoice::kNoRelease;
    v.ReleaseScale = 1.0;
    v.TremoloPhase = 0.0;
    v.TremoloDepth = 0.0;
    if (TremoloRandomPhase) v.TremoloPhase = context ? context->NextRandom() : PhaseOfDraw(YRandom48::Next());
    v.TremoloDepth = v.FadeInStep > 0.5 ? 1.0 : 0.0;
}

void YADSR::ReleaseVoice(YADSRVoice& v, double offset, bool immediate, YModulationVoice* context)
{
    if (v.Released || v.ReleasePending || v.Stopped) return;
    if (v.Position >= v.ReleaseEnd || v.Position <= kIdleLimit)
    {
        v.Stopped = true;
        return;
    }
    v.ReleasePending = true;
    v.ReleaseCountdown =
        (immediate && ImmediateRelease) ? offset : offset + std::max(0.0, v.DecayEnd - v.Position);
    // A voice started with its own settings may take a modulated release time and shape.
    if (context && m_HasParameters && v.Modulated &&
        (ModulationInUse(YADSRSettings::kRelease) || ModulationInUse(YADSRSettings::kReleaseShape)))
    {
        v.Settings.Release = Modulated(YADSRSettings::kRelease, context);
        v.Settings.ReleaseShape = Modulated(YADSRSettings::kReleaseShape, context);
        BuildVoiceCurve(v);
    }
}

double YADSR::ProcessSample(YADSRVoice& v, double step)
{
    if (v.Position < 0.0)
    {
        v.Position += step;
        return 0.0;
    }
    const double p = v.Position;
    const double y = v.Evaluator.Value(p);
    auto advanceTremolo = [&] {
        v.TremoloPhase += v.TremoloIncrement * step;
        // Kept in 0..1 (the same wave), so that the table index never overflows.
        v.TremoloPhase -= std::floor(v.TremoloPhase);
    };

    if (v.Released)
    {
        v.Position = p + step;
        double out = v.ReleaseScale * y;
        if (!(v.TremoloOn && TremoloInReleaseStage)) return out;
        out -= v.TremoloAmount * v.TremoloDepth * Wave(v.TremoloPhase);
        advanceTremolo();
        if (v.FadingIn)
        {
            v.TremoloDepth += v.FadeInStep * step;
            if (v.TremoloDepth >= 1.0)
            {
                v.TremoloDepth = 1.0;
                v.FadingIn = false;
            }
        }
        else
            v.TremoloDepth = std::max(0.0, v.TremoloDepth - v.FadeOutStep * step);
        return std::max(out, 0.0);
    }

    bool tremolo;
    if (p >= v.DecayEnd)
        tremolo = v.TremoloOn;
    else
    {
        v.Position = std::min(p + step, v.ReleaseStart);
        tremolo = v.TremoloOn && TremoloInDecayStage && v.Position >= v.HoldEnd;
    }
    double term = 0.0, out = y;
    if (tremolo)
    {
        term = v.TremoloAmount * v.TremoloDepth * Wave(v.TremoloPhase);
        out = y - term;
        advanceTremolo();
        v.TremoloDepth = std::min(v.TremoloDepth + v.FadeInStep * step, 1.0);
    }
    if (v.ReleasePending)
    {
        v.ReleaseCountdown -= step;
        if (v.ReleaseCountdown < 0.0)
        {
            v.Released = true;
            v.Position = v.ReleaseStart;
            const double r = v.Evaluator.Value(v.ReleaseStart);
            v.ReleaseScale = r > kLevelEpsilon ? (out + (TremoloInReleaseStage ? term : 0.0)) / r : 1.0;
        }
    }
    return tremolo ? std::max(out, 0.0) : out;
}
