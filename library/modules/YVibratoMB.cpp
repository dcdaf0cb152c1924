#include "modules/YVibratoMB.h"

#include "modules/YVibrato.h"
#include "plugin/YAudioPluginDescriptor.h"

YVibratoMB::YVibratoMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YVibratoMB"), YString("Modulation"));
    for (int32_t number : kLongIdentifierTexts) SetIdentityText(number, YString("YMultiBandVibrato"));
    AddBandProcessors(kBands, descriptor);
}

YVibratoMB::~YVibratoMB() = default;

std::unique_ptr<YAudioPlugin> YVibratoMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YVibratoMB>(descriptor);
}

void YVibratoMB::AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor)
{
    for (int32_t i = 0; i < count; ++i) AddBandProcessor(std::make_unique<YVibrato>(descriptor));
}
