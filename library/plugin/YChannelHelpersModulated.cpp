// The block helpers for parameters whose modulation gives every sample its own value. Such a
// parameter (its modulation block exists, is switched on and the parameter's modulation is
// active) is rendered once per block into a scratch block; any other is applied as its one value
// for the block, so a module may call these members whether or not modulation is assigned.
#include "plugin/YChannelHelpers.h"

#include "core/YScratchFloats.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YChannelHelperLaws.h"
#include "plugin/YPluginModulationHost.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdMixKernels.h"
#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace YChannelLaw;

bool HasPerSampleValues(const YParameterDouble& parameter)
{
    const YParameterModulation* block = parameter.GetModulationBlock();
    return block && block->IsEnabled() && parameter.IsModulationActive();
}

// One parameter's values for a block: perSample holds count values when the modulation gives
// each sample its own (in the holder's scratch block), else it is null and constant applies.
struct BlockValues
{
    float* perSample = nullptr;
    double constant = 0.0;
};

// Renders from the previous block's value (when the parameter is smoothed under modulation) to
// the current one; the current one becomes the previous.
BlockValues TakeValues(YParameterDouble& parameter, YModulationVoice& voice, int32_t count, YScratchFloats& scratch)
{
    BlockValues v;
    const double target = parameter.GetTarget();
    v.constant = target;
    if (count > 0 && HasPerSampleValues(parameter))
    {
        v.perSample = scratch.Get(count);
        parameter.SetBlockValues(parameter.IsSmoothUnderModulation() ? parameter.GetPrevious() : target, target);
        parameter.RenderBlock(&voice, count, v.perSample);
    }
    parameter.SetPrevious(target);
    return v;
}

// A block of per-sample values, or the constant written into scratch when there are none.
float* Expand(const BlockValues& v, int32_t count, YScratchFloats& scratch)
{
    if (v.perSample) return v.perSample;
    float* out = scratch.Get(count);
    std::fill(out, out + count, float(v.constant));
    return out;
}

// Balance and level per sample: both outputs x (1 + (level - 1) |b|) (level null: 1) and gain
// (null: 1) multiplying the inputs first. Outputs may be the inputs.
void BalanceBySample(float* outL, float* outR, const float* inL, const float* inR, int32_t n, const float* balance,
                     const float* gains, const float* levels, bool add)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const double b = std::clamp(double(balance[i]), -1.0, 1.0);
        const double g = gains ? double(gains[i]) : 1.0;
        const double fold = levels ? 1.0 + (double(levels[i]) - 1.0) * std::fabs(b) : 1.0;
        double yl, yr;
        Balance(b, inL[i] * g, inR[i] * g, yl, yr);
        outL[i] = add ? outL[i] + float(yl * fold) : float(yl * fold);
        outR[i] = add ? outR[i] + float(yr * fold) : float(yr * fold);
    }
}

// The width of the modulated width helper on n samples of a pair, with its level law.
void ModulatedWidth(float* l, float* r, int32_t n, double w)
{
    if (std::fabs(w) < kUnchanged) return;
    YSimdKernelTable::VecStereoWidth(l, r, l, r, n, float(1.0 + w), false);
    const float level = float(std::exp(ModulatedWidthDecibels(w) * kDecibelsToNepers));
    YSimdKernelTable::VecMultiplyAdd(l, l, n, level, 0.0f);
    YSimdKernelTable::VecMultiplyAdd(r, r, n, level, 0.0f);
}

bool IsPair(float** a, float** b) { return a[0] && a[1] && b[0] && b[1]; }
}  // namespace

void YChannelHelpers::ApplyModulatedGain(YParameterDouble& gain, float** inputs, float** outputs, int32_t count,
                                      double factor)
{
    YScratchFloats scratch;
    const BlockValues v = TakeValues(gain, m_Instance.GetModulationHost().GetVoice(), count, scratch);
    const int32_t channels = m_Instance.GetChannelCountInUse();
    if (!v.perSample)
    {
        const double f = std::exp(v.constant * kDecibelsToNepers) * factor;
        for (int32_t c = 0; c < channels; ++c)
            if (inputs[c] && outputs[c]) ApplyGainRampTo(outputs[c], inputs[c], count, f, 0.0, false);
        return;
    }
    float* f = v.perSample;
    for (int32_t i = 0; i < count; ++i) f[i] = float(std::exp(double(f[i]) * kDecibelsToNepers));
    const float extra = std::fabs(factor - 1.0) >= kUnchanged ? float(factor) : 1.0f;
    for (int32_t c = 0; c < channels; ++c)
        if (inputs[c] && outputs[c]) YSimdKernelTable::VecMultiply3Scaled(outputs[c], inputs[c], f, count, extra);
}

void YChannelHelpers::ApplyModulatedGainTo(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, bool add)
{
    YScratchFloats scratch;
    const BlockValues v = TakeValues(gain, m_Instance.GetModulationHost().GetVoice(), count, scratch);
    const int32_t channels = m_Instance.GetChannelCountInUse();
    if (!v.perSample)
    {
        for (int32_t c = 0; c < channels; ++c)
            if (inputs[c] && outputs[c])
                ApplyGainRampTo(outputs[c], inputs[c], count, v.constant * v.constant, 0.0, add);
        return;
    }
    float* g = v.perSample;
    YSimdKernelTable::VecMultiply3Scaled(g, g, g, count, 1.0f);  // the volume's square
    for (int32_t c = 0; c < channels; ++c)
    {
        if (!inputs[c] || !outputs[c]) continue;
        if (add)
            YSimdKernelTable::VecAddMultiply3Scaled(outputs[c], inputs[c], g, count, 1.0f);
        else
            YSimdKernelTable::VecMultiply3Scaled(outputs[c], inputs[c], g, count, 1.0f);
    }
}

void YChannelHelpers::ApplyModulatedGainAndBalanceTo(YParameterDouble& gain, YParameterDouble& balance, float** inputs,
                                                  float** outputs, int32_t count, bool add)
{
    if (m_Instance.GetChannelCountInUse() < 2 || !IsPair(inputs, outputs))
    {
        ApplyModulatedGainTo(gain, inputs, outputs, count, add);
        return;
    }
    YModulationVoice& voice = m_Instance.GetModulationHost().GetVoice();
    YScratchFloats gainScratch, balanceScratch;
    const BlockValues b = TakeValues(balance, voice, count, balanceScratch);
    if (!b.perSample && std::fabs(b.constant) < kUnchanged)
    {
        ApplyModulatedGainTo(gain, inputs, outputs, count, add);
        return;
    }
    const BlockValues g = TakeValues(gain, voice, count, gainScratch);
    if (g.perSample) YSimdKernelTable::VecMultiply3Scaled(g.perSample, g.perSample, g.perSample, count, 1.0f);
    if (!b.perSample)
    {
        const double constantGain = g.perSample ? 1.0 : g.constant * g.constant;
        YSimdKernelTable::VecStereoPan(outputs[0], outputs[1], inputs[0], inputs[1], count, float(constantGain),
                                       float(std::clamp(b.constant, -1.0, 1.0)), add, g.perSample);
        return;
    }
    const float* gains = g.perSample;
    if (!gains) gains = Expand(BlockValues{nullptr, g.constant * g.constant}, count, gainScratch);
    BalanceBySample(outputs[0], outputs[1], inputs[0], inputs[1], count, b.perSample, gains, nullptr, add);
}

void YChannelHelpers::MixModulatedDryWet(YParameterDouble& balance, YParameterDouble& level, float** inputs, float** outputs,
                                      int32_t count, bool add)
{
    if (m_Instance.GetChannelCountInUse() < 2 || !IsPair(inputs, outputs))
    {
        for (int32_t c = 0; c < m_Instance.GetChannelCountInUse(); ++c)
            if (inputs[c] && outputs[c]) ApplyGainRampTo(outputs[c], inputs[c], count, 1.0, 0.0, add);
        return;
    }
    YModulationVoice& voice = m_Instance.GetModulationHost().GetVoice();
    YScratchFloats balanceScratch, levelScratch;
    const BlockValues b = TakeValues(balance, voice, count, balanceScratch);
    const BlockValues l = TakeValues(level, voice, count, levelScratch);
    auto toFactor = [](double dB) { return std::exp((dB - 6.0) * kDecibelsToNepers); };
    if (!b.perSample && !l.perSample)
    {
        YSimdKernelTable::VecStereoPanLaw(outputs[0], outputs[1], inputs[0], inputs[1], count, 1.0f,
                                          float(std::clamp(b.constant, -1.0, 1.0)), float(toFactor(l.constant)), add,
                                          nullptr);
        return;
    }
    float* levels = l.perSample;
    if (levels)
        for (int32_t i = 0; i < count; ++i) levels[i] = float(toFactor(levels[i]));
    else
        levels = Expand(BlockValues{nullptr, toFactor(l.constant)}, count, levelScratch);
    const float* balances = Expand(b, count, balanceScratch);
    BalanceBySample(outputs[0], outputs[1], inputs[0], inputs[1], count, balances, nullptr, levels, add);
}

void YChannelHelpers::ApplyModulatedStereo(YParameterDouble& mix, float** dry, float** wet, int32_t count, bool equalPower)
{
    YScratchFloats mixScratch, dryScratch;
    const BlockValues m = TakeValues(mix, m_Instance.GetModulationHost().GetVoice(), count, mixScratch);
    if (!m.perSample)
        MixConstant(dry, wet, m_Instance.GetChannelCountInUse(), count, m.constant, equalPower);
    else
        MixByValues(dry, wet, m_Instance.GetChannelCountInUse(), 0, count, m.perSample, dryScratch.Get(count), equalPower);
}

void YChannelHelpers::ApplyModulatedWidth(YParameterDouble& width, float** channels, int32_t count)
{
    if (m_Instance.GetChannelCountInUse() < 2 || !channels[0] || !channels[1]) return;
    YScratchFloats scratch;
    const BlockValues w = TakeValues(width, m_Instance.GetModulationHost().GetVoice(), count, scratch);
    if (!w.perSample)
    {
        ModulatedWidth(channels[0], channels[1], count, w.constant);
        return;
    }
    // The width changes once per modulation piece, taking the value at the piece's first sample.
    const int32_t piece = std::max(1, m_Instance.GetModulationPieceLength());
    for (int32_t start = 0; start < count; start += piece)
    {
        const int32_t n = std::min(piece, count - start);
        ModulatedWidth(channels[0] + start, channels[1] + start, n, w.perSample[start]);
    }
}

void YChannelHelpers::GetModulatedValue(YParameterDouble& parameter, double* buffer, int32_t count)
{
    if (count <= 0) return;
    const YValueDouble& value = parameter.Value();
    const double min = value.GetMin(), range = value.GetMax() - min;
    auto normalize = [&](double v) {
        return value.InverseCurve(range != 0.0 ? std::clamp((v - min) / range, 0.0, 1.0) : 0.0);
    };
    const double current = parameter.GetTarget();
    const double a = normalize(parameter.GetPrevious()), b = normalize(current);
    parameter.SetPrevious(current);
    const double step = (b - a) / count;
    if (std::fabs(step) < kUnchanged)
        std::fill(buffer, buffer + count, b);
    else
        for (int32_t i = 0; i < count; ++i) buffer[i] = a + i * step;
    if (HasPerSampleValues(parameter))
        parameter.GetModulationBlock()->ApplyBlock(&m_Instance.GetModulationHost().GetVoice(), buffer, count);
    for (int32_t i = 0; i < count; ++i) buffer[i] = min + range * value.Curve(buffer[i]);
}

double YChannelHelpers::GetModulatedParameterValue(YParameterDouble& parameter)
{
    const double x = parameter.GetTargetNormalized();
    if (!HasPerSampleValues(parameter)) return x;
    return parameter.GetModulationBlock()->Apply(x, &m_Instance.GetModulationHost().GetVoice(), 0);
}
