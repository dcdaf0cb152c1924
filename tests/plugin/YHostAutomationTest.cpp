// Parameter values between the instance and the host: host automation as pending edits, the
// controller path, the MIDI queue's limit, automation and gestures towards the host.
#include "PluginTestFixtures.h"

#include "parameters/YParameterSwitch.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterTouchEvent.h"
#include "plugin/YPluginClock.h"
#include "core/YLockWait.h"
#include "plugin/YHostAutomationQueue.h"
#include "support/AllocationCounter.h"
#include "support/EventLockHolder.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host_automation_test
{
using namespace plugin_test;

namespace
{
uint64_t g_Now = 50000;
uint64_t FakeNow() { return g_Now; }

// Records what reaches the host; PerformEdit also notes the mute counter it saw.
class RecordingAdapter : public FakeAdapter
{
public:
    std::vector<std::pair<int32_t, double>> edits;
    std::vector<int32_t> mutesSeen;
    void PerformEdit(int32_t p, double v) override
    {
        edits.emplace_back(p, v);
        mutesSeen.push_back(GetPlugin()->HostAutomationMute().load());
    }
};

// The gain instance with a host table: row 0 "Level" (continuous), row 1 "Switch" (applied at
// once); rows 2 "Hidden" is in the table but not host-visible.
class TablePlugin : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    YParameterSwitch onOff;
    YParameterDouble hidden;
    YHostParameterTable table;
    std::vector<std::pair<int32_t, double>> changed, released;
    std::vector<int32_t> menus;
    bool menuShown = true;

    ~TablePlugin() override { table.Clear(); }
    void RegisterParameters() override
    {
        GainPlugin::RegisterParameters();
        onOff.Register(this, YString("Switch"), YString("Switch"), YString(), false, 0, false);
        hidden.Register(this, YString("Hidden"), YString("Hidden"), YString());
    }
    void Fill()
    {
        table.Rebuild(
            [this](YHostParameterTable& t) {
                t.AddAutomationParameter(&level, YString(), YString("Level"), true);
                t.AddAutomationParameter(&onOff, YString(), YString("Switch"), true);
                t.AddAutomationParameter(&hidden, YString(), YString("Hidden"), false);
            },
            false);
        SetHostParameterTable(&table);
    }
    void OnParameterChanged(int32_t row, double value) override { changed.emplace_back(row, value); }
    void OnParameterReleased(int32_t row, double value) override
    {
        released.emplace_back(row, value);
        GainPlugin::OnParameterReleased(row, value);
    }
    bool ShowParameterMenu(int32_t row, void*) override
    {
        menus.push_back(row);
        return menuShown;
    }
};

class AutomationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPluginDescriptor d;
        auto p = std::make_unique<TablePlugin>(d);
        plugin = p.get();
        adapter.AttachPlugin(std::move(p), YString("Test"));
        plugin->Fill();
        plugin->SetSleepOnSilence(false);
        adapter.SetSampleRate(48000.0);
        adapter.SetChannelCounts(2, 2);
        adapter.UpdateSetup(false);
        // The first block ends the fresh set-up, after which host changes are scheduled.
        RunBlock(64);
        previousClock = YPluginClock::SetSource(&FakeNow);
    }
    void TearDown() override { YPluginClock::SetSource(previousClock); }
    void RunBlock(int32_t frames)
    {
        Block b(frames);
        Run(b);
    }
    void Run(Block& b)
    {
        b.ResetPointers();
        adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), b.Frames());
    }
    std::vector<std::pair<int32_t, double>> Points(int32_t row)
    {
        std::vector<std::pair<int32_t, double>> points;
        if (YParameterEdit* e = plugin->GetParameterEdits().Find(row))
            for (int32_t i = 0; i < e->GetPointCount(); ++i) points.emplace_back(e->GetPoint(i).m_Offset, e->GetPoint(i).m_Value);
        return points;
    }

    RecordingAdapter adapter;
    TablePlugin* plugin = nullptr;
    YPluginClock::Source previousClock = nullptr;
};
}  // namespace

TEST(YParameterEditPoints, InsertionKeepsTheNewestChangeFromItsPositionOn)
{
    constexpr int32_t kEnd = YParameterEdit::kEndOfBlock;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, double>> before;
        std::pair<int32_t, double> added;
        std::vector<std::pair<int32_t, double>> after;
    } cases[] = {
        {"later point appends", {{0, 0.1}, {50, 0.2}}, {100, 0.3}, {{0, 0.1}, {50, 0.2}, {100, 0.3}}},
        {"earlier point drops the later ones", {{0, 0.1}, {100, 0.2}}, {50, 0.3}, {{0, 0.1}, {50, 0.3}}},
        {"same position as the last point replaces it", {{0, 0.1}, {50, 0.2}}, {50, 0.3}, {{0, 0.1}, {50, 0.3}}},
        {"same position as an inner point goes after it",
         {{0, 0.1}, {50, 0.2}, {100, 0.4}},
         {50, 0.3},
         {{0, 0.1}, {50, 0.2}, {50, 0.3}}},
        {"end of block replaces point 1", {{0, 0.1}, {50, 0.2}}, {kEnd, 0.3}, {{0, 0.1}, {kEnd, 0.3}}},
        // Points after it would lie before the block end and then win over the host's last value.
        {"end of block drops later points", {{0, 0.1}, {50, 0.2}, {80, 0.4}}, {kEnd, 0.3}, {{0, 0.1}, {kEnd, 0.3}}},
    };
    for (const Case& c : cases)
    {
        YParameterEditList list;
        YParameterEdit* e = list.AddFirst(nullptr, 0, true);
        for (const auto& p : c.before) e->AddPoint(p.first, p.second);
        e->InsertPoint(c.added.first, c.added.second);
        std::vector<std::pair<int32_t, double>> points;
        for (int32_t i = 0; i < e->GetPointCount(); ++i) points.emplace_back(e->GetPoint(i).m_Offset, e->GetPoint(i).m_Value);
        EXPECT_EQ(points, c.after) << c.what;
    }
}

TEST(YParameterEditPoints, AFullRecordOverwritesItsLastSlotOnlyWithALaterPoint)
{
    YParameterEditList list;
    YParameterEdit* e = list.AddFirst(nullptr, 0, true);
    for (int32_t i = 0; i < 64; ++i) e->InsertPoint(i * 10, i / 100.0);
    ASSERT_EQ(e->GetPointCount(), 64);
    e->InsertPoint(1000, 0.99);  // the 65th point
    EXPECT_EQ(e->GetPointCount(), 64);
    EXPECT_EQ(e->GetPoint(63).m_Offset, 1000);
    EXPECT_EQ(e->GetPoint(62).m_Offset, 620);
    // An earlier point keeps the order: the points after it go.
    e->InsertPoint(105, 0.5);
    EXPECT_EQ(e->GetPointCount(), 12);
    EXPECT_EQ(e->GetPoint(11).m_Offset, 105);
}

TEST(YParameterEditPoints, RecordsAreFoundByRowAndNewOnesGoFirst)
{
    YParameterEditList list;
    YParameterEdit* a = list.AddFirst(nullptr, 3, false);
    YParameterEdit* b = list.AddFirst(nullptr, 7, false);
    EXPECT_EQ(list.GetHead(), b);
    EXPECT_EQ(list.Find(3), a);
    EXPECT_EQ(list.Find(5), nullptr);
    list.Recycle(b);
    EXPECT_EQ(list.GetHead(), a);
    EXPECT_EQ(list.Find(7), nullptr);
}

TEST_F(AutomationFixture, AnEarlierSecondChangeDropsTheLaterPoint)
{
    const double old = plugin->level.GetTargetNormalized();
    plugin->SetParameterFromHost(100, 0, 0.8);
    EXPECT_EQ(Points(0), (std::vector<std::pair<int32_t, double>>{{0, old}, {100, 0.8}}));
    plugin->SetParameterFromHost(50, 0, 0.3);
    EXPECT_EQ(Points(0), (std::vector<std::pair<int32_t, double>>{{0, old}, {50, 0.3}}));
    // The block plays it: the ramp reaches 0.3 at sample 50 and stays.
    RunBlock(128);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    EXPECT_NEAR(plugin->level.GetTargetNormalized(), 0.3, 1e-12);
}

TEST_F(AutomationFixture, ChangesThatApplyAtOnce)
{
    struct Case
    {
        const char* what;
        int32_t offset;
        bool sampleAccurate;
        bool asleep;
    } cases[] = {
        {"offset 0", 0, true, false},
        {"sample-accurate events off", 64, false, false},
        {"asleep", 64, true, true},
    };
    double value = 0.2;
    for (const Case& c : cases)
    {
        plugin->SetSampleAccurateEvents(c.sampleAccurate);
        if (c.asleep)
        {
            // Silence past the sleep countdown puts the instance to sleep.
            plugin->SetSleepOnSilence(true);
            for (int32_t i = 0; i < 200 && !plugin->IsSleeping(); ++i) RunBlock(4800);
            ASSERT_TRUE(plugin->IsSleeping());
        }
        value += 0.1;
        plugin->SetParameterFromHost(c.offset, 0, value);
        EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0) << c.what;
        EXPECT_NEAR(plugin->level.GetTargetNormalized(), value, 1e-12) << c.what;
    }
}

TEST_F(AutomationFixture, ASwitchAndAFreshSetupApplyAtOnce)
{
    plugin->SetParameterFromHost(64, 1, 1.0);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    EXPECT_TRUE(plugin->onOff.Get());
    adapter.UpdateSetup(false);
    plugin->SetParameterFromHost(64, 0, 0.9);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    EXPECT_NEAR(plugin->level.GetTargetNormalized(), 0.9, 1e-12);
}

TEST_F(AutomationFixture, AChangeToTheCurrentTargetMakesNoRecord)
{
    plugin->SetParameterEdited(64, 0, plugin->level.GetTargetNormalized());
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
}

TEST_F(AutomationFixture, RowsHostsDoNotSeeAndUnchangedValuesAreIgnored)
{
    plugin->SetParameterFromHost(64, 2, 0.9);  // not host-visible
    plugin->SetParameterFromHost(64, 7, 0.9);  // outside the table
    plugin->SetParameterFromHost(64, 0, plugin->level.GetNormalized());
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
}

TEST_F(AutomationFixture, OversamplingScalesOffsetsAndTheEndOfBlockIsMarked)
{
    plugin->useOversampler = true;
    plugin->SetOversamplingIndex(1);  // 2x
    RunBlock(64);
    ASSERT_EQ(plugin->GetOversamplingFactor(), 2);
    plugin->SetParameterFromHost(30, 0, 0.7);
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{60, 0.7}));
    plugin->SetParameterFromHost(YParameterEdit::kEndOfBlock, 0, 0.6);
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{YParameterEdit::kEndOfBlock, 0.6}));
    RunBlock(64);
    EXPECT_NEAR(plugin->level.GetTargetNormalized(), 0.6, 1e-12);
}

TEST_F(AutomationFixture, ChangesAreDroppedWhileTheInstanceIsLocked)
{
    for (YLockable* lock : {static_cast<YLockable*>(&plugin->GetInlineLock()), plugin->GetProcessingLock()})
    {
        const double before = plugin->level.GetNormalized();
        {
            HeldElsewhere held(lock);
            plugin->SetParameterFromHost(64, 0, 0.95);
        }
        EXPECT_EQ(plugin->level.GetNormalized(), before);
        EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    }
    // After a restore the host hears the restored value.
    plugin->level.SetNormalized(0.42);
    YAudioPluginInterface::SendAllAutomation(*plugin);
    ASSERT_EQ(adapter.edits.size(), 1u);
    EXPECT_EQ(adapter.edits[0], (std::pair<int32_t, double>{0, plugin->level.GetNormalized()}));
}

TEST_F(AutomationFixture, ControllerValues)
{
    // Audio ran a moment ago: the change lands 20 ms into a coming block.
    g_Now = plugin->GetLastBlockTime() + 1024;
    plugin->SetParameterByController(0, 0.75);
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{960, 0.75}));
    // Audio has stopped: the pending edit goes and the target follows at once.
    g_Now = plugin->GetLastBlockTime() + 1025;
    plugin->SetParameterByController(0, 0.25);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    EXPECT_NEAR(plugin->level.GetTargetNormalized(), 0.25, 1e-12);
    // A clock that went back counts by the size of the difference.
    g_Now = plugin->GetLastBlockTime() - 10;
    plugin->SetParameterByController(0, 0.5);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 1);
    plugin->CancelParameterEdit(0);
    plugin->CancelParameterEdit(0);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
}

TEST_F(AutomationFixture, ControllerValuesOnTheAudioThreadNeverWait)
{
    g_Now = plugin->GetLastBlockTime() + 10;
    // The block lock free: the edit is recorded at once, nothing waits in the hand-off.
    {
        YRealTimeScope audio;
        plugin->SetParameterByController(0, 0.75);
    }
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{960, 0.75}));
    EXPECT_TRUE(plugin->GetDeferredEdits().IsEmpty());
    plugin->CancelParameterEdit(0);

    // Another thread holds the block lock: edits and a cancel wait, in order, for the next block.
    // Even with the clock saying audio stopped long ago, the audio thread does not take the
    // waiting road.
    g_Now = plugin->GetLastBlockTime() + 5000;
    int64_t waits = -1, allocations = -1;
    {
        HeldElsewhere editor(plugin->GetBlockLock());
        YRealTimeScope audio;
        LockWaitCounter waitCounter;
        AllocationCounter allocationCounter;
        plugin->SetParameterByController(0, 0.3);
        plugin->CancelParameterEdit(0);
        plugin->SetParameterByController(0, 0.6);
        plugin->SetParameterByController(1, 1.0);
        waits = waitCounter.Count();
        allocations = allocationCounter.Count();
    }
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(plugin->GetParameterEdits().GetCount(), 0);
    EXPECT_FALSE(plugin->GetDeferredEdits().IsEmpty());
    // The next block records them at their offsets in it and plays them on.
    g_Now = plugin->GetLastBlockTime();
    RunBlock(64);
    EXPECT_TRUE(plugin->GetDeferredEdits().IsEmpty());
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{960 - 64, 0.6}));
    EXPECT_EQ(Points(1).back(), (std::pair<int32_t, double>{960 - 64, 1.0}));

    // A main-thread edit after handed-off ones comes after them, not before.
    {
        HeldElsewhere editor(plugin->GetBlockLock());
        YRealTimeScope audio;
        plugin->SetParameterEdited(100, 0, 0.9);
    }
    plugin->SetParameterEdited(200, 0, 0.1);
    EXPECT_TRUE(plugin->GetDeferredEdits().IsEmpty());
    EXPECT_EQ(Points(0).back(), (std::pair<int32_t, double>{200, 0.1}));
}

TEST_F(AutomationFixture, ProgramChangesWithAnEditorOpenAllocateNothingOnTheAudioThread)
{
    YEventQueue editorQueue;
    YParameterGUI::SetUpdateQueue(&editorQueue);
    plugin->SetMIDIActivity(true);
    int64_t allocations = -1;
    {
        YRealTimeScope audio;
        AllocationCounter counter;
        plugin->ProcessProgramChange(0, 0.0, 3, 17);
        plugin->ProcessProgramChange(5, 0.0, 3, 18);
        plugin->ProcessProgramChange(9, 0.0, 0, 2);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    // The instance's worker queues the hooks for the editor's thread, in order.
    plugin->WaitForDeferredWork();
    editorQueue.ExecutePending();
    EXPECT_EQ(plugin->commands, (std::vector<std::pair<int32_t, int32_t>>{{17, 3}, {18, 3}, {2, 0}}));
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST_F(AutomationFixture, SteadyAutomationAllocatesNothing)
{
    double v = 0.1;
    Block b(128);
    for (int32_t round = 0; round < 3; ++round)
    {
        AllocationCounter counter;
        for (int32_t k = 1; k <= 70; ++k)
        {
            v = v > 0.8 ? 0.1 : v + 0.01;
            plugin->SetParameterFromHost(k, 0, v);
        }
        Run(b);
        if (round > 0)
        {
            EXPECT_EQ(counter.Count(), 0);
        }
    }
}

TEST(YHostAutomationMIDI, AnUndrainedQueueIsThrownAwayAtItsLimit)
{
    YAudioPluginDescriptor d;
    GainPlugin p(d);
    for (int32_t i = 0; i < 1026; ++i)
    {
        const uint8_t message[4] = {0x90, uint8_t(i & 0x7F), 100, 0};
        p.ScheduleMIDIEvent(i, message);
    }
    ASSERT_EQ(p.GetScheduledMIDIEventCount(), 1);
    EXPECT_EQ(p.GetScheduledMIDIEvent(0).m_Offset, 1025);
    EXPECT_EQ(p.GetScheduledMIDIEvent(0).m_Bytes[1], 1025 & 0x7F);
}

TEST_F(AutomationFixture, SendAutomationOpensOneGestureAndMutesTheEcho)
{
    adapter.SendAutomation(0, 0.3);
    adapter.SendAutomation(0, 0.4);
    adapter.SendAutomation(2, 0.4);  // hosts do not see row 2
    EXPECT_EQ(adapter.begun, (std::vector<int32_t>{0}));
    EXPECT_EQ(adapter.edits, (std::vector<std::pair<int32_t, double>>{{0, 0.3}, {0, 0.4}}));
    EXPECT_EQ(adapter.mutesSeen, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(plugin->HostAutomationMute().load(), 0);
    adapter.SendAutomation(1, 1.0);
    adapter.EndAllTouches();
    EXPECT_EQ(adapter.ended, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(adapter.GetOpenGestureCount(), 0);
}

TEST_F(AutomationFixture, SendAllAutomationSendsOnlyChangedHostCandidates)
{
    plugin->level.SetNormalized(0.61);
    plugin->hidden.SetNormalized(0.9);
    plugin->onOff.SetOption(1u << 3, false);  // no longer a host candidate
    plugin->onOff.SetNormalized(1.0);
    adapter.BeginTouch(1);
    YAudioPluginInterface::SendAllAutomation(*plugin);
    YAudioPluginInterface::SendAllAutomation(*plugin);
    ASSERT_EQ(adapter.edits.size(), 1u);
    EXPECT_EQ(adapter.edits[0].first, 0);
    EXPECT_EQ(adapter.mutesSeen, (std::vector<int32_t>{1}));
    EXPECT_EQ(adapter.ended, (std::vector<int32_t>{1}));
}

TEST(YHostAutomationNoHost, SendAllAutomationWithoutAHostTellsTheListeners)
{
    struct Listener : YEventListener
    {
        int32_t calls = 0;
        void OnChanged(const YEventValue&) { ++calls; }
    } listener;
    YAudioPluginDescriptor d;
    TablePlugin p(d);
    p.Initialize();
    p.Fill();
    p.level.m_ValueChangedEvent.Connect(&listener, &Listener::OnChanged);
    YAudioPluginInterface::SendAllAutomation(p);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(p.HostAutomationMute().load(), 0);
    listener.DisconnectAll();
}

TEST_F(AutomationFixture, EditorGestures)
{
    plugin->level.SetNormalized(0.25);
    YParameterTouchEvent begin;
    begin.m_Kind = YParameterTouchEvent::kLeftDown;
    plugin->TouchAutomation(0, begin);
    YParameterTouchEvent end;
    end.m_Kind = YParameterTouchEvent::kLeftUp;
    plugin->TouchAutomation(0, end);
    YParameterTouchEvent outside;
    outside.m_Kind = YParameterTouchEvent::kLeftDown;
    plugin->TouchAutomation(9, outside);
    EXPECT_EQ(adapter.begun, (std::vector<int32_t>{0, 9}));
    EXPECT_EQ(adapter.ended, (std::vector<int32_t>{0}));
    EXPECT_EQ(plugin->changed, (std::vector<std::pair<int32_t, double>>{{0, plugin->level.GetNormalized()}, {9, 0.0}}));
    EXPECT_EQ(plugin->released.size(), 1u);

    // The menu: a plain right-click with the option off, a modified one with it on.
    struct Case
    {
        uint8_t modifiers;
        bool option;
        bool shown;
    } cases[] = {{0x00, false, true}, {0x10, false, false}, {0x40, true, true}, {0x00, true, false}};
    for (const Case& c : cases)
    {
        YAudioPluginInterface::SetMenuModifierOption(c.option);
        plugin->menus.clear();
        YParameterTouchEvent menu;
        menu.m_Kind = YParameterTouchEvent::kRightUp;
        menu.m_Modifiers = c.modifiers;
        plugin->TouchAutomation(1, menu);
        EXPECT_EQ(plugin->menus.size(), c.shown ? 1u : 0u) << int(c.modifiers) << c.option;
        EXPECT_EQ(menu.m_Kind, c.shown ? YParameterTouchEvent::kHandled : YParameterTouchEvent::kRightUp);
    }
    YAudioPluginInterface::SetMenuModifierOption(false);
    // A menu that was not shown leaves the event to others.
    plugin->menuShown = false;
    YParameterTouchEvent menu;
    menu.m_Kind = YParameterTouchEvent::kRightUp;
    plugin->TouchAutomation(1, menu);
    EXPECT_EQ(menu.m_Kind, YParameterTouchEvent::kRightUp);
}
// A full queue of the audio thread refuses entries and only counts them there; the instance's
// worker logs the count once, and later reports (the worker's, the editor's tick, the adapter's
// timer) add nothing until more are refused.
TEST_F(AutomationFixture, FullQueuesAreReportedOnceOffTheAudioThread)
{
    struct GlobalLockStarted
    {
        GlobalLockStarted() { YGlobalLock::SetStarted(true); }
        ~GlobalLockStarted() { YGlobalLock::SetStarted(false); }
    };
    YEventQueue editorQueue;
    YParameterGUI::SetUpdateQueue(&editorQueue);
    plugin->SetMIDIActivity(true);
    struct Case
    {
        const char* queue;
        // Holds what keeps the queue from emptying, for the life of the returned object.
        std::function<std::shared_ptr<void>()> block;
        std::function<void(int32_t)> push;
        int32_t room;
        int64_t YAudioPluginBase::RefusedEntries::*count;
    };
    const Case cases[] = {
        {"Host automation queue", [] { return std::shared_ptr<void>(); },
         [&](int32_t i) { plugin->QueueHostAutomation(i % 64, 0, (i % 100) / 100.0); },
         int32_t(YHostAutomationQueue::kCapacity), &YAudioPluginBase::RefusedEntries::m_HostAutomation},
        {"Queue of edits for the next block",
         [&] { return std::shared_ptr<void>(std::make_shared<HeldElsewhere>(plugin->GetBlockLock())); },
         [&](int32_t i) { plugin->SetParameterEdited(1 + i % 64, 0, (i % 100) / 100.0); }, 256,
         &YAudioPluginBase::RefusedEntries::m_HandedEdits},
        // The worker's delivery waits for the event lock with the first command in hand.
        {"Program change queue",
         [] {
             auto started = std::make_shared<GlobalLockStarted>();
             auto held = std::make_shared<EventLockHolder>();
             return std::shared_ptr<void>(std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
                 started, held));
         },
         [&](int32_t i) { plugin->ProcessProgramChange(i % 64, 0.0, 0, uint8_t(i % 128)); }, 64,
         &YAudioPluginBase::RefusedEntries::m_ProgramChanges},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.queue);
        TestDebugLog log;
        const int64_t before = plugin->GetRefusedEntries().*c.count;
        int64_t waits = -1, allocations = -1;
        {
            std::shared_ptr<void> held = c.block();
            YRealTimeScope audio;
            LockWaitCounter waitCounter;
            AllocationCounter allocationCounter;
            for (int32_t i = 0; i < c.room + 3; ++i) c.push(i);
            waits = waitCounter.Count();
            allocations = allocationCounter.Count();
        }
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(plugin->GetRefusedEntries().*c.count - before, 3);
        plugin->WaitForDeferredWork();
        // The worker may wake while refusals still come: every line names the queue, and together
        // they count each refusal once.
        int64_t logged = 0;
        const std::vector<std::string> lines = log.Take();
        for (const std::string& line : lines)
        {
            const std::string head = std::string(c.queue) + ": ";
            const std::string tail = " entries refused, no room left";
            ASSERT_EQ(line.rfind(head, 0), 0u) << line;
            ASSERT_GT(line.size(), head.size() + tail.size()) << line;
            ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
            logged += std::stoll(line.substr(head.size(), line.size() - head.size() - tail.size()));
        }
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(logged, 3);
        plugin->UpdateEditorIfOpen();
        adapter.OnTimer();
        EXPECT_EQ(plugin->ReportRefusedEntries(), 0);
        EXPECT_TRUE(log.Take().empty());
        RunBlock(64);
        editorQueue.ExecutePending();
    }
    YParameterGUI::SetUpdateQueue(nullptr);
}

// Without a worker (offline, or before the first set-up) the count waits for the adapter's timer.
TEST_F(AutomationFixture, WithoutAWorkerTheTimerReportsWhatFullQueuesRefused)
{
    plugin->StopDeferredWorker();
    TestDebugLog log;
    {
        YRealTimeScope audio;
        for (uint32_t i = 0; i < YHostAutomationQueue::kCapacity + 2; ++i) plugin->QueueHostAutomation(0, 0, 0.5);
    }
    EXPECT_TRUE(log.Take().empty());
    adapter.OnTimer();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Host automation queue: 2 entries refused, no room left"});
    adapter.OnTimer();
    EXPECT_TRUE(log.Take().empty());
}
// Without a worker the audio thread delivers a program change itself and only tries the event
// lock: a busy lock keeps the command for the editor's tick instead of losing it.
TEST_F(AutomationFixture, AProgramChangeThatFindsTheEventLockBusyWaitsForTheNextDelivery)
{
    struct GlobalLockStarted
    {
        GlobalLockStarted() { YGlobalLock::SetStarted(true); }
        ~GlobalLockStarted() { YGlobalLock::SetStarted(false); }
    } started;
    YEventQueue editorQueue;
    YParameterGUI::SetUpdateQueue(&editorQueue);
    plugin->SetMIDIActivity(true);
    plugin->StopDeferredWorker();
    {
        EventLockHolder held;
        YRealTimeScope audio;
        plugin->ProcessProgramChange(0, 0.0, 2, 9);
        plugin->ProcessProgramChange(4, 0.0, 2, 10);
    }
    editorQueue.ExecutePending();
    EXPECT_TRUE(plugin->commands.empty());
    plugin->UpdateEditorIfOpen();
    editorQueue.ExecutePending();
    EXPECT_EQ(plugin->commands, (std::vector<std::pair<int32_t, int32_t>>{{9, 2}, {10, 2}}));
    YParameterGUI::SetUpdateQueue(nullptr);
}
}  // namespace host_automation_test
