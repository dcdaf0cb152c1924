// What the generator's sample analysis needs of a pitch detector, which lives in the pitch area
// above this one: the pitch of a stretch of samples. The pitch area supplies the implementation
// (pitch/YSampleAnalysisPitch.h); tests may supply their own.
#pragma once

#include <cstdint>

class YSamplePitchDetector
{
public:
    virtual ~YSamplePitchDetector() = default;
    // The pitch in Hz of count samples at the rate, analysed in frames of frameSize samples (a
    // power of two); 10 or less when none was found. GUI thread.
    virtual double DetectPitch(const float* samples, int32_t count, double sampleRate, int32_t frameSize) = 0;
};
