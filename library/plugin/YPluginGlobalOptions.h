// The options record of an instance, shared by an outer instance with its inner instances.
#pragma once

#include <cstdint>

struct YPluginGlobalOptions
{
    // Longest piece while modulation sources run ("MaxLFOBlockSize"), and offline
    // ("MaxLFOBlockSizeOffline").
    int32_t m_ModulationBlockSize = 32;
    int32_t m_OfflineModulationBlockSize = 2048;
    // Set while an editor is attached to a host window.
    uint8_t m_EditorActive = 0;
    // The mode flag of the channel mode in use (outermost instances write it at set-up).
    uint8_t m_ChannelModeFlag = 0;
};
