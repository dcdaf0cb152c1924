// A small gain instance that offers the host services (parameter table, settings store),
// standing in for the product in the adapter's tests and in the test bundle.
// Parameters: "Gain" (continuous, 0.5), "Mode" (a menu of five), "Mute" (a switch) and "Hidden"
// (in the table but not host-visible, filled first so that the ordering pass moves it).
#pragma once

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterMenuItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vst3_test
{
inline const char* const kModes[] = {"One", "Two", "Three", "Four", "Five"};

class TestInstance : public YAudioPlugin, public YHostInstanceServices
{
public:
    explicit TestInstance(const YAudioPluginDescriptor& d) : YAudioPlugin(d)
    {
        hostCalls.reserve(256);
        programs.reserve(16);
        m_Gain.Value().SetDefault(0.5);
        m_Gain.Value().Set(0.5);
        m_Mode.Value().SetItems(kModes, 5);
    }
    ~TestInstance() override { m_Table.Clear(); }

    struct HostCall
    {
        int32_t row;
        double value;
        int32_t offset;
    };
    std::vector<HostCall> hostCalls;
    // The host automation the adapter queued for the instance, taken out of its queue (so that no
    // block applies it) and added to hostCalls.
    std::vector<HostCall>& HostCalls()
    {
        GetHostAutomationQueue().Drain([this](const YHostAutomationQueue::Point& p, int32_t offset) {
            hostCalls.push_back(HostCall{p.m_Row, p.m_Value, offset});
            return true;
        });
        return hostCalls;
    }
    // Runs inside every store and restore (tests use it to act while a restore holds the locks).
    std::function<void(const YStoreContext&)> duringStore;
    std::vector<int32_t> programs;
    int32_t trackInfoChanges = 0;
    // The editor and the parameter menu, for the host context menu's tests.
    bool editor = false;
    std::vector<YParameterMenuItem> menuItems;
    struct MenuPick
    {
        int32_t row, tag, flags;
    };
    std::vector<MenuPick> picks;

    bool HasEditor() const override { return editor || YAudioPlugin::HasEditor(); }
    // What the instance's processing delays by, as a test sets it.
    std::atomic<int32_t> latency{0};
    int32_t GetLatency() override { return latency.load(); }
    // The editor the host-editor tests give the instance (none by default).
    std::function<std::unique_ptr<YPluginEditor>()> makeEditor;
    std::unique_ptr<YPluginEditor> BuildEditor() override { return makeEditor ? makeEditor() : nullptr; }
    // The editor updates the host's GUI thread ran (the GUI tick or the host's timer).
    int32_t editorUpdates = 0;
    void ProcessUpdate() override
    {
        ++editorUpdates;
        YAudioPlugin::ProcessUpdate();
    }
    void GetParameterMenuItems(int32_t, std::vector<YParameterMenuItem>& items) override { items = menuItems; }
    void ExecuteParameterMenuItem(int32_t row, int32_t tag, int32_t flags) override { picks.push_back({row, tag, flags}); }

    YParameterDouble& Gain() { return m_Gain; }
    YParameterMenu& Mode() { return m_Mode; }
    YParameterSwitch& Mute() { return m_Mute; }

    // ---- YAudioPlugin ----
    // The instance's table events (clear, rebuild) land in the host table.
    void ClearParameters() override { m_Table.Clear(); }
    void RebuildParameterTable(bool) override
    {
        m_Table.Rebuild(
            [this](YHostParameterTable& t) {
                t.AddAutomationParameter(&m_Hidden, YString(), YString("Hidden"), false);
                t.AddAutomationParameter(&m_Gain, YString(), YString("Gain"), true);
                t.AddAutomationParameter(&m_Mode, YString(), YString("Mode"), true);
                t.AddAutomationParameter(&m_Mute, YString(), YString("Mute"), true);
            },
            false);
    }
    void RegisterParameters() override
    {
        YAudioPlugin::RegisterParameters();
        m_Gain.Register(this, YString("Gain"), YString("Gain"), YString());
        m_Mode.Register(this, YString("Mode"), YString("Mode"), YString(), 0);
        m_Mute.Register(this, YString("Mute"), YString("Mute"), YString(), false, 0, false);
        m_Hidden.Register(this, YString("Hidden"), YString("Hidden"), YString());
    }
    void ProcessProgramChange(int32_t offset, double time, int32_t channel, uint8_t program) override
    {
        YAudioPlugin::ProcessProgramChange(offset, time, channel, program);
        programs.push_back(program);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        const float gain = m_Mute.Get() ? 0.0f : float(m_Gain.Value().Get());
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
        {
            const float* in = inputs ? inputs[k] : nullptr;
            for (int32_t i = 0; i < count; ++i) outputs[k][i] = in ? in[i] * gain : 0.0f;
        }
    }

    // ---- YHostInstanceServices ----
    YAudioPlugin& GetServedInstance() override { return *this; }
    YHostParameterTable& GetHostParameterTable() override { return m_Table; }
    std::atomic<int32_t>& GetHostAutomationMute() override { return HostAutomationMute(); }
    void StoreState(const YStoreContext& context) override
    {
        // The "#" attribute marks the current key format, as the instance's settings store does.
        const YHashedKey marker = YHashedKey::FromText(YString("#"));
        YStoreContext c = context;
        if (context.IsStoring())
        {
            YVariant yes;
            yes.SetBool(true);
            context.m_Node->SetAttribute(marker, yes);
        }
        else if (context.m_Node->HasAttribute(marker) && context.m_Node->GetAttribute(marker).AsBool())
            c.m_Flags |= YStoreContext::kCurrentKeys;
        for (int32_t i = 0; i < GetParameterCount(); ++i) GetParameter(i)->Store(c, false);
        // The built-in bypass travels with the settings (the instance's options store does this).
        const YHashedKey bypass = YHashedKey::FromText(YString("Bypass"));
        if (context.IsStoring())
        {
            if (IsBypassed())
            {
                YVariant on;
                on.SetBool(true);
                context.m_Node->SetAttribute(bypass, on);
            }
        }
        else
            SetBypass(context.m_Node->HasAttribute(bypass) && context.m_Node->GetAttribute(bypass).AsBool());
        if (duringStore) duringStore(c);
    }
    void OnHostTrackInfoChanged() override { ++trackInfoChanges; }

private:
    YParameterDouble m_Gain;
    YParameterMenu m_Mode;
    YParameterSwitch m_Mute;
    YParameterDouble m_Hidden;
    YHostParameterTable m_Table;
};
}  // namespace vst3_test
