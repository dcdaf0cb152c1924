// Envelope segment kernels: every build, ramp and map, float and double, against a plain
// long-double evaluation of each kind's formula, for counts 0 to 9 and a long block, with guard
// values around the destination.
//
// Tolerance: a small relative error plus how much the formula itself changes within a tiny
// distance of the position. Float forms round positions (and records) to float, so near a steep
// part or a jump (steps, pulses) the value may come from a neighbouring position; the double
// forms form ramp positions in their own order, which matters only exactly at a jump.
#include "simd/YSimdSegmentKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace simd_segment_kernels_test
{
namespace
{
using YSimdKernelTable::VecSegmentMapDoubleFunction;
using YSimdKernelTable::VecSegmentMapFunction;
using YSimdKernelTable::VecSegmentRampDoubleFunction;
using YSimdKernelTable::VecSegmentRampFunction;
using L = long double;

constexpr int kPad = 6;
constexpr float kGuardF = -777.0f;
constexpr double kGuardD = -777.0;

L Quartic(const double* r, L x)
{
    const L u = x + r[0];
    return r[1] * u * u * u * u + r[2] * u * u * u + r[3] * u * u + r[4] * u + r[5];
}
L Power(const double* r, L x)
{
    const L v = (x + r[0]) * r[1];
    const L inner = 1.0L - std::pow(v, (L)r[4]);
    return (1.0L - std::pow(inner > 0 ? inner : 0.0L, (L)r[5])) * r[3] + r[2];
}
L Trunc(L v) { return std::trunc(v); }

struct Kind
{
    std::string name;
    std::vector<double> record;
    double lo, hi;  // positions the evaluator would hand this segment
    std::function<L(const double*, L)> value;
    const YSimdKernelEntry<VecSegmentRampFunction>* ramp;
    const YSimdKernelEntry<VecSegmentMapFunction>* map;
    const YSimdKernelEntry<VecSegmentRampDoubleFunction>* rampDouble;
    const YSimdKernelEntry<VecSegmentMapDoubleFunction>* mapDouble;
};

std::vector<Kind> Kinds()
{
    using namespace YSimdKernelTable;
    std::vector<Kind> kinds;
    // A Bezier from (0.1, 0.2) over (0.7, -0.4) to (1.1, 0.9), solved for t from x.
    const double xa = 0.1, xc = 0.7, xb = 1.1, ya = 0.2, yc = -0.4, yb = 0.9;
    const double g = xa - 2 * xc + xb;
    const double e1 = std::exp(1.5), e2 = std::exp(-0.9);
    kinds.push_back({"Linear", {0.9, 0.25, -1.5}, -0.5, 0.9, [](const double* r, L x) { return r[1] + r[2] * x; },
                     &VecSegmentLinearRamp, &VecSegmentLinearMap, &VecSegmentLinearRampDouble,
                     &VecSegmentLinearMapDouble});
    kinds.push_back({"Quadratic", {-1.25, 2.5, 0.125}, 0.0, 1.5,
                     [](const double* r, L x) { return (r[0] * x + r[1]) * x + r[2]; }, &VecSegmentQuadraticRamp, &VecSegmentQuadraticMap, &VecSegmentQuadraticRampDouble,
                     &VecSegmentQuadraticMapDouble});
    kinds.push_back({"SqrtQuadratic",
                     {ya - 2 * yc + yb, 2 * (yc - ya), ya, 0.0, 0.0, (xa - xc) / g, xc * xc - xa * xb, g, 1.0 / g},
                     xa, xb,
                     [](const double* r, L x) {
                         const L arg = r[7] * x + r[6];
                         const L t = std::sqrt(arg > 0 ? arg : 0.0L) * r[8] + r[5];
                         return (r[0] * t + r[1]) * t + r[2];
                     },
                     &VecSegmentSqrtQuadraticRamp, &VecSegmentSqrtQuadraticMap,
                     &VecSegmentSqrtQuadraticRampDouble, &VecSegmentSqrtQuadraticMapDouble});
    kinds.push_back({"Cubic", {2.0, -3.5, 0.75, 0.3}, -0.2, 1.4,
                     [](const double* r, L x) { return ((r[0] * x + r[1]) * x + r[2]) * x + r[3]; }, &VecSegmentCubicRamp, &VecSegmentCubicMap, &VecSegmentCubicRampDouble, &VecSegmentCubicMapDouble});
    kinds.push_back({"Quartic", {-0.25, 3.0, -4.0, 1.5, 0.6, -0.2}, 0.25, 1.25, Quartic, &VecSegmentQuarticRamp, &VecSegmentQuarticMap, &VecSegmentQuarticRampDouble,
                     &VecSegmentQuarticMapDouble});
    kinds.push_back({"Power", {-0.2, 1.0 / 0.7, 0.1, 0.8, e1, 1.0 / e1}, 0.2, 0.9, Power, &VecSegmentPowerRamp, &VecSegmentPowerMap, &VecSegmentPowerRampDouble, &VecSegmentPowerMapDouble});
    kinds.push_back({"Steps", {1.0, 0.125, -0.5, 0.15, 1.0 / 0.15, 0.2}, 0.125, 1.0,
                     [](const double* r, L x) { return Trunc((x - r[1]) * r[4]) * r[5] + r[2]; }, &VecSegmentStepsRamp, &VecSegmentStepsMap, &VecSegmentStepsRampDouble, &VecSegmentStepsMapDouble});
    kinds.push_back({"Square", {1.0, 0.0, 0.75, -0.25, 1.0 / 14, 14.0}, 0.0, 1.0,
                     [](const double* r, L x) {
                         return (int64_t(Trunc((x - r[1]) * r[5])) & 1) ? (L)r[3] : (L)r[2];
                     },
                     &VecSegmentSquareRamp, &VecSegmentSquareMap, &VecSegmentSquareRampDouble,
                     &VecSegmentSquareMapDouble});
    kinds.push_back({"Saw", {2.0, 0.5, 1.0, -0.6, 3.7}, 0.5, 2.0,
                     [](const double* r, L x) {
                         const L v = (x - r[1]) * r[4];
                         return (v - std::floor(v)) * r[3] + r[2];
                     },
                     &VecSegmentSawRamp, &VecSegmentSawMap, &VecSegmentSawRampDouble, &VecSegmentSawMapDouble});
    kinds.push_back({"Triangle", {1.0, 0.0, 0.2, 0.6, 0.0, 2.5}, 0.0, 1.0,
                     [](const double* r, L x) {
                         const L t = (x - r[1]) * r[5];
                         const L f = t - std::floor(t);
                         return (1 - std::fabs(2 * f - 1)) * r[3] + r[2];
                     },
                     &VecSegmentTriangleRamp, &VecSegmentTriangleMap, &VecSegmentTriangleRampDouble,
                     &VecSegmentTriangleMapDouble});
    kinds.push_back({"Sine", {1.0, 0.0, 0.5, -0.5, 0.0, 3 * 6.283185307179586 - 3.141592653589793}, 0.0, 1.0,
                     [](const double* r, L x) {
                         return std::sin((x - r[1]) * r[5] - 1.5707963267948966L) * r[3] + r[2];
                     },
                     &VecSegmentSineRamp, &VecSegmentSineMap, &VecSegmentSineRampDouble,
                     &VecSegmentSineMapDouble});
    // The split kinds have map kernels only.
    std::vector<double> qs = {-0.0, 2.0, -1.0, 0.5, 0.25, 0.0, -0.5, -2.0, 1.5, 0.5, 0.75, 0.6, 0.5};
    kinds.push_back({"QuarticSplit", qs, 0.0, 1.0,
                     [](const double* r, L x) { return x >= r[12] ? Quartic(r + 6, x) : Quartic(r, x); }, nullptr, &VecSegmentQuarticSplitMap, nullptr, &VecSegmentQuarticSplitMapDouble});
    std::vector<double> ps = {-0.0, 2.0, 0.0, 0.5, e2, 1.0 / e2, -0.5, 2.0, 0.5, 0.5, e1, 1.0 / e1, 0.5};
    kinds.push_back({"PowerSplit", ps, 0.0, 1.0,
                     [](const double* r, L x) { return x < r[12] ? Power(r, x) : Power(r + 6, x); }, nullptr,
                     &VecSegmentPowerSplitMap, nullptr, &VecSegmentPowerSplitMapDouble});
    return kinds;
}

// The allowed error at x: relative error plus the formula's own change within delta of x.
double Allowed(const Kind& k, L x, double relative, double delta)
{
    const L v = k.value(k.record.data(), x);
    const L d = delta * std::fmax(1.0, std::fabs(double(x)));
    const L a = std::fabs(k.value(k.record.data(), x - d) - v);
    const L b = std::fabs(k.value(k.record.data(), x + d) - v);
    return relative * std::fmax(1.0, std::fabs(double(v))) + double(a > b ? a : b);
}

std::vector<int> Counts() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1027}; }

std::vector<double> Positions(const Kind& k, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(k.lo, k.hi);
    std::vector<double> x(static_cast<size_t>(n));
    for (auto& v : x) v = dist(rng);
    return x;
}

template <class T>
bool GuardsIntact(const std::vector<T>& d, T guard)
{
    for (int i = 0; i < kPad; ++i)
        if (d[size_t(i)] != guard || d[d.size() - 1 - size_t(i)] != guard) return false;
    return true;
}
}  // namespace

TEST(YSimdSegmentKernels, FloatMapsAgainstPlainReference)
{
    for (const Kind& k : Kinds())
        for (const auto& build : RunnableBuilds(*k.map))
            for (int n : Counts())
            {
                const auto xd = Positions(k, n, 11u + unsigned(n));
                std::vector<float> x(xd.begin(), xd.end());
                std::vector<float> out(size_t(n) + 2 * kPad, kGuardF);
                build.function(k.record.data(), out.data() + kPad, x.data(), n);
                ASSERT_TRUE(GuardsIntact(out, kGuardF)) << k.name << " " << build.name << " n=" << n;
                for (int i = 0; i < n; ++i)
                {
                    const L want = k.value(k.record.data(), x[size_t(i)]);
                    ASSERT_NEAR(out[size_t(kPad + i)], double(want), Allowed(k, x[size_t(i)], 4e-6, 2e-7))
                        << k.name << " " << build.name << " n=" << n << " x=" << x[size_t(i)];
                }
            }
}

TEST(YSimdSegmentKernels, DoubleMapsAgainstPlainReference)
{
    for (const Kind& k : Kinds())
        for (const auto& build : RunnableBuilds(*k.mapDouble))
            for (int n : Counts())
            {
                const auto x = Positions(k, n, 29u + unsigned(n));
                std::vector<double> out(size_t(n) + 2 * kPad, kGuardD);
                build.function(k.record.data(), out.data() + kPad, x.data(), n);
                ASSERT_TRUE(GuardsIntact(out, kGuardD)) << k.name << " " << build.name << " n=" << n;
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR(out[size_t(kPad + i)], double(k.value(k.record.data(), x[size_t(i)])),
                                Allowed(k, x[size_t(i)], 1e-12, 1e-14))
                        << k.name << " " << build.name << " n=" << n << " x=" << x[size_t(i)];
            }
}

TEST(YSimdSegmentKernels, RampsAgainstPlainReference)
{
    for (const Kind& k : Kinds())
    {
        if (!k.ramp) continue;
        for (int n : Counts())
        {
            const double x0 = k.lo, dx = (k.hi - k.lo) / double(n > 1 ? n : 1) * 0.999;
            for (const auto& build : RunnableBuilds(*k.ramp))
            {
                std::vector<float> out(size_t(n) + 2 * kPad, kGuardF);
                build.function(k.record.data(), out.data() + kPad, x0, dx, n);
                ASSERT_TRUE(GuardsIntact(out, kGuardF)) << k.name << " " << build.name << " n=" << n;
                for (int i = 0; i < n; ++i)
                {
                    const L x = (L)x0 + (L)i * dx;
                    ASSERT_NEAR(out[size_t(kPad + i)], double(k.value(k.record.data(), x)), Allowed(k, x, 4e-6, 2e-7))
                        << k.name << " " << build.name << " n=" << n << " i=" << i;
                }
            }
            for (const auto& build : RunnableBuilds(*k.rampDouble))
            {
                std::vector<double> out(size_t(n) + 2 * kPad, kGuardD);
                build.function(k.record.data(), out.data() + kPad, x0, dx, n);
                ASSERT_TRUE(GuardsIntact(out, kGuardD)) << k.name << " " << build.name << " n=" << n;
                for (int i = 0; i < n; ++i)
                {
                    const L x = (L)x0 + (L)i * dx;
                    ASSERT_NEAR(out[size_t(kPad + i)], double(k.value(k.record.data(), x)), Allowed(k, x, 1e-12, 1e-14))
                        << k.name << " " << build.name << " n=" << n << " i=" << i;
                }
            }
        }
    }
}

TEST(YSimdSegmentKernels, MapsMayWriteOverTheirPositions)
{
    for (const Kind& k : Kinds())
    {
        const auto xd = Positions(k, 13, 5u);
        std::vector<float> xf(xd.begin(), xd.end()), outF(xf.size());
        (*k.map)(k.record.data(), outF.data(), xf.data(), 13);
        (*k.map)(k.record.data(), xf.data(), xf.data(), 13);
        EXPECT_EQ(xf, outF) << k.name;
        std::vector<double> x(xd), out(x.size());
        (*k.mapDouble)(k.record.data(), out.data(), x.data(), 13);
        (*k.mapDouble)(k.record.data(), x.data(), x.data(), 13);
        EXPECT_EQ(x, out) << k.name;
    }
}

TEST(YSimdSegmentKernels, TellingPointsOfTheKinds)
{
    using namespace YSimdKernelTable;
    const double linear[] = {9.0, 1.0, 2.0};
    float f[3];
    double d[3];
    VecSegmentLinearRamp(linear, f, 0.5, 0.25, 3);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{2.0f, 2.5f, 3.0f}));
    VecSegmentLinearRampDouble(linear, d, 0.5, 0.25, 3);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{2.0, 2.5, 3.0}));

    // Four steps per unit of 0.25 each from (0, 0); below x0 truncation goes toward zero.
    const double steps[] = {1.0, 0.0, 0.0, 0.25, 4.0, 0.25};
    const double sx[] = {0.99, 1.0, -0.1};
    VecSegmentStepsMapDouble(steps, d, sx, 3);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{0.75, 1.0, 0.0}));
    const float sxf[] = {0.99f, 1.0f, -0.1f};
    VecSegmentStepsMap(steps, f, sxf, 3);
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{0.75f, 1.0f, 0.0f}));

    const double square[] = {2.0, 0.0, -1.0, 1.0, 0.5, 2.0};
    VecSegmentSquareRampDouble(square, d, 0.25, 0.5, 3);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{-1.0, 1.0, -1.0}));

    const double triangle[] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};
    double tri[4];
    VecSegmentTriangleRampDouble(triangle, tri, 0.0, 0.25, 4);
    EXPECT_EQ(std::vector<double>(tri, tri + 4), (std::vector<double>{0.0, 0.5, 1.0, 0.5}));

    const double sine[] = {1.0, 0.3, 0.5, 0.5, 0.0, 7.0};
    VecSegmentSineRampDouble(sine, d, 0.3, 0.1, 1);
    EXPECT_NEAR(d[0], 0.0, 1e-15);
    VecSegmentSineRamp(sine, f, 0.3, 0.1, 1);
    EXPECT_NEAR(f[0], 0.0f, 1e-7f);

    // p = q = 1 is the straight line; a step below 1e-10 writes x0's value everywhere.
    const double power[] = {-0.5, 0.5, 1.0, 2.0, 1.0, 1.0};
    VecSegmentPowerRampDouble(power, d, 1.0, 0.5, 3);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{1.5, 2.0, 2.5}));
    const double curved[] = {0.0, 1.0, 0.0, 1.0, 3.0, 1.0 / 3.0};
    VecSegmentPowerRampDouble(curved, d, 0.4, 1e-11, 3);
    EXPECT_TRUE(d[0] == d[1] && d[1] == d[2]);
    VecSegmentPowerRamp(curved, f, 0.4, 0.0, 3);
    EXPECT_TRUE(f[0] == f[1] && f[1] == f[2]);

    // At the split X both split kinds take the second set.
    const double quartics[] = {0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0, 2.0, 0.5};
    const double at[] = {0.4999, 0.5};
    VecSegmentQuarticSplitMapDouble(quartics, d, at, 2);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(d[1], 2.0);
    const double powers[] = {0, 1, 1.0, 0, 1, 1, 0, 1, 2.0, 0, 1, 1, 0.5};
    VecSegmentPowerSplitMapDouble(powers, d, at, 2);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(d[1], 2.0);
}
}  // namespace simd_segment_kernels_test
