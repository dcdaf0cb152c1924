#include "MIDITestInstance.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace midi_note_controller_test
{
using midi_test::LearnInstance;

namespace
{
using N = YMIDINoteController;

struct MapCase
{
    int32_t mode, noteMin, noteMax;
    bool outside;
    double value, maxValue;
    int32_t note;
    bool accepted;
    double expected;
};

const MapCase kMaps[] = {
    {N::kLogarithmic, 0, 127, false, 0.0, 1.0, 69, true, 0.44747422694073535},
    {N::kLogarithmic, 0, 127, false, 0.0, 1.0, 127, true, 0.9324669977327051},
    {N::kLogarithmic, 0, 127, false, 0.0, 1.0, 0, true, 0.0},
    {N::kLinear, 0, 127, false, 0.0, 1.0, 69, true, 0.021021021021021023},
    {N::kLogarithmic, 48, 72, false, 0.0, 1.0, 60, true, 0.5},
    {N::kLinear, 48, 72, false, 0.0, 1.0, 60, true, 1.0 / 3.0},
    {N::kLogarithmic, 48, 72, false, 0.0, 1.0, 40, false, 0.0},
    {N::kLogarithmic, 48, 72, true, 0.0, 1.0, 40, true, 0.0},
    {N::kLogarithmic, 48, 72, true, 0.0, 1.0, 80, true, 1.0},
    {N::kKey, 36, 84, false, 0.0, 1.0, 60, true, 0.5},
    {N::kKey, 36, 84, false, 0.0, 1.0, 30, false, 0.0},
    {N::kKey, 36, 84, true, 0.0, 1.0, 30, true, 0.0},
    {N::kKey, 36, 84, false, 0.2, 0.6, 84, true, 0.6},
    {N::kKeyInOctave, 0, 127, false, 0.0, 1.0, 48, true, 0.0},
    {N::kKeyInOctave, 0, 127, false, 0.0, 1.0, 61, true, 1.0 / 11.0},
    {N::kKeyInOctave, 0, 127, false, 0.0, 1.0, 71, true, 1.0},
    {N::kKey, 60, 60, false, 0.0, 1.0, 60, true, 1.0},  // zero width: 0/0 counts as the top
    {N::kKey, 70, 60, true, 0.0, 1.0, 65, true, 0.5},
    {N::kKey, 70, 60, false, 0.0, 1.0, 65, false, 0.0},
};

TEST(MIDINoteController, MapNoteGivesThePositionOrPitchInTheRange)
{
    LearnInstance instance;
    YMIDINoteController& n = instance.learn.GetNoteController(0);
    for (const MapCase& c : kMaps)
    {
        n.m_Mode = c.mode;
        n.m_NoteMin = c.noteMin;
        n.m_NoteMax = c.noteMax;
        n.m_FollowOutsideRange = c.outside;
        n.GetValueParameter().SetNormalized(c.value);
        n.GetMaxValueParameter().SetNormalized(c.maxValue);
        double v = -1.0;
        const bool accepted = n.MapNote(c.note, 0.0, v);
        EXPECT_EQ(accepted, c.accepted) << "mode " << c.mode << " note " << c.note;
        if (accepted)
        {
            EXPECT_NEAR(v, c.expected, 1e-12) << "mode " << c.mode << " note " << c.note;
        }
    }
}

TEST(MIDINoteController, FullRangeIsNotClampedBeforeTheValueRange)
{
    LearnInstance instance;
    YMIDINoteController& n = instance.learn.GetNoteController(0);
    n.GetValueParameter().SetNormalized(0.2);
    n.GetMaxValueParameter().SetNormalized(0.6);
    double v = 0.0;
    ASSERT_TRUE(n.MapNote(10, 0.0, v));  // about 14.6 Hz, below the 20 Hz bottom
    const double f = 440.0 * std::pow(2.0, 10.0 / 12.0 - 5.75);
    EXPECT_NEAR(v, 0.2 + 0.4 * (std::log10(f) - std::log10(20.0)) / 3.0, 1e-12);
    EXPECT_LT(v, 0.2);
    // Shift and bend move the note in semitones.
    n.GetShiftParameter().Value().Set(12);
    ASSERT_TRUE(n.MapNote(57, 0.0, v));
    EXPECT_NEAR(v, 0.2 + 0.4 * 0.44747422694073535, 1e-12);
}

TEST(MIDINoteController, OnOffAndSwitchFollowTheirKey)
{
    LearnInstance instance;
    YMIDINoteController& n = instance.AssignNote(0, "Level", N::kOnOff);
    n.GetValueParameter().SetNormalized(0.1);
    n.GetMaxValueParameter().SetNormalized(0.9);
    instance.level.SetNormalized(0.5);
    instance.Send(0x90, 60, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.5);
    instance.Send(0x90, 48, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.9);
    instance.Send(0x80, 48, 0);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.1);

    n.m_Mode = N::kOnOffAllOctaves;
    instance.Send(0x90, 36, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.9);
    instance.Send(0x80, 72, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.1);

    n.m_Mode = N::kSwitch;
    instance.Send(0x90, 48, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.9);
    instance.Send(0x80, 48, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.9);
    instance.Send(0x90, 48, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.1);
    instance.Send(0x90, 60, 100);  // another pitch class
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.1);
}

TEST(MIDINoteController, VelocityModesScaleTheRange)
{
    LearnInstance instance;
    YMIDINoteController& n = instance.AssignNote(0, "Level", N::kVelocityOn);
    n.GetValueParameter().SetNormalized(0.2);
    n.GetMaxValueParameter().SetNormalized(0.6);
    n.m_NoteMin = 40;
    n.m_NoteMax = 80;
    n.m_FollowOutsideRange = true;  // not consulted by the velocity modes
    instance.Send(0x90, 60, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.2 + 0.4 * 100.0 / 127.0);
    instance.Send(0x80, 60, 10);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.2 + 0.4 * 100.0 / 127.0);
    instance.Send(0x90, 90, 127);  // outside the range
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.2 + 0.4 * 100.0 / 127.0);
    n.m_Mode = N::kVelocityOff;
    instance.Send(0x80, 60, 127);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.6);
}

TEST(MIDINoteController, FrequencyModesFollowPitchBendWhileANoteIsHeld)
{
    LearnInstance instance;
    instance.AssignNote(0, "Level", N::kLogarithmic);
    instance.Send(0x90, 69, 100);
    EXPECT_NEAR(instance.level.GetNormalized(), 0.44747422694073535, 1e-12);
    instance.Send(0xE0, 127, 127);
    const double f = 440.0 * std::pow(2.0, (69.0 + 8191.0 / 8192.0) / 12.0 - 5.75);
    EXPECT_NEAR(f, 466.16, 0.01);
    EXPECT_NEAR(instance.level.GetNormalized(), std::log10(f) / 3.0 - std::log10(20.0) / 3.0, 1e-12);
    instance.Send(0x80, 69, 0);
    EXPECT_EQ(instance.learn.m_HeldNotes, 0);
    instance.Send(0xE0, 0, 64);
    EXPECT_NEAR(instance.level.GetNormalized(), std::log10(f) / 3.0 - std::log10(20.0) / 3.0, 1e-12);
}

TEST(MIDINoteController, SwitchedOffNoteControllersLeaveTheCounterAlone)
{
    LearnInstance instance;
    instance.AssignNote(0, "Level", N::kKey);
    instance.learn.m_NoteControllersEnabled = false;
    instance.level.SetNormalized(0.3);
    instance.Send(0x90, 127, 100);
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.3);
    EXPECT_EQ(instance.learn.m_HeldNotes, 0);
    // Note-offs of those notes make the counter negative once note controllers are on.
    instance.learn.m_NoteControllersEnabled = true;
    instance.Send(0x80, 127, 0);
    EXPECT_EQ(instance.learn.m_HeldNotes, -1);
}

TEST(MIDINoteController, NoteControllersRunAfterTheAssignmentsAndHeedTheirChannel)
{
    LearnInstance instance;
    instance.Assign(0, "Level", YMIDIController::kNoteOnOff);
    YMIDINoteController& n = instance.AssignNote(0, "Level", N::kKey);
    n.m_Channel = 2;
    instance.Send(0x90, 0, 100);  // channel 1: only the assignment
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 1.0);
    instance.Send(0x91, 0, 100);  // channel 2: the note controller's value stays
    EXPECT_DOUBLE_EQ(instance.level.GetNormalized(), 0.0);
}

TEST(MIDINoteController, SteadyStateNotesDoNotAllocate)
{
    LearnInstance instance;
    instance.AssignNote(0, "Level", N::kLogarithmic);
    instance.AssignNote(1, "Mix", N::kSwitch).m_Note = 60;
    instance.Send(0x90, 60, 100);
    instance.Send(0x80, 60, 0);
    AllocationCounter counter;
    for (int32_t i = 0; i < 50; ++i)
    {
        instance.Send(0x90, uint8_t(40 + i), 100);
        instance.Send(0xE0, uint8_t(i), 70);
        instance.Send(0x80, uint8_t(40 + i), 0);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace
}  // namespace midi_note_controller_test
