// Changing the length of sample buffers: windowed-sinc interpolation for quality, and cubic
// interpolation through MixResampled, which also renders a source at any rate and position into
// another buffer.
#include "io/YSampleBuffer.h"

#include "io/YSincKernel.h"

#include "core/YException.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdResampleKernels.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// ---- windowed-sinc resampling ----

using YSincKernel::kPhases;
using YSincKernel::kTaps;

constexpr int32_t kBlock = 1024;
constexpr int32_t kLookAhead = kTaps + 1;

// Resamples x (n samples) into y (k samples), reading x at positions i step.
void SincResampleChannel(const float* x, int32_t n, float* y, int32_t k, double step)
{
    const double* table = YSincKernel::Table();
    // The block is preceded in memory by the last kTaps samples of the previous block.
    float area[kTaps + kBlock + kLookAhead];
    float* block = area + kTaps;
    std::memset(area, 0, sizeof(float) * kTaps);

    int32_t i = 0;
    double p = 0.0;
    for (int64_t j = 0; j < n && i < k; j += kBlock)
    {
        const int64_t rest = n - j;
        const int32_t copy = int32_t(rest < kBlock + kLookAhead ? rest : kBlock + kLookAhead);
        std::memcpy(block, x + j, sizeof(float) * size_t(copy));
        std::memset(block + copy, 0, sizeof(float) * size_t(kBlock + kLookAhead - copy));
        const double end = double(j + (rest < kBlock ? rest : kBlock));
        for (; i < k && p < end; ++i, p += step)
        {
            const double whole = std::floor(p);
            const double f = p - whole;
            const float* c = block + (int64_t(whole) - j);
            const double g = kPhases * f;
            const double leftPhase = std::floor(g);
            const double leftWeight = g - leftPhase;
            const double rightPhase = std::floor(kPhases - g);
            const double rightWeight = (kPhases - g) - rightPhase;
            const int32_t lp = int32_t(leftPhase), rp = int32_t(rightPhase);

            auto left = [&](int32_t row) {
                const double* t = table + row * kPhases + lp;
                return t[0] + leftWeight * (t[1] - t[0]);
            };
            auto right = [&](int32_t row) {
                const double* t = table + row * kPhases + rp;
                return t[0] + rightWeight * (t[1] - t[0]);
            };
            double sum = left(0) * c[0];
            for (int32_t tap = 0; tap < kTaps; ++tap)
                sum += left(tap + 1) * c[-1 - tap] + right(tap) * c[1 + tap];
            y[i] = float(sum);
        }
        std::memcpy(area, block + kBlock - kTaps, sizeof(float) * kTaps);
    }
    for (; i < k; ++i) y[i] = 0.0f;
}

// ---- mixing rendered blocks into destination channels ----

constexpr int32_t kRun = 1024;

// add: destination += block gain; else destination = block gain (in place when they are one).
void MixScaledChannel(float* destination, const float* block, int32_t count, float gain, bool add)
{
    if (add)
    {
        YSimdKernelTable::VecAddScaled(destination, block, count, gain);
        return;
    }
    for (int32_t i = 0; i < count; ++i) destination[i] = block[i] * gain;
}

// add: destination += block envelope; else destination = block envelope.
void MixEnvelopedChannel(float* destination, const float* block, const float* envelope, int32_t count, bool add)
{
    if (add)
        YSimdKernelTable::VecAddMultiply3Scaled(destination, block, envelope, count, 1.0f);
    else
        YSimdKernelTable::VecMultiply3Scaled(destination, block, envelope, count, 1.0f);
}

// Both channels of a stereo pair from one block.
void MixTwoChannels(float* left, float* right, const float* block, const float* envelope, int32_t count, float gain,
                    bool add)
{
    if (envelope != nullptr)
    {
        if (add)
            YSimdKernelTable::VecAddMultipliedToTwo(left, right, block, envelope, count);
        else
            YSimdKernelTable::VecMultiplyToTwo(left, right, block, envelope, count);
    }
    else if (add)
        YSimdKernelTable::VecAddScaledToTwo(left, right, block, count, gain);
    else
        YSimdKernelTable::VecScaleToTwo(left, right, block, count, gain);
}

// A stereo pair through width, then pan with gain: the width matrix (1 unchanged, 0 mono, -1
// swapped, with a factor that keeps the power of the mono sum), then the pan matrix in which
// turning towards one side moves the far channel into the near one.
void MixStereoGains(float* left, float* right, const float* inL, const float* inR, const float* envelope,
                    int32_t count, float gain, float pan, float width, bool add)
{
    const double w = width;
    const double g = 0.5 / std::sqrt(0.5 + 0.5 * w * w);
    const double wa = g * (1.0 + w), wb = g * (1.0 - w);  // outL = wa inL + wb inR, outR = wb inL + wa inR
    double ll, rl, lr, rr;
    if (pan >= 0.0f)
        ll = (1.0 - pan) * gain, rl = 0.0, lr = double(pan) * gain, rr = gain;
    else
        ll = gain, rl = -double(pan) * gain, lr = 0.0, rr = (1.0 + pan) * gain;
    const float aL = float(ll * wa + rl * wb), bL = float(ll * wb + rl * wa);
    const float aR = float(lr * wa + rr * wb), bR = float(lr * wb + rr * wa);
    for (int32_t i = 0; i < count; ++i)
    {
        const float e = envelope != nullptr ? envelope[i] : 1.0f;
        const float l = inL[i] * e, r = inR[i] * e;
        const float outL = l * aL + r * bL, outR = l * aR + r * bR;
        left[i] = add ? left[i] + outL : outL;
        right[i] = add ? right[i] + outR : outR;
    }
}

void ZeroFrames(YSampleBuffer& destination, int32_t start, int32_t count)
{
    if (count <= 0) return;
    for (int32_t c = 0; c < destination.GetChannelCount(); ++c)
        std::memset(destination.GetChannel(c) + start, 0, sizeof(float) * size_t(count));
}

// One run of at most kRun frames.
double MixRun(YSampleBuffer& destination, int32_t destinationStart, int32_t count, const YSampleBuffer& source,
              double position, double step, float gain, float pan, float width, YSampleGainEnvelope* envelope,
              bool add)
{
    int32_t frame = 0;
    if (position < 0.0)
    {
        // Frames before the source's first sample have no source.
        const double missing = step > 0.0 ? std::ceil(-position / step) : double(count);
        frame = missing < double(count) ? int32_t(missing) : count;
        if (!add) ZeroFrames(destination, destinationStart, frame);
        position += step * frame;
    }
    const int32_t remaining = count - frame;
    const int32_t sourceLength = source.GetLength();
    const int32_t sourceChannels = source.GetChannelCount();
    int32_t rendered = 0;
    if (sourceChannels > 0 && step > 0.0)
    {
        const double available = std::trunc((double(sourceLength) - position - 1.0) / step);
        rendered = available > 0.0 ? (available < double(remaining) ? int32_t(available) : remaining) : 0;
    }

    if (rendered > 0)
    {
        float gains[kRun];
        const float* envelopeGains = nullptr;
        if (envelope != nullptr)
        {
            envelope->RenderGains(gains, rendered);
            for (int32_t i = 0; i < rendered; ++i) gains[i] *= gain;
            envelopeGains = gains;
            gain = 1.0f;
        }
        float blockL[kRun], blockR[kRun];
        const int32_t limit = sourceLength - 2;
        auto render = [&](float* block, int32_t channel) {
            YSimdKernelTable::VecResampleCubic(block, rendered, source.GetChannel(channel), limit, position, step);
        };
        const int32_t at = destinationStart + frame;
        const int32_t channels = destination.GetChannelCount();
        const bool neutral = std::fabs(pan) < 1e-10f && std::fabs(width - 1.0f) < 1e-10f;
        if (channels == 2 && !neutral)
        {
            render(blockL, 0);
            render(blockR, 1 % sourceChannels);
            MixStereoGains(destination.GetChannel(0) + at, destination.GetChannel(1) + at, blockL, blockR,
                           envelopeGains, rendered, gain, pan, width, add);
        }
        else if (channels == 2 && sourceChannels == 1)
        {
            render(blockL, 0);
            MixTwoChannels(destination.GetChannel(0) + at, destination.GetChannel(1) + at, blockL, envelopeGains,
                           rendered, gain, add);
        }
        else
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                render(blockL, c % sourceChannels);
                if (envelopeGains != nullptr)
                    MixEnvelopedChannel(destination.GetChannel(c) + at, blockL, envelopeGains, rendered, add);
                else
                    MixScaledChannel(destination.GetChannel(c) + at, blockL, rendered, gain, add);
            }
        }
    }
    if (!add) ZeroFrames(destination, destinationStart + frame + rendered, remaining - rendered);
    return position + step * rendered;
}
}  // namespace

double YSampleBuffer::MixResampled(YSampleBuffer& destination, int32_t destinationStart, int32_t count,
                                   const YSampleBuffer& source, double start, double step, float gain, float pan,
                                   float width, YSampleGainEnvelope* envelope, bool add)
{
    double position = start;
    for (int32_t done = 0; done < count;)
    {
        const int32_t run = count - done < kRun ? count - done : kRun;
        position = MixRun(destination, destinationStart + done, run, source, position, step, gain, pan, width, envelope,
                          add);
        done += run;
    }
    return position;
}

void YSampleBuffer::Resample(int32_t newLength, bool quality, bool gainFlag)
{
    if (newLength == m_Length) return;
    if (newLength < 0) throw YException(YString("Invalid sample buffer size."), YException::kInvalidArgument);
    const double step = double(m_Length) / double(newLength);
    const float gain = gainFlag ? float(step) : 1.0f;

    YSampleBuffer resampled;
    resampled.m_SampleRate = m_SampleRate;
    resampled.Allocate(m_ChannelCount, newLength);
    if (quality)
    {
        for (int32_t c = 0; c < m_ChannelCount; ++c)
            SincResampleChannel(m_Channels[c], m_Length, resampled.m_Channels[c], newLength, step);
        if (gainFlag && std::fabs(gain - 1.0f) >= 1e-10f)
            for (int32_t c = 0; c < m_ChannelCount; ++c)
                MixScaledChannel(resampled.m_Channels[c], resampled.m_Channels[c], newLength, gain, false);
    }
    else
    {
        MixResampled(resampled, 0, newLength, *this, 0.0, step, gain, 0.0f, 1.0f, nullptr, false);
    }

    const int32_t bits = m_Bits;
    const bool isFloat = IsFloatFormat();
    TakeChannels(resampled);
    m_Name.Clear();
    SetFormat(bits, isFloat);
}
