#include "modules/harmonizer/YHarmonizerMB.h"

#include "modules/harmonizer/YHarmonizer.h"
#include "plugin/YAudioPluginDescriptor.h"

YHarmonizerMB::YHarmonizerMB(const YAudioPluginDescriptor& descriptor) : YAudioPluginMB(descriptor)
{
    SetIdentity(YString("YHarmonizerMB"), YString("Pitch Shift"));
    SetIdentityText(2, YString("YMultiBandHarmonizer"));
    SetIdentityText(3, YString("YMultiBandHarmonizer"));
    for (int32_t band = 0; band < kBandCount; ++band) AddBandProcessor(std::make_unique<YHarmonizer>(descriptor));
    DefaultBandCount = 1;
    FeatureFlags2 = uint8_t(FeatureFlags2 | kCompensateBandLatency);
}

YHarmonizerMB::~YHarmonizerMB() = default;

std::unique_ptr<YAudioPlugin> YHarmonizerMB::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YHarmonizerMB>(descriptor);
}
