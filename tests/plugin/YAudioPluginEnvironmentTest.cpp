// The environment record every instance shares: the note-frequency table, the drift settings that
// parameter modulation reads through the instance, and inner instances reading their outer's.
#include "PluginTestFixtures.h"

#include "parameters/YParameterModulation.h"
#include "plugin/YAudioPluginEnvironment.h"
#include "plugin/YPluginModulationHost.h"
#include "support/TreeText.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

namespace audio_plugin_environment_test
{
using namespace plugin_test;

TEST(YAudioPluginEnvironment, EqualTemperamentFromA440)
{
    const YTuningTable& table = YAudioPluginEnvironment::Default.m_NoteFrequencies;
    EXPECT_FALSE(table.m_CustomTuning);
    // Every A is exact; the other values are 440 * 2^((n - 69) / 12) as Python computes it.
    struct Case
    {
        int32_t note;
        double hz;
    } cases[] = {
        {9, 13.75},    {21, 27.5},   {33, 55.0},  {45, 110.0},          {57, 220.0},
        {69, 440.0},   {81, 880.0},  {93, 1760.0}, {105, 3520.0},       {117, 7040.0},
        {0, 8.175798915643707}, {60, 261.6255653005986}, {127, 12543.853951415975},
    };
    for (const Case& c : cases) EXPECT_EQ(table.m_Frequencies[c.note], c.hz) << c.note;
    for (int32_t n = 1; n < YTuningTable::kNoteCount; ++n)
        EXPECT_GT(table.m_Frequencies[n], table.m_Frequencies[n - 1]) << n;
}

TEST(YAudioPluginEnvironment, InstancesReadTheDefaultRecordWithDriftOff)
{
    const YAudioPluginEnvironment& e = YAudioPluginEnvironment::Default;
    EXPECT_FALSE(e.m_DriftEnabled);
    EXPECT_EQ(e.m_DriftAmount, 0.5);
    EXPECT_EQ(e.m_DriftSpeed, 0.0);
    EXPECT_EQ(e.m_ControlInterval, 16);

    YAudioPluginDescriptor d;
    GainPlugin outer(d), inner(d);
    EXPECT_EQ(&outer.GetEnvironment(), &e);
    outer.AttachInner(&inner, false);
    EXPECT_EQ(&inner.GetEnvironment(), &outer.GetEnvironment());

    // A parameter with full drift depth still gets no drift: the environment has it off.
    YModulationHost::DriftSettings drift = outer.GetModulationHost().GetDriftSettings();
    EXPECT_FALSE(drift.m_Enabled);
    EXPECT_EQ(drift.m_Amount, 0.5);
    YParameterDouble p;
    p.Register(&outer, YString("P"), YString("P"), YString());
    p.EnableModulation(&outer.GetModulationHost());
    p.GetModulationBlock()->SetAnalogDriftDefault(1.0);
    EXPECT_FALSE(p.GetModulationBlock()->IsActive());
}
TEST(YAudioPluginEnvironment, TheDefaultTuningReferenceSelectsOwnTables)
{
    EXPECT_EQ(YAudioPluginEnvironment::Default.m_TuningReference, 0u);
}

// A custom table: every note a quarter tone above equal temperament.
YTuningTable QuarterToneUp()
{
    YTuningTable table = YTuningTable::EqualTemperament();
    for (double& f : table.m_Frequencies) f *= 1.0293022366434920;
    table.m_CustomTuning = true;
    return table;
}

void StoreTable(YTuningTable& table, YDataTreeNode& node, bool storing)
{
    YStoreContext context;
    context.m_Flags = storing ? YStoreContext::kStore : 0;
    context.m_Node = &node;
    table.Store(context);
}

TEST(YTuningTable, CustomTableTravelsThroughXML)
{
    YTuningTable custom = QuarterToneUp();
    YDataTreeNode saved{YString("Tuning")};
    StoreTable(custom, saved, true);
    const std::string xml = SavedXML(saved);
    EXPECT_NE(xml.find("Custom"), std::string::npos) << xml;

    YDataTreeNode loaded{YString("Tuning")};
    LoadXML(loaded, xml);
    YTuningTable table = YTuningTable::EqualTemperament();
    StoreTable(table, loaded, false);
    EXPECT_TRUE(table.m_CustomTuning);
    for (int32_t n = 0; n < YTuningTable::kNoteCount; ++n) EXPECT_EQ(table.m_Frequencies[n], custom.m_Frequencies[n]) << n;

    // Equal temperament writes nothing, and a node without "Custom" gives equal temperament back.
    YTuningTable plain = YTuningTable::EqualTemperament();
    YDataTreeNode empty{YString("Tuning")};
    StoreTable(plain, empty, true);
    EXPECT_EQ(SavedXML(empty).find("Custom"), std::string::npos);
    StoreTable(table, empty, false);
    EXPECT_FALSE(table.m_CustomTuning);
    EXPECT_EQ(table.m_Frequencies[60], YTuningTable::EqualTemperament().m_Frequencies[60]);
}

TEST(YTuningTable, DamagedBlocksAreRefusedAndTheTableKept)
{
    const YTuningTable good = QuarterToneUp();
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        int32_t bytes;      // block size
        int32_t note;       // the note to spoil, or -1
        double frequency;
    } cases[] = {
        {"short block", 1016, -1, 0.0},  {"long block", 1032, -1, 0.0},   {"empty block", 0, -1, 0.0},
        {"not a number", 1024, 5, nan},  {"infinite", 1024, 127, INFINITY}, {"zero", 1024, 0, 0.0},
        {"negative", 1024, 64, -440.0},
    };
    for (const Case& c : cases)
    {
        double block[132];
        for (int32_t i = 0; i < 132; ++i) block[i] = 1000.0 + i;
        if (c.note >= 0) block[c.note] = c.frequency;
        YDataTreeNode node{YString("Tuning")};
        YVariant on;
        on.SetBool(true);
        node.SetAttribute(YHashedKey::FromText(YString("Custom")), on);
        node.SetValueData(block, c.bytes, false);
        YTuningTable table = good;
        StoreTable(table, node, false);
        EXPECT_TRUE(table.m_CustomTuning) << c.what;
        for (int32_t n = 0; n < YTuningTable::kNoteCount; ++n)
            ASSERT_EQ(table.m_Frequencies[n], good.m_Frequencies[n]) << c.what << " note " << n;
    }
}
}  // namespace audio_plugin_environment_test
