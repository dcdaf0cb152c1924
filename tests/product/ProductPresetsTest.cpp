// The product's presets, A/B comparison and oversampling choice, and what its stored state keeps
// of them. The documents and data folders point into a temporary folder for the whole program.
#include "ProductTestSupport.h"

#include "core/YMemoryStream.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YVelmora.h"
#include "plugin/YHostStateChunk.h"
#include "support/TempUserFolders.h"
#include "support/TreeText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace product_presets_test
{
using namespace product_test;
namespace fs = std::filesystem;

namespace
{
std::string PresetRoot() { return TempUserRoot() + "/home/Documents/Brackenfold/Sirelo"; }

class ProductPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::error_code ignored;
        fs::remove_all(TempUserRoot() + "/home/Documents", ignored);
    }
};

// The product's stored state as XML text (the form a reader can compare and show).
std::string StoredTree(CustomPlugin& p)
{
    YDataTreeNode root(YString("Sirelosettings"));
    p.Store(YStoreContext{YStoreContext::kStore, &root});
    return SavedXML(root);
}

std::vector<uint8_t> SaveState(CustomPlugin& p)
{
    YMemoryStream stream;
    YHostStateChunk::SaveSettings(p, p, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Sets a public macro control as a host does (its row is its index) and lets the blocks carry it.
void HostSets(CustomPlugin& p, int32_t number, double value)
{
    p.QueueHostAutomation(0, number - 1, value);
    Settle(p, 4096);
}

double Macro(CustomPlugin& p, int32_t number) { return p.GetMultiParameterAt(number - 1).m_Value.Value().Get(); }

YVelmora& Corrector(CustomPlugin& p) { return dynamic_cast<YVelmora&>(*Slot(p, "Velmora 1").GetPlugin()); }
}  // namespace

TEST_F(ProductPresets, APresetSavedFromTheProductGivesAFreshInstanceTheSameSettings)
{
    // Each instance's state is taken once at its start, as hosts do: from then on both A/B slots
    // hold values, and the inactive slot B keeps what the instance started with.
    auto p = MakeProduct();
    StoredTree(*p);
    HostSets(*p, 4, 0.0);  // tune-in off
    HostSets(*p, 5, 0.8);  // depth
    HostSets(*p, 6, 0.25); // speed
    // A banked control on one of its steps (a preset keeps such a control on its steps).
    HostSets(*p, 13, 1.0);
    p->SavePreset(YString("Leads"), YString("Bright"), YString());
    EXPECT_TRUE(fs::is_regular_file(PresetRoot() + "/Leads/Bright.preset"));

    auto fresh = MakeProduct();
    fresh->GetCurrentPresetFolder(YString()) = YString("Leads");
    fresh->GetCurrentPresetName(YString()) = YString("Bright");
    ASSERT_NE(StoredTree(*fresh), StoredTree(*p));

    auto q = MakeProduct();
    StoredTree(*q);
    q->GetCurrentPresetFolder(YString()) = YString("Leads");
    q->GetCurrentPresetName(YString()) = YString("Bright");
    q->LoadPreset(YString());
    Settle(*q, 4096);
    EXPECT_EQ(StoredTree(*q), StoredTree(*p));
    // The values reached the chain, not only the macro controls.
    EXPECT_NEAR(Corrector(*q).m_Depth.Value().Get(), 0.8, 1e-9);
    EXPECT_NEAR(Corrector(*q).m_Speed.Value().Get(), 0.25, 1e-9);
    EXPECT_FALSE(Slot(*q, "Velmora 1").GetEnabled().Get());
}

TEST_F(ProductPresets, SteppingLoadsTheNextPresetFile)
{
    auto p = MakeProduct();
    HostSets(*p, 5, 0.1);
    p->SavePreset(YString(), YString("a"), YString());
    HostSets(*p, 5, 0.9);
    p->SavePreset(YString(), YString("b"), YString());
    p->StepPreset(1, YString());  // after b comes a
    EXPECT_EQ(Utf8(p->GetCurrentPresetName(YString())), "a");
    EXPECT_NEAR(Macro(*p, 5), 0.1, 1e-9);
    p->StepPreset(1, YString());
    EXPECT_NEAR(Macro(*p, 5), 0.9, 1e-9);
}

TEST_F(ProductPresets, ABSwitchesAndCopiesThroughTheProduct)
{
    auto p = MakeProduct();
    YCustomPluginState& state = *p->GetCustomState();
    HostSets(*p, 5, 0.8);

    // The first toggle: both slots hold the values, nothing audible changes, B shows on.
    p->ToggleAB();
    EXPECT_EQ(state.GetActiveSlot(), 1);
    EXPECT_EQ(state.GetASwitch().Get(), 0);
    EXPECT_EQ(state.GetBSwitch().Get(), 1);
    EXPECT_NEAR(Macro(*p, 5), 0.8, 1e-9);

    // A change in B, then back to A and again to B.
    HostSets(*p, 5, 0.3);
    p->ToggleAB();
    EXPECT_EQ(state.GetASwitch().Get(), 1);
    EXPECT_NEAR(Macro(*p, 5), 0.8, 1e-9);
    EXPECT_NEAR(Corrector(*p).m_Depth.Value().Get(), 0.8, 1e-9);
    p->ToggleAB();
    EXPECT_NEAR(Macro(*p, 5), 0.3, 1e-9);
    EXPECT_NEAR(Corrector(*p).m_Depth.Value().Get(), 0.3, 1e-9);

    // Copy while B is active: A takes B's values and B's current preset; B stays active.
    p->GetCurrentPresetName(YString()) = YString("Verse");
    p->CopyABSlot();
    EXPECT_EQ(state.GetActiveSlot(), 1);
    EXPECT_EQ(Utf8(state.CurrentName(0, 0)), "Verse");
    p->ToggleAB();
    EXPECT_NEAR(Macro(*p, 5), 0.3, 1e-9);
    EXPECT_EQ(Utf8(p->GetCurrentPresetName(YString())), "Verse");
}

TEST_F(ProductPresets, TheStoredStateKeepsTheActiveSlotAndBothSlotsValues)
{
    auto p = MakeProduct();
    HostSets(*p, 5, 0.8);
    p->ToggleAB();
    HostSets(*p, 5, 0.3);
    p->GetCurrentPresetName(YString()) = YString("Chorus");
    const std::vector<uint8_t> first = SaveState(*p);

    auto q = MakeProduct();
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*q, *q, first.data(), int64_t(first.size())));
    EXPECT_EQ(q->GetCustomState()->GetActiveSlot(), 1);
    EXPECT_EQ(q->GetCustomState()->GetBSwitch().Get(), 1);
    EXPECT_NEAR(Macro(*q, 5), 0.3, 1e-9);
    EXPECT_EQ(Utf8(q->GetCurrentPresetName(YString())), "Chorus");
    EXPECT_EQ(SaveState(*q), first);
    q->ToggleAB();
    EXPECT_NEAR(Macro(*q, 5), 0.8, 1e-9);
    EXPECT_EQ(Utf8(q->GetCurrentPresetName(YString())), "INIT");
}

TEST_F(ProductPresets, TheOversamplingChoiceBecomesTheProductsFactor)
{
    auto p = MakeProduct();
    YValuePowerOfTwo& choice = p->GetCustomState()->GetOversamplingChoice();
    // The description allows factors up to 4: the choices 0 to 2.
    EXPECT_EQ(choice.m_Max, 2);
    for (int32_t c : {2, 1, 0})
    {
        choice.Set(c);
        p->ApplyOversamplingChoice(true);
        EXPECT_EQ(YAudioPlugin::kOversamplingFactors[p->GetOversamplingIndex()], 1 << c) << c;
    }

    // Through the stored state: the choice is kept within its range.
    struct Case
    {
        const char* stored;
        int32_t factor;
    };
    for (const Case& c : {Case{"1", 2}, Case{"2", 4}, Case{"9", 4}, Case{nullptr, 1}})
    {
        YDataTreeNode root(YString("Sirelosettings"));
        if (c.stored)
        {
            YVariant v;
            v.SetText(YString::FromCString(c.stored));
            root.SetAttribute(YHashedKey::FromLiteral("Oversampling"), v);
        }
        p->Store(YStoreContext{0, &root});
        EXPECT_EQ(YAudioPlugin::kOversamplingFactors[p->GetOversamplingIndex()], c.factor) << (c.stored ? c.stored : "none");
    }

    choice.Set(1);
    const std::string stored = StoredTree(*p);
    EXPECT_NE(stored.find("Oversampling=\"1\""), std::string::npos) << stored;
    EXPECT_EQ(YAudioPlugin::kOversamplingFactors[p->GetOversamplingIndex()], 2);
}

TEST_F(ProductPresets, ARicherHostStateRoundTripsByteForByte)
{
    auto p = MakeProduct();
    HostSets(*p, 5, 0.8);
    p->ToggleAB();
    HostSets(*p, 6, 0.6);
    p->GetCustomState()->GetOversamplingChoice().Set(2);
    p->GetCurrentPresetFolder(YString()) = YString("Leads");
    p->GetCurrentPresetName(YString()) = YString("Bright");
    p->SetBypass(true);
    const std::vector<uint8_t> first = SaveState(*p);

    auto q = MakeProduct();
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*q, *q, first.data(), int64_t(first.size())));
    EXPECT_TRUE(q->IsBypassed());
    EXPECT_EQ(YAudioPlugin::kOversamplingFactors[q->GetOversamplingIndex()], 4);
    const std::vector<uint8_t> second = SaveState(*q);
    EXPECT_EQ(second, first);
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*q, *q, second.data(), int64_t(second.size())));
    EXPECT_EQ(SaveState(*q), first);
}

TEST_F(ProductPresets, AnUnreadableSlotFallsBackToDefaultsAndTheRestStillRestores)
{
    auto p = MakeProduct();
    YDataTreeNode root(YString("Sirelosettings"));
    YVariant one;
    one.SetText(YString("1"));
    root.SetAttribute(YHashedKey::FromLiteral("AB"), one);
    root.AddSubItem(YString("a"))->m_Value.SetInt(5);  // no buffer at all
    const std::vector<double> b(32, 0.25);
    root.AddSubItem(YString("b"))->SetValueData(b.data(), int64_t(b.size() * 8), true);
    p->Store(YStoreContext{0, &root});

    YCustomPluginState& state = *p->GetCustomState();
    EXPECT_EQ(state.GetActiveSlot(), 1);
    EXPECT_TRUE(state.AreSlotsFilled());
    EXPECT_NEAR(Macro(*p, 5), 0.25, 1e-12);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(state.GetSlotValues(0)[i], p->GetMultiParameterAt(i).m_Value.Value().GetDefault()) << i;
}

// A preset saved by the product as main built it before the one route of host automation (macro
// controls 4, 5, 6, 7, 9, 13 and 19 set by the host) loads into today's product as the same
// automation gives it, and saving it again writes the same bytes.
TEST_F(ProductPresets, APresetSavedByAnEarlierBuildLoadsUnchanged)
{
    std::ifstream file("tests/product/data/preset-saved-by-main.preset", std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(stored.empty());
    fs::create_directories(PresetRoot() + "/Old");
    std::ofstream(PresetRoot() + "/Old/Main.preset", std::ios::binary) << stored;

    auto loaded = MakeProduct();
    StoredTree(*loaded);
    loaded->GetCurrentPresetFolder(YString()) = YString("Old");
    loaded->GetCurrentPresetName(YString()) = YString("Main");
    loaded->LoadPreset(YString());
    Settle(*loaded, 4096);

    auto automated = MakeProduct();
    StoredTree(*automated);
    const std::pair<int32_t, double> values[] = {{4, 0.0}, {5, 0.8}, {6, 0.25}, {7, 0.75}, {9, 1.0}, {13, 1.0}, {19, 0.3}};
    for (const auto& [number, value] : values) HostSets(*automated, number, value);
    automated->GetCurrentPresetFolder(YString()) = YString("Old");
    automated->GetCurrentPresetName(YString()) = YString("Main");
    EXPECT_EQ(StoredTree(*loaded), StoredTree(*automated));
    EXPECT_FALSE(Slot(*loaded, "Velmora 1").IsActiveInPlan());
    EXPECT_NEAR(Corrector(*loaded).m_Depth.Value().Get(), 0.8, 1e-9);

    loaded->SavePreset(YString("Old"), YString("Again"), YString());
    std::ifstream again(PresetRoot() + "/Old/Again.preset", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), stored);
}
}  // namespace product_presets_test
