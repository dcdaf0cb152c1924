#include "modules/YSaturatorMB.h"

#include "modules/YSaturator.h"

YSaturatorMB::YSaturatorMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YSaturatorMB"), YString("Distortion"));
    for (int32_t band = 0; band < kMaxBands; ++band) AddBandProcessor(std::make_unique<YSaturator>(descriptor));
}

YSaturatorMB::~YSaturatorMB() = default;

std::unique_ptr<YAudioPlugin> YSaturatorMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YSaturatorMB>(descriptor);
}
