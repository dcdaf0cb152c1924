// The block helpers with which modules end their blocks: gain, balance, dry/wet mix and stereo
// width, each applied as a constant while its parameter holds still and as a per-sample ramp
// from the previous block's value when it moved.
#include "plugin/YChannelHelpers.h"

#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "platform/ipp/IppSignal.h"
#include "plugin/YChannelHelperLaws.h"
#include "simd/YSimdMixKernels.h"
#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace YChannelLaw;

// Rule of the mix, balance and width helpers: the block runs from the previous block's value to
// the current one when they differ (the current one becomes the previous), else holds it.
struct BlockRamp
{
    double start = 0.0, step = 0.0;
    bool ramping = false;
};

BlockRamp TakeRamp(YParameterDouble& parameter, int32_t count)
{
    BlockRamp r;
    const double current = parameter.GetTarget(), previous = parameter.GetPrevious();
    if (std::fabs(current - previous) >= kUnchanged && count > 0)
    {
        r.start = previous;
        r.step = (current - previous) / count;
        r.ramping = true;
        parameter.SetPrevious(current);
    }
    else
        r.start = current;
    return r;
}

// A balance ramp limited to -1..1 at both ends (offset added first).
BlockRamp ClampedBalance(const BlockRamp& r, double offset, int32_t count)
{
    BlockRamp b = r;
    b.start = std::clamp(r.start + offset, -1.0, 1.0);
    if (r.ramping)
        b.step = (std::clamp(r.start + r.step * count + offset, -1.0, 1.0) - b.start) / count;
    return b;
}
}  // namespace

void YChannelHelpers::CopyChannels(float** source, float** destination, int32_t count)
{
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
        if (source[c] && destination[c] && source[c] != destination[c]) ippsCopy_32f(source[c], destination[c], count);
}

void YChannelHelpers::ClearChannels(float** channels, int32_t count)
{
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
        if (channels[c]) ippsZero_32f(channels[c], count);
}

void YChannelHelpers::ScaleChannels(float** channels, int32_t count, float factor)
{
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
        if (channels[c]) ippsMulC_32f_I(factor, channels[c], count);
}

void YChannelHelpers::ApplyGainRampTo(float* output, const float* input, int32_t count, double start, double step, bool add)
{
    if (std::fabs(step) >= kUnchanged)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const float y = float(input[i] * (start + i * step));
            output[i] = add ? output[i] + y : y;
        }
    }
    else if (add)
    {
        if (std::fabs(start) >= kUnchanged)
            for (int32_t i = 0; i < count; ++i) output[i] += float(input[i] * start);
    }
    else if (std::fabs(start - 1.0) >= kUnchanged)
    {
        if (input == output)
            ippsMulC_32f_I(float(start), output, count);
        else
            ippsMulC_32f(input, float(start), output, count);
    }
    else if (input != output)
        ippsCopy_32f(input, output, count);
}

void YChannelHelpers::ApplyGainTo(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, bool add)
{
    double start = 1.0, step = 0.0;
    gain.GetGainRamp(count, &start, &step, 1.0);
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
        if (inputs[c] && outputs[c]) ApplyGainRampTo(outputs[c], inputs[c], count, start, step, add);
}

void YChannelHelpers::ApplyGain(YParameterDouble& gain, float** channels, int32_t count)
{
    ApplyGainTo(gain, channels, channels, count, false);
}

void YChannelHelpers::ApplyBalanceTo(YParameterDouble& balance, float** inputs, float** outputs, int32_t count, bool add)
{
    if (m_Instance.GetChannelCountInUse() < 2 || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    const BlockRamp r = ClampedBalance(TakeRamp(balance, count), 0.0, count);
    if (!r.ramping && std::fabs(r.start) < kUnchanged)
    {
        for (int32_t c = 0; c < 2; ++c) ApplyGainRampTo(outputs[c], inputs[c], count, 1.0, 0.0, add);
        return;
    }
    YSimdKernelTable::VecStereoPanRamped(outputs[0], outputs[1], inputs[0], inputs[1], count, 1.0f, 0.0f,
                                         float(r.start), float(r.step), add, nullptr);
}

void YChannelLaw::MixByValues(float** dry, float** wet, int32_t channels, int32_t offset, int32_t n, float* mix,
                              float* dryWeights, bool equalPower)
{
    if (equalPower)
        for (int32_t i = 0; i < n; ++i)
        {
            const double angle = double(mix[i]) * kHalfPi;
            dryWeights[i] = float(std::cos(angle));
            mix[i] = float(std::sin(angle));
        }
    else
        YSimdKernelTable::VecSubtractFromConstant(dryWeights, mix, n, 1.0f);
    for (int32_t k = 0; k < channels; ++k)
        if (dry[k] && wet[k]) YSimdKernelTable::VecMixByBuffers(wet[k] + offset, dry[k] + offset, n, mix, dryWeights);
}

void YChannelLaw::MixConstant(float** dry, float** wet, int32_t channels, int32_t count, double mix, bool equalPower)
{
    if (std::fabs(mix - 1.0) < kUnchanged) return;  // the wet buffers already hold the result
    const double a = equalPower ? std::sin(mix * kHalfPi) : mix;
    const double b = equalPower ? std::cos(mix * kHalfPi) : 1.0 - mix;
    for (int32_t k = 0; k < channels; ++k)
        if (dry[k] && wet[k]) YSimdKernelTable::VecMixScaled(wet[k], dry[k], count, float(a), float(b));
}

void YChannelHelpers::MixDryWet(YParameterDouble& mix, float** dry, float** wet, int32_t count, bool equalPower)
{
    const BlockRamp r = TakeRamp(mix, count);
    const int32_t channels = m_Instance.GetChannelCountInUse();
    if (!r.ramping)
    {
        MixConstant(dry, wet, channels, count, r.start, equalPower);
        return;
    }
    // The per-sample weights in stack chunks.
    constexpr int32_t kChunk = 256;
    alignas(16) float w[kChunk], v[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        const int32_t n = std::min(kChunk, count - done);
        YSimdKernelTable::VecFillRamp(w, n, r.start + done * r.step, r.step);
        MixByValues(dry, wet, channels, done, n, w, v, equalPower);
    }
}

void YChannelHelpers::ApplyStereoWidth(YParameterDouble& width, float** channels, int32_t count, bool equalPower)
{
    if (m_Instance.GetChannelCountInUse() < 2 || !channels[0] || !channels[1]) return;
    const BlockRamp r = TakeRamp(width, count);
    if (!r.ramping && std::fabs(r.start) < kUnchanged) return;
    float* l = channels[0];
    float* x = channels[1];
    if (r.ramping)
        YSimdKernelTable::VecStereoWidthRamped(l, x, l, x, count, r.start + 1.0, r.step, equalPower);
    else
        YSimdKernelTable::VecStereoWidth(l, x, l, x, count, float(r.start + 1.0), equalPower);
}

void YChannelHelpers::ApplyParameterGainTo(YParameterDouble& gain, float* output, const float* input, int32_t count, bool add)
{
    double start = 1.0, step = 0.0;
    gain.GetGainRamp(count, &start, &step, 1.0);
    ApplyGainRampTo(output, input, count, start, step, add);
}

void YChannelHelpers::ApplyGainPower(YParameterDouble& gain, float** channels, int32_t count, double exponent)
{
    double start = 1.0, step = 0.0;
    const bool ramping = gain.GetGainRamp(count, &start, &step, 1.0);
    const double first = std::pow(start, exponent);
    const double last = ramping ? std::pow(start + count * step, exponent) : first;
    const double powerStep = count > 0 ? (last - first) / count : 0.0;
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
        if (channels[c]) ApplyGainRampTo(channels[c], channels[c], count, first, powerStep, false);
}

void YChannelHelpers::ApplyGainAndBalanceTo(YParameterDouble& gain, YParameterDouble& balance, double offset, float** inputs,
                                         float** outputs, int32_t count, bool add)
{
    if (m_Instance.GetChannelCountInUse() < 2)
    {
        ApplyGainTo(gain, inputs, outputs, count, add);
        return;
    }
    const BlockRamp b = ClampedBalance(TakeRamp(balance, count), offset, count);
    if (!b.ramping && std::fabs(b.start) < kUnchanged)
    {
        ApplyGainTo(gain, inputs, outputs, count, add);
        return;
    }
    double g0 = 1.0, gStep = 0.0;
    gain.GetGainRamp(count, &g0, &gStep, 1.0);
    YSimdKernelTable::VecStereoPanRamped(outputs[0], outputs[1], inputs[0], inputs[1], count, float(g0), float(gStep),
                                         float(b.start), float(b.step), add, nullptr);
}

void YChannelHelpers::MixDryWetLevel(YParameterDouble& balance, YParameterDouble& level, float** inputs, float** outputs,
                                  int32_t count, bool add)
{
    const double l = std::exp((level.GetTarget() - 6.0) * kDecibelsToNepers);
    if (std::fabs(l - 1.0) < 1e-5)
    {
        ApplyBalanceTo(balance, inputs, outputs, count, add);
        return;
    }
    if (m_Instance.GetChannelCountInUse() < 2 || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    const BlockRamp r = ClampedBalance(TakeRamp(balance, count), 0.0, count);
    YSimdKernelTable::VecStereoPanLawRamped(outputs[0], outputs[1], inputs[0], inputs[1], count, 1.0f, 0.0f,
                                            float(r.start), float(r.step), float(l), 0.0f, add, nullptr);
}

void YChannelHelpers::MixDryWetWide(YParameterDouble& mix, float** source, float** destination, int32_t count, bool equalPower)
{
    const BlockRamp r = TakeRamp(mix, count);
    if (!r.ramping && std::fabs(r.start) < kUnchanged) return;
    constexpr double kRootHalf = 0.70710677;
    for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
    {
        if (!source[c] || !destination[c]) continue;
        for (int32_t i = 0; i < count; ++i)
        {
            const double v = r.start + i * r.step;
            double keep = std::min(2.0 - v, 1.0), add = std::min(v, 1.0);
            if (equalPower)
            {
                const double k = kRootHalf + std::fabs(v - 1.0) * (1.0 - kRootHalf);
                keep *= k;
                add *= k;
            }
            destination[c][i] = float(destination[c][i] * keep + source[c][i] * add);
        }
    }
}
