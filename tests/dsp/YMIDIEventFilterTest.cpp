// A child's event filter in the MIDI dispatch: each event kind asks its own check, a refusal
// keeps the event from that child only, and the filter's own notes reach the child's note
// handling.
#include "dsp/YMIDIEventFilter.h"
#include "dsp/YMIDIProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace midi_event_filter_test
{
namespace
{
class Child : public YMIDIProcessor
{
public:
    std::vector<std::string> calls;
    void ProcessNote(YMIDINoteEvent& e) override { calls.push_back(e.m_Kind == YMIDINoteEvent::kNoteOn ? "note on" : "note off"); }
    void ProcessAftertouch(YMIDINoteEvent&) override { calls.push_back("aftertouch"); }
    void ProcessProgramChange(int32_t, double, int32_t, uint8_t) override { calls.push_back("program"); }
    void ProcessPitchBend(int32_t, double, int32_t, double) override { calls.push_back("bend"); }
    void ProcessVolume(int32_t, double, int32_t, double) override { calls.push_back("volume"); }
    void ProcessPan(int32_t, double, int32_t, double) override { calls.push_back("pan"); }
    void ProcessSustainPedal(int32_t, double, int32_t, bool, double) override { calls.push_back("sustain"); }
    void ProcessSostenutoPedal(int32_t, double, int32_t, bool, double) override { calls.push_back("sostenuto"); }
    void ProcessMonoMode(int32_t, double, int32_t) override { calls.push_back("mono"); }
    bool ProcessMIDIController(int32_t, double, int32_t, int8_t controller, double) override
    {
        calls.push_back("cc " + std::to_string(controller));
        return true;
    }
};

// Records the checks asked and refuses the one named.
class Filter : public YMIDIEventFilter
{
public:
    std::string refuse;
    std::vector<std::string> asked;
    bool Ask(const char* kind)
    {
        asked.push_back(kind);
        return refuse != kind;
    }
    bool FilterNote(const YMIDINoteEvent&) override { return Ask("note"); }
    bool FilterController(int32_t, double, int32_t, int32_t, double) override { return Ask("controller"); }
    bool FilterSustain(int32_t, double, int32_t, bool) override { return Ask("sustain"); }
    bool FilterSostenuto(int32_t, double, int32_t, bool) override { return Ask("sostenuto"); }
    bool FilterAftertouch(const YMIDINoteEvent&) override { return Ask("aftertouch"); }
    bool FilterPitchBend(int32_t, double, int32_t, double) override { return Ask("bend"); }
    bool FilterProgramChange(int32_t, double, int32_t, uint8_t) override { return Ask("program"); }
    bool FilterVolume(int32_t, double, int32_t, double) override { return Ask("volume"); }
    bool FilterPan(int32_t, double, int32_t, double) override { return Ask("pan"); }
    bool FilterMonoMode(int32_t, double, int32_t) override { return Ask("mono"); }
    void Play(YMIDIProcessorBase& target, YMIDINoteEvent& e) { PerformNote(target, e); }
};

void Send(YMIDIProcessor& p, uint8_t a, uint8_t b, uint8_t c)
{
    const uint8_t bytes[4] = {a, b, c, 0};
    p.ProcessMIDIEvent(0, bytes);
}
}  // namespace

TEST(YMIDIEventFilterTest, EachKindAsksItsCheckAndARefusalKeepsOnlyThatEvent)
{
    struct Case
    {
        const char* kind;
        std::vector<uint8_t> message;
        const char* delivered;  // what the child records when the check passes
    };
    const std::vector<Case> cases = {
        {"note", {0x90, 60, 100}, "note on"},
        {"aftertouch", {0xA0, 60, 50}, "aftertouch"},
        {"program", {0xC0, 5, 0}, "program"},
        {"bend", {0xE0, 0, 80}, "bend"},
        {"volume", {0xB0, 7, 90}, "volume"},
        {"pan", {0xB0, 10, 90}, "pan"},
        {"sustain", {0xB0, 64, 127}, "sustain"},
        {"sostenuto", {0xB0, 66, 127}, "sostenuto"},
        {"mono", {0xB0, 126, 0}, "mono"},
        {"controller", {0xB0, 20, 127}, "cc 20"},
    };
    for (const Case& c : cases)
    {
        for (bool refused : {false, true})
        {
            SCOPED_TRACE(std::string(c.kind) + (refused ? " refused" : " passed"));
            YMIDIProcessor parent;
            Child child, other;
            Filter filter;
            filter.refuse = refused ? c.kind : "";
            child.SetEventFilter(&filter);
            parent.AddChild(&child);
            parent.AddChild(&other);
            Send(parent, c.message[0], c.message[1], c.message[2]);
            EXPECT_NE(std::find(filter.asked.begin(), filter.asked.end(), c.kind), filter.asked.end());
            const bool heard = std::find(child.calls.begin(), child.calls.end(), c.delivered) != child.calls.end();
            EXPECT_EQ(heard, !refused);
            // A child without a filter hears everything.
            EXPECT_NE(std::find(other.calls.begin(), other.calls.end(), c.delivered), other.calls.end());
        }
    }
}

TEST(YMIDIEventFilterTest, FiltersOwnNotesAreCountedAndHandled)
{
    Child child;
    Filter filter;
    YMIDINoteEvent e;
    e.m_Note = 60;
    e.m_Kind = YMIDINoteEvent::kNoteOn;
    e.m_Velocity = 1.0;
    filter.Play(child, e);
    EXPECT_EQ(child.calls, std::vector<std::string>{"note on"});
    EXPECT_EQ(child.GetSoundingCount(0, 60), 1);
    EXPECT_EQ(e.m_NoteCount, 1);
}
}  // namespace midi_event_filter_test
