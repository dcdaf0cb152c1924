// The distortion module's processing state of one context: per channel the filter histories,
// the amp's feedback memory and 10 ms feedback ring, its transfer curve, the sample-and-hold and
// Reducer states; for all channels the gate detector, the imperfection drift and the counters.
// Sized and cleared on the set-up thread (Prepare); the block process only reads and writes it.
#pragma once

#include "modules/distortion/YDistortionGate.h"
#include "modules/distortion/YDistortionShaper.h"
#include "simd/YBiquadDesign.h"

#include <cstdint>
#include <vector>

class YDistortionState
{
public:
    static constexpr int32_t kEqualiserSections = 6;
    static constexpr int32_t kStyleSections = 6;
    // The drift's phase steps per block, in radians times the rate.
    static constexpr double kPhase1Rate = 25.6;
    static constexpr double kPhase2Rate = 19.692307692307693;

    struct Channel
    {
        YBiquadState antiAlias, colour, feedbackHighPass;
        YBiquadState equaliser[kEqualiserSections];
        YBiquadState style[kStyleSections];
        double feedbackMemory = 0.0;
        std::vector<float> ring;  // the fed-back samples of the last 10 ms
        int32_t ringPosition = 0;
        YDistortionCurve curve;
        float hold = 0.0f;
        // The Reducer: the previous and current taken samples, the phase and its step.
        float reducerPrevious = 0.0f, reducerCurrent = 0.0f, reducerPhase = 0.0f, reducerStep = 0.0f;
    };

    // Set-up: `channels` channels, every history cleared, the feedback rings trunc(0.01 fs) long
    // and silent, the drift advanced once and the curves built from the amp's settings.
    void Prepare(int32_t channels, double sampleRate, double harshness, double bias, double imperfection);
    // Audio thread: one block's step of the drift, then every channel's curve rebuilt.
    void AdvanceDrift(double sampleRate, double harshness, double bias, double imperfection);

    int32_t GetChannelCount() const { return int32_t(m_Channels.size()); }
    Channel& GetChannel(int32_t c) { return m_Channels[size_t(c)]; }

    YDistortionGate::Detector gate;
    double phase1 = 0.0, phase2 = 0.0;
    int32_t blockCount = 0;    // blocks with the amp simulator on since Prepare
    int32_t holdCountdown = 0; // samples left in the current sample-and-hold period

private:
    void BuildCurves(double harshness, double bias, double imperfection);

    std::vector<Channel> m_Channels;
};
