// The follower kind of the modulator: the analysed audio band-passed, reduced to one power signal,
// optionally gated, blended with the pitch and transient detectors, smoothed, delayed and mapped
// from the level window to the output. The detector chain also serves the audio-triggered envelope.
#include "midi/YFollowerCore.h"
#include "midi/YLFO.h"
#include "midi/YModulatorGraph.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFollowerTolerance = 1e-10;
// 10^(x/20) = exp(x * kDecibelToLog); 20 log10(v) = ln(v) * kLogToDecibel.
constexpr double kDecibelToLog = 0.11512925464970228;
constexpr double kLogToDecibel = 8.685889638065037;
// The floor of the power signal before logarithms (the single-precision 0.0001).
constexpr float kPowerFloor = 0.0001f;
constexpr double kLevelWindowMinimum = 1.0;  // dB between the window's ends at least

enum FollowerMode : int32_t { kLinear = 0, kSquareRoot = 1, kDecibel = 2, kSignal = 3 };
enum TransientMode : int32_t { kChangeTimesInput = 0, kChange = 1, kRiseTimesInput = 2, kRise = 3 };

double FollowerClamp01(double v) { return std::clamp(v, 0.0, 1.0); }

void FollowerLogInPlace(float* p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) p[i] = std::log(std::max(p[i], kPowerFloor));
}

void FollowerExpInPlace(float* p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) p[i] = std::exp(p[i]);
}
}  // namespace

double YLFO::MapFollowerLevel(double v) const
{
    const YLFOFollowerParameters& f = m_Follower;
    const double low = f.m_LevelMin.Value().Get();
    const double top = std::max(low + kLevelWindowMinimum, f.m_LevelMax.Value().Get());
    const double kMin = std::exp(low * kDecibelToLog), kMax = std::exp(top * kDecibelToLog);
    const double linear = (v - kMin) / (kMax - kMin);
    switch (f.m_FollowerMode)
    {
    case kLinear: return FollowerClamp01(linear);
    case kSquareRoot: return std::sqrt(FollowerClamp01(linear));
    case kDecibel: return FollowerClamp01((std::log(std::clamp(v, kMin, kMax)) * kLogToDecibel - low) / (top - low));
    case kSignal: return FollowerClamp01((v + kMin) / (kMax + kMin));
    }
    return 0.0;
}

double YLFO::RunFollower(double s, float** src, int32_t a, int32_t channelCount)
{
    YLFOFollowerParameters& f = m_Follower;
    // 1, 2. The output uses the level the previous block left.
    const double t = f.m_Project ? ReadShape(m_FollowerLevel * f.m_Window.m_IntervalSize.Value().Get() +
                                             f.m_Window.m_Phase.Value().Get())
                                 : std::clamp(2.0 * m_FollowerLevel - 1.0, -1.0, 1.0);
    const double l = t + (s - t) * f.m_LFOModulation.Value().Get();
    // 3.
    if (m_FollowerDirty)
    {
        m_FollowerDirty = false;
        UpdateDetector();
    }
    // 4.
    if (a >= 1 && src)
        RunDetector(src, a, channelCount, f.m_FollowerMode == kSignal, f.m_Bandpass.m_Min.Value().Get(),
                    f.m_Bandpass.m_Max.Value().Get(), f.m_Bandpass.m_Q.Value().Get(), f.m_Maximize);
    if (m_FollowerGraph) FeedFollowerGraph(l, src, a);
    // 5.
    m_FollowerLevel = MapFollowerLevel(m_FollowerLevel);
    return l;
}

void YLFO::UpdateDetector()
{
    YFollowerCore* core = m_FollowerCore.get();
    if (m_ModulatorOwner.GetInputKind() == 0 || !core) return;
    YFollowerCore::DetectorSettings settings;
    double delay = 0.0;
    if (m_Mode == YLFOMode::Envelope)
    {
        const YLFOEnvelopeParameters& e = m_Envelope;
        settings = {e.m_DetectorAttack.Value().Get(), e.m_DetectorRelease.Value().Get(), e.m_RMSLength.Value().Get(),
                    e.m_DetectorHold.Value().Get(), e.m_DetectorReleaseMode};
    }
    else
    {
        const YLFOFollowerParameters& f = m_Follower;
        settings = {f.m_Attack.Value().Get(), f.m_Release.Value().Get(), f.m_RMSLength.Value().Get(),
                    f.m_Hold.Value().Get(), f.m_ReleaseTimeMode};
        delay = f.m_Delay.Value().Get();
    }
    core->ApplyDetector(settings, delay);
}

const float* YLFO::RunDetector(float** src, int32_t a, int32_t channelCount, bool signalMode, double bandPassMin,
                               double bandPassMax, double bandPassQ, bool maximize, LevelSink sink)
{
    YFollowerCore* core = m_FollowerCore.get();
    if (a <= 0 || !core || channelCount <= 0) return nullptr;
    core->SetBandPass(bandPassMin, bandPassMax, bandPassQ);
    const bool filtered = core->IsBandPassActive();
    const float threshold = float(m_Follower.m_Threshold.Value().Get());
    const float share = 1.0f / float(channelCount);
    float lowest = 0.0f, highest = 0.0f;
    bool any = false;
    float* work = core->Work();
    for (int32_t done = 0; done < a;)
    {
        const int32_t n = std::min(a - done, YFollowerCore::kChunk);
        if (!signalMode) std::fill(work, work + n, 0.0f);
        for (int32_t k = 0; k < channelCount; ++k)
        {
            const float* x = src[k];
            if (!x) continue;
            x += done;
            if (filtered) x = core->FilterChannel(k, x, n);
            if (signalMode)
            {
                const auto [mn, mx] = std::minmax_element(x, x + n);
                lowest = any ? std::min(lowest, *mn) : *mn;
                highest = any ? std::max(highest, *mx) : *mx;
                any = true;
                continue;
            }
            for (int32_t i = 0; i < n; ++i) work[i] += x[i] * x[i];
        }
        done += n;
        if (signalMode) continue;
        if (maximize)
            for (int32_t i = 0; i < n; ++i) work[i] = work[i] >= threshold ? 1.0f : 0.0f;
        for (int32_t i = 0; i < n; ++i) work[i] *= share;
        // The pitch of the first analysed channel as it came in.
        const float* pitchSource = src[0] ? src[0] + done - n : nullptr;
        const bool transient = ApplyPitchAndTransient(work, n, pitchSource);
        core->DetectAndDelay(n);
        if (transient)
            for (int32_t i = 0; i < n; ++i) work[i] *= work[i];
        m_FollowerLevel = work[n - 1];
        if (sink) (this->*sink)(work, n);
    }
    if (signalMode)
    {
        m_FollowerLevel = (double(highest) + double(lowest)) * 0.5;
        return nullptr;
    }
    return work;
}

bool YLFO::ApplyPitchAndTransient(float* p, int32_t n, const float* pitchSource)
{
    // 1. The pitch detector's value (its previous one until it detects) blended in by powers.
    const double pm = m_PitchModulation.Value().Get();
    if (std::fabs(pm) >= kFollowerTolerance)
    {
        const double b = DetectPitch(pitchSource, pitchSource ? n : 0, true);
        if (b >= 0.0)
        {
            const float b2 = float(b * b);
            if (std::fabs(pm - 1.0) >= kFollowerTolerance)
            {
                FollowerLogInPlace(p, n);
                const float weight = float(1.0 - pm);
                const float other = float(pm * std::log(std::max(b2, kPowerFloor)));
                for (int32_t i = 0; i < n; ++i) p[i] = p[i] * weight + other;
                FollowerExpInPlace(p, n);
            }
            else
                std::fill(p, p + n, b2);
        }
    }
    // 2, 3.
    const double tm = m_TransientModulation.Value().Get();
    if (std::fabs(tm) < kFollowerTolerance || !m_FollowerCore) return false;
    const bool whole = std::fabs(tm - 1.0) < kFollowerTolerance;
    float* r = whole ? p : m_FollowerCore->Scratch();
    YTransientDetector& detector = m_FollowerCore->Transient();
    switch (m_TransientMode)
    {
    case kChangeTimesInput: detector.ProcessSymmetric(p, r, n, true); break;
    case kChange: detector.ProcessSymmetric(p, r, n, false); break;
    case kRiseTimesInput: detector.ProcessRising(p, r, n, true); break;
    case kRise: detector.ProcessRising(p, r, n, false); break;
    default: return false;
    }
    // 4. p^(1 - tm) * r^tm.
    for (int32_t i = 0; i < n; ++i) p[i] = std::max(p[i], kPowerFloor);
    if (!whole)
    {
        const float keep = float(1.0 - tm), take = float(tm);
        FollowerLogInPlace(p, n);
        FollowerLogInPlace(r, n);
        for (int32_t i = 0; i < n; ++i) p[i] = p[i] * keep + r[i] * take;
        FollowerExpInPlace(p, n);
    }
    return true;
}
