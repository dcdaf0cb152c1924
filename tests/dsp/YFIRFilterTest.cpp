#include "dsp/YFIRFilter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace fir_filter_test
{
namespace
{
using V = std::vector<float>;

V Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    V v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// A filter with the given taps.
void SetKernel(YFIRFilter& f, const V& taps)
{
    f.SetLength(int32_t(taps.size()));
    std::copy(taps.begin(), taps.end(), f.GetKernel());
    f.PrepareSpectrum();
}

V Filtered(YFIRFilter& f, const V& in, int block)
{
    YFIRBandState state;
    V out(in.size());
    for (size_t at = 0; at < in.size(); at += size_t(block))
        f.Process(state, in.data() + at, out.data() + at, int32_t(std::min(in.size() - at, size_t(block))));
    return out;
}
}  // namespace

TEST(YFIRFilter, IdentityKernelDelaysByHalfTheFFTSize)
{
    V taps(65, 0.0f);
    taps[0] = 1.0f;
    YFIRFilter f;
    SetKernel(f, taps);
    ASSERT_EQ(f.GetFFTSize(), 128);
    const V in = Noise(1000, 1);
    for (int block : {1, 7, 64, 65, 300, 1000})
    {
        const V out = Filtered(f, in, block);
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float want = i < 64 ? 0.0f : in[i - 64];
            ASSERT_NEAR(out[i], want, 1e-6f) << "block " << block << " i " << i;
        }
    }
}

TEST(YFIRFilter, OutputEqualsDirectConvolution)
{
    for (int taps : {3, 64, 257})
    {
        const V h = Noise(size_t(taps), 10 + unsigned(taps));
        YFIRFilter f;
        SetKernel(f, h);
        const int lag = f.GetFFTSize() / 2;
        const V in = Noise(3000, 20 + unsigned(taps));
        for (int block : {1, 100, 3000})
        {
            const V out = Filtered(f, in, block);
            for (size_t i = size_t(lag); i < in.size(); ++i)
            {
                double want = 0.0;
                const size_t k = i - size_t(lag);
                for (size_t t = 0; t < h.size() && t <= k; ++t)
                    want += double(h[t]) * in[k - t];
                ASSERT_NEAR(out[i], want, 2e-5 * std::sqrt(double(taps))) << taps << " block " << block << " i " << i;
            }
        }
    }
}

TEST(YFIRFilter, PreparedStatesProcessWithoutAllocating)
{
    YFIRFilter f;
    f.DesignLowPass(1000.0, 48000.0, 255, -1.0, true);
    YFIRBandState state;
    state.Prepare(f.GetFFTSize(), 512);
    const V in = Noise(512, 3);
    V out(512);
    AllocationCounter counter;
    for (int block : {512, 1, 13, 500, 512, 2})
        f.Process(state, in.data(), out.data(), block);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YFIRFilter, LowPassDesign)
{
    YFIRFilter f;
    f.DesignLowPass(1000.0, 44100.0, 100, -1.0, false);
    EXPECT_EQ(f.GetLength(), 101);  // an even length designs one more tap
    EXPECT_EQ(f.GetEffectiveLength(), 101);
    EXPECT_FLOAT_EQ(f.GetKernel()[50], float(2.0 * 1000.0 / 44100.0));
    EXPECT_FLOAT_EQ(f.GetKernel()[49], f.GetKernel()[51]);
    EXPECT_FLOAT_EQ(f.GetKernel()[51], float(std::sin(2.0 * M_PI * 1000.0 / 44100.0) / M_PI));

    // A transition width limits the filled taps around the same centre.
    YFIRFilter hybrid;
    hybrid.DesignLowPass(20000.0, 48000.0, 1025, 20000.0, true);
    EXPECT_EQ(hybrid.GetEffectiveLength(), 31);
    EXPECT_EQ(hybrid.GetKernel()[512 - 16], 0.0f);
    EXPECT_NE(hybrid.GetKernel()[512 - 15], 0.0f);

    // A windowed low-pass and its spectral inverse sum to a unit impulse.
    YFIRFilter low, high;
    low.DesignLowPass(5000.0, 48000.0, 129, -1.0, true);
    high.CopyFrom(low);
    high.InvertToHighPass();
    for (int i = 0; i < 129; ++i)
        EXPECT_NEAR(low.GetKernel()[i] + high.GetKernel()[i], i == 64 ? 1.0f : 0.0f, 1e-7f) << i;
    // DC gain of the low-pass is 1 (the spectrum's first value), of the high-pass 0.
    EXPECT_NEAR(low.GetSpectrum()[0], 1.0f, 1e-3f);
    EXPECT_NEAR(high.GetSpectrum()[0], 0.0f, 1e-3f);
}

TEST(YFIRFilter, ComplementProductIsTheBandBetweenTwoLowPasses)
{
    YFIRFilter lower, band;
    lower.DesignLowPass(1000.0, 48000.0, 255, -1.0, true);
    band.DesignLowPass(8000.0, 48000.0, 255, -1.0, true);
    band.MultiplyByComplement(lower);
    const int n = band.GetFFTSize();
    const float* s = band.GetSpectrum();
    auto gain = [&](double hz) {
        const int k = int(std::lround(hz / 48000.0 * n));
        return std::hypot(s[2 * k], s[2 * k + 1]);
    };
    EXPECT_NEAR(s[0], 0.0f, 1e-3f);
    EXPECT_NEAR(gain(4000.0), 1.0, 1e-3);
    EXPECT_LT(gain(200.0), 1e-3);
    EXPECT_LT(gain(15000.0), 1e-3);
}

TEST(YSampleQueue, WrapCompactAndGrowKeepOrder)
{
    YSampleQueue q;
    std::vector<float> popped;
    float next = 0.0f, expect = 0.0f;
    auto push = [&](int n) {
        V v(static_cast<size_t>(n));
        for (auto& x : v)
            x = next++;
        q.Push(v.data(), n);
    };
    auto pop = [&](int n) {
        V v(static_cast<size_t>(n));
        q.Pop(v.data(), n);
        for (float x : v)
            ASSERT_EQ(x, expect++);
    };
    push(6);  // ring 8
    EXPECT_EQ(q.GetRingLength(), 8);
    pop(5);
    push(4);  // 2 fit at the end, 2 wrap to the start
    EXPECT_EQ(q.GetRingLength(), 8);
    push(3);  // the gap is too small: compact, then grow
    EXPECT_EQ(q.GetCount(), 8);
    pop(8);
    EXPECT_EQ(q.GetCount(), 0);
    std::mt19937 rng(4);
    for (int i = 0; i < 2000; ++i)
    {
        push(int(rng() % 40));
        pop(int(rng() % (q.GetCount() + 1)));
    }
    pop(q.GetCount());
    q.PushValue(3.0f, 5);
    V five(5);
    q.Pop(five.data(), 5);
    EXPECT_EQ(five, V(5, 3.0f));
}

TEST(YFIRConvolverState, ResizeAndTruncate)
{
    YFIRConvolverState list;
    list.Resize(3, false);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list[2].reset);
    list.Resize(1, false);
    EXPECT_EQ(list.GetCount(), 3);
    list[2].overlap.SetCount(10);
    auto removed = list.Truncate(2, true);
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->overlap.GetCount(), 10);
    list.Resize(0, true);
    EXPECT_EQ(list.GetCount(), 0);
    list.Clear(true, true);
}
}  // namespace fir_filter_test
