// Learnt controllers take the instance's controller road: a pending edit of the target's host row,
// handed off without waiting when another thread holds the block lock, played from the next block.
#include "MIDITestInstance.h"
#include "core/YLockWait.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterEdit.h"
#include "plugin/YUndoHistory.h"
#include "support/AllocationCounter.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace YMIDILearnRoadTest
{
using midi_test::LearnInstance;

namespace
{
constexpr int32_t kControllerNumber = 16;

class ControllerRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Host rows in another order than the instance's parameter list (Mix before Level), and
        // Time in no table: a row mix-up or a list index taken for a row shows.
        table.Rebuild(
            [this](YHostParameterTable& t) {
                t.AddAutomationParameter(&instance.mix, YString(), YString("Mix"), true);
                t.AddAutomationParameter(&instance.level, YString(), YString("Level"), true);
            },
            false);
        instance.SetHostParameterTable(&table);
        instance.SetSleepOnSilence(false);
        instance.SetSampleRate(48000.0);
        instance.Setup();
        // The first block ends the fresh set-up.
        RunBlock();
        instance.level.SetNormalized(0.0);
        instance.level.SetAutomationTarget(0.0);
    }
    void TearDown() override
    {
        instance.SetHostParameterTable(nullptr);
        table.Clear();
    }
    void RunBlock()
    {
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        instance.ProcessAudio_Gate(ins, outs, kBlock, nullptr);
    }
    YMIDIController& AssignInterpolated(const char* target)
    {
        YMIDIController& c = instance.Assign(0, target, kControllerNumber);
        c.m_Interpolated = true;
        return c;
    }
    // Moves the learnt controller to its top on a thread marked real-time; returns the lock
    // waits and allocations it took.
    std::pair<int64_t, int64_t> MoveOnTheAudioThread()
    {
        YRealTimeScope audio;
        LockWaitCounter waits;
        AllocationCounter allocations;
        instance.learn.ProcessMIDIController(0, kControllerNumber, 1.0);
        return {waits.Count(), allocations.Count()};
    }

    static constexpr int32_t kBlock = 64;
    LearnInstance instance;
    YHostParameterTable table;
    std::vector<std::vector<float>> in{2, std::vector<float>(kBlock, 0.0f)};
    std::vector<std::vector<float>> out = in;
};

TEST_F(ControllerRoadTest, WithTheBlockLockHeldElsewhereTheValueWaitsForTheNextBlockWithoutWaiting)
{
    AssignInterpolated("Level");
    std::pair<int64_t, int64_t> cost;
    {
        HeldElsewhere editor(instance.GetBlockLock());
        cost = MoveOnTheAudioThread();
        // The control shows the value; the processing has not moved yet.
        EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 1.0);
        EXPECT_DOUBLE_EQ(instance.level.GetTargetNormalized(), 0.0);
        EXPECT_FALSE(instance.GetDeferredEdits().IsEmpty());
    }
    EXPECT_EQ(cost.first, 0);
    EXPECT_EQ(cost.second, 0);
    // The host hears of it not on the audio thread but once the delivering thread runs: once, on
    // Level's host row (not its place in the parameter list), as a complete edit.
    EXPECT_TRUE(instance.host.calls.empty());
    instance.DeliverHostReports();
    const int32_t levelRow = table.FindAutomationRow(&instance.level);
    ASSERT_NE(levelRow, instance.learn.FindParameterIndex(YString("Level")));
    EXPECT_EQ(instance.host.reports, (std::vector<std::pair<int32_t, double>>{{levelRow, 1.0}}));
    EXPECT_EQ(instance.host.calls,
              (std::vector<std::pair<char, int32_t>>{{'b', levelRow}, {'p', levelRow}, {'e', levelRow}}));

    // The next block records the edit on Level's host row (not Mix's) and glides 20 ms to it.
    RunBlock();
    EXPECT_TRUE(instance.GetDeferredEdits().IsEmpty());
    ASSERT_NE(instance.GetParameterEdits().Find(levelRow), nullptr);
    EXPECT_EQ(instance.GetParameterEdits().Find(table.FindAutomationRow(&instance.mix)), nullptr);
    const double early = instance.level.GetTargetNormalized();
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, 1.0);
    for (int32_t i = 0; i < 20; ++i) RunBlock();  // 1280 samples: past the 960-sample lead
    EXPECT_DOUBLE_EQ(instance.level.GetTargetNormalized(), 1.0);
    EXPECT_EQ(instance.GetParameterEdits().GetCount(), 0);
    EXPECT_DOUBLE_EQ(instance.mix.GetTargetNormalized(), instance.mix.GetNormalized());
}

TEST_F(ControllerRoadTest, WithTheBlockLockFreeTheEditIsRecordedAtOnce)
{
    AssignInterpolated("Level");
    const std::pair<int64_t, int64_t> cost = MoveOnTheAudioThread();
    EXPECT_EQ(cost.first, 0);
    EXPECT_TRUE(instance.GetDeferredEdits().IsEmpty());
    YParameterEdit* edit = instance.GetParameterEdits().Find(table.FindAutomationRow(&instance.level));
    ASSERT_NE(edit, nullptr);
    EXPECT_DOUBLE_EQ(edit->GetPoint(edit->GetPointCount() - 1).m_Value, 1.0);
    EXPECT_DOUBLE_EQ(instance.level.GetTargetNormalized(), 0.0);
}

// Without a host row to address, or while the table is rebuilt elsewhere, the value cannot take
// the road: it moves the processing target at once, still without waiting.
TEST_F(ControllerRoadTest, WithoutAHostRowTheValueAppliesAtOnce)
{
    struct Case
    {
        const char* target;
        bool tableBusy;
    };
    for (const Case& k : {Case{"Time", false}, Case{"Level", true}})
    {
        SCOPED_TRACE(k.target);
        AssignInterpolated(k.target);
        YParameterBase& p = *instance.GetParameter(instance.learn.FindParameterIndex(YString::FromCString(k.target)));
        p.SetNormalized(0.0);
        p.SetAutomationTarget(0.0);
        std::pair<int64_t, int64_t> cost;
        {
            std::unique_ptr<HeldElsewhere> rebuild;
            if (k.tableBusy) rebuild = std::make_unique<HeldElsewhere>(&table.GetLock());
            cost = MoveOnTheAudioThread();
        }
        EXPECT_EQ(cost.first, 0);
        EXPECT_EQ(cost.second, 0);
        EXPECT_DOUBLE_EQ(p.GetTargetNormalized(), 1.0);
        EXPECT_EQ(instance.GetParameterEdits().GetCount(), 0);
        EXPECT_TRUE(instance.GetDeferredEdits().IsEmpty());
    }
}
// The undo step of learnt values is left on the audio thread without allocating and recorded by
// the delivering thread: one step back returns the value from before the first move.
TEST_F(ControllerRoadTest, LearntValuesBecomeAnUndoStepOnTheDeliveringThread)
{
    instance.Assign(0, "Level", kControllerNumber);
    instance.GetUndoSuspendCount() = 0;
    instance.level.SetNormalized(0.25);
    instance.level.SetAutomationTarget(0.25);
    int64_t waits = -1, allocations = -1;
    {
        YRealTimeScope audio;
        LockWaitCounter waitCounter;
        AllocationCounter allocationCounter;
        for (double x : {0.5, 0.75, 1.0}) instance.learn.ProcessMIDIController(0, kControllerNumber, x);
        waits = waitCounter.Count();
        allocations = allocationCounter.Count();
    }
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(allocations, 0);
    const double moved = instance.level.GetNormalized();
    ASSERT_NE(moved, 0.25);
    EXPECT_EQ(instance.GetUndoHistory().GetCount(), 0);

    instance.DeliverHostReports();
    const int32_t levelRow = table.FindAutomationRow(&instance.level);
    EXPECT_EQ(instance.host.reports, (std::vector<std::pair<int32_t, double>>{{levelRow, moved}}));
    EXPECT_EQ(instance.GetUndoHistory().GetCount(), 1);
    instance.Undo();
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.25);
    instance.Redo();
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), moved);

    // A first move onto the value the target already has is reported but leaves nothing to undo.
    instance.Assign(1, "Mix", kControllerNumber + 1);
    instance.mix.SetNormalized(moved);
    const int32_t steps = instance.GetUndoHistory().GetCount();
    instance.learn.ProcessMIDIController(0, kControllerNumber + 1, 1.0);
    instance.DeliverHostReports();
    EXPECT_EQ(instance.host.reports.back(), (std::pair<int32_t, double>{table.FindAutomationRow(&instance.mix), moved}));
    EXPECT_EQ(instance.GetUndoHistory().GetCount(), steps);
}

// Inside a gesture the editor holds open on the row, the learnt value is only performed: the
// gesture stays the editor's to end.
TEST_F(ControllerRoadTest, InsideAnOpenGestureTheReportIsOnlyPerformed)
{
    instance.Assign(0, "Level", kControllerNumber);
    const int32_t levelRow = table.FindAutomationRow(&instance.level);
    struct Case
    {
        bool gestureOpen;
        std::vector<std::pair<char, int32_t>> calls;
    };
    const Case cases[] = {{false, {{'b', levelRow}, {'p', levelRow}, {'e', levelRow}}}, {true, {{'p', levelRow}}}};
    double x = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gestureOpen);
        if (c.gestureOpen) instance.host.BeginTouch(levelRow);
        instance.host.calls.clear();
        x += 0.5;
        instance.learn.ProcessMIDIController(0, kControllerNumber, x);
        instance.DeliverHostReports();
        EXPECT_EQ(instance.host.calls, c.calls);
        EXPECT_EQ(instance.host.GetOpenGestureCount(), c.gestureOpen ? 1 : 0);
    }
}

// The events and the delivering thread at once: every report is newer than the one before it and
// the last one is the final value (nothing is lost between them, nothing arrives out of order).
TEST_F(ControllerRoadTest, DeliveriesWhileTheControllerMovesEndOnItsFinalValue)
{
    instance.Assign(0, "Level", kControllerNumber);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        YRealTimeScope realTime;
        for (int32_t i = 0; i <= 127; ++i)
        {
            instance.learn.ProcessMIDIController(0, kControllerNumber, i / 127.0);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        done = true;
    });
    while (!done) instance.DeliverHostReports();
    audio.join();
    instance.DeliverHostReports();
    const std::vector<std::pair<int32_t, double>>& reports = instance.host.reports;
    ASSERT_FALSE(reports.empty());
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].second, reports[i - 1].second) << i;
    EXPECT_DOUBLE_EQ(reports.back().second, instance.level.GetNormalized());
}

// A parameter registered after the slots were made: its first learnt value is refused (counted,
// nothing allocated), the delivering thread makes its slot and logs the refusal once, and the next
// value is reported.
TEST_F(ControllerRoadTest, ARowAddedLaterGetsItsSlotFromTheDeliveringThread)
{
    YParameterPercent late;
    late.Register(&instance, YString("Late"), YString("Late"), YString());
    instance.Assign(1, "Late", kControllerNumber + 1);
    const int32_t lateIndex = instance.learn.FindParameterIndex(YString("Late"));
    TestDebugLog log;
    int64_t allocations = -1;
    {
        YRealTimeScope audio;
        AllocationCounter counter;
        instance.learn.ProcessMIDIController(0, kControllerNumber + 1, 1.0);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(instance.learn.GetRefusedReports(), 1);
    // While another thread holds the block lock the slots stay as they are (nothing waits).
    {
        HeldElsewhere block(instance.GetBlockLock());
        instance.DeliverHostReports();
    }
    EXPECT_EQ(log.Take(), std::vector<std::string>{"MIDI learn report slots: 1 entries refused, no room left"});
    instance.learn.ProcessMIDIController(0, kControllerNumber + 1, 0.5);
    EXPECT_EQ(instance.learn.GetRefusedReports(), 2);
    instance.DeliverHostReports();
    EXPECT_TRUE(instance.host.reports.empty());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"MIDI learn report slots: 1 entries refused, no room left"});
    instance.learn.ProcessMIDIController(0, kControllerNumber + 1, 0.0);
    instance.DeliverHostReports();
    EXPECT_EQ(instance.host.reports, (std::vector<std::pair<int32_t, double>>{{lateIndex, late.GetNormalized()}}));
    EXPECT_TRUE(log.Take().empty());
}
}  // namespace
}  // namespace YMIDILearnRoadTest
