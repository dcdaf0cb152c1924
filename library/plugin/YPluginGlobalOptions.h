// The options record of an instance, shared by an outer instance with its inner instances.
#pragma once

#include <cstdint>

struct YPluginGlobalOptions
{
    // A block accumulator that modulators join (tempo-synchronised phases); the block
    // preparation resets it before every piece.
    struct PhaseGroup
    {
        bool m_Reached = false;
        int32_t m_Count = 0;
        int32_t m_Limit = 0;
        double m_Value = 0.0;
        double m_StartValue = 0.0;
        double m_Rate = 0.0;
    };
    static constexpr int32_t kPhaseGroupCount = 4;

    // Longest piece while modulation sources run ("MaxLFOBlockSize"), and offline
    // ("MaxLFOBlockSizeOffline").
    int32_t m_ModulationBlockSize = 32;
    int32_t m_OfflineModulationBlockSize = 2048;
    // Set while an editor is attached to a host window.
    uint8_t m_EditorActive = 0;
    // The mode flag of the channel mode in use (outermost instances write it at set-up).
    uint8_t m_ChannelModeFlag = 0;
    PhaseGroup m_PhaseGroups[kPhaseGroupCount];
    // "Sinc" and "SynchronizePhase" of the modulation engine.
    uint8_t m_Sinc = 0;
    uint8_t m_SynchronizePhase = 0;

    // A modulator joins phase group g with its phase and rate (cycles per sample) for a piece of
    // n samples. The first member whose rate differs from the group's publishes its rate and
    // phase (result false); the others follow: they take the group's rate and, after the first
    // join, its phase, and the result says whether their own rate differed.
    bool JoinPhaseGroup(int32_t group, double& phase, double& rate, int32_t pieceLength);
};
