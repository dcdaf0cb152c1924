// The parameter list stored as a whole and one panel at a time: the marker that tells the key
// form, where a panel ends, and the list-wide mark-the-owner switch.
#include "PluginTestFixtures.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterSwitch.h"

#include <gtest/gtest.h>

namespace audio_plugin_parameter_store_test
{
using namespace plugin_test;

namespace
{
YString S(const char* s) { return YString::FromCString(s); }
YHashedKey Key(const char* s) { return YHashedKey::FromText(S(s)); }

// An instance whose list is: A, B, group "G1", C, group "G2" (not a boundary), D, group "G3", E.
struct ListRig
{
    YAudioPluginDescriptor d;
    GainPlugin plugin{d};
    YParameterDouble a, b, c, dd, e;
    YParameterGroup g1, g2, g3;

    ListRig()
    {
        auto reg = [&](YParameterDouble& p, const char* id, double v) {
            p.Register(&plugin, S(id), S(id), S(""));
            p.Value().Set(v);
        };
        reg(a, "A", 0.1);
        reg(b, "B", 0.2);
        g1.RegisterWithValue(&plugin, S("G1"), S("G1"), S(""), false, false);
        reg(c, "C", 0.3);
        g2.RegisterWithValue(&plugin, S("G2"), S("G2"), S(""), false, false);
        g2.SetGroupOption(YParameterGroup::kGroupNotBoundary, true);
        reg(dd, "D", 0.4);
        g3.RegisterWithValue(&plugin, S("G3"), S("G3"), S(""), false, false);
        reg(e, "E", 0.5);
    }
    static bool Has(YDataTreeNode& node, const char* id)
    {
        YString key("#");
        key.Append(S(id));
        return node.HasAttribute(YHashedKey::FromText(key));
    }
};
}  // namespace

TEST(YAudioPluginParameterStore, TheMarkerTellsTheKeyForm)
{
    ListRig rig;
    YDataTreeNode node;
    YStoreContext store{YStoreContext::kStore, &node};
    rig.plugin.StoreParameters(store);
    EXPECT_TRUE(node.GetAttribute(Key("#")).AsBool());
    for (const char* id : {"A", "B", "C", "D", "E"}) EXPECT_TRUE(ListRig::Has(node, id)) << id;

    // Read back: the marker sets the current key form; without it the older form is read.
    rig.a.Value().Set(0.9);
    YStoreContext load{0, &node};
    rig.plugin.StoreParameters(load);
    EXPECT_TRUE(load.IsCurrentFormat());
    EXPECT_EQ(rig.a.Value().Get(), 0.1);

    YDataTreeNode older;
    YVariant v;
    v.SetDouble(0.7);
    older.SetAttribute(Key("parameterA"), v);
    YStoreContext fromOlder{YStoreContext::kCurrentKeys, &older};
    rig.plugin.StoreParameters(fromOlder);
    EXPECT_FALSE(fromOlder.IsCurrentFormat());
    EXPECT_EQ(rig.a.Value().Get(), 0.7);
}

TEST(YAudioPluginParameterStore, APanelRunsToTheNextPanelStart)
{
    ListRig rig;
    struct Case
    {
        YParameter* header;
        bool listed;
        std::vector<const char*> stored, notStored;
    } cases[] = {
        {&rig.a, true, {"A", "B"}, {"G1", "C", "D", "E"}},
        {&rig.g1, true, {"G1", "C", "G2", "D"}, {"A", "B", "G3", "E"}},  // G2 is no boundary
        {&rig.g3, true, {"G3", "E"}, {"D"}},
        {&rig.e, true, {"E"}, {"A", "D"}},  // the last listed stores only itself
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        EXPECT_EQ(rig.plugin.StorePanel(*c.header, {YStoreContext::kStore, &node}), c.listed);
        EXPECT_TRUE(node.GetAttribute(Key("#")).AsBool());
        for (const char* id : c.stored) EXPECT_TRUE(ListRig::Has(node, id)) << id;
        for (const char* id : c.notStored) EXPECT_FALSE(ListRig::Has(node, id)) << id;
    }
    // A header that is not listed: the marker only, and false.
    YParameterDouble stranger;
    stranger.Register(nullptr, S("X"), S("X"), S(""));
    YDataTreeNode node;
    EXPECT_FALSE(rig.plugin.StorePanel(stranger, {YStoreContext::kStore, &node}));
    EXPECT_EQ(node.m_Attributes.m_Count, 1);
    EXPECT_TRUE(node.GetAttribute(Key("#")).AsBool());
}

TEST(YAudioPluginParameterStore, MarkOwnerOnChangeCoversTheWholeList)
{
    ListRig rig;
    for (bool on : {true, false, true})
    {
        rig.plugin.SetMarkOwnerOnChange(on);
        for (int32_t i = 0; i < rig.plugin.GetParameterCount(); ++i)
            EXPECT_EQ(rig.plugin.GetParameter(i)->HasOption(YParameterBase::kOptionMarksOwner), on) << i;
    }
}
}  // namespace audio_plugin_parameter_store_test
