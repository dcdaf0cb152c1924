#include "dsp/YAutoGainControl.h"

#include "core/YScratchPool.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"
#include "simd/YSimdMixKernels.h"

#include <cmath>

namespace
{
constexpr int32_t kStackFrames = 1024;
constexpr double kHighPassTrim = 1.0049859725991726;
}  // namespace

YAutoGainControl::YAutoGainControl()
{
    inputAverage.SetLength(1);
    outputAverage.SetLength(1);
}

YAutoGainControl::~YAutoGainControl() = default;

void YAutoGainControl::Setup(int32_t channels, double rate)
{
    sampleRate = rate;
    channelCount = channels > 0 ? channels : 0;
    inputAverage.SetLength(window * rate);
    inputAverage.Reset();
    outputAverage.SetLength(window * rate);
    outputAverage.Reset();
    sections[0].SetFilter(YBiquadDesign::kHighShelf, 4.0, 1501.5, rate, 0.7072);
    sections[1].SetFilter(YBiquadDesign::kHighPass, 0.0, 38.05, rate, 0.5);
    sections[1].b0 *= kHighPassTrim;
    sections[1].b1 *= kHighPassTrim;
    sections[1].b2 *= kHighPassTrim;
    sectionsInUse = 2;
    inputStates.assign(size_t(channelCount), ChannelState{});
    outputStates.assign(size_t(channelCount), ChannelState{});
    if (latency >= 1)
    {
        delays.resize(size_t(channelCount));
        for (auto& d : delays)
        {
            if (!d)
                d = std::make_unique<YDelayBuffer>();
            d->SetLength(latency);
            d->Clear();
        }
    }
    currentGain = 0.0;
    warmUp = int32_t(2.0 * rate);
}

void YAutoGainControl::Measure(const float* const* channels, int32_t count, int32_t frames, ChannelState* states,
                               bool delayed, YMovingAverage& average)
{
    if (frames <= 0 || count <= 0)
        return;
    alignas(32) float stackWork[kStackFrames];
    alignas(32) float stackSum[kStackFrames];
    float* work = stackWork;
    float* sum = stackSum;
    YScratchBlock* block = nullptr;
    if (frames > kStackFrames)
    {
        block = YScratchPool::Acquire(int32_t(2 * size_t(frames) * sizeof(float)));
        work = block->GetData<float>();
        sum = work + frames;
    }
    try
    {
        for (int32_t c = 0; c < count; ++c)
        {
            if (delayed && size_t(c) < delays.size() && delays[size_t(c)])
                delays[size_t(c)]->Process(channels[c], work, frames);
            else
                ippsCopy_32f(channels[c], work, frames);
            YSimdKernelTable::VecBiquadCascade(sections, states[c].sections, sectionsInUse, work, work, frames, true);
            if (c == 0)
                ippsSqr_32f(work, sum, frames);
            else
                ippsAddProduct_32f(work, work, sum, frames);
        }
        ippsMulC_32f_I(float(1.0 / count), sum, frames);
        average.Push(sum, frames);
    }
    catch (...)
    {
        YScratchPool::Release(block);
        throw;
    }
    YScratchPool::Release(block);
}

void YAutoGainControl::MeasureInput(const float* const* inputs, int32_t frames, int32_t channels)
{
    const int32_t count = channels < channelCount ? channels : channelCount;
    Measure(inputs, count, frames, inputStates.data(), latency >= 1, inputAverage);
}

void YAutoGainControl::SetFixedInputLevel()
{
    inputAverage.sum = 0.05;
    inputAverage.factor = 1.0;
}

void YAutoGainControl::ProcessOutput(float* const* outputs, int32_t frames, int32_t channels)
{
    if (frames <= 0)
        return;
    const int32_t count = channels < channelCount ? channels : channelCount;
    Measure(outputs, count, frames, outputStates.data(), false, outputAverage);
    const double in = std::fmax(0.0, inputAverage.GetMean());
    const double out = std::fmax(0.0, outputAverage.GetMean());
    double gain = out < 1e-10 ? 1.0 : std::sqrt(in / out);
    gain = std::fmin(gain, 100.0);
    gain = std::fmax(gain, 0.01);
    if (warmUp > 0)
    {
        gain = std::fmin(gain, 1.0);
        warmUp -= frames;
    }
    const float step = float((gain - currentGain) / frames);
    for (int32_t c = 0; c < channels; ++c)
    {
        // The ramp starts at the current gain and moves by the step, both as float; the kernel
        // forms each factor as start + i step in double (no running sum), so the last sample of
        // a long block lands on the new gain.
        if (std::fabs(step) >= 1e-10)
            YSimdKernelTable::VecMultiplyRamp(outputs[c], outputs[c], frames, double(float(currentGain)), double(step));
        else if (std::fabs(currentGain - 1.0) >= 1e-10)
            ippsMulC_32f_I(float(currentGain), outputs[c], frames);
    }
    currentGain = gain;
}
