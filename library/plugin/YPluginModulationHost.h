// The instance side of parameter modulation: what a parameter's modulation block reads of the
// instance that owns it, namely the instance's modulation sources and the analog-drift settings.
// Each instance owns one (YAudioPlugin::GetModulationHost); parameters get it when their owner
// enables modulation for them.
#pragma once

#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"

class YAudioPlugin;

class YPluginModulationHost : public YModulationHost
{
public:
    explicit YPluginModulationHost(const YAudioPlugin& owner) : m_Owner(owner) {}
    YPluginModulationHost(const YPluginModulationHost&) = delete;
    YPluginModulationHost& operator=(const YPluginModulationHost&) = delete;

    // The instance's sources; empty for an instance without modulators, so that a block with
    // no assigned slot has nothing to evaluate.
    YModulatorList* GetModulatorList() override { return &m_Modulators; }
    // Host audio thread, every block: the drift settings of the instance's environment record
    // (the switch is off for every instance of this system) at the rate the instance processes.
    DriftSettings GetDriftSettings() const override;
    // The instance's own voice: the one the block helpers evaluate modulated parameters for
    // (host audio thread, while the instance's block lock is held).
    YModulationVoice& GetVoice() { return m_Voice; }

private:
    const YAudioPlugin& m_Owner;
    YModulatorList m_Modulators;
    YModulationVoice m_Voice;
};
