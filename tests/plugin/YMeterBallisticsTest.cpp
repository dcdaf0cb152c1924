// Meter ballistics of the effect-chain instances and the base's set-up hooks.
#include "PluginTestFixtures.h"

#include "plugin/YSharedBufferStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace meter_ballistics_test
{
using namespace plugin_test;

namespace
{
YParameterDouble& Meter(YParameterDouble& p, double min, double max, double reading)
{
    p.Value().SetRange(min, max);
    p.Value().Set(reading);
    p.Value().m_Changed = 0;
    return p;
}

class FakeButton : public YParameterControl
{
public:
    std::vector<bool> enabled;
    void Enable(bool on) override { enabled.push_back(on); }
    void SetEnabledBit(bool) override {}
    void SetVisible(bool) override {}
    void SetStateBit(int32_t, bool) override {}
};

class UndoPlugin : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    int32_t position = 0, count = 0;
    void GetUndoState(int32_t& p, int32_t& c) const override
    {
        p = position;
        c = count;
    }
};

struct Listener : YEventListener
{
    int32_t calls = 0;
    void On(const YEventValue&) { ++calls; }
};
}  // namespace

TEST_F(PluginFixture, MetersFallByTheirBallisticsAt48000)
{
    Start(48000.0);
    EXPECT_DOUBLE_EQ(plugin->GetMeterDecayFactor(), std::exp(-1.0 / 48000.0));
    EXPECT_DOUBLE_EQ(plugin->GetMeterFallPerSample(), 40.0 / 48000.0);
    YParameterDouble db, linear;
    struct Case
    {
        double reading, level, expected;
    } decibel[] = {
        {-10.0, -50.0, -10.0 - 40.0 * 512.0 / 48000.0},  // falls about 0.4267 dB
        {-10.0, -5.0, -5.0},                            // a higher level shows at once
        {-99.9, -150.0, -100.0},                        // within the range
        {-1.0, 3.0, 0.0},
    };
    for (const Case& c : decibel)
    {
        YAudioPluginBase::UpdateMeterDecibel(*plugin, Meter(db, -100.0, 0.0, c.reading), c.level, 512);
        EXPECT_NEAR(db.Value().Get(), c.expected, 1e-12) << c.reading << " " << c.level;
        EXPECT_NEAR(db.GetTarget(), c.expected, 1e-12);
        EXPECT_EQ(db.Value().m_Changed, 1);
    }
    YAudioPluginBase::UpdateMeterLinear(*plugin, Meter(linear, 0.0, 1.0, 0.8), 0.0, 512);
    EXPECT_NEAR(linear.Value().Get(), 0.8 * std::exp(-512.0 / 48000.0), 1e-12);
    YAudioPluginBase::UpdateMeterLinear(*plugin, Meter(linear, 0.0, 1.0, 0.1), 0.5, 512);
    EXPECT_NEAR(linear.Value().Get(), 0.5, 1e-12);
}

TEST_F(PluginFixture, AGainReductionMeterJumpsAndRecoversInASecond)
{
    Start(48000.0);
    YParameterDouble meter;
    Meter(meter, -60.0, 0.0, 0.0);
    YAudioPluginBase::UpdateMeterReduction(*plugin, meter, 1.0, 512);
    EXPECT_NEAR(meter.Value().Get(), 0.0, 1e-12);
    YAudioPluginBase::UpdateMeterReduction(*plugin, meter, 0.5, 512);
    EXPECT_NEAR(meter.Value().Get(), 20.0 * std::log10(0.5), 1e-9);  // about -6.02 dB
    // One second without reduction: the reduction falls to 1/e of what it was.
    for (int32_t i = 0; i < 100; ++i) YAudioPluginBase::UpdateMeterReduction(*plugin, meter, 1.0, 480);
    EXPECT_NEAR(meter.Value().Get(), 20.0 * std::log10(1.0 - 0.5 / std::exp(1.0)), 1e-9);
}

TEST(YMeterBallistics, BeforeASetupEveryMeterShowsTheNewLevel)
{
    YAudioPluginDescriptor d;
    GainPlugin plugin(d);
    EXPECT_EQ(plugin.GetMeterDecayFactor(), 0.0);
    YParameterDouble meter;
    YAudioPluginBase::UpdateMeterLinear(plugin, Meter(meter, 0.0, 1.0, 0.9), 0.2, 512);
    EXPECT_EQ(meter.Value().Get(), 0.2);
    // No samples: the reading stays (no 0 × infinity).
    YAudioPluginBase::UpdateMeterDecibel(plugin, Meter(meter, -60.0, 0.0, -3.0), -40.0, 0);
    EXPECT_EQ(meter.Value().Get(), -3.0);
}

TEST(YMeterBallistics, TheEditorHearsOfAMeterOnceUntilItRuns)
{
    YEventQueue queue;
    YParameterGUI::SetUpdateQueue(&queue);
    YAudioPluginDescriptor d;
    GainPlugin plugin(d);
    YParameterDouble meter;
    Listener listener;
    meter.m_GUIUpdateEvent.Connect(&listener, &Listener::On);
    YAudioPluginBase::UpdateMeterLinear(plugin, Meter(meter, 0.0, 1.0, 0.5), 0.7, 64);
    YAudioPluginBase::UpdateMeterLinear(plugin, meter, 0.1, 64);
    EXPECT_EQ(queue.GetCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(listener.calls, 1);
    listener.DisconnectAll();
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST(YBaseSetupHooks, UndoAndRedoButtonsFollowTheHistory)
{
    struct Case
    {
        int32_t position, count;
        bool undo, redo;
    } cases[] = {{1, 1, true, false}, {0, 1, false, true}, {0, 0, false, false}, {1, 2, false, true}, {2, 3, true, true}, {3, 3, true, false}};
    for (const Case& c : cases)
    {
        YAudioPluginDescriptor d;
        UndoPlugin plugin(d);
        FakeButton undo, redo;
        plugin.SetUndoButtons(&undo, &redo);
        plugin.position = c.position;
        plugin.count = c.count;
        plugin.SetupGUI();
        // Attaching the buttons already shows the (empty) history; the set-up shows the state.
        ASSERT_FALSE(undo.enabled.empty());
        ASSERT_FALSE(redo.enabled.empty());
        EXPECT_EQ(undo.enabled.back(), c.undo) << c.position << "/" << c.count;
        EXPECT_EQ(redo.enabled.back(), c.redo) << c.position << "/" << c.count;
    }
}

TEST_F(PluginFixture, ASetupDropsPendingEditsAndTellsTheEditor)
{
    YEventQueue queue;
    YParameterGUI::SetUpdateQueue(&queue);
    Listener listener;
    plugin->GetInstanceEvent(YAudioPluginBase::kEventSetupGUI).Connect(&listener, &Listener::On);
    Start();
    plugin->GetParameterEdits().Add(&plugin->level, 0, true)->AddPoint(0, 0.5);
    const int32_t applied = plugin->applyCount;
    adapter.UpdateSetup(false);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    // Once by the set-up itself, once more for the update the base part asks for.
    EXPECT_EQ(plugin->applyCount, applied + 2);
    EXPECT_EQ(plugin->GetTransport().m_Tempo, -1.0);
    queue.ExecutePending();
    EXPECT_EQ(listener.calls, 1);  // once, though two set-ups ran before the queue did
    listener.DisconnectAll();
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST(YBaseSetupHooks, ProgramChangesReachTheEventQueueWithMIDIActivity)
{
    YEventQueue queue;
    YParameterGUI::SetUpdateQueue(&queue);
    YAudioPluginDescriptor d;
    GainPlugin plugin(d);
    plugin.ProcessProgramChange(0, 0.0, 3, 17);
    EXPECT_EQ(queue.GetCount(), 0);
    plugin.SetMIDIActivity(true);
    plugin.ProcessProgramChange(0, 0.0, 3, 17);
    queue.ExecutePending();
    EXPECT_EQ(plugin.commands, (std::vector<std::pair<int32_t, int32_t>>{{17, 3}}));
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST(YBaseSetupHooks, OneSharedBufferStorePerInstance)
{
    YAudioPluginDescriptor d;
    GainPlugin plugin(d);
    EXPECT_EQ(plugin.GetSharedBufferStore(), nullptr);
    plugin.CreateSharedSettings();
    YSharedBufferStore* store = plugin.GetSharedBufferStore();
    plugin.CreateSharedSettings();
    EXPECT_EQ(plugin.GetSharedBufferStore(), store);
    for (int32_t s = 0; s < YSharedBufferStore::kSlotCount; ++s) EXPECT_EQ(store->GetSlot(s).m_UseCounter, 0);
    float* buffer = store->AddBuffer(3, 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 32, 0u);
    EXPECT_EQ(buffer[99], 0.0f);
    EXPECT_EQ(store->GetSlot(3).m_Buffers.size(), 1u);
    plugin.MarkSetupDone();
    EXPECT_TRUE(plugin.IsSetupDone());
}
}  // namespace meter_ballistics_test
