// Keeps the loudness of an instance's output equal to that of its input: the mean square over
// the channels of the K-weighted signal (the weighting of ITU-R BS.1770) over a sliding window
// of 0.4 s, measured on the input before processing and on the output after it, and the output
// scaled by the gain that matches the two, ramped across each block.
#pragma once

#include "dsp/YDelayBuffer.h"
#include "dsp/YDspStorage.h"
#include "dsp/YMovingAverage.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAutoGainControl
{
public:
    YAutoGainControl();
    ~YAutoGainControl();
    YAutoGainControl(const YAutoGainControl&) = delete;
    YAutoGainControl& operator=(const YAutoGainControl&) = delete;

    // The instance's latency in host samples; the input measurement is delayed by it so that
    // input and output loudness are compared at the same moment. Set before Setup.
    void SetLatency(int32_t samples) { latency = samples; }
    // Set-up: windows, K-weighting, channel memories and delay lines; the gain fades in from 0
    // and stays at most 1 for the first two seconds.
    void Setup(int32_t channels, double rate);
    // Before processing: measures the input channels.
    void MeasureInput(const float* const* inputs, int32_t frames, int32_t channels);
    // For an instance without input: the output is matched to a mean square of 0.05.
    void SetFixedInputLevel();
    // After processing: measures the outputs and scales them in place.
    void ProcessOutput(float* const* outputs, int32_t frames, int32_t channels);

    double GetGain() const { return currentGain; }
    double GetInputLevel() const { return inputAverage.GetMean(); }
    double GetOutputLevel() const { return outputAverage.GetMean(); }
    const YBiquadDesign* GetWeighting() const { return sections; }

private:
    using ChannelState = YCascadeStateT<2>;
    void Measure(const float* const* channels, int32_t count, int32_t frames, ChannelState* states,
                 bool delayed, YMovingAverage& average);

    YMovingAverage inputAverage;
    YMovingAverage outputAverage;
    YBiquadDesign sections[2];
    int32_t sectionsInUse = 2;
    std::vector<ChannelState> inputStates;
    std::vector<ChannelState> outputStates;
    std::vector<std::unique_ptr<YDelayBuffer>> delays;
    int32_t warmUp = 0;
    double sampleRate = 0.0;
    int32_t channelCount = 0;
    double currentGain = 0.0;
    int32_t latency = 0;
    double window = 0.4;
};
