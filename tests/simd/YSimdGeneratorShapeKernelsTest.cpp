// Generator shape kernels and their shape helpers against double-precision references: every
// branch decision is taken in single precision as the kernels take it, the arithmetic in double.
// Counts 0 to 9 and long runs (groups of four with rests, chunks of 256), guard bands around the
// output, per-sample and constant parameters.
#include "simd/YSimdGeneratorShapeKernels.h"
#include "simd/YSimdWavetableKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace simd_generator_shape_kernels_test
{
namespace
{
constexpr int32_t kPoints = 8192;
constexpr double kTwoPi = 6.283185307179586;

struct Table
{
    std::vector<float> storage;
    const float* points;
    explicit Table(int32_t harmonic) : storage(size_t(kPoints + 3), 0.0f)
    {
        float* p = storage.data() + 1;
        for (int32_t k = 0; k < kPoints; ++k)
        {
            const double x = kTwoPi * k / kPoints;
            p[k] = float(0.8 * std::sin(harmonic * x) + 0.15 * std::sin(3.0 * harmonic * x + 0.3));
        }
        p[-1] = p[kPoints - 1];
        p[kPoints] = p[0];
        p[kPoints + 1] = p[1];
        points = p;
    }
    double At(int64_t k) const { return points[((k % kPoints) + kPoints) % kPoints]; }
    double Read(double v, bool cubic) const
    {
        const double x = (v - std::floor(v)) * kPoints;
        const int64_t i = int64_t(std::floor(x));
        const double f = x - double(i);
        const double y0 = At(i), y1 = At(i + 1);
        if (!cubic) return y0 + (y1 - y0) * f;
        const double ym1 = At(i - 1), y2 = At(i + 2);
        const double a = 0.5 * f * (3.0 * (y0 - y1) - ym1 + y2);
        const double b = (2.0 * y1 + ym1) - 0.5 * (5.0 * y0 + y2);
        const double c = 0.5 * (y1 - ym1);
        return ((a + b) * f + c) * f + y0;
    }
};

double Fade(double ph)
{
    if (ph < 0.25) return 0.5 - 0.5 * std::cos(2.0 * kTwoPi * ph);
    if (ph > 0.75) return 0.5 - 0.5 * std::cos(2.0 * kTwoPi * ph - kTwoPi);
    return 1.0;
}
double Window(double ph) { return 0.5 - 0.5 * std::cos(kTwoPi * ph); }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The reference of shape type t for one sample: T reads the table, x the phase, p the parameter.
using Read = std::function<double(double)>;
double Reference(int32_t t, const Read& T, float xf, float pf)
{
    const double x = xf, p = pf;
    const float cf = 0.98f * pf + 0.01f;
    const double c = 0.98 * p + 0.01;
    auto split = [&](double v, bool vBelow) { return vBelow ? 0.5 * v / c : 0.5 + 0.5 * (v - c) / (1.0 - c); };
    auto curve = [&](double v, bool limit) {
        if (pf >= 0.5f) return limit ? std::min(std::pow(v, std::exp2(6.0 * p - 3.0)), 1.0) : std::pow(v, std::exp2(6.0 * p - 3.0));
        return std::max(1.0 - std::pow(1.0 - v, std::exp2(3.0 - 6.0 * p)), 0.0);
    };
    const float tf = std::fabs(2.0f * xf - 1.0f);
    switch (t)
    {
    case 1: return T(split(x, xf <= cf));
    case 2: return T(curve(x, false));
    case 3: return T(xf <= 0.99f * pf + 0.01f ? x / (0.99 * p + 0.01) : 0.0);
    case 4: return T(x * (1.0 + 15.0 * p));
    case 5: return T(x * (1.0 + 15.0 * p)) * Fade(x);
    case 6: return T(x * (1.0 + 15.0 * p)) * Window(x);
    case 7: return T(x) * std::sin(kTwoPi * x * (1.0 + 15.0 * p));
    case 8: return T(x + 15.0 * p * x * x);
    case 9: return T(x + 15.0 * p * x * x) * Fade(x);
    case 10: return T(x + 15.0 * p * x * x) * Window(x);
    case 11:
    {
        const double e = std::exp(8.0 * p - 4.0);
        return T(xf <= 0.5f ? 0.5 * std::pow(2.0 * x, e) : std::min(1.0 - 0.5 * std::pow(2.0 - 2.0 * x, e), 1.0));
    }
    case 12: return T(x + p);
    case 13: return T(xf < cf ? x / c : 1.0 + (x - 1.0) / (1.0 - c));
    case 14: return T(split(tf, tf <= cf));
    case 15: return T(curve(tf, true));
    case 16: return T(xf < pf ? x : std::max(1.0 - x, 0.0));
    case 17: { const double a = T(x), b = T(std::max(1.0 - x, 0.0)); return a + (b - a) * p; }
    case 18: return pf >= xf ? T(x) : -T(x);
    case 19: { const double v = T(x); return v < 2.0 * p - 1.0 ? v : 2.0 * p - v; }
    case 20: return std::max(T(x), 2.0 * p - 1.0);
    case 21: { const double v = T(x); return p <= std::fabs(v) ? v : 0.0; }
    case 22: { const double v = T(x); return std::copysign(std::pow(std::fabs(v), std::pow(20.0, 2.0 * p - 1.0)), v); }
    case 23:
    {
        const float sf = 100.0f * pf * pf + 2.0f;
        return T(std::floor(xf * sf) / double(sf));
    }
    case 24: return T(x) * T(x + p);
    case 25: { const double a = T(x), b = T(std::max(1.0 - x, 0.0)); return a + (a * b - a) * p; }
    case 26: { const double a = T(x), b = T(Clamp01(0.5 * a + 0.5)); return a + (b - a) * p; }
    case 27:
    {
        const double a = T(x), b = T(Clamp01(0.5 * a + 0.5)), cc = T(Clamp01(0.5 * b + 0.5));
        return a + (cc - a) * p;
    }
    case 28: return T((std::clamp(T(x), -1.0, 1.0) + 1.0) * (8.0 * p * p + 0.5));
    case 29:
    {
        const double d = 2.0 * p * p + 0.5;
        const double b = T((std::clamp(T(x), -1.0, 1.0) + 1.0) * d);
        return T((std::clamp(b, -1.0, 1.0) + 1.0) * d);
    }
    }
    return 0.0;
}

std::vector<float> Uniform(int32_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, std::nextafter(1.0f, 0.0f));
    std::vector<float> v(static_cast<size_t>(n));
    for (float& f : v) f = u(rng);
    return v;
}

void RunShape(int32_t type, const Table& table, float* dst, const std::vector<float>& phase, const float* param,
         int32_t shift, int32_t n, bool cubic)
{
    (*YSimdKernelTable::ShapeKernel(type))(&table.points, dst, phase.data(), param, shift, n, cubic);
}

TEST(GeneratorShapeKernels, EveryTypeFollowsItsFormulaForEveryCountWithGuardsIntact)
{
    const Table table(1);
    std::vector<int32_t> counts = SimdTestCounts();
    counts.push_back(700);  // three chunks
    for (int32_t type = 1; type <= 29; ++type)
        for (bool cubic : {false, true})
            for (int32_t n : counts)
            {
                const std::vector<float> phase = Uniform(std::max(n, 1), 11u + uint32_t(n));
                const std::vector<float> param = Uniform(std::max(n, 1), 97u + uint32_t(type));
                SimdGuardedBuffer<float> out(n, 1);
                RunShape(type, table, out.data(), phase, param.data(), 0, n, cubic);
                const std::string where = "type " + std::to_string(type) + (cubic ? " cubic" : " linear") +
                                          " n=" + std::to_string(n);
                ASSERT_TRUE(out.GuardsIntact()) << where;
                const Read T = [&](double v) { return table.Read(v, cubic); };
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(out[i], Reference(type, T, phase[size_t(i)], param[size_t(i)]), 1e-3)
                        << where << " i=" << i << " phase " << phase[size_t(i)] << " p " << param[size_t(i)];
            }
}

TEST(GeneratorShapeKernels, ConstantParameterWithShift30EqualsAFullBuffer)
{
    const Table table(1);
    const int32_t n = 600;
    const std::vector<float> phase = Uniform(n, 5);
    for (int32_t type = 1; type <= 29; ++type)
    {
        const float constant = 0.37f;
        const std::vector<float> full(size_t(n), constant);
        std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
        RunShape(type, table, a.data(), phase, &constant, 30, n, false);
        RunShape(type, table, b.data(), phase, full.data(), 0, n, false);
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(a[size_t(i)], b[size_t(i)]) << "type " << type << " i=" << i;
    }
}

TEST(GeneratorShapeKernels, CombiningTypesReadEveryTimeWithTheCubicReader)
{
    // Independent points: linear and cubic readings differ by far more than the tolerance, while
    // single-precision phases move a reading by well under it. (The kernels that read their own
    // readings again magnify that rounding too much for such a table; the smooth-table test
    // above covers their cubic path.)
    Table table(1);
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    float* p = table.storage.data() + 1;
    for (int32_t k = 0; k < kPoints; ++k) p[k] = u(rng);
    p[-1] = p[kPoints - 1];
    p[kPoints] = p[0];
    p[kPoints + 1] = p[1];
    const int32_t n = 300;
    const std::vector<float> phase = Uniform(n, 23);
    for (int32_t type : {17, 24, 25})
    {
        const std::vector<float> param(static_cast<size_t>(n), 0.6f);
        std::vector<float> out(static_cast<size_t>(n));
        RunShape(type, table, out.data(), phase, param.data(), 0, n, true);
        const Read cubicRead = [&](double v) { return table.Read(v, true); };
        const Read linearRead = [&](double v) { return table.Read(v, false); };
        double worstLinear = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = phase[size_t(i)], q = param[size_t(i)];
            ASSERT_NEAR(out[size_t(i)], Reference(type, cubicRead, x, q), 5e-3) << "type " << type << " i=" << i;
            worstLinear = std::max(worstLinear, std::fabs(out[size_t(i)] - Reference(type, linearRead, x, q)));
        }
        EXPECT_GT(worstLinear, 0.05) << "type " << type;
    }
}

struct EdgeCase
{
    const char* what;
    int32_t type;
    float p;
    // Expected output from the plain reading v = T(ph) at phase ph.
    std::function<double(double v, double ph, const Table&)> expected;
};

TEST(GeneratorShapeKernels, EdgeCasesOfTheTypes)
{
    const Table table(1);
    const std::vector<EdgeCase> cases = {
        {"skew at 0.5 is the plain reading", 1, 0.5f, [](double v, double, const Table&) { return v; }},
        {"squeeze at 1 is the plain reading", 3, 1.0f, [](double v, double, const Table&) { return v; }},
        {"squeeze at 0 plays in the first hundredth, then holds T(0)", 3, 0.0f,
         [](double, double ph, const Table& t) { return ph <= 0.01 ? t.Read(ph / 0.01, false) : t.Read(0.0, false); }},
        {"multiply at 1 plays sixteen times", 4, 1.0f,
         [](double, double ph, const Table& t) { return t.Read(16.0 * ph, false); }},
        {"mirror-after at 0.5 reads up and back", 16, 0.5f,
         [](double, double ph, const Table& t) { return t.Read(ph < 0.5 ? ph : 1.0 - ph, false); }},
        {"invert-after at 1 is the plain reading", 18, 1.0f, [](double v, double, const Table&) { return v; }},
        {"invert-after at 0 negates every phase above 0", 18, 0.0f,
         [](double v, double ph, const Table&) { return ph > 0.0 ? -v : v; }},
        {"power at 0.5 is the plain reading", 22, 0.5f, [](double v, double, const Table&) { return v; }},
        {"power at 1 raises to the 20th power keeping the sign", 22, 1.0f,
         [](double v, double, const Table&) { return std::copysign(std::pow(std::fabs(v), 20.0), v); }},
        {"steps at 0 quantize to 0 and 0.5", 23, 0.0f,
         [](double, double ph, const Table& t) { return t.Read(ph < 0.5 ? 0.0 : 0.5, false); }},
    };
    std::vector<float> phase = Uniform(257, 3);
    phase[0] = 0.0f;
    phase[1] = 0.5f;
    for (const EdgeCase& e : cases)
    {
        std::vector<float> out(phase.size());
        RunShape(e.type, table, out.data(), phase, &e.p, 30, int32_t(phase.size()), false);
        for (size_t i = 0; i < phase.size(); ++i)
            ASSERT_NEAR(out[i], e.expected(table.Read(phase[i], false), phase[i], table), 2e-5) << e.what << " i=" << i;
    }
    // The sign bit flips: a zero reading becomes a negative zero.
    const std::vector<float> zeros(kPoints + 3, 0.0f);
    const float* zeroPoints = zeros.data() + 1;
    const float ph = 0.5f, p = 0.0f;
    float out = 1.0f;
    (*YSimdKernelTable::ShapeKernel(18))(&zeroPoints, &out, &ph, &p, 30, 1, false);
    EXPECT_TRUE(out == 0.0f && std::signbit(out));
}

// ---- the shape helpers, both paths against their formulas -------------------------------------

using Helper = void (*)(float*, const float*, const float*, int32_t, int32_t, int32_t);
struct HelperCase
{
    const char* name;
    Helper helper;
    bool rewritesOut;  // reads the table values in out
    std::function<double(double out, float x, float p)> formula;
};

double SplitFormula(float x, float p)
{
    const float c = 0.98f * p + 0.01f;
    return x <= c ? 0.5 * x / double(c) : 0.5 + 0.5 * (x - double(c)) / (1.0 - double(c));
}
double CurveFormula(double x, float p, bool limit)
{
    if (p >= 0.5f)
    {
        const double v = std::pow(x, std::exp2(6.0 * p - 3.0));
        return limit ? std::min(v, 1.0) : v;
    }
    return std::max(1.0 - std::pow(1.0 - x, std::exp2(3.0 - 6.0 * p)), 0.0);
}

const std::vector<HelperCase>& Helpers()
{
    static const std::vector<HelperCase> cases = {
        {"PhaseWarpSplit", YSimdSse2::PhaseWarpSplit, false, [](double, float x, float p) { return SplitFormula(x, p); }},
        {"PhaseWarpSplitTriangle", YSimdSse2::PhaseWarpSplitTriangle, false,
         [](double, float x, float p) { return SplitFormula(std::fabs(2.0f * x - 1.0f), p); }},
        {"PhaseWarpCurve", YSimdSse2::PhaseWarpCurve, false, [](double, float x, float p) { return CurveFormula(x, p, false); }},
        {"PhaseWarpCurveTriangle", YSimdSse2::PhaseWarpCurveTriangle, false,
         [](double, float x, float p) { return CurveFormula(std::fabs(2.0f * x - 1.0f), p, true); }},
        {"PhaseWarpTension", YSimdSse2::PhaseWarpTension, false,
         [](double, float x, float p) {
             const double e = std::exp(8.0 * p - 4.0);
             return x <= 0.5f ? 0.5 * std::pow(2.0 * x, e) : std::min(1.0 - 0.5 * std::pow(2.0 - 2.0 * x, e), 1.0);
         }},
        {"PhaseWarpOffset", YSimdSse2::PhaseWarpOffset, false, [](double, float x, float p) { return double(x) + p; }},
        {"PhaseWarpSteps", YSimdSse2::PhaseWarpSteps, false,
         [](double, float x, float p) {
             const float s = 100.0f * p * p + 2.0f;
             return std::floor(x * s) / double(s);
         }},
        {"ShapeRingSine", YSimdSse2::ShapeRingSine, true,
         [](double v, float x, float p) { return v * std::sin(kTwoPi * x * (15.0 * p + 1.0)); }},
        {"ShapePowerCurve", YSimdSse2::ShapePowerCurve, true,
         [](double v, float, float p) { return std::copysign(std::pow(std::fabs(v), std::pow(20.0, 2.0 * p - 1.0)), v); }},
    };
    return cases;
}

TEST(GeneratorShapeHelpers, BothPathsFollowTheFormulaWithOffsetIndexAndGuards)
{
    for (const HelperCase& h : Helpers())
        for (int32_t n : SimdTestCounts())
            for (int32_t index : {0, 5})
            {
                const std::vector<float> phase = Uniform(std::max(n, 1), 41u + uint32_t(n));
                const std::vector<float> param = Uniform(n + index + 1, 43u);
                std::vector<float> values = Uniform(std::max(n, 1), 47u);
                SimdGuardedBuffer<float> out(n, 3);
                for (int32_t i = 0; i < n; ++i) out.data()[i] = 2.0f * values[size_t(i)] - 1.0f;
                h.helper(out.data(), phase.data(), param.data(), index, 0, n);
                ASSERT_TRUE(out.GuardsIntact()) << h.name << " n=" << n;
                for (int32_t i = 0; i < n; ++i)
                {
                    const double before = 2.0f * values[size_t(i)] - 1.0f;
                    const double want = h.formula(before, phase[size_t(i)], param[size_t(index + i)]);
                    ASSERT_NEAR(out[i], want, 2e-5 * std::max(1.0, std::fabs(want))) << h.name << " n=" << n << " i=" << i;
                }
            }
}

TEST(GeneratorShapeHelpers, ConstantParameterWithShift30EqualsAFullBuffer)
{
    for (const HelperCase& h : Helpers())
    {
        const int32_t n = 7;
        const std::vector<float> phase = Uniform(n, 9);
        const float p = 0.8f;
        const std::vector<float> full(size_t(n), p);
        std::vector<float> a(size_t(n), 0.5f), b(size_t(n), 0.5f);
        h.helper(a.data(), phase.data(), &p, 0, 30, n);
        h.helper(b.data(), phase.data(), full.data(), 0, 0, n);
        EXPECT_EQ(a, b) << h.name;
    }
}

struct PointCase
{
    const char* what;
    Helper helper;
    float x, p, out, expected;
};

TEST(GeneratorShapeHelpers, PointsOfTheEdges)
{
    const PointCase cases[] = {
        {"split leaves the phase at 0.5", YSimdSse2::PhaseWarpSplit, 0.3f, 0.5f, 0.0f, 0.3f},
        {"split maps its first percent to half the table", YSimdSse2::PhaseWarpSplit, 0.01f, 0.0f, 0.0f, 0.5f},
        {"x equal to c takes the lower branch", YSimdSse2::PhaseWarpSplit, 0.5f, 0.5f, 0.0f, 0.5f},
        {"curve at 0.5 is the identity", YSimdSse2::PhaseWarpCurve, 0.3f, 0.5f, 0.0f, 0.3f},
        {"curve at 1 is the 8th power", YSimdSse2::PhaseWarpCurve, 0.5f, 1.0f, 0.0f, 0.00390625f},
        {"curve at 0 mirrors the 8th power", YSimdSse2::PhaseWarpCurve, 0.5f, 0.0f, 0.0f, 0.99609375f},
        {"tension at 0.5 is the identity", YSimdSse2::PhaseWarpTension, 0.3f, 0.5f, 0.0f, 0.3f},
        {"tension keeps the centre", YSimdSse2::PhaseWarpTension, 0.5f, 0.9f, 0.0f, 0.5f},
        {"steps at 0 below the middle", YSimdSse2::PhaseWarpSteps, 0.49f, 0.0f, 0.0f, 0.0f},
        {"steps at 0 above the middle", YSimdSse2::PhaseWarpSteps, 0.99f, 0.0f, 0.0f, 0.5f},
        {"offset does not wrap", YSimdSse2::PhaseWarpOffset, 0.75f, 0.5f, 0.0f, 1.25f},
        {"power at 0.5 leaves values", YSimdSse2::ShapePowerCurve, 0.0f, 0.5f, -0.7f, -0.7f},
        {"power at 1 is the 20th power", YSimdSse2::ShapePowerCurve, 0.0f, 1.0f, 0.5f, 9.5367431640625e-07f},
    };
    for (const PointCase& c : cases)
        for (int32_t n : {1, 4})  // the single-sample path and the four-lane path
        {
            std::vector<float> x(size_t(n), c.x), out(size_t(n), c.out);
            c.helper(out.data(), x.data(), &c.p, 0, 30, n);
            for (float v : out) EXPECT_NEAR(v, c.expected, 2e-6 * std::max(1.0f, std::fabs(c.expected)) + 1e-12) << c.what << " n=" << n;
        }
}
}  // namespace
}  // namespace simd_generator_shape_kernels_test
