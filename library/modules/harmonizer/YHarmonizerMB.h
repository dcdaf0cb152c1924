// "HarmMB" ("HarmonizerMB"): the multiband container of the harmonizer, six YHarmonizer bands
// made with the container's own creation descriptor (so a band is in the drum variant exactly
// when the container is). It starts with one active band, and the container lines the bands'
// latencies up, since the harmonizer's latency follows each band's "Mode". The container has no
// note handling of its own: each band handles its MIDI notes.
//
// Threads: those of YAudioPluginMB.
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YHarmonizerMB : public YAudioPluginMB
{
public:
    static constexpr int32_t kBandCount = 6;

    explicit YHarmonizerMB(const YAudioPluginDescriptor& descriptor);
    ~YHarmonizerMB() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
};
