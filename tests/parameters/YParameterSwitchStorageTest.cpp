// Switch and group storage: defaults, forced writes, the collapsed state, group presets and the
// group's control.
#include "parameters/YParameterSwitch.h"

#include "ParameterFakes.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

namespace parameter_switch_storage_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
YHashedKey Key(const char* s) { return YHashedKey::FromText(S(s)); }

class FakePresets : public YGroupPresets
{
public:
    void StoreCurrentPreset(const YStoreContext& context) override
    {
        ++m_Stores;
        if (context.IsStoring() && m_Write)
        {
            YVariant v;
            v.SetText(S("Warm"));
            context.m_Node->SetAttribute(Key("CurrentPresetName"), v);
        }
    }
    void NotifyPresetFiles() override { ++m_Notified; }
    void Reload() override { ++m_Reloaded; }

    bool m_Write = false;
    int m_Stores = 0, m_Notified = 0, m_Reloaded = 0;
};
}  // namespace

TEST(YParameterSwitchStorage, SwitchWritesOnlyAwayFromItsDefaultUnlessForced)
{
    YParameterSwitch toggle;
    toggle.Register(nullptr, S("Keep"), S("Keep formants"), S(""), false, 0, false);
    YDataTreeNode node;
    toggle.Store({YStoreContext::kStore, &node}, false);
    EXPECT_FALSE(node.HasAttribute(Key("#Keep")));
    toggle.Store({YStoreContext::kStore, &node}, true);
    EXPECT_EQ(node.GetAttribute(Key("#Keep")).GetType(), YVariant::kInt8);
    toggle.Set(true);
    YDataTreeNode empty;
    toggle.Store({YStoreContext::kCurrentKeys, &empty}, false);
    EXPECT_FALSE(toggle.Get());  // missing: the default
    YVariant v;
    v.SetInt(1);
    node.SetAttribute(Key("#Keep"), v);
    toggle.Store({YStoreContext::kCurrentKeys, &node}, false);
    EXPECT_TRUE(toggle.Get());
}

TEST(YParameterSwitchStorage, GroupValueCollapsedStateAndPresets)
{
    YParameterGroup group;
    group.RegisterWithValue(nullptr, S("Tuning"), S("Automatic tuning"), S(""), false, true);
    group.SetPanelOptions(uint8_t(group.GetPanelOptions() | YParameterGroup::kPanelStoreCollapsed |
                                  YParameterGroup::kPanelCollapsedByDefault));
    auto presets = std::make_unique<FakePresets>();
    FakePresets* p = presets.get();
    group.SetPresets(std::move(presets));

    // Expanded with collapsed-by-default: "Collapsed" is written as false; the value at its
    // default is not written; a preset manager with nothing to write leaves no sub-item.
    YDataTreeNode node;
    group.Store({YStoreContext::kStore, &node}, false);
    EXPECT_FALSE(node.HasAttribute(Key("#Tuning")));
    ASSERT_TRUE(node.HasAttribute(Key("#TuningCollapsed")));
    EXPECT_EQ(node.GetAttribute(Key("#TuningCollapsed")).AsInt(), 0);
    EXPECT_EQ(node.m_SubItems.m_Count, 0);
    EXPECT_EQ(p->m_Stores, 1);
    p->m_Write = true;
    group.Set(false);
    group.Store({YStoreContext::kStore, &node}, false);
    EXPECT_EQ(node.GetAttribute(Key("#Tuning")).AsInt(), 0);
    ASSERT_NE(node.FindSubItem(S("#TuningPresetManager")), nullptr);

    // Loading a node without the collapsed attribute collapses the group (255).
    YDataTreeNode bare;
    group.Store({YStoreContext::kCurrentKeys, &bare}, false);
    EXPECT_EQ(group.GetCollapsed(), 255);
    EXPECT_TRUE(group.Get());  // missing value: the default

    // A preset tree does not load the collapsed state.
    YDataTreeNode preset;
    preset.m_Flags = YStoreContext::kPresetTreeFlag;
    YVariant v;
    v.SetInt(0);
    preset.SetAttribute(Key("#TuningCollapsed"), v);
    group.Store({YStoreContext::kCurrentKeys, &preset}, false);
    EXPECT_EQ(group.GetCollapsed(), 255);

    // A group registered without a value stores none.
    YParameterGroup plain;
    plain.Register(nullptr, S("Plain"), S("Plain"), S(""), false);
    plain.Set(true);
    YDataTreeNode out;
    plain.Store({YStoreContext::kStore, &out}, true);
    EXPECT_FALSE(out.HasAttribute(Key("#Plain")));

    // Control: the value on state bit 1, the enabled bit and visibility; refresh tells the presets.
    FakeControl control;
    group.BindControl(&control);
    group.RefreshControl();
    EXPECT_EQ(control.m_Log, "state1=1;bit-on;show;");
    EXPECT_EQ(p->m_Notified, 1);
    group.ReloadPresets();
    EXPECT_EQ(p->m_Reloaded, 1);
    group.DetachControl();
    EXPECT_EQ(group.GetControl(), nullptr);
}
}  // namespace parameter_switch_storage_test
