// Editor edits towards the host and the undo history, the parameter menu and the replacement log.
#include "SettingsTestInstance.h"

#include "plugin/YParameterMenuItem.h"
#include "plugin/YUndoHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace YParameterMenuTest
{
using namespace plugin_test;

namespace
{
constexpr int32_t kLevel = 0, kDrive = 1, kDryWet = 2, kHidden = 3;

// The settings instance with a fourth row that hosts do not see, an editor that can be switched
// on, and records of what the instance showed and announced.
class MenuPlugin : public SettingsPlugin
{
public:
    using SettingsPlugin::SettingsPlugin;
    YParameterDouble hidden;
    bool editor = false;
    std::vector<std::string> helps, logs;
    std::vector<std::pair<int64_t, double>> changed;

    void RegisterParameters() override
    {
        SettingsPlugin::RegisterParameters();
        hidden.Register(this, YString("Hidden"), YString("Hidden"), YString());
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
                t.AddAutomationParameter(&hidden, YString(), YString("Hidden"), false);
            },
            false);
        SetHostParameterTable(&table);
    }
    bool HasEditor() const override { return editor; }
    bool ShowParameterHelp(const YString& markup) override
    {
        helps.push_back(Utf8(markup));
        return true;
    }
    bool ShowParameterReplacementLog(const YString& text) override
    {
        logs.push_back(Utf8(text));
        return true;
    }
    void OnChanged(const YParameterChangedArgs& args) { changed.emplace_back(args.m_Row, args.m_Value); }
    void SetLog(const char* text) { m_ReplacementLog = YString::FromCString(text); }
};

class ParameterMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        auto p = std::make_unique<MenuPlugin>(d);
        plugin = p.get();
        adapter.AttachPlugin(std::move(p), YString("Test"));
        adapter.SetSampleRate(48000.0);
        adapter.SetChannelCounts(2, 2);
        adapter.UpdateSetup(false);
        plugin->RebuildParameterTable(false);
        plugin->m_ParameterChangedEvent.Connect(plugin, &MenuPlugin::OnChanged);
        adapter.performed.clear();
    }
    int32_t UndoItems()
    {
        int32_t n = 0;
        YUndoHistory& history = plugin->GetUndoHistory();
        for (int32_t i = 0; i < history.GetCount(); ++i) n += history.GetEntry(i)->GetItemCount();
        return n;
    }

    FakeAdapter adapter;
    MenuPlugin* plugin = nullptr;
};
}  // namespace

TEST_F(ParameterMenu, EditsReachTheHostAndUndoOnlyWhenTheyMoveAndAreNotMuted)
{
    struct Case
    {
        const char* what;
        int32_t row;
        double delta;  // from the row's last sent value
        bool muted;
        bool sent, recorded;
    } cases[] = {
        {"a move", kDrive, 0.25, false, true, true},
        {"a move under 1e-8", kDrive, 0.5e-8, false, false, false},
        {"a move just over 1e-8", kDrive, 1.5e-8, false, true, true},
        {"a row hosts do not see", kHidden, 0.25, false, false, true},
        {"while host automation is muted", kLevel, 0.25, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        adapter.performed.clear();
        plugin->changed.clear();
        plugin->GetUndoHistory().Clear();
        plugin->EndUndoGroup();
        const double value = plugin->table.GetRow(c.row).m_LastSentValue + c.delta;
        if (c.muted) ++plugin->HostAutomationMute();
        plugin->SetParameter(c.row, value);
        if (c.muted) --plugin->HostAutomationMute();
        EXPECT_EQ(adapter.performed.size(), c.sent ? 1u : 0u);
        if (c.sent && !adapter.performed.empty())
        {
            EXPECT_EQ(adapter.performed[0].first, c.row);
            EXPECT_DOUBLE_EQ(adapter.performed[0].second, value);
        }
        EXPECT_EQ(UndoItems(), c.recorded ? 1 : 0);
        EXPECT_DOUBLE_EQ(plugin->table.GetRow(c.row).m_LastSentValue, c.recorded ? value : value - c.delta);
        ASSERT_EQ(plugin->changed.size(), 1u);  // the parameter-changed event runs in every case
        EXPECT_EQ(plugin->changed[0], std::make_pair(int64_t(c.row), value));
    }
    adapter.EndAllTouches();
}

TEST_F(ParameterMenu, HelpIsOfferedOnlyForParametersWithHelpText)
{
    plugin->drive.SetHelpText(YString("Adds <value>drive</value>."));
    const auto texts = [&](int32_t row) {
        std::vector<YParameterMenuItem> items;
        plugin->GetParameterMenuItems(row, items);
        std::vector<std::string> t;
        for (const auto& item : items) t.push_back(Utf8(item.m_Text) + "/" + std::to_string(item.m_Tag));
        return t;
    };
    EXPECT_EQ(texts(kLevel), std::vector<std::string>{"Default value/1"});
    EXPECT_EQ(texts(kDrive), (std::vector<std::string>{"Default value/1", "Help/4"}));
    EXPECT_EQ(texts(99), (std::vector<std::string>{"Default value/1", "Help/4"}));

    plugin->ExecuteParameterMenuItem(kDrive, YParameterMenuItem::kTagHelp, 0);
    ASSERT_EQ(plugin->helps.size(), 1u);
    const std::string& markup = plugin->helps[0];
    EXPECT_EQ(markup.rfind("<tagset name=\"name\"><l1><cred></tagset>", 0), 0u);
    EXPECT_NE(markup.find("<tagset name=\"module\"><b><cred></tagset>Adds <value>drive</value>."), std::string::npos);
}

// "Default value" on a parameter whose linked parameters form a ring resets each of them once
// and sends each reset to the host; a ring that does not come back to its start still ends.
TEST_F(ParameterMenu, DefaultValueResetsARingOfLinkedParametersOnce)
{
    for (bool closed : {true, false})
    {
        SCOPED_TRACE(closed);
        plugin->level.SetRingLink(&plugin->drive);
        plugin->drive.SetRingLink(&plugin->dryWet);
        plugin->dryWet.SetRingLink(closed ? static_cast<YParameterBase*>(&plugin->level) : &plugin->drive);
        for (YParameterDouble* p : {&plugin->level, &plugin->drive, &plugin->dryWet})
        {
            p->SetNormalized(0.9);
            p->SetTargetNormalized(0.9);
        }
        for (int32_t row : {kLevel, kDrive, kDryWet}) plugin->table.GetRow(row).m_LastSentValue = 0.9;
        adapter.performed.clear();
        plugin->ExecuteParameterMenuItem(kLevel, YParameterMenuItem::kTagDefaultValue, 0);
        std::vector<int32_t> rows;
        for (const auto& [row, value] : adapter.performed)
        {
            rows.push_back(row);
            EXPECT_DOUBLE_EQ(value, plugin->table.GetParameter(row)->GetDefaultNormalized());
        }
        EXPECT_EQ(rows, (std::vector<int32_t>{kLevel, kDrive, kDryWet}));
        for (YParameterDouble* p : {&plugin->level, &plugin->drive, &plugin->dryWet})
            EXPECT_DOUBLE_EQ(p->GetNormalized(), p->GetDefaultNormalized());
        adapter.EndAllTouches();
    }
    for (YParameterDouble* p : {&plugin->level, &plugin->drive, &plugin->dryWet}) p->SetRingLink(nullptr);
}

TEST_F(ParameterMenu, OtherTagsAndRowsOutsideTheTableDoNothing)
{
    plugin->drive.SetNormalized(0.9);
    plugin->ExecuteParameterMenuItem(kDrive, 2, 0);
    plugin->ExecuteParameterMenuItem(-1, YParameterMenuItem::kTagDefaultValue, 0);
    plugin->ExecuteParameterMenuItem(40, YParameterMenuItem::kTagDefaultValue, 0);
    EXPECT_DOUBLE_EQ(plugin->drive.GetNormalized(), 0.9);
    EXPECT_TRUE(adapter.performed.empty());
}

// The log shows once after a preset load (with an editor), never headless and never after a
// host restore; it is emptied in every case.
TEST_F(ParameterMenu, ReplacementLogShowsOnceAndOnlyWithAnEditor)
{
    plugin->SetLog("Old reference -> New reference\n");
    plugin->WriteParameterReplacementLog(true);
    EXPECT_TRUE(plugin->logs.empty());
    EXPECT_TRUE(plugin->GetParameterReplacementLog().IsEmpty());

    plugin->editor = true;
    plugin->SetLog("Old reference -> New reference\n");
    plugin->WriteParameterReplacementLog(true);
    plugin->WriteParameterReplacementLog(true);
    EXPECT_EQ(plugin->logs, std::vector<std::string>{"Old reference -> New reference\n"});

    plugin->SetLog("Restored reference -> Row\n");
    YMemoryStream stream;
    YHostStateChunk::SaveSettings(*plugin, *plugin, stream);
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*plugin, *plugin, stream.GetData(), stream.GetSize()));
    EXPECT_EQ(plugin->logs.size(), 1u);
    EXPECT_TRUE(plugin->GetParameterReplacementLog().IsEmpty());
}
}  // namespace YParameterMenuTest
