// Runs an instance's processing at an integer multiple of the host rate: each input channel is
// upsampled (zero-stuffed, scaled by the factor, filtered), processed at the high rate, and each
// output channel filtered and decimated back. Two filter modes: a 20th-order Butterworth cascade
// (no latency) or a long linear-phase FIR by FFT convolution, whose latency the instance reports.
//
// Configure, SetMaxFrames and ResetChannel are set-up calls (they design filters, make FFT plans
// and size buffers); Upsample, UpsampleSilence and Downsample run on the audio thread and
// allocate nothing for blocks up to the prepared size.
#pragma once

#include "dsp/YDspStorage.h"
#include "dsp/YFIRFilter.h"

#include <cstdint>

// One audio channel's filter memories and high-rate buffers.
class YOversamplerChannel
{
public:
    float* GetHighInput() { return highInput.GetData(); }
    float* GetHighOutput() { return highOutput.GetData(); }
    // frames x factor after the last call.
    int32_t GetHighCount() const { return highCount; }

private:
    friend class YOversampler;
    void Size(int32_t n, bool output, bool input);

    YFIRBandState up;
    YFIRBandState down;
    YCascadeStateT<10> upCascade;
    YCascadeStateT<10> downCascade;
    YAlignedBuffer highInput;
    YAlignedBuffer highOutput;
    int32_t highCount = 0;
};

class YOversampler
{
public:
    static constexpr int32_t kStages = 10;

    YOversampler();
    ~YOversampler();
    YOversampler(const YOversampler&) = delete;
    YOversampler& operator=(const YOversampler&) = delete;

    // Stores rate, factor and mode and redesigns; false (nothing changed) when all three are the
    // same (the rate within 1e-10).
    bool Configure(double rate, int32_t factor, bool linearPhase);
    // Designs the filters of the current mode; nothing below a factor of 2.
    void Design();
    // The largest host block the channels must take without growing; applied by ResetChannel.
    void SetMaxFrames(int32_t frames);
    // Clears a channel's filter memory (and sizes its buffers for the largest block).
    void ResetChannel(YOversamplerChannel& channel);
    // Host-rate samples.
    int32_t GetLatency() const;
    int32_t GetTailLength() const;

    // input may be null (a bus without input): the high-rate input is silence and no filter runs.
    void Upsample(YOversamplerChannel& channel, const float* input, int32_t frames);
    void UpsampleSilence(YOversamplerChannel& channel, int32_t frames);
    void Downsample(YOversamplerChannel& channel, float* output, int32_t frames, bool add);

    // Frees the linear-phase filter.
    void Free();

    int32_t GetFactor() const { return factor; }
    double GetSampleRate() const { return sampleRate; }
    bool IsLinearPhase() const { return linearPhase; }
    const YFIRFilter& GetFilter() const { return filter; }
    const YFilterCascade& GetCascade() const { return cascade; }

private:
    void Filter(YOversamplerChannel& channel, float* samples, int32_t n, bool upPath);

    YFIRFilter filter;
    YFilterCascade cascade;
    int32_t stagesInUse = kStages;
    double sampleRate = 0.0;
    int32_t factor = 1;
    bool linearPhase = true;
    int32_t maxFrames = 0;
};
