#include "dsp/YDynamicsDetector.h"

#include "dsp/YLevelDetector.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLogOffset = 1e-15;       // added to a level before its logarithm
constexpr double kFloorActive = 1e-5;      // a floor at or below this is off
constexpr int32_t kRuleInterval = 16;      // the release-time rules recompute every 16th sample
constexpr double kShortestOptoTime = 1e-4; // seconds

// exp(-1 / t), or 0 for a time of (almost) nothing: the smoothing then follows at once.
double Coefficient(double samples)
{
    return std::fabs(samples) < 1e-10 ? 0.0 : std::exp(-1.0 / samples);
}

double LogStep(double k, double lnX, double* lnY)
{
    *lnY += std::min(k, 1.0) * (lnX - *lnY);
    return std::exp(*lnY);
}

double Seconds(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// ---- release-time rules ----

bool SkipRecompute(YLevelDetectorState& state)
{
    return (state.RuleCounter++ % kRuleInterval) != 0;
}

using Parameters = YDynamicsDetector::ReleaseTimeParameters;

double ManualRule(const Parameters&, YLevelDetectorState& state, double)
{
    return state.ReleaseCoefficient;
}

double AutomaticRule(const Parameters& p, YLevelDetectorState& state, double y)
{
    if (SkipRecompute(state)) return state.ReleaseCoefficient;
    double& t = state.ReleaseTime;
    if (y > p.Threshold)
        t = std::min(t + (y - p.Threshold) * p.K1, p.Maximum);
    else
        t = std::max(t + (p.Threshold - y) * p.K0, p.Minimum);
    return Coefficient(t);
}

double AutomaticFastRule(const Parameters& p, YLevelDetectorState& state, double y)
{
    if (SkipRecompute(state)) return state.ReleaseCoefficient;
    double& t = state.ReleaseTime;
    t = y > p.Threshold ? std::min(t + p.K1, p.Maximum) : std::max(t + p.K0, p.Minimum);
    return Coefficient(t);
}

double Linear1Rule(const Parameters& p, YLevelDetectorState& state, double y)
{
    if (SkipRecompute(state)) return state.ReleaseCoefficient;
    const double d = y > p.Threshold ? std::sqrt((y - p.Threshold) * p.K0) * p.K1 : 0.0;
    return Coefficient((d + p.Minimum) * p.Rate);
}

// "Linear 2" lengthens the release with the level, "Opto" shortens it (K0 of opposite signs).
double LevelScaledRule(const Parameters& p, YLevelDetectorState& state, double y)
{
    if (SkipRecompute(state)) return state.ReleaseCoefficient;
    if (std::fabs(p.Threshold) >= 1e-10)
    {
        const double u = y > p.Threshold ? std::min(y - p.Threshold, 1.0) * p.K0 : 0.0;
        return Coefficient(std::max(p.Minimum + u, kShortestOptoTime) * p.Rate);
    }
    return Coefficient((p.Minimum + std::min(y, 1.0) * p.K0) * p.Rate);
}

struct ShapeChoice
{
    YDynamicsDetector::ShapeRule Rule;
    bool UsesLogs;
};
const ShapeChoice kAttackShapes[YLevelDetectorModes::kShapeCount] = {
    {&YDynamicsDetector::ShapeLogOnePole, true},       {&YDynamicsDetector::ShapeSqrtOnePole, false},
    {&YDynamicsDetector::ShapeLogMediumAttack, true},  {&YDynamicsDetector::ShapeLinearOnePole, false},
    {&YDynamicsDetector::ShapePowerOnePole, false},    {&YDynamicsDetector::ShapeLogExtremeAttack, true},
    {&YDynamicsDetector::ShapeCustomAttack, false},    {&YDynamicsDetector::ShapeCustomAttackLog, true},
};
const ShapeChoice kReleaseShapes[YLevelDetectorModes::kShapeCount] = {
    {&YDynamicsDetector::ShapePowerOnePole, false},      {&YDynamicsDetector::ShapeLinearOnePole, false},
    {&YDynamicsDetector::ShapeSqrtOnePole, false},       {&YDynamicsDetector::ShapeLogOnePole, true},
    {&YDynamicsDetector::ShapeLogFastestRelease, true},  {&YDynamicsDetector::ShapeLogExtremeRelease, true},
    {&YDynamicsDetector::ShapeCustomRelease, false},     {&YDynamicsDetector::ShapeCustomReleaseLog, true},
};
}  // namespace

// ---- state ----------------------------------------------------------------------------------

YLevelDetectorState::YLevelDetectorState()
{
    m_Rms.assign(1, 0.0f);
    m_Hold.resize(1);
    Reset();
}

void YLevelDetectorState::Reserve(int32_t rmsSamples, int32_t holdSamples)
{
    if (int32_t(m_Rms.size()) < rmsSamples) m_Rms.resize(size_t(rmsSamples), 0.0f);
    if (int32_t(m_Hold.size()) < holdSamples) m_Hold.resize(size_t(holdSamples));
    LevelTrace.reserve(kDynamicsChunk);
    GainTrace.reserve(kDynamicsChunk);
}

void YLevelDetectorState::ClearWindows()
{
    std::fill(m_Rms.begin(), m_Rms.begin() + m_RmsLength, 0.0f);
    m_RmsIndex = 0;
    m_RmsSum = 0.0;
    m_HoldHead = 0;
    m_HoldCount = 0;
    m_HoldPosition = 0;
}

void YLevelDetectorState::Reset()
{
    Measured = 0.0;
    Level = 0.0;
    LowestLevel = -1.0;
    BlockMaximum = 0.0;
    AttackCoefficient = 0.0;
    ReleaseCoefficient = 0.0;
    ReleaseTime = 0.0;
    RuleCounter = 0;
    ClearWindows();
}

void YLevelDetectorState::Free()
{
    Reset();
    std::vector<float>(1, 0.0f).swap(m_Rms);
    std::vector<HoldEntry>(1).swap(m_Hold);
    m_RmsLength = 1;
    m_HoldLength = 1;
    std::vector<float>().swap(LevelTrace);
    std::vector<float>().swap(GainTrace);
}

void YLevelDetectorState::SetRMSLength(int32_t n)
{
    n = std::max(n, 1);
    if (n == m_RmsLength) return;
    if (int32_t(m_Rms.size()) < n) m_Rms.resize(size_t(n), 0.0f);
    m_RmsLength = n;
    std::fill(m_Rms.begin(), m_Rms.begin() + n, 0.0f);
    m_RmsIndex = 0;
    m_RmsSum = 0.0;
}

void YLevelDetectorState::SetHoldLength(int32_t n)
{
    n = std::max(n, 1);
    if (n == m_HoldLength) return;
    if (int32_t(m_Hold.size()) < n) m_Hold.resize(size_t(n));
    m_HoldLength = n;
    m_HoldHead = 0;
    m_HoldCount = 0;
    m_HoldPosition = 0;
}

// ---- shapes ---------------------------------------------------------------------------------

double YDynamicsDetector::ShapeLinearOnePole(YDynamicsDetector&, double y, double x, double c, double, double*)
{
    return (y - x) * c + x;
}

double YDynamicsDetector::ShapeSqrtOnePole(YDynamicsDetector&, double y, double x, double c, double, double*)
{
    const double r = (std::sqrt(y) - std::sqrt(x)) * c + std::sqrt(x);
    return r * r;
}

double YDynamicsDetector::ShapePowerOnePole(YDynamicsDetector&, double y, double x, double c, double, double*)
{
    return std::sqrt((y * y - x * x) * c + x * x);
}

double YDynamicsDetector::ShapeLogOnePole(YDynamicsDetector&, double, double, double c, double lnX, double* lnY)
{
    *lnY = (*lnY - lnX) * c + lnX;
    return std::exp(*lnY);
}

double YDynamicsDetector::ShapeLogMediumAttack(YDynamicsDetector&, double y, double x, double c, double lnX,
                                               double* lnY)
{
    return LogStep((0.9 - y + x) * (1.0 - c), lnX, lnY);
}

double YDynamicsDetector::ShapeLogExtremeAttack(YDynamicsDetector&, double y, double x, double c, double lnX,
                                                double* lnY)
{
    return LogStep((1.0 - c) * ((x - y) * 4.0 + 0.9), lnX, lnY);
}

double YDynamicsDetector::ShapeLogFastestRelease(YDynamicsDetector&, double y, double x, double c, double lnX,
                                                 double* lnY)
{
    return LogStep((1.0 - c) * (y + 0.9 - x), lnX, lnY);
}

double YDynamicsDetector::ShapeLogExtremeRelease(YDynamicsDetector&, double y, double x, double c, double lnX,
                                                 double* lnY)
{
    const double s = std::max((y - x) * 2.1 + 0.7, 0.9);
    return LogStep((1.0 - c) * s * s, lnX, lnY);
}

double YDynamicsDetector::ShapeCustomAttack(YDynamicsDetector& owner, double y, double x, double c, double, double*)
{
    const double d = x - y;
    const double s = owner.m_AttackEvaluator.Value(d);
    return y + std::min((s * s + 1e-10) * (1.0 - c), 1.0) * d;
}

double YDynamicsDetector::ShapeCustomAttackLog(YDynamicsDetector& owner, double y, double x, double c, double lnX,
                                               double* lnY)
{
    const double s = owner.m_AttackEvaluator.Value(x - y);
    return LogStep((s * s + 1e-10) * (1.0 - c), lnX, lnY);
}

double YDynamicsDetector::ShapeCustomRelease(YDynamicsDetector& owner, double y, double x, double c, double, double*)
{
    const double d = y - x;
    const double s = owner.m_ReleaseEvaluator.Value(d);
    return y - std::min((s * s + 1e-10) * (1.0 - c), 1.0) * d;
}

double YDynamicsDetector::ShapeCustomReleaseLog(YDynamicsDetector& owner, double y, double x, double c, double lnX,
                                                double* lnY)
{
    const double s = owner.m_ReleaseEvaluator.Value(y - x);
    return LogStep((s * s + 1e-10) * (1.0 - c), lnX, lnY);
}

// ---- detector -------------------------------------------------------------------------------

YDynamicsDetector::YDynamicsDetector()
{
    ResetShapes();
    m_AttackRule = kAttackShapes[YLevelDetectorModes::kFast].Rule;
    m_ReleaseRule = kReleaseShapes[YLevelDetectorModes::kFast].Rule;
    m_ReleaseUsesLogs = true;
    m_ReleaseTimeRule = [](const YDynamicsDetector&, YLevelDetectorState& s, double) { return s.ReleaseCoefficient; };
}

void YDynamicsDetector::ResetShapes()
{
    m_AttackShape.ResetToLine(1.0, 1.0);
    m_ReleaseShape.ResetToLine(1.0, 1.0);
}

void YDynamicsDetector::ApplyDetectorSettings(const YLevelDetector& settings)
{
    const double r = std::isfinite(settings.SampleRate) ? std::max(settings.SampleRate, 0.0) : 0.0;
    const double attack = std::max(Seconds(settings.Attack), 0.0);
    const double release = std::max(Seconds(settings.Release), 0.0);
    m_SampleRate = r;
    m_AttackCoefficient = Coefficient(attack * r);
    m_Floor = Seconds(settings.Floor);

    ReleaseTimeParameters& p = m_ReleaseParameters;
    p = ReleaseTimeParameters{};
    p.Minimum = std::max({attack, 0.001, Seconds(settings.ReleaseMin)});
    p.Maximum = release;
    p.Threshold = Seconds(settings.Threshold);
    p.Rate = r;

    const double rmsSeconds = std::clamp(Seconds(settings.RMSLength), 0.0, kMaxDetectorWindowSeconds);
    m_RmsLength = rmsSeconds * r;
    m_TrueRMS = settings.TrueRMS;
    m_PeakMode = std::fabs(m_RmsLength) < 1e-10;
    if (!m_PeakMode && !m_TrueRMS)
    {
        m_RmsFeedback = std::exp(-1.0 / m_RmsLength);
        m_RmsWeight = 1.0 - m_RmsFeedback;
    }

    const double h = r * std::clamp(Seconds(settings.PeakHold), 0.0, kMaxDetectorWindowSeconds);
    m_HoldDecay = Coefficient(h);
    m_HoldLength = int32_t(std::nearbyint(h));
    m_HoldActive = settings.TrueHold && m_HoldLength >= 2;
    m_LimitLevel = settings.LimitLevel;

    const int32_t attackMode = std::clamp(settings.AttackMode, 0, YLevelDetectorModes::kShapeCount - 1);
    const int32_t releaseMode = std::clamp(settings.ReleaseMode, 0, YLevelDetectorModes::kShapeCount - 1);
    if (attackMode >= YLevelDetectorModes::kCustom) m_AttackEvaluator.Build(m_AttackShape, false, false);
    if (releaseMode >= YLevelDetectorModes::kCustom) m_ReleaseEvaluator.Build(m_ReleaseShape, false, false);
    m_AttackRule = kAttackShapes[attackMode].Rule;
    m_AttackUsesLogs = kAttackShapes[attackMode].UsesLogs;
    m_ReleaseRule = kReleaseShapes[releaseMode].Rule;
    m_ReleaseUsesLogs = kReleaseShapes[releaseMode].UsesLogs;

    m_ReleaseTimeMode = std::clamp(settings.ReleaseTimeMode, 0, YLevelDetectorModes::kReleaseTimeCount - 1);
    const double speed = Seconds(settings.AutoReleaseSpeed);
    const double span = std::max(1.0 - p.Threshold, 1e-10);
    using namespace YLevelDetectorModes;
    switch (m_ReleaseTimeMode)
    {
    case kManual:
        m_ManualReleaseCoefficient = Coefficient(release * r);
        m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
            return ManualRule(d.m_ReleaseParameters, s, y);
        };
        break;
    case kAutomatic:
    case kAutomaticFast:
        p.Maximum = release * r;
        p.Minimum = p.Minimum * r;
        p.K1 = 16.0 * speed;
        p.K0 = -16.0 * speed;
        if (m_ReleaseTimeMode == kAutomatic)
            m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
                return AutomaticRule(d.m_ReleaseParameters, s, y);
            };
        else
            m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
                return AutomaticFastRule(d.m_ReleaseParameters, s, y);
            };
        break;
    case kLinear1:
        p.K0 = 1.0 / span;
        p.K1 = std::max(release - p.Minimum, 0.0);
        m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
            return Linear1Rule(d.m_ReleaseParameters, s, y);
        };
        break;
    case kLinear2:
        p.K0 = (release - p.Minimum) / span;
        m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
            return LevelScaledRule(d.m_ReleaseParameters, s, y);
        };
        break;
    default:  // Opto
        p.K0 = (p.Minimum - release) / span;
        p.Minimum = release;
        m_ReleaseTimeRule = [](const YDynamicsDetector& d, YLevelDetectorState& s, double y) {
            return LevelScaledRule(d.m_ReleaseParameters, s, y);
        };
        break;
    }
}

int32_t YDynamicsDetector::PrepareChannel(YLevelDetectorState& state)
{
    state.RuleCounter = 0;
    state.Owner = this;
    state.AttackCoefficient = m_AttackCoefficient;
    if (!m_PeakMode && m_TrueRMS) state.SetRMSLength(int32_t(std::max(1.0, std::floor(m_RmsLength))));
    if (m_HoldActive) state.SetHoldLength(m_HoldLength + 1);
    using namespace YLevelDetectorModes;
    if (m_ReleaseTimeMode == kAutomatic || m_ReleaseTimeMode == kAutomaticFast)
        state.ReleaseTime = 0.0;
    else if (m_ReleaseTimeMode == kManual)
        state.ReleaseCoefficient = m_ManualReleaseCoefficient;
    return m_ReleaseTimeMode;
}

void YDynamicsDetector::FirstStage(YLevelDetectorState& state, float* x, int32_t n) const
{
    const bool decayingHold = m_HoldLength >= 1 && !m_HoldActive;
    double m = state.Measured;
    if (m_PeakMode)
    {
        if (decayingHold)
            for (int32_t i = 0; i < n; ++i)
            {
                m = std::max(double(x[i]), m * m_HoldDecay);
                x[i] = float(m);
            }
    }
    else if (m_TrueRMS)
    {
        float* window = state.m_Rms.data();
        const int32_t length = state.m_RmsLength;
        const double factor = 1.0 / length;
        int32_t index = state.m_RmsIndex;
        double sum = state.m_RmsSum;
        for (int32_t i = 0; i < n; ++i)
        {
            sum += double(x[i]) - double(window[index]);
            window[index] = x[i];
            if (++index >= length) index = 0;
            const double mean = std::max(sum * factor, 0.0);
            if (decayingHold)
            {
                m = std::max(m * m_HoldDecay, mean);
                x[i] = float(m);
            }
            else
                x[i] = float(mean);
        }
        state.m_RmsIndex = index;
        state.m_RmsSum = sum;
    }
    else if (decayingHold)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            m = std::max(m_RmsFeedback * m + double(x[i]) * m_RmsWeight, m * m_HoldDecay);
            x[i] = float(m);
        }
    }
    else
        m = YSimdKernelTable::VecOnePoleFilter(x, x, n, m_RmsWeight, m_RmsFeedback, m);
    state.Measured = m;
}

void YDynamicsDetector::SlidingMaximum(YLevelDetectorState& state, float* x, int32_t n) const
{
    auto* queue = state.m_Hold.data();
    const int32_t capacity = int32_t(state.m_Hold.size());
    const int64_t length = state.m_HoldLength;
    int32_t head = state.m_HoldHead, count = state.m_HoldCount;
    int64_t position = state.m_HoldPosition;
    for (int32_t i = 0; i < n; ++i, ++position)
    {
        const float v = x[i];
        while (count > 0 && queue[(head + count - 1) % capacity].Value <= v) --count;
        queue[(head + count) % capacity] = {position, v};
        ++count;
        if (queue[head].Position <= position - length)
        {
            head = (head + 1) % capacity;
            --count;
        }
        x[i] = queue[head].Value;
    }
    state.m_HoldHead = head;
    state.m_HoldCount = count;
    state.m_HoldPosition = position;
}

void YDynamicsDetector::Smooth(YLevelDetectorState& state, float* x, int32_t n)
{
    const bool logs = m_AttackUsesLogs || m_ReleaseUsesLogs;
    double y = state.Level;
    double lnY = logs ? std::log(y + kLogOffset) : 0.0;
    const bool floorOn = m_Floor > kFloorActive;
    alignas(32) float lnX[kDynamicsChunk];
    for (int32_t offset = 0; offset < n; offset += kDynamicsChunk)
    {
        const int32_t m = std::min(kDynamicsChunk, n - offset);
        float* v = x + offset;
        if (logs)
            for (int32_t i = 0; i < m; ++i) lnX[i] = std::log(v[i] + float(kLogOffset));
        for (int32_t i = 0; i < m; ++i)
        {
            const double in = v[i];
            const bool attack = y < in;
            if (attack)
                y = m_AttackRule(*this, y, in, state.AttackCoefficient, logs ? lnX[i] : 0.0, &lnY);
            else
                y = m_ReleaseRule(*this, y, in, state.ReleaseCoefficient, logs ? lnX[i] : 0.0, &lnY);
            if (floorOn)
                y = std::max(y, m_Floor);
            else if (m_LimitLevel)
                y = std::min(y, 1.0);
            const bool usedLogs = attack ? m_AttackUsesLogs : m_ReleaseUsesLogs;
            if (!usedLogs && logs) lnY = std::log(y + kLogOffset);
            state.ReleaseCoefficient = m_ReleaseTimeRule(*this, state, y);
            v[i] = float(y);
        }
    }
    state.Level = y;
}

void YDynamicsDetector::DetectLevel(YLevelDetectorState& state, float* values, int32_t n)
{
    if (n <= 0) return;
    FirstStage(state, values, n);
    ippsSqrt_32f_I(values, n);
    if (m_HoldActive && state.m_HoldLength >= 2) SlidingMaximum(state, values, n);
    Smooth(state, values, n);
    float maximum = 0.0f;
    ippsMax_32f(values, n, &maximum);
    state.BlockMaximum = maximum;
}
