// Double-precision element kernels: every build against a plain reference, counts 0 to 9 and a
// long block, guard values around the destination, in place where the kernel allows it.
#include "simd/YSimdDoubleKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace simd_double_kernels_test
{
namespace
{
using V = std::vector<double>;
constexpr int kPad = 4;
constexpr double kGuard = 4242.5;

std::vector<int> Counts() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1027}; }

V Noise(int n, unsigned seed, double lo = -3.0, double hi = 3.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    V v(size_t(n > 0 ? n : 0));
    for (auto& x : v) x = dist(rng);
    return v;
}

struct Padded
{
    explicit Padded(const V& body) : data(body.size() + 2 * kPad, kGuard) { std::copy(body.begin(), body.end(), data.begin() + kPad); }
    double* get() { return data.data() + kPad; }
    V body() const { return V(data.begin() + kPad, data.end() - kPad); }
    bool guards() const
    {
        for (int i = 0; i < kPad; ++i)
            if (data[size_t(i)] != kGuard || data[data.size() - 1 - size_t(i)] != kGuard) return false;
        return true;
    }
    V data;
};

void ExpectClose(const V& got, const V& want, const std::string& where, double tolerance = 1e-15)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tolerance * std::fmax(1.0, std::fabs(want[i]))) << where << " [" << i << "]";
}

// A unary kernel destination[i] = f(source[i]) checked out of place and in place.
template <class Entry, class Call>
void CheckUnary(const Entry& entry, const std::function<double(double)>& f, Call call, const std::string& name)
{
    for (const auto& build : RunnableBuilds(entry))
        for (int n : Counts())
        {
            const V x = Noise(n, 7u + unsigned(n));
            V want(x.size());
            for (size_t i = 0; i < x.size(); ++i) want[i] = f(x[i]);
            Padded out(V(x.size(), 0.0));
            call(build.function, out.get(), x.data(), n);
            const std::string where = name + " " + build.name + " n=" + std::to_string(n);
            ASSERT_TRUE(out.guards()) << where;
            ExpectClose(out.body(), want, where);
            Padded same(x);
            call(build.function, same.get(), same.get(), n);
            ExpectClose(same.body(), want, where + " in place");
        }
}
}  // namespace

TEST(YSimdDoubleKernels, ElementwiseAgainstPlainReference)
{
    using namespace YSimdKernelTable;
    CheckUnary(VecFractionDouble, [](double s) { return s - std::floor(s); },
               [](auto f, double* d, const double* s, int n) { f(d, s, n); }, "Fraction");
    CheckUnary(VecClampDouble, [](double s) { return std::fmax(std::fmin(s, 1.5), -0.5); },
               [](auto f, double* d, const double* s, int n) { f(d, s, n, -0.5, 1.5); }, "Clamp");
    CheckUnary(VecAddThenMultiplyDouble, [](double s) { return (s + 0.75) * -2.5; },
               [](auto f, double* d, const double* s, int n) { f(d, s, n, 0.75, -2.5); }, "AddThenMultiply");
    CheckUnary(VecMultiplyAddDouble, [](double s) { return s * 1.25 + 0.5; },
               [](auto f, double* d, const double* s, int n) { f(d, s, n, 1.25, 0.5); }, "MultiplyAdd");
    CheckUnary(VecPow3Double, [](double s) { return s * s * s; },
               [](auto f, double* d, const double* s, int n) { f(d, s, n); }, "Pow3");
    CheckUnary(VecPow4Double, [](double s) { return (s * s) * (s * s); },
               [](auto f, double* d, const double* s, int n) { f(d, s, n); }, "Pow4");
    CheckUnary(VecNegateDouble, [](double s) { return -s; },
               [](auto f, double* d, const double* s, int n) {
                   if (d != s && n > 0) std::memcpy(d, s, sizeof(double) * size_t(n));
                   f(d, n);
               },
               "Negate");
}

TEST(YSimdDoubleKernels, RampsContinueWithoutASeam)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecFillRampDouble))
    {
        for (int n : Counts())
        {
            Padded out(V(size_t(n), 0.0));
            const double next = build.function(out.get(), n, 0.3, 0.07);
            ASSERT_TRUE(out.guards()) << build.name << " n=" << n;
            V want(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) want[size_t(i)] = 0.3 + i * 0.07;
            ExpectClose(out.body(), want, build.name + " n=" + std::to_string(n), 1e-14);
            EXPECT_EQ(next, n > 0 ? 0.3 + n * 0.07 : 0.3);
        }
        double five[5];
        EXPECT_EQ(build.function(five, 5, 1.0, 0.5), 3.5);
        EXPECT_EQ(std::vector<double>(five, five + 5), (V{1, 1.5, 2, 2.5, 3}));
        // Two calls, the second starting where the first said, give the one-call ramp.
        V one(20), two(20);
        build.function(one.data(), 20, 0.1, 1.0 / 3.0);
        const double mid = build.function(two.data(), 8, 0.1, 1.0 / 3.0);
        build.function(two.data() + 8, 12, mid, 1.0 / 3.0);
        ExpectClose(two, one, build.name + " continued", 1e-14);
    }
}

TEST(YSimdDoubleKernels, PairsNormaliseAndTurn)
{
    for (int n : Counts())
    {
        const V x = Noise(2 * n, 3u + unsigned(n));
        V norm(x.size()), turn(x.size());
        for (int i = 0; i < n; ++i)
        {
            const double a = x[size_t(2 * i)], b = x[size_t(2 * i + 1)];
            const double r = 1.0 / std::sqrt(std::fmax(a * a + b * b, 1e-10));
            norm[size_t(2 * i)] = a * r;
            norm[size_t(2 * i + 1)] = b * r;
            turn[size_t(2 * i)] = -b;
            turn[size_t(2 * i + 1)] = a;
        }
        for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPairNormalizeDouble))
        {
            Padded out(V(x.size(), 0.0));
            EXPECT_EQ(build.function(out.get(), x.data(), n), 2 * n);
            ASSERT_TRUE(out.guards());
            ExpectClose(out.body(), norm, build.name + " normalise n=" + std::to_string(n));
            Padded same(x);
            build.function(same.get(), same.get(), n);
            ExpectClose(same.body(), norm, build.name + " normalise in place");
        }
        for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPairRotate90Double))
        {
            Padded same(x);
            EXPECT_EQ(build.function(same.get(), same.get(), n), 2 * n);
            ASSERT_TRUE(same.guards());
            ExpectClose(same.body(), turn, build.name + " turn in place n=" + std::to_string(n), 0.0);
        }
    }
    double p[4] = {3, 4, 0, 0};
    YSimdKernelTable::VecPairNormalizeDouble(p, p, 2);
    ExpectClose(V(p, p + 4), V{0.6, 0.8, 0, 0}, "(3, 4)");
    double q[2] = {0.6, 0.8};
    YSimdKernelTable::VecPairRotate90Double(q, q, 1);
    EXPECT_EQ(V(q, q + 2), (V{-0.8, 0.6}));
}

TEST(YSimdDoubleKernels, SignBitsAndEdgeValues)
{
    double z[3] = {0.0, std::nan(""), -2.0};
    YSimdKernelTable::VecNegateDouble(z, 3);
    EXPECT_TRUE(z[0] == 0.0 && std::signbit(z[0]));
    EXPECT_TRUE(std::isnan(z[1]));
    EXPECT_EQ(z[2], 2.0);
    double c[5] = {-9, 0, 0.5, 1.5, 9};
    YSimdKernelTable::VecClampDouble(c, c, 5, 2.0, 1.0);  // low above high wins
    for (double v : c) EXPECT_EQ(v, 2.0);
    double f[1] = {-0.25};
    YSimdKernelTable::VecFractionDouble(f, f, 1);
    EXPECT_EQ(f[0], 0.75);
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecSwapDouble))
        for (int n : Counts())
        {
            const V a = Noise(n, 1u), b = Noise(n, 2u);
            Padded pa(a), pb(b);
            build.function(pa.get(), pb.get(), n);
            ASSERT_TRUE(pa.guards() && pb.guards());
            EXPECT_EQ(pa.body(), b);
            EXPECT_EQ(pb.body(), a);
        }
}
}  // namespace simd_double_kernels_test
