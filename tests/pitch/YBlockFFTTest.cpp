#include "PitchTestSignals.h"
#include "pitch/YBlockFFT.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountingAnalyser : public YBlockFFT
{
public:
    void ProcessSpectrum(int n, float*) override
    {
        EXPECT_EQ(n, frameSize);
        ++frames;
    }
    int frames = 0;
};

TEST(YBlockFFT, AnalysesABlockEveryHopOnceTheFirstFrameIsFull)
{
    CountingAnalyser a;
    a.frameSize = 2048;
    a.overlapRatio = 0.5;
    a.Prepare();
    const std::vector<float> x(10000, 0.25f);
    a.Process(x.data(), 2047);
    EXPECT_EQ(a.frames, 0);
    a.Process(x.data(), 1);
    EXPECT_EQ(a.frames, 1);
    a.Process(x.data(), 1023);
    EXPECT_EQ(a.frames, 1);
    a.Process(x.data(), 1);
    EXPECT_EQ(a.frames, 2);
    a.Process(x.data(), 10000);  // several frames in one call
    EXPECT_EQ(a.frames, 2 + 10000 / 1024);
}

TEST(YBlockFFT, PrepareKeepsTheBufferedInputAndClearEmptiesIt)
{
    CountingAnalyser a;
    a.frameSize = 1024;
    a.overlapRatio = 0.5;
    a.Prepare();
    const std::vector<float> x(1024, 0.25f);
    a.Process(x.data(), 1000);
    a.Prepare();
    EXPECT_EQ(a.inputFill, 1000);
    a.Process(x.data(), 24);
    EXPECT_EQ(a.frames, 1);
    a.Clear();
    EXPECT_EQ(a.inputFill, 0);
    a.Process(x.data(), 1023);
    EXPECT_EQ(a.frames, 1);
}

TEST(YPitchTracker, WideSearchRangeDoesWithoutThePeriodEstimate)
{
    // Robust mode then falls back to the harmonic method, and still finds the tone.
    YPitchTracker t;
    t.frameSize = 4096;
    t.detector.sampleRate = 48000.0;
    t.detector.maxFrequency = 6000.0;
    t.Prepare();
    const auto x = HarmonicTone(330.0, 48000.0, 4096 + 2 * 2048, {1.0, 0.5, 0.3});
    t.Process(x.data(), int(x.size()));
    EXPECT_FALSE(t.detector.periodValid);
    EXPECT_NEAR(Cents(t.detector.pitch, 330.0), 0.0, 1.0);

    YPitchTracker narrow;
    narrow.frameSize = 4096;
    narrow.detector.sampleRate = 48000.0;
    narrow.Prepare();
    narrow.Process(x.data(), int(x.size()));
    EXPECT_TRUE(narrow.detector.periodValid);
    EXPECT_NEAR(Cents(narrow.detector.pitch, 330.0), 0.0, 1.0);
}

}  // namespace
