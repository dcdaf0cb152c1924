#include "modules/YDynamicsMB.h"

#include "modules/YDynamics.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>

YDynamicsMB::YDynamicsMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YDynamicsMB"), YString("Dynamics"));
    if (descriptor.m_Name.CompareNoCase(YString("YDynamicsMBLarge")) == 0) SetIdentityText(1, YString("YDynamicsMBLarge"));
    SetIdentityText(4, YString("YMultiBandDynamics"));
    FeatureFlags = uint8_t(FeatureFlags | kHasTempGain);
    AddBandProcessors(kBands, descriptor);
}

YDynamicsMB::~YDynamicsMB() = default;

std::unique_ptr<YAudioPlugin> YDynamicsMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDynamicsMB>(descriptor);
}

void YDynamicsMB::AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor)
{
    for (int32_t i = 0; i < count; ++i) AddBandProcessor(std::make_unique<YDynamics>(descriptor));
}

double YDynamicsMB::UpdateTempGainReversal()
{
    double e = 1.0;
    if (TempGainParameter.GetTarget() >= 0.0)
    {
        int32_t active = 0;
        double sum = 0.0;
        for (int32_t b = 0; b < GetBandProcessorCount(); ++b)
        {
            // The bands are the dynamics processors this container made.
            auto* band = static_cast<YDynamics*>(&GetBandProcessor(b));
            if (!band || !band->m_Processor[0].group.Get()) continue;
            ++active;
            sum += band->m_Processor[0].ratio.Value().Get();
        }
        if (active > 0) e = 1.0 / std::max(1.0, sum / active);
    }
    TempGainFactor = e;
    return e;
}

void YDynamicsMB::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    UpdateTempGainReversal();
    YAudioPluginMB::ProcessBasicPlugin(inputs, outputs, count);
}
