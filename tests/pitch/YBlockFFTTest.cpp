#include "PitchTestSignals.h"
#include "pitch/YBlockFFT.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace block_fft_test
{
namespace {

class CountingAnalyser : public YBlockFFT
{
public:
    void ProcessSpectrum(int n, float*) override
    {
        EXPECT_EQ(n, GetFrameSize());
        ++frames;
    }
    int frames = 0;
};

TEST(YBlockFFT, AnalysesABlockEveryHopOnceTheFirstFrameIsFull)
{
    CountingAnalyser a;
    a.Prepare(2048, 0.5);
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
    a.Prepare(1024, 0.5);
    const std::vector<float> x(1024, 0.25f);
    a.Process(x.data(), 1000);
    a.Prepare(1024, 0.5);
    EXPECT_EQ(a.GetInputFill(), 1000);
    a.Process(x.data(), 24);
    EXPECT_EQ(a.frames, 1);
    a.Clear();
    EXPECT_EQ(a.GetInputFill(), 0);
    a.Process(x.data(), 1023);
    EXPECT_EQ(a.frames, 1);
}

TEST(YPitchTracker, WideSearchRangeDoesWithoutThePeriodEstimate)
{
    // Robust mode then falls back to the harmonic method, and still finds the tone.
    YPitchTracker t;
    t.detector.sampleRate = 48000.0;
    t.detector.maxFrequency = 6000.0;
    t.Prepare(4096, t.GetOverlapRatio());
    const auto x = HarmonicTone(330.0, 48000.0, 4096 + 2 * 2048, {1.0, 0.5, 0.3});
    t.Process(x.data(), int(x.size()));
    EXPECT_FALSE(t.detector.periodValid);
    EXPECT_NEAR(Cents(t.detector.pitch, 330.0), 0.0, 1.0);

    YPitchTracker narrow;
    narrow.detector.sampleRate = 48000.0;
    narrow.Prepare(4096, narrow.GetOverlapRatio());
    narrow.Process(x.data(), int(x.size()));
    EXPECT_TRUE(narrow.detector.periodValid);
    EXPECT_NEAR(Cents(narrow.detector.pitch, 330.0), 0.0, 1.0);
}

TEST(YPitchTracker, ProcessAllocatesNothing)
{
    YPitchTracker t;
    t.detector.sampleRate = 48000.0;
    t.Prepare(4096, t.GetOverlapRatio());
    const auto x = HarmonicTone(250.0, 48000.0, 20000, {1.0, 0.5, 0.3});
    AllocationCounter counter;
    size_t at = 0;
    for (int block : {1, 511, 2048, 7000, 10440})
    {
        t.Process(x.data() + at, block);
        at += size_t(block);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_NEAR(Cents(t.detector.pitch, 250.0), 0.0, 1.0);
}

}  // namespace
}  // namespace block_fft_test
