// The object that a VST 3 host calls back when the user picks an entry of its context menu for a
// parameter: it hands the entry's tag to the instance's parameter menu. Reference-counted (the
// count starts at 1); the menu keeps its own references, the last release destroys it.
#pragma once

#include "platform/vst3/Vst3ContextMenu.h"

#include <atomic>
#include <cstdint>

class YAudioPluginVST3Adapter;

class YPluginContextMenuTarget final : public Steinberg::Vst::IContextMenuTarget
{
public:
    static constexpr const char* kClassName = "YPluginContextMenuTarget";

    // The adapter is not referenced: the host's menu never outlives the adapter's controller.
    YPluginContextMenuTarget(YAudioPluginVST3Adapter* adapter, int32_t parameter)
        : m_Adapter(adapter), m_Parameter(parameter)
    {
    }
    YPluginContextMenuTarget(const YPluginContextMenuTarget&) = delete;
    YPluginContextMenuTarget& operator=(const YPluginContextMenuTarget&) = delete;

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;
    Steinberg::tresult executeMenuItem(Steinberg::int32 tag) override;

    int32_t GetParameter() const { return m_Parameter; }

private:
    ~YPluginContextMenuTarget() = default;

    YAudioPluginVST3Adapter* m_Adapter;
    int32_t m_Parameter;
    std::atomic<Steinberg::uint32> m_RefCount{1};
};
