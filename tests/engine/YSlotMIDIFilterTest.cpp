// The MIDI filter of a processor slot, driven through the engine's MIDI dispatch with a fixed
// clock and a seeded random generator: probability, note-on hold-back, note-offs turned into
// note-ons with each velocity rule, pedal-played notes, the hand-over of the slot's MIDI input
// settings at a chain rebuild, and a steady state that allocates nothing.
#include "ModularTestSupport.h"

#include "core/YRandom48.h"
#include "plugin/YPluginClock.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace slot_midi_filter_test
{
using namespace engine_test;
using Processor = YAudioPluginModular::Processor;
using Routing = YAudioPluginModular::Routing;

namespace
{
uint64_t g_Now = 0;
uint64_t FakeClock() { return g_Now; }

// The documented generator, stepped on its own: the draws the filter will see.
struct Draws
{
    uint64_t state;
    uint32_t Next()
    {
        state = (state * YRandom48::kMultiplier + YRandom48::kAddend) & YRandom48::kMask;
        return uint32_t(state >> 16);
    }
};

// The state whose next draw is v: the step solved backwards (the multiplier is odd, so it has
// an inverse modulo 2^48).
uint64_t StateBefore(uint32_t v)
{
    uint64_t inverse = YRandom48::kMultiplier;
    for (int i = 0; i < 6; ++i) inverse *= 2 - YRandom48::kMultiplier * inverse;
    const uint64_t next = uint64_t(v) << 16;
    return ((next - YRandom48::kAddend) * inverse) & YRandom48::kMask;
}

class SlotMIDI : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousClock = YPluginClock::SetSource(&FakeClock);
        g_Now = 1000000;
        engine.Initialize();
        engine.SetSampleRate(48000.0);
        engine.SetChannelCount(2);
        engine.Setup();
        slot = &engine.Make({0, 0}, "Recorder");
        engine.RebuildChainLocked();
    }
    void TearDown() override { YPluginClock::SetSource(m_PreviousClock); }

    RecordingModule& Module() { return SettingsEngine::Module(*slot); }
    Routing& R() { return slot->GetRouting(); }
    void Send(uint8_t status, uint8_t a, uint8_t b)
    {
        const uint8_t bytes[4] = {status, a, b, 0};
        engine.ProcessMIDIEvent(0, bytes);
    }
    void NoteOn(uint8_t note, uint8_t velocity, uint8_t channel = 0) { Send(uint8_t(0x90 | channel), note, velocity); }
    void NoteOff(uint8_t note, uint8_t velocity, uint8_t channel = 0) { Send(uint8_t(0x80 | channel), note, velocity); }
    const YMIDINoteEvent& Heard(int32_t i) { return Module().notes[size_t(i)]; }
    // Runs blocks of the engine's audio road for n samples.
    void Run(int32_t n)
    {
        float* inputs[2] = {m_In.data(), m_In.data()};
        float* outputs[2] = {m_Out.data(), m_Out.data() + 512};
        for (int32_t done = 0; done < n; done += 512) engine.ProcessAudio_Gate(inputs, outputs, 512, nullptr);
    }

    SettingsEngine engine;
    Processor* slot = nullptr;

private:
    YPluginClock::Source m_PreviousClock = nullptr;
    // A quiet tone, so that no instance sleeps on silence.
    std::vector<float> m_In = std::vector<float>(512, 0.01f);
    std::vector<float> m_Out = std::vector<float>(1024, 0.0f);
};
}  // namespace

TEST_F(SlotMIDI, DefaultsDeliverTheStreamUnchangedWithoutDrawing)
{
    YRandom48::SetState(12345);
    NoteOn(60, 100);
    NoteOff(60, 30);
    Send(0xB0, 66, 127);
    Send(0xB0, 64, 127);
    Send(0xB0, 64, 0);
    ASSERT_EQ(Module().count, 2);
    EXPECT_EQ(Heard(0).m_Kind, YMIDINoteEvent::kNoteOn);
    EXPECT_DOUBLE_EQ(Heard(0).m_Velocity, 100.0 / 127.0);
    EXPECT_EQ(Heard(1).m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_DOUBLE_EQ(Heard(1).m_Velocity, 30.0 / 127.0);
    EXPECT_EQ(YRandom48::GetState(), 12345u);
    EXPECT_EQ(slot->GetPlugin()->GetScheduledMIDIEventCount(), 0);
}

TEST_F(SlotMIDI, ProbabilityDecidesEveryNoteEventOnItsOwn)
{
    R().TProbability = 0.5;
    const uint64_t seed = 0x1234567890ull;
    YRandom48::SetState(seed);
    Draws draws{seed};
    int32_t expected = 0, ons = 0;
    for (int i = 0; i < 500; ++i)
    {
        // A note-on and a note-off each take one draw.
        for (int k = 0; k < 2; ++k)
        {
            const uint32_t v = draws.Next();
            const double u = double(v) / 4294967295.0;
            if (u <= 0.5)
            {
                ++expected;
                ons += k == 0;
            }
        }
        NoteOn(uint8_t(40 + i % 20), 90);
        NoteOff(uint8_t(40 + i % 20), 0);
    }
    EXPECT_EQ(Module().count, expected);
    EXPECT_NEAR(double(expected), 500.0, 60.0);
    EXPECT_NEAR(double(ons), 250.0, 45.0);
}

TEST_F(SlotMIDI, ProbabilityEdges)
{
    struct Case
    {
        double probability;
        uint32_t draw;
        bool passes;
    };
    const Case cases[] = {
        {0.0, 0x12345678u, false},
        {0.0, 0xFFFFFFFFu, true},           // the top draw counts as 0
        {0.0, 0u, true},                    // u = 0 is not above 0
        {0.9999999, 0xFFFFFFFEu, false},    // just below 1
        {0.75, 0xBFFFFFFFu, true},
        {0.75, 0xC0000100u, false},
    };
    for (const Case& c : cases)
    {
        R().TProbability = c.probability;
        YRandom48::SetState(StateBefore(c.draw));
        const int32_t before = Module().count;
        NoteOn(64, 100);
        EXPECT_EQ(Module().count - before, c.passes ? 1 : 0) << c.probability << " " << c.draw;
    }
    // From 0.9999999999 on nothing is drawn and nothing dropped.
    R().TProbability = 0.9999999999;
    YRandom48::SetState(StateBefore(0xFFFFFFFEu));
    const uint64_t state = YRandom48::GetState();
    NoteOn(64, 100);
    EXPECT_EQ(YRandom48::GetState(), state);
    EXPECT_EQ(Module().count, 4);
}

TEST_F(SlotMIDI, ReleasePlaysTheNoteWithItsNoteOnVelocityAndEndsItASecondLater)
{
    R().TNoteOn = 0;
    R().TNoteOff = 1;
    NoteOn(64, 100);
    EXPECT_EQ(Module().count, 0);
    g_Now += 250;
    // A keyboard that ends notes with a note-on of velocity 0.
    NoteOn(64, 0);
    ASSERT_EQ(Module().count, 1);
    EXPECT_EQ(Heard(0).m_Kind, YMIDINoteEvent::kNoteOn);
    EXPECT_EQ(Heard(0).m_Note, 64);
    // The note tables keep velocities in single precision.
    EXPECT_NEAR(Heard(0).m_Velocity, 100.0 / 127.0, 1e-6);

    YAudioPlugin& hosted = *slot->GetPlugin();
    ASSERT_EQ(hosted.GetScheduledMIDIEventCount(), 1);
    const YScheduledMIDIEvent& off = hosted.GetScheduledMIDIEvent(0);
    EXPECT_EQ(off.m_Bytes[0], 0x80);
    EXPECT_EQ(off.m_Bytes[1], 64);
    EXPECT_EQ(off.m_Bytes[2], 100);
    EXPECT_EQ(off.m_Bytes[3], 1);
    EXPECT_EQ(off.m_Offset, 48000);

    // The module ends the note itself once a second of audio has passed.
    Run(47000);
    EXPECT_EQ(Module().count, 1);
    Run(2048);
    ASSERT_EQ(Module().count, 2);
    EXPECT_EQ(Heard(1).m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_EQ(Heard(1).m_Note, 64);
    EXPECT_EQ(Module().GetSoundingCount(0, 64), 0);
}

TEST_F(SlotMIDI, VelocityOfATransformedNoteOff)
{
    struct Case
    {
        int32_t rule;
        double incrementPerSecond;
        uint64_t heldMs;
        bool override;
        uint8_t offVelocity;
        double expected;
    };
    const Case cases[] = {
        {YAudioPluginModular::kVelocityLength, 0.5, 3000, false, 0, 1.0},
        {YAudioPluginModular::kVelocityLength, -0.1, 3000, false, 0, 0.7},
        {YAudioPluginModular::kVelocityLength, -0.1, 12000, false, 0, 0.0},
        {YAudioPluginModular::kVelocityLength, 0.1, 4000, false, 0, 0.4},
        {YAudioPluginModular::kVelocityConstant, -0.1, 500, false, 0, 1.0},
        {YAudioPluginModular::kVelocityNoteOn, -0.1, 500, false, 0, 80.0 / 127.0},
        // A release velocity is kept unless the rule overrides it.
        {YAudioPluginModular::kVelocityConstant, -0.1, 500, false, 64, 64.0 / 127.0},
        {YAudioPluginModular::kVelocityConstant, -0.1, 500, true, 64, 1.0},
    };
    R().TNoteOff = 1;
    for (const Case& c : cases)
    {
        R().TVOBy = c.rule;
        R().TVOIncPerSec = c.incrementPerSecond;
        R().TVOOverride = c.override ? 1 : 0;
        NoteOn(70, 80);
        g_Now += c.heldMs;
        const int32_t before = Module().count;
        NoteOff(70, c.offVelocity);
        ASSERT_EQ(Module().count, before + 1);
        const YMIDINoteEvent& played = Heard(before);
        EXPECT_EQ(played.m_Kind, YMIDINoteEvent::kNoteOn);
        EXPECT_NEAR(played.m_Velocity, c.expected, 1e-6) << c.rule << " " << c.heldMs;
    }
}

TEST_F(SlotMIDI, NoteOnVelocityRuleForANoteNeverPlayedGivesZero)
{
    R().TNoteOff = 1;
    NoteOff(90, 0);
    ASSERT_EQ(Module().count, 1);
    EXPECT_EQ(Heard(0).m_Velocity, 0.0);
    EXPECT_EQ(slot->GetPlugin()->GetScheduledMIDIEvent(0).m_Bytes[2], 0);
}

TEST_F(SlotMIDI, ControllerPedalPlaysNote60)
{
    R().TCC = 20;
    R().TCCOn = 1;
    struct Step
    {
        double value;
        int32_t notesAfter;
    };
    // Already up, then down at 0.5, a repeat, then up at 0.49.
    for (const Step& s : {Step{0.2, 0}, Step{0.5, 1}, Step{0.9, 1}, Step{0.49, 2}})
    {
        engine.ProcessMIDIController(0, 0.0, 3, 20, s.value);
        EXPECT_EQ(Module().count, s.notesAfter) << s.value;
    }
    EXPECT_EQ(Heard(0).m_Kind, YMIDINoteEvent::kNoteOn);
    EXPECT_EQ(Heard(0).m_Note, 60);
    EXPECT_EQ(Heard(0).m_Channel, 3);
    EXPECT_EQ(Heard(0).m_Velocity, 1.0);
    EXPECT_EQ(Heard(1).m_Kind, YMIDINoteEvent::kNoteOff);

    // Both directions: the "on" rule's note comes first.
    R().TCCOff = 1;
    engine.ProcessMIDIController(0, 0.0, 3, 20, 1.0);
    ASSERT_EQ(Module().count, 4);
    EXPECT_EQ(Heard(2).m_Kind, YMIDINoteEvent::kNoteOn);
    EXPECT_EQ(Heard(3).m_Kind, YMIDINoteEvent::kNoteOff);
    // Another controller plays nothing.
    engine.ProcessMIDIController(0, 0.0, 3, 21, 0.0);
    EXPECT_EQ(Module().count, 4);
}

TEST_F(SlotMIDI, SustainPedalPlaysNote60InEitherSense)
{
    R().TSustainOff = 1;
    // Pressing ends nothing that sounds (a note-off the module counts as held), releasing plays.
    Send(0xB0, 64, 127);
    Send(0xB0, 64, 0);
    ASSERT_GE(Module().count, 1);
    EXPECT_EQ(Heard(Module().count - 1).m_Kind, YMIDINoteEvent::kNoteOn);
    EXPECT_EQ(Module().GetSoundingCount(0, 60), 1);

    R().TSustainOff = 0;
    R().TSustainOn = 1;
    Module().count = 0;
    Send(0xB0, 64, 127);
    EXPECT_EQ(Module().GetSoundingCount(0, 60), 2);
    Send(0xB0, 64, 0);
    // The release ends the note the press played; the one from the first release sounds on.
    EXPECT_EQ(Module().GetSoundingCount(0, 60), 1);
    EXPECT_EQ(Heard(Module().count - 1).m_Kind, YMIDINoteEvent::kNoteOff);
}

TEST_F(SlotMIDI, SustainControllerAsTheTCCPedalGoesThroughBothChecks)
{
    R().TCC = 64;
    R().TCCOn = 1;
    R().TSustainOn = 1;
    Send(0xB0, 64, 127);
    int32_t ons = 0;
    for (int32_t i = 0; i < Module().count; ++i) ons += Heard(i).m_Kind == YMIDINoteEvent::kNoteOn && Heard(i).m_Note == 60;
    EXPECT_EQ(ons, 2);
    EXPECT_EQ(Module().GetSoundingCount(0, 60), 2);
}

TEST_F(SlotMIDI, RebuildHandsTheSlotsMIDISettingsToTheModule)
{
    struct Case
    {
        uint8_t enable;
        int32_t channel;
        int32_t noteMin, noteMax;
        uint8_t sendChannel, note;
        bool heard;
    };
    const Case cases[] = {
        {1, 0, 0, 127, 9, 60, true},
        {0, 0, 0, 127, 0, 60, false},
        {1, 2, 0, 127, 1, 60, true},
        {1, 2, 0, 127, 0, 60, false},
        {1, 16, 0, 127, 15, 60, true},
        {1, 0, 40, 50, 0, 40, true},
        {1, 0, 40, 50, 0, 51, false},
        {1, 0, 40, 50, 0, 39, false},
        {1, 40, 0, 127, 0, 60, false},  // a stored channel outside 1 to 16 selects none
    };
    for (const Case& c : cases)
    {
        R().EnableMIDIInput = c.enable;
        R().MIDIChannel = c.channel;
        R().NoteMin = c.noteMin;
        R().NoteMax = c.noteMax;
        engine.RebuildChainLocked();
        Module().count = 0;
        // Through the engine's own input, as a host delivers it within a block.
        const uint8_t on[4] = {uint8_t(0x90 | c.sendChannel), c.note, 100, 0};
        engine.ScheduleMIDIEvent(0, on);
        Run(512);
        EXPECT_EQ(Module().count, c.heard ? 1 : 0) << int(c.enable) << " " << c.channel << " " << int(c.note);
        const uint8_t off[4] = {uint8_t(0x80 | c.sendChannel), c.note, 0, 0};
        engine.ScheduleMIDIEvent(0, off);
        Run(512);
    }
}

TEST_F(SlotMIDI, ModuleOfAnotherSlotGetsItsOwnFilter)
{
    Processor& second = engine.Make({1, 0}, "Recorder");
    engine.RebuildChainLocked();
    R().TNoteOn = 0;
    NoteOn(50, 90);
    EXPECT_EQ(Module().count, 0);
    EXPECT_EQ(SettingsEngine::Module(second).count, 1);
    // Both slots' filters share the engine's note tables.
    EXPECT_FLOAT_EQ(engine.GetNoteOnVelocity(50), 90.0f / 127.0f);
    EXPECT_EQ(engine.GetNoteOnTime(50), g_Now);
}

TEST_F(SlotMIDI, SteadyStateAllocatesNothing)
{
    Routing& r = R();
    r.TNoteOff = 1;
    r.TProbability = 0.9;
    r.TCCOn = 1;
    r.TSustainOn = 1;
    r.TVOBy = YAudioPluginModular::kVelocityLength;
    YRandom48::SetState(99);
    auto round = [&](int i) {
        NoteOn(uint8_t(30 + i % 40), 100);
        g_Now += 10;
        NoteOff(uint8_t(30 + i % 40), 0);
        Send(0xB0, 66, i % 2 ? 127 : 0);
        Send(0xB0, 64, i % 2 ? 0 : 127);
    };
    // Warm-up: the counters of the channel come into use, the queues fill once.
    round(0);
    Run(512);
    AllocationCounter counter;
    for (int i = 1; i < 200; ++i)
    {
        round(i);
        if (i % 10 == 0) Run(512);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(Module().count, 100);
}
}  // namespace slot_midi_filter_test
