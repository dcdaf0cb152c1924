#include "pitch/YOverlapAddFFT.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace overlap_add_fft_test
{
namespace {

std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = dist(rng);
    return v;
}

struct FrameSetup
{
    int frameSize;
    double overlap;
    bool synthesis;
    double tolerance;  // largest error against the delayed input
};

void Configure(YOverlapAddFFT& p, const FrameSetup& s)
{
    p.synthesisWindow = s.synthesis;
    p.UpdateOverlap(s.frameSize, s.overlap);
}

std::vector<float> RunBlocks(YOverlapAddFFT& p, const std::vector<float>& input, int block)
{
    std::vector<float> out(input.size(), 12345.0f);
    for (size_t at = 0; at < input.size(); at += size_t(block))
    {
        const int n = int(std::min(input.size() - at, size_t(block)));
        p.Process(input.data() + at, out.data() + at, n);
    }
    return out;
}

TEST(YOverlapAddFFT, EmptyHooksDelayTheInputByExactlyOneFrame)
{
    const FrameSetup setups[] = {
        // The frame processor's defaults: pairs of window weights half a frame apart sum to 1,
        // so the frames add up to the input within float rounding.
        {1024, 0.875, false, 2e-5},
        {2048, 0.75, false, 2e-5},
        // The pitch shifter's settings: the squared window of this Hann form leaves a ripple of
        // the order of 1/N on the overlap-added gain.
        {1024, 0.75, true, 2e-3},
    };
    const std::vector<float> input = Noise(48000, 7);
    for (const FrameSetup& s : setups)
    {
        SCOPED_TRACE(testing::Message() << "N " << s.frameSize << " overlap " << s.overlap << " synthesis " << s.synthesis);
        std::vector<float> reference;
        for (int block : {4096, 1, 17, 256})
        {
            YOverlapAddFFT p;
            Configure(p, s);
            EXPECT_EQ(p.GetBlockSize(), s.frameSize);
            const std::vector<float> out = RunBlocks(p, input, block);
            if (reference.empty())
            {
                reference = out;
                const int N = s.frameSize;
                for (int t = 0; t < N; ++t)
                    ASSERT_NEAR(out[size_t(t)], 0.0f, 1e-6) << "t " << t;
                double worst = 0.0;
                for (size_t t = size_t(N); t < input.size(); ++t)
                    worst = std::max(worst, double(std::fabs(out[t] - input[t - size_t(N)])));
                EXPECT_LT(worst, s.tolerance) << "the delayed input is not reproduced";
                // One sample less or more of delay would be far off.
                double shifted = 0.0;
                for (size_t t = size_t(N) + 1; t < input.size(); ++t)
                    shifted = std::max(shifted, double(std::fabs(out[t] - input[t - size_t(N) - 1])));
                EXPECT_GT(shifted, 0.1);
            }
            else
            {
                ASSERT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0)
                    << "block size " << block << " changes the output";
            }
        }
    }
}

// Counts frames and scales every spectrum by a half.
class HalfGain : public YOverlapAddFFT
{
public:
    void AnalyzeBlock(int n, float*) override
    {
        EXPECT_EQ(n, GetFrameSize());
        ++frames;
    }
    void ProcessSpectrum(int n, float* spectrum) override
    {
        for (int i = 0; i < n; ++i)
            spectrum[i] *= 0.5f;
    }
    int frames = 0;
};

TEST(YOverlapAddFFT, SpectrumHookShapesTheOutputAndFramesFollowTheHop)
{
    HalfGain p;
    Configure(p, {512, 0.875, false, 0.0});
    const std::vector<float> input = Noise(8192, 3);
    std::vector<float> out(input.size());
    // The first frame needs N - o = 64 new samples.
    p.Process(input.data(), out.data(), 63);
    EXPECT_EQ(p.frames, 0);
    p.Process(input.data() + 63, out.data() + 63, 1);
    EXPECT_EQ(p.frames, 1);
    p.Process(input.data() + 64, out.data() + 64, int(input.size()) - 64);
    EXPECT_EQ(p.frames, int(input.size()) / 64);
    for (size_t t = 512; t < input.size(); ++t)
        ASSERT_NEAR(out[t], 0.5f * input[t - 512], 2e-5) << t;
}

TEST(YOverlapAddFFT, UpdateOverlapRestartsOnlyOnAChange)
{
    YOverlapAddFFT p;
    Configure(p, {256, 0.75, false, 0.0});
    const std::vector<float> input = Noise(1000, 5);
    std::vector<float> out(1000);
    p.Process(input.data(), out.data(), 1000);

    // Unchanged settings keep the stream: the next samples continue the delayed input.
    p.UpdateOverlap(256, 0.75);
    std::vector<float> more(256);
    const std::vector<float> tail = Noise(256, 6);
    p.Process(tail.data(), more.data(), 256);
    for (int t = 0; t < 256; ++t)
        ASSERT_NEAR(more[size_t(t)], input[size_t(1000 - 256 + t)], 2e-5);

    // A changed overlap re-prepares: silence for one frame again.
    p.UpdateOverlap(256, 0.875);
    EXPECT_EQ(p.GetOverlapCount(), 224);
    EXPECT_EQ(p.GetWindow().size, 256);
    p.Process(tail.data(), more.data(), 256);
    for (float v : more)
        ASSERT_NEAR(v, 0.0f, 1e-6);
}

TEST(YOverlapAddFFT, OverlapCountTruncatesAndStaysBelowTheFrame)
{
    EXPECT_EQ(YOverlapCount(0.875, 1024), 896);
    EXPECT_EQ(YOverlapCount(0.3, 10), 3);
    EXPECT_EQ(YOverlapCount(1.0, 64), 63);
    EXPECT_EQ(YOverlapCount(-0.5, 64), 0);
    EXPECT_EQ(YOverlapCount(0.5, 0), 0);
}

TEST(YOverlapAddFFT, UnsetFrameSizeDoesNothing)
{
    YOverlapAddFFT p;
    AllocationCounter counter;
    p.UpdateOverlap(0, 0.875);
    p.Prepare();
    EXPECT_EQ(p.GetFrameSize(), 0);
    EXPECT_EQ(counter.Count(), 0);  // no buffer was sized
    p.Process(nullptr, nullptr, 0);
    // A block given before any frame size comes out as silence.
    const std::vector<float> input(16, 1.0f);
    std::vector<float> out(16, 5.0f);
    p.Process(input.data(), out.data(), 16);
    EXPECT_EQ(out, std::vector<float>(16, 0.0f));
}

TEST(YOverlapAddFFT, ProcessAllocatesNothingForAnyBlockSize)
{
    HalfGain p;
    Configure(p, {1024, 0.875, true, 0.0});
    const std::vector<float> input = Noise(20000, 9);
    std::vector<float> out(input.size());
    AllocationCounter counter;
    size_t at = 0;
    // Blocks shorter than a hop, exactly a hop, and several frames long.
    for (int block : {1, 37, 128, 1000, 4096})
    {
        p.Process(input.data() + at, out.data() + at, block);
        at += size_t(block);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(p.frames, 0);
}

}  // namespace
}  // namespace overlap_add_fft_test
