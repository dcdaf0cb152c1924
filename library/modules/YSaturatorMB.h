// "SatMB": the multiband saturator, six bands of YSaturator in its multiband variant.
//
// Threads: those of YAudioPluginMB.
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YSaturatorMB : public YAudioPluginMB
{
public:
    explicit YSaturatorMB(const YAudioPluginDescriptor& descriptor);
    ~YSaturatorMB() override;

    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
};
