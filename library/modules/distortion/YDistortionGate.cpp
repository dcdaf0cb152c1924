#include "modules/distortion/YDistortionGate.h"

#include <cmath>

namespace
{
// exp(-1 / (seconds x rate)), or 0 when that time is (next to) nothing.
double DistortionGateCoefficient(double seconds, double sampleRate)
{
    const double samples = seconds * sampleRate;
    return samples < 1e-10 ? 0.0 : std::exp(-1.0 / samples);
}
}  // namespace

void YDistortionGate::SetSampleRate(double sampleRate)
{
    const double e = DistortionGateCoefficient(1e-4, sampleRate);
    LevelWeights[0] = 1.0 - e;
    LevelWeights[1] = e;
    AttackCoefficient = DistortionGateCoefficient(0.001, sampleRate);
    ReleaseCoefficient = DistortionGateCoefficient(0.02, sampleRate);
}

void YDistortionGate::SetThreshold(double thresholdDb)
{
    m_InUse = thresholdDb - 1e-10 > -120.0;
    if (!m_InUse)
        return;
    constexpr double kLn10 = 2.302585092994046;
    m_High = std::exp(thresholdDb * kLn10 / 20.0);
    m_Low = std::exp(thresholdDb * kLn10 / 20.0 - kLn10);
}

double YDistortionGate::Curve(double level) const
{
    if (level >= 1.0)
        return 1.0;
    if (level <= m_Low)
        return 0.0;
    if (level < m_High)
        return (level - m_Low) * m_High / (m_High - m_Low);
    return level;
}

void YDistortionGate::Process(Detector& detector, float* const* inputs, float* const* outputs, int32_t channels,
                              int32_t count) const
{
    if (channels <= 0)
        return;
    const double share = 1.0 / double(channels);
    double p = detector.meanSquare, e = detector.level;
    for (int32_t i = 0; i < count; ++i)
    {
        double m = 0.0;
        for (int32_t c = 0; c < channels; ++c)
            m += double(inputs[c][i]) * double(inputs[c][i]);
        p = LevelWeights[0] * m * share + LevelWeights[1] * p;
        const double r = std::sqrt(p);
        e = r + (e - r) * (r > e ? AttackCoefficient : ReleaseCoefficient);
        const double gain = e > 1e-10 ? Curve(e) / e : 0.0;
        for (int32_t c = 0; c < channels; ++c)
            outputs[c][i] = float(double(inputs[c][i]) * gain);
    }
    detector.meanSquare = p;
    detector.level = e;
}
