#include "modules/distortion/YDistortionMB.h"

#include "modules/distortion/YDistortion.h"
#include "plugin/YAudioPluginDescriptor.h"

YDistortionMB::YDistortionMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YDistortionMB"), YString("Distortion"));
    // The bands are made with the container's own creation descriptor (the product variant
    // carries through).
    for (int32_t b = 0; b < kBandCount; ++b)
        AddBandProcessor(std::make_unique<YDistortion>(descriptor));
    DefaultBandCount = 1;
}

std::unique_ptr<YAudioPlugin> YDistortionMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDistortionMB>(descriptor);
}
