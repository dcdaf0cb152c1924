// The product's built-in chain and macro controls as a host finds them after creation.
#include "ProductTestSupport.h"

#include "engine/YCustomPluginState.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "modules/YVelmora.h"

namespace product_chain_test
{
using namespace product_test;

namespace
{
struct SlotRow
{
    int row, column;
    const char* name;
    bool enabled;
};
const SlotRow kTopLevel[] = {
    {0, 0, "Volume & Panorama 1", true}, {4, 0, "Value", false},        {5, 0, "Late", true},
    {0, 1, "Equalizer 1", true},         {5, 1, "SV Late", false},      {0, 2, "Velmora 1", true},
    {5, 2, "KF Late", false},            {0, 3, "Harmonizer 1", true},  {5, 3, "In meter", true},
    {1, 4, "Harmonizer 2", false},       {1, 5, "Unison 1", false},     {0, 6, "Mixer 1", false},
    {0, 7, "Brisvane 1", false},         {0, 8, "Distortion 1", false}, {1, 9, "Modular 1", false},
    {1, 10, "Delay duck", false},        {0, 11, "Delay mix", false},   {1, 12, "Halvern 1", false},
    {1, 13, "Reverb duck", false},       {0, 14, "Reverb mix", false},  {0, 15, "Volume & Panorama 2", true},
};
}  // namespace

TEST(ProductChain, TopLevelCellsHoldTheNamedSlotsAndTheDefaultOnesAreOn)
{
    auto p = MakeProduct();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetEffectCount(), int32_t(std::size(kTopLevel)) + 0);
    for (const SlotRow& s : kTopLevel)
    {
        YAudioPluginModular::Processor* slot = p->GetSlot({s.row, s.column});
        ASSERT_NE(slot, nullptr) << s.name;
        EXPECT_EQ(Utf8(slot->GetFullName()), s.name);
        EXPECT_EQ(slot->GetEnabled().Get(), s.enabled) << s.name;
    }
    // The pitch corrector is the real module, with the settings the chain gives it.
    auto* velmora = dynamic_cast<YVelmora*>(Slot(*p, "Velmora 1").GetPlugin());
    ASSERT_NE(velmora, nullptr);
    EXPECT_NEAR(velmora->m_Speed.Value().Get(), 0.496, 1e-9);
    EXPECT_NEAR(velmora->m_Stabilization.GetNormalized(), 0.5, 1e-9);
    for (int k = 0; k < 12; ++k) EXPECT_TRUE(velmora->IsNoteEnabled(k)) << k;
}

TEST(ProductChain, TheNestedModularSlotHoldsItsSevenSlots)
{
    auto p = MakeProduct();
    auto* nested = dynamic_cast<YAudioPluginModular*>(Slot(*p, "Modular 1").GetPlugin());
    ASSERT_NE(nested, nullptr);
    const char* names[] = {"Delay 1", "Feedback 1", "BandPass 1", "Vibrato 1", "Volume & Panorama 1", "Convolution 1",
                           "Saturator 1"};
    ASSERT_EQ(nested->GetEffectCount(), 7);
    for (int k = 0; k < 7; ++k)
    {
        YAudioPluginModular::Processor* slot = nested->GetSlot({0, 2 * k + 1});
        ASSERT_NE(slot, nullptr) << names[k];
        EXPECT_EQ(Utf8(slot->GetFullName()), names[k]);
    }
    EXPECT_EQ(nested->GetSlot({0, 9})->GetRouting().FeedbackChannel, 0);
}

TEST(ProductMacros, ThirtyFourWithTheirNamesAndModes)
{
    auto p = MakeProduct();
    ASSERT_EQ(p->GetMultiParameterCountInUse(), 34);
    struct Expect
    {
        int n;
        const char* name;
        int mode;
    };
    const Expect rows[] = {{1, "Input", 0},          {4, "Tune in ON", 0},   {7, "Transpose", 3},
                           {10, "Key", 3},            {11, "Second voice ON", 3}, {30, "LowPass", 1},
                           {32, "Key follow", 1},     {33, "Input Meter", 4}, {34, "Meter Output", 4}};
    for (const Expect& e : rows)
    {
        YMultiParameter& mp = p->GetMultiParameterAt(e.n - 1);
        EXPECT_EQ(Utf8(mp.m_Name), e.name) << e.n;
        EXPECT_EQ(mp.m_Mode, e.mode) << e.n;
    }
    EXPECT_EQ(p->GetMultiParameterAt(9).m_BankCount, 25);
    EXPECT_EQ(Utf8(p->GetMultiParameterAt(9).m_BankNames[9]), "E  Maj");
    EXPECT_EQ(Utf8(p->GetMultiParameterAt(0).m_Info), "<name>Input</name> controls the input gain");
    EXPECT_TRUE(p->GetMultiParameterAt(33).m_Info.IsEmpty());
}

TEST(ProductMacros, EveryTargetResolvesExactlyAndNothingIsReplaced)
{
    auto p = MakeProduct();
    EXPECT_TRUE(p->GetControls().GetReplacementLog().empty())
        << Utf8(p->GetControls().GetReplacementLog().front());
    for (int32_t i = 0; i < 34; ++i)
    {
        YMultiParameter& mp = p->GetMultiParameterAt(i);
        for (int32_t k = 0; k < mp.GetTargetCount(); ++k)
        {
            YMultiParameterTarget& t = *mp.GetTarget(k);
            EXPECT_EQ(p->GetControls().FindExact(t.GetTargetName()), t.GetTargetIndex())
                << "macro " << i + 1 << " target " << k + 1 << " " << Utf8(t.GetTargetName());
            EXPECT_GE(t.GetTargetIndex(), 0);
        }
    }
}

TEST(ProductMacros, TheHostSeesThePublicMacrosAndBypassAndTheTableIsBuiltOnce)
{
    auto p = MakeProduct();
    EXPECT_EQ(p->GetControls().GetBuildCount(), 1);
    YHostParameterTable& table = p->GetHostParameterTable();
    ASSERT_EQ(table.GetHostParameterCount(), 32);
    for (int32_t row = 0; row < 32; ++row)
        EXPECT_EQ(table.GetParameter(row), &p->GetMultiParameterAt(row).m_Value) << row;

    // Through the VST 3 adapter: automatable parameters are the 32 macros and the bypass.
    // Made with one reference, as the factory hands it out.
    auto* adapter = new YAudioPluginVST3Adapter(CreatePluginInstance(EntryDescriptor()));
    ASSERT_EQ(adapter->initialize(nullptr), Steinberg::kResultOk);
    int automatable = 0, bypass = 0;
    for (int32_t i = 0; i < adapter->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        adapter->getParameterInfo(i, info);
        if (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) ++automatable;
        if (info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) ++bypass;
    }
    EXPECT_EQ(automatable, 33);
    EXPECT_EQ(bypass, 1);
    auto* inner = dynamic_cast<CustomPlugin*>(adapter->GetPlugin());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetControls().GetBuildCount(), 1);
    adapter->terminate();
    adapter->release();
}
}  // namespace product_chain_test
