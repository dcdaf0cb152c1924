// Processor slots: creation by type with unique names, look-up by name, bus assignment, banks,
// meters, the stand-in module, and tear-down of an engine that holds slots and nested engines.
#include "EngineTestSupport.h"

#include "core/YException.h"
#include "engine/YPassThroughModule.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace processor_slot_test
{
using namespace engine_test;
using Cell = YAudioPluginModular::Cell;

namespace
{
class Slots : public ::testing::Test
{
protected:
    void SetUp() override { engine.Initialize(); }
    YAudioPluginModular::Processor& Make(Cell cell, const char* type) { return engine.CreateProcessor(cell, engine.Type(type)); }

    ProbeEngine engine{Descriptor()};
};
}  // namespace

TEST_F(Slots, GridFollowsTheBusCount)
{
    EXPECT_EQ(engine.GetRowCount(), 6);
    EXPECT_EQ(engine.GetColumnCount(), 16);
    EXPECT_EQ(engine.GetOutputEnabledCount(), 6);
    EXPECT_TRUE(engine.IsOutputEnabled(5));
    EXPECT_EQ(engine.GetSlot({0, 0}), nullptr);
    EXPECT_THROW(Make({6, 0}, "Delay"), YException);
    EXPECT_THROW(Make({0, 16}, "Delay"), YException);
}

TEST_F(Slots, UniqueNamesAndFindProcessor)
{
    auto& first = Make({0, 0}, "Delay");
    EXPECT_EQ(Utf8(first.GetFullName()), "Delay 1");
    EXPECT_EQ(Utf8(first.GetId()), "Delay");
    EXPECT_EQ(Utf8(first.GetName()), "Delay");
    EXPECT_EQ(engine.GetSlot({0, 0}), &first);
    auto& second = Make({0, 1}, "delay");
    EXPECT_EQ(Utf8(second.GetFullName()), "Delay 2");
    EXPECT_EQ(Utf8(Make({1, 0}, "VolPan").GetFullName()), "Volume & Panorama 1");
    // Names taken in any case count: the next one is 3.
    EXPECT_EQ(Utf8(engine.MakeUniqueName(YString("DELAY"))), "DELAY 3");
    EXPECT_EQ(Utf8(Make({0, 2}, "Delay").GetFullName()), "Delay 3");

    EXPECT_EQ(&engine.FindProcessor(YString("delay 2")), &second);
    EXPECT_EQ(&engine.FindProcessor(YString("VOLUME & PANORAMA 1")), engine.GetSlot({1, 0}));
    try
    {
        engine.FindProcessor(YString("Reverb 7"));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Module with id Reverb 7 has not been found.");
    }
}

TEST_F(Slots, ReplacingACellDeletesTheOldSlotAndItsModule)
{
    Make({2, 3}, "Probe");
    EXPECT_EQ(ProbeModule::Live(), 1);
    auto& replacement = Make({2, 3}, "Probe");
    EXPECT_EQ(ProbeModule::Live(), 1);
    EXPECT_EQ(engine.GetEffectCount(), 1);
    EXPECT_EQ(engine.GetSlot({2, 3}), &replacement);
    // The first name is free again.
    EXPECT_EQ(Utf8(replacement.GetFullName()), "Probe 1");
    EXPECT_EQ(replacement.GetPlugin()->GetOuter(), &engine);
    engine.ClearChain();
    EXPECT_EQ(ProbeModule::Live(), 0);
    EXPECT_EQ(engine.GetSlot({2, 3}), nullptr);
}

TEST_F(Slots, NewSlotDefaults)
{
    auto& slot = Make({0, 0}, "Dynamics");
    const auto& r = slot.GetRouting();
    EXPECT_EQ(r.InputCount, 2);
    EXPECT_EQ(r.OutputCount, 1);
    EXPECT_EQ(r.InputIndex, std::vector<int32_t>(6, -1));
    EXPECT_EQ(r.OutputIndex, std::vector<int32_t>(6, -1));
    EXPECT_EQ(r.FeedbackChannel, -1);
    EXPECT_EQ(r.FeedbackGain, 1.0);
    EXPECT_EQ(r.NoteMax, 127);
    EXPECT_EQ(r.TCC, 66);
    EXPECT_EQ(r.TNoteOn, 1);
    EXPECT_DOUBLE_EQ(r.TVOIncPerSec, -0.1);
    EXPECT_TRUE(slot.GetEnabled().Get());
    EXPECT_TRUE(slot.IsActive());
    EXPECT_EQ(Utf8(YString(slot.GetEnabled().GetId())), "Enabled");
    EXPECT_EQ(slot.GetBankCount(), 1);
    EXPECT_EQ(slot.GetMeter(YAudioPluginModular::Processor::kMeterInDecibels).Value().Get(), -80.0);
    EXPECT_EQ(slot.GetMeter(YAudioPluginModular::Processor::kMeterGainReduction).Value().Get(), 0.0);
    EXPECT_EQ(slot.GetMeter(YAudioPluginModular::Processor::kMeterIn).Value().Get(), 1.0);
    EXPECT_EQ(Utf8(YString(slot.GetMeter(YAudioPluginModular::Processor::kMeterOutDecibels).GetId())),
              "Meters - Out dB");
}

TEST_F(Slots, BusAssignment)
{
    // Two fixed inputs: a second input at -1 reads the first one's bus, at -2 the default bus.
    auto& dynamics = Make({0, 0}, "Dynamics");
    auto& r = dynamics.GetRouting();
    r.InputIndex[0] = 3;
    dynamics.AssignBuses(1);
    EXPECT_EQ(r.MaskIn, uint64_t(1) << 3);
    r.InputIndex[1] = -2;
    r.InputSteal[1] = 1;
    dynamics.AssignBuses(1);
    EXPECT_EQ(r.MaskIn, (uint64_t(1) << 3) | (uint64_t(1) << 1));
    EXPECT_EQ(r.MaskInSteal, uint64_t(1) << 1);
    EXPECT_EQ(r.OutputIndex[0], 1);
    EXPECT_EQ(r.MaskOut, uint64_t(1) << 1);

    // Outputs run on from the default bus and wrap.
    auto& delay = Make({0, 1}, "Delay");
    delay.GetRouting().OutputCount = 3;
    delay.AssignBuses(5);
    EXPECT_EQ(delay.GetRouting().OutputIndex[0], 5);
    EXPECT_EQ(delay.GetRouting().OutputIndex[1], 0);
    EXPECT_EQ(delay.GetRouting().OutputIndex[2], 1);
    EXPECT_EQ(delay.GetRouting().MaskOut, (uint64_t(1) << 0) | (uint64_t(1) << 1) | (uint64_t(1) << 5));
    EXPECT_EQ(delay.GetRouting().MaskIn, uint64_t(1) << 5);
    EXPECT_EQ(delay.GetPlugin()->GetOutputBusCount(), 3);

    // A variable input count follows the mask.
    auto& mixer = Make({0, 2}, "Mixer");
    mixer.GetRouting().MaskIn = (uint64_t(1) << 1) | (uint64_t(1) << 3);
    mixer.GetRouting().MaskInSteal = uint64_t(1) << 3;
    mixer.AssignBuses(0);
    EXPECT_EQ(mixer.GetRouting().InputCount, 2);
    EXPECT_EQ(mixer.GetRouting().InputIndex[0], 1);
    EXPECT_EQ(mixer.GetRouting().InputIndex[1], 3);
    EXPECT_EQ(mixer.GetRouting().InputSteal[0], 0);
    EXPECT_EQ(mixer.GetRouting().InputSteal[1], 1);
    EXPECT_EQ(mixer.GetPlugin()->GetInputBusCount(), 2);
}

TEST_F(Slots, Banks)
{
    auto& slot = Make({0, 0}, "Delay");
    YParameterBank& bank = slot.GetBankParameter();
    slot.EnsureBanks(false);
    EXPECT_EQ(slot.GetBankNodeCount(), 1);
    EXPECT_EQ(bank.Value().m_Max, 1);
    // One bank: the parameter still ranges 0..1 and switches nothing.
    bank.SetNormalized(1.0);
    bank.NotifyChanged();
    EXPECT_EQ(slot.GetCurrentBank(), 0);

    slot.SetBankCount(4);
    slot.EnsureBanks(false);
    EXPECT_EQ(slot.GetBankNodeCount(), 4);
    EXPECT_EQ(Utf8(slot.GetBankNode(3).m_Name), "Bank");
    EXPECT_EQ(bank.Value().m_Max, 3);
    bank.Value().Set(2);
    bank.NotifyChanged();
    EXPECT_EQ(slot.GetCurrentBank(), 2);

    slot.SetBankCount(1);
    slot.EnsureBanks(false);
    EXPECT_EQ(slot.GetBankNodeCount(), 4);
    EXPECT_EQ(slot.GetCurrentBank(), 0);
    slot.EnsureBanks(true);
    EXPECT_EQ(slot.GetBankNodeCount(), 1);

    // Zero-based value, one-based text.
    slot.SetBankCount(4);
    slot.EnsureBanks(false);
    bank.Value().Set(2);
    EXPECT_EQ(Utf8(bank.GetValueText()), "3");
    EXPECT_DOUBLE_EQ(bank.TextToNormalized(YString("1")), 0.0);
    EXPECT_DOUBLE_EQ(bank.TextToNormalized(YString("4")), 1.0);
}

TEST_F(Slots, SwitchedOffSlotsAreInactive)
{
    auto& slot = Make({0, 0}, "Probe");
    EXPECT_TRUE(engine.CanSleep());  // a probe may sleep
    slot.GetEnabled().SetNormalized(0.0);
    EXPECT_FALSE(slot.IsActive());
    EXPECT_TRUE(engine.CanSleep());
    EXPECT_EQ(engine.GetSleepTail(), 0);
}

TEST_F(Slots, StandInModulePassesItsInputAndKeepsItsSettings)
{
    auto& slot = Make({0, 0}, "Eq");
    auto* module = dynamic_cast<YPassThroughModule*>(slot.GetPlugin());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(Utf8(module->GetIdentityText(1)).find("does not process yet"), std::string::npos);
    EXPECT_EQ(module->GetLatency(), 0);
    for (const char* path : {"EQ 1 - Enable 1", "Shift"})
    {
        YParameterDouble* p = module->FindParameter(YString::FromCString(path));
        ASSERT_NE(p, nullptr) << path;
        EXPECT_EQ(p->Value().GetMin(), 0.0);
        EXPECT_EQ(p->Value().GetMax(), 1.0);
    }
    EXPECT_EQ(module->FindParameter(YString("Nothing")), nullptr);

    // Audio: each input bus to its output.
    float in[2][8], out[2][8];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i) in[c][i] = float(c * 10 + i), out[c][i] = -1.0f;
    float* inputs[] = {in[0], in[1]};
    float* outputs[] = {out[0], out[1]};
    module->ProcessBasicPlugin(inputs, outputs, 8);
    for (int c = 0; c < module->GetProcessingChannelCount(); ++c)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out[c][i], in[c][i]);

    // Settings come back as they were stored.
    YDataTreeNode stored(YString("Equalizer 1"));
    stored.SetAttribute(YHashedKey::FromLiteral("AutoTuneSpeed"), TextVariant("0.496"));
    stored.SetAttribute(YHashedKey::FromLiteral("Scale"), TextVariant("111111111111"));
    stored.AddSubItem(YString("Inner"))->SetAttribute(YHashedKey::FromLiteral("x"), TextVariant("1"));
    module->StoreSettings(YStoreContext{0, &stored});
    YDataTreeNode saved(YString("Equalizer 1"));
    module->StoreSettings(YStoreContext{YStoreContext::kStore, &saved});
    EXPECT_EQ(saved.Compare(stored), 0);
}

TEST(SlotTeardown, NestedEnginesAndModulesAreDeletedOnceWithTheirOwner)
{
    ProbeModule::Live() = 0;
    {
        ProbeEngine outer{Descriptor()};
        outer.Initialize();
        auto& nestedSlot = outer.CreateProcessor({0, 0}, outer.Type("ProbeEngine"));
        auto* nested = dynamic_cast<ProbeEngine*>(nestedSlot.GetPlugin());
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(ProbeEngine::LiveEngines(), 1);
        nested->CreateProcessor({0, 0}, nested->Type("Probe"));
        nested->CreateProcessor({1, 0}, nested->Type("ModularEx"));
        outer.CreateProcessor({1, 0}, outer.Type("Probe"));
        outer.CreateProcessor({2, 0}, outer.Type("Modular32"));
        EXPECT_EQ(ProbeModule::Live(), 2);
    }
    EXPECT_EQ(ProbeModule::Live(), 0);
    EXPECT_EQ(ProbeEngine::LiveEngines(), 0);
}

TEST(SlotLoadMessages, CollectedOnTheRootWithAnEmptyLineBetween)
{
    ProbeEngine outer{Descriptor()};
    outer.Initialize();
    auto& slot = outer.CreateProcessor({0, 0}, outer.Type("ProbeEngine"));
    auto* nested = static_cast<YAudioPluginModular*>(slot.GetPlugin());
    nested->AddLoadMessage(YString("first"), YString("Title one"));
    outer.AddLoadMessage(YString("second"), YString("Title two"));
    EXPECT_EQ(Utf8(outer.GetLoadMessages()), "first\n\nsecond");
    EXPECT_EQ(Utf8(outer.GetLoadTitle()), "Title one");
}

namespace
{
// An engine whose editor refresh fails the way the test asks.
class FailingEditorEngine : public YQuintorPlugin
{
public:
    using YQuintorPlugin::YQuintorPlugin;
    int mode = 0;
    int refreshes = 0;

protected:
    void UpdateEditorContents() override
    {
        ++refreshes;
        if (mode == 1) throw YException(YString("editor"));
        if (mode == 2) throw std::runtime_error("editor");
    }
};

std::vector<std::string>& DebugLines()
{
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

TEST(ModularUpdate, AnExceptionOfTheEditorUpdateStaysInsideAndTheNextUpdateRuns)
{
    FailingEditorEngine engine(engine_test::Descriptor());
    const YDebugLogObserver previous = YSetDebugLogObserver([](const YString& text) { DebugLines().push_back(Utf8(text)); });
    DebugLines().clear();
    for (int mode : {1, 2, 0})
    {
        engine.mode = mode;
        engine.RequestEditorRefresh();
        EXPECT_NO_THROW(engine.ProcessUpdate()) << mode;
    }
    YSetDebugLogObserver(previous);
    EXPECT_EQ(engine.refreshes, 3);
    ASSERT_EQ(DebugLines().size(), 1u);
    EXPECT_EQ(DebugLines()[0], "SYSTEM EXCEPTION! YAudioPluginModular::ProcessUpdate");
}
}  // namespace processor_slot_test
