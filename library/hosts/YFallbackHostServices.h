// The host services of an instance class that offers none of its own: no host parameters and a
// settings tree with the built-in bypass only. Every adapter uses them for such an instance.
#pragma once

#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"

#include <memory>

class YAudioPlugin;

class YFallbackHostServices final : public YHostInstanceServices
{
public:
    explicit YFallbackHostServices(YAudioPlugin& plugin) : m_Plugin(plugin) {}
    YHostParameterTable& GetHostParameterTable() override { return m_Table; }
    // Until the instance stores its own settings, the built-in bypass travels with the state.
    void StoreState(const YStoreContext& context) override;
    std::atomic<int32_t>& GetHostAutomationMute() override;

    // The instance's own services, or fallback ones made into `fallback`; the instance's names
    // and automation then read the table the host sees.
    static YHostInstanceServices& Resolve(YAudioPlugin& plugin, std::unique_ptr<YFallbackHostServices>& fallback);

protected:
    YAudioPlugin& GetServedInstance() override { return m_Plugin; }

private:
    YAudioPlugin& m_Plugin;
    YHostParameterTable m_Table;
};
