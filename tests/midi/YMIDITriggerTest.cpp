#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YMIDITrigger.h"

#include <gtest/gtest.h>

namespace midi_trigger_test
{
namespace
{
class CountingTrigger final : public YMIDITrigger
{
public:
    void Trigger() override { ++m_Count; }
    int32_t m_Count = 0;
};

// The instance's processor with the trigger as its child, as the instance attaches it.
struct Chain
{
    Chain() { m_Parent.AddChild(&m_Trigger); }
    void Note(bool on, int32_t note, double velocity = 0.8, int32_t channel = 0)
    {
        YMIDINoteEvent e;
        e.m_Channel = uint8_t(channel);
        e.m_Note = uint8_t(note);
        e.m_Kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
        e.m_Velocity = velocity;
        m_Parent.ProcessNotePerform(e, true);
    }
    void Sustain(bool down) { m_Parent.ProcessSustainPedal(0, 0.0, 0, down, down ? 1.0 : 0.0); }
    int32_t Count() const { return m_Trigger.m_Count; }

    YMIDIProcessorBase m_Parent;
    CountingTrigger m_Trigger;
};

TEST(MIDITrigger, DisabledRestartsOnNothingAndEnabledDefaultsRestartOnNoteOnsOnly)
{
    Chain c;
    c.Note(true, 60);
    c.Note(false, 60);
    EXPECT_EQ(c.Count(), 0);
    c.m_Trigger.Enabled = true;
    c.Note(true, 60);
    c.Note(true, 64);
    c.Note(false, 60);
    c.Note(false, 64);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.m_Trigger.GetName(), YString("MIDI reset - (Re)Trigger"));
}

TEST(MIDITrigger, OnlyFirstNoteOnOfAChannelRestarts)
{
    Chain c;
    c.m_Trigger.Enabled = true;
    c.m_Trigger.NoteOnOnlyFirst = true;
    c.Note(true, 60);
    c.Note(true, 64);  // a second key while the first is held
    EXPECT_EQ(c.Count(), 1);
    c.Note(false, 60);
    c.Note(false, 64);
    c.Note(true, 67);
    EXPECT_EQ(c.Count(), 2);
}

TEST(MIDITrigger, OnlyLastNoteOffWaitsForTheSustainPedal)
{
    Chain c;
    c.m_Trigger.Enabled = true;
    c.m_Trigger.NoteOn = false;
    c.m_Trigger.NoteOff = true;
    c.m_Trigger.NoteOffOnlyLast = true;
    c.Note(true, 60);
    c.Note(true, 64);
    c.Note(false, 60);  // 64 still sounds
    EXPECT_EQ(c.Count(), 0);
    c.Sustain(true);
    c.Note(false, 64);  // held by the pedal: the count stays
    EXPECT_EQ(c.Count(), 0);
    c.Sustain(false);  // the pedal's note-off leaves the channel silent
    EXPECT_EQ(c.Count(), 1);
}

struct FilterCase
{
    const char* what;
    int32_t channelSetting;
    double minVelocity;
    int32_t minNote, maxNote;
    int32_t channel, note;
    double velocity;
    bool restarts;
};

const FilterCase kFilters[] = {
    {"channel 2 takes channel index 1", 2, 0.0, 0, 127, 1, 60, 0.8, true},
    {"channel 2 refuses channel index 0", 2, 0.0, 0, 127, 0, 60, 0.8, false},
    {"channel 2 refuses channel index 2", 2, 0.0, 0, 127, 2, 60, 0.8, false},
    {"any channel", 0, 0.0, 0, 127, 15, 60, 0.8, true},
    {"velocity just within the tolerance", 0, 0.5, 0, 127, 0, 60, 0.5 - 5e-11, true},
    {"velocity below the minimum", 0, 0.5, 0, 127, 0, 60, 0.49, false},
    {"note below the range", 0, 0.0, 48, 72, 0, 47, 0.8, false},
    {"note at the top of the range", 0, 0.0, 48, 72, 0, 72, 0.8, true},
    {"note above the range", 0, 0.0, 48, 72, 0, 73, 0.8, false},
};

TEST(MIDITrigger, FiltersByChannelVelocityAndNote)
{
    for (const FilterCase& f : kFilters)
    {
        Chain c;
        c.m_Trigger.Enabled = true;
        c.m_Trigger.Channel = f.channelSetting;
        c.m_Trigger.MinVelocity = f.minVelocity;
        c.m_Trigger.MinNote = f.minNote;
        c.m_Trigger.MaxNote = f.maxNote;
        c.Note(true, f.note, f.velocity, f.channel);
        EXPECT_EQ(c.Count(), f.restarts ? 1 : 0) << f.what;
    }
}

TEST(MIDITrigger, DefaultsStoreNothingAndAnEmptyNodeLoadsThem)
{
    CountingTrigger t;
    YDataTreeNode node, empty;
    t.Store(YStoreContext{YStoreContext::kModeBits, &node});
    EXPECT_EQ(node.Compare(empty), 0);

    t.Enabled = true;
    t.NoteOn = false;
    t.MaxVelocity = 0.75;
    t.Channel = 3;
    t.MaxNote = 100;
    t.Phase = 0.25;
    t.SingleShotReset = false;
    YDataTreeNode saved;
    t.Store(YStoreContext{YStoreContext::kModeBits, &saved});

    CountingTrigger back;
    back.Store(YStoreContext{YStoreContext::kCurrentKeys, &saved});
    EXPECT_TRUE(back.Enabled);
    EXPECT_FALSE(back.NoteOn);
    EXPECT_DOUBLE_EQ(back.MaxVelocity, 0.75);
    EXPECT_EQ(back.Channel, 3);
    EXPECT_EQ(back.MaxNote, 100);
    EXPECT_DOUBLE_EQ(back.Phase, 0.25);
    EXPECT_DOUBLE_EQ(back.GetSingleShotEnd(), 0.9998779296875);

    t.Store(YStoreContext{YStoreContext::kCurrentKeys, &empty});
    EXPECT_FALSE(t.Enabled);
    EXPECT_TRUE(t.NoteOn);
    EXPECT_DOUBLE_EQ(t.MaxVelocity, 1.0);
    EXPECT_EQ(t.Channel, 0);
    EXPECT_EQ(t.MaxNote, 127);
    EXPECT_DOUBLE_EQ(t.GetSingleShotEnd(), 1.0);
}
}  // namespace
}  // namespace midi_trigger_test
