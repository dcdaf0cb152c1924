// The analysis core of the modulator kinds that follow an audio signal (follower, envelope, pitch):
// the detector block (side-chain band-pass with one filter state per channel, level detector, work
// buffer) sized for the instance's rate and channel count.
//
// Threads: made, set up and destroyed on the set-up or editor thread (YLFO::PrepareAnalysis); the
// per-block run on the audio thread uses what set-up made and allocates nothing.
#pragma once

#include "midi/YModulatorDetector.h"

#include <cstdint>

class YFollowerCore
{
public:
    YFollowerCore() = default;
    YFollowerCore(const YFollowerCore&) = delete;
    YFollowerCore& operator=(const YFollowerCore&) = delete;

    // Set-up thread: prepares the core for a rate and a channel count.
    void Setup(double rate, int32_t channelCount);

    double GetSampleRate() const { return m_Rate; }
    YModulatorDetector& Detector() { return m_Detector; }

private:
    YModulatorDetector m_Detector;
    double m_Rate = 0.0;
};
