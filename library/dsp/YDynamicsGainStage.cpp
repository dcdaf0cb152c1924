#include "dsp/YDynamicsGainStage.h"

#include "dsp/YLevelDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
enum Domain : int32_t { kLinear = 0, kSquareRoot = 1, kLogarithmic = 2 };
constexpr double kSmallestLevel = 1e-30;  // levels are limited to this before a logarithm
constexpr double kLogRange = 690.0;
constexpr float kSilenceOffset = 1e-15f;

void TransformCurve(YEnvelope& curve, int32_t domain)
{
    if (domain == kLinear) return;
    for (int32_t i = 0; i < curve.GetPointCount(); ++i)
    {
        YEnvelopePoint& p = curve.GetPoint(i);
        if (domain == kLogarithmic)
        {
            p.m_X = std::log(std::max(p.m_X, kSmallestLevel));
            p.m_Y = std::log(std::max(p.m_Y, kSmallestLevel));
        }
        else
        {
            p.m_X = std::sqrt(std::max(p.m_X, 0.0));
            p.m_Y = std::sqrt(std::max(p.m_Y, 0.0));
        }
    }
    if (domain == kLogarithmic)
    {
        curve.SetRangeX(-kLogRange, kLogRange);
        curve.SetRangeY(-kLogRange, kLogRange);
        curve.Validate();
    }
    curve.BumpChangeCounter();
}
}  // namespace

void YDynamicsGainStage::UpdateDetector(YLevelDetector& settings)
{
    ApplyDetectorSettings(settings);
    m_Mix = settings.Mix;
    m_Dry = 1.0 - m_Mix;
    m_InputGain = settings.InputGain;
    m_OutputGain = settings.OutputGain;
    const double makeUp = settings.AutoMakeUp;
    if (makeUp > 1e-8 && settings.TransferCurve.GetPointCount() > 0)
    {
        // The curve's end as the envelope's own GetValue reads it, through the first curve's
        // evaluator (rebuilt in its domain below) so that no temporary one allocates.
        m_Curve.Build(settings.TransferCurve, false, true);
        const double e = m_Curve.ValueFromStart(1.0);
        m_OutputGain *= makeUp / std::max(e, 1e-5) + 1.0 - makeUp;
    }
    const double t = m_InputGain * settings.GainFactor * m_OutputGain;
    m_WetGain = settings.Invert ? -m_Mix * t : m_Mix * t;
    m_InverseGain = 1.0 / t;
    m_CurveDomain = std::clamp(settings.CurveDomain, 0, 2);
    TransformCurve(settings.TransferCurve, m_CurveDomain);
    if (settings.SecondCurve) TransformCurve(settings.SecondTransferCurve, m_CurveDomain);
    m_Curve.Build(settings.TransferCurve, true, true);
    if (settings.SecondCurve)
    {
        if (settings.SecondTransferCurve.GetPointCount() == 0)
            settings.SecondTransferCurve.Assign(settings.TransferCurve);
        m_SecondCurve.Build(settings.SecondTransferCurve, true, true);
    }
}

void YDynamicsGainStage::ReserveCurves(int32_t points)
{
    m_Curve.Reserve(points);
    m_SecondCurve.Reserve(points);
}

double YDynamicsGainStage::GainOf(YEnvelopeEvaluator& curve, double x) const
{
    switch (m_CurveDomain)
    {
    case kLinear: return curve.Value(x) / x;
    case kSquareRoot:
    {
        const double c = curve.Value(std::sqrt(x));
        return c * c / x;
    }
    default: return x <= 1e-10 ? 1.0 : std::exp(curve.Value(std::log(x))) / x;
    }
}

void YDynamicsGainStage::CurveValues(float* c, const float* v, int32_t n)
{
    switch (m_CurveDomain)
    {
    case kLinear: m_Curve.Process(c, v, n); return;
    case kSquareRoot:
        for (int32_t i = 0; i < n; ++i) c[i] = std::sqrt(v[i]);
        m_Curve.Process(c, c, n);
        for (int32_t i = 0; i < n; ++i) c[i] *= c[i];
        return;
    default:
        for (int32_t i = 0; i < n; ++i) c[i] = std::log(v[i]);
        m_Curve.Process(c, c, n);
        for (int32_t i = 0; i < n; ++i) c[i] = std::exp(c[i]);
        return;
    }
}

void YDynamicsGainStage::ComputeGain(YLevelDetectorState& state, float* values, int32_t n)
{
    alignas(32) float curve[kDynamicsChunk];
    const float wet = float(m_WetGain), dry = float(m_Dry), mix = float(m_Mix);
    for (int32_t offset = 0; offset < n; offset += kDynamicsChunk)
    {
        const int32_t m = std::min(kDynamicsChunk, n - offset);
        float* v = values + offset;
        DetectLevel(state, v, m);
        if (KeepLevelTrace) state.LevelTrace.assign(v, v + m);
        for (int32_t i = 0; i < m; ++i) v[i] += kSilenceOffset;
        CurveValues(curve, v, m);
        for (int32_t i = 0; i < m; ++i) curve[i] /= v[i];  // the gain
        if (KeepGainTrace)
        {
            state.GainTrace.resize(size_t(m));
            for (int32_t i = 0; i < m; ++i) state.GainTrace[size_t(i)] = curve[i] * mix + dry;
        }
        for (int32_t i = 0; i < m; ++i) v[i] = curve[i] * wet + dry;
    }
}

void YDynamicsGainStage::ProcessSilentChannel(YLevelDetectorState& state, int32_t n)
{
    alignas(32) float silence[kDynamicsChunk];
    for (int32_t offset = 0; offset < n; offset += kDynamicsChunk)
    {
        const int32_t m = std::min(kDynamicsChunk, n - offset);
        std::fill(silence, silence + m, 0.0f);
        DetectLevel(state, silence, m);
        if (KeepLevelTrace) state.LevelTrace.assign(silence, silence + m);
        if (KeepGainTrace) state.GainTrace.assign(size_t(m), 1.0f);
    }
}
