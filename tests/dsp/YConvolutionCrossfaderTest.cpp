// The crossfading convolver: the background rebuild on the pool, the 50 ms fade, requests made
// during a fade, the immediate switch, and the audio path's allocations.
#include "core/YWorkerPool.h"
#include "dsp/convolution/YConvolutionCrossfader.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace convolution_crossfader_test
{

namespace
{
// Kernels that scale the signal by `gain`, long enough to use two FFT tiers.
class GainConvolver : public YConvolutionCrossfader
{
public:
    using YConvolutionCrossfader::YConvolutionCrossfader;
    ~GainConvolver() override { StopRebuild(); }

    void BuildKernels(YConvolutionSet& set) override
    {
        builtOn = std::this_thread::get_id();
        ++builds;
        std::vector<float> kernel(3000, 0.0f);
        kernel[0] = gain.load();
        for (int32_t i = 0; i < set.GetChannelCount(); ++i)
            set.GetEngine(i).Initialize(kernel.data(), int32_t(kernel.size()), true);
    }

    std::atomic<float> gain{1.0f};
    std::thread::id builtOn;
    std::atomic<int> builds{0};
};

// Runs blocks of ones through both channels and collects channel 0 (channel 1 must match).
struct Player
{
    explicit Player(GainConvolver& c) : convolver(c) {}

    void Play(int32_t n)
    {
        std::vector<float> in(size_t(n), 1.0f), left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        convolver.Process(ins, outs, n);
        EXPECT_EQ(left, right);
        output.insert(output.end(), left.begin(), left.end());
    }

    // Plays blocks until the rebuild has finished and the fade has begun (the block that starts
    // it is played); false after two seconds.
    bool PlayUntilFading(int32_t block)
    {
        for (int i = 0; i < 2000; ++i)
        {
            Play(block);
            if (convolver.IsFading())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    GainConvolver& convolver;
    std::vector<float> output;
};

struct FadeCase
{
    double sampleRate;
    int32_t fadeSamples;
};

class CrossfaderFade : public ::testing::TestWithParam<FadeCase>
{
};

// From gain 1 to gain 0.5: the old set fades out and the new one in over 50 ms, across blocks
// whose boundaries do not meet the fade's end; after it only the new set sounds.
TEST_P(CrossfaderFade, FadesOverFiftyMilliseconds)
{
    const FadeCase& c = GetParam();
    YWorkerPool pool;
    pool.SetThreadCount(2);
    GainConvolver convolver(&pool);
    convolver.Reset(2, c.sampleRate, true);
    Player player(convolver);
    player.Play(1000);
    for (size_t i = 0; i < player.output.size(); ++i)
        ASSERT_NEAR(player.output[i], 1.0f, 1e-6) << i;

    convolver.gain = 0.5f;
    convolver.RequestRebuild();
    const int32_t block = 256;
    player.output.clear();
    ASSERT_TRUE(player.PlayUntilFading(block));
    EXPECT_NE(convolver.builtOn, std::this_thread::get_id());
    // The block that started the fade is its first block.
    const size_t start = player.output.size() - size_t(block);
    EXPECT_EQ(convolver.GetFadeRemaining(), c.fadeSamples - block);
    EXPECT_FLOAT_EQ(convolver.GetFadeStep(), float(1.0 / c.fadeSamples));
    while (convolver.IsFading())
        player.Play(block);
    const std::vector<float>& out = player.output;
    ASSERT_GE(out.size(), start + size_t(c.fadeSamples) + 10);
    for (size_t i = 0; i < start; ++i)
        ASSERT_NEAR(out[i], 1.0f, 1e-6) << i;
    for (int32_t k = 0; k < c.fadeSamples; ++k)
    {
        const double g = 1.0 - double(k) / c.fadeSamples;
        ASSERT_NEAR(out[start + size_t(k)], g + 0.5 * (1.0 - g), 2e-5) << k;
    }
    for (size_t i = start + size_t(c.fadeSamples); i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.5f, 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, CrossfaderFade, ::testing::Values(FadeCase{48000.0, 2400}, FadeCase{44100.0, 2205}));

TEST(ConvolutionCrossfader, RequestDuringAFadeIsServedAfterIt)
{
    YWorkerPool pool;
    pool.SetThreadCount(2);
    GainConvolver convolver(&pool);
    convolver.Reset(2, 48000.0, true);
    Player player(convolver);
    convolver.gain = 0.5f;
    convolver.RequestRebuild();
    ASSERT_TRUE(player.PlayUntilFading(64));
    const int buildsBefore = convolver.builds.load();

    convolver.gain = 0.25f;
    convolver.RequestRebuild();
    while (convolver.IsFading())
    {
        player.Play(64);
        EXPECT_FALSE(convolver.IsRebuildPending());
    }
    EXPECT_EQ(convolver.builds.load(), buildsBefore);
    player.output.clear();
    ASSERT_TRUE(player.PlayUntilFading(64));
    EXPECT_EQ(convolver.builds.load(), buildsBefore + 1);
    while (convolver.IsFading())
        player.Play(64);
    player.Play(64);
    EXPECT_NEAR(player.output.back(), 0.25f, 1e-6);
}

TEST(ConvolutionCrossfader, ResetWithRebuildNowSwitchesWithoutFade)
{
    YWorkerPool pool;
    pool.SetThreadCount(2);
    GainConvolver convolver(&pool);
    convolver.Reset(2, 48000.0, true);
    EXPECT_EQ(convolver.builtOn, std::this_thread::get_id());
    convolver.gain = 2.0f;
    convolver.Reset(2, 48000.0, true);
    Player player(convolver);
    player.Play(300);
    EXPECT_FALSE(convolver.IsFading());
    for (float v : player.output)
        ASSERT_NEAR(v, 2.0f, 1e-6);
}

// Reset drops a queued rebuild and waits for a running one: no fade follows.
TEST(ConvolutionCrossfader, ResetCancelsTheRebuild)
{
    YWorkerPool pool;
    pool.SetThreadCount(1);
    GainConvolver convolver(&pool);
    convolver.Reset(1, 48000.0, true);
    Player player(convolver);
    convolver.RequestRebuild();
    std::vector<float> in(64, 1.0f), out(64);
    const float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    convolver.Process(ins, outs, 64);
    convolver.Reset(1, 48000.0, false);
    EXPECT_FALSE(convolver.IsRebuildPending());
    EXPECT_FALSE(convolver.IsNextReady());
    convolver.Process(ins, outs, 64);
    EXPECT_FALSE(convolver.IsFading());
}

TEST(ConvolutionCrossfader, ProcessAllocatesNothingAlsoWhileFading)
{
    YWorkerPool pool;
    pool.SetThreadCount(2);
    GainConvolver convolver(&pool);
    convolver.Reset(2, 48000.0, true);
    convolver.gain = 0.5f;
    std::vector<float> in(4096, 1.0f), left(4096), right(4096);
    const float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    // Warm the scratch pool with one large faded block.
    convolver.RequestRebuild();
    while (!convolver.IsFading())
    {
        convolver.Process(ins, outs, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    convolver.Process(ins, outs, 2048);
    while (convolver.IsFading())
        convolver.Process(ins, outs, 64);

    convolver.RequestRebuild();
    int64_t allocations = 0;
    bool faded = false;
    for (int i = 0; i < 4000 && !(faded && !convolver.IsFading()); ++i)
    {
        const int32_t n = (i % 3 == 0) ? 2000 : 100;  // one path on the stack, one on scratch memory
        AllocationCounter counter;
        convolver.Process(ins, outs, n);
        allocations += counter.Count();
        faded = faded || convolver.IsFading();
        if (!faded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(faded);
    EXPECT_EQ(allocations, 0);
}
}  // namespace
}  // namespace convolution_crossfader_test
