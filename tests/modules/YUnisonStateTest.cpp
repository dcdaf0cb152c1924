// The unison module's stored state beyond its parameters: the custom scale, the voicing sets'
// counts (none stored for full sets, damaged counts clamped), the older "Voice" layout, the
// harmonizer's tuning table, and a store that survives XML unchanged.
#include "ModuleTestHost.h"
#include "UnisonTestRig.h"
#include "support/TreeText.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

#include <string>

namespace unison_state_test
{
using namespace unison_test_rig;
using module_test_host::SetStoredAttribute;
using module_test_host::StoreModule;

std::string Stored(YS_UnisonPlugin& u)
{
    YDataTreeNode node{Text("Unison")};
    StoreModule(u, node, true);
    return SavedXML(node);
}

void Load(YS_UnisonPlugin& u, const std::string& xml)
{
    YDataTreeNode node{Text("Unison")};
    LoadXML(node, xml);
    StoreModule(u, node, false);
}

bool HasKey(const std::string& xml, const std::string& key) { return xml.find(" " + key + "=") != std::string::npos; }

TEST(UnisonState, FullSetsStoreNoCount)
{
    UnisonRig a;
    YUnisonHarmonizer& h = a.unison.GetHarmonizer();
    const std::string defaults = Stored(a.unison);
    // The default counts 1..7, 3, 5, 5 are written; sets 8 and 12 hold eight entries.
    for (int32_t i : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
        EXPECT_TRUE(HasKey(defaults, "VSCount" + std::to_string(i))) << i;
    for (int32_t i : {8, 12}) EXPECT_FALSE(HasKey(defaults, "VSCount" + std::to_string(i))) << i;

    for (int32_t s = 0; s < YUnisonHarmonizer::kSetCount; ++s) h.GetSet(s).count = 8;
    const std::string full = Stored(a.unison);
    EXPECT_EQ(full.find("VSCount"), std::string::npos);
    UnisonRig b;
    Load(b.unison, full);
    for (int32_t s = 0; s < YUnisonHarmonizer::kSetCount; ++s)
        EXPECT_EQ(b.unison.GetHarmonizer().GetSet(s).count, 8) << s;
}

TEST(UnisonState, StoredCountsOutsideOneToEightAreClamped)
{
    UnisonRig rig;
    YDataTreeNode node{Text("Unison")};
    StoreModule(rig.unison, node, true);
    const struct
    {
        const char* key;
        int32_t stored, loaded;
    } cases[] = {{"VSCount1", 0, 1}, {"VSCount2", 99, 8}, {"VSCount3", -5, 1}, {"VSCount4", 6, 6}, {"VSCount9", 1, 1}};
    for (const auto& c : cases) SetStoredAttribute(node, c.key, c.stored);
    SetStoredAttribute(node, "VSCount5", "2147483648");
    UnisonRig loaded;
    StoreModule(loaded.unison, node, false);
    const YUnisonHarmonizer& h = loaded.unison.GetHarmonizer();
    EXPECT_EQ(h.GetSet(0).count, 1);
    EXPECT_EQ(h.GetSet(1).count, 8);
    EXPECT_EQ(h.GetSet(2).count, 1);
    EXPECT_EQ(h.GetSet(3).count, 6);
    EXPECT_EQ(h.GetSet(8).count, 1);
    EXPECT_GE(h.GetSet(4).count, 1);
    EXPECT_LE(h.GetSet(4).count, 8);
    // Frames run with every count in range.
    std::vector<Signal> spectra(2, Signal(2048, 5.0f));
    std::vector<float*> p = {spectra[0].data(), spectra[1].data()};
    loaded.unison.GetHarmonizer().m_Panel.Set(true);
    for (int32_t set = 1; set <= 12; ++set)
    {
        loaded.unison.GetHarmonizer().m_Voicing.Value().Set(set);
        loaded.unison.ProcessFrame(p.data(), p.data(), 2048);
    }
}

TEST(UnisonState, OlderVoiceLayoutLoads)
{
    UnisonRig rig;
    YDataTreeNode node{Text("Unison")};
    StoreModule(rig.unison, node, true);
    for (int32_t j = 1; j <= 12; ++j)
    {
        YDataTreeNode* voice = node.AddSubItem(Text(("Voice" + std::to_string(j)).c_str()));
        for (int32_t k = 0; k < 8; ++k) SetStoredAttribute(*voice, ("V" + std::to_string(k)).c_str(), j - k);
    }
    // Set 1's texts: out of range, trailing letters, empty, a "value" sub-item, missing.
    YDataTreeNode* first = node.FindSubItem(Text("Voice1"));
    SetStoredAttribute(*first, "V0", 20);
    SetStoredAttribute(*first, "V1", -30);
    SetStoredAttribute(*first, "V2", "7abc");
    SetStoredAttribute(*first, "V3", "");
    SetStoredAttribute(*first->AddSubItem(Text("V4")), "value", "-4");
    SetStoredAttribute(*first, "V4", "9");
    UnisonRig loaded;
    for (int32_t s = 0; s < 12; ++s) loaded.unison.GetHarmonizer().GetSet(s).levels[3].Value().Set(0.25);
    StoreModule(loaded.unison, node, false);
    const YUnisonHarmonizer& h = loaded.unison.GetHarmonizer();
    const int32_t set1[8] = {12, -12, 7, 0, -4, 1 - 5, 1 - 6, 1 - 7};
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(h.GetSet(0).intervals[k].Value().Get(), set1[k]) << k;
    for (int32_t j = 2; j <= 12; ++j)
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_EQ(h.GetSet(j - 1).intervals[k].Value().Get(), std::clamp(j - k, -12, 12)) << j << " " << k;
    for (int32_t s = 0; s < 12; ++s) EXPECT_EQ(h.GetSet(s).levels[3].Value().Get(), 1.0) << s;
    // The counts come from "VSCount" as stored, not from the older items.
    for (int32_t s = 0; s < 12; ++s) EXPECT_EQ(h.GetSet(s).count, rig.unison.GetHarmonizer().GetSet(s).count) << s;
}

TEST(UnisonState, StoreThroughXMLAndBackIsIdentical)
{
    UnisonRig a;
    YS_UnisonPlugin& u = a.unison;
    YUnisonHarmonizer& h = u.GetHarmonizer();
    Set(u.m_Voices, 12.25);
    Set(u.m_DelayTime, 0.2);
    u.m_ProcessDry.Set(true);
    h.m_Panel.Set(true);
    h.m_Type.Value().Set(YUnisonHarmonizer::kCustom);
    const uint8_t custom[12] = {1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1};
    for (int32_t i = 0; i < 12; ++i) h.SetActiveScaleFlag(i, custom[i]);
    h.GetSet(3).count = 2;
    h.GetSet(11).count = 7;
    h.GetSet(5).intervals[2].Value().Set(-7);
    YTuningTable& tuning = h.GetTuning();
    for (int32_t n = 0; n < YTuningTable::kNoteCount; ++n) tuning.m_Frequencies[n] *= 1.01;
    tuning.m_CustomTuning = true;

    const std::string first = Stored(u);
    UnisonRig b;
    Load(b.unison, first);
    EXPECT_EQ(Stored(b.unison), first);
    const YUnisonHarmonizer& g = b.unison.GetHarmonizer();
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(g.GetActiveScale()[i] != 0, custom[i] != 0) << i;
    EXPECT_EQ(g.GetSet(3).count, 2);
    EXPECT_EQ(g.GetSet(11).count, 7);
    EXPECT_EQ(g.GetSet(5).intervals[2].Value().Get(), -7);
    EXPECT_TRUE(g.GetTuning().m_CustomTuning);
    EXPECT_EQ(g.GetTuning().m_Frequencies[69], 440.0 * 1.01);
    EXPECT_TRUE(b.unison.m_ProcessDry.Get());
    EXPECT_NEAR(b.unison.m_Voices.Value().Get(), 12.25, 1e-12);
}

TEST(UnisonState, DamagedTuningBlockKeepsTheTable)
{
    UnisonRig rig;
    YDataTreeNode node{Text("Unison")};
    StoreModule(rig.unison, node, true);
    YDataTreeNode* tuning = node.GetOrAddSubItem(Text("Tuning"));
    SetStoredAttribute(*tuning, "Custom", 1);
    double block[128];
    for (int32_t n = 0; n < 128; ++n) block[n] = 100.0 + n;
    block[40] = -1.0;
    tuning->SetValueData(block, sizeof block, false);
    UnisonRig loaded;
    StoreModule(loaded.unison, node, false);
    const YTuningTable& t = loaded.unison.GetHarmonizer().GetTuning();
    EXPECT_FALSE(t.m_CustomTuning);
    EXPECT_EQ(t.m_Frequencies[69], 440.0);
    EXPECT_EQ(t.m_Frequencies[40], YTuningTable::EqualTemperament().m_Frequencies[40]);
}
}  // namespace unison_state_test
