#include "modules/ratio/YRatio.h"

#include "modules/ratio/YRatioLaws.h"
#include "parameters/YParameterModulation.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YChannelHelpers.h"
#include "plugin/YPluginModulationHost.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
YString RatioText(const char* text) { return YString::FromCString(text); }

constexpr double kRatioGainRange = 24.0;
constexpr double kDefaultRatio = 0.5;
// A ratio that moved less than this since the previous block holds still.
constexpr double kRatioUnchanged = 1e-10;
// The per-sample weights of a ramp are computed in chunks of this many samples on the stack.
constexpr int32_t kRatioWeightChunk = 256;
}  // namespace

YRatio::YRatio(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Ratio(0.0, 1.0),
      m_Gain(-kRatioGainRange, kRatioGainRange),
      m_Volume(0.0, 1.0),
      m_ActiveLaw(YRatioLaw::kDefaultLaw)
{
    SetIdentity(RatioText("YRatio"), RatioText("Tools"));
    // Main input and side chain.
    SetBusCounts(2, GetOutputBusCount());
}

YRatio::~YRatio() = default;

std::unique_ptr<YAudioPlugin> YRatio::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YRatio>(descriptor);
}

void YRatio::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    using YModuleParameter::SetRange;
    SetRange(m_Ratio, 0.0, 1.0, kDefaultRatio);
    m_Ratio.Register(this, RatioText("Ratio"), RatioText("Ratio"),
                     RatioText("<name>Ratio</name> defines the share of the side-chain signal in the output: 0% gives the "
                               "main input alone, 100% the side chain alone."));
    SetRange(m_Gain, -kRatioGainRange, kRatioGainRange, 0.0);
    m_Gain.Register(this, RatioText("Gain"), RatioText("Gain"),
                    RatioText("<name>Gain</name> defines the gain of the main input."));
    m_Gain.SetShortName(RatioText("Input"));
    SetRange(m_Volume, 0.0, 1.0, 1.0);
    m_Volume.Register(this, RatioText("Volume"), RatioText("Volume"),
                      RatioText("<name>Volume</name> defines the level of the main input."));
    m_Panorama.Register(this, RatioText("panorama"), RatioText("Panorama"),
                        RatioText("<name>Panorama</name> defines the stereo position of the main input."));
    m_Mode.Value().SetItems(YRatioLaw::kLawNames, YRatioLaw::kLawCount);
    m_Mode.Register(this, RatioText("Mode"), RatioText("Mode"),
                    RatioText("<name>Mode</name> defines the crossfade law between the main input and the side chain."),
                    YRatioLaw::kDefaultLaw);
    if (m_ParameterModulation) YModuleParameter::EnableModulation(*this, {&m_Ratio, &m_Gain, &m_Volume, &m_Panorama});
}

void YRatio::ResetProcessing()
{
    ResetBasic();
    YModuleParameter::HoldRamps({&m_Ratio, &m_Gain, &m_Volume, &m_Panorama});
}

float** YRatio::SideChain(float** inputs) const
{
    if (GetInputBusCount() < 2) return nullptr;
    float** side = inputs + GetChannelStride();
    if (!side[0] || side[0] == inputs[0]) return nullptr;
    return side;
}

int32_t YRatio::TakeLaw()
{
    m_ActiveLaw = std::clamp(int32_t(m_Mode.Value().Get()), 0, YRatioLaw::kLawCount - 1);
    return m_ActiveLaw;
}

void YRatio::Mix(float** side, float** outputs, int32_t count, double from, double to)
{
    const int32_t channels = GetChannelCountInUse();
    const int32_t law = TakeLaw();
    if (std::fabs(to - from) < kRatioUnchanged)
    {
        const YRatioLaw::Weights w = YRatioLaw::Evaluate(law, to);
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] && side[c]) YSimdKernelTable::VecMixScaled(outputs[c], side[c], count, float(w.main), float(w.side));
        return;
    }
    const double step = (to - from) / count;
    alignas(32) float sideWeights[kRatioWeightChunk], mainWeights[kRatioWeightChunk];
    for (int32_t done = 0; done < count; done += kRatioWeightChunk)
    {
        const int32_t n = std::min(kRatioWeightChunk, count - done);
        YRatioLaw::Fill(law, from + done * step, step, n, sideWeights, mainWeights);
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] && side[c])
                YSimdKernelTable::VecMixByBuffers(outputs[c] + done, side[c] + done, n, mainWeights, sideWeights);
    }
}

void YRatio::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    if (!inputs || !outputs || count <= 0 || GetChannelCountInUse() < 1) return;
    if (m_ParameterModulation)
    {
        ProcessModulatedBlock(inputs, outputs, count);
        return;
    }
    // 1, 2. The main input's volume and position, then its gain.
    if (GetChannelCountInUse() == 2)
        GetChannelHelpers().ApplyGainAndBalanceTo(m_Volume, m_Panorama, 0.0, inputs, outputs, count, false);
    else
        GetChannelHelpers().ApplyGainTo(m_Volume, inputs, outputs, count, false);
    GetChannelHelpers().ApplyGain(m_Gain, outputs, count);
    // 3 to 6. The mix, when a side chain is connected; a ratio that moved glides across the block.
    float** side = SideChain(inputs);
    if (!side) return;
    const double current = m_Ratio.GetTarget(), previous = m_Ratio.GetPrevious();
    m_Ratio.SetPrevious(current);
    Mix(side, outputs, count, std::fabs(current - previous) >= kRatioUnchanged ? previous : current, current);
}

void YRatio::ProcessModulatedBlock(float** inputs, float** outputs, int32_t count)
{
    if (!inputs || !outputs || count <= 0 || GetChannelCountInUse() < 1) return;
    GetChannelHelpers().ApplyModulatedGainAndBalanceTo(m_Volume, m_Panorama, inputs, outputs, count, false);
    GetChannelHelpers().ApplyModulatedGain(m_Gain, outputs, outputs, count, 1.0);
    float** side = SideChain(inputs);
    if (!side) return;
    const YParameterModulation* block = m_Ratio.GetModulationBlock();
    const bool perSample = block && block->IsEnabled() && m_Ratio.IsModulationActive();
    const double current = m_Ratio.GetTarget(), previous = m_Ratio.GetPrevious();
    m_Ratio.SetPrevious(current);
    if (!perSample)
    {
        Mix(side, outputs, count, std::fabs(current - previous) >= kRatioUnchanged ? previous : current, current);
        return;
    }
    // Per-sample ratios through the modulation voice, in chunks.
    const int32_t law = TakeLaw();
    const int32_t channels = GetChannelCountInUse();
    alignas(32) float ratios[kRatioWeightChunk], sideWeights[kRatioWeightChunk], mainWeights[kRatioWeightChunk];
    YModulationVoice& voice = GetModulationHost().GetVoice();
    for (int32_t done = 0; done < count; done += kRatioWeightChunk)
    {
        const int32_t n = std::min(kRatioWeightChunk, count - done);
        const double a = previous + (current - previous) * done / count;
        const double b = previous + (current - previous) * (done + n) / count;
        m_Ratio.SetBlockValues(a, b);
        m_Ratio.RenderBlock(&voice, n, ratios);
        for (int32_t i = 0; i < n; ++i)
        {
            const YRatioLaw::Weights w = YRatioLaw::Evaluate(law, ratios[i]);
            sideWeights[i] = float(w.side);
            mainWeights[i] = float(w.main);
        }
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] && side[c])
                YSimdKernelTable::VecMixByBuffers(outputs[c] + done, side[c] + done, n, mainWeights, sideWeights);
    }
}
