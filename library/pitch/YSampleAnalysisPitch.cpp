#include "pitch/YSampleAnalysisPitch.h"

#include "pitch/YBlockFFT.h"

namespace
{
constexpr double kLowestFrequency = 20.0;
}  // namespace

double YSampleAnalysisPitch::DetectPitch(const float* samples, int32_t count, double sampleRate, int32_t frameSize)
{
    if (sampleRate < 1.0 || frameSize < 2 || count <= 0)
        return 0.0;
    YPitchTracker tracker;
    tracker.detector.minFrequency = kLowestFrequency;
    tracker.detector.sampleRate = sampleRate;
    tracker.Prepare(frameSize, tracker.GetOverlapRatio());
    tracker.Process(samples, count);
    return tracker.detector.pitch;
}
