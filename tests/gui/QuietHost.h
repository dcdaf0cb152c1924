// A host interface that takes nothing (the editor tests' instances need one to reach a host).
#pragma once

#include "plugin/YAudioPluginInterface.h"

#include <cstdint>

class QuietHost : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};
