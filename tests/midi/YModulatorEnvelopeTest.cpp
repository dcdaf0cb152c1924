#include "ModulatorRig.h"

#include "dsp/YMIDIProcessorBase.h"
#include "dsp/generator/YADSR.h"
#include "midi/YModulatorEnvelope.h"

#include <gtest/gtest.h>

namespace YModulatorEnvelopeTest
{
using Envelope = YModulatorEnvelope;
using modulator_rig::Rig;

// An ADSR at 48 kHz: 10 ms attack, 10 ms decay to 0.5, 50 ms release, released at once.
struct Fixture
{
    Fixture()
    {
        adsr.SampleRate = 48000.0;
        adsr.ActiveSettings.Attack = 0.01;
        adsr.ActiveSettings.Decay = 0.01;
        adsr.ActiveSettings.Sustain = 0.5;
        adsr.ActiveSettings.Release = 0.05;
        adsr.PendingSettings = adsr.ActiveSettings;
        adsr.ImmediateRelease = true;
        adsr.Update();
        env.Setup(false);
    }
    // A note event with the number of notes held after it.
    static YMIDINoteEvent Note(bool on, int32_t note, int32_t held, int32_t channel = 0)
    {
        YMIDINoteEvent e;
        e.m_Kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
        e.m_Note = uint8_t(note);
        e.m_Channel = uint8_t(channel);
        e.m_NoteCount = held;
        e.m_Velocity = 0.8;
        return e;
    }
    void Play(bool on, int32_t note, int32_t held, int32_t actionOn, int32_t actionOff, Envelope::NoteFilter filter = {})
    {
        env.ProcessNote(Note(on, note, held), filter, actionOn, actionOff);
    }
    bool Idle() const { return env.GetVoice().Position <= -1e49; }
    bool Releasing() const { return env.GetVoice().ReleasePending || env.GetVoice().Released; }
    // A block's value is the level at its start: the level n samples on.
    double LevelAfter(int32_t n)
    {
        env.Advance(n, -1.0);
        return env.Advance(0, -1.0);
    }

    YADSR adsr;
    Envelope env{adsr};
};

TEST(EnvelopeKind, OverlappingNotesStartWithTheFirstAndReleaseAfterTheLast)
{
    Fixture f;
    f.Play(true, 60, 1, Envelope::kStartFirst, Envelope::kReleaseLast);
    EXPECT_FALSE(f.Idle());
    EXPECT_GT(f.LevelAfter(240), 0.3);
    const double position = f.env.GetVoice().Position;
    f.Play(true, 64, 2, Envelope::kStartFirst, Envelope::kReleaseLast);  // a second note: no restart
    EXPECT_EQ(f.env.GetVoice().Position, position);
    f.Play(false, 60, 1, Envelope::kStartFirst, Envelope::kReleaseLast);  // one still held
    EXPECT_FALSE(f.Releasing());
    EXPECT_EQ(f.env.GetCounter(), 1);
    f.Play(false, 64, 0, Envelope::kStartFirst, Envelope::kReleaseLast);
    EXPECT_TRUE(f.Releasing());
    EXPECT_EQ(f.env.GetCounter(), 0);
    // The release starts with the next block and lasts 50 ms.
    EXPECT_EQ(f.LevelAfter(1), 0.5);
    EXPECT_EQ(f.LevelAfter(2400), 0.0);
}

TEST(EnvelopeKind, LegatoStartsOnlyWithASecondOverlappingNote)
{
    Fixture f;
    f.Play(true, 60, 1, Envelope::kStartLegato, Envelope::kRelease);
    EXPECT_TRUE(f.Idle());
    f.Play(true, 62, 2, Envelope::kStartLegato, Envelope::kRelease);
    EXPECT_FALSE(f.Idle());
    f.Play(false, 62, 1, Envelope::kStartLegato, Envelope::kRelease);
    EXPECT_TRUE(f.Releasing());
    // As the off-action, legato starts the envelope.
    Fixture g;
    g.Play(false, 60, 0, Envelope::kStart, Envelope::kStartLegato);
    EXPECT_FALSE(g.Idle());
}

TEST(EnvelopeKind, ChannelAndNoteFilters)
{
    struct Case
    {
        Envelope::NoteFilter filter;
        int32_t channel, note;
        bool starts;
    } cases[] = {
        {{0, 0, 127}, 5, 60, true},   {{2, 0, 127}, 0, 60, false}, {{2, 0, 127}, 1, 60, true},
        {{0, 48, 59}, 0, 60, false},  {{0, 48, 60}, 0, 60, true},  {{0, 61, 72}, 0, 60, false},
    };
    for (const Case& c : cases)
    {
        Fixture f;
        f.env.ProcessNote(Fixture::Note(true, c.note, 1, c.channel), c.filter, Envelope::kStart, Envelope::kRelease);
        EXPECT_EQ(!f.Idle(), c.starts) << c.filter.m_Channel << " " << c.channel << " " << c.note;
    }
}

TEST(EnvelopeKind, AudioGateChangesAtMostOncePerBlock)
{
    // Off above on: a level between the two opens the gate in one block and closes it in the next.
    Fixture f;
    const std::vector<float> between(64, 0.15f);
    EXPECT_TRUE(f.env.RunGate(between.data(), 64, 0.1, 0.2, Envelope::kStart, Envelope::kRelease));
    EXPECT_EQ(f.env.GetCounter(), 1);
    EXPECT_FALSE(f.Idle());
    EXPECT_TRUE(f.env.RunGate(between.data(), 64, 0.1, 0.2, Envelope::kStart, Envelope::kRelease));
    EXPECT_EQ(f.env.GetCounter(), 0);
    EXPECT_TRUE(f.Releasing());
    // A block that rises above on and falls below off: only the opening counts in it.
    Fixture g;
    const std::vector<float> burst = {0.0f, 0.5f, 0.0f, 0.0f};
    EXPECT_TRUE(g.env.RunGate(burst.data(), 4, 0.3, 0.1, Envelope::kStart, Envelope::kRelease));
    EXPECT_EQ(g.env.GetCounter(), 1);
    EXPECT_FALSE(g.Releasing());
    EXPECT_TRUE(g.env.RunGate(burst.data(), 4, 0.3, 0.1, Envelope::kStart, Envelope::kRelease));
    EXPECT_EQ(g.env.GetCounter(), 0);
    EXPECT_TRUE(g.Releasing());
    // Levels at the thresholds themselves change nothing.
    const std::vector<float> edge = {0.3f};
    EXPECT_FALSE(g.env.RunGate(edge.data(), 1, 0.3f, 0.1, Envelope::kStart, Envelope::kRelease));
}

TEST(EnvelopeKind, TriggerWithRestartStartsFromTheResetVoiceOnEveryPress)
{
    Fixture f;
    f.env.RunTrigger(true, Envelope::kRestart, Envelope::kReleaseLast);
    const double first = f.LevelAfter(240);
    EXPECT_GT(first, 0.0);
    f.env.Advance(2000, -1.0);
    f.env.RunTrigger(false, Envelope::kRestart, Envelope::kReleaseLast);
    EXPECT_TRUE(f.Releasing());
    f.env.Advance(600, -1.0);
    f.env.RunTrigger(true, Envelope::kRestart, Envelope::kReleaseLast);
    EXPECT_FALSE(f.Releasing());
    EXPECT_DOUBLE_EQ(f.LevelAfter(240), first);
    // Holding the switch fires nothing more.
    f.env.RunTrigger(true, Envelope::kRestart, Envelope::kReleaseLast);
    EXPECT_GT(f.LevelAfter(120), first);
}

TEST(EnvelopeKind, TriggerPressedAtSetupFiresNothing)
{
    Fixture f;
    f.env.Setup(true);
    f.env.RunTrigger(true, Envelope::kStart, Envelope::kRelease);
    EXPECT_TRUE(f.Idle());
    EXPECT_EQ(f.LevelAfter(480), 0.0);
    f.env.RunTrigger(false, Envelope::kStart, Envelope::kRelease);
    f.env.RunTrigger(true, Envelope::kStart, Envelope::kRelease);
    EXPECT_FALSE(f.Idle());
}

// ---- through the modulator ---------------------------------------------------------------------

struct EnvelopeRig : Rig
{
    EnvelopeRig()
    {
        Lfo().m_Mode = YLFOMode::Envelope;
        instance.Setup();
    }
};

TEST(EnvelopeModulator, AudioGateFollowsTheInput)
{
    EnvelopeRig rig;
    YLFO& lfo = rig.Lfo();
    ASSERT_EQ(lfo.m_Envelope.m_TriggerSource, 1);  // the default with audio input
    ASSERT_NE(lfo.GetFollowerCore(), nullptr);     // made by the set-up
    rig.Sine(0.0, 440.0, 10);
    EXPECT_EQ(rig.Level(), 0.0);
    rig.Sine(0.5, 440.0, 40);  // -9 dB RMS, above -40 dB: open, attack 20 ms, sustain 1
    EXPECT_EQ(lfo.GetEnvelopeKind().GetCounter(), 1);
    EXPECT_NEAR(rig.Level(), 1.0, 1e-6);
    rig.Sine(0.0, 440.0, 80);  // closes below -60 dB, then releases over 0.2 s
    EXPECT_EQ(lfo.GetEnvelopeKind().GetCounter(), 0);
    EXPECT_EQ(rig.Level(), 0.0);
}

TEST(EnvelopeModulator, AudioTriggeredEnvelopeIgnoresNotesButTheTriggerStillRestartsThePhase)
{
    EnvelopeRig rig;
    YLFO& lfo = rig.Lfo();
    lfo.YMIDITrigger::Enabled = true;
    lfo.Phase = 0.25;
    lfo.m_Phase = 3.7;
    YMIDINoteEvent on = Fixture::Note(true, 60, 1);
    lfo.ProcessNote(on);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.25);
    EXPECT_LE(lfo.GetEnvelopeKind().GetVoice().Position, -1e49);
    // With the MIDI source the same note starts it.
    lfo.m_Envelope.m_TriggerSource = 0;
    lfo.ProcessNote(on);
    EXPECT_GT(lfo.GetEnvelopeKind().GetVoice().Position, -1e49);
}

TEST(EnvelopeModulator, PressedTriggerAtSetupFiresNothingInTheNextBlock)
{
    Rig rig(1, 0);  // no audio input: MIDI source, trigger by hand
    YLFO& lfo = rig.Lfo();
    lfo.m_Mode = YLFOMode::Envelope;
    lfo.m_Envelope.m_ActionOn = YModulatorEnvelope::kRestart;
    lfo.m_Envelope.m_Trigger.SetNormalized(1.0);
    rig.instance.Setup();
    rig.Block(4800);
    EXPECT_EQ(rig.Level(), 0.0);
    lfo.m_Envelope.m_Trigger.SetNormalized(0.0);
    rig.Block(256);
    lfo.m_Envelope.m_Trigger.SetNormalized(1.0);
    rig.Block(4800);
    EXPECT_NEAR(rig.Level(), 1.0, 1e-6);  // 20 ms attack to the sustain of 1
}
}  // namespace YModulatorEnvelopeTest
