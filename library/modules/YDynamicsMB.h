// The multiband dynamics "DynamicsMB": the multiband container with six dynamics band processors.
// Its one rule of its own: a temporary gain boost into the bands is taken back on the output
// only as far as the bands' first processors, at their mean ratio, let it through.
//
// Threads: construction and set-up on the host main thread; the block process (which first
// updates the reversal) on the host audio thread, allocation-free.
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YDynamicsMB : public YAudioPluginMB
{
public:
    static constexpr int32_t kBands = 6;

    explicit YDynamicsMB(const YAudioPluginDescriptor& descriptor);
    ~YDynamicsMB() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // The reversal exponent, then the container's process.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // e = 1, or for a boost 1 / max(1, the mean "ratio1" of the bands whose "Processor1" is on).
    double UpdateTempGainReversal();

private:
    void AddBandProcessors(int32_t count, const YAudioPluginDescriptor& descriptor);
};
