#include "parameters/YMultiParameter.h"

#include "FakeMultiParameterHost.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace multi_parameter_store_test
{
namespace
{
std::vector<std::string> KeysInOrder(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (const YDataTreeAttribute* e = node.m_Attributes.m_First; e; e = e->m_Next)
    {
        std::string k;
        const auto& name = e->m_Key.GetName();
        for (int32_t i = 0; i < name.GetLength(); ++i) k += char(name[i]);
        keys.push_back(k);
    }
    return keys;
}
std::set<std::string> Keys(const YDataTreeNode& node)
{
    const auto v = KeysInOrder(node);
    return {v.begin(), v.end()};
}
std::string Text(const YDataTreeNode& node, const char* key)
{
    YString t;
    node.GetAttribute(YHashedKey::FromLiteral(key)).ToString(t);
    std::string s;
    for (int32_t i = 0; i < t.GetLength(); ++i) s += char(t[i]);
    return s;
}
constexpr YStoreContext Saving(YDataTreeNode& node) { return YStoreContext{YStoreContext::kStore, &node}; }
constexpr YStoreContext Loading(YDataTreeNode& node) { return YStoreContext{YStoreContext::kCurrentKeys, &node}; }

// Definition and targets into one node, as the instance stores a multiparameter.
void StoreAll(YMultiParameter& m, YDataTreeNode& node)
{
    m.Store(Saving(node));
    m.StoreTargets(Saving(node));
}
void LoadAll(YMultiParameter& m, YDataTreeNode& node)
{
    m.Store(Loading(node));
    m.StoreTargetsAndRefresh(Loading(node));
}

TEST(YMultiParameterStore, DefaultsWriteOnlyTheNamedKeys)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YDataTreeNode node(YString("MultiParameter0"));
    m.Store(Saving(node));
    // "Speed": the reset value 0 differs from the stored form's default 0.2.
    EXPECT_EQ(Keys(node), (std::set<std::string>{"Mode", "ValueMode", "GUIEditorMode2", "GUISameRow", "Speed"}));
    EXPECT_EQ(Text(node, "Mode"), "Normal");
    EXPECT_EQ(Text(node, "ValueMode"), "Percents");
    EXPECT_EQ(Text(node, "GUIEditorMode2"), "Normal");
}

TEST(YMultiParameterStore, StoreXmlLoadStoreIsIdentical)
{
    FakeMultiParameterHost host(6);
    YMultiParameter& m = host.AddMultiParameter();
    m.m_Name = YString("  Tone ");
    m.m_Group = YString("Voice#2");
    m.m_Info = YString("Brightness");
    m.m_Mode = YMultiParameter::kBanks;
    m.m_XYPad4Banks = true;
    m.m_BankValuePower = 2.0;
    m.m_ValueMode = 9;
    m.m_VMExpression = YString("x*100");
    m.m_SwitchTime.Value().Set(0.25);
    m.m_StepCount.Value().Set(7);
    m.m_Speed.Value().Set(1.5);
    m.m_Value.MultiValue().SetDefault(0.25);
    m.SetAutomationTarget(0.75);
    m.m_GUIEditorMode = 14;
    m.m_GUIResizable = false;
    m.m_GUIFineControl = true;
    m.m_GUIColor = 0x80FF0000;
    m.m_GUISelectedTab = 3;
    m.m_GUIPanelType = 5;
    m.m_BankCount = 5;
    m.ResizeBanks();
    m.m_CyclicMode = true;
    m.m_BankNames[1] = YString("Soft");
    m.m_BankCheckNames[4] = YString("Loud");
    for (int i = 0; i < 2; ++i)
    {
        YMultiParameterTarget* t = m.AddTarget();
        t->SetTargetName(YString::FromCString(("p" + std::to_string(i + 1)).c_str()));
        t->m_BankValues[0] = 0.1 * (i + 1);
        t->m_BankValues[4] = 0.3;
        t->m_Interpolate = i == 0;
        t->SetExpressionText("x^2");
        t->SetExpressionEnabled(i == 1);
    }

    // The first store writes the name as it was and trims it in the object.
    YDataTreeNode untrimmed(YString("MultiParameter0"));
    m.Store(Saving(untrimmed));
    EXPECT_EQ(Text(untrimmed, "Name"), "  Tone ");
    EXPECT_TRUE(m.m_Name == YString("Tone"));

    YDataTreeNode first(YString("MultiParameter0"));
    StoreAll(m, first);

    YMemoryStream xml;
    first.SaveXML(xml, false, false);
    xml.Seek(0, YStream::kFromStart);
    YDataTreeNode parsed;
    parsed.Load(xml);

    FakeMultiParameterHost other(6);
    YMultiParameter& loaded = other.AddMultiParameter();
    LoadAll(loaded, parsed);
    EXPECT_EQ(loaded.GetTargetCount(), 2);
    EXPECT_EQ(loaded.GetTarget(1)->m_BankValues[0], 0.2);
    EXPECT_FALSE(loaded.GetTarget(1)->m_Interpolate);
    EXPECT_TRUE(loaded.GetTarget(1)->HasActiveExpression());
    EXPECT_EQ(loaded.GetAutomationTarget(), 0.75);
    EXPECT_EQ(loaded.m_AppliedValue, 0.75);

    YDataTreeNode second(YString("MultiParameter0"));
    StoreAll(loaded, second);
    EXPECT_EQ(KeysInOrder(first), KeysInOrder(second));
    EXPECT_EQ(first.Compare(second), 0);
    YMemoryStream a, b;
    first.SaveXML(a, false, false);
    second.SaveXML(b, false, false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetData()), size_t(a.GetSize())),
              std::string(reinterpret_cast<const char*>(b.GetData()), size_t(b.GetSize())));
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), size_t(a.GetSize())), 0);
}

TEST(YMultiParameterStore, LoadingAnEmptyNodeGivesTheDefaults)
{
    for (bool sameRow : {false, true})
    {
        FakeMultiParameterHost host;
        host.m_SameRowDefault = sameRow;
        YMultiParameter& m = host.AddMultiParameter();
        m.m_Mode = YMultiParameter::kBanks;
        m.m_BankCount = 9;
        m.m_GUIColor = 0xFF00FF00;
        YDataTreeNode node(YString("MultiParameter0"));
        m.Store(Loading(node));
        EXPECT_EQ(m.m_Mode, YMultiParameter::kNormal);
        EXPECT_EQ(m.m_ValueMode, 0);
        EXPECT_EQ(m.m_Value.MultiValue().GetDefault(), 0.5);
        EXPECT_EQ(m.m_Value.MultiValue().m_Origin, 0.0);
        EXPECT_EQ(m.m_GUIColor, 0x808080u);
        EXPECT_EQ(m.m_BankCount, 4);
        EXPECT_EQ(m.m_BankNames.GetCount(), 4);
        EXPECT_FALSE(m.m_CyclicMode);
        EXPECT_EQ(m.m_GUISameRow, sameRow);
        EXPECT_EQ(m.m_GUIEditorMode, sameRow ? 0 : 1);
        EXPECT_FALSE(m.m_ParameterRangesEnabled);  // no "Parameter" sub-item
    }
}

TEST(YMultiParameterStore, OwnParametersLoadWithinTheirRanges)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YDataTreeNode node(YString("MultiParameter0"));
    YStoreAttributes::WriteDouble(node, "Value", 1.5);
    YStoreAttributes::WriteDouble(node, "SwitchTime", 100.0);
    YStoreAttributes::WriteDouble(node, "Speed", -1.0);
    YStoreAttributes::WriteInt(node, "StepCount", 4);
    YStoreAttributes::WriteBool(node, "GUIVisible", false);
    m.Store(Loading(node));
    EXPECT_EQ(m.m_Value.Value().Get(), 1.0);
    EXPECT_EQ(m.GetAutomationTarget(), 1.0);
    EXPECT_EQ(m.GetSwitchTime(), 60.0);
    EXPECT_EQ(m.GetSpeed(), 0.0);
    EXPECT_EQ(m.GetStepCountValue(), 4);
    EXPECT_EQ(m.m_Value.MultiValue().m_StepCount, 4);  // derived after the editor settings
    EXPECT_TRUE(m.IsEnabled());
    EXPECT_FALSE(m.m_Visible.Get());

    // A missing "Value" gives the default value.
    YDataTreeNode defaults(YString("MultiParameter0"));
    YStoreAttributes::WriteDouble(defaults, "DefaultValue", 0.25);
    m.Store(Loading(defaults));
    EXPECT_EQ(m.m_Value.Value().Get(), 0.25);
    EXPECT_EQ(m.GetAutomationTarget(), 0.25);
    EXPECT_EQ(m.GetSpeed(), 0.2);
}

TEST(YMultiParameterStore, OlderAndOddFormsLoad)
{
    struct Case
    {
        const char* m_Key;
        const char* m_Text;
        int m_EditorMode;
        int m_Mode;
    } cases[] = {
        {"GUIEditorMode", "XY-pad big", 20, 0}, {"GUIEditorMode", "XY-pad", 20, 0}, {"GUIEditorMode", "XY", 20, 0},
        {"GUIEditorMode", "XY-pad 2", 18, 0},   {"GUIEditorMode", "xy-pad big", 0, 0},
        {"GUIEditorMode", "slider", 5, 0},      {"GUIEditorMode", "", 0, 0},
        {"Mode", "banks", 1, 3},                {"Mode", "BANKS", 1, 3},
        {"Mode", "3", 1, 0},                    {"Mode", "Bank", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Key) + " = " + c.m_Text);
        FakeMultiParameterHost host;
        YMultiParameter& m = host.AddMultiParameter();
        YDataTreeNode node(YString("MultiParameter0"));
        YStoreAttributes::WriteText(node, c.m_Key, YString::FromCString(c.m_Text));
        m.Store(Loading(node));
        EXPECT_EQ(m.m_GUIEditorMode, c.m_EditorMode);
        EXPECT_EQ(m.m_Mode, c.m_Mode);
    }
    // The legacy booleans.
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YDataTreeNode node(YString("MultiParameter0"));
    YStoreAttributes::WriteBool(node, "GUICheckBoxes", true);
    m.Store(Loading(node));
    EXPECT_EQ(m.m_GUIEditorMode, 9);
}

TEST(YMultiParameterStore, ModeGroupsTabsColoursAndMeterBanks)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();

    YDataTreeNode trigger(YString("MultiParameter0"));
    YStoreAttributes::WriteText(trigger, "Mode", YString("Trigger"));
    YStoreAttributes::WriteBool(trigger, "XYPad4Banks", true);
    YStoreAttributes::WriteDouble(trigger, "XYRatioPower", 5.0);
    YStoreAttributes::WriteText(trigger, "GUIColor", YString("FF000080"));
    YStoreAttributes::WriteText(trigger, "GUIGroupColor", YString("FF0000"));
    m.m_XYPad4Banks = true;
    m.Store(Loading(trigger));
    EXPECT_FALSE(m.m_XYPad4Banks);
    EXPECT_EQ(m.m_XYRatioPower, 3.0);
    EXPECT_EQ(m.m_GUIColor, 0x80FF0000u);
    EXPECT_EQ(m.m_GUIGroupColor, 0xFFFF0000u);

    // Tabs only with a '#' at index 1 or later; alpha 0 colours are not written.
    const struct
    {
        const char* m_Group;
        bool m_Written;
    } groups[] = {{"Effects#2", true}, {"#Tabs", false}, {"Effects", false}};
    for (const auto& g : groups)
    {
        YMultiParameter& n = host.AddMultiParameter();
        n.m_Group = YString::FromCString(g.m_Group);
        n.m_GUISelectedTab = 2;
        n.m_GUIColor = 0x00FF0000;
        YDataTreeNode node(YString("MultiParameter1"));
        n.Store(Saving(node));
        EXPECT_EQ(Keys(node).count("GUISelectedTab"), g.m_Written ? 1u : 0u) << g.m_Group;
        EXPECT_EQ(Keys(node).count("GUIColor"), 0u);
        EXPECT_EQ(n.m_GUIColor, 0x808080u);
    }

    YMultiParameter& meter = host.AddMultiParameter();
    meter.m_Mode = YMultiParameter::kMeter;
    meter.m_BankCount = 2;
    meter.ResizeBanks();
    meter.m_BankNames[0] = YString("a");
    meter.m_BankCheckNames[0] = YString("b");
    meter.m_BankNames[1] = YString("c");
    meter.m_BankCheckNames[1] = YString("d");
    YDataTreeNode node(YString("MultiParameter2"));
    meter.Store(Saving(node));
    std::vector<std::string> banks;
    for (const std::string& k : KeysInOrder(node))
        if (k.rfind("Bank", 0) == 0) banks.push_back(k);
    EXPECT_EQ(banks, (std::vector<std::string>{"BankCount", "BankName0", "BankNameCheck0", "BankName1", "BankNameCheck1"}));

    // A stored count beyond the bank values is brought inside.
    YStoreAttributes::WriteInt(node, "BankCount", 100000);
    meter.Store(Loading(node));
    EXPECT_EQ(meter.m_BankCount, YMultiParameterTarget::kMaxBanks);
}

TEST(YMultiParameterStore, TargetBankValues)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YMultiParameterTarget target(&host);
    target.SetTargetName("p1");
    target.m_BankValues[2] = 0.7;

    // Normal mode: link attributes only, bank values back to 0.5.
    YDataTreeNode normal(YString("Parameter"));
    target.Store(Saving(normal), m);
    EXPECT_EQ(Keys(normal), (std::set<std::string>{"ParameterName", "Value", "FullRange"}));
    EXPECT_EQ(target.m_BankValues[2], 0.5);

    // Older data: floats without "ExtRes"; stored values outside 0..1 are clamped.
    m.m_Mode = YMultiParameter::kBanks;
    YDataTreeNode old(YString("Parameter"));
    YStoreAttributes::WriteText(old, "ParameterName", YString("p1"));
    const float floats[4] = {0.25f, 1.5f, 0.1f, -2.0f};
    old.SetValueData(floats, sizeof(floats), false);
    YMultiParameterTarget loaded(&host);
    loaded.Store(Loading(old), m);
    EXPECT_EQ(loaded.m_BankValues[0], 0.25);
    EXPECT_EQ(loaded.m_BankValues[1], 1.0);
    EXPECT_EQ(loaded.m_BankValues[2], double(0.1f));
    EXPECT_EQ(loaded.m_BankValues[3], 0.0);

    // Current data: doubles, exactly; short data fails with the data tree's message.
    YDataTreeNode current(YString("Parameter"));
    loaded.m_BankValues[2] = 0.1;
    loaded.Store(Saving(current), m);
    EXPECT_EQ(Keys(current).count("ExtRes"), 1u);
    YMultiParameterTarget again(&host);
    again.Store(Loading(current), m);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again.m_BankValues[i], loaded.m_BankValues[i]);
    current.SetValueData(floats, 8, false);
    EXPECT_THROW(again.Store(Loading(current), m), YException);
}

TEST(YMultiParameterStore, LoadingTargetsReplacesTheList)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.AddTarget();
    m.AddTarget();
    YDataTreeNode empty(YString("MultiParameter0"));
    m.StoreTargets(Loading(empty));
    EXPECT_EQ(m.GetTargetCount(), 0);
}
}  // namespace
}  // namespace multi_parameter_store_test
