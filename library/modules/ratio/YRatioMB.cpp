#include "modules/ratio/YRatioMB.h"

#include "modules/ratio/YRatio.h"

YRatioMB::YRatioMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YRatioMB"), YString("Tools"));
    for (int32_t band = 0; band < kMaxBands; ++band) AddBandProcessor(std::make_unique<YRatio>(descriptor));
}

YRatioMB::~YRatioMB() = default;

std::unique_ptr<YAudioPlugin> YRatioMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YRatioMB>(descriptor);
}
