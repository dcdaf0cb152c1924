// Ramp, mix and utility kernels: every build against a plain reference, for counts 0 to 9 and a
// long block, from aligned and unaligned starts, with guard bands that must stay untouched.
#include "simd/YSimdMixKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace simd_mix_kernels_test
{
namespace
{
// A guarded buffer of n random samples in -scale..scale.
struct Block : SimdGuardedBuffer<float>
{
    Block(int32_t n_, int32_t offset_, uint32_t seed, float scale = 2.0f) : SimdGuardedBuffer<float>(n_, offset_)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-scale, scale);
        for (int32_t i = 0; i < n; ++i) data()[i] = d(rng);
    }
};

std::string Where(const std::string& build, int32_t n, int32_t offset)
{
    return build + " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
}

// Runs body(build, n, offset) for every build, count and start offset 0..3.
template <class Entry, class Body>
void ForEachCase(const Entry& entry, Body body)
{
    for (const auto& build : RunnableBuilds(entry))
        for (int32_t n : SimdTestCounts())
            for (int32_t offset = 0; offset < 4; ++offset) body(build, n, offset);
}

// Elementwise kernels follow the plain formula's operations exactly.
void ExpectSame(const std::vector<float>& got, const std::vector<float>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
    {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << where << " [" << i << "]";
        else
            EXPECT_EQ(got[i], want[i]) << where << " [" << i << "]";
    }
}

// Ramps: the lane values are start + j step per group, so the sample values agree with the plain
// double ramp to within float rounding of the ramp value.
void ExpectRampClose(const std::vector<float>& got, const std::vector<double>& want, const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 2e-6 * std::fmax(1.0, std::fabs(want[i]))) << where << " [" << i << "]";
}
}  // namespace

TEST(YSimdMixKernels, ElementwiseKernelsMatchThePlainFormulas)
{
    using namespace YSimdKernelTable;
    ForEachCase(VecSubtractFromConstant, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 1), dst(n, (o + 1) % 4, 2);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = 0.75f - src.data()[i];
        b.function(dst.data(), src.data(), n, 0.75f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecAddThenMultiply, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 3), dst(n, 3 - o, 4);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = (src.data()[i] + 0.3f) * -1.7f;
        b.function(dst.data(), src.data(), n, 0.3f, -1.7f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecAddMultiplyClamp, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 5), dst(n, o, 6);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = std::fmax(std::fmin((src.data()[i] + 0.25f) * 1.5f, 1.0f), -0.5f);
        b.function(dst.data(), src.data(), n, 0.25f, 1.5f, -0.5f, 1.0f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecMultiplyAdd, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 7), dst(n, (o + 2) % 4, 8);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = src.data()[i] * 19980.0f + 20.0f;
        b.function(dst.data(), src.data(), n, 19980.0f, 20.0f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
        // In place.
        std::vector<float> inPlace = src.values();
        for (float& v : inPlace) v = v * 2.0f + 1.0f;
        b.function(src.data(), src.data(), n, 2.0f, 1.0f);
        ExpectSame(src.values(), inPlace, Where(b.name, n, o) + " in place");
    });
    ForEachCase(VecLinearCombine, [](const auto& b, int32_t n, int32_t o) {
        Block x(n, o, 9), y(n, 1, 10), dst(n, 2, 11);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = x.data()[i] * 0.3f + y.data()[i] * -0.8f;
        b.function(dst.data(), x.data(), y.data(), n, 0.3f, -0.8f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecMixScaled, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 12), dst(n, 3, 13);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = src.data()[i] * 0.6f + dst.data()[i] * 0.4f;
        b.function(dst.data(), src.data(), n, 0.4f, 0.6f);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecLinearCombineByBuffers, [](const auto& b, int32_t n, int32_t o) {
        Block x(n, o, 14), y(n, 0, 15), ga(n, 1, 16), gb(n, 2, 17), dst(n, 3, 18);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = x.data()[i] * ga.data()[i] + y.data()[i] * gb.data()[i];
        b.function(dst.data(), x.data(), y.data(), n, ga.data(), gb.data());
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecMixByBuffers, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 19), gd(n, 1, 20), gs(n, 2, 21), dst(n, 3, 22);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = src.data()[i] * gs.data()[i] + dst.data()[i] * gd.data()[i];
        b.function(dst.data(), src.data(), n, gd.data(), gs.data());
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecCrossfadeByBuffer, [](const auto& b, int32_t n, int32_t o) {
        Block x(n, o, 23), y(n, 1, 24), m(n, 2, 25, 1.0f), dst(n, 3, 26);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = x.data()[i] + (y.data()[i] - x.data()[i]) * m.data()[i];
        b.function(dst.data(), x.data(), y.data(), n, m.data());
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecPow4, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 27), dst(n, 0, 28);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            const float s = src.data()[i];
            want[size_t(i)] = (s * s) * (s * s);
        }
        b.function(dst.data(), src.data(), n);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecAccumulate, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 29), dst(n, 2, 30);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = dst.data()[i] + src.data()[i];
        b.function(dst.data(), src.data(), n);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecSwap, [](const auto& b, int32_t n, int32_t o) {
        Block x(n, o, 31), y(n, 1, 32);
        const std::vector<float> x0 = x.values(), y0 = y.values();
        b.function(x.data(), y.data(), n);
        ExpectSame(x.values(), y0, Where(b.name, n, o));
        ExpectSame(y.values(), x0, Where(b.name, n, o));
        EXPECT_TRUE(x.GuardsIntact() && y.GuardsIntact());
    });
    ForEachCase(VecFraction, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 33, 50.0f), dst(n, 1, 34);
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = src.data()[i] - std::floor(src.data()[i]);
        b.function(dst.data(), src.data(), n);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecMultiplyGeometric, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 35), dst(n, 1, 36);
        std::vector<float> want(static_cast<size_t>(n));
        double r = 1.0;
        for (int32_t i = 0; i < n; ++i, r *= 0.999) want[size_t(i)] = float(double(src.data()[i]) * r);
        b.function(dst.data(), src.data(), n, 0.999);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
}

TEST(YSimdMixKernels, UtilityEdgeCases)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecAnyAbsAtLeast))
    {
        const std::vector<float> zeros(9, 0.0f);
        EXPECT_EQ(b.function(zeros.data(), 9, 0.0f), 1);  // abs(x) >= 0 for any sample
        EXPECT_EQ(b.function(zeros.data(), 0, 0.0f), 0);
        std::vector<float> quiet(1003, 1e-9f);
        EXPECT_EQ(b.function(quiet.data(), 1003, 1e-8f), 0);
        quiet[1002] = -1e-8f;
        EXPECT_EQ(b.function(quiet.data(), 1003, 1e-8f), 1);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::vector<float> nans(5, nan);
        EXPECT_EQ(b.function(nans.data(), 5, 1e-8f), 0);
        EXPECT_EQ(b.function(quiet.data(), 1003, nan), 0);
    }
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecNegate))
    {
        std::vector<float> x = {0.0f, -0.0f, 1.5f, -2.0f, std::numeric_limits<float>::quiet_NaN()};
        std::vector<float> original = x;
        b.function(x.data(), int32_t(x.size()));
        EXPECT_TRUE(std::signbit(x[0]));
        EXPECT_FALSE(std::signbit(x[1]));
        EXPECT_EQ(x[2], -1.5f);
        EXPECT_TRUE(std::isnan(x[4]));
        b.function(x.data(), int32_t(x.size()));
        EXPECT_EQ(std::memcmp(x.data(), original.data(), x.size() * 4), 0);  // twice: bit for bit
    }
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecFraction))
    {
        const std::vector<float> x = {-0.25f, 3.0f, 2.75f};
        std::vector<float> out(3);
        b.function(out.data(), x.data(), 3);
        EXPECT_EQ(out, (std::vector<float>{0.75f, 0.0f, 0.75f}));
    }
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecMultiplyGeometric))
    {
        std::vector<float> x(30, 1.0f), out(30);
        b.function(out.data(), x.data(), 30, 0.5);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(out[size_t(i)], std::ldexp(1.0f, -i));
    }
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecAdd))
        for (int32_t n : SimdTestCounts())
            for (int32_t o = 0; o < 4; ++o)
            {
                Block src(n, o, 40);
                std::vector<double> dst(size_t(n + 1), 0.25), want(dst);
                for (int32_t i = 0; i < n; ++i) want[size_t(i)] += double(src.data()[i]);
                b.function(dst.data(), src.data(), n);
                EXPECT_EQ(dst, want) << Where(b.name, n, o);
            }
    // A double accumulator keeps adding where a float one stalls at 2^24.
    std::vector<double> sum(5, 0.0);
    const std::vector<float> ones(5, 1.0f);
    for (int i = 0; i < (1 << 24) + 3; ++i) YSimdKernelTable::VecAdd(sum.data(), ones.data(), 5);
    EXPECT_EQ(sum[4], double((1 << 24) + 3));
}

TEST(YSimdMixKernels, RampsRunInDoublePrecision)
{
    using namespace YSimdKernelTable;
    ForEachCase(VecFillRamp, [](const auto& b, int32_t n, int32_t o) {
        Block dst(n, o, 50);
        const double start = 0.1, step = 1.0 / 3.0 / 1003.0;
        const double end = b.function(dst.data(), n, start, step);
        std::vector<double> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = start + i * step;
        ExpectRampClose(dst.values(), want, Where(b.name, n, o));
        EXPECT_NEAR(end, start + n * step, 1e-12) << Where(b.name, n, o);
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecMultiplyRamp, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 51), dst(n, (o + 1) % 4, 52);
        const double start = 1.0, step = -0.9 / 1003.0;
        const double end = b.function(dst.data(), src.data(), n, start, step);
        std::vector<double> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) want[size_t(i)] = double(src.data()[i]) * (start + i * step);
        ExpectRampClose(dst.values(), want, Where(b.name, n, o));
        EXPECT_NEAR(end, start + n * step, 1e-12);
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecAddMultipliedRamp, [](const auto& b, int32_t n, int32_t o) {
        Block src(n, o, 53), dst(n, 2, 54);
        std::vector<double> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = double(dst.data()[i]) + double(src.data()[i]) * (0.5 + i * 0.001);
        b.function(dst.data(), src.data(), n, 0.5, 0.001);
        ExpectRampClose(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecLinearCombineRamped, [](const auto& b, int32_t n, int32_t o) {
        Block x(n, o, 55), y(n, 1, 56), dst(n, 3, 57);
        std::vector<double> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            want[size_t(i)] = double(x.data()[i]) * (1.0 - i * 0.0009) + double(y.data()[i]) * (i * 0.0009);
        b.function(dst.data(), x.data(), y.data(), n, 1.0, -0.0009, 0.0, 0.0009);
        ExpectRampClose(dst.values(), want, Where(b.name, n, o));
        EXPECT_TRUE(dst.GuardsIntact());
    });
    ForEachCase(VecFillRampClamped, [](const auto& b, int32_t n, int32_t o) {
        Block dst(n, o, 58);
        double v = -0.5;
        std::vector<float> want(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            want[size_t(i)] = float(v);
            v = std::fmin(v + 0.01, 0.75);
        }
        const double end = b.function(dst.data(), n, -0.5, 0.01, 0.75);
        ExpectSame(dst.values(), want, Where(b.name, n, o));
        EXPECT_EQ(end, v);
        EXPECT_TRUE(dst.GuardsIntact());
    });

    // The examples: ten steps of 0.1 from 0, and the clamped ramp that stops at its limit.
    std::vector<float> ten(10);
    EXPECT_NEAR(VecFillRamp(ten.data(), 10, 0.0, 0.1), 1.0, 1e-15);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[size_t(i)], float(i * 0.1)) << i;
    EXPECT_EQ(VecFillRamp(ten.data(), 0, 0.25, 0.1), 0.25);
    std::vector<float> four(4);
    EXPECT_EQ(VecFillRampClamped(four.data(), 4, 0.5, 0.25, 1.0), 1.0);
    EXPECT_EQ(four, (std::vector<float>{0.5f, 0.75f, 1.0f, 1.0f}));
}
}  // namespace simd_mix_kernels_test
