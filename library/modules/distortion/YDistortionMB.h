// "DistoMB": the multiband container with six distortion bands, one active by default. It adds
// no processing of its own. Made on the set-up thread.
#pragma once

#include "engine/YAudioPluginMB.h"

#include <cstdint>
#include <memory>

class YDistortionMB : public YAudioPluginMB
{
public:
    static constexpr int32_t kBandCount = 6;

    explicit YDistortionMB(const YAudioPluginDescriptor& descriptor);
    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
};
