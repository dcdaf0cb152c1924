// The A/B comparison slots, the oversampling choice and the definition's part of stored state.
#include "PresetInstanceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ab_comparison_test
{
using namespace preset_test;

namespace
{
class ABComparisonTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearUserFolders(); }

    std::vector<double> Public(TestInstance& instance)
    {
        std::vector<double> values;
        for (int i = 0; i < 4; ++i) values.push_back(instance.Macro(i));
        return values;
    }
    void SetPublic(TestInstance& instance, std::vector<double> values)
    {
        for (int i = 0; i < 4; ++i) instance.SetMacro(i, values[size_t(i)]);
    }
    std::vector<double> Slot(TestInstance& instance, int slot)
    {
        const YDoubleArray& values = instance.GetDefinition().GetSlotValues(slot);
        return std::vector<double>(values.begin(), values.end());
    }
};
}  // namespace

TEST_F(ABComparisonTest, FirstToggleFillsBothSlotsAndChangesNothingAudible)
{
    TestInstance instance;
    SetPublic(instance, {0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(Slot(instance, 0).size(), 4u);
    instance.ToggleAB();
    EXPECT_EQ(instance.GetDefinition().GetActiveSlot(), 1);
    EXPECT_EQ(Slot(instance, 0), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(Slot(instance, 1), Slot(instance, 0));
    EXPECT_EQ(Public(instance), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(instance.GetDefinition().GetASwitch().Get(), 0);
    EXPECT_EQ(instance.GetDefinition().GetBSwitch().Get(), 1);
    EXPECT_TRUE(instance.GetDefinition().GetBSwitch().IsChanged());
}

TEST_F(ABComparisonTest, EachSlotKeepsItsOwnValues)
{
    TestInstance instance;
    SetPublic(instance, {0.1, 0.2, 0.3, 0.4});
    instance.ToggleAB();
    instance.SetMacro(2, 0.9);
    instance.ToggleAB();
    EXPECT_EQ(instance.GetDefinition().GetActiveSlot(), 0);
    EXPECT_EQ(instance.GetDefinition().GetASwitch().Get(), 1);
    EXPECT_EQ(Public(instance), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    instance.ToggleAB();
    EXPECT_EQ(Public(instance), (std::vector<double>{0.1, 0.2, 0.9, 0.4}));
    // Macro controls after the public ones are not part of A/B.
    instance.SetMacro(5, 0.77);
    instance.ToggleAB();
    EXPECT_DOUBLE_EQ(instance.Macro(5), 0.77);
}

TEST_F(ABComparisonTest, CopyGivesTheOtherSlotTheActiveValuesAndPresets)
{
    TestInstance instance;
    SetPublic(instance, {0.1, 0.2, 0.3, 0.4});
    instance.ToggleAB();
    SetPublic(instance, {0.5, 0.6, 0.7, 0.8});
    instance.GetCurrentPresetFolder(YString()) = Y("Leads");
    instance.GetCurrentPresetName(YString()) = Y("Bright");
    instance.GetCurrentPresetName(Y("Voice FX")) = Y("Choir");
    instance.CopyABSlot();
    EXPECT_EQ(instance.GetDefinition().GetActiveSlot(), 1);
    EXPECT_EQ(Slot(instance, 0), (std::vector<double>{0.5, 0.6, 0.7, 0.8}));
    EXPECT_EQ(S(instance.GetDefinition().CurrentName(0, 0)), "Bright");
    EXPECT_EQ(S(instance.GetDefinition().CurrentFolder(0, 0)), "Leads");
    EXPECT_EQ(S(instance.GetDefinition().CurrentName(0, 1)), "Choir");
    instance.ToggleAB();
    EXPECT_EQ(Public(instance), (std::vector<double>{0.5, 0.6, 0.7, 0.8}));
    EXPECT_EQ(S(instance.GetCurrentPresetName(YString())), "Bright");
}

TEST_F(ABComparisonTest, SwitchingSlotsSwitchesTheCurrentPresets)
{
    TestInstance instance;
    instance.GetCurrentPresetName(YString()) = Y("In A");
    instance.ToggleAB();
    EXPECT_EQ(S(instance.GetCurrentPresetName(YString())), "INIT");
    instance.GetCurrentPresetName(YString()) = Y("In B");
    instance.ToggleAB();
    EXPECT_EQ(S(instance.GetCurrentPresetName(YString())), "In A");
}

TEST_F(ABComparisonTest, ControlsOutsideAOrBKeepTheirValues)
{
    TestInstance instance;
    // Not storable: keeps its value. Driving other controls: takes the slot's value but is not
    // carried to its targets.
    instance.host.MP(0).m_Storable = false;
    YMultiParameter& driver = instance.host.MP(1);
    driver.m_ControlsMPs = true;
    YMultiParameterTarget* target = driver.AddTarget();
    target->SetTargetName(YString("p0"));
    target->ResolveTarget();
    YMultiParameter& plain = instance.host.MP(2);
    YMultiParameterTarget* plainTarget = plain.AddTarget();
    plainTarget->SetTargetName(YString("p1"));
    plainTarget->ResolveTarget();

    SetPublic(instance, {0.2, 0.2, 0.2, 0.2});
    driver.Apply(true, true);
    plain.Apply(true, true);
    instance.ToggleAB();
    SetPublic(instance, {0.8, 0.8, 0.8, 0.8});
    driver.Apply(true, true);
    plain.Apply(true, true);
    ASSERT_NEAR(instance.host.Value(0), 0.8, 1e-9);
    ASSERT_NEAR(instance.host.Value(1), 0.8, 1e-9);

    instance.ToggleAB();
    EXPECT_DOUBLE_EQ(instance.Macro(0), 0.8);
    EXPECT_DOUBLE_EQ(instance.Macro(1), 0.2);
    EXPECT_NEAR(instance.host.Value(0), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(instance.Macro(2), 0.2);
    EXPECT_NEAR(instance.host.Value(1), 0.2, 1e-9);
}

TEST_F(ABComparisonTest, SlotValuesAreLimitedToTheControlsRange)
{
    TestInstance instance;
    instance.SetMacro(0, 0.9);
    instance.ToggleAB();
    instance.host.MP(0).m_Value.Value().SetRange(0.0, 0.5);
    instance.ToggleAB();
    EXPECT_DOUBLE_EQ(instance.Macro(0), 0.5);
}

TEST_F(ABComparisonTest, LargestOversamplingChoiceFollowsTheDescription)
{
    const struct
    {
        const char* attribute;
        int32_t largest;
    } cases[] = {{"", 3}, {"maxoversampling=\"1\"", 0}, {"maxoversampling=\"0\"", 0}, {"maxoversampling=\"-4\"", 0},
                 {"maxoversampling=\"2\"", 1}, {"maxoversampling=\"3\"", 1}, {"maxoversampling=\"4\"", 2},
                 {"maxoversampling=\"7\"", 2}, {"maxoversampling=\"8\"", 3}, {"maxoversampling=\"16\"", 4}};
    for (const auto& c : cases)
    {
        TestInstance instance(std::string("<plugin publicmulti=\"32\" ") + c.attribute + "/>");
        YValuePowerOfTwo& choice = instance.GetDefinition().GetOversamplingChoice();
        EXPECT_EQ(choice.m_Max, c.largest) << c.attribute;
        choice.Set(99);
        choice.Clamp();
        EXPECT_EQ(choice.Get(), c.largest) << c.attribute;
        EXPECT_EQ(instance.GetDefinition().GetSlotValues(1).GetCount(), 32);
        EXPECT_EQ(instance.GetDefinition().GetSlotValues(1).GetCapacity(), 32);
    }
}

TEST_F(ABComparisonTest, OversamplingChoiceBecomesTheFactor)
{
    TestInstance instance;
    YValuePowerOfTwo& choice = instance.GetDefinition().GetOversamplingChoice();
    for (int32_t c : {2, 1, 0})
    {
        choice.Set(c);
        instance.ApplyOversamplingChoice(false);
        EXPECT_EQ(YAudioPlugin::kOversamplingFactors[instance.GetOversamplingIndex()], 1 << c);
    }
}

TEST_F(ABComparisonTest, StoredStateRestoresSlotsChoiceAndCurrentPresets)
{
    TestInstance stored;
    SetPublic(stored, {0.1, 0.2, 0.3, 0.4});
    stored.ToggleAB();
    SetPublic(stored, {0.5, 0.6, 0.7, 0.8});
    stored.GetCurrentPresetFolder(YString()) = Y("Leads");
    stored.GetCurrentPresetName(Y("Voice FX")) = Y("Choir");
    stored.GetDefinition().GetOversamplingChoice().Set(1);
    stored.Module(0).drive = 0.33;
    YDataTreeNode state(YString("Sirelosettings"));
    stored.StoreDefinitionState(YStoreContext{YStoreContext::kStore, &state});
    EXPECT_EQ(Attribute(state, "AB"), "1");
    EXPECT_EQ(Attribute(state, "Oversampling"), "1");
    EXPECT_EQ(Attribute(state, "PresetFolderB"), "Leads");
    EXPECT_EQ(Attribute(state, "PresetFolderA"), "<none>");
    EXPECT_EQ(Attribute(state, "PresetNameBVoice FX"), "Choir");
    EXPECT_EQ(Attribute(state, "PresetNameA"), "INIT");

    TestInstance restored;
    restored.StoreDefinitionState(YStoreContext{0, &state});
    EXPECT_EQ(restored.GetDefinition().GetActiveSlot(), 1);
    EXPECT_EQ(restored.GetDefinition().GetBSwitch().Get(), 1);
    EXPECT_EQ(Public(restored), (std::vector<double>{0.5, 0.6, 0.7, 0.8}));
    EXPECT_EQ(Slot(restored, 0), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(S(restored.GetCurrentPresetFolder(YString())), "Leads");
    EXPECT_EQ(S(restored.GetCurrentPresetName(Y("Voice FX"))), "Choir");
    EXPECT_EQ(YAudioPlugin::kOversamplingFactors[restored.GetOversamplingIndex()], 2);
    EXPECT_DOUBLE_EQ(restored.Module(0).drive, 0.33);
    restored.ToggleAB();
    EXPECT_EQ(Public(restored), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
}

TEST_F(ABComparisonTest, ShortOrDamagedStoredSlotsFallBackToDefaults)
{
    TestInstance instance;
    YDataTreeNode state(YString("Sirelosettings"));
    SetAttribute(state, "Oversampling", "40");
    SetAttribute(state, "AB", "7");
    const double a[2] = {0.25, std::numeric_limits<double>::quiet_NaN()};
    state.AddSubItem(YString("a"))->SetValueData(a, sizeof a, false);
    state.AddSubItem(YString("b"))->SetValueData("abc", 3, false);
    instance.StoreDefinitionState(YStoreContext{0, &state});
    const double d = instance.host.MP(1).m_Value.Value().GetDefault();
    EXPECT_EQ(Slot(instance, 0), (std::vector<double>{0.25, d, d, d}));
    EXPECT_EQ(Slot(instance, 1), (std::vector<double>{d, d, d, d}));
    EXPECT_EQ(instance.GetDefinition().GetActiveSlot(), 1);
    EXPECT_EQ(instance.GetDefinition().GetOversamplingChoice().Get(), 2);
    EXPECT_EQ(YAudioPlugin::kOversamplingFactors[instance.GetOversamplingIndex()], 4);
}

TEST_F(ABComparisonTest, FoldersAreStoredOnlyWhenTheDescriptionOffersThem)
{
    TestInstance instance("<plugin publicmulti=\"4\" presetfolders=\"0\"/>");
    instance.GetCurrentPresetFolder(YString()) = Y("Leads");
    YDataTreeNode state;
    instance.StoreDefinitionState(YStoreContext{YStoreContext::kStore, &state});
    EXPECT_EQ(Attribute(state, "PresetFolderA"), "<none>");
    EXPECT_EQ(Attribute(state, "PresetNameA"), "INIT");
}
}  // namespace ab_comparison_test
