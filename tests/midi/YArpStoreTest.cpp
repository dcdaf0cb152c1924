#include "MIDITestInstance.h"

#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YArp.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace arp_store_test
{
using midi_test::LearnInstance;

namespace
{
YString Name(const char* text) { return YString::FromCString(text); }

// Through the instance's own settings store, as its host state and presets reach it.
void Save(LearnInstance& instance, YDataTreeNode& root)
{
    instance.Store(YStoreContext{YStoreContext::kModeBits, &root});
}

void Load(LearnInstance& instance, YDataTreeNode& root) { instance.Store(YStoreContext{YStoreContext::kCurrentKeys, &root}); }

YVariant& Attribute(YDataTreeNode& node, const char* key) { return node.GetAttribute(YHashedKey::FromLiteral(key)); }

void SetRow(uint8_t* matrix, int32_t rows, int32_t row)
{
    std::fill(matrix, matrix + rows * 32, 0);
    std::fill(matrix + row * 32, matrix + row * 32 + 32, 1);
}

// Every stored setting away from its default, and three banks.
void Customise(YArp& arp)
{
    arp.GetEnabledParameter().Set(true);
    arp.GetStepsParameter().Value().Set(12);
    arp.GetRateParameter().Value().Set(7);
    arp.GetOctavesParameter().Value().Set(3);
    arp.GetNoteLengthParameter().Value().Set(0.6);
    arp.m_NoteLength8 = true;
    arp.GetShuffleParameter().Value().Set(1.5);
    arp.GetSequenceLengthParameter().Value().Set(7);
    arp.GetChannelParameter().Value().Set(5);
    arp.GetBankParameter().Value().Set(3);
    arp.GetTempoParameter().Value().Set(133.5);
    arp.GetHoldParameter().Set(true);
    arp.m_Monophonic = true;
    arp.m_IgnoreVelocity = false;
    arp.m_AutoReset = false;
    YArpBank& one = *arp.GetBank(1);
    SetRow(one.m_Matrix, 25, YArpBank::kChord);
    one.m_Matrix[3 * 32 + 5] = 1;
    SetRow(one.m_VelocityMatrix, 4, 2);
    SetRow(one.m_ProbabilityMatrix, 4, 1);
    YArpBank& three = arp.EnsureBank(3);
    SetRow(three.m_LengthMatrix, 4, 3);
    SetRow(three.m_OctaveMatrix, 5, 0);
    arp.EnsureBank(64);
}
}  // namespace

TEST(ArpStore, ANewArpeggiatorWritesOnlyItsRate)
{
    LearnInstance instance(true);
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    // Nothing of MIDI learn either: its defaults write nothing.
    EXPECT_EQ(root.FindSubItem(Name("Controllers")), nullptr);
    EXPECT_EQ(root.FindSubItem(Name("NoteControllers")), nullptr);
    YDataTreeNode* arp = root.FindSubItem(Name("Arp"));
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->m_Attributes.m_Count, 1);
    EXPECT_EQ(arp->m_SubItems.m_Count, 0);
    // The parameter starts at "1/8x"; the stored form's default is "1/16x".
    EXPECT_EQ(Attribute(*arp, "Rate").AsInt(), 2);
}

TEST(ArpStore, AnInstanceWithoutArpeggiatorWritesNoArpNode)
{
    LearnInstance instance(false);
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    EXPECT_EQ(root.FindSubItem(Name("Arp")), nullptr);
}

TEST(ArpStore, AnEmptyNodeLoadsTheStoredDefaults)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    Customise(arp);
    YDataTreeNode root(Name("Settings"));
    root.AddSubItem(Name("Arp"));
    Load(instance, root);
    EXPECT_FALSE(arp.GetEnabledParameter().Get());
    EXPECT_EQ(arp.GetStepsParameter().Value().Get(), 8);
    EXPECT_EQ(arp.GetRateParameter().Value().Get(), 4);
    EXPECT_EQ(arp.GetOctavesParameter().Value().Get(), 1);
    EXPECT_EQ(arp.GetNoteLengthParameter().Value().Get(), 1.0);
    EXPECT_FALSE(arp.m_NoteLength8);
    EXPECT_EQ(arp.GetShuffleParameter().Value().Get(), 0.0);
    EXPECT_EQ(arp.GetSequenceLengthParameter().Value().Get(), 32);
    EXPECT_EQ(arp.GetChannelParameter().Value().Get(), 0);
    EXPECT_EQ(arp.GetBankParameter().Value().Get(), 1);
    EXPECT_EQ(arp.GetTempoParameter().Value().Get(), 10.0);
    EXPECT_FALSE(arp.GetHoldParameter().Get());
    EXPECT_FALSE(arp.m_Monophonic);
    EXPECT_TRUE(arp.m_IgnoreVelocity);
    EXPECT_TRUE(arp.m_AutoReset);
    const YArpBank defaults;
    EXPECT_EQ(std::memcmp(arp.GetBank(1), &defaults, sizeof defaults), 0);
    for (int32_t b = 2; b <= YArp::kBankCount; ++b) EXPECT_FALSE(arp.HasBank(b)) << b;
}

TEST(ArpStore, WriteReadWriteGivesTheSameTree)
{
    LearnInstance first(true);
    Customise(*first.midi.GetArp());
    YDataTreeNode a(Name("Settings"));
    Save(first, a);

    LearnInstance second(true);
    Load(second, a);
    YDataTreeNode b(Name("Settings"));
    Save(second, b);
    EXPECT_EQ(SavedXML(a), SavedXML(b));

    YArp& arp = *second.midi.GetArp();
    EXPECT_TRUE(arp.GetEnabledParameter().Get());
    EXPECT_EQ(arp.GetRateParameter().Value().Get(), 7);
    EXPECT_NEAR(arp.GetTempoParameter().Value().Get(), 133.5, 1e-12);
    EXPECT_FALSE(arp.m_AutoReset);
    EXPECT_TRUE(arp.HasBank(3));
    EXPECT_TRUE(arp.HasBank(64));
    EXPECT_FALSE(arp.HasBank(2));
    EXPECT_EQ(std::memcmp(arp.GetBank(1), first.midi.GetArp()->GetBank(1), sizeof(YArpBank)), 0);
    EXPECT_EQ(std::memcmp(arp.GetBank(3), first.midi.GetArp()->GetBank(3), sizeof(YArpBank)), 0);
}

TEST(ArpStore, TheMatricesAreStoredAsTheirBytes)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    SetRow(arp.GetBank(1)->m_Matrix, 25, YArpBank::kDown);
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    YDataTreeNode* matrix = root.FindSubItem(Name("Arp"))->FindSubItem(Name("Matrix"));
    ASSERT_NE(matrix, nullptr);
    uint8_t bytes[801] = {};
    ASSERT_EQ(matrix->GetValueData(bytes, 801, true, 2), 800);
    for (int32_t i = 0; i < 800; ++i) EXPECT_EQ(bytes[i], i / 32 == YArpBank::kDown ? 1 : 0) << i;
    // The default matrices are not written.
    EXPECT_EQ(root.FindSubItem(Name("Arp"))->m_SubItems.m_Count, 1);
}

TEST(ArpStore, StoringFillsEmptyOctaveColumnsWithOctaveZero)
{
    LearnInstance instance(true);
    YArpBank& bank = *instance.midi.GetArp()->GetBank(1);
    bank.m_OctaveMatrix[2 * 32 + 9] = 0;  // column 9 without any octave
    bank.m_OctaveMatrix[0 * 32 + 4] = 1;  // column 4 also two octaves up
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    EXPECT_EQ(bank.m_OctaveMatrix[2 * 32 + 9], 1);
    EXPECT_NE(root.FindSubItem(Name("Arp"))->FindSubItem(Name("OctaveMatrix")), nullptr);

    // A matrix that is its default only after the fill is still written (it was not before).
    LearnInstance other(true);
    other.midi.GetArp()->GetBank(1)->m_OctaveMatrix[2 * 32 + 1] = 0;
    YDataTreeNode second(Name("Settings"));
    Save(other, second);
    EXPECT_TRUE(YArpBank::IsDefaultOctaveMatrix(other.midi.GetArp()->GetBank(1)->m_OctaveMatrix));
}

TEST(ArpStore, ADefaultBankThatExistsIsWrittenEmptyAndComesBack)
{
    LearnInstance instance(true);
    instance.midi.GetArp()->EnsureBank(7);
    YDataTreeNode root(Name("Settings"));
    Save(instance, root);
    YDataTreeNode* bank7 = root.FindSubItem(Name("Arp"))->FindSubItem(Name("Bank7"));
    ASSERT_NE(bank7, nullptr);
    EXPECT_EQ(bank7->m_SubItems.m_Count, 0);
    EXPECT_EQ(bank7->m_Attributes.m_Count, 0);

    LearnInstance loaded(true);
    loaded.midi.GetArp()->EnsureBank(9);  // loading drops banks that were not stored
    Load(loaded, root);
    EXPECT_TRUE(loaded.midi.GetArp()->HasBank(7));
    EXPECT_FALSE(loaded.midi.GetArp()->HasBank(9));
}

TEST(ArpStore, DamagedAndOutOfRangeValuesLoadSafely)
{
    struct Case
    {
        const char* key;
        int32_t stored;
        int32_t expected;
        YParameterInt& (YArp::*parameter)();
    };
    // Rate is clamped to its menu; the integers are clamped to their ranges, since Steps and Bank
    // index the matrices and the banks.
    const Case ints[] = {
        {"Steps", 100, 32, &YArp::GetStepsParameter},
        {"Steps", 0, 1, &YArp::GetStepsParameter},
        {"Octaves", 9, 5, &YArp::GetOctavesParameter},
        {"SequenceLength", -4, 1, &YArp::GetSequenceLengthParameter},
        {"Bank", 65, 64, &YArp::GetBankParameter},
        {"Bank", 0, 1, &YArp::GetBankParameter},
    };
    for (const Case& c : ints)
    {
        LearnInstance instance(true);
        YDataTreeNode root(Name("Settings"));
        YVariant v;
        v.SetInt(c.stored);
        root.AddSubItem(Name("Arp"))->SetAttribute(YHashedKey::FromText(YString::FromCString(c.key)), v);
        Load(instance, root);
        EXPECT_EQ((instance.midi.GetArp()->*c.parameter)().Value().Get(), c.expected) << c.key << " " << c.stored;
    }
    for (auto [stored, expected] : {std::pair{12, 9}, std::pair{-3, 0}, std::pair{6, 6}})
    {
        LearnInstance instance(true);
        YDataTreeNode root(Name("Settings"));
        YVariant v;
        v.SetInt(stored);
        root.AddSubItem(Name("Arp"))->SetAttribute(YHashedKey::FromLiteral("Rate"), v);
        Load(instance, root);
        EXPECT_EQ(instance.midi.GetArp()->GetRateParameter().Value().Get(), expected);
    }
}

TEST(ArpStore, ShortMatricesLoadAsTheirKindSays)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    YDataTreeNode root(Name("Settings"));
    YDataTreeNode* node = root.AddSubItem(Name("Arp"));
    uint8_t notes[640];
    std::fill(std::begin(notes), std::end(notes), 1);
    node->AddSubItem(Name("Matrix"))->SetValueData(notes, 640, false);
    uint8_t velocities[64] = {};
    node->AddSubItem(Name("VelocityMatrix"))->SetValueData(velocities, 64, false);
    uint8_t longLengths[129] = {};
    node->AddSubItem(Name("LengthMatrix"))->SetValueData(longLengths, 129, false);
    SetRow(arp.GetBank(1)->m_VelocityMatrix, 4, 3);
    Load(instance, root);
    const YArpBank& bank = *arp.GetBank(1);
    // A short note matrix keeps what it holds: rows 0..19 set, 20..24 clear.
    for (int32_t i = 0; i < 800; ++i) EXPECT_EQ(bank.m_Matrix[i], i < 640 ? 1 : 0) << i;
    // The others must be whole.
    EXPECT_TRUE(YArpBank::IsDefaultLevelMatrix(bank.m_VelocityMatrix));
    EXPECT_TRUE(YArpBank::IsDefaultLevelMatrix(bank.m_LengthMatrix));
}

TEST(ArpStore, ASelectedBankThatWasNotStoredAppearsAtTheNextBlock)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    YDataTreeNode root(Name("Settings"));
    YVariant v;
    v.SetInt(5);
    root.AddSubItem(Name("Arp"))->SetAttribute(YHashedKey::FromLiteral("Bank"), v);
    v.SetInt(1);
    root.FindSubItem(Name("Arp"))->SetAttribute(YHashedKey::FromLiteral("Enabled"), v);
    Load(instance, root);
    EXPECT_FALSE(arp.HasBank(5));
    instance.SetSampleRate(48000.0);
    instance.Setup();
    arp.Process(64);
    ASSERT_TRUE(arp.HasBank(5));
    const YArpBank defaults;
    EXPECT_EQ(std::memcmp(arp.GetBank(5), &defaults, sizeof defaults), 0);
}

TEST(ArpStore, TheInstanceStoreCarriesAssignmentsAndArpeggiatorTogether)
{
    LearnInstance first(true);
    first.Assign(2, "Mix", 74);
    Customise(*first.midi.GetArp());
    YDataTreeNode a(Name("Settings"));
    Save(first, a);
    ASSERT_NE(a.FindSubItem(Name("Controllers")), nullptr);
    ASSERT_NE(a.FindSubItem(Name("Arp")), nullptr);

    LearnInstance second(true);
    second.Assign(5, "Level", 1);  // dropped by the load: the tree has no such assignment
    Load(second, a);
    EXPECT_TRUE(second.learn.GetController(2).IsEnabled());
    EXPECT_EQ(second.learn.GetController(2).GetController(), 74);
    EXPECT_FALSE(second.learn.GetController(5).IsEnabled());
    YDataTreeNode b(Name("Settings"));
    Save(second, b);
    EXPECT_EQ(SavedXML(a), SavedXML(b));
}
}  // namespace arp_store_test
