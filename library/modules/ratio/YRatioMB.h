// "RatioMB": the multiband container of the Ratio module, six bands of YRatio.
//
// Threads: those of YAudioPluginMB.
#pragma once

#include "engine/YAudioPluginMB.h"

#include <memory>

class YRatioMB : public YAudioPluginMB
{
public:
    explicit YRatioMB(const YAudioPluginDescriptor& descriptor);
    ~YRatioMB() override;

    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
};
