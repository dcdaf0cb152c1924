#include "plugin/YPluginModulationHost.h"

#include "plugin/YAudioPluginBase.h"

YModulationHost::DriftSettings YPluginModulationHost::GetDriftSettings() const
{
    // Every instance refers to the same default environment: drift off, amount 0.5, speed 0.
    DriftSettings settings;
    const double rate = m_Owner.GetProcessingSampleRate();
    if (rate > 0.0) settings.m_SampleRate = rate;
    return settings;
}
