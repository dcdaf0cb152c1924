#include "dsp/YOversampler.h"

#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"
#include "simd/YSimdLayoutKernels.h"

#include <cmath>

namespace
{
// Butterworth order 20 as ten sections: Q_k = 1 / (2 sin((2k - 1) pi / 40)).
constexpr double kButterworthQ[YOversampler::kStages] = {6.3727474216, 2.1418287849, 1.3065629649, 0.9569404277,
                                                         0.7698845216, 0.6575434999, 0.5864138483, 0.5411961001,
                                                         0.5142075968, 0.5015460992};
constexpr double kCutoffRatio = 0.45351473922902497;  // 20 kHz at 44.1 kHz
constexpr double kSamplesPerTap = 187.5;
constexpr int32_t kIIRTail = 1024;
}  // namespace

void YOversamplerChannel::Size(int32_t n, bool output, bool input)
{
    // Storage only grows: a shorter block reuses it, so the audio path does not reallocate.
    if (input && highInput.GetCount() < n)
        highInput.SetCount(n);
    if (output && highOutput.GetCount() < n)
        highOutput.SetCount(n);
    highCount = n;
}

YOversampler::YOversampler()
{
    Design();
}

YOversampler::~YOversampler()
{
    Free();
    cascade.FreePairTables();
}

bool YOversampler::Configure(double rate, int32_t newFactor, bool newLinearPhase)
{
    if (std::fabs(rate - sampleRate) < 1e-10 && newFactor == factor && newLinearPhase == linearPhase)
        return false;
    sampleRate = rate;
    factor = newFactor;
    linearPhase = newLinearPhase;
    Design();
    return true;
}

void YOversampler::Design()
{
    if (factor < 2)
        return;
    const double highRate = double(factor) * sampleRate;
    if (linearPhase)
    {
        const int32_t wanted = int32_t(std::lround(highRate / kSamplesPerTap));
        const int32_t p = DspCapacityFor(wanted, 2);
        const int32_t length = std::abs(p - wanted) < std::abs(p / 2 - wanted) ? p : p / 2;
        filter.DesignLowPass(0.49 * sampleRate, highRate, length, -1.0, true);
        return;
    }
    for (int32_t k = 0; k < kStages; ++k)
        cascade.sections[k].SetFilter(YBiquadDesign::kLowPass, 0.0, sampleRate * kCutoffRatio, highRate,
                                      kButterworthQ[k]);
    stagesInUse = kStages;
    cascade.sections[0].Pairable = 1;
    // The pairs' fourth-order records are made here, not on the audio thread's first block.
    for (int32_t k = 0; k + 1 < kStages; k += 2)
        YKernelState::GetTransitionTable(&cascade.sections[k], &cascade.sections[k + 1], nullptr, nullptr);
}

void YOversampler::SetMaxFrames(int32_t frames)
{
    maxFrames = frames > 0 ? frames : 0;
}

void YOversampler::ResetChannel(YOversamplerChannel& channel)
{
    if (factor < 2)
        return;
    if (maxFrames > 0)
        channel.Size(maxFrames * factor, true, true);
    if (linearPhase)
    {
        // Emptied, not freed: the storage stays for the audio path.
        channel.up.Reset();
        channel.down.Reset();
        channel.up.Prepare(filter.GetFFTSize(), maxFrames * factor);
        channel.down.Prepare(filter.GetFFTSize(), maxFrames * factor);
    }
    else
    {
        channel.upCascade.Clear();
        channel.downCascade.Clear();
    }
}

int32_t YOversampler::GetLatency() const
{
    if (factor < 2 || !linearPhase)
        return 0;
    return (filter.GetLength() + filter.GetFFTSize()) / 2 * 2 / factor;
}

int32_t YOversampler::GetTailLength() const
{
    if (factor < 2)
        return 0;
    return linearPhase ? filter.GetLength() / factor : kIIRTail;
}

void YOversampler::Filter(YOversamplerChannel& channel, float* samples, int32_t n, bool upPath)
{
    if (linearPhase)
        filter.Process(upPath ? channel.up : channel.down, samples, samples, n);
    else
        YSimdKernelTable::VecBiquadCascade(cascade.sections, upPath ? channel.upCascade.sections
                                                                    : channel.downCascade.sections,
                                           stagesInUse, samples, samples, n, true);
}

void YOversampler::Upsample(YOversamplerChannel& channel, const float* input, int32_t frames)
{
    if (frames <= 0)
        return;
    const int32_t n = frames * factor;
    channel.Size(n, true, true);
    float* high = channel.highInput.GetData();
    ippsZero_32f(high, n);
    if (!input)
    {
        ippsZero_32f(channel.highOutput.GetData(), n);
        return;
    }
    // Zero-stuffing spreads each sample's energy over factor samples; the gain restores it.
    const float gain = float(factor);
    for (int32_t i = 0; i < frames; ++i)
        high[i * factor] = input[i] * gain;
    Filter(channel, high, n, true);
    ippsZero_32f(channel.highOutput.GetData(), n);
}

void YOversampler::UpsampleSilence(YOversamplerChannel& channel, int32_t frames)
{
    if (frames <= 0)
        return;
    const int32_t n = frames * factor;
    channel.Size(n, true, false);
    ippsZero_32f(channel.highOutput.GetData(), n);
}

void YOversampler::Downsample(YOversamplerChannel& channel, float* output, int32_t frames, bool add)
{
    if (frames <= 0)
        return;
    const int32_t n = frames * factor;
    float* high = channel.highOutput.GetData();
    Filter(channel, high, n, false);
    if (add)
        YSimdKernelTable::VecAddGatherStrided(output, high, frames, factor);
    else
        YSimdKernelTable::VecGatherStrided(output, high, frames, factor);
}

void YOversampler::Free()
{
    filter.Free();
}
