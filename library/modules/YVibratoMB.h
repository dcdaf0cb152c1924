// The multiband vibrato "VibratoMB": the multiband container with six vibrato band processors,
// so that every frequency band gets vibrato settings of its own.
//
// Threads: as the multiband container's (construction and set-up on the host main thread).
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YVibratoMB : public YAudioPluginMB
{
public:
    static constexpr int32_t kBands = 6;
    // The identity texts that carry the long identifier "YMultiBandVibrato".
    static constexpr int32_t kLongIdentifierTexts[2] = {2, 3};

    explicit YVibratoMB(const YAudioPluginDescriptor& descriptor);
    ~YVibratoMB() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

private:
    // Appends `count` vibrato instances, made with the container's descriptor, as band processors.
    void AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor);
};
