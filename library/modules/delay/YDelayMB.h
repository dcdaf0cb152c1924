// The multiband delay "DelayMB": the multiband container with six delay band processors, so that
// every frequency band gets taps of its own.
//
// Threads: as the multiband container's (construction and set-up on the host main thread).
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YDelayMB : public YAudioPluginMB
{
public:
    static constexpr int32_t kBands = 6;
    // The identity texts that carry the long identifier "YMultiBandDelay".
    static constexpr int32_t kLongIdentifierTexts[2] = {2, 3};
    // The integer tag of the container's "OutputGain".
    static constexpr int32_t kOutputGainTag = 1;

    explicit YDelayMB(const YAudioPluginDescriptor& descriptor);
    ~YDelayMB() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

private:
    // Appends `count` delays, made with the container's descriptor, as band processors.
    void AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor);
};
