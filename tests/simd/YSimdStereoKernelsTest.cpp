// Stereo matrix kernels: every build against a plain reference of the pan and width matrices,
// for counts 0 to 9 and a long block, from unaligned starts, written and accumulated, with and
// without per-sample gains.
#include "simd/YSimdStereoKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace simd_stereo_kernels_test
{
namespace
{
std::vector<float> Noise(int32_t n, uint32_t seed, float lo = -1.0f, float hi = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = d(rng);
    return v;
}

std::vector<int32_t> Counts()
{
    std::vector<int32_t> counts;
    for (int32_t n = 0; n <= 9; ++n) counts.push_back(n);
    counts.push_back(1001);
    return counts;
}

struct Matrix
{
    double ll, rl, lr, rr;
};

// The pan table by cases, in double precision.
Matrix Pan(double gain, double pan, double edge = 1.0)
{
    const double k = 1.0 + (edge - 1.0) * std::fabs(pan);
    if (pan >= 0) return {(1 - pan) * gain * k, 0.0, pan * gain * k, gain * k};
    return {gain * k, -pan * gain * k, 0.0, (1 + pan) * gain * k};
}

Matrix Width(double width, bool compensate)
{
    const double g = compensate ? 0.5 / std::sqrt(0.5 + 0.5 * width * width) : 0.5;
    return {(1 + width) * g, (1 - width) * g, (1 - width) * g, (1 + width) * g};
}

Matrix Times(const Matrix& p, const Matrix& w)
{
    // out = P (W in): outL = LL wL + RL wR with wL = w.ll inL + w.rl inR, wR = w.lr inL + w.rr inR.
    return {p.ll * w.ll + p.rl * w.lr, p.ll * w.rl + p.rl * w.rr, p.lr * w.ll + p.rr * w.lr,
            p.lr * w.rl + p.rr * w.rr};
}

// Applies one matrix per sample (matrixAt(i)) in double precision.
template <class MatrixAt>
void Reference(std::vector<double>& outL, std::vector<double>& outR, const float* inL, const float* inR,
               int32_t n, MatrixAt matrixAt, bool accumulate, const float* gains)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const Matrix m = matrixAt(i);
        double l = inL[i], r = inR[i];
        if (gains) l *= gains[i], r *= gains[i];
        const double newL = l * m.ll + r * m.rl, newR = l * m.lr + r * m.rr;
        outL[size_t(i)] = accumulate ? outL[size_t(i)] + newL : newL;
        outR[size_t(i)] = accumulate ? outR[size_t(i)] + newR : newR;
    }
}

void ExpectClose(const float* got, const std::vector<double>& want, int32_t n, double tolerance,
                 const std::string& where)
{
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(got[i], want[size_t(i)], tolerance * std::fmax(1.0, std::fabs(want[size_t(i)])))
            << where << " [" << i << "]";
}

// Runs a stereo kernel and the reference over every count, offset, mode and gain choice.
template <class Entry, class Call, class MatrixAt>
void Check(const Entry& entry, Call call, MatrixAt matrixAt, double tolerance, bool modes = true)
{
    for (const auto& build : RunnableBuilds(entry))
        for (int32_t n : Counts())
            for (int32_t offset = 0; offset < 4; ++offset)
                for (int mode = 0; mode < (modes ? 4 : 1); ++mode)
                {
                    const bool accumulate = (mode & 1) != 0, withGains = (mode & 2) != 0;
                    const std::vector<float> inL = Noise(n + 4, 1), inR = Noise(n + 4, 2), g = Noise(n + 4, 3, 0, 1);
                    std::vector<float> outL = Noise(n + 8, 4), outR = Noise(n + 8, 5);
                    const std::vector<float> outL0 = outL, outR0 = outR;
                    std::vector<double> wantL(outL.begin() + 2, outL.end()), wantR(outR.begin() + 2, outR.end());
                    const float* gains = withGains ? g.data() + offset : nullptr;
                    call(build.function, outL.data() + 2, outR.data() + 2, inL.data() + offset, inR.data() + offset, n,
                         accumulate, gains);
                    Reference(wantL, wantR, inL.data() + offset, inR.data() + offset, n, matrixAt, accumulate, gains);
                    const std::string where = build.name + " n=" + std::to_string(n) + " offset=" +
                                              std::to_string(offset) + " mode=" + std::to_string(mode);
                    ExpectClose(outL.data() + 2, wantL, n, tolerance, where + " left");
                    ExpectClose(outR.data() + 2, wantR, n, tolerance, where + " right");
                    // Guards: nothing before the block or after its end changes.
                    for (size_t i : {size_t(0), size_t(1), size_t(n + 2), size_t(n + 7)})
                        EXPECT_TRUE(outL[i] == outL0[i] && outR[i] == outR0[i]) << where << " guard " << i;
                }
}
}  // namespace

TEST(YSimdStereoKernels, PanAndPanLawMatchTheTable)
{
    for (float pan : {0.0f, 1.0f, -0.5f, 0.3f, -1.0f})
    {
        Check(YSimdKernelTable::VecStereoPan,
              [pan](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool acc, const float* g) {
                  f(oL, oR, iL, iR, n, 0.8f, pan, acc, g);
              },
              [pan](int32_t) { return Pan(0.8, pan); }, 1e-6);
        Check(YSimdKernelTable::VecStereoPanLaw,
              [pan](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool acc, const float* g) {
                  f(oL, oR, iL, iR, n, 1.0f, pan, 0.5f, acc, g);
              },
              [pan](int32_t) { return Pan(1.0, pan, 0.5); }, 1e-6);
    }
    // The examples: pan 1 sends both inputs right, pan -0.5 moves half of the right into the left.
    const float inL[] = {1.0f, 2.0f}, inR[] = {4.0f, 8.0f};
    float outL[2], outR[2];
    YSimdKernelTable::VecStereoPan(outL, outR, inL, inR, 2, 1.0f, 1.0f, false, nullptr);
    EXPECT_EQ(outL[0], 0.0f);
    EXPECT_EQ(outR[1], 10.0f);
    YSimdKernelTable::VecStereoPan(outL, outR, inL, inR, 2, 1.0f, -0.5f, false, nullptr);
    EXPECT_EQ(outL[0], 3.0f);
    EXPECT_EQ(outR[0], 2.0f);
    YSimdKernelTable::VecStereoPanLaw(outL, outR, inL, inR, 2, 1.0f, 1.0f, 0.5f, false, nullptr);
    EXPECT_EQ(outR[0], 2.5f);  // every coefficient halved at a hard pan
}

TEST(YSimdStereoKernels, RampedPanCrossesTheCentre)
{
    // From -1 to 1 over the block: each sample's own pan sign picks its row. The ramps run in single
    // precision with lanes advancing by four steps, so they drift from the exact ramp by a few
    // units in the fifth digit over a long block. The steps depend on n, which the call records.
    static int32_t s_Length = 1;
    auto panStep = [] { return 2.0f / float(s_Length); };
    auto gainStep = [] { return -0.2f / float(s_Length); };
    auto edgeStep = [] { return 0.25f / float(s_Length); };
    Check(YSimdKernelTable::VecStereoPanRamped,
          [&](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool acc, const float* g) {
              s_Length = n > 0 ? n : 1;
              f(oL, oR, iL, iR, n, 1.0f, gainStep(), -1.0f, panStep(), acc, g);
          },
          [&](int32_t i) { return Pan(1.0 + i * double(gainStep()), -1.0 + i * double(panStep())); }, 2e-5);
    Check(YSimdKernelTable::VecStereoPanLawRamped,
          [&](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool acc, const float* g) {
              s_Length = n > 0 ? n : 1;
              f(oL, oR, iL, iR, n, 1.0f, gainStep(), -1.0f, panStep(), 0.5f, edgeStep(), acc, g);
          },
          [&](int32_t i) {
              return Pan(1.0 + i * double(gainStep()), -1.0 + i * double(panStep()), 0.5 + i * double(edgeStep()));
          },
          2e-5);
}

TEST(YSimdStereoKernels, WidthAndWidthPan)
{
    for (float width : {0.0f, -1.0f, 0.5f, -0.25f})
    {
        for (bool compensate : {false, true})
            Check(YSimdKernelTable::VecStereoWidth,
                  [=](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool, const float*) {
                      f(oL, oR, iL, iR, n, width, compensate);
                  },
                  [=](int32_t) { return Width(width, compensate); }, 2e-6, false);
        Check(YSimdKernelTable::VecStereoWidthPan,
              [=](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool acc, const float* g) {
                  f(oL, oR, iL, iR, n, 0.9f, 0.4f, width, acc, g);
              },
              [=](int32_t) { return Times(Pan(0.9, 0.4), Width(width, true)); }, 2e-6);
    }
    for (bool compensate : {false, true})
        Check(YSimdKernelTable::VecStereoWidthRamped,
              [=](auto f, float* oL, float* oR, const float* iL, const float* iR, int32_t n, bool, const float*) {
                  f(oL, oR, iL, iR, n, -1.0, 2.0 / 1001.0, compensate);
              },
              [=](int32_t i) { return Width(-1.0 + i * (2.0 / 1001.0), compensate); }, 2e-6, false);

    // Width 1 copies, even with compensation; width 0 compensated sums into 0.7071 (l + r).
    const std::vector<float> inL = Noise(11, 7), inR = Noise(11, 8);
    std::vector<float> outL(11), outR(11);
    YSimdKernelTable::VecStereoWidth(outL.data(), outR.data(), inL.data(), inR.data(), 11, 1.0f, true);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
    YSimdKernelTable::VecStereoWidth(outL.data(), outR.data(), inL.data(), inR.data(), 11, 0.0f, true);
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(outL[size_t(i)], 0.70710678 * (inL[size_t(i)] + inR[size_t(i)]), 2e-6);
    YSimdKernelTable::VecStereoWidth(outL.data(), outR.data(), inL.data(), inR.data(), 11, -1.0f, false);
    EXPECT_EQ(outL, inR);
    EXPECT_EQ(outR, inL);
}

TEST(YSimdStereoKernels, MidSideRoundTripsInPlace)
{
    for (const auto& toMs : RunnableBuilds(YSimdKernelTable::VecLRToMidSide))
        for (const auto& toLr : RunnableBuilds(YSimdKernelTable::VecMidSideToLR))
            for (int32_t n : Counts())
                for (int32_t offset = 0; offset < 4; ++offset)
                {
                    std::vector<float> l = Noise(n + 4, 11), r = Noise(n + 4, 12);
                    const std::vector<float> l0 = l, r0 = r;
                    toMs.function(l.data() + offset, r.data() + offset, l.data() + offset, r.data() + offset, n);
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const size_t k = size_t(offset + i);
                        EXPECT_EQ(l[k], (l0[k] + r0[k]) * 0.5f);
                        EXPECT_EQ(r[k], (l0[k] - r0[k]) * 0.5f);
                    }
                    toLr.function(l.data() + offset, r.data() + offset, l.data() + offset, r.data() + offset, n);
                    for (int32_t i = 0; i < n; ++i)
                    {
                        const size_t k = size_t(offset + i);
                        EXPECT_NEAR(l[k], l0[k], 1e-6f);
                        EXPECT_NEAR(r[k], r0[k], 1e-6f);
                    }
                    for (int32_t i = 0; i < offset; ++i) EXPECT_EQ(l[size_t(i)], l0[size_t(i)]);
                }
}
}  // namespace simd_stereo_kernels_test
