// Spectral analysis kernels: every build against a plain reference on the same inputs, with
// guard values around everything a kernel writes.
#include "simd/YSimdSpectralKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace simd_spectral_kernels_test
{
namespace
{
constexpr int kPad = 8;
constexpr double kPi = std::numbers::pi;

template <class T>
std::vector<T> Noise(size_t n, unsigned seed, double lo, double hi)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    std::vector<T> v(n);
    for (auto& x : v)
        x = T(dist(rng));
    return v;
}

// Contents with guard values on both sides, to catch reads or writes outside the range.
template <class T>
struct Guarded
{
    static constexpr T kGuard = T(12345.25);
    explicit Guarded(const std::vector<T>& contents) : data(contents.size() + 2 * kPad, kGuard)
    {
        std::copy(contents.begin(), contents.end(), data.begin() + kPad);
    }
    T* get() { return data.data() + kPad; }
    std::vector<T> body() const { return std::vector<T>(data.begin() + kPad, data.end() - kPad); }
    bool guardsIntact() const
    {
        for (int i = 0; i < kPad; ++i)
            if (data[size_t(i)] != kGuard || data[data.size() - 1 - size_t(i)] != kGuard)
                return false;
        return true;
    }
    std::vector<T> data;
};

// ---- plain references: the scalar formulas the kernels stand for ----------------------------

void SmoothPassReference(float* v, int n, double a)
{
    double y = 0.0;
    for (int k = n - 1; k >= 0; --k)
    {
        y = (y - v[k]) * a + v[k];
        v[k] = float(y);
    }
    double s = 0.0;
    for (int k = 0; k < n; ++k)
    {
        s = (s + v[k]) * a;
        v[k] = float(s);
    }
}

double WrapReference(double d)
{
    const double q = std::trunc(std::fabs(d) / kPi);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * std::floor((q + 1.0) / 2.0);
}

void BinFrequenciesReference(double* f, double* previous, const float* phases, int start, int stop, double advance,
                             double width)
{
    for (int k = start; k < stop; ++k)
    {
        const double now = phases[k];
        const double d = WrapReference(now - (k * advance + previous[k]));
        previous[k] = now;
        f[k] = (d / advance + k) * width;
    }
}

std::vector<int> PeaksReference(const std::vector<float>& m, int limit)
{
    std::vector<int> peaks;
    const int n = int(m.size());
    for (int j = 2; j <= n - 3 && int(peaks.size()) < limit; ++j)
    {
        const float v = m[size_t(j)];
        if (v > m[size_t(j - 1)] && v > m[size_t(j + 1)] && v > m[size_t(j - 2)] && v > m[size_t(j + 2)])
            peaks.push_back(j);
    }
    return peaks;
}

void PlaceReference(double* outMag, double* outPhase, const float* mag, const float* phases, const float* env,
                    int from, int to, int shift, double gain, double offset, double keep, double scale, int last)
{
    for (int j = from; j < to; ++j)
    {
        const int o = j + shift;
        double c = double(mag[j]) * gain;
        if (env)
        {
            const double at = std::trunc(((o - j) * keep + j) * scale);
            const int e = int(std::clamp(at, 0.0, double(last)));
            double w = double(env[e]) / double(env[j]);
            if (!(w <= 100.0))
                w = 100.0;
            c *= w;
        }
        if (c > outMag[o])
        {
            outMag[o] = c;
            outPhase[o] = phases[j] + offset;
        }
    }
}

// The region of one peak as the peak-by-peak shift works it out (ties to even in the default
// rounding mode). Returns false when the target lies outside 1 .. half - 1.
struct PeakRegionResult
{
    int from, to, shift;
    double offset;
};

bool PeakRegionReference(int p, int lo, int hi, double r, double f, float phase, const double* previous, int half,
                         double width, double perHertz, double advance, PeakRegionResult& out)
{
    const int t = int(std::nearbyint(p * r));
    out.shift = t - p;
    if (t < 1 || t >= half)
        return false;
    const double shifted = f * r;
    int a = lo, b = hi;
    if (f > shifted)
    {
        const double D = shifted / std::max(f, 1.0);
        a = p + int(std::nearbyint((lo - p) * D));
        b = p + int(std::nearbyint((hi - p) * D));
    }
    const double A = WrapReference(((shifted - t * width) * perHertz + t) * advance + previous[t]);
    out.offset = A - phase;
    out.from = std::max(a, 1 - out.shift);
    out.to = std::min(b, half - out.shift);
    return true;
}

std::vector<int> Counts()
{
    std::vector<int> counts;
    for (int n = 0; n <= 13; ++n)
        counts.push_back(n);
    counts.push_back(512);
    counts.push_back(1027);
    return counts;
}
}  // namespace

TEST(YSimdSpectralKernels, ExpSmoothPassFollowsTheRecursionToRounding)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecExpSmoothPass))
        for (int n : Counts())
            for (double rate : {0.09, 0.49, 0.93})
            {
                // A magnitude spectrum: positive, with a few strong peaks.
                std::vector<float> x = Noise<float>(size_t(n), 3u + unsigned(n), 0.0, 1.0);
                for (size_t i = 0; i < x.size(); i += 7)
                    x[i] *= 400.0f;
                std::vector<float> want = x;
                SmoothPassReference(want.data(), n, rate);
                Guarded<float> got(x);
                build.function(got.get(), n, rate);
                const std::string where = build.name + " n=" + std::to_string(n) + " rate=" + std::to_string(rate);
                ASSERT_TRUE(got.guardsIntact()) << where;
                const std::vector<float> body = got.body();
                for (size_t i = 0; i < body.size(); ++i)
                    ASSERT_NEAR(body[i], want[i], 1e-6f * std::fabs(want[i]) + 1e-30f) << where << " [" << i << "]";
            }
}

TEST(YSimdSpectralKernels, ExpSmoothPassOfAConstantDropsAtTheEdges)
{
    // The passes start from zero at both ends: the first values lie below the middle ones.
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecExpSmoothPass))
    {
        std::vector<float> v(64, 1.0f);
        build.function(v.data(), 64, 0.5);
        EXPECT_LT(v[0], v[32]) << build.name;
        EXPECT_NEAR(v[32], 1.0f, 1e-6f) << build.name;  // a / (1 - a) in the middle
    }
}

TEST(YSimdSpectralKernels, BinFrequenciesMatchTheScalarFormulaBitForBit)
{
    struct Case
    {
        int count, start, stop;
        double advance;
        double previousScale;  // how far the previous phases wander
    };
    const Case cases[] = {
        {16, 0, 16, kPi / 2.0, kPi},        // the corrector's 75 % overlap
        {16, 1, 16, kPi / 2.0, kPi},        // from bin 1, as the shifter asks
        {37, 3, 30, kPi / 4.0, kPi},        // odd range inside the array
        {512, 1, 512, kPi / 2.0, kPi},
        {1027, 0, 1027, 2.0 * kPi * 0.999, 3.0 * kPi},  // large advances, many turns
        {9, 0, 9, kPi / 2.0, 1e12},         // differences beyond the 32-bit turn count
        {8, 4, 4, kPi / 2.0, kPi},          // empty range
    };
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecBinFrequencies))
        for (const Case& c : cases)
        {
            const std::vector<float> phases = Noise<float>(size_t(c.count), 5u, -kPi, kPi);
            std::vector<double> previous = Noise<double>(size_t(c.count), 9u, -c.previousScale, c.previousScale);
            previous[0] = phases[0];  // a zero difference at bin 0
            std::vector<double> want(size_t(c.count), 7.0), wantPrevious = previous;
            BinFrequenciesReference(want.data(), wantPrevious.data(), phases.data(), c.start, c.stop, c.advance, 46.875);
            Guarded<double> got(std::vector<double>(size_t(c.count), 7.0));
            Guarded<double> gotPrevious(previous);
            build.function(got.get(), gotPrevious.get(), phases.data(), c.start, c.stop, c.advance, 46.875);
            const std::string where = build.name + " count=" + std::to_string(c.count) + " start=" +
                                      std::to_string(c.start) + " stop=" + std::to_string(c.stop);
            ASSERT_TRUE(got.guardsIntact() && gotPrevious.guardsIntact()) << where;
            EXPECT_EQ(got.body(), want) << where;
            EXPECT_EQ(gotPrevious.body(), wantPrevious) << where;
        }
}

TEST(YSimdSpectralKernels, BinFrequencyOfAPureToneLiesBetweenBins)
{
    // A tone at bin 10.3 advances its phase by 10.3 advance per hop: the wrapped difference puts
    // the estimate at 10.3 bins, not at the bin centre.
    const double advance = kPi / 2.0, width = 46.875;
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecBinFrequencies))
    {
        std::vector<float> phases(16);
        std::vector<double> previous(16, 0.0), f(16, 0.0);
        for (int k = 0; k < 16; ++k)
            phases[size_t(k)] = float(WrapReference(10.3 * advance));
        build.function(f.data(), previous.data(), phases.data(), 0, 16, advance, width);
        EXPECT_NEAR(f[10], 10.3 * width, 1e-3) << build.name;
        EXPECT_NEAR(f[11], 10.3 * width, 1e-3) << build.name;
    }
}

TEST(YSimdSpectralKernels, FindPeaksMatchesTheFivePointRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecFindPeaks))
        for (int n : Counts())
            for (int limit : {0, 1, 3, 1 << 20})
            {
                // Coarse values, so that equal neighbours (plateaus, which are no peaks) occur.
                std::vector<float> m = Noise<float>(size_t(n), 17u + unsigned(n), 0.0, 6.0);
                for (auto& v : m)
                    v = std::floor(v);
                if (n > 9)
                    m[9] = nan;
                if (n > 6)
                    m[6] = 100.0f;
                const std::vector<int> want = PeaksReference(m, limit);
                Guarded<int32_t> got(std::vector<int32_t>(size_t(n), -7));
                const int32_t count = build.function(m.data(), n, got.get(), limit);
                const std::string where = build.name + " n=" + std::to_string(n) + " limit=" + std::to_string(limit);
                ASSERT_TRUE(got.guardsIntact()) << where;
                ASSERT_EQ(count, int32_t(want.size())) << where;
                for (size_t i = 0; i < want.size(); ++i)
                    EXPECT_EQ(got.get()[i], want[i]) << where << " [" << i << "]";
                for (int i = count; i < n; ++i)
                    EXPECT_EQ(got.get()[i], -7) << where << " past the count";
            }
}

TEST(YSimdSpectralKernels, PlaceRegionsMatchTheScalarFormulaBitForBit)
{
    const int half = 64;
    struct Region
    {
        int from, to, shift;
        double offset;
    };
    struct Case
    {
        std::vector<Region> regions;
        double keep, scale;
        bool envelope;
    };
    const std::vector<Case> cases = {
        {{{1, 2, 0, 0.25}}, 0.0, 1.0, false},
        {{{3, 9, 5, 0.25}}, 0.0, 1.0, false},
        {{{10, 20, -7, -1.0}}, 0.0, 1.0, false},
        {{{1, 64, 0, 0.5}}, 1.0, 1.0, true},
        {{{5, 18, 11, 0.5}}, 1.0, 1.0, true},
        {{{20, 33, -9, 2.0}}, 0.5, 1.0, true},
        {{{2, 40, 3, 0.1}}, 0.0, 0.5, true},
        {{{30, 61, 3, 0.1}}, 1.0, 2.0, true},
        {{{40, 47, -39, 3.0}}, 0.7, 1.3, true},
        {{{6, 7, 57, 0.0}}, 1.0, 1.0, true},
        // A frame's worth: regions of one to seven bins, some landing on the same output bins.
        {{{1, 4, 0, 0.1}, {4, 9, 1, 0.2}, {9, 10, 2, 0.3}, {10, 17, 0, 0.4}, {12, 19, -2, 0.5}, {19, 23, 5, 0.6},
          {23, 25, 4, 0.7}, {25, 31, 0, 0.8}},
         0.0, 1.0, false},
        {{{1, 4, 0, 0.1}, {4, 9, 1, 0.2}, {9, 10, 2, 0.3}, {10, 17, 0, 0.4}, {12, 19, -2, 0.5}, {19, 23, 5, 0.6},
          {23, 25, 4, 0.7}, {25, 31, 0, 0.8}},
         1.0, 1.0, true},
        {{}, 1.0, 1.0, true},
    };
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPlaceRegions))
        for (size_t n = 0; n < cases.size(); ++n)
        {
            const Case& c = cases[n];
            const std::vector<float> mag = Noise<float>(half, 21u, 0.0, 10.0);
            const std::vector<float> phases = Noise<float>(half, 22u, -kPi, kPi);
            std::vector<float> env = Noise<float>(half, 23u, 0.01, 5.0);
            env[7] = 0.0f;   // a zero envelope: capped weight
            env[8] = 0.0f;   // 0 / 0 as well
            env[12] = 1e-6f; // a weight far above the cap
            // Half the output bins already hold something louder than the candidates.
            std::vector<double> outMag = Noise<double>(half, 24u, 0.0, 20.0);
            std::vector<double> outPhase = Noise<double>(half, 25u, -kPi, kPi);
            // Ties keep what is there: some bins already hold exactly the plain candidate.
            if (!c.envelope && !c.regions.empty())
                for (int j = c.regions[0].from; j < c.regions[0].to; j += 3)
                    outMag[size_t(j + c.regions[0].shift)] = double(mag[size_t(j)]) * 0.8;
            std::vector<double> wantMag = outMag, wantPhase = outPhase;
            const float* e = c.envelope ? env.data() : nullptr;
            std::vector<int32_t> from, to, shift;
            std::vector<double> offset;
            for (const Region& r : c.regions)
            {
                PlaceReference(wantMag.data(), wantPhase.data(), mag.data(), phases.data(), e, r.from, r.to, r.shift,
                               0.8, r.offset, c.keep, c.scale, half - 1);
                from.push_back(r.from);
                to.push_back(r.to);
                shift.push_back(r.shift);
                offset.push_back(r.offset);
            }
            Guarded<double> gotMag(outMag), gotPhase(outPhase);
            build.function(gotMag.get(), gotPhase.get(), mag.data(), phases.data(), e, int32_t(c.regions.size()),
                           from.data(), to.data(), shift.data(), offset.data(), 0.8, c.keep, c.scale, half - 1);
            const std::string where = build.name + " case " + std::to_string(n);
            ASSERT_TRUE(gotMag.guardsIntact() && gotPhase.guardsIntact()) << where;
            EXPECT_EQ(gotMag.body(), wantMag) << where;
            EXPECT_EQ(gotPhase.body(), wantPhase) << where;
        }
}

TEST(YSimdSpectralKernels, PeakRegionsMatchThePeakByPeakFormulaBitForBit)
{
    const int half = 512;
    const double width = 46.875, perHertz = 1.0 / width, advance = kPi / 2.0;
    std::mt19937 rng(31);
    // Peaks at least three bins apart, region bounds between them, as the peak search leaves them.
    std::vector<int32_t> peaks, regions = {1};
    for (int p = 2 + int(rng() % 3); p <= half - 3 && peaks.size() < 120; p += 3 + int(rng() % 5))
    {
        if (!peaks.empty())
            regions.push_back(peaks.back() + 1 + int(rng() % unsigned(p - peaks.back() - 1)));
        peaks.push_back(p);
    }
    regions.push_back(half);
    std::vector<double> frequencies(half), previous = Noise<double>(half, 33u, -kPi, kPi);
    for (int k = 0; k < half; ++k)
        frequencies[size_t(k)] = (k + std::uniform_real_distribution<double>(-0.6, 0.6)(rng)) * width;
    frequencies[size_t(peaks[3])] = -20.0;  // a negative estimate: never narrowed
    frequencies[size_t(peaks[5])] = 0.5;    // below 1 Hz
    for (int k = 200; k < 260; ++k)
        previous[size_t(k)] = 1e4 + k;      // many turns to wrap
    const std::vector<float> phases = Noise<float>(half, 34u, -kPi, kPi);

    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPeakRegions))
        for (double ratio : {0.001, 0.5, 0.98, 1.0, 1.0293, 2.0, 3.7, 700.0})
            for (int32_t below : {INT32_MIN, 9, 200})
                for (int count : {0, 1, 3, 4, 5, 9, int(peaks.size())})
                {
                    std::vector<int32_t> from(size_t(count), -5), to(size_t(count), -5), shift(size_t(count), -5);
                    std::vector<double> offset(size_t(count), -5.0);
                    build.function(from.data(), to.data(), shift.data(), offset.data(), peaks.data(), regions.data(),
                                   count, ratio, below, frequencies.data(), phases.data(), previous.data(), half, width,
                                   perHertz, advance);
                    for (int i = 0; i < count; ++i)
                    {
                        const int p = peaks[size_t(i)];
                        const double r = p < below ? 1.0 : ratio;
                        PeakRegionResult want{};
                        const bool inside = PeakRegionReference(p, regions[size_t(i)], regions[size_t(i) + 1], r,
                                                                frequencies[size_t(p)], phases[size_t(p)], previous.data(),
                                                                half, width, perHertz, advance, want);
                        const std::string where = build.name + " ratio=" + std::to_string(ratio) + " below=" +
                                                  std::to_string(below) + " count=" + std::to_string(count) +
                                                  " peak " + std::to_string(i);
                        ASSERT_EQ(shift[size_t(i)], want.shift) << where;
                        if (!inside)
                            continue;
                        EXPECT_EQ(from[size_t(i)], want.from) << where;
                        EXPECT_EQ(to[size_t(i)], want.to) << where;
                        EXPECT_EQ(offset[size_t(i)], want.offset) << where;
                    }
                }
}

TEST(YSimdSpectralKernels, PolarToPairsAddsOrWritesEveryPair)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPolarToPairs))
        for (int n : Counts())
            for (bool accumulate : {true, false})
            {
                const std::vector<double> m = Noise<double>(size_t(n), 41u, 0.0, 50.0);
                const std::vector<double> angle = Noise<double>(size_t(n), 42u, -kPi, kPi);
                std::vector<double> c(static_cast<size_t>(n)), s(static_cast<size_t>(n));
                for (size_t k = 0; k < size_t(n); ++k)
                    c[k] = std::cos(angle[k]), s[k] = std::sin(angle[k]);
                const std::vector<float> before = Noise<float>(2 * size_t(n), 43u, -5.0, 5.0);
                std::vector<float> want = before;
                for (size_t k = 0; k < size_t(n); ++k)
                {
                    const float re = float(m[k] * c[k]), im = float(m[k] * s[k]);
                    want[2 * k] = accumulate ? want[2 * k] + re : re;
                    want[2 * k + 1] = accumulate ? want[2 * k + 1] + im : im;
                }
                Guarded<float> got(before);
                build.function(got.get(), m.data(), c.data(), s.data(), n, accumulate);
                const std::string where = build.name + " n=" + std::to_string(n) + (accumulate ? " add" : " write");
                ASSERT_TRUE(got.guardsIntact()) << where;
                EXPECT_EQ(got.body(), want) << where;
            }
}

TEST(YSimdSpectralKernels, PeakValleysAreTheFirstMinimumOfEveryGap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int n = 400;
    // Coarse values (so that minima repeat), peaks with gaps of one to twenty bins.
    std::vector<float> m = Noise<float>(n, 51u, 0.0, 5.0);
    for (auto& v : m)
        v = std::floor(v);
    std::vector<int32_t> peaks;
    for (int p = 2, gap = 1; p < n - 3; p += gap + 1, gap = gap % 20 + 1)
        peaks.push_back(p);
    // Special gaps: NaN first, NaN inside, signed zeros, all +infinity, a negative minimum last.
    const int g = int(peaks.size()) / 2;
    auto gapStart = [&](int i) { return size_t(peaks[size_t(i) - 1] + 1); };
    m[gapStart(g)] = nan;
    m[gapStart(g + 1) + 1] = nan;
    m[gapStart(g + 2)] = 0.0f, m[gapStart(g + 2) + 1] = -0.0f, m[gapStart(g + 2) + 2] = -0.0f;
    for (size_t k = gapStart(g + 3); k < size_t(peaks[size_t(g + 3)]); ++k)
        m[k] = inf;
    m[size_t(peaks.back() - 1)] = -9.0f;
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecPeakValleys))
        for (int count : {0, 1, 2, 3, 9, int(peaks.size())})
        {
            std::vector<int32_t> want(size_t(count) + 1, -3);
            for (int i = 1; i < count; ++i)
            {
                int at = peaks[size_t(i) - 1] + 1;
                for (int k = at + 1; k < peaks[size_t(i)]; ++k)
                    if (m[size_t(k)] < m[size_t(at)])
                        at = k;
                want[size_t(i)] = at;
            }
            Guarded<int32_t> got(std::vector<int32_t>(size_t(count) + 1, -3));
            build.function(got.get(), m.data(), peaks.data(), count);
            const std::string where = build.name + " count=" + std::to_string(count);
            ASSERT_TRUE(got.guardsIntact()) << where;
            EXPECT_EQ(got.body(), want) << where;
        }
}
}  // namespace simd_spectral_kernels_test
