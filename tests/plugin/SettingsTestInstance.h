// An instance with a host parameter table, the host services, a locked-parameter set and fake
// settings sections (numbered multiparameters and LFOs, controllers and an arpeggiator that store
// one attribute each), for the settings-tree and undo tests.
#pragma once

#include "PluginTestFixtures.h"

#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterLinkHost.h"
#include "parameters/YStoreAttributes.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YHostStateChunk.h"
#include "plugin/YParamLock.h"
#include "plugin/YPluginClock.h"
#include "plugin/YPluginSettingsSections.h"
#include "support/TestUtil.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plugin_test
{
// Numbered items that store one integer "Value"; items with a nonzero value are in use.
class FakeSections : public YPluginSettingsSections
{
public:
    std::vector<int32_t> items[2] = {std::vector<int32_t>(2, 0), std::vector<int32_t>(2, 0)};
    std::vector<int32_t> resets[2] = {std::vector<int32_t>(2, 0), std::vector<int32_t>(2, 0)};
    int32_t parameterValues[2][2] = {};
    bool lfosOn = true;
    int32_t controller = 0;
    int32_t arp = 0;
    int32_t resetBeforeRestore = 0;
    bool throwInMultiParameterSettings = false;

    int32_t GetItemCount(int32_t kind) override { return int32_t(items[kind].size()); }
    bool IsItemInUse(int32_t kind, int32_t index) override { return items[kind][size_t(index)] != 0; }
    void StoreItemSettings(int32_t kind, int32_t index, const YStoreContext& c) override
    {
        if (kind == kMultiParameters && throwInMultiParameterSettings && !c.IsStoring())
            throw YException(YString("Damaged multiparameter."));
        int32_t& v = items[kind][size_t(index)];
        YStoreAttributes::Int(c, "Value", v, 0, v != 0);
    }
    void StoreItemParameters(int32_t kind, int32_t index, const YStoreContext& c) override
    {
        int32_t& v = parameterValues[kind][index];
        YStoreAttributes::Int(c, "Parameter", v, 0, v != 0);
    }
    void ResetItem(int32_t kind, int32_t index) override
    {
        items[kind][size_t(index)] = 0;
        parameterValues[kind][index] = 0;
        ++resets[kind][size_t(index)];
    }
    void ResetBeforeRestore(bool) override { ++resetBeforeRestore; }
    bool AreLFOsEnabled() override { return lfosOn; }
    void SetLFOsEnabled(bool on) override { lfosOn = on; }
    void StoreControllers(const YStoreContext& c) override
    {
        YStoreAttributes::Int(c, "Controller", controller, 0, controller != 0);
    }
    bool HasArpeggiator() override { return true; }
    void StoreArpeggiator(const YStoreContext& c) override { YStoreAttributes::Int(c, "Pattern", arp, 0, arp != 0); }
};

// The links of the locked-parameter set look parameters up by id in the host table.
class TableLinkHost : public YParameterLinkHost
{
public:
    explicit TableLinkHost(YHostParameterTable& table) : m_Table(table) {}
    int32_t GetParameterCount() const override { return m_Table.GetRowCount(); }
    YParameterBase* GetParameter(int32_t row) override { return m_Table.GetParameter(row); }
    int32_t FindParameter(const YString& name, YString*) override
    {
        for (int32_t row = 0; row < m_Table.GetRowCount(); ++row)
            if (YString(m_Table.GetParameter(row)->GetId()).CompareNoCase(name) == 0) return row;
        return -1;
    }
    int32_t GetMultiParameterCount() const override { return 0; }
    YMultiParameter* GetMultiParameter(int32_t) override { return nullptr; }

private:
    YHostParameterTable& m_Table;
};

// Rows: 0 "Level", 1 "Drive", 2 "Dry Wet" (an id with a blank).
class SettingsPlugin : public GainPlugin, public YHostInstanceServices
{
public:
    explicit SettingsPlugin(const YAudioPluginDescriptor& d) : GainPlugin(d), linkHost(table)
    {
        SetSettingsSections(&sections);
        SetParamLock(std::make_unique<YParamLock>(&linkHost));
    }
    ~SettingsPlugin() override { table.Clear(); }

    YParameterDouble drive;
    YParameterDouble dryWet;
    FakeSections sections;
    YHostParameterTable table;
    TableLinkHost linkHost;
    std::atomic<int32_t> mute{0};
    int32_t restoredCount = 0;

    YAudioPlugin& GetServedInstance() override { return *this; }

    void RegisterParameters() override
    {
        GainPlugin::RegisterParameters();
        drive.Register(this, YString("Drive"), YString("Drive"), YString());
        dryWet.Register(this, YString("Dry Wet"), YString("Dry Wet"), YString());
    }
    void RebuildParameterTable(bool notify) override
    {
        GainPlugin::RebuildParameterTable(notify);
        if (table.GetRowCount() > 0) return;
        table.Rebuild(
            [this](YHostParameterTable& t) {
                t.AddAutomationParameter(&level, YString(), YString("Level"), true);
                t.AddAutomationParameter(&drive, YString(), YString("Drive"), true);
                t.AddAutomationParameter(&dryWet, YString(), YString("Dry Wet"), true);
            },
            false);
    }

    YHostParameterTable& GetHostParameterTable() override { return table; }
    void StoreState(const YStoreContext& context) override { Store(context); }
    void OnSettingsRestored() override
    {
        ++restoredCount;
        YAudioPlugin::OnSettingsRestored();
    }
    std::atomic<int32_t>& GetHostAutomationMute() override { return mute; }
};

// A fresh settings instance attached to a fake adapter and set up for stereo.
struct SettingsHost
{
    explicit SettingsHost(const char* name = "Sirelo")
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString::FromCString(name);
        auto p = std::make_unique<SettingsPlugin>(d);
        plugin = p.get();
        adapter.AttachPlugin(std::move(p), YString("Test"));
        adapter.SetSampleRate(48000.0);
        adapter.SetChannelCounts(2, 2);
        adapter.UpdateSetup(false);
    }
    std::vector<uint8_t> Save()
    {
        YMemoryStream stream;
        YHostStateChunk::SaveSettings(*plugin, *plugin, stream);
        return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
    }
    bool Load(const std::vector<uint8_t>& bytes)
    {
        return YHostStateChunk::LoadSettings(*plugin, *plugin, bytes.data(), int64_t(bytes.size()));
    }

    FakeAdapter adapter;
    SettingsPlugin* plugin = nullptr;
};

// Attribute keys of a node, in order.
inline std::vector<std::string> AttributeKeys(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (const YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next) keys.push_back(Utf8(a->m_Key.m_Name));
    return keys;
}

// A settable millisecond clock for the time rules.
struct ManualClock
{
    static inline uint64_t now = 100000;
    ManualClock() { previous = YPluginClock::SetSource([] { return now; }); }
    ~ManualClock() { YPluginClock::SetSource(previous); }
    YPluginClock::Source previous;
};
}  // namespace plugin_test
