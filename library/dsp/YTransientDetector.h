// Turns a non-negative signal (a power signal) into a per-sample transient signal in 0..1: how fast
// a short-term RMS changes from one sample to the next, scaled by the rate so that the result does
// not depend on the sample rate, capped and normalised by the cap. Used by the audio-following
// modulators (transient modulation) and by level analyses that want attacks.
//
// Threads: Setup on the set-up thread (it sizes the two windows); the Process operations on the
// audio thread, allocating nothing. State carries over between calls.
#pragma once

#include "dsp/YMovingAverage.h"

#include <cstdint>

class YTransientDetector
{
public:
    // The window the audio-following modulators analyse with, in seconds.
    static constexpr double kDefaultWindow = 0.05;
    // The shortest window of the power average, in seconds.
    static constexpr double kMinPowerWindow = 0.01;

    // The largest scaled change that still counts for a window of w seconds.
    static double Cap(double w);

    // Set-up for a window (seconds) and a rate: both averages sized and emptied.
    void Setup(double window, double rate);
    // Every sample's change, rising or falling; with multiplyByInput the result scales the input.
    // dst may be src; nothing happens for n <= 0.
    void ProcessSymmetric(const float* src, float* dst, int32_t n, bool multiplyByInput);
    // Rises only: a falling or steady level gives 0.
    void ProcessRising(const float* src, float* dst, int32_t n, bool multiplyByInput);

    double GetWindow() const { return m_Window; }
    double GetRateFactor() const { return m_RateFactor; }
    double GetCap() const { return m_Cap; }
    double GetLastRMS() const { return m_LastRMS; }

private:
    template <bool Rising>
    void Run(const float* src, float* dst, int32_t n, bool multiplyByInput);

    double m_Window = 0.0;
    double m_Rate = 0.0;
    double m_RateFactor = 0.0;
    double m_Cap = 1.0;
    double m_LastRMS = 0.0;
    YMovingAverage m_Power;
    YMovingAverage m_RMS;
};
