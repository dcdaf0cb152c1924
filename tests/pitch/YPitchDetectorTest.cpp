#include "PitchTestSignals.h"
#include "pitch/YBlockFFT.h"
#include "pitch/YPitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pitch_detector_test
{
namespace {

const std::vector<double> kSine = {1.0};
const std::vector<double> kHarmonic = {1.0, 0.5, 0.33, 0.25, 0.2, 0.16};
const std::vector<double> kStrongSecond = {0.4, 1.0, 0.3, 0.2};

// A tracker as a tuner would use it: frames of about 85 ms, half overlapping.
struct Tracker
{
    Tracker(double fs, int mode)
    {
        t.detector.sampleRate = fs;
        t.detector.mode = mode;
        t.Prepare(fs > 50000.0 ? 8192 : 4096, t.GetOverlapRatio());
    }
    int Hop() const { return t.GetOverlap().HopSize(); }
    // Feeds exactly enough of the signal for `frames` frames.
    double PitchAfterFrames(const std::vector<double>& weights, double f, int frames)
    {
        const auto x = HarmonicTone(f, t.detector.sampleRate, t.GetFrameSize() + (frames - 1) * Hop(), weights);
        t.Process(x.data(), int(x.size()));
        return t.detector.pitch;
    }
    YPitchTracker t;
};

TEST(YPitchDetector, FindsTonesWithinOneCentAfterThreeFramesInEveryMode)
{
    const char* modeNames[] = {"Robust", "Spectrum", "Loudest frequency"};
    for (double fs : {44100.0, 48000.0, 96000.0})
        for (int mode = 0; mode < 3; ++mode)
            for (const auto* weights : {&kSine, &kHarmonic})
                for (double f = 180.0; f <= 620.0; f += 22.7)
                {
                    Tracker tracker(fs, mode);
                    const double pitch = tracker.PitchAfterFrames(*weights, f, 3);
                    ASSERT_GT(pitch, 0.0);
                    EXPECT_NEAR(Cents(pitch, f), 0.0, 1.0)
                        << modeNames[mode] << " at " << fs << " Hz, " << (weights == &kSine ? "sine" : "harmonic tone")
                        << " of " << f << " Hz";
                }
}

TEST(YPitchDetector, StrongSecondHarmonicGivesTheFundamental)
{
    for (double fs : {44100.0, 48000.0, 96000.0})
        for (int mode : {YPitchDetector::kRobust, YPitchDetector::kSpectrum})
            for (double f : {180.0, 247.0, 330.0, 440.0, 620.0})
            {
                Tracker tracker(fs, mode);
                const double pitch = tracker.PitchAfterFrames(kStrongSecond, f, 3);
                EXPECT_NEAR(Cents(pitch, f), 0.0, 1.0) << "mode " << mode << " at " << fs << " Hz, " << f << " Hz";
            }
    // The loudest-frequency mode reports the loudest partial, here the octave.
    Tracker loudest(48000.0, YPitchDetector::kLoudestFrequency);
    EXPECT_NEAR(Cents(loudest.PitchAfterFrames(kStrongSecond, 300.0, 3), 600.0), 0.0, 1.0);
}

TEST(YPitchDetector, NothingBeforeTheFirstFrameAndOutOfRangeTonesAreIgnored)
{
    Tracker tracker(48000.0, YPitchDetector::kRobust);
    const auto x = HarmonicTone(300.0, 48000.0, tracker.t.GetFrameSize() - 1, kHarmonic);
    tracker.t.Process(x.data(), int(x.size()));
    EXPECT_EQ(tracker.t.detector.pitch, -1.0);

    Tracker low(48000.0, YPitchDetector::kLoudestFrequency);
    low.t.detector.minFrequency = 400.0;
    low.t.Prepare(low.t.GetFrameSize(), low.t.GetOverlapRatio());
    EXPECT_EQ(low.PitchAfterFrames(kSine, 300.0, 4), -1.0);
}

TEST(YPitchDetector, EstimatePeriodGivesTheLagOfTheFundamental)
{
    YPitchDetector d;
    d.Initialize(0.75, 48000.0, 2048);
    for (double f : {180.0, 300.0, 611.0})
    {
        const auto x = HarmonicTone(f, 48000.0, 2048, kHarmonic);
        const int lag = d.EstimatePeriod(2048, x.data());
        EXPECT_NEAR(lag, 48000.0 / f, 1.0) << f;
        EXPECT_EQ(d.periodBin, 2048 / lag);
    }
    const std::vector<float> silence(2048, 0.0f);
    EXPECT_EQ(d.EstimatePeriod(2048, silence.data()), -1);
    EXPECT_EQ(d.periodBin, -1);
    EXPECT_EQ(d.EstimatePeriod(1, silence.data()), -1);
}

// A detector whose frame is filled by hand: one bin holds a peak with the given frequency.
struct HandFrame
{
    HandFrame()
    {
        d.mode = YPitchDetector::kLoudestFrequency;
        d.Initialize(0.5, 1024.0, 1024);  // one hertz per bin
    }
    void Frame(int bin, double frequency, float magnitude)
    {
        d.magnitudes.Zero();
        d.magnitudes[bin] = magnitude;
        d.binFrequencies[bin] = frequency;
        d.level = magnitude;
        d.DetectPitch();
    }
    YPitchDetector d;
};

TEST(YPitchDetector, ThresholdComparesTheLevelWithHalfTheFrame)
{
    HandFrame h;
    h.d.threshold = 0.5;  // level must reach 0.5 * 512 = 256
    h.Frame(100, 100.3, 255.9f);
    EXPECT_EQ(h.d.pitch, -1.0);
    h.Frame(100, 100.3, 256.0f);
    EXPECT_EQ(h.d.pitch, 100.3);
    EXPECT_EQ(h.d.pitchBin, 100);
    // The default threshold -1 switches the test off.
    HandFrame off;
    off.Frame(100, 100.3, 1.0f);
    EXPECT_EQ(off.d.pitch, 100.3);
}

TEST(YPitchDetector, StabilizationAcceptsAJumpOnTheThirdFrameInItsBand)
{
    HandFrame h;
    h.d.stabilizationTime = 3.0 * 512 / 1024.0;  // three hops
    h.d.UpdateFrameRate();
    ASSERT_EQ(h.d.stabilizationFrames, 3);
    h.Frame(200, 200.0, 100.0f);  // a new candidate
    h.Frame(200, 201.0, 100.0f);
    h.Frame(200, 199.0, 100.0f);
    EXPECT_EQ(h.d.pitch, -1.0);
    h.Frame(200, 200.5, 100.0f);
    EXPECT_EQ(h.d.pitch, 200.5);
    // A jump of more than 25 % restarts the count; within -20 % .. +25 % it goes on.
    h.Frame(300, 300.0, 100.0f);
    h.Frame(200, 200.0, 100.0f);  // back: a new candidate again
    h.Frame(240, 240.0, 100.0f);  // +20 %: stays a candidate
    h.Frame(230, 230.0, 100.0f);
    EXPECT_EQ(h.d.pitch, 200.5);
    h.Frame(235, 235.0, 100.0f);
    EXPECT_EQ(h.d.pitch, 235.0);
}

TEST(YPitchDetector, HarmonicMedianAndSlewLimit)
{
    HandFrame h;
    h.d.harmonicCount = 4;
    // Fundamental at bin 100 reads 101 Hz; harmonics imply 100, 100.2 and 99.9 Hz; the fifth
    // (bin 500) is beyond the count and a wild one is too far off to join.
    h.d.magnitudes.Zero();
    h.d.magnitudes[100] = 100.0f;
    h.d.binFrequencies[100] = 101.0;
    const double implied[] = {100.0, 100.2, 99.9, 140.0};
    for (int k = 2; k <= 5; ++k)
    {
        h.d.magnitudes[100 * k] = 50.0f;
        h.d.binFrequencies[100 * k] = implied[k - 2] * k;
    }
    h.d.level = 100.0f;
    h.d.DetectPitch();
    EXPECT_DOUBLE_EQ(h.d.pitch, 100.2);  // median of 99.9, 100, 100.2, 101

    // With two or fewer entries there is no median.
    HandFrame two;
    two.d.harmonicCount = 1;
    two.d.magnitudes[200] = 50.0f;
    two.d.binFrequencies[200] = 200.0;
    two.Frame(100, 101.0, 100.0f);
    EXPECT_EQ(two.d.pitch, 101.0);

    // Smoothing limits each accepted step in log frequency.
    HandFrame slew;
    slew.d.smoothing = 0.2;
    slew.d.UpdateSmoothing();
    ASSERT_TRUE(slew.d.smoothingActive);
    const double limit = 512 * (20.0 * 0.0016 + 0.01) / 1024.0;
    EXPECT_DOUBLE_EQ(slew.d.smoothingLimit, limit);
    slew.Frame(100, 100.0, 100.0f);
    EXPECT_EQ(slew.d.pitch, 100.0);  // the first pitch is taken as it is
    slew.Frame(400, 400.0, 100.0f);
    EXPECT_NEAR(std::log10(slew.d.pitch), 2.0 + limit, 1e-12);
}

TEST(YPitchDetector, SearchRangeFollowsTheFrequencyLimits)
{
    YPitchDetector d;
    d.minFrequency = 80.0;
    d.maxFrequency = 1000.0;
    d.Initialize(0.75, 48000.0, 1024);
    EXPECT_EQ(d.firstBin, 1);   // floor(80 * 1024 / 48000)
    EXPECT_EQ(d.lastBin, 22);   // ceil(1024 * 1000 / 48000)
    d.maxFrequency = 30000.0;
    d.UpdateSearchRange();
    EXPECT_EQ(d.lastBin, 511);
    EXPECT_DOUBLE_EQ(d.expectedAdvance, 2.0 * std::numbers::pi * 256 / 1024);
}

}  // namespace
}  // namespace pitch_detector_test
