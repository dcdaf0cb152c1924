// Undo and redo: grouping of edits by time (with a settable clock), stepping, snapshots, the
// history's bounds and its own operations.
#include "SettingsTestInstance.h"

#include "plugin/YParameterTouchEvent.h"
#include "plugin/YUndoHistory.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace undo_history_test
{
using namespace plugin_test;

namespace
{
constexpr int32_t kLevel = 0, kDrive = 1;

// An edit from the editor: the value changes, then the old value is recorded.
void Edit(SettingsPlugin& p, int32_t row, double value)
{
    YParameterBase* parameter = p.table.GetParameter(row);
    const double old = parameter->GetNormalized();
    parameter->SetNormalized(value);
    p.UndoStore(row, old);
}
double Value(SettingsPlugin& p, int32_t row) { return p.table.GetParameter(row)->GetNormalized(); }

class Button : public YParameterControl
{
public:
    void Enable(bool on) override { enabled = on; }
    void SetEnabledBit(bool) override {}
    void SetVisible(bool) override {}
    void SetStateBit(int32_t, bool) override {}
    bool enabled = false;
};

class UndoTest : public ::testing::Test
{
protected:
    void Wait(uint64_t ms) { ManualClock::now += ms; }
    ManualClock clock;
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    YUndoHistory& history = p.GetUndoHistory();
};
}  // namespace

TEST_F(UndoTest, AContinuousDragIsOneEntryWithTheValueBeforeIt)
{
    const double before = Value(p, kDrive);
    for (int i = 1; i <= 50; ++i)
    {
        Edit(p, kDrive, 0.01 * i);
        Wait(100);
    }
    ASSERT_EQ(history.GetCount(), 1);
    ASSERT_EQ(history.GetEntry(0)->GetItemCount(), 1);
    EXPECT_EQ(history.GetEntry(0)->GetItem(0).m_Row, kDrive);
    EXPECT_DOUBLE_EQ(history.GetEntry(0)->GetItem(0).m_Value, before);
}

TEST_F(UndoTest, GroupingByTime)
{
    struct Case
    {
        int32_t secondRow;
        uint64_t delay;
        bool release;  // the control was released between the edits
        int32_t entries;
    };
    const Case cases[] = {
        {kLevel, 100, false, 1},   // another knob within 200 ms joins
        {kLevel, 500, false, 2},   // later it starts a new entry
        {kDrive, 1900, false, 1},  // the same knob continues its gesture up to 2 s
        {kDrive, 2000, false, 2},
        {kDrive, 50, true, 2},     // a release ends the gesture
    };
    for (const Case& c : cases)
    {
        history.Clear();
        p.EndUndoGroup();
        Wait(10000);
        Edit(p, kDrive, 0.3);
        if (c.release)
        {
            YParameterTouchEvent up;
            up.m_Kind = YParameterTouchEvent::kLeftUp;
            p.TouchAutomation(kDrive, up);
        }
        Wait(c.delay);
        Edit(p, c.secondRow, 0.6);
        EXPECT_EQ(history.GetCount(), c.entries) << c.secondRow << " " << c.delay;
    }
}

TEST_F(UndoTest, UndoAndRedoStepThroughSeparateEdits)
{
    const double start = Value(p, kDrive);
    for (double v : {0.2, 0.4, 0.6})
    {
        Edit(p, kDrive, v);
        Wait(3000);
    }
    Button undo, redo;
    p.SetUndoButtons(&undo, &redo);
    EXPECT_TRUE(undo.enabled);
    EXPECT_FALSE(redo.enabled);
    for (double expected : {0.4, 0.2, start})
    {
        p.Undo();
        EXPECT_DOUBLE_EQ(Value(p, kDrive), expected);
    }
    EXPECT_FALSE(undo.enabled);
    EXPECT_TRUE(redo.enabled);
    p.Undo();  // nothing left
    EXPECT_DOUBLE_EQ(Value(p, kDrive), start);
    for (double expected : {0.2, 0.4, 0.6})
    {
        p.Redo();
        EXPECT_DOUBLE_EQ(Value(p, kDrive), expected);
    }
    EXPECT_FALSE(redo.enabled);
    p.Redo();
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.6);
    // The steps themselves recorded nothing.
    EXPECT_EQ(history.GetCount(), 4);
}

TEST_F(UndoTest, AnUndoneValueReachesTheHostInsideAMutedGesture)
{
    p.SetHostParameterTable(&p.table);
    const double before = Value(p, kDrive);
    Edit(p, kDrive, 0.8);
    host.adapter.performed.clear();
    p.Undo();
    EXPECT_EQ(host.adapter.begun, (std::vector<int32_t>{kDrive}));
    EXPECT_EQ(host.adapter.performed, (std::vector<std::pair<int32_t, double>>{{kDrive, before}}));
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 1);
    EXPECT_EQ(p.HostAutomationMute().load(), 0);
}

TEST_F(UndoTest, UndoingOneKnobLeavesTheOtherAsItIs)
{
    const double levelBefore = Value(p, kLevel), driveBefore = Value(p, kDrive);
    Edit(p, kLevel, 0.9);
    Wait(3000);
    Edit(p, kDrive, 0.1);
    p.Undo();
    EXPECT_DOUBLE_EQ(Value(p, kLevel), 0.9);
    EXPECT_DOUBLE_EQ(Value(p, kDrive), driveBefore);
    p.Undo();
    EXPECT_DOUBLE_EQ(Value(p, kLevel), levelBefore);
}

TEST_F(UndoTest, ANewEditAfterUndoDropsTheRedoBranch)
{
    Edit(p, kDrive, 0.2);
    Wait(3000);
    Edit(p, kDrive, 0.4);
    Wait(3000);
    p.Undo();
    Wait(3000);
    Edit(p, kDrive, 0.9);
    EXPECT_FALSE(history.CanRedo());
    p.Redo();
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.9);
    p.Undo();
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.2);
}

TEST_F(UndoTest, TheHistoryKeepsTheLatest32Entries)
{
    for (int i = 0; i < 40; ++i)
    {
        Edit(p, kDrive, 0.01 * (i + 1));
        Wait(3000);
    }
    EXPECT_EQ(history.GetCount(), 32);
    EXPECT_EQ(history.GetPosition(), 32);
    // The oldest kept entry holds the value before edit 9.
    EXPECT_DOUBLE_EQ(history.GetEntry(0)->GetItem(0).m_Value, 0.08);
}

TEST_F(UndoTest, IdenticalSnapshotsMerge)
{
    p.UndoStoreSettings(false);
    p.UndoStoreSettings(false);
    EXPECT_EQ(history.GetCount(), 1);
    p.UndoStoreSettings(true);
    EXPECT_EQ(history.GetCount(), 2);
    p.drive.SetNormalized(0.9);
    p.UndoStoreSettings(false);
    EXPECT_EQ(history.GetCount(), 3);
}

TEST_F(UndoTest, ASnapshotStepLeavesTheGlobalOptionsAlone)
{
    p.drive.SetNormalized(0.3);
    p.UndoStoreSettings(false);  // before loading a preset
    p.drive.SetNormalized(0.9);
    p.sections.items[0] = {7, 0};
    p.SetChannelMode(YAudioPlugin::kModeMono);
    p.Undo();
    EXPECT_DOUBLE_EQ(p.drive.GetNormalized(), 0.3);
    EXPECT_EQ(p.sections.items[0][0], 0);
    EXPECT_EQ(p.GetChannelMode(), YAudioPlugin::kModeMono);
    p.Redo();
    EXPECT_DOUBLE_EQ(p.drive.GetNormalized(), 0.9);
    EXPECT_EQ(p.sections.items[0][0], 7);
}

TEST_F(UndoTest, ARestoredStateStartsANewHistory)
{
    SettingsHost other;
    const std::vector<uint8_t> chunk = other.Save();
    Edit(p, kDrive, 0.2);
    Wait(3000);
    Edit(p, kDrive, 0.4);
    ASSERT_TRUE(host.Load(chunk));
    EXPECT_EQ(history.GetCount(), 0);
    p.drive.SetNormalized(0.7);
    p.Undo();
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.7);
}

TEST_F(UndoTest, NothingIsRecordedWhileSuspended)
{
    YAudioPluginBase::GetGlobalUndoSuspendCount().fetch_add(1);
    Edit(p, kDrive, 0.2);
    p.UndoStoreSettings(true);
    YAudioPluginBase::GetGlobalUndoSuspendCount().fetch_sub(1);
    EXPECT_EQ(history.GetCount(), 0);
    // An inner instance never records.
    YAudioPluginDescriptor d;
    SettingsPlugin inner(d);
    p.AttachInner(&inner, false);
    Edit(inner, kDrive, 0.2);
    EXPECT_EQ(inner.GetUndoHistory().GetCount(), 0);
}

TEST(YUndoHistory, OwnOperations)
{
    YUndoHistory history;
    EXPECT_EQ(MessageOf(Thrown([&] { history.StepBack(); })), "Undo is not available.");
    EXPECT_EQ(MessageOf(Thrown([&] { history.StepForward(); })), "Redo is not available.");
    YUndoEntry* first = history.Push(std::make_unique<YUndoEntry>(YUndoEntry::kParameters), false);
    history.Push(std::make_unique<YUndoEntry>(YUndoEntry::kParameters), false);
    history.Push(std::make_unique<YUndoEntry>(YUndoEntry::kParameters), false);
    EXPECT_EQ(history.GetCapacity(), 4);
    EXPECT_EQ(MessageOf(Thrown([&] { history.RemoveAt(3, true); })), "Index out of range.");
    EXPECT_EQ(history.StepBack(), history.GetEntry(1));
    EXPECT_EQ(history.StepBack(), first);
    EXPECT_EQ(MessageOf(Thrown([&] { history.StepBack(); })), "Undo is not available.");
    EXPECT_EQ(history.StepForward(), history.GetEntry(1));
    history.RemoveAt(2, true);
    EXPECT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.GetCapacity(), 2);
    history.TruncateFrom(5);
    EXPECT_EQ(history.GetCount(), 2);
    history.TruncateFrom(-3);
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.GetCapacity(), 0);
}

TEST_F(UndoTest, AnUndoAskedForWhileAnEntryIsAppliedDoesNothing)
{
    Edit(p, kDrive, 0.2);
    Wait(3000);
    Edit(p, kDrive, 0.4);
    Wait(3000);
    const int32_t position = history.GetPosition(), count = history.GetCount();
    // Another instance is applying an entry: neither undo nor redo moves the history or a value.
    YAudioPluginBase::GetGlobalUndoSuspendCount().fetch_add(1);
    p.Undo();
    p.Redo();
    YAudioPluginBase::GetGlobalUndoSuspendCount().fetch_sub(1);
    EXPECT_EQ(history.GetPosition(), position);
    EXPECT_EQ(history.GetCount(), count);
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.4);
    // Once it is done, the same undo works.
    p.Undo();
    EXPECT_DOUBLE_EQ(Value(p, kDrive), 0.2);
}
}  // namespace undo_history_test
