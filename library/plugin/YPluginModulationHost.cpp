#include "plugin/YPluginModulationHost.h"

#include "plugin/YAudioPlugin.h"

YModulationHost::DriftSettings YPluginModulationHost::GetDriftSettings() const
{
    const YAudioPluginEnvironment& environment = m_Owner.GetEnvironment();
    DriftSettings settings;
    settings.m_Enabled = environment.m_DriftEnabled;
    settings.m_Amount = environment.m_DriftAmount;
    settings.m_Speed = environment.m_DriftSpeed;
    const double rate = m_Owner.GetProcessingSampleRate();
    if (rate > 0.0) settings.m_SampleRate = rate;
    return settings;
}
