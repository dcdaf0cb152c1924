#include "ModulatorRig.h"
#include "support/AllocationCounter.h"

#include "midi/YModulatorPitch.h"
#include "pitch/YBlockFFT.h"

#include <gtest/gtest.h>

#include <cmath>

namespace YModulatorPitchTest
{
using modulator_rig::kRate;
using modulator_rig::Rig;

// (log10 f - log10 20) / 3: where a pitch sits in the default 20 Hz .. 20 kHz window, as the target
// reads it.
double WindowPosition(double f) { return (std::log10(f) - std::log10(20.0)) / 3.0; }

TEST(PitchKind, FrameSizeIsThePowerOfTwoNearestToTheScaledReference)
{
    struct Case
    {
        double rate;
        int32_t exponent, size;
    } cases[] = {
        {96000.0, 12, 8192}, {44100.0, 12, 4096}, {48000.0, 12, 4096}, {48000.0, 8, 256},
        {48000.0, 14, 16384}, {88200.0, 12, 8192},
        {36000.0, 12, 2048},  // 3072 lies halfway: the smaller one
        {22050.0, 8, 128},    {500.0, 8, 2},  {100.0, 8, 0},  // under three samples: no frames
        {48000.0, 40, 1 << 20},  // beyond the offered sizes: held at 2^20
    };
    for (const Case& c : cases) EXPECT_EQ(YModulatorPitch::FrameSize(c.rate, c.exponent), c.size) << c.rate << " " << c.exponent;
    EXPECT_DOUBLE_EQ(YModulatorPitch::Overlap(1.0), 0.995);
    EXPECT_DOUBLE_EQ(YModulatorPitch::Overlap(0.0), 0.7);
}

// A pitch modulator on the main input of the rig's instance.
struct PitchRig : Rig
{
    explicit PitchRig(int32_t oversampling = 0) : Rig(1, 1, 3, oversampling)
    {
        instance.Setup();
        Lfo().SetMode(YLFOMode::Pitch);
    }
};

TEST(PitchModulator, A440SineSettlesAtItsPlaceInTheWindowAndSilenceHoldsIt)
{
    PitchRig rig;
    const YPitchTracker* tracker = rig.Lfo().GetPitchKind().GetTracker();
    ASSERT_NE(tracker, nullptr);  // made by the mode change, not by the run
    EXPECT_EQ(tracker->GetFrameSize(), 4096);
    rig.Sine(0.0, 440.0, 20);
    EXPECT_EQ(rig.Level(), 0.5);  // nothing detected yet: the value set-up left (0)
    rig.Sine(0.5, 440.0, 200);
    EXPECT_NEAR(rig.Level(), WindowPosition(440.0), 2e-3);
    EXPECT_NEAR(rig.Level(), 0.4475, 1e-3);
    // Once the frames hold only silence nothing is detected: the value holds.
    rig.Sine(0.0, 440.0, 100);
    const double held = rig.Level();
    EXPECT_NEAR(held, WindowPosition(440.0), 2e-3);
    rig.Sine(0.0, 440.0, 200);
    EXPECT_EQ(rig.Level(), held);
}

TEST(PitchModulator, ShiftAndWindowFallback)
{
    struct Case
    {
        int32_t octaves, semitones;
        double cents, minimum, maximum, expected;
    } cases[] = {
        {1, 0, 0.0, 1.3010299956639813, 4.301029995663981, WindowPosition(880.0)},
        {0, -12, 0.0, 1.3010299956639813, 4.301029995663981, WindowPosition(220.0)},
        {0, 0, 0.0, 3.0, 3.0, WindowPosition(440.0)},  // Min = Max: 20 Hz .. 20 kHz
        {0, 0, 0.0, 3.5, 2.0, WindowPosition(440.0)},  // reversed likewise
        {0, 0, 0.0, 2.0, 3.0, std::log10(440.0) - 2.0},
        {0, 0, 0.0, 3.0, 4.0, 0.0},  // below the window
    };
    PitchRig rig;
    YLFO& lfo = rig.Lfo();
    rig.Sine(0.5, 440.0, 200);
    for (const Case& c : cases)
    {
        YLFOPitchParameters& p = lfo.m_Pitch;
        p.m_Shift.m_First.Value().Set(c.octaves);
        p.m_Shift.m_Second.Value().Set(c.semitones);
        p.m_Shift.m_Third.Value().Set(c.cents);
        p.m_MinFrequency.Value().Set(c.minimum);
        p.m_MaxFrequency.Value().Set(c.maximum);
        rig.Sine(0.5, 440.0, 2);
        EXPECT_NEAR(rig.Level(), c.expected, 2e-3) << c.octaves << " " << c.semitones << " " << c.minimum;
    }
}

TEST(PitchModulator, AutoTuneSnapsToTheNearestNote)
{
    PitchRig rig;
    YLFOPitchParameters& p = rig.Lfo().m_Pitch;
    p.m_AutoTuneEnable = true;
    p.m_AutoTuneSpeed.Value().Set(1.0);
    p.m_AutoTuneDepth.Value().Set(1.0);
    rig.Sine(0.5, 450.0, 200);  // 39 cents above A4
    EXPECT_NEAR(rig.Level(), WindowPosition(440.0), 2e-4);
    p.m_AutoTuneEnable = false;
    rig.Sine(0.5, 450.0, 4);
    EXPECT_NEAR(rig.Level(), WindowPosition(450.0), 2e-3);
}

TEST(PitchModulator, FollowerBlendReadsThePitchLinearly)
{
    Rig rig;
    rig.instance.Setup();
    YLFO& lfo = rig.Lfo();
    lfo.SetMode(YLFOMode::Follower);
    ASSERT_NE(lfo.GetPitchKind().GetTracker(), nullptr);
    lfo.m_PitchModulation.Value().Set(1.0);
    rig.Sine(0.5, 440.0, 200);
    EXPECT_NEAR(lfo.GetPitchKind().GetLast(), (440.0 - 20.0) * 0.9999 / 19980.0 + 0.0001, 2e-6);
}

TEST(PitchModulator, NoTrackerWithoutAudioInput)
{
    Rig rig(1, 0);
    rig.instance.Setup();
    YLFO& lfo = rig.Lfo();
    lfo.SetMode(YLFOMode::Pitch);
    EXPECT_EQ(lfo.GetPitchKind().GetTracker(), nullptr);
    EXPECT_EQ(lfo.GetFollowerCore(), nullptr);
    rig.Block(256);
    EXPECT_EQ(lfo.m_Mode, YLFOMode::Shape);
}

// A new frame size waits for the editor side: the run keeps the tracker it has and allocates
// nothing; the editor update makes the new one.
TEST(PitchModulator, FrameSizeChangeIsMadeByTheEditorSide)
{
    PitchRig rig;
    YLFO& lfo = rig.Lfo();
    rig.Sine(0.5, 440.0, 4);
    const YPitchTracker* before = lfo.GetPitchKind().GetTracker();
    lfo.m_Pitch.m_FFTSize.Value().Set(13);
    lfo.m_Pitch.m_DetectionAccuracy.Value().Set(0.3);
    EXPECT_TRUE(lfo.AnalysisOutgrown());
    {
        AllocationCounter counter;
        rig.Sine(0.5, 440.0, 8);
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(lfo.GetPitchKind().GetTracker(), before);
    lfo.ProcessUpdate();
    const YPitchTracker* after = lfo.GetPitchKind().GetTracker();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetFrameSize(), 8192);
    EXPECT_DOUBLE_EQ(after->GetOverlapRatio(), YModulatorPitch::Overlap(0.3));
    EXPECT_FALSE(lfo.AnalysisOutgrown());
    rig.Sine(0.5, 440.0, 300);
    EXPECT_NEAR(rig.Level(), WindowPosition(440.0), 2e-3);
}

TEST(PitchModulator, OversampledInstanceTracksAtTheProcessingRate)
{
    PitchRig rig(1);  // twice the host rate
    ASSERT_EQ(rig.instance.GetOversamplingFactor(), 2);
    const YPitchTracker* tracker = rig.Lfo().GetPitchKind().GetTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->detector.sampleRate, 2 * kRate);
    EXPECT_EQ(tracker->GetFrameSize(), 8192);
    rig.Sine(0.5, 440.0, 200);
    EXPECT_NEAR(rig.Level(), WindowPosition(440.0), 2e-3);
}
}  // namespace YModulatorPitchTest
