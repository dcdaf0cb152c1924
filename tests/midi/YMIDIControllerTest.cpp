#include "MIDITestInstance.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace midi_controller_test
{
using midi_test::LearnInstance;

namespace
{
constexpr uint8_t kControlChange = 0xB0;

class MIDILearnTest : public ::testing::Test
{
protected:
    LearnInstance instance;
    YMIDILearn& learn = instance.learn;
    YParameterPercent& level = instance.level;
    YParameterPercent& mix = instance.mix;
};

struct ShapeCase
{
    int32_t mode;
    double value, maxValue, range;
    bool invert;
    uint8_t data;  // the controller's 7-bit value: 0 -> input 0, 64 -> 0.5, 127 -> 1
    double expected;
};

// The five mapping modes at both ends and in the middle, with the swing limits of each.
const ShapeCase kShapes[] = {
    {4, 0.2, 0.6, 1.0, false, 0, 0.2},   {4, 0.2, 0.6, 1.0, false, 64, 0.4}, {4, 0.2, 0.6, 1.0, false, 127, 0.6},
    {4, 0.2, 0.6, 1.0, true, 0, 0.6},    {4, 0.2, 0.6, 1.0, true, 127, 0.2},  {0, 0.9, 1.0, 1.0, false, 0, 0.8},
    {0, 0.9, 1.0, 1.0, false, 127, 1.0}, {0, 0.0, 1.0, 1.0, false, 127, 0.0}, {0, 0.5, 1.0, 0.4, false, 0, 0.3},
    {1, 0.9, 1.0, 0.4, false, 0, 0.6},   {1, 0.9, 1.0, 0.4, false, 127, 1.0}, {1, 0.1, 1.0, 1.0, false, 0, 0.0},
    {1, 0.1, 1.0, 1.0, false, 64, 0.5},  {2, 0.7, 1.0, 0.5, false, 127, 1.0}, {2, 0.7, 1.0, 0.5, false, 0, 0.7},
    {2, 0.2, 1.0, 0.5, false, 64, 0.45}, {3, 0.7, 1.0, 0.5, false, 127, 0.2}, {3, 0.7, 1.0, 0.5, false, 0, 0.7},
    {3, 0.2, 1.0, 0.5, true, 0, 0.0},    {7, 0.3, 1.0, 1.0, false, 127, 0.3},
};

TEST_F(MIDILearnTest, ModesMapTheControllerOntoTheTargetRange)
{
    for (const ShapeCase& s : kShapes)
    {
        YMIDIController& c = instance.Assign(0, "Level", 16);
        c.m_FullRange = s.mode;
        c.GetValueParameter().SetNormalized(s.value);
        c.GetMaxValueParameter().SetNormalized(s.maxValue);
        c.GetRangeParameter().SetNormalized(s.range);
        c.GetInvertParameter().SetNormalized(s.invert ? 1.0 : 0.0);
        level.SetNormalized(0.123);
        instance.Send(kControlChange, 16, s.data);
        EXPECT_NEAR(level.GetNormalized(), s.expected, 1e-12)
            << "mode " << s.mode << " value " << s.value << " data " << int(s.data);
    }
}

TEST_F(MIDILearnTest, EachAssignmentHearsOnlyItsOwnController)
{
    instance.Assign(0, "Level", 16);
    instance.Assign(1, "Mix", 74);
    YMIDIController& off = instance.Assign(2, "Mix", 75);
    off.GetEnabledParameter().SetNormalized(0.0);
    level.SetNormalized(0.5);
    mix.SetNormalized(0.5);

    instance.Send(kControlChange, 74, 127);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);

    instance.Send(kControlChange, 75, 1);  // only the switched-off assignment listens
    instance.Send(kControlChange, 17, 1);  // nobody listens
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);

    instance.Send(kControlChange, 16, 1);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);

    learn.m_ControllersEnabled = false;
    instance.Send(kControlChange, 16, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
}

TEST_F(MIDILearnTest, PitchBendEndsAndCentreMapOntoTheRange)
{
    instance.Assign(0, "Level", YMIDIController::kPitchBend);
    const struct
    {
        uint8_t lsb, msb;
        double expected;
    } bends[] = {{0, 0, 0.0}, {0, 64, 0.5}, {127, 127, 0.99993896484375}};
    for (const auto& b : bends)
    {
        instance.Send(0xE0, b.lsb, b.msb);
        EXPECT_DOUBLE_EQ(level.GetNormalized(), b.expected);
    }
}

TEST_F(MIDILearnTest, PressureOfEitherKindDrivesAftertouchAssignments)
{
    instance.Assign(0, "Level", YMIDIController::kAftertouch);
    instance.Send(0xD0, 64, 0);  // channel pressure
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 63.0 / 127.0);
    instance.Send(0xA0, 60, 128 - 1);  // polyphonic aftertouch
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 126.0 / 127.0);
}

TEST_F(MIDILearnTest, ChannelZeroFollowsTheLastNoteOnChannelWhileSingleChannel)
{
    instance.Assign(0, "Level", 16);
    YMIDIController& fixed = instance.Assign(1, "Mix", 16);
    fixed.m_Channel = 6;  // MIDI channel 6 is event channel 5

    instance.Send(kControlChange | 9, 16, 127);  // no note yet: every channel
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);

    instance.Send(0x92, 60, 100);  // note-on, MIDI channel 3
    instance.Send(kControlChange | 9, 16, 1);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange | 2, 16, 1);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);

    instance.Send(0x85, 60, 0);  // a note-off elsewhere changes nothing
    instance.Send(kControlChange | 5, 16, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 1.0);  // the explicit channel is not affected

    instance.Send(0x95, 61, 100);  // a note-on moves it
    instance.Send(kControlChange | 5, 16, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);

    learn.m_SingleChannel = false;
    instance.Send(kControlChange | 11, 16, 1);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
    mix.SetNormalized(0.5);
    instance.Send(kControlChange | 11, 16, 127);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 0.5);
}

TEST_F(MIDILearnTest, MainItemsStandForTheMainControllerTable)
{
    instance.Assign(0, "Level", YMIDIController::kMain1);      // controller 1
    instance.Assign(1, "Mix", YMIDIController::kMain1 + 2);    // controller 11
    instance.Assign(2, "Level", YMIDIController::kMain1 + 3);  // table entry 135: nothing
    instance.Send(kControlChange, 1, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange, 11, 1);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 0.0);
    level.SetNormalized(0.5);
    instance.Send(kControlChange, 7, 127);  // 135 - 128 would be 7: no wrap-around
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);
    // A stored index beyond the menu matches nothing.
    learn.GetController(0).SetController(200);
    instance.Send(kControlChange, 1, 1);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);
}

TEST_F(MIDILearnTest, TriggerPressSetsTheHighEndAndEchoesTheController)
{
    YMIDIController& c = instance.Assign(0, "Level", 20);
    c.m_Trigger = true;
    c.GetValueParameter().SetNormalized(0.2);
    c.GetMaxValueParameter().SetNormalized(0.6);

    instance.Send(kControlChange | 3, 20, 64);  // exactly 0.5 counts as a press
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.6);
    ASSERT_EQ(instance.GetScheduledMIDIEventCount(), 1);
    const YScheduledMIDIEvent& echo = instance.GetScheduledMIDIEvent(0);
    EXPECT_EQ(echo.m_Offset, 1024);
    EXPECT_EQ(echo.m_Bytes[0], 0xB3);
    EXPECT_EQ(echo.m_Bytes[1], 20);
    EXPECT_EQ(echo.m_Bytes[2], 0);
    EXPECT_EQ(echo.m_Bytes[3], 1);

    instance.Send(kControlChange | 3, 20, 0);  // release: Value, no echo
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.2);
    EXPECT_EQ(instance.GetScheduledMIDIEventCount(), 1);
}

TEST_F(MIDILearnTest, ToggleFlipsOncePerPress)
{
    YMIDIController& c = instance.Assign(0, "Level", 20);
    c.m_Toggle = true;
    level.SetNormalized(0.0);
    instance.Send(kControlChange, 20, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange, 20, 127);  // still held: no new press
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange, 20, 0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange, 20, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);

    // With Trigger every message flips, whatever its value.
    c.m_Trigger = true;
    instance.Send(kControlChange, 20, 0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    instance.Send(kControlChange, 20, 0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
    EXPECT_EQ(instance.GetScheduledMIDIEventCount(), 0);
}

TEST_F(MIDILearnTest, DirectValuesMoveTheProcessingTargetOnlyOnAChange)
{
    YMIDIController& c = instance.Assign(0, "Level", 16);
    c.m_Interpolated = false;
    level.SetNormalized(1.0);
    level.SetTarget(0.25);
    instance.Send(kControlChange, 16, 127);  // maps to 1.0: no change
    EXPECT_DOUBLE_EQ(level.GetTarget(), 0.25);
    instance.Send(kControlChange, 16, 64);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);
    EXPECT_DOUBLE_EQ(level.GetTarget(), 0.5);

    // Interpolated: the processing target always receives the value.
    c.m_Interpolated = true;
    level.SetTarget(0.25);
    instance.Send(kControlChange, 16, 64);
    EXPECT_DOUBLE_EQ(level.GetTarget(), 0.5);
}

// The events leave the value; the delivering thread (the editor's tick, the adapter's timer)
// reports each change once, the newest of several moves, as a complete edit.
TEST_F(MIDILearnTest, ChangesReachTheHostOnceFromTheDeliveringThread)
{
    instance.Assign(0, "Mix", 16);
    const int32_t row = learn.FindParameterIndex(YString("Mix"));
    instance.Send(kControlChange, 16, 127);
    EXPECT_TRUE(instance.host.reports.empty());
    instance.DeliverHostReports();
    instance.Send(kControlChange, 16, 127);
    instance.DeliverHostReports();
    instance.Send(kControlChange, 16, 64);
    instance.Send(kControlChange, 16, 1);
    instance.DeliverHostReports();
    instance.DeliverHostReports();
    EXPECT_EQ(instance.host.reports, (std::vector<std::pair<int32_t, double>>{{row, 1.0}, {row, 0.0}}));
    EXPECT_EQ(instance.host.calls, (std::vector<std::pair<char, int32_t>>{
                                       {'b', row}, {'p', row}, {'e', row}, {'b', row}, {'p', row}, {'e', row}}));
}

TEST_F(MIDILearnTest, AnAssignmentWithoutTargetIsInert)
{
    YMIDIController& c = instance.Assign(0, "Nothing", 16);
    EXPECT_EQ(c.GetTargetIndex(), -1);
    c.m_Trigger = true;
    level.SetNormalized(0.5);
    mix.SetNormalized(0.5);
    instance.Send(kControlChange, 16, 127);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.5);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 0.5);
    instance.DeliverHostReports();
    EXPECT_TRUE(instance.host.reports.empty());
    // A target index past the table (the table shrank) is as harmless.
    c.SetTargetIndex(instance.GetParameterCount());
    instance.Send(kControlChange, 16, 0);
    instance.DeliverHostReports();
    EXPECT_TRUE(instance.host.reports.empty());
}

TEST_F(MIDILearnTest, NotePropertiesDriveTheirAssignments)
{
    instance.Assign(0, "Level", YMIDIController::kNoteOnOff);
    instance.Assign(1, "Mix", YMIDIController::kNoteIndexOn);
    instance.Send(0x90, 127, 100);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 1.0);
    instance.Send(0x80, 127, 0);
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
    EXPECT_DOUBLE_EQ(mix.GetNormalized(), 1.0);  // "(on)" ignores note-offs
    instance.Send(0x90, 0, 0);                   // velocity 0 is a note-off
    EXPECT_DOUBLE_EQ(level.GetNormalized(), 0.0);
}

TEST_F(MIDILearnTest, RangeValuesReadInTheTargetsUnitsWhenTargeted)
{
    YMIDIController& c = instance.learn.GetController(3);
    c.GetValueParameter().SetNormalized(0.25);
    const YString own = c.GetValueParameter().GetValueText();
    instance.Assign(3, "Time", 16);
    const YString shown = c.GetValueParameter().GetValueText();
    EXPECT_TRUE(shown == instance.time.NormalizedToText(0.25));
    EXPECT_FALSE(shown == own);
    // Typed text is read back through the target's own rule.
    EXPECT_NEAR(c.GetValueParameter().TextToNormalized(instance.time.NormalizedToText(0.75)), 0.75, 1e-3);
}

TEST_F(MIDILearnTest, ParameterIdsNumberTheAssignmentsFromOne)
{
    EXPECT_TRUE(YString(learn.GetController(0).GetEnabledParameter().GetId()) == YString("1 Enabled"));
    EXPECT_TRUE(YString(learn.GetController(11).GetControllerParameter().GetId()) == YString("12 Controller"));
    EXPECT_TRUE(learn.GetController(0).GetControllerParameter().Value().GetItemText(1) ==
                YString("Global 001 Modulation wheel"));
    EXPECT_TRUE(learn.GetController(0).GetControllerParameter().Value().GetItemText(150) == YString("Main 16"));
    EXPECT_EQ(learn.GetController(0).GetController(), 1);
}

TEST_F(MIDILearnTest, SteadyStateEventsDoNotAllocate)
{
    instance.Assign(0, "Level", 16);
    instance.Assign(1, "Mix", YMIDIController::kPitchBend);
    YMIDIController& t = instance.Assign(2, "Mix", 21);
    t.m_Trigger = true;
    instance.Assign(3, "Level", YMIDIController::kVelocityOnOff);
    instance.Send(0x90, 60, 100);  // the note core's first note on a channel
    instance.Send(0x80, 60, 0);
    AllocationCounter counter;
    for (int32_t i = 0; i < 50; ++i)
    {
        instance.Send(kControlChange, 16, uint8_t(i));
        instance.Send(0xE0, uint8_t(i), 64);
        instance.Send(kControlChange, 21, i % 2 ? 127 : 0);
        instance.Send(0x90, 60, uint8_t(i + 1));
        instance.Send(0x80, 60, 0);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace
}  // namespace midi_controller_test
