#include "modules/delay/YDelayMB.h"

#include "modules/delay/YDelay.h"
#include "plugin/YAudioPluginDescriptor.h"

YDelayMB::YDelayMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YDelayMB"), YString("Delay"));
    AddBandProcessors(kBands, descriptor);
    OutputGainTag = kOutputGainTag;
    // A "Dry" level of the container's own next to its "Dry/Wet".
    FeatureFlags = uint8_t(FeatureFlags | kSplitDryWet);
    SetOversamplingOffered(false);
    for (int32_t number : kLongIdentifierTexts) SetIdentityText(number, YString("YMultiBandDelay"));
}

YDelayMB::~YDelayMB() = default;

std::unique_ptr<YAudioPlugin> YDelayMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDelayMB>(descriptor);
}

void YDelayMB::AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor)
{
    // A delay made under the container's identifier starts without dry signal: the container's own
    // "Dry" carries it once, whatever name the engine gave the container.
    YAudioPluginDescriptor band = descriptor;
    band.m_Name = YString("YDelayMB");
    for (int32_t i = 0; i < count; ++i) AddBandProcessor(std::make_unique<YDelay>(band));
}
