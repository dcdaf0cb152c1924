// Learnt controllers take the instance's controller road: a pending edit of the target's host row,
// handed off without waiting when another thread holds the block lock, played from the next block.
#include "MIDITestInstance.h"
#include "core/YLockWait.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterEdit.h"
#include "support/AllocationCounter.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <memory>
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
    // The host hears of it once, on Level's host row (not its place in the parameter list).
    const int32_t levelRow = table.FindAutomationRow(&instance.level);
    ASSERT_NE(levelRow, instance.learn.FindParameterIndex(YString("Level")));
    ASSERT_EQ(instance.host.reports.size(), 1u);
    EXPECT_EQ(instance.host.reports[0], (std::pair<int32_t, double>{levelRow, 1.0}));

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
}  // namespace
}  // namespace YMIDILearnRoadTest
