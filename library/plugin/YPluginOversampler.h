// What the instance needs of an oversampler: set-up with rate, factor and filter mode, its
// latency and tail in host samples, and per channel state the three block operations with the
// high-rate buffers they fill. The DSP area's oversampler is reached through this face, so the
// audio road does not depend on its filter design.
#pragma once

#include <cstdint>

class YPluginOversampler
{
public:
    virtual ~YPluginOversampler() = default;

    // Set-up time: rate in host samples per second, factor 2 or more, high quality on or off.
    virtual void Configure(double sampleRate, int32_t factor, bool highQuality) = 0;
    // Set-up time: the number of channel states and the longest host block they must take, so
    // that the block operations allocate nothing. Every state is reset.
    virtual void PrepareChannels(int32_t channelCount, int32_t maximumFrames) = 0;
    virtual int32_t GetLatency() const = 0;     // host samples
    virtual int32_t GetTailLength() const = 0;  // host samples

    // Fills the channel's high-rate input with frames × factor samples of the upsampled input
    // (silent for a null input) and clears its high-rate output.
    virtual void Upsample(int32_t channel, const float* input, int32_t frames) = 0;
    // Clears the channel's high-rate output (frames × factor samples).
    virtual void UpsampleSilence(int32_t channel, int32_t frames) = 0;
    // Filters the channel's high-rate output and writes every factor-th sample to output.
    virtual void Downsample(int32_t channel, float* output, int32_t frames) = 0;
    virtual float* GetHighRateInput(int32_t channel) = 0;
    virtual float* GetHighRateOutput(int32_t channel) = 0;
};
