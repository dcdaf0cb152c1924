// The signal generator's sample analysis asks for the pitch of a harmonics sample through
// YSamplePitchDetector; this answers with the pitch tracker (lowest frequency 20 Hz). GUI
// thread: it builds a tracker for each call.
#pragma once

#include "dsp/generator/YSamplePitchDetector.h"

class YSampleAnalysisPitch : public YSamplePitchDetector
{
public:
    double DetectPitch(const float* samples, int32_t count, double sampleRate, int32_t frameSize) override;
};
