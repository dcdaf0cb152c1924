// The plug-in level that holds the module-type registry. The registry is empty here; the engine
// constructor fills it. Destroyed before the effect slots (the level below), which never reach
// back into it.
#pragma once

#include "engine/YAudioPluginWithFX.h"
#include "engine/YModuleRegistry.h"

class YAudioPluginModuleHost : public YAudioPluginWithFX
{
public:
    explicit YAudioPluginModuleHost(const YAudioPluginDescriptor& descriptor) : YAudioPluginWithFX(descriptor) {}

    const YModuleRegistry& GetRegistry() const { return m_Registry; }

protected:
    YModuleRegistry& Registry() { return m_Registry; }

private:
    YModuleRegistry m_Registry;
};
