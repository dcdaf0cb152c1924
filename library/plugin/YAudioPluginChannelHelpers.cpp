// The block helpers with which modules end their blocks: gain, balance, dry/wet mix and stereo
// width, each applied as a constant while its parameter holds still and as a per-sample ramp
// from the previous block's value when it moved.
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kUnchanged = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDecibelsToNepers = 0.11512925464970228;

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

// g(1 + w) and g(1 - w) of the width law.
void WidthFactors(double w, bool equalPower, double& same, double& other)
{
    const double g = equalPower ? 0.5 / std::sqrt((1.0 + w * w) / 2.0) : 0.5;
    same = g * (1.0 + w);
    other = g * (1.0 - w);
}
}  // namespace

void YAudioPlugin::CopyChannels(float** source, float** destination, int32_t count)
{
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
        if (source[c] && destination[c] && source[c] != destination[c]) ippsCopy_32f(source[c], destination[c], count);
}

void YAudioPlugin::ClearChannels(float** channels, int32_t count)
{
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
        if (channels[c]) ippsZero_32f(channels[c], count);
}

void YAudioPlugin::ScaleChannels(float** channels, int32_t count, float factor)
{
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
        if (channels[c]) ippsMulC_32f_I(factor, channels[c], count);
}

void YAudioPlugin::ApplyGainRampTo(float* output, const float* input, int32_t count, double start, double step, bool add)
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

void YAudioPlugin::ApplyGainTo(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, bool add)
{
    double start = 1.0, step = 0.0;
    gain.GetGainRamp(count, &start, &step, 1.0);
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
        if (inputs[c] && outputs[c]) ApplyGainRampTo(outputs[c], inputs[c], count, start, step, add);
}

void YAudioPlugin::ApplyGain(YParameterDouble& gain, float** channels, int32_t count)
{
    ApplyGainTo(gain, channels, channels, count, false);
}

void YAudioPlugin::ApplyBalanceTo(YParameterDouble& balance, float** inputs, float** outputs, int32_t count, bool add)
{
    if (GetChannelCountInUse() < 2 || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    BlockRamp r = TakeRamp(balance, count);
    r.start = std::clamp(r.start, -1.0, 1.0);
    if (r.ramping)
    {
        // The ramp never passes either end.
        const double end = std::clamp(r.start + r.step * count, -1.0, 1.0);
        r.step = (end - r.start) / count;
    }
    if (!r.ramping && std::fabs(r.start) < kUnchanged)
    {
        for (int32_t c = 0; c < 2; ++c) ApplyGainRampTo(outputs[c], inputs[c], count, 1.0, 0.0, add);
        return;
    }
    float* outL = outputs[0];
    float* outR = outputs[1];
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    for (int32_t i = 0; i < count; ++i)
    {
        const double b = r.start + i * r.step;
        const double l = inL[i], x = inR[i];
        double yl, yr;
        if (b >= 0.0)
            yl = (1.0 - b) * l, yr = x + b * l;
        else
            yl = l - b * x, yr = (1.0 + b) * x;
        outL[i] = add ? outL[i] + float(yl) : float(yl);
        outR[i] = add ? outR[i] + float(yr) : float(yr);
    }
}

void YAudioPlugin::MixDryWet(YParameterDouble& mix, float** dry, float** wet, int32_t count, bool equalPower)
{
    const BlockRamp r = TakeRamp(mix, count);
    const int32_t channels = GetChannelCountInUse();
    if (!r.ramping)
    {
        const double c = r.start;
        if (std::fabs(c - 1.0) < kUnchanged) return;
        const double a = equalPower ? std::sin(c * kHalfPi) : c;
        const double b = equalPower ? std::cos(c * kHalfPi) : 1.0 - c;
        for (int32_t k = 0; k < channels; ++k)
            if (dry[k] && wet[k])
                for (int32_t i = 0; i < count; ++i) wet[k][i] = float(wet[k][i] * a + dry[k][i] * b);
        return;
    }
    // Per-sample weights in chunks on the stack.
    constexpr int32_t kChunk = 256;
    float w[kChunk], v[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        const int32_t n = std::min(kChunk, count - done);
        for (int32_t i = 0; i < n; ++i)
        {
            const double x = r.start + (done + i) * r.step;
            w[i] = float(equalPower ? std::sin(x * kHalfPi) : x);
            v[i] = float(equalPower ? std::cos(x * kHalfPi) : 1.0 - x);
        }
        for (int32_t k = 0; k < channels; ++k)
            if (dry[k] && wet[k])
                for (int32_t i = 0; i < n; ++i) wet[k][done + i] = wet[k][done + i] * w[i] + dry[k][done + i] * v[i];
    }
}

void YAudioPlugin::ApplyStereoWidth(YParameterDouble& width, float** channels, int32_t count, bool equalPower)
{
    if (GetChannelCountInUse() < 2 || !channels[0] || !channels[1]) return;
    const BlockRamp r = TakeRamp(width, count);
    if (!r.ramping && std::fabs(r.start) < kUnchanged) return;
    float* l = channels[0];
    float* x = channels[1];
    for (int32_t i = 0; i < count; ++i)
    {
        double same, other;
        WidthFactors(r.start + i * r.step + 1.0, equalPower, same, other);
        const double a = l[i], b = x[i];
        l[i] = float(same * a + other * b);
        x[i] = float(same * b + other * a);
    }
}

void YAudioPlugin::ApplyModulatedWidth(YParameterDouble& width, float** channels, int32_t count)
{
    if (GetChannelCountInUse() < 2 || !channels[0] || !channels[1]) return;
    const double w = width.GetTarget();
    if (std::fabs(w) < kUnchanged) return;
    double same, other;
    WidthFactors(1.0 + w, false, same, other);
    const double g = w >= 0.0 ? 0.55 * w * w - 4.85 * w : -2.3 * w;
    const double level = std::exp(g * kDecibelsToNepers);
    float* l = channels[0];
    float* x = channels[1];
    for (int32_t i = 0; i < count; ++i)
    {
        const double a = l[i], b = x[i];
        l[i] = float((same * a + other * b) * level);
        x[i] = float((same * b + other * a) * level);
    }
}

void YAudioPlugin::ApplyParameterGainTo(YParameterDouble& gain, float* output, const float* input, int32_t count, bool add)
{
    double start = 1.0, step = 0.0;
    gain.GetGainRamp(count, &start, &step, 1.0);
    ApplyGainRampTo(output, input, count, start, step, add);
}

void YAudioPlugin::ApplyGainPower(YParameterDouble& gain, float** channels, int32_t count, double exponent)
{
    double start = 1.0, step = 0.0;
    const bool ramping = gain.GetGainRamp(count, &start, &step, 1.0);
    const double first = std::pow(start, exponent);
    const double last = ramping ? std::pow(start + count * step, exponent) : first;
    const double powerStep = count > 0 ? (last - first) / count : 0.0;
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
        if (channels[c]) ApplyGainRampTo(channels[c], channels[c], count, first, powerStep, false);
}

void YAudioPlugin::ApplyGainAndBalanceTo(YParameterDouble& gain, YParameterDouble& balance, double offset, float** inputs,
                                         float** outputs, int32_t count, bool add)
{
    if (GetChannelCountInUse() < 2)
    {
        ApplyGainTo(gain, inputs, outputs, count, add);
        return;
    }
    BlockRamp b = TakeRamp(balance, count);
    const double b0 = std::clamp(b.start + offset, -1.0, 1.0);
    const double b1 = std::clamp(b.start + b.step * count + offset, -1.0, 1.0);
    if (!b.ramping && std::fabs(b0) < kUnchanged)
    {
        ApplyGainTo(gain, inputs, outputs, count, add);
        return;
    }
    double g0 = 1.0, gStep = 0.0;
    gain.GetGainRamp(count, &g0, &gStep, 1.0);
    const double bStep = (b1 - b0) / std::max(count, 1);
    for (int32_t i = 0; i < count; ++i)
    {
        const double bal = b0 + i * bStep, g = g0 + i * gStep;
        const double l = inputs[0][i], r = inputs[1][i];
        double yl, yr;
        if (bal >= 0.0)
            yl = (1.0 - bal) * l, yr = r + bal * l;
        else
            yl = l - bal * r, yr = (1.0 + bal) * r;
        outputs[0][i] = add ? outputs[0][i] + float(g * yl) : float(g * yl);
        outputs[1][i] = add ? outputs[1][i] + float(g * yr) : float(g * yr);
    }
}

void YAudioPlugin::MixDryWetLevel(YParameterDouble& balance, YParameterDouble& level, float** inputs, float** outputs,
                                  int32_t count, bool add)
{
    const double l = std::exp((level.GetTarget() - 6.0) * kDecibelsToNepers);
    if (std::fabs(l - 1.0) < 1e-5)
    {
        ApplyBalanceTo(balance, inputs, outputs, count, add);
        return;
    }
    if (GetChannelCountInUse() < 2) return;
    BlockRamp r = TakeRamp(balance, count);
    r.start = std::clamp(r.start, -1.0, 1.0);
    for (int32_t i = 0; i < count; ++i)
    {
        const double bal = std::clamp(r.start + i * r.step, -1.0, 1.0);
        const double fold = 1.0 + (l - 1.0) * std::fabs(bal);
        const double x = inputs[0][i], y = inputs[1][i];
        double yl, yr;
        if (bal >= 0.0)
            yl = (1.0 - bal) * x, yr = y + bal * x;
        else
            yl = x - bal * y, yr = (1.0 + bal) * y;
        outputs[0][i] = add ? outputs[0][i] + float(fold * yl) : float(fold * yl);
        outputs[1][i] = add ? outputs[1][i] + float(fold * yr) : float(fold * yr);
    }
}

void YAudioPlugin::MixDryWetWide(YParameterDouble& mix, float** source, float** destination, int32_t count, bool equalPower)
{
    const BlockRamp r = TakeRamp(mix, count);
    if (!r.ramping && std::fabs(r.start) < kUnchanged) return;
    constexpr double kRootHalf = 0.70710677;
    for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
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
