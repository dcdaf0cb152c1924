// The multiband container's block: input, temporary, output and dry/wet controls, the split of
// every band, the band processors, per-band dry/wet, mute and bypass, the sum and the output
// stage. Audio thread only; everything it uses was sized at set-up.
#include "engine/YAudioPluginMB.h"

#include "core/YException.h"
#include "dsp/YCrossoverDesign.h"
#include "dsp/YDelayBuffer.h"
#include "dsp/YFIRFilter.h"
#include "dsp/YLinearPhaseCrossover.h"
#include "engine/YMultibandConstants.h"
#include "pitch/YSpectralBandSplitter.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>
#include <cmath>

namespace
{
using YMultiband::kDecibelsToNepers;
using YMultiband::kNepersToDecibels;
using YMultiband::kUnchanged;
// Channel pointer slots of one piece that the container handles in chunks.
constexpr int32_t kMaxSlots = 128;

double DecibelsToFactor(double dB) { return std::exp(dB * kDecibelsToNepers); }

// destination = source x (start + i step), or x start, or a copy; nothing when the factor is 1
// and both are the same buffer.
void ApplyFactor(const float* source, float* destination, int32_t frames, float start, float step)
{
    if (std::fabs(step) >= kUnchanged)
    {
        for (int32_t i = 0; i < frames; ++i) destination[i] = source[i] * (start + float(i) * step);
    }
    else if (std::fabs(start - 1.0f) >= kUnchanged)
    {
        if (source == destination)
            ippsMulC_32f_I(start, destination, frames);
        else
            ippsMulC_32f(source, start, destination, frames);
    }
    else if (source != destination)
        ippsCopy_32f(source, destination, frames);
}
}  // namespace

struct YAudioPluginMB::BlockState
{
    double inputStart = 1.0, inputEnd = 1.0;
    float wetStart = 1.0f, wetStep = 0.0f, wetEnd = 1.0f;
    float dryStart = 0.0f, dryStep = 0.0f;
    bool wetRamping = false, dryRamping = false;
    const float* levelCurve = nullptr;
    int32_t buses = 1, outBuses = 1, channels = 2, stride = 2;
};

double YAudioPluginMB::RampOf(YParameterDouble& parameter, Ramp& ramp, double& start)
{
    const double current = parameter.Value().Get();
    if (ramp.known && std::fabs(current - ramp.last) >= kUnchanged)
        start = ramp.last;
    else
        start = current;
    ramp.last = current;
    ramp.known = true;
    return current;
}

void YAudioPluginMB::PrepareBuffers()
{
    const int32_t factor = std::max(GetOversamplingFactor(), 1);
    const int32_t frames = std::max({GetEffectiveMaxBlockSize(), GetMaxPieceLength(), 1}) * factor;
    const int32_t stride = std::max(GetChannelStride(), 1);
    const int32_t in = std::max(GetInputBusCount(), 1) * stride;
    const int32_t out = std::max(GetOutputBusCount(), 1) * stride;
    m_PreparedFrames = frames;
    m_Storage.assign(size_t(frames) * size_t(in + 2 * out + 2), 0.0f);
    float* p = m_Storage.data();
    auto lay = [&](std::vector<float*>& pointers, int32_t slots) {
        pointers.resize(size_t(slots));
        for (float*& slot : pointers) slot = p, p += frames;
    };
    lay(m_BandInputPointers, in);
    lay(m_BandOutputPointers, out);
    lay(m_SumPointers, out);
    m_LevelCurve = p;
    m_DryScratch = p + frames;
    PrepareCrossoverStates(0, frames);
}

void YAudioPluginMB::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    YCatchConvention("YAudioPluginMB::ProcessBasicPlugin", [&] {
        if (count <= 0 || m_PreparedFrames <= 0 || GetBandProcessorCount() == 0) return;
        const int32_t stride = std::max(GetChannelStride(), 1);
        const int32_t inSlots = std::max(GetInputBusCount(), 0) * stride;
        const int32_t outSlots = std::max(GetOutputBusCount(), 0) * stride;
        if (count <= m_PreparedFrames || inSlots > kMaxSlots || outSlots > kMaxSlots)
        {
            ProcessPiece(inputs, outputs, std::min(count, m_PreparedFrames));
            return;
        }
        // A piece longer than the buffers made at set-up runs in parts.
        float* in[kMaxSlots];
        float* out[kMaxSlots];
        for (int32_t done = 0; done < count;)
        {
            const int32_t n = std::min(count - done, m_PreparedFrames);
            for (int32_t s = 0; s < inSlots; ++s) in[s] = inputs && inputs[s] ? inputs[s] + done : nullptr;
            for (int32_t s = 0; s < outSlots; ++s) out[s] = outputs[s] ? outputs[s] + done : nullptr;
            ProcessPiece(inputs ? in : nullptr, out, n);
            done += n;
        }
    });
}

void YAudioPluginMB::ProcessPiece(float** inputs, float** outputs, int32_t frames)
{
    // 1. A crossover rebuild asked for by the parameters, inside the block (which already
    // excludes set-up): it designs into the storage made at set-up.
    if (m_CrossoverUpdatePending.exchange(false))
    {
        const int32_t type = std::clamp(CrossoverTypeParameter.Value().Get(), 0, int32_t(kSerial));
        BuildCrossover(type, false);
    }
    BlockState state;
    state.stride = std::max(GetChannelStride(), 1);
    state.channels = std::min(GetProcessingChannelCount(), state.stride);
    state.buses = std::max(GetInputBusCount(), 0);
    state.outBuses = std::max(GetOutputBusCount(), 0);
    if (inputs) OnAnalyzerInput(inputs, frames);

    // 3, 4. Input and output factors.
    double start = 0.0, end = 0.0;
    double outStart = OutputScale, outEnd = OutputScale;
    if (FeatureFlags & kHasInputGain)
    {
        end = RampOf(InputGainParameter, m_InputGainRamp, start);
        state.inputStart = DecibelsToFactor(start);
        state.inputEnd = DecibelsToFactor(end);
    }
    if (FeatureFlags & kHasTempGain)
    {
        end = RampOf(TempGainParameter, m_TempGainRamp, start);
        state.inputStart *= DecibelsToFactor(start);
        state.inputEnd *= DecibelsToFactor(end);
        outStart *= std::exp(-TempGainFactor * start * kDecibelsToNepers);
        outEnd *= std::exp(-TempGainFactor * end * kDecibelsToNepers);
    }
    if (FeatureFlags & kHasOutputGain)
    {
        end = RampOf(OutputGainParameter, m_OutputGainRamp, start);
        outStart *= DecibelsToFactor(start);
        outEnd *= DecibelsToFactor(end);
    }
    // 5. Wet and dry amounts.
    auto amount = [&](bool one, bool zero, YParameterDouble& parameter, Ramp& ramp, float& first, float& step,
                      bool& ramping) {
        if (one || zero)
        {
            first = one ? 1.0f : 0.0f;
            step = 0.0f;
            ramping = false;
            return;
        }
        double s = 0.0;
        const double e = RampOf(parameter, ramp, s);
        first = float(s);
        step = float((e - s) / frames);
        ramping = std::fabs(e - s) >= kUnchanged;
    };
    if (FeatureFlags & kHasDryWet)
    {
        amount(DryWet100, DryWet0, DryWetParameter, m_DryWetRamp, state.wetStart, state.wetStep, state.wetRamping);
        state.wetEnd = state.wetStart + float(frames) * state.wetStep;
        if (FeatureFlags & kSplitDryWet)
            amount(DryWet2100, DryWet20, DryWet2Parameter, m_DryWet2Ramp, state.dryStart, state.dryStep, state.dryRamping);
    }

    // 6. The sum starts silent.
    const int32_t outSlots = state.outBuses * state.stride;
    for (int32_t s = 0; s < outSlots; ++s) ippsZero_32f(m_SumPointers[size_t(s)], frames);
    float** bandInputs = m_BandInputPointers.data();
    float** sum = m_SumPointers.data();

    // 7. The Level curve, and the Level splitter for the current points and slope.
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    if (m_ActiveCrossoverType == kLevel && n >= 2)
    {
        BuildCrossover(kLevel, true);
        double v0 = 0.0;
        const double v1 = RampOf(CrossoverLevelValueParameter, m_LevelValueRamp, v0);
        if (std::fabs(v1 - v0) < kUnchanged)
            std::fill_n(m_LevelCurve, frames, float(std::log(std::max(v1 * v1, 1e-4)) * kNepersToDecibels));
        else
            for (int32_t i = 0; i < frames; ++i)
            {
                const double v = v0 + i * (v1 - v0) / frames;
                m_LevelCurve[i] = float(std::log(std::max(v * v, 1e-4)) * kNepersToDecibels);
            }
        state.levelCurve = m_LevelCurve;
    }

    // 8. The bands.
    float** bandOutputs;
    if (n <= 1)
    {
        bandOutputs = m_MasterProcessor ? sum : outputs;
        SplitBand(state, 0, inputs, bandInputs, frames);
        ProcessBand(state, 0, bandInputs, bandOutputs, sum, frames);
    }
    else if (m_ActiveCrossoverType == kSerial)
    {
        for (int32_t b = 0; b < n; ++b)
        {
            SplitBand(state, b, b == 0 ? inputs : outputs, bandInputs, frames);
            ProcessBand(state, b, bandInputs, outputs, outputs, frames);
        }
        bandOutputs = outputs;
    }
    else
    {
        for (int32_t b = 0; b < n; ++b)
        {
            SplitBand(state, b, inputs, bandInputs, frames);
            ProcessBand(state, b, bandInputs, m_BandOutputPointers.data(), sum, frames);
        }
        bandOutputs = sum;
    }

    // 9. The output stage.
    if (std::fabs(outStart - 1.0) >= kUnchanged || std::fabs(outEnd - 1.0) >= kUnchanged)
    {
        if ((FeatureFlags & kHasDryWet) && MBDryWetAffectsOutputGain)
        {
            outStart = (1.0 - state.wetStart) + outStart * state.wetStart;
            outEnd = (1.0 - state.wetEnd) + outEnd * state.wetEnd;
        }
        const float step = float((outEnd - outStart) / frames);
        if (std::fabs(outEnd - outStart) >= kUnchanged || std::fabs(outStart - 1.0) >= kUnchanged)
            for (int32_t g = 0; g < state.outBuses; ++g)
                for (int32_t c = 0; c < state.channels; ++c)
                    if (float* p = bandOutputs[g * state.stride + c]) ApplyFactor(p, p, frames, float(outStart), step);
    }

    // 10. To the outputs.
    if (!m_MasterProcessor)
    {
        if (bandOutputs == sum)
            for (int32_t g = 0; g < state.outBuses; ++g)
                for (int32_t c = 0; c < state.channels; ++c)
                    if (float* out = outputs[g * state.stride + c]) ippsCopy_32f(sum[g * state.stride + c], out, frames);
    }
    else if (!(FeatureFlags2 & kMasterSwitch) || MasterEnabled)
        m_MasterProcessor->ProcessAudio_Gate(bandOutputs, outputs, frames, &GetTransport());
    else if (bandOutputs != outputs)
        for (int32_t g = 0; g < state.outBuses; ++g)
            for (int32_t c = 0; c < state.channels; ++c)
                if (float* out = outputs[g * state.stride + c]) ippsCopy_32f(bandOutputs[g * state.stride + c], out, frames);
    OnAnalyzerOutput(outputs, frames);
}

void YAudioPluginMB::SplitBand(const BlockState& state, int32_t band, float** inputs, float** bandInputs, int32_t frames)
{
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    const int32_t type = m_ActiveCrossoverType;
    // The band factor: band gain, input factor and the wet amount's influence.
    double g0 = 0.0;
    const double g1dB = RampOf(*m_BandGains[size_t(band)], m_BandGainRamps[band], g0);
    const double ga = DecibelsToFactor(g0), gb = DecibelsToFactor(g1dB);
    double i0 = state.inputStart, i1 = state.inputEnd;
    if (type == kSerial && band > 0 && n >= 2) i0 = i1 = 1.0;
    double start, end;
    if (!(FeatureFlags & kHasDryWet) || !DryWetAffectsInputGain)
        start = ga * i0, end = gb * i1;
    else if (!MBDryWetAffectsInputGain)
        start = i0 * ((1.0 - state.wetStart) + ga * state.wetStart), end = i1 * ((1.0 - state.wetEnd) + gb * state.wetEnd);
    else
        start = (1.0 - state.wetStart) + ga * state.wetStart * i0, end = (1.0 - state.wetEnd) + gb * state.wetEnd * i1;
    const float fStart = float(start), fStep = float((end - start) / frames);

    const int32_t stride = state.stride, channels = state.channels;
    auto in = [&](int32_t bus, int32_t c) -> const float* { return inputs ? inputs[bus * stride + c] : nullptr; };
    auto factor = [&](int32_t bus, int32_t c, bool fromInput) {
        float* dst = bandInputs[bus * stride + c];
        const float* src = fromInput ? in(bus, c) : dst;
        if (!src)
            ippsZero_32f(dst, frames);
        else
            ApplyFactor(src, dst, frames, fStart, fStep);
    };

    if (type == kSerial && n >= 2)
    {
        for (int32_t g = 0; g < std::min(state.buses, state.outBuses); ++g)
            for (int32_t c = 0; c < channels; ++c) factor(g, c, true);
        return;
    }
    if (n <= 1 || type == kParallel || SplitOverride >= 0)
    {
        for (int32_t g = 0; g < state.buses; ++g)
            for (int32_t c = 0; c < channels; ++c) factor(g, c, true);
    }
    else if (type <= kHybrid)
    {
        // Frequency types: bus 0 is split; side-chains are split with their own states, passed
        // through the band factor only, or given the band's bus-0 channels.
        for (int32_t g = 0; g < state.buses; ++g)
        {
            const bool split = g == 0 || (m_SplitSideChain && FilterSideChain);
            if (g > 0 && !m_SplitSideChain)
            {
                for (int32_t c = 0; c < channels; ++c) ippsCopy_32f(bandInputs[c], bandInputs[g * stride + c], frames);
                continue;
            }
            for (int32_t c = 0; c < channels; ++c)
            {
                const int32_t slot = g * stride + c;
                float* dst = bandInputs[slot];
                const float* src = in(g, c);
                if (!src)
                {
                    ippsZero_32f(dst, frames);
                    continue;
                }
                if (!split)
                    ApplyFactor(src, dst, frames, fStart, fStep);
                else if (type == kAnalog)
                {
                    if (size_t(slot) < m_AnalogStates.size())
                        m_AnalogCrossover->ProcessBand(*m_AnalogStates[size_t(slot)], band, src, dst, frames);
                    else
                        ippsCopy_32f(src, dst, frames);
                    ApplyFactor(dst, dst, frames, fStart, fStep);
                }
                else
                {
                    ApplyFactor(src, dst, frames, fStart, fStep);
                    if (m_FIRCrossover && size_t(slot) < m_FIRStates.size() && band < m_FIRStates[size_t(slot)]->GetCount())
                        m_FIRCrossover->GetFilter(band).Process((*m_FIRStates[size_t(slot)])[band], dst, dst, frames);
                }
            }
        }
    }
    else if (type == kLevel)
    {
        for (int32_t g = 0; g < state.buses; ++g)
            for (int32_t c = 0; c < channels; ++c)
            {
                factor(g, c, true);
                if (g > 0 && !FilterSideChain) continue;
                float* dst = bandInputs[g * stride + c];
                const float* curve = state.levelCurve;
                if (!curve) continue;
                if (frames == 1 || curve[0] == curve[1])
                {
                    const float gdB = float(m_LevelSplitter.GainDecibels(band, curve[0]));
                    const float k = float(std::exp(double(gdB) * kDecibelsToNepers));
                    if (std::fabs(k - 1.0f) >= kUnchanged) ippsMulC_32f_I(k, dst, frames);
                }
                else
                    m_LevelSplitter.ProcessRamped(band, dst, dst, frames, curve);
            }
    }
    else if (type == kPanorama || type == kMidSide)
    {
        for (int32_t g = 0; g < state.buses; ++g)
        {
            for (int32_t c = 0; c < channels; ++c) factor(g, c, true);
            if (channels < 2 || (g > 0 && !FilterSideChain)) continue;
            float* x = bandInputs[g * stride];
            float* y = bandInputs[g * stride + 1];
            m_PanoramaSplitter.Process(band, x, y, x, y, frames);
            for (int32_t c = 2; c < channels; ++c) ippsMulC_32f_I(1.0f / float(n), bandInputs[g * stride + c], frames);
        }
    }
    else
    {
        // Spectrum, Tonal/Transient: a splitter per bus; band 0 computes every band of the block.
        for (int32_t g = 0; g < state.buses; ++g)
        {
            float* const* dst = bandInputs + g * stride;
            const bool split = (g == 0 || FilterSideChain) && size_t(g) < m_SpectralSplitters.size() && inputs;
            if (split)
                m_SpectralSplitters[size_t(g)]->ProcessBand(band, inputs + g * stride, dst, frames);
            else
                for (int32_t c = 0; c < channels; ++c)
                {
                    const float* src = in(g, c);
                    if (src)
                        ippsCopy_32f(src, dst[c], frames);
                    else
                        ippsZero_32f(dst[c], frames);
                }
            for (int32_t c = 0; c < channels; ++c) factor(g, c, false);
        }
    }

    // Alignment to the slowest band.
    if (type != kSerial && (FeatureFlags2 & kCompensateBandLatency) && band < m_BandAlignDelays.GetBandCount())
        for (int32_t g = 0; g < state.buses; ++g)
            for (int32_t c = 0; c < channels; ++c)
                if (g * stride + c < m_BandAlignDelays.GetChannelCount())
                    m_BandAlignDelays.Get(band, g * stride + c).ProcessInPlace(bandInputs[g * stride + c], frames);

    if (channels == 2) ApplyBandPan(state, band, bandInputs, frames);
}

void YAudioPluginMB::ApplyBandPan(const BlockState& state, int32_t band, float** bandInputs, int32_t frames)
{
    double p0 = 0.0;
    const double p1 = RampOf(*m_BandPans[size_t(band)], m_BandPanRamps[band], p0);
    double step = (p1 - p0) / frames;
    if ((FeatureFlags & kHasDryWet) && DryWetAffectsInputPan)
    {
        p0 *= state.wetStart;
        step *= state.wetStart;
    }
    if (std::fabs(p0) < kUnchanged && std::fabs(step) < kUnchanged) return;
    for (int32_t g = 0; g < state.buses; ++g)
    {
        float* l = bandInputs[g * state.stride];
        float* r = bandInputs[g * state.stride + 1];
        for (int32_t i = 0; i < frames; ++i)
        {
            const double p = p0 + i * step;
            const double x = l[i], y = r[i];
            if (p >= 0.0)
                l[i] = float((1.0 - p) * x), r[i] = float(y + p * x);
            else
                l[i] = float(x - p * y), r[i] = float((1.0 + p) * y);
        }
    }
}

void YAudioPluginMB::MixDryWet(const BlockState& state, int32_t band, float** dry, float** wet, int32_t frames)
{
    const bool split = (FeatureFlags & kSplitDryWet) != 0;
    const bool delayed = m_ActiveCrossoverType != kSerial && (FeatureFlags2 & kCompensateBandLatency) &&
                         band < m_BandDryDelays.GetBandCount();
    const bool ramping = state.wetRamping || (split && state.dryRamping);
    // Nothing to mix: all wet and no dry.
    if (!delayed && !ramping && std::fabs(state.wetStart - 1.0f) < kUnchanged && (!split || std::fabs(state.dryStart) < kUnchanged))
        return;
    const int32_t mixed = std::min(state.buses, state.outBuses);
    for (int32_t g = 0; g < mixed; ++g)
        for (int32_t c = 0; c < state.channels; ++c)
        {
            const int32_t slot = g * state.stride + c;
            const float* d = dry[slot];
            float* w = wet[slot];
            if (!w || !d) continue;
            if (delayed && slot < m_BandDryDelays.GetChannelCount())
            {
                m_BandDryDelays.Get(band, slot).Process(d, m_DryScratch, frames);
                d = m_DryScratch;
            }
            for (int32_t i = 0; i < frames; ++i)
            {
                const float a = state.wetStart + float(i) * state.wetStep;
                const float b = split ? state.dryStart + float(i) * state.dryStep : 1.0f - a;
                w[i] = w[i] * a + d[i] * b;
            }
        }
}

void YAudioPluginMB::ProcessBand(const BlockState& state, int32_t band, float** bandInputs, float** bandOutputs,
                                 float** sum, int32_t frames)
{
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    const bool serial = m_ActiveCrossoverType == kSerial && n >= 2;
    const bool bypassed = m_BandBypasses[size_t(band)]->Get();
    const int32_t mixed = std::min(state.buses, state.outBuses);
    auto copyMixed = [&](float** from, float** to) {
        for (int32_t g = 0; g < mixed; ++g)
            for (int32_t c = 0; c < state.channels; ++c)
            {
                const int32_t slot = g * state.stride + c;
                if (to[slot] && from[slot] != to[slot]) ippsCopy_32f(from[slot], to[slot], frames);
            }
    };
    if (!bypassed)
    {
        m_BandProcessors[size_t(band)]->ProcessAudio_Gate(bandInputs, bandOutputs, frames, &GetTransport());
        if (FeatureFlags & kHasDryWet) MixDryWet(state, band, bandInputs, bandOutputs, frames);
    }
    else if (serial)
        copyMixed(bandInputs, bandOutputs);
    if (bandOutputs == sum || serial) return;
    const bool muted = m_BandMutes[size_t(band)]->Get();
    if (n >= 2)
    {
        if (muted) return;
        float** signal = bypassed ? bandInputs : bandOutputs;
        const int32_t buses = bypassed ? mixed : state.outBuses;
        for (int32_t g = 0; g < buses; ++g)
            for (int32_t c = 0; c < state.channels; ++c)
            {
                const int32_t slot = g * state.stride + c;
                ippsAdd_32f_I(signal[slot], sum[slot], frames);
            }
    }
    else if (muted)
    {
        for (int32_t g = 0; g < mixed; ++g)
            for (int32_t c = 0; c < state.channels; ++c)
                if (float* out = bandOutputs[g * state.stride + c]) ippsZero_32f(out, frames);
    }
    else if (bypassed)
        copyMixed(bandInputs, bandOutputs);
}

void YAudioPluginMB::ProcessBypassed(float* channel, int32_t count, int32_t channelIndex)
{
    YCatchConvention("YAudioPluginMB::ProcessBypassed", [&] {
        if (m_ActiveBandCount < 2 || m_ActiveCrossoverType != kAnalog || !channel) return;
        if (channelIndex < 0 || size_t(channelIndex) >= m_AnalogStates.size()) return;
        m_AnalogCrossover->ProcessAllPass(*m_AnalogStates[size_t(channelIndex)], channelIndex, channel, channel, count);
    });
}
