#include "modules/distortion/YDistortionState.h"

#include <algorithm>
#include <cmath>

void YDistortionState::Prepare(int32_t channels, double sampleRate, double harshness, double bias,
                               double imperfection)
{
    m_Channels.resize(size_t(std::max(channels, int32_t(0))));
    const int32_t ringLength = std::max(int32_t(0.01 * sampleRate), int32_t(1));
    for (Channel& c : m_Channels)
    {
        std::vector<float> ring = std::move(c.ring);
        c = Channel();
        ring.assign(size_t(ringLength), 0.0f);
        c.ring = std::move(ring);
    }
    gate = YDistortionGate::Detector();
    holdCountdown = 0;
    phase1 = phase2 = 0.0;
    blockCount = 0;
    phase1 += kPhase1Rate / sampleRate;
    phase2 += kPhase2Rate / sampleRate;
    BuildCurves(harshness, bias, imperfection);
}

void YDistortionState::AdvanceDrift(double sampleRate, double harshness, double bias, double imperfection)
{
    phase1 += kPhase1Rate / sampleRate;
    phase2 += kPhase2Rate / sampleRate;
    BuildCurves(harshness, bias, imperfection);
}

void YDistortionState::BuildCurves(double harshness, double bias, double imperfection)
{
    for (size_t c = 0; c < m_Channels.size(); ++c)
        BuildShaperCurve(m_Channels[c].curve, harshness, bias, imperfection, std::sin(phase1 + double(c)),
                         std::sin(phase2 + double(c)));
}
