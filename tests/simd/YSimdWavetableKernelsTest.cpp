// Wavetable oscillator kernels and the cubic table readers against double-precision references:
// every build, counts 0 to 9 and a long run (groups of four and the single-element rest), from
// unaligned starts, with guard values around every output that must stay untouched.
#include "simd/YSimdResampleKernels.h"
#include "simd/YSimdWavetableKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace simd_wavetable_kernels_test
{
namespace
{
constexpr int32_t kPoints = 8192;
constexpr int32_t kPad = 8;
constexpr double kTwoPi = 6.283185307179586;

std::string Where(const std::string& build, int32_t n, int32_t offset)
{
    return build + " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
}

// One period of 8192 points with its three guard points (one before, two after) holding the
// periodic continuation, inside a padded array.
struct Wavetable
{
    std::vector<float> storage;
    const float* points;

    template <class Shape>
    explicit Wavetable(Shape shape) : storage(size_t(kPoints + 3 + 2 * kPad), 0.0f)
    {
        float* p = storage.data() + kPad + 1;
        for (int32_t k = 0; k < kPoints; ++k) p[k] = shape(k);
        p[-1] = p[kPoints - 1];
        p[kPoints] = p[0];
        p[kPoints + 1] = p[1];
        points = p;
    }
    double operator[](int32_t k) const { return points[((k % kPoints) + kPoints) % kPoints]; }
};

// A smooth wave (slope about 20 per cycle), so that phase rounding moves values only a little.
Wavetable SmoothTable()
{
    return Wavetable([](int32_t k) {
        const double x = kTwoPi * k / kPoints;
        return float(std::sin(x) + 0.3 * std::sin(7.0 * x + 0.4));
    });
}

// Independent points in -1..1: every interpolation error shows.
Wavetable NoiseTable()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return Wavetable([&](int32_t) { return d(rng); });
}

// The references read the table at a phase in double precision, wrapping every index.
double LinearReference(const Wavetable& t, double phase)
{
    const double x = phase * kPoints, base = std::floor(x), f = x - base;
    const int32_t k = int32_t(base);
    return t[k] + (t[k + 1] - t[k]) * f;
}

double CubicAt(double ym1, double y0, double y1, double y2, double f)
{
    const double c1 = 0.5 * (y1 - ym1), c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 0.5 * (y2 - ym1) + 1.5 * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

double CubicReference(const Wavetable& t, double phase)
{
    const double x = phase * kPoints, base = std::floor(x);
    const int32_t k = int32_t(base);
    return CubicAt(t[k - 1], t[k], t[k + 1], t[k + 2], x - base);
}

double Wrap(double phase) { return phase - std::floor(phase); }

// Distance of two phases on the circle.
double PhaseDistance(double a, double b)
{
    const double d = Wrap(a - b);
    return std::fmin(d, 1.0 - d);
}

template <class T>
using Guarded = SimdGuardedBuffer<T>;

// Random phases in [0, 1) with the special ones sprinkled in: the period's ends and middle,
// one period above, and half a table step below 1.
std::vector<float> Phases(int32_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    const float special[] = {0.0f, 0.5f, 1.0f, 1.25f, 1.0f - 0.5f / kPoints, 0.999999f};
    std::vector<float> phases(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) phases[size_t(i)] = (i % 3 == 0) ? special[(i / 3) % 6] : d(rng);
    return phases;
}

template <class Entry, class Body>
void ForEachCase(const Entry& entry, Body body)
{
    for (const auto& build : RunnableBuilds(entry))
        for (int32_t n : SimdTestCounts())
            for (int32_t offset = 0; offset < 4; ++offset) body(build, n, offset);
}

constexpr double kReadTolerance = 2e-6;  // float arithmetic on values of magnitude 1
}  // namespace

TEST(YSimdWavetableKernels, LookupsReadTheTableAtEveryPhase)
{
    const Wavetable table = NoiseTable();
    const float* const holder = table.points;
    using namespace YSimdKernelTable;
    ForEachCase(VecWavetableLookup, [&](const auto& b, int32_t n, int32_t o) {
        const std::vector<float> phases = Phases(n, uint32_t(n * 4 + o));
        Guarded<float> dst(n, o);
        b.function(&holder, dst.data(), phases.data(), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(dst[i], LinearReference(table, phases[size_t(i)]), kReadTolerance) << Where(b.name, n, o) << " i=" << i;
        EXPECT_TRUE(dst.GuardsIntact()) << Where(b.name, n, o);
    });
    ForEachCase(VecWavetableLookupDouble, [&](const auto& b, int32_t n, int32_t o) {
        const std::vector<float> phases = Phases(n, uint32_t(n * 4 + o + 100));
        Guarded<double> dst(n, o);
        b.function(&holder, dst.data(), phases.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(dst[i], LinearReference(table, phases[size_t(i)]), kReadTolerance) << Where(b.name, n, o);
            ASSERT_EQ(dst[i], double(float(dst[i])));  // made in single precision, widened
        }
        EXPECT_TRUE(dst.GuardsIntact()) << Where(b.name, n, o);
    });
    ForEachCase(VecWavetableLookupCubic, [&](const auto& b, int32_t n, int32_t o) {
        const std::vector<float> phases = Phases(n, uint32_t(n * 4 + o + 200));
        Guarded<float> dst(n, o);
        b.function(&holder, dst.data(), phases.data(), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(dst[i], CubicReference(table, phases[size_t(i)]), 4 * kReadTolerance) << Where(b.name, n, o);
        EXPECT_TRUE(dst.GuardsIntact()) << Where(b.name, n, o);
    });
}

TEST(YSimdWavetableKernels, LookupsReadInPlace)
{
    const Wavetable table = NoiseTable();
    const float* const holder = table.points;
    for (int32_t n : {5, 1003})
    {
        const std::vector<float> phases = Phases(n, 9);
        std::vector<float> linear = phases, cubic = phases, wantLinear(static_cast<size_t>(n)), wantCubic(static_cast<size_t>(n));
        YSimdSse2::VecWavetableLookup(&holder, wantLinear.data(), phases.data(), n);
        YSimdSse2::VecWavetableLookupCubic(&holder, wantCubic.data(), phases.data(), n);
        YSimdKernelTable::VecWavetableLookup(&holder, linear.data(), linear.data(), n);
        YSimdKernelTable::VecWavetableLookupCubic(&holder, cubic.data(), cubic.data(), n);
        ExpectSimdClose(linear, wantLinear, true, "linear in place");
        ExpectSimdClose(cubic, wantCubic, true, "cubic in place");
    }
}

// Both paths of the cubic reader: five equal phases go as one group of four and one single read.
TEST(YSimdWavetableKernels, CubicReaderExactPointsAndWrapInBothPaths)
{
    const Wavetable table = NoiseTable();
    const float* t = table.points;
    struct Case
    {
        float phase;
        float want;       // NaN: compare with `same` instead
        float samePhase;  // reads the same value as this phase
        const char* what;
    } cases[] = {
        {0.0f, t[0], 0.0f, "phase 0 reads point 0"},
        {0.5f, t[4096], 0.5f, "phase 0.5 reads point 4096"},
        {1.0f, t[0], 0.0f, "phase 1 reads point 0"},
        {2.0f, t[0], 0.0f, "phase 2 reads point 0"},
        {1.25f, NAN, 0.25f, "1.25 reads as 0.25"},
        {1.0f - 0.5f / kPoints, NAN, 1.0f - 0.5f / kPoints, "half a step below 1"},
    };
    for (const Case& c : cases)
    {
        float phases[5], out[5], same[5];
        std::fill_n(phases, 5, c.phase);
        YSimdSse2::WavetableReadCubic(t, out, phases, 5);
        std::fill_n(phases, 5, c.samePhase);
        YSimdSse2::WavetableReadCubic(t, same, phases, 5);
        for (int i = 0; i < 5; ++i)
        {
            if (!std::isnan(c.want))
                EXPECT_EQ(out[i], c.want) << c.what << " [" << i << "]";
            else
                EXPECT_NEAR(out[i], same[i], 1e-6f) << c.what << " [" << i << "]";
            // The group path (0..3) and the single path (4) agree.
            EXPECT_NEAR(out[i], out[4], 1e-6f) << c.what << " [" << i << "]";
        }
    }
    // Half a step below 1 interpolates half-way between points 8191 and 0 on the cubic.
    float phase = 1.0f - 0.5f / kPoints, out = 0.0f;
    YSimdSse2::WavetableReadCubic(t, &out, &phase, 1);
    EXPECT_NEAR(out, CubicAt(t[8190], t[8191], t[0], t[1], 0.5), 1e-6);

    // A constant table reads the constant everywhere (the weights sum to one).
    const Wavetable flat([](int32_t) { return 0.375f; });
    const std::vector<float> phases = Phases(1003, 3);
    std::vector<float> values(phases.size());
    YSimdSse2::WavetableReadCubic(flat.points, values.data(), phases.data(), int32_t(phases.size()));
    for (float v : values) ASSERT_NEAR(v, 0.375f, 1e-7f);
}

TEST(YSimdWavetableKernels, PhaseRampFollowsTheAccumulator)
{
    using namespace YSimdKernelTable;
    ForEachCase(VecPhaseRamp, [](const auto& b, int32_t n, int32_t o) {
        const double phase0 = 0.3 + 0.01 * o, increment = 0.0137;
        Guarded<float> dst(n, o);
        const double next = b.function(dst.data(), phase0, increment, n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_LT(PhaseDistance(dst[i], phase0 + i * increment), 1e-6) << Where(b.name, n, o) << " i=" << i;
        EXPECT_LT(PhaseDistance(next, phase0 + n * increment), 1e-6) << Where(b.name, n, o);
        EXPECT_EQ(next, double(float(next)));  // 24 significant bits
        EXPECT_TRUE(dst.GuardsIntact()) << Where(b.name, n, o);
    });
    for (const auto& b : RunnableBuilds(VecPhaseRamp))
    {
        // 0.75 and half a period: 0.75, 0.25, 0.75, ... and about 0.75 after an even count.
        float dst[10];
        const double next = b.function(dst, 0.75, 0.5, 10);
        for (int i = 0; i < 10; ++i) EXPECT_NEAR(dst[i], i % 2 ? 0.25 : 0.75, 1e-7) << i;
        EXPECT_NEAR(next, 0.75, 1e-7);
        // A negative phase enters as one plus its fraction.
        float first = 0.0f;
        EXPECT_NEAR(b.function(&first, -0.25, 0.0, 1), 0.75, 1e-7);
        EXPECT_NEAR(first, 0.75, 1e-7);
        EXPECT_NEAR(b.function(dst, -0.25, 0.1, 0), 0.75, 1e-7);  // count 0: the start
    }
}

// The three oscillators against the ideal phase phase0 + i increment, read in double precision.
TEST(YSimdWavetableKernels, OscillatorsFollowTheIdealPhase)
{
    const Wavetable table = SmoothTable();
    const float* const holder = table.points;
    using namespace YSimdKernelTable;
    const double phase0 = 0.9, increment = 0.00731;
    auto check = [&](const auto& b, int32_t n, int32_t o, auto& dst, double next, bool cubic, double tolerance) {
        for (int32_t i = 0; i < n; ++i)
        {
            const double p = phase0 + i * increment;
            ASSERT_NEAR(dst[i], cubic ? CubicReference(table, Wrap(p)) : LinearReference(table, Wrap(p)), tolerance)
                << Where(b.name, n, o) << " i=" << i;
        }
        if (n > 0)
        {
            EXPECT_LT(PhaseDistance(next, phase0 + n * increment), 1e-6) << Where(b.name, n, o);
        }
        EXPECT_TRUE(dst.GuardsIntact()) << Where(b.name, n, o);
    };
    ForEachCase(VecWavetableOscillator, [&](const auto& b, int32_t n, int32_t o) {
        Guarded<float> dst(n, o);
        check(b, n, o, dst, b.function(&holder, dst.data(), phase0, increment, n), false, 1e-5);
    });
    ForEachCase(VecWavetableOscillatorCubic, [&](const auto& b, int32_t n, int32_t o) {
        Guarded<float> dst(n, o);
        check(b, n, o, dst, b.function(&holder, dst.data(), phase0, increment, n), true, 1e-5);
    });
    ForEachCase(VecWavetableOscillatorDouble, [&](const auto& b, int32_t n, int32_t o) {
        Guarded<double> dst(n, o);
        const double next = b.function(&holder, dst.data(), phase0, increment, n);
        check(b, n, o, dst, next, false, 2e-5);  // the phase carries 24 bits between blocks of 256
        if (n == 0)
        {
            EXPECT_EQ(next, phase0);
        }
    });
}

TEST(YSimdWavetableKernels, OscillatorsStartAtTheirPhaseAndContinueWithoutAJump)
{
    const Wavetable table = NoiseTable();
    const float* const holder = table.points;
    using namespace YSimdKernelTable;
    for (const auto& b : RunnableBuilds(VecWavetableOscillator))
    {
        float v[2];
        b.function(&holder, v, 1.0, 0.0, 2);
        EXPECT_EQ(v[0], table.points[0]) << "phase 1 reads point 0";
        b.function(&holder, v, -0.25, 0.0, 1);
        EXPECT_NEAR(v[0], table.points[6144], 1e-5) << "-0.25 enters as 0.75";
    }
    for (const auto& b : RunnableBuilds(VecWavetableOscillatorCubic))
    {
        float v[5];
        b.function(&holder, v, 1.0, 0.0, 5);
        for (float x : v) EXPECT_EQ(x, table.points[0]) << "phase 1 reads point 0";
        b.function(&holder, v, -0.25, 0.0, 5);
        for (float x : v) EXPECT_NEAR(x, table.points[6144], 1e-5) << "-0.25 enters as 0.75";
    }

    // One long call against the same run cut in two, the returned phase passed back.
    const Wavetable smooth = SmoothTable();
    const float* const smoothHolder = smooth.points;
    const double phase0 = 0.2, increment = 0.0123;
    auto split = [&](auto function, auto& whole, auto& parts, double tolerance, const char* what) {
        const int32_t n = int32_t(whole.size()), first = 301;
        function(&smoothHolder, whole.data(), phase0, increment, n);
        const double next = function(&smoothHolder, parts.data(), phase0, increment, first);
        function(&smoothHolder, parts.data() + first, next, increment, n - first);
        for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(parts[size_t(i)], whole[size_t(i)], tolerance) << what << " " << i;
    };
    std::vector<float> wholeF(1000), partsF(1000);
    std::vector<double> wholeD(1000), partsD(1000);
    split(YSimdKernelTable::VecWavetableOscillator.Current(), wholeF, partsF, 1e-6, "linear");
    split(&YSimdSse2::VecWavetableOscillator, wholeF, partsF, 1e-6, "linear");
    split(&YSimdSse2::VecWavetableOscillatorCubic, wholeF, partsF, 1e-6, "cubic");
    split(&YSimdSse2::VecWavetableOscillatorDouble, wholeD, partsD, 1e-5, "double");
}

TEST(YSimdWavetableKernels, SweepClampsAtItsLimit)
{
    const Wavetable table = NoiseTable();
    const float* const holder = table.points;
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecWavetableSweepDouble))
    {
        struct Case
        {
            double position0, step, limit;
            std::vector<double> positions;
            double next;
            const char* what;
        } cases[] = {
            {0.2, 0.1, 0.4, {0.2, 0.3, 0.4, 0.4, 0.4, 0.4}, 0.4, "reaches the limit after 3 and stays"},
            {0.7, 0.1, 0.4, {0.4, 0.4, 0.4, 0.4, 0.4, 0.4}, 0.4, "starts at the limit when above it"},
            {0.3, 0.0, 0.9, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 0.3, "step 0 holds the start"},
            {0.3, NAN, 0.9, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 0.3, "a step that is not a number holds"},
            {0.1, 0.05, 0.9, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}, 0.4, "an open ramp"},
        };
        for (const Case& c : cases)
        {
            const int32_t n = int32_t(c.positions.size());
            Guarded<double> dst(n, 1);
            const double next = b.function(&holder, dst.data(), c.position0, c.step, n, c.limit);
            EXPECT_NEAR(next, c.next, 1e-9) << c.what;
            for (int32_t i = 0; i < n; ++i)
                EXPECT_NEAR(dst[i], LinearReference(table, double(float(c.positions[size_t(i)]))), kReadTolerance)
                    << c.what << " [" << i << "]";
            EXPECT_TRUE(dst.GuardsIntact()) << c.what;
        }
        // A long sweep crosses the stack blocks without a seam.
        std::vector<double> longRun(1003);
        b.function(&holder, longRun.data(), 0.0, 0.0005, 1003, 0.3);
        for (int32_t i = 0; i < 1003; ++i)
        {
            const double want = LinearReference(table, double(float(std::fmin(i * 0.0005, 0.3))));
            ASSERT_NEAR(longRun[size_t(i)], want, kReadTolerance) << i;
        }
        EXPECT_EQ(b.function(&holder, longRun.data(), 0.2, 0.1, 0, 0.9), 0.2);
    }
}

TEST(YSimdWavetableKernels, FixedPointReaderFractionsAndFastPath)
{
    // Source samples 0..40 with one readable sample before; Base is moved back by one more.
    std::vector<float> source(48);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& s : source) s = d(rng);
    const float* base = source.data();  // Base[i] .. Base[i + 3] = samples i - 1 .. i + 2 of source + 1
    auto want = [&](int64_t position) {
        const int32_t i = int32_t(position >> 32);
        const double f = double(uint32_t(position)) / 4294967296.0;
        return CubicAt(base[i], base[i + 1], base[i + 2], base[i + 3], f);
    };
    auto read = [&](bool fast, const std::vector<int64_t>& positions) {
        Guarded<float> out(int32_t(positions.size()), 3);
        YSimdSse2::TableReadCubicFixed({base, fast}, out.data(), positions.data(), int32_t(positions.size()));
        EXPECT_TRUE(out.GuardsIntact());
        std::vector<float> v(positions.size());
        for (size_t k = 0; k < v.size(); ++k) v[k] = out[int32_t(k)];
        return v;
    };
    for (int32_t n : SimdTestCounts())
    {
        if (n > 40) n = 40;
        // Whole steps: the samples themselves, through the contiguous loads and the gathers alike.
        std::vector<int64_t> whole(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) whole[size_t(k)] = int64_t(k + 1) << 32;
        const std::vector<float> fast = read(true, whole), gathered = read(false, whole);
        for (int32_t k = 0; k < n; ++k)
        {
            EXPECT_EQ(fast[size_t(k)], source[size_t(k + 2)]) << "n=" << n << " k=" << k;
            EXPECT_EQ(gathered[size_t(k)], fast[size_t(k)]) << "n=" << n << " k=" << k;
        }
        // Fractions with the top bit (half-way) and all ones (just below the next sample).
        std::vector<int64_t> positions(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            positions[size_t(k)] = (int64_t(k % 30 + 1) << 32) | (k % 2 ? 0xFFFFFFFFll : 0x80000000ll);
        const std::vector<float> values = read(true, positions);
        for (int32_t k = 0; k < n; ++k)
            EXPECT_NEAR(values[size_t(k)], want(positions[size_t(k)]), 1e-6) << "n=" << n << " k=" << k;
    }
    // 0x80000000 is exactly half-way; the all-ones word is just below the next sample.
    const int64_t half = (int64_t(5) << 32) | 0x80000000ll, almost = (int64_t(5) << 32) | 0xFFFFFFFFll;
    const std::vector<float> single = read(false, {half, almost});
    EXPECT_NEAR(single[0], CubicAt(base[5], base[6], base[7], base[8], 0.5), 1e-6);
    EXPECT_NEAR(single[1], base[7], 1e-6);
    // A group whose first and last integer parts are three apart but not consecutive in between
    // reads each lane's own neighbours even with the contiguous shortcut allowed.
    const std::vector<int64_t> uneven = {int64_t(2) << 32, int64_t(4) << 32, int64_t(4) << 32, int64_t(5) << 32};
    const std::vector<float> values = read(true, uneven);
    for (size_t k = 0; k < uneven.size(); ++k) EXPECT_EQ(values[k], base[(uneven[k] >> 32) + 1]) << k;
}
}  // namespace simd_wavetable_kernels_test
