// Block layout, convolution and analysis kernels: every build against a plain reference.
#include "simd/YSimdLayoutKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace simd_layout_kernels_test
{
namespace
{
using V = std::vector<float>;
constexpr float kGuard = 12345.0f;
constexpr int kPad = 8;

V Noise(size_t n, unsigned seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    V v(n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

// A destination with guard values on both sides, to catch writes outside the count.
struct Guarded
{
    explicit Guarded(const V& contents) : data(contents.size() + 2 * kPad, kGuard)
    {
        std::copy(contents.begin(), contents.end(), data.begin() + kPad);
    }
    float* get() { return data.data() + kPad; }
    V body() const { return V(data.begin() + kPad, data.end() - kPad); }
    bool guardsIntact() const
    {
        for (int i = 0; i < kPad; ++i)
            if (data[size_t(i)] != kGuard || data[data.size() - 1 - size_t(i)] != kGuard)
                return false;
        return true;
    }
    V data;
};

std::vector<int> Counts()
{
    std::vector<int> counts;
    for (int n = 0; n <= 17; ++n)
        counts.push_back(n);
    counts.push_back(100);
    counts.push_back(1027);
    return counts;
}

std::string Where(const std::string& build, int n, const std::string& more = "")
{
    return build + " n=" + std::to_string(n) + more;
}

// ---- references, in the order of operations the kernels state ----

void RefConvolve(const float* x, float* y, int n, const float* h, int taps)
{
    const int grouped = n - n % 4, groupedTaps = taps & ~3;
    for (int k = 0; k < n; ++k)
    {
        float s = y[k];
        if (k < grouped)
        {
            int t = 0;
            for (; t < groupedTaps; t += 4)
                s = ((x[k - t] * h[t] + s) + (x[k - t - 1] * h[t + 1] + x[k - t - 2] * h[t + 2])) +
                    x[k - t - 3] * h[t + 3];
            for (; t < taps; ++t)
                s = s + x[k - t] * h[t];
        }
        else
        {
            for (int t = 0; t < taps; ++t)
                s = s + h[t] * x[k - t];
        }
        y[k] = s;
    }
}

void RefMatrix(float* dst, const float* A, const float* B, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            float s = 0;
            int m = 0;
            for (; m + 4 <= n; m += 4)
                s = B[(m + 3) * n + j] * A[i * n + m + 3] +
                    ((B[(m + 2) * n + j] * A[i * n + m + 2] + B[(m + 1) * n + j] * A[i * n + m + 1]) +
                     (B[m * n + j] * A[i * n + m] + s));
            for (; m < n; ++m)
                s = s + B[m * n + j] * A[i * n + m];
            dst[i * n + j] = s;
        }
}
}  // namespace

TEST(YSimdLayoutKernels, ConvolveDirectMatchesTheReference)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecConvolveDirect))
    {
        for (int taps : {16, 32, 48})
        {
            for (int n : Counts())
            {
                V history = Noise(size_t(taps - 1 + n), 10 + n);
                V h = Noise(size_t(taps), 20 + taps);
                V y0 = Noise(size_t(n), 30 + n);
                const float* x = history.data() + taps - 1;
                Guarded y(y0);
                V want = y0;
                RefConvolve(x, want.data(), n, h.data(), taps);
                b.function(x, y.get(), n, h.data(), taps);
                ExpectSimdClose(y.body(), want, b.exact, Where(b.name, n, " taps=" + std::to_string(taps)));
                EXPECT_TRUE(y.guardsIntact());
                // And the sum itself, computed in double.
                for (int k = 0; k < n; ++k)
                {
                    double s = y0[size_t(k)];
                    for (int t = 0; t < taps; ++t)
                        s += double(h[size_t(t)]) * x[k - t];
                    ASSERT_NEAR(y.body()[size_t(k)], s, 1e-4) << Where(b.name, n) << " k=" << k;
                }
            }
        }
    }
}

TEST(YSimdLayoutKernels, ConvolveDirectWithUnitTapsAddsTheDelayedInput)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecConvolveDirect))
    {
        const V history = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15};  // 15 samples
        V signal = history;
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
            signal.push_back(v);
        const float* x = signal.data() + 15;
        V h(16, 0.0f);
        h[0] = 1.0f;
        V y = {10, 20, 30, 40, 50};
        b.function(x, y.data(), 5, h.data(), 16);
        EXPECT_EQ(y, (V{11, 22, 33, 44, 55})) << b.name;

        h[0] = 0.0f;
        h[3] = 1.0f;  // x delayed by 3: the first outputs read the history
        y = V(5, 0.0f);
        b.function(x, y.data(), 5, h.data(), 16);
        EXPECT_EQ(y, (V{-13, -14, -15, 1, 2})) << b.name;
    }
}

TEST(YSimdLayoutKernels, InterleaveAndDeinterleave)
{
    auto de = RunnableBuilds(YSimdKernelTable::VecDeinterleave);
    auto in = RunnableBuilds(YSimdKernelTable::VecInterleave);
    for (size_t k = 0; k < de.size(); ++k)
    {
        for (int n : Counts())
        {
            const V src = Noise(size_t(n), 40 + n);
            Guarded a(V(size_t(n / 2), 0.0f)), c(V(size_t(n / 2), 0.0f));
            de[k].function(a.get(), c.get(), src.data(), n);
            for (int i = 0; i < n / 2; ++i)
            {
                EXPECT_EQ(a.body()[size_t(i)], src[size_t(2 * i)]) << Where(de[k].name, n);
                EXPECT_EQ(c.body()[size_t(i)], src[size_t(2 * i + 1)]) << Where(de[k].name, n);
            }
            EXPECT_TRUE(a.guardsIntact() && c.guardsIntact()) << Where(de[k].name, n);

            Guarded back(V(size_t(n / 2 * 2), 0.0f));
            in[k].function(back.get(), a.get(), c.get(), n);
            EXPECT_EQ(back.body(), V(src.begin(), src.begin() + n / 2 * 2)) << Where(in[k].name, n);
            EXPECT_TRUE(back.guardsIntact()) << Where(in[k].name, n);
        }
        // n counts interleaved values: 5 writes two pairs and ignores the fifth; 1 writes nothing.
        const V five = {1, 2, 3, 4, 5};
        Guarded l(V(2, 0.0f)), r(V(2, 0.0f));
        de[k].function(l.get(), r.get(), five.data(), 5);
        EXPECT_EQ(l.body(), (V{1, 3}));
        EXPECT_EQ(r.body(), (V{2, 4}));
        EXPECT_TRUE(l.guardsIntact() && r.guardsIntact());
        Guarded none(V{});
        de[k].function(none.get(), none.get(), five.data(), 1);
        in[k].function(none.get(), five.data(), five.data(), -3);
        EXPECT_TRUE(none.guardsIntact());
    }
}

TEST(YSimdLayoutKernels, GatherAndAddGatherEveryStride)
{
    auto gather = RunnableBuilds(YSimdKernelTable::VecGatherStrided);
    auto add = RunnableBuilds(YSimdKernelTable::VecAddGatherStrided);
    for (size_t k = 0; k < gather.size(); ++k)
    {
        for (int stride : {0, 1, 2, 3, 4, 5, 8, 16, 32, 64, 128, 256})
        {
            for (int n : {0, 1, 3, 4, 7, 8, 9, 17, 100})
            {
                const V src = Noise(size_t(n) * size_t(stride) + 1, 50 + n);
                const V start = Noise(size_t(n), 60 + n);
                Guarded g(start), a(start);
                gather[k].function(g.get(), src.data(), n, stride);
                add[k].function(a.get(), src.data(), n, stride);
                for (int i = 0; i < n; ++i)
                {
                    const float s = src[size_t(i) * size_t(stride)];
                    EXPECT_EQ(g.body()[size_t(i)], s) << Where(gather[k].name, n, " stride " + std::to_string(stride));
                    EXPECT_EQ(a.body()[size_t(i)], start[size_t(i)] + s)
                        << Where(add[k].name, n, " stride " + std::to_string(stride));
                }
                EXPECT_TRUE(g.guardsIntact() && a.guardsIntact());
            }
        }
    }
}

TEST(YSimdLayoutKernels, ComplexMultiplyConjugate)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecComplexMultiplyConjugate))
    {
        for (int n : Counts())
        {
            const V a = Noise(size_t(2 * n), 70 + n), c = Noise(size_t(2 * n), 80 + n);
            V want(size_t(2 * n));
            for (int k = 0; k < n; ++k)
            {
                const float ar = a[size_t(2 * k)], ai = a[size_t(2 * k + 1)];
                const float br = c[size_t(2 * k)], bi = c[size_t(2 * k + 1)];
                want[size_t(2 * k)] = ar * br + ai * bi;
                want[size_t(2 * k + 1)] = ai * br - ar * bi;
            }
            Guarded out(V(size_t(2 * n), 0.0f));
            b.function(out.get(), a.data(), c.data(), n);
            ExpectSimdClose(out.body(), want, b.exact, Where(b.name, n));
            EXPECT_TRUE(out.guardsIntact());

            // A spectrum times its own conjugate, in place: the power, imaginary parts zero.
            V self = a;
            b.function(self.data(), self.data(), self.data(), n);
            for (int k = 0; k < n; ++k)
            {
                const float re = a[size_t(2 * k)], im = a[size_t(2 * k + 1)];
                ExpectSimdClose(self[size_t(2 * k)], re * re + im * im, b.exact, Where(b.name, n));
                EXPECT_EQ(self[size_t(2 * k + 1)], 0.0f) << Where(b.name, n);
            }
        }
    }
}

TEST(YSimdLayoutKernels, PowerSpectrumSumsSquaresAcrossChannels)
{
    auto plain = RunnableBuilds(YSimdKernelTable::VecPowerSpectrum);
    auto scaled = RunnableBuilds(YSimdKernelTable::VecPowerSpectrumScaled);
    const float k = 0.37f;
    for (size_t bi = 0; bi < plain.size(); ++bi)
    {
        for (int channels : {1, 2, 3, 5})
        {
            for (int n : Counts())
            {
                std::vector<V> data;
                std::vector<const float*> src;
                for (int c = 0; c < channels; ++c)
                    data.push_back(Noise(size_t(n), 90 + 7 * c + n));
                for (auto& d : data)
                    src.push_back(d.data());
                V want(static_cast<size_t>(n)), wantScaled(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i)
                {
                    float s;
                    if (channels == 1)
                        s = data[0][size_t(i)] * data[0][size_t(i)];
                    else if (channels == 2)
                        s = data[1][size_t(i)] * data[1][size_t(i)] + data[0][size_t(i)] * data[0][size_t(i)];
                    else
                    {
                        s = data[0][size_t(i)] * data[0][size_t(i)];
                        for (int c = 1; c < channels; ++c)
                            s = s + data[size_t(c)][size_t(i)] * data[size_t(c)][size_t(i)];
                    }
                    want[size_t(i)] = s;
                    wantScaled[size_t(i)] = s * k;
                }
                const std::string where = Where(plain[bi].name, n, " channels " + std::to_string(channels));
                Guarded out(V(size_t(n), 0.0f)), outScaled(V(size_t(n), 0.0f));
                plain[bi].function(out.get(), src.data(), channels, n);
                scaled[bi].function(outScaled.get(), src.data(), channels, n, k);
                ExpectSimdClose(out.body(), want, plain[bi].exact, where);
                ExpectSimdClose(outScaled.body(), wantScaled, scaled[bi].exact, where + " scaled");
                EXPECT_TRUE(out.guardsIntact() && outScaled.guardsIntact());

                // The first channel's buffer as destination gives the same result.
                V first = data[0];
                src[0] = first.data();
                scaled[bi].function(first.data(), src.data(), channels, n, k);
                EXPECT_EQ(first, outScaled.body()) << where << " in place";
            }
        }
    }
}

TEST(YSimdLayoutKernels, MatrixMultiply)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecMatrixMultiply))
    {
        for (int n = 0; n <= 13; ++n)
        {
            const V A = Noise(size_t(n * n), 110 + n), B = Noise(size_t(n * n), 120 + n);
            V want(size_t(n * n));
            RefMatrix(want.data(), A.data(), B.data(), n);
            Guarded out(V(size_t(n * n), 0.0f));
            b.function(out.get(), A.data(), B.data(), n);
            ExpectSimdClose(out.body(), want, b.exact, Where(b.name, n));
            EXPECT_TRUE(out.guardsIntact());

            V identity(size_t(n * n), 0.0f);
            for (int i = 0; i < n; ++i)
                identity[size_t(i * n + i)] = 1.0f;
            V copy(size_t(n * n));
            b.function(copy.data(), A.data(), identity.data(), n);
            EXPECT_EQ(copy, A) << Where(b.name, n);
        }
    }
}

TEST(YSimdLayoutKernels, MovingAverageOverACentredWindow)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecMovingAverage))
    {
        for (int width : {1, 2, 3, 4, 7, 16, 40})
        {
            for (int n : Counts())
            {
                const V src = Noise(size_t(n), 130 + n, -0.5f, 1.0f);
                for (bool clamp : {false, true})
                {
                    Guarded out(V(size_t(n), 0.0f));
                    b.function(out.get(), src.data(), n, width, clamp);
                    EXPECT_TRUE(out.guardsIntact());
                    for (int i = 0; i < n; ++i)
                    {
                        double s = 0;
                        for (int j = i - width / 2; j <= i + (width + 1) / 2 - 1; ++j)
                            s += (j >= 0 && j < n) ? src[size_t(j)] : 0.0;
                        s /= width;
                        if (clamp && s < 0)
                            s = 0;
                        ASSERT_NEAR(out.body()[size_t(i)], s, 1e-6)
                            << Where(b.name, n, " width " + std::to_string(width)) << " i=" << i;
                        if (clamp)
                        {
                            ASSERT_GE(out.body()[size_t(i)], 0.0f);
                        }
                    }
                }
            }
        }
        V out(3);
        const V ones = {0.25f, -1.5f, 8.0f};
        b.function(out.data(), ones.data(), 3, 1, false);
        EXPECT_EQ(out, ones) << b.name;  // width 1 copies
        const V threes = {3, 3, 3};
        b.function(out.data(), threes.data(), 3, 3, false);
        EXPECT_EQ(out, (V{2, 3, 2})) << b.name;  // missing neighbours count as 0
        const V three = {1, 2, 6};
        b.function(out.data(), three.data(), 3, 5, false);
        const float fifth = float(1.0 / 5.0);  // the sum times 1/width rounded to float
        EXPECT_EQ(out, (V{9 * fifth, 9 * fifth, 9 * fifth})) << b.name;  // every window holds the whole block
        Guarded untouched(V(3, 1.0f));
        b.function(untouched.get(), three.data(), 3, 0, false);  // no window: nothing written
        EXPECT_EQ(untouched.body(), V(3, 1.0f));
    }
}

TEST(YSimdLayoutKernels, NegativeCountsWriteNothing)
{
    Guarded out(V{});
    const V src(64, 1.0f);
    const float* channels[3] = {src.data(), src.data(), src.data()};
    using namespace YSimdKernelTable;
    VecConvolveDirect(src.data() + 32, out.get(), -5, src.data(), 16);
    VecGatherStrided(out.get(), src.data(), -1, 2);
    VecAddGatherStrided(out.get(), src.data(), -8, 1);
    VecComplexMultiplyConjugate(out.get(), src.data(), src.data(), -4);
    VecPowerSpectrum(out.get(), channels, 3, -2);
    VecPowerSpectrumScaled(out.get(), channels, 1, 0, 2.0f);
    VecMatrixMultiply(out.get(), src.data(), src.data(), -3);
    VecMovingAverage(out.get(), src.data(), -7, 3, true);
    EXPECT_TRUE(out.guardsIntact());
}
}  // namespace simd_layout_kernels_test
