#include "hosts/YFallbackHostServices.h"

#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"

void YFallbackHostServices::StoreState(const YStoreContext& context)
{
    YStoreContext c = context;
    c.m_Flags |= YStoreContext::kCurrentKeys;
    m_Plugin.GetBypassParameter().Store(c, false);
}

std::atomic<int32_t>& YFallbackHostServices::GetHostAutomationMute() { return m_Plugin.HostAutomationMute(); }

YHostInstanceServices& YFallbackHostServices::Resolve(YAudioPlugin& plugin,
                                                      std::unique_ptr<YFallbackHostServices>& fallback)
{
    YHostInstanceServices* services = dynamic_cast<YHostInstanceServices*>(&plugin);
    if (!services)
    {
        fallback = std::make_unique<YFallbackHostServices>(plugin);
        services = fallback.get();
    }
    if (!plugin.GetHostParameterTable()) plugin.SetHostParameterTable(&services->GetHostParameterTable());
    plugin.StoreParameterNamesSignature();
    return *services;
}
