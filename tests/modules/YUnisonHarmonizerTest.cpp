// The unison harmonizer: voices moved onto scale intervals (measured with scipy's peaks), the
// scale snap, plain detuning without a scale note, and the MIDI control of scale, voicing set and
// root.
#include "ModuleTestSupport.h"
#include "UnisonTestRig.h"

#include "dsp/YMIDIProcessorBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace unison_harmonizer_test
{
using namespace unison_test_rig;

constexpr double kC4 = 261.6255653005986;

// The loudest spectral peak of the steady part between low and high hertz (scipy).
double LoudestPeak(const Signal& s, double low, double high)
{
    const Signal steady(s.begin() + 24000, s.end());
    const std::string file = module_test::FloatFile(steady, "unison_harmony");
    const auto rows = module_test::Oracle(
        "spectral_peaks.py", "", "'" + file + "' 48000 " + std::to_string(low) + " " + std::to_string(high) + " 40");
    std::remove(file.c_str());
    for (const auto& row : rows)
        if (row.size() == 2 && row[1] == 0.0) return row[0];
    return -1.0;
}

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// One voice, no spread of its own, wet only, the harmonizer on with set 1 = one entry.
void OneHarmonizedVoice(YS_UnisonPlugin& u, int32_t interval, double pitchDepth)
{
    for (YUnisonVariation* v : {&u.m_Pitch, &u.m_Stereo, &u.m_Formant, &u.m_Delay}) Set(v->variate, 0.0);
    Set(u.m_Voices, 1.0);
    Set(u.m_PitchDepth, pitchDepth);
    Set(u.m_DelayTime, 0.0);
    Set(u.m_DryWet, 1.0);
    YUnisonHarmonizer& h = u.GetHarmonizer();
    h.m_Panel.Set(true);
    h.m_Voicing.Value().Set(1);
    h.GetSet(0).intervals[0].Value().Set(interval);
}

TEST(UnisonHarmonizer, AVoiceOnAScaleIntervalOfTheSungNote)
{
    const struct
    {
        bool selectLower;
        double expected;
        const char* name;
    } cases[] = {{false, 329.6275569128699, "E4"}, {true, 293.6647679174076, "D4"}};
    for (const auto& c : cases)
    {
        UnisonRig rig;
        OneHarmonizedVoice(rig.unison, 3, 0.0);
        rig.unison.GetHarmonizer().m_SelectLower.Set(c.selectLower);
        const Signal tone = Sine(48000 * 2, kC4, 0.5);
        const Signals out = rig.Run({tone, tone});
        const double f = LoudestPeak(out[0], 150.0, 500.0);
        EXPECT_NEAR(Cents(f, c.expected), 0.0, 10.0) << c.name << " " << f;
    }
}

TEST(UnisonHarmonizer, NoScaleNoteLeavesPlainDetuning)
{
    UnisonRig rig;
    OneHarmonizedVoice(rig.unison, 3, 0.5);
    for (int32_t i = 0; i < 12; ++i) rig.unison.GetHarmonizer().SetActiveScaleFlag(i, 0);
    const Signal tone = Sine(48000 * 2, kC4, 0.5);
    const Signals out = rig.Run({tone, tone});
    // The one voice sits half a semitone down, as without the harmonizer.
    EXPECT_NEAR(Cents(LoudestPeak(out[0], 150.0, 500.0), kC4), -50.0, 5.0);
}

TEST(UnisonHarmonizer, SnapToScale)
{
    UnisonRig rig;
    YUnisonHarmonizer& h = rig.unison.GetHarmonizer();
    const struct
    {
        uint8_t scale[12];
        int32_t note, root;
        bool lower;
        int32_t expected;
    } cases[] = {
        // C major: in the scale, and D# between D and E.
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 52, 0, false, 52},
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 51, 0, false, 52},
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 51, 0, true, 50},
        // D major (root 2): F (class 3 from D) is not in it, F# is.
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 53, 2, false, 54},
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, 53, 2, true, 52},
        // Only the root: five away on either side finds nothing, six away does.
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 54, 0, false, 60},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 54, 0, true, 48},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 53, 0, false, 48},
        // Below zero the classes still count from the root.
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, -1, 0, false, -1},
        {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, -2, 0, true, -3},
        // No scale note at all.
        {{0}, 60, 0, false, YUnisonHarmonizer::kNoNote},
    };
    for (const auto& c : cases)
    {
        for (int32_t i = 0; i < 12; ++i) h.SetActiveScaleFlag(i, c.scale[i]);
        EXPECT_EQ(h.SnapToScale(c.note, c.root, c.lower), c.expected) << c.note << " root " << c.root << " " << c.lower;
    }
}

TEST(UnisonHarmonizer, AutomaticTuningSnapsTheDryPathToTheScale)
{
    // 30 cents above C#4 sung into the dry path alone: chromatic targets give C#4; with the
    // harmonizer's C major the nearer scale note is D4.
    const double sung = 277.1826309768721 * std::exp2(0.3 / 12.0);
    const struct
    {
        bool harmonizer;
        double expected;
    } cases[] = {{false, 277.1826309768721}, {true, 293.6647679174076}};
    for (const auto& c : cases)
    {
        UnisonRig rig;
        YS_UnisonPlugin& u = rig.unison;
        Set(u.m_Voices, 0.0);
        Set(u.m_DryWet, 0.0);
        Set(u.m_AutoSpeed, 1.0);
        u.m_ProcessDry.Set(true);
        u.GetHarmonizer().m_Panel.Set(c.harmonizer);
        const Signal tone = Sine(48000 * 2, sung, 0.5);
        const Signals out = rig.Run({tone, tone});
        EXPECT_NEAR(Cents(LoudestPeak(out[0], 150.0, 500.0), c.expected), 0.0, 5.0) << c.harmonizer;
    }
}

YMIDINoteEvent Note(int32_t note, double velocity, int32_t channel = 0)
{
    YMIDINoteEvent e;
    e.m_Note = uint8_t(note);
    e.m_Channel = uint8_t(channel);
    e.m_Velocity = velocity;
    e.m_Kind = velocity > 0.0 ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
    return e;
}

TEST(UnisonHarmonizer, MIDINotesSetRootAndVoicing)
{
    UnisonRig rig;
    YUnisonHarmonizer& h = rig.unison.GetHarmonizer();
    const struct
    {
        int32_t note;
        double velocity;
        bool taken;
        int32_t root, voicing;
    } steps[] = {
        {60, 100.0 / 127.0, true, 0, 5},  // C: root 0
        {62, 100.0 / 127.0, true, 2, 5},  // D: root 2
        {15, 0.5, true, 2, 4},            // the voicing set of D#: 4
        {60, 0.0, false, 2, 4},           // a note-off from the second octave up is not taken
        {23, 0.5, true, 2, 12},
        {127, 0.5, true, 7, 12},
    };
    for (const auto& s : steps)
    {
        YMIDINoteEvent e = Note(s.note, s.velocity);
        EXPECT_EQ(h.ProcessNote(e), s.taken) << s.note;
        EXPECT_EQ(h.m_Scale.Value().Get(), s.root) << s.note;
        EXPECT_EQ(h.m_Voicing.Value().Get(), s.voicing) << s.note;
    }
    // Through the module's note handling.
    YMIDINoteEvent e = Note(64, 0.7);
    rig.unison.ProcessNote(e);
    EXPECT_EQ(h.m_Scale.Value().Get(), 4);
}

TEST(UnisonHarmonizer, MIDIChannelChoosesWhichNotesAreTaken)
{
    UnisonRig rig;
    YUnisonHarmonizer& h = rig.unison.GetHarmonizer();
    const struct
    {
        int32_t setting, eventChannel;
        bool taken;
    } cases[] = {
        {0, 0, false}, {0, 5, false}, {17, 0, true}, {17, 15, true}, {3, 2, true}, {3, 3, false}, {1, 0, true}};
    for (const auto& c : cases)
    {
        h.m_MIDIChannel.Value().Set(c.setting);
        YMIDINoteEvent e = Note(62, 0.5, c.eventChannel);
        EXPECT_EQ(h.ProcessNote(e), c.taken) << c.setting << " " << c.eventChannel;
    }
}

TEST(UnisonHarmonizer, LowestOctaveEditsTheScale)
{
    UnisonRig rig;
    YUnisonHarmonizer& h = rig.unison.GetHarmonizer();
    // Toggle on (the default): each press inverts the flag, releases change nothing.
    ASSERT_TRUE(h.m_ToggleVoices.Get());
    const bool before = h.GetActiveScale()[4] != 0;
    YMIDINoteEvent on = Note(4, 0.8), off = Note(4, 0.0);
    EXPECT_TRUE(h.ProcessNote(on));
    EXPECT_EQ(h.GetActiveScale()[4] != 0, !before);
    EXPECT_TRUE(h.ProcessNote(off));
    EXPECT_EQ(h.GetActiveScale()[4] != 0, !before);
    EXPECT_TRUE(h.ProcessNote(on));
    EXPECT_TRUE(h.ProcessNote(off));
    EXPECT_EQ(h.GetActiveScale()[4] != 0, before);
    EXPECT_TRUE(h.IsScaleChanged());
    // Toggle off: held on, released off.
    h.m_ToggleVoices.Set(false);
    YMIDINoteEvent hold = Note(6, 0.5), release = Note(6, 0.0);
    EXPECT_TRUE(h.ProcessNote(hold));
    EXPECT_NE(h.GetActiveScale()[6], 0);
    EXPECT_TRUE(h.ProcessNote(release));
    EXPECT_EQ(h.GetActiveScale()[6], 0);
    // The editor's update clears the mark.
    rig.unison.ProcessUpdate();
    EXPECT_FALSE(h.IsScaleChanged());
}
}  // namespace unison_harmonizer_test
