#include "MIDITestInstance.h"

#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace midi_learn_store_test
{
using midi_test::LearnInstance;

namespace
{
void Save(LearnInstance& instance, YDataTreeNode& node)
{
    instance.learn.StoreControllers(YStoreContext{YStoreContext::kModeBits, &node});
}

void Load(LearnInstance& instance, YDataTreeNode& node)
{
    const YStoreContext context{YStoreContext::kCurrentKeys, &node};
    instance.learn.ResetBeforeLoad(context);
    instance.learn.StoreControllers(context);
}

int32_t AttributeCount(const YDataTreeNode& node) { return node.m_Attributes.m_Count; }

bool Has(YDataTreeNode& node, const char* key) { return node.HasAttribute(YHashedKey::FromLiteral(key)); }
int32_t IntOf(YDataTreeNode& node, const char* key) { return node.GetAttribute(YHashedKey::FromLiteral(key)).AsInt(); }

YString Name(const char* text) { return YString::FromCString(text); }

// Every setting away from its default.
void Customise(LearnInstance& instance, int32_t i)
{
    YMIDIController& c = instance.Assign(i, "Mix", 74);
    c.GetValueParameter().SetNormalized(0.25);
    c.GetMaxValueParameter().SetNormalized(0.75);
    c.GetRangeParameter().SetNormalized(0.5);
    c.GetInvertParameter().SetNormalized(1.0);
    c.m_Channel = 3;
    c.m_FullRange = 2;
    c.m_Interpolated = false;
    c.m_Trigger = true;
    c.m_Toggle = true;
}

TEST(MIDILearnStore, DefaultsWriteOnlyTheSwitchThatDiffersFromTheStoredDefault)
{
    LearnInstance instance;
    instance.learn.m_ControllersEnabled = false;
    instance.learn.GetController(4).GetEnabledParameter().SetNormalized(1.0);  // on, but no target
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    EXPECT_EQ(AttributeCount(root), 1);
    EXPECT_EQ(IntOf(root, "ControllersEnabled"), 0);
    EXPECT_EQ(root.GetAttribute(YHashedKey::FromLiteral("ControllersEnabled")).GetType(), YVariant::kInt8);
    EXPECT_EQ(root.m_SubItems.m_Count, 0);
}

TEST(MIDILearnStore, AnEmptyNodeLoadsTheDefaults)
{
    LearnInstance instance;
    Customise(instance, 2);
    instance.learn.m_ControllersEnabled = false;
    instance.learn.m_SingleChannel = false;
    instance.learn.m_DoNotLoadFromPresets = true;
    instance.learn.m_NoteControllersEnabled = true;
    YDataTreeNode root(Name("Settings"));
    Load(instance, root);
    EXPECT_TRUE(instance.learn.m_ControllersEnabled);
    EXPECT_TRUE(instance.learn.m_SingleChannel);
    EXPECT_FALSE(instance.learn.m_DoNotLoadFromPresets);
    EXPECT_FALSE(instance.learn.m_NoteControllersEnabled);
    YMIDIController& c = instance.learn.GetController(2);
    EXPECT_TRUE(c.GetTargetName().IsEmpty());
    EXPECT_EQ(c.GetTargetIndex(), -1);
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_FALSE(c.IsInverted());
    EXPECT_DOUBLE_EQ(c.GetValueParameter().GetNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(c.GetMaxValueParameter().GetNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(c.GetRangeParameter().GetNormalized(), 1.0);
    EXPECT_EQ(c.GetController(), 1);
    EXPECT_EQ(c.m_Channel, 0);
    EXPECT_EQ(c.m_FullRange, 4);
    EXPECT_TRUE(c.m_Interpolated);
    EXPECT_FALSE(c.m_Trigger);
    EXPECT_FALSE(c.m_Toggle);
}

TEST(MIDILearnStore, WriteReadWriteIsIdentical)
{
    LearnInstance a;
    Customise(a, 0);
    a.Assign(5, "Level", YMIDIController::kPitchBend);
    a.learn.GetController(5).SetController(200);  // kept as stored, beyond the menu
    a.learn.m_SingleChannel = false;
    a.learn.m_DoNotLoadFromPresets = true;
    a.learn.m_NoteControllersEnabled = true;
    YMIDINoteController& n = a.AssignNote(2, "Level", YMIDINoteController::kSwitchAllOctaves);
    n.GetValueParameter().SetNormalized(0.125);
    n.GetMaxValueParameter().SetNormalized(0.5);
    n.GetShiftParameter().Value().Set(-7);
    n.m_Channel = 16;
    n.m_Note = 50;
    n.m_NoteMin = 10;
    n.m_NoteMax = 100;
    n.m_FollowOutsideRange = true;
    a.AssignNote(7, "Mix", YMIDINoteController::kLogarithmic);
    YDataTreeNode first(Name("Settings"));
    Save(a, first);

    LearnInstance b;
    Load(b, first);
    YDataTreeNode second(Name("Settings"));
    Save(b, second);
    EXPECT_EQ(SavedXML(first), SavedXML(second));

    YMIDIController& c = b.learn.GetController(0);
    EXPECT_EQ(c.GetTargetIndex(), b.learn.FindParameterIndex(Name("Mix")));
    EXPECT_DOUBLE_EQ(c.GetValueParameter().GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(c.GetMaxValueParameter().GetNormalized(), 0.75);
    EXPECT_DOUBLE_EQ(c.GetRangeParameter().GetNormalized(), 0.5);
    EXPECT_TRUE(c.IsInverted() && c.IsEnabled() && c.m_Trigger && c.m_Toggle && !c.m_Interpolated);
    EXPECT_EQ(c.m_Channel, 3);
    EXPECT_EQ(c.m_FullRange, 2);
    EXPECT_EQ(c.GetController(), 74);
    EXPECT_EQ(b.learn.GetController(5).GetController(), 200);
    EXPECT_FALSE(b.learn.m_SingleChannel);
    EXPECT_TRUE(b.learn.m_DoNotLoadFromPresets);
    EXPECT_TRUE(b.learn.m_NoteControllersEnabled);
    YMIDINoteController& m = b.learn.GetNoteController(2);
    EXPECT_EQ(m.m_Mode, YMIDINoteController::kSwitchAllOctaves);
    EXPECT_EQ(m.GetShift(), -7);
    EXPECT_DOUBLE_EQ(m.GetValueParameter().GetNormalized(), 0.125);
    EXPECT_DOUBLE_EQ(m.GetMaxValueParameter().GetNormalized(), 0.5);
    EXPECT_EQ(m.m_Channel, 16);
    EXPECT_EQ(m.m_Note, 50);
    EXPECT_EQ(m.m_NoteMin, 10);
    EXPECT_EQ(m.m_NoteMax, 100);
    EXPECT_TRUE(m.m_FollowOutsideRange && m.IsEnabled());
    EXPECT_EQ(m.GetTargetIndex(), b.learn.FindParameterIndex(Name("Level")));
}

TEST(MIDILearnStore, NoteControllerItemsCarryTheirModeByName)
{
    LearnInstance a;
    a.AssignNote(3, "Level", YMIDINoteController::kLogarithmic);
    YDataTreeNode root(Name("Settings"));
    Save(a, root);
    YDataTreeNode* list = root.FindSubItem(Name("NoteControllers"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_SubItems.m_Count, 1);
    YDataTreeNode* item = list->FindSubItem(Name("NoteController3"));
    ASSERT_NE(item, nullptr);
    // Enabled, the name and the mode, which is always written.
    EXPECT_EQ(AttributeCount(*item), 3);
    EXPECT_TRUE(item->GetAttributeString(YHashedKey::FromLiteral("Mode"), YString()) == Name("Logarithmic"));

    const struct
    {
        const char* mode;  // null: no "Mode" key
        int32_t logarithmic;  // -1: no "Logarithmic" key
        int32_t expected;
    } cases[] = {{"logarithmic", -1, 3}, {"Velocity", -1, 8}, {"Key (IN OCTAVE)", -1, 1}, {"Nonsense", -1, 0},
                 {"", -1, 0},           {nullptr, -1, 3},    {nullptr, 0, 2},             {"Key", 1, 3}};
    for (const auto& c : cases)
    {
        item->Clear();
        YStoreAttributes::WriteText(*item, "ParameterName", Name("Level"));
        if (c.mode) YStoreAttributes::WriteText(*item, "Mode", Name(c.mode));
        if (c.logarithmic >= 0) YStoreAttributes::WriteBool(*item, "Logarithmic", c.logarithmic != 0);
        LearnInstance b;
        Load(b, root);
        EXPECT_EQ(b.learn.GetNoteController(3).m_Mode, c.expected) << (c.mode ? c.mode : "(none)");
    }
}

TEST(MIDILearnStore, OnlyAssignmentsWithTargetsAreStored)
{
    LearnInstance a;
    a.Assign(0, "Level", 16);
    a.Assign(5, "Mix", 17);
    a.learn.GetController(3).GetEnabledParameter().SetNormalized(1.0);  // no target
    YDataTreeNode root(Name("Settings"));
    Save(a, root);
    YDataTreeNode* list = root.FindSubItem(Name("Controllers"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_SubItems.m_Count, 2);
    EXPECT_EQ(AttributeCount(*list), 0);
    ASSERT_NE(list->FindSubItem(Name("Controller0")), nullptr);
    YDataTreeNode* item = list->FindSubItem(Name("Controller5"));
    ASSERT_NE(item, nullptr);
    // Only what differs from the stored defaults, and Interpolated never as 1.
    EXPECT_EQ(IntOf(*item, "Enabled"), 1);
    EXPECT_TRUE(item->GetAttributeString(YHashedKey::FromLiteral("ParameterName"), YString()) == Name("Mix"));
    EXPECT_EQ(IntOf(*item, "Controller"), 17);
    EXPECT_EQ(AttributeCount(*item), 3);
    EXPECT_FALSE(Has(*item, "Interpolated"));

    // Loading resets the assignments in the gaps.
    LearnInstance b;
    Customise(b, 2);
    Load(b, root);
    EXPECT_TRUE(b.learn.GetController(2).GetTargetName().IsEmpty());
    EXPECT_EQ(b.learn.GetController(2).m_Channel, 0);
    EXPECT_EQ(b.learn.GetController(5).GetController(), 17);
    EXPECT_EQ(b.learn.GetController(0).GetController(), 16);
}

TEST(MIDILearnStore, AnUnknownTargetKeepsItsNameButIsInert)
{
    LearnInstance a;
    a.Assign(1, "Gone", 16);
    YDataTreeNode root(Name("Settings"));
    Save(a, root);
    LearnInstance b;
    Load(b, root);
    YMIDIController& c = b.learn.GetController(1);
    EXPECT_TRUE(c.GetTargetName() == Name("Gone"));
    EXPECT_EQ(c.GetTargetIndex(), -1);
}

TEST(MIDILearnStore, PresetsLeaveAssignmentsAloneWhenAsked)
{
    LearnInstance source;
    source.Assign(0, "Level", 20);
    source.AssignNote(0, "Mix", YMIDINoteController::kKey);
    source.learn.m_ControllersEnabled = false;
    source.learn.m_NoteControllersEnabled = true;
    YDataTreeNode preset(Name("Preset"));
    Save(source, preset);
    preset.m_Flags |= YStoreContext::kPresetTreeFlag;

    LearnInstance target;
    target.Assign(3, "Mix", 30);
    target.learn.m_DoNotLoadFromPresets = true;
    target.learn.m_SingleChannel = false;
    Load(target, preset);
    EXPECT_EQ(target.learn.GetController(3).GetController(), 30);
    EXPECT_EQ(target.learn.GetController(3).GetTargetIndex(), target.learn.FindParameterIndex(Name("Mix")));
    EXPECT_TRUE(target.learn.GetController(0).GetTargetName().IsEmpty());
    EXPECT_TRUE(target.learn.m_ControllersEnabled);
    EXPECT_FALSE(target.learn.m_SingleChannel);
    EXPECT_TRUE(target.learn.m_DoNotLoadFromPresets);
    EXPECT_TRUE(target.learn.m_NoteControllersEnabled);
    EXPECT_TRUE(target.learn.GetNoteController(0).GetTargetName() == Name("Mix"));

    // A host state (not a preset) loads the assignments normally.
    preset.m_Flags &= uint8_t(~YStoreContext::kPresetTreeFlag);
    Load(target, preset);
    EXPECT_TRUE(target.learn.GetController(3).GetTargetName().IsEmpty());
    EXPECT_EQ(target.learn.GetController(0).GetController(), 20);
    EXPECT_FALSE(target.learn.m_ControllersEnabled);
}
}  // namespace
}  // namespace midi_learn_store_test
