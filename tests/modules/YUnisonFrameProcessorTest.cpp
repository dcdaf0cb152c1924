// The unison's frame processor alone: the frame size and hop that the exponent, the resolution
// and the rate give; with a hook that passes the spectra through, the output is the input
// delayed by the reported latency, in any block split; mid/side framing; no allocation in blocks
// or when only the hop changes.
#include "modules/unison/YUnisonFrameProcessor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace unison_frame_processor_test
{
using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

// Copies the analysis spectra into the synthesis spectra, or with dropSide leaves channel 1's
// synthesis silent; counts the frames and remembers the loudest value of channel 1's analysis.
class PassingHook : public YUnisonFrameProcessor::Owner
{
public:
    void ProcessSpectralFrame(float* const* analysis, float* const* synthesis, int32_t n) override
    {
        ++frames;
        for (int32_t c = 0; c < channels; ++c)
        {
            if (c == 1)
                for (int32_t k = 0; k < n; ++k) loudestSecond = std::max(loudestSecond, std::fabs(analysis[c][k]));
            if (c == 1 && dropSide)
                std::fill_n(synthesis[c], n, 0.0f);
            else
                std::copy_n(analysis[c], n, synthesis[c]);
        }
    }

    int32_t channels = 1;
    bool dropSide = false;
    int frames = 0;
    float loudestSecond = 0.0f;
};

Signal Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    Signal v(n);
    for (float& x : v) x = d(rng);
    return v;
}

// The whole signals through the processor in blocks of the given sizes, taken in turn.
Signals RunFrames(YUnisonFrameProcessor& p, const Signals& in, const std::vector<int32_t>& blocks, bool midSide)
{
    const size_t channels = in.size();
    const int32_t n = int32_t(in[0].size());
    Signals out(channels, Signal(in[0].size(), 7.0f));
    std::vector<float*> ip(channels), op(channels);
    size_t turn = 0;
    for (int32_t at = 0; at < n;)
    {
        const int32_t m = std::min(blocks[turn++ % blocks.size()], n - at);
        for (size_t c = 0; c < channels; ++c)
        {
            ip[c] = const_cast<float*>(in[c].data()) + at;
            op[c] = out[c].data() + at;
        }
        p.ProcessBlock(ip.data(), op.data(), m, midSide);
        at += m;
    }
    return out;
}

// The largest difference between y and x delayed by d (zeros before), from `from` on.
double DelayError(const Signal& y, const Signal& x, int32_t d, size_t from = 0)
{
    double worst = 0.0;
    for (size_t i = from; i < y.size(); ++i)
    {
        const double expected = i >= size_t(d) ? x[i - size_t(d)] : 0.0;
        worst = std::max(worst, std::fabs(y[i] - expected));
    }
    return worst;
}

TEST(YUnisonFrameProcessor, FrameSizeAndHopFollowTheExponentResolutionAndRate)
{
    struct Case
    {
        int32_t exponent;
        double rate, resolution;
        int32_t frameSize, hop;
        double frameRate;
    };
    const Case cases[] = {
        {11, 48000.0, 0.025, 2048, 512, 94.0},        // the defaults: overlap 0.75
        {14, 48000.0, 0.025, 16384, 1200, 40.0},      // the resolution sets the hop
        {11, 44100.0, 0.025, 2048, 512, 86.0},        // 1882 is nearer 2048 than 1024
        {11, 96000.0, 0.025, 4096, 1024, 94.0},       // the frame keeps its duration
        {8, 22050.0, 0.025, 128, 32, 689.0},          // 118 samples: 128
        {11, 48000.0, 0.001, 2048, 48, 1000.0},       // short hops
        {11, 48000.0, 0.1, 2048, 512, 94.0},          // hop at most N / 4
        {14, 48000.0, 0.0, 16384, 1, 292969.0},       // overlap at most 0.99999
        {9, 72000.0, 0.025, 512, 128, 563.0},         // 768 lies halfway: the smaller
        {20, 48000.0, 0.025, 16384, 1200, 40.0},      // the exponent is held within 8 .. 14
        {-3, 48000.0, 0.025, 256, 64, 750.0},
        {11, std::nan(""), 0.025, 2048, 1, 1.0},      // no usable rate: the reference frame
        {8, 1000.0, 0.025, 16, 4, 250.0},             // the smallest frame
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exponent << " " << c.rate << " " << c.resolution);
        PassingHook hook;
        YUnisonFrameProcessor p(hook);
        p.Configure(2, 2, 1, 1, c.exponent, c.resolution, c.rate);
        EXPECT_EQ(p.GetFrameSize(), c.frameSize);
        EXPECT_EQ(p.GetLatency(), c.frameSize);
        EXPECT_EQ(p.GetHop(), c.hop);
        EXPECT_EQ(p.GetFrameRate(), c.frameRate);
    }
    EXPECT_NEAR(YUnisonFrameProcessor::OverlapFor(48000.0, 0.025, 16384), 1.0 - 1200.0 / 16384.0, 1e-12);
}

TEST(YUnisonFrameProcessor, PassingSpectraDelaysTheInputByTheLatency)
{
    struct Case
    {
        int32_t exponent;
        double resolution;
        bool midSide;
        std::vector<int32_t> blocks;
        double tolerance;  // the Hann frames' overlap-add is exact only for hops dividing N
    };
    const Case cases[] = {
        {11, 0.025, false, {512}, 2e-6},
        {11, 0.025, true, {300, 1, 4096, 77}, 2e-6},
        {14, 0.025, true, {256}, 5e-4},
        {14, 0.025, false, {1000, 333}, 5e-4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.exponent << " ms " << c.midSide << " first block " << c.blocks[0]);
        PassingHook hook;
        hook.channels = 2;
        YUnisonFrameProcessor p(hook);
        p.Configure(2, 2, 1, 1, c.exponent, c.resolution, 48000.0);
        const Signals x = {Noise(60000, 1), Noise(60000, 2)};
        const Signals y = RunFrames(p, x, c.blocks, c.midSide);
        // The first N samples hold silence; after them the input follows.
        for (size_t ch = 0; ch < 2; ++ch) EXPECT_LT(DelayError(y[ch], x[ch], p.GetLatency()), c.tolerance) << ch;
        EXPECT_EQ(hook.frames, 60000 / p.GetHop());
    }
}

TEST(YUnisonFrameProcessor, MidSideFramesCarryTheSumAndTheDifference)
{
    const Signal a = Noise(20000, 3), b = Noise(20000, 4);
    // With the side frames dropped both outputs become the mid signal (a + b) / 2; framed as
    // left/right, dropping channel 1 silences the right output and keeps the left.
    for (bool midSide : {true, false})
    {
        SCOPED_TRACE(midSide);
        PassingHook hook;
        hook.channels = 2;
        hook.dropSide = true;
        YUnisonFrameProcessor p(hook);
        p.Configure(2, 2, 1, 1, 11, 0.025, 48000.0);
        const Signals y = RunFrames(p, {a, b}, {256}, midSide);
        Signal mid(a.size());
        for (size_t i = 0; i < a.size(); ++i) mid[i] = 0.5f * (a[i] + b[i]);
        if (midSide)
        {
            EXPECT_LT(DelayError(y[0], mid, 2048), 2e-6);
            EXPECT_LT(DelayError(y[1], mid, 2048), 2e-6);
        }
        else
        {
            EXPECT_LT(DelayError(y[0], a, 2048), 2e-6);
            EXPECT_LT(DelayError(y[1], Signal(a.size()), 2048), 1e-9);
        }
    }
    // Equal channels leave nothing in the side frames.
    PassingHook hook;
    hook.channels = 2;
    YUnisonFrameProcessor p(hook);
    p.Configure(2, 2, 1, 1, 11, 0.025, 48000.0);
    RunFrames(p, {a, a}, {256}, true);
    EXPECT_GT(hook.frames, 30);
    EXPECT_EQ(hook.loudestSecond, 0.0f);
}

TEST(YUnisonFrameProcessor, OneChannelIgnoresMidSideAndAbsentInputsOrNoSetUpAreSilence)
{
    PassingHook hook;
    YUnisonFrameProcessor p(hook);
    p.Configure(1, 1, 1, 1, 9, 0.025, 48000.0);
    const Signal x = Noise(5000, 5);
    const Signals y = RunFrames(p, {x}, {128}, true);
    EXPECT_LT(DelayError(y[0], x, 512), 2e-6);

    Signal out(600, 7.0f);
    float* op[] = {out.data()};
    p.Configure(1, 1, 1, 1, 9, 0.025, 48000.0);
    p.ProcessBlock(nullptr, op, 600, true);
    for (float v : out) ASSERT_EQ(v, 0.0f);

    // Blocks before any set-up are silent too.
    PassingHook fresh;
    YUnisonFrameProcessor unset(fresh);
    std::fill(out.begin(), out.end(), 7.0f);
    float* ip[] = {const_cast<float*>(x.data())};
    unset.ProcessBlock(ip, op, 600, false);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(fresh.frames, 0);
}

TEST(YUnisonFrameProcessor, BlocksAndHopChangesAllocateNothing)
{
    PassingHook hook;
    hook.channels = 2;
    YUnisonFrameProcessor p(hook);
    p.Configure(2, 2, 1, 1, 14, 0.025, 48000.0);
    const Signal x = Noise(4096, 6);
    Signal l(4096), r(4096);
    float* ip[] = {const_cast<float*>(x.data()), const_cast<float*>(x.data())};
    float* op[] = {l.data(), r.data()};
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) p.ProcessBlock(ip, op, 4096, i % 2 == 0);
    // A new resolution keeps N: the stream restarts with the new hop in the buffers it has.
    p.Configure(2, 2, 1, 1, 14, 0.001, 48000.0);
    EXPECT_EQ(p.GetHop(), 48);
    for (int i = 0; i < 4; ++i) p.ProcessBlock(ip, op, 4096, true);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(hook.frames, 100);
}
}  // namespace unison_frame_processor_test
