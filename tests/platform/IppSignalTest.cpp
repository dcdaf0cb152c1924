// Vector routines of the performance-primitives layer: operand order, edge values and errors.
#include "platform/ipp/Ipp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace ipp_signal_test
{
namespace
{
using V = std::vector<float>;
}

TEST(IppSignal, ArithmeticKeepsTheLibraryOperandOrder)
{
    const V a = {1, 2, 3, 4, 5, 6, 7, 8, 9}, b = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const int n = int(a.size());
    V out(a.size()), io;

    ippsSub_32f(a.data(), b.data(), out.data(), n);  // second minus first
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[8], 81.0f);
    io = b;
    ippsSub_32f_I(a.data(), io.data(), n);
    EXPECT_EQ(io[3], 36.0f);

    EXPECT_EQ(ippsDiv_32f(a.data(), b.data(), out.data(), n), ippStsNoErr);  // second over first
    EXPECT_EQ(out[4], 10.0f);

    ippsAdd_32f(a.data(), b.data(), out.data(), n);
    EXPECT_EQ(out[8], 99.0f);
    io = a;
    ippsAdd_32f_I(b.data(), io.data(), n);
    EXPECT_EQ(io[1], 22.0f);
    ippsMul_32f(a.data(), b.data(), out.data(), n);
    EXPECT_EQ(out[2], 90.0f);
    io = a;
    ippsMul_32f_I(b.data(), io.data(), n);
    EXPECT_EQ(io[2], 90.0f);
    ippsMulC_32f(a.data(), 0.5f, out.data(), n);
    EXPECT_EQ(out[8], 4.5f);
    io = a;
    ippsMulC_32f_I(-2.0f, io.data(), n);
    EXPECT_EQ(io[8], -18.0f);
    io = a;
    ippsAddC_32f_I(0.25f, io.data(), n);
    EXPECT_EQ(io[0], 1.25f);
    io = a;
    ippsAddProduct_32f(a.data(), b.data(), io.data(), n);  // io += a * b
    EXPECT_EQ(io[1], 42.0f);
    ippsSqr_32f(a.data(), out.data(), n);
    EXPECT_EQ(out[8], 81.0f);
    io = a;
    ippsSqr_32f_I(io.data(), n);
    EXPECT_EQ(io[7], 64.0f);
    io = {4.0f, 9.0f};
    ippsSqrt_32f_I(io.data(), 2);
    EXPECT_EQ(io, (V{2.0f, 3.0f}));
    io = {-1.5f, 2.0f, -0.0f};
    ippsAbs_32f_I(io.data(), 3);
    EXPECT_EQ(io, (V{1.5f, 2.0f, 0.0f}));

    std::vector<double> d = {1.0, -2.0};
    ippsAddC_64f_I(0.5, d.data(), 2);
    EXPECT_EQ(d, (std::vector<double>{1.5, -1.5}));
}

TEST(IppSignal, DivisionByZeroWarnsAndGivesTheIeeeResult)
{
    const V divisor = {2.0f, 0.0f}, dividend = {1.0f, 1.0f};
    V out(2);
    EXPECT_EQ(ippsDiv_32f(divisor.data(), dividend.data(), out.data(), 2), ippStsDivByZero);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_TRUE(std::isinf(out[1]));
}

TEST(IppSignal, CopyMoveAndFill)
{
    V x = {1, 2, 3, 4, 5, 6, 7, 8};
    ippsMove_32f(x.data(), x.data() + 2, 6);  // overlapping move to the right
    EXPECT_EQ(x, (V{1, 2, 1, 2, 3, 4, 5, 6}));
    ippsMove_32f(x.data() + 2, x.data(), 6);  // and back to the left
    EXPECT_EQ(x, (V{1, 2, 3, 4, 5, 6, 5, 6}));
    V y(8);
    ippsCopy_32f(x.data(), y.data(), 8);
    EXPECT_EQ(y, x);
    ippsSet_32f(7.5f, y.data(), 3);
    EXPECT_EQ(y, (V{7.5f, 7.5f, 7.5f, 4, 5, 6, 5, 6}));
    ippsZero_32f(y.data() + 1, 7);
    EXPECT_EQ(y, (V{7.5f, 0, 0, 0, 0, 0, 0, 0}));

    std::vector<double> a = {1, 2, 3}, b(3);
    ippsCopy_64f(a.data(), b.data(), 3);
    EXPECT_EQ(a, b);
    ippsSet_64f(-1.0, b.data(), 2);
    EXPECT_EQ(b, (std::vector<double>{-1, -1, 3}));
    ippsMove_64f(a.data(), a.data() + 1, 2);
    EXPECT_EQ(a, (std::vector<double>{1, 1, 2}));
    ippsZero_64f(a.data(), 3);
    EXPECT_EQ(a, (std::vector<double>{0, 0, 0}));
}

TEST(IppSignal, ThresholdsAndElementwiseExtremes)
{
    V x = {-2.0f, -0.0f, 0.5f, 3.0f};
    ippsThreshold_LT_32f_I(x.data(), 4, 0.0f);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_TRUE(std::signbit(x[1]));  // -0 is not below 0 and stays
    EXPECT_EQ(x[3], 3.0f);
    ippsThreshold_GT_32f_I(x.data(), 4, 1.0f);
    EXPECT_EQ(x[3], 1.0f);
    EXPECT_EQ(x[2], 0.5f);

    V a = {1, 5, 3}, b = {4, 2, 3};
    V m = b;
    ippsMaxEvery_32f_I(a.data(), m.data(), 3);
    EXPECT_EQ(m, (V{4, 5, 3}));
    m = b;
    ippsMinEvery_32f_I(a.data(), m.data(), 3);
    EXPECT_EQ(m, (V{1, 2, 3}));
}

TEST(IppSignal, StatisticsTakeTheFirstExtremeAndSumAccurately)
{
    const V x = {3, -7, 9, 1, 9, -7, 2};
    float v = 0;
    int i = -1;
    ippsMaxIndx_32f(x.data(), 7, &v, &i);
    EXPECT_EQ(v, 9.0f);
    EXPECT_EQ(i, 2);
    ippsMinIndx_32f(x.data(), 7, &v, &i);
    EXPECT_EQ(v, -7.0f);
    EXPECT_EQ(i, 1);
    ippsMax_32f(x.data(), 7, &v);
    EXPECT_EQ(v, 9.0f);
    ippsMin_32f(x.data(), 7, &v);
    EXPECT_EQ(v, -7.0f);
    ippsMaxAbs_32f(x.data(), 7, &v);
    EXPECT_EQ(v, 9.0f);

    // 1 followed by a million 1e-8: a float running sum would stay at 1.
    V big(1000001, 1e-8f);
    big[0] = 1.0f;
    ippsSum_32f(big.data(), int(big.size()), &v, ippAlgHintAccurate);
    EXPECT_NEAR(v, 1.01f, 1e-6);
    const V a = {1, 2, 3}, b = {4, 5, 6};
    ippsDotProd_32f(a.data(), b.data(), 3, &v);
    EXPECT_EQ(v, 32.0f);
}

TEST(IppSignal, ExtremeIndicesOfLongBlocksTakeTheFirstExtreme)
{
    // Long enough for the lane-wise search; the extremes repeat in other lanes, and NaNs are
    // never taken unless they open the block.
    const float nan = std::nanf("");
    for (int n : {15, 16, 17, 23, 31, 33, 41, 1000})
        for (int variant = 0; variant < 4; ++variant)
        {
            V x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = float((i * 37) % 11) - 5.0f;  // 5 and -5 recur every 11 values
            if (variant == 1)
                x[size_t(n - 1)] = 6.0f;   // the extreme in the scalar rest
            if (variant == 2)
                x[3] = nan, x[size_t(n / 2)] = nan;
            if (variant == 3)
                x[0] = nan;                // held for good
            for (bool greater : {true, false})
            {
                int want = 0;
                for (int i = 1; i < n; ++i)
                    if (greater ? x[size_t(i)] > x[size_t(want)] : x[size_t(i)] < x[size_t(want)])
                        want = i;
                float v = 0;
                int got = -1;
                if (greater)
                    ippsMaxIndx_32f(x.data(), n, &v, &got);
                else
                    ippsMinIndx_32f(x.data(), n, &v, &got);
                EXPECT_EQ(got, want) << "n=" << n << " variant " << variant << (greater ? " max" : " min");
                if (variant != 3)
                    EXPECT_EQ(v, x[size_t(want)]);
                else
                    EXPECT_TRUE(std::isnan(v));
            }
        }
}

TEST(IppSignal, MaximumOfLongBlocksSkipsLaterNaNsAndKeepsAFirstOne)
{
    const float nan = std::nanf("");
    for (int n : {15, 16, 17, 24, 1001})
    {
        V x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = float((i * 37) % 101) - 50.0f;
        x[size_t(n - 1)] = 77.0f;  // in the plain rest for most lengths
        x[5] = nan;
        float v = 0;
        ippsMax_32f(x.data(), n, &v);
        EXPECT_EQ(v, 77.0f) << n;
        x[0] = nan;
        ippsMax_32f(x.data(), n, &v);
        EXPECT_TRUE(std::isnan(v)) << n;
    }
}

TEST(IppSignal, MagnitudeOfLongBlocksRoundsLikeTheDoubleFormula)
{
    for (int n : {1, 3, 4, 5, 8, 9, 1001})
    {
        std::vector<Ipp32fc> c(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            c[size_t(i)] = {float(std::sin(0.37 * i) * std::pow(10.0, i % 7 - 3)), float(std::cos(1.3 * i) * 1e3)};
        V got(size_t(n) + 1, -1.0f);
        ippsMagnitude_32fc(c.data(), got.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const double re = c[size_t(i)].re, im = c[size_t(i)].im;
            EXPECT_EQ(got[size_t(i)], float(std::sqrt(re * re + im * im))) << "n=" << n << " [" << i << "]";
        }
        EXPECT_EQ(got[size_t(n)], -1.0f) << "written past the count";
    }
}

TEST(IppSignal, ConversionsSaturateDoublesBeyondTheFloatRange)
{
    const std::vector<double> d = {1.5, -2.25, 1e300, -1e300, 1e-3};
    V f(5);
    ippsConvert_64f32f(d.data(), f.data(), 5);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], -2.25f);
    EXPECT_EQ(f[2], FLT_MAX);
    EXPECT_EQ(f[3], -FLT_MAX);
    EXPECT_EQ(f[4], 1e-3f);
    std::vector<double> back(5);
    ippsConvert_32f64f(f.data(), back.data(), 5);
    EXPECT_EQ(back[1], -2.25);
    EXPECT_EQ(back[4], double(1e-3f));
}

TEST(IppSignal, ComplexPolarAndCartesianForms)
{
    const std::vector<Ipp32fc> c = {{3, 4}, {-1, 0}, {0, -2}, {0, 0}, {1, 1}};
    V mag(5), phase(5);
    ippsMagnitude_32fc(c.data(), mag.data(), 5);
    EXPECT_EQ(mag, (V{5, 1, 2, 0, float(std::sqrt(2.0))}));
    ippsPhase_32fc(c.data(), phase.data(), 5);
    EXPECT_FLOAT_EQ(phase[0], std::atan2(4.0f, 3.0f));
    EXPECT_FLOAT_EQ(phase[1], float(std::numbers::pi));  // the negative real axis gives +pi
    EXPECT_FLOAT_EQ(phase[2], -float(std::numbers::pi) / 2);
    EXPECT_EQ(phase[3], 0.0f);

    V m2(5), p2(5);
    ippsCartToPolar_32fc(c.data(), m2.data(), p2.data(), 5);
    EXPECT_EQ(m2, mag);
    EXPECT_EQ(p2, phase);
    std::vector<Ipp32fc> back(5);
    ippsPolarToCart_32fc(mag.data(), phase.data(), back.data(), 5);
    for (size_t k = 0; k < c.size(); ++k)
    {
        EXPECT_NEAR(back[k].re, c[k].re, 1e-6) << k;
        EXPECT_NEAR(back[k].im, c[k].im, 1e-6) << k;
    }

    const std::vector<double> x = {0.0, 1.0, -2.5, 100.0};
    std::vector<double> s(4), co(4);
    ippsSinCos_64f_A53(x.data(), s.data(), co.data(), 4);
    for (size_t k = 0; k < x.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(s[k], std::sin(x[k]));
        EXPECT_DOUBLE_EQ(co[k], std::cos(x[k]));
    }
}

TEST(IppSignal, WindowsMultiplyTheirWeightsIn)
{
    const int n = 9;
    V hann(n, 2.0f), blackman(n, 1.0f), bartlett(n, 1.0f);
    ASSERT_EQ(ippsWinHann_32f_I(hann.data(), n), ippStsNoErr);
    ippsWinBlackmanStd_32f_I(blackman.data(), n);
    ippsWinBartlett_32f_I(bartlett.data(), n);
    for (int i = 0; i < n; ++i)
    {
        const double x = double(i) / (n - 1);
        EXPECT_NEAR(hann[i], 2.0 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * x)), 1e-6) << i;
        EXPECT_NEAR(blackman[i],
                    0.42 - 0.5 * std::cos(2 * std::numbers::pi * x) + 0.08 * std::cos(4 * std::numbers::pi * x),
                    1e-6)
            << i;
        EXPECT_NEAR(bartlett[i], 1.0 - std::fabs(2.0 * x - 1.0), 1e-6) << i;
    }
    EXPECT_EQ(bartlett[0], 0.0f);
    EXPECT_EQ(bartlett[4], 1.0f);
    V tiny(2, 1.0f);
    EXPECT_EQ(ippsWinHann_32f_I(tiny.data(), 2), ippStsSizeErr);
    EXPECT_EQ(tiny, (V{1.0f, 1.0f}));
}

TEST(IppSignal, NullPointersAndEmptyLengthsAreRefusedWithoutWriting)
{
    V x = {1, 2};
    EXPECT_EQ(ippsCopy_32f(nullptr, x.data(), 2), ippStsNullPtrErr);
    EXPECT_EQ(ippsCopy_32f(x.data(), x.data() + 1, 0), ippStsSizeErr);
    EXPECT_EQ(ippsZero_32f(x.data(), -3), ippStsSizeErr);
    EXPECT_EQ(ippsMulC_32f_I(0.0f, x.data(), 0), ippStsSizeErr);
    EXPECT_EQ(x, (V{1, 2}));
    float v = 0;
    int i = 0;
    EXPECT_EQ(ippsMaxIndx_32f(x.data(), 2, &v, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsSum_32f(x.data(), 0, &v, ippAlgHintNone), ippStsSizeErr);
    EXPECT_EQ(ippsMinIndx_32f(nullptr, 2, &v, &i), ippStsNullPtrErr);
}

TEST(IppCore, AllocationsAreAlignedTo64Bytes)
{
    for (int len : {1, 3, 64, 1000})
    {
        Ipp8u* a = ippsMalloc_8u(len);
        Ipp32f* b = ippsMalloc_32f(len);
        Ipp64f* c = ippsMalloc_64f(len);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
        b[len - 1] = 1.0f;  // the whole length is usable
        c[len - 1] = 1.0;
        ippsFree(a);
        ippsFree(b);
        ippsFree(c);
    }
    EXPECT_EQ(ippsMalloc_32f(0), nullptr);
    ippsFree(nullptr);
}

TEST(IppCore, DenormalSwitchesFlushTinyResultsAndInputs)
{
    EXPECT_EQ(ippInit(), ippStsNoErr);
    volatile float tiny = 1e-39f;  // a float denormal
    volatile float small = 1e-30f;
    ASSERT_NE(tiny * 1.0f, 0.0f);
    ASSERT_NE(small * 1e-9f, 0.0f);

    // Run on a separate thread: the switches belong to the calling thread.
    std::thread([&] {
        unsigned mask = 7;
        ippSetFlushToZero(1, &mask);
        EXPECT_EQ(mask, 1u);  // the underflow exception was masked already
        EXPECT_EQ(small * 1e-9f, 0.0f);  // a denormal result flushes
        // A denormal input with a normal result still counts (tiny * 1 would be a denormal
        // result, flushed; GCC folds that product away, clang does not).
        EXPECT_NE(tiny * 1e30f, 0.0f);
        ippSetDenormAreZeros(1);
        EXPECT_EQ(tiny * 1e30f, 0.0f);
        ippSetDenormAreZeros(0);
        ippSetFlushToZero(0, &mask);
        EXPECT_NE(small * 1e-9f, 0.0f);
    }).join();
}
}  // namespace ipp_signal_test
