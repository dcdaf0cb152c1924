#include "hosts/vst2/YVST2Entry.h"

#include "core/YException.h"
#include "hosts/YHostEntry.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "plugin/YAudioPlugin.h"

namespace
{
const char* const kProductName = "Sirelo";
constexpr int32_t kUniqueId = Vst2::FourCC('S', 'r', 'l', 'o');
}  // namespace

Vst2::AEffect* VSTPluginMain(Vst2::HostCallback host)
{
    if (!host || host(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    YAudioPluginVSTAdapter* adapter = YVST2DispatchCreateInstance(kProductName, "", kUniqueId, host);
    return adapter ? adapter->GetAEffect() : nullptr;
}

YAudioPluginVSTAdapter* YVST2DispatchCreateInstance(const char* productName, const char* subName, int32_t uniqueId,
                                                    Vst2::HostCallback host)
{
    try
    {
        std::unique_ptr<YAudioPlugin> plugin = YHostEntry::CreateInstance(productName, subName);
        if (!plugin) return nullptr;
        plugin->SetOptionByte(1, uint8_t(plugin->GetOptionByte(1) & ~YAudioPluginVSTAdapter::kOptionWideChannels));
        return new YAudioPluginVSTAdapter(host, std::move(plugin), uniqueId);
    }
    catch (const YException&)
    {
        return nullptr;
    }
    catch (...)
    {
        YLogForeignException("VST Plugin main");
        return nullptr;
    }
}
