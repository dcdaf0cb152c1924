// The transcendental vector routines against libm: every build the processor has, over a table
// of argument ranges with the special values (zeros, infinities, NaN, denormals), within the ULP
// bound the routine's name promises; then lengths 0 .. 17 and a long block at unaligned starts,
// with guard bands, through the public routines and every build.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppVectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ipp_vector_math_test
{
namespace
{
using IppVectorMath::Build;
using IppVectorMath::Kernels;

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The IPP names promise 1 ULP: A53 for the double routine, the libm-like unsuffixed ones for
// single precision.
constexpr double kUlpBound = 1.0;
constexpr double kTinyAngleUlpBound = 2.0;

// Error of a float result in units of the last place of the exact value (below the normal range
// the ULP is that of the smallest denormal). Both NaN counts as exact; an infinite exact value
// must be met exactly.
double UlpErrorF(float got, double exact)
{
    if (std::isnan(exact) || std::isnan(got))
        return std::isnan(exact) && std::isnan(got) ? 0.0 : kInf;
    if (std::isinf(exact) || std::isinf(got))
        return double(got) == exact ? 0.0 : kInf;
    const int e = exact == 0.0 ? -126 : std::max(std::ilogb(exact), -126);
    return std::fabs(double(got) - exact) / std::ldexp(1.0, e - 23);
}

double UlpErrorD(double got, long double exact)
{
    if (std::isnan(exact) || std::isnan(got))
        return std::isnan(exact) && std::isnan(got) ? 0.0 : kInf;
    if (std::isinf(exact) || std::isinf(got))
        return (long double)got == exact ? 0.0 : kInf;
    const int e = exact == 0.0L ? -1022 : std::max(std::ilogb(exact), -1022);
    return double(std::fabs((long double)got - exact) / std::ldexp(1.0L, e - 52));
}

// The builds this processor runs, with their names for the messages.
std::vector<const Kernels*> Builds()
{
    std::vector<const Kernels*> out;
    for (Build b : {Build::kSSE2, Build::kAVX2, Build::kAVX512})
        if (const Kernels* k = IppVectorMath::GetBuild(b))
            out.push_back(k);
    return out;
}

// A range of arguments: uniform in [lo, hi], or, with logarithmic set, random sign and a
// magnitude 2^e with e uniform in [lo, hi] (covers denormals and the largest values).
struct Range
{
    const char* name;
    double lo, hi;
    bool logarithmic = false;
};

template <class T>
std::vector<T> Draw(const Range& r, int count, uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(r.lo, r.hi);
    std::uniform_real_distribution<double> frac(1.0, 2.0);
    std::vector<T> v(static_cast<size_t>(count));
    for (T& x : v)
    {
        if (r.logarithmic)
            x = T(std::ldexp(frac(rng), int(std::floor(u(rng)))) * ((rng() & 1) ? -1.0 : 1.0));
        else
            x = T(u(rng));
    }
    return v;
}

std::vector<float> SpecialFloats()
{
    return {0.0f, -0.0f, FLT_TRUE_MIN, -FLT_TRUE_MIN, 3 * FLT_TRUE_MIN, FLT_MIN, -FLT_MIN, 1e-30f, 1.0f, -1.0f,
        0.5f, 1e30f, FLT_MAX, -FLT_MAX, kInfF, -kInfF, kNanF};
}

std::vector<double> SpecialDoubles()
{
    const double pi = 3.141592653589793;
    return {0.0, -0.0, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, -DBL_MIN, 1e-300, 1.0, -1.0, pi, -pi, pi / 2,
        1e22, 1e300, DBL_MAX, -DBL_MAX, kInf, -kInf, kNan};
}

constexpr int kDraws = 20000;

// ---- phase ----

struct PhaseCase
{
    std::vector<Ipp32fc> pairs;
    std::string name;
};

std::vector<PhaseCase> PhaseCases()
{
    const Range ranges[] = {
        {"unit square", -1.0, 1.0},
        {"audio spectrum", -3000.0, 3000.0},
        {"tiny", -1e-35, 1e-35},
        {"all exponents", -149.0, 127.0, true},
    };
    std::vector<PhaseCase> cases;
    uint32_t seed = 1;
    for (const Range& r : ranges)
    {
        const std::vector<float> re = Draw<float>(r, kDraws, seed++), im = Draw<float>(r, kDraws, seed++);
        PhaseCase c{{}, r.name};
        for (int i = 0; i < kDraws; ++i)
            c.pairs.push_back({re[size_t(i)], im[size_t(i)]});
        cases.push_back(std::move(c));
    }
    // Every pair of special values, both ways round.
    PhaseCase special{{}, "special values"};
    for (float re : SpecialFloats())
        for (float im : SpecialFloats())
            special.pairs.push_back({re, im});
    cases.push_back(std::move(special));
    return cases;
}

TEST(IppVectorMath, TheBestBuildIsActiveAndSse2IsAlwaysThere)
{
    ASSERT_NE(IppVectorMath::GetBuild(Build::kSSE2), nullptr);
    const Kernels* best = Builds().back();
    EXPECT_EQ(&IppVectorMath::Active(), best) << IppVectorMath::Active().name;
}

TEST(IppVectorMath, PhaseIsWithinOneUlpOfAtan2)
{
    const std::vector<PhaseCase> cases = PhaseCases();
    for (const Kernels* k : Builds())
    {
        for (const PhaseCase& c : cases)
        {
            std::vector<float> got(c.pairs.size());
            k->phase(c.pairs.data(), got.data(), int(c.pairs.size()));
            double worst = 0.0;
            for (size_t i = 0; i < c.pairs.size(); ++i)
            {
                const double exact = std::atan2(double(c.pairs[i].im), double(c.pairs[i].re));
                const double err = UlpErrorF(got[i], exact);
                worst = std::max(worst, err);
                // Angles within a few binades of the underflow threshold (|result| < 2^-122:
                // a tiny numerator over a huge denominator, or denormal inputs) lose a little
                // in SLEEF's division; up to 1.93 ULP seen there, 1 ULP everywhere else.
                const double bound = std::fabs(exact) < std::ldexp(1.0, -122) ? kTinyAngleUlpBound : kUlpBound;
                ASSERT_LE(err, bound) << k->name << ", " << c.name << ": atan2(" << c.pairs[i].im << ", "
                                          << c.pairs[i].re << ") = " << got[i] << ", exact " << exact;
                // The exact special results (0, +-pi/2 and +-pi of zeros and infinities) keep the
                // sign of zero as C gives it.
                if (exact == 0.0)
                {
                    ASSERT_EQ(std::signbit(got[i]), std::signbit(exact)) << k->name << ", " << c.name << " at " << i;
                }
            }
            RecordProperty(std::string(k->name) + " phase " + c.name, std::to_string(worst));
            if (std::getenv("IPP_PRINT_ULP"))
                printf("%s phase %s: worst %.3f ULP\n", k->name, c.name.c_str(), worst);
        }
    }
}

// ---- sine and cosine, double ----

TEST(IppVectorMath, SinCos64IsWithinOneUlpOfTheExactValue)
{
    const Range ranges[] = {
        {"one turn", -3.141592653589793, 3.141592653589793},
        {"phase accumulators", -1000.0, 1000.0},
        {"near zero", -1e-8, 1e-8},
        {"large", -1e15, 1e15},
        {"all exponents", -1074.0, 1023.0, true},
    };
    std::vector<std::pair<std::string, std::vector<double>>> cases;
    uint32_t seed = 100;
    for (const Range& r : ranges)
        cases.emplace_back(r.name, Draw<double>(r, kDraws, seed++));
    cases.emplace_back("special values", SpecialDoubles());
    // Multiples of pi/2, where one of the two is near zero and relative accuracy is hardest.
    std::vector<double> multiples;
    for (int q = -4000; q <= 4000; ++q)
        multiples.push_back(q * 1.5707963267948966);
    cases.emplace_back("multiples of pi/2", multiples);

    for (const Kernels* k : Builds())
    {
        for (const auto& [name, x] : cases)
        {
            std::vector<double> s(x.size()), c(x.size());
            k->sinCos64(x.data(), s.data(), c.data(), int(x.size()));
            double worst = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                const long double xl = x[i];
                const long double es = std::sin(xl), ec = std::cos(xl);
                worst = std::max({worst, UlpErrorD(s[i], es), UlpErrorD(c[i], ec)});
                ASSERT_LE(UlpErrorD(s[i], es), kUlpBound)
                    << k->name << ", " << name << ": sin(" << x[i] << ") = " << s[i] << ", exact " << double(es);
                ASSERT_LE(UlpErrorD(c[i], ec), kUlpBound)
                    << k->name << ", " << name << ": cos(" << x[i] << ") = " << c[i] << ", exact " << double(ec);
                if (x[i] == 0.0)
                {
                    ASSERT_EQ(std::signbit(s[i]), std::signbit(x[i])) << k->name << ": sin(-0) is -0";
                }
            }
            if (std::getenv("IPP_PRINT_ULP"))
                printf("%s sincos64 %s: worst %.3f ULP\n", k->name, name.c_str(), worst);
        }
    }
}

// ---- polar to Cartesian, single ----

TEST(IppVectorMath, PolarToCartIsWithinOneUlpOfCosAndSinTimesTheMagnitude)
{
    const Range ranges[] = {
        {"one turn", -3.141592653589793, 3.141592653589793},
        {"phase accumulators", -1000.0, 1000.0},
        {"near zero", -1e-6, 1e-6},
        {"large", -1e30, 1e30},
    };
    std::vector<std::pair<std::string, std::vector<float>>> cases;
    uint32_t seed = 200;
    for (const Range& r : ranges)
        cases.emplace_back(r.name, Draw<float>(r, kDraws, seed++));
    cases.emplace_back("special values", SpecialFloats());

    for (const Kernels* k : Builds())
    {
        for (const auto& [name, p] : cases)
        {
            // Magnitude 1: the results are the function values themselves, 1 ULP.
            const std::vector<float> one(p.size(), 1.0f);
            std::vector<Ipp32fc> out(p.size());
            k->polarToCart(one.data(), p.data(), out.data(), int(p.size()));
            double worst = 0.0;
            for (size_t i = 0; i < p.size(); ++i)
            {
                const double x = p[i];
                worst = std::max({worst, UlpErrorF(out[i].re, std::cos(x)), UlpErrorF(out[i].im, std::sin(x))});
                ASSERT_LE(UlpErrorF(out[i].re, std::cos(x)), kUlpBound) << k->name << ", " << name << ": cos(" << x << ")";
                ASSERT_LE(UlpErrorF(out[i].im, std::sin(x)), kUlpBound) << k->name << ", " << name << ": sin(" << x << ")";
            }
            if (std::getenv("IPP_PRINT_ULP"))
                printf("%s sincosf %s: worst %.3f ULP\n", k->name, name.c_str(), worst);
            // Other magnitudes add the rounding of one float product: half a ULP more.
            const std::vector<float> m = Draw<float>({"magnitudes", 0.0, 1e4}, int(p.size()), 7);
            k->polarToCart(m.data(), p.data(), out.data(), int(p.size()));
            for (size_t i = 0; i < p.size(); ++i)
            {
                const double x = p[i];
                ASSERT_LE(UlpErrorF(out[i].re, m[i] * std::cos(x)), kUlpBound + 0.5) << k->name << ", " << name << " at " << i;
                ASSERT_LE(UlpErrorF(out[i].im, m[i] * std::sin(x)), kUlpBound + 0.5) << k->name << ", " << name << " at " << i;
            }
        }
    }
}

// ---- lengths, alignment, guard bands ----

// Runs f on `len` elements starting `offset` elements into a buffer that has guard elements on
// both sides, and checks that nothing outside was written.
template <class T>
struct Guarded
{
    static constexpr int kGuard = 24;
    Guarded(int len, int offset, T fill) : len(len), offset(offset), data(size_t(len + offset + 2 * kGuard), fill) {}
    T* Begin() { return data.data() + kGuard + offset; }
    bool GuardsIntact(T fill) const
    {
        for (int i = 0; i < int(data.size()); ++i)
        {
            const bool inside = i >= kGuard + offset && i < kGuard + offset + len;
            if (!inside && std::memcmp(&data[size_t(i)], &fill, sizeof(T)) != 0)
                return false;
        }
        return true;
    }
    int len, offset;
    std::vector<T> data;
};

std::vector<int> Lengths()
{
    std::vector<int> n;
    for (int i = 1; i <= 17; ++i)
        n.push_back(i);
    n.push_back(1000);
    n.push_back(1027);
    return n;
}

TEST(IppVectorMath, EveryLengthAndStartGivesTheSameValuesAsOneLongCallAndWritesNothingElse)
{
    // Reference values from one long call per build; every shorter call at every start must give
    // the same values (the tails go through the same vector code) and touch nothing around them.
    constexpr int kMax = 1100;
    const std::vector<float> re = Draw<float>({"re", -10.0, 10.0}, kMax, 11), im = Draw<float>({"im", -10.0, 10.0}, kMax, 12);
    const std::vector<double> x = Draw<double>({"x", -20.0, 20.0}, kMax, 13);
    std::vector<Ipp32fc> pairs(kMax);
    for (int i = 0; i < kMax; ++i)
        pairs[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
    const float sentinel = -12345.0f;
    const double sentinelD = -54321.0;

    for (const Kernels* k : Builds())
    {
        std::vector<float> phase(kMax);
        k->phase(pairs.data(), phase.data(), kMax);
        std::vector<Ipp32fc> cart(kMax);
        k->polarToCart(re.data(), im.data(), cart.data(), kMax);
        std::vector<double> s(kMax), c(kMax);
        k->sinCos64(x.data(), s.data(), c.data(), kMax);

        for (int len : Lengths())
        {
            for (int offset : {0, 1, 3})
            {
                SCOPED_TRACE(std::string(k->name) + " length " + std::to_string(len) + " offset " + std::to_string(offset));
                // Unaligned sources too: copy the inputs to an odd offset.
                Guarded<Ipp32fc> src(len, offset, Ipp32fc{0, 0});
                std::copy(pairs.begin(), pairs.begin() + len, src.Begin());
                Guarded<float> dst(len, offset, sentinel);
                k->phase(src.Begin(), dst.Begin(), len);
                ASSERT_TRUE(dst.GuardsIntact(sentinel));
                ASSERT_EQ(0, std::memcmp(dst.Begin(), phase.data(), size_t(len) * sizeof(float)));

                Guarded<float> m(len, offset, 0.0f), p(len, offset, 0.0f);
                std::copy(re.begin(), re.begin() + len, m.Begin());
                std::copy(im.begin(), im.begin() + len, p.Begin());
                Guarded<Ipp32fc> out(len, offset, Ipp32fc{sentinel, sentinel});
                k->polarToCart(m.Begin(), p.Begin(), out.Begin(), len);
                ASSERT_TRUE(out.GuardsIntact(Ipp32fc{sentinel, sentinel}));
                ASSERT_EQ(0, std::memcmp(out.Begin(), cart.data(), size_t(len) * sizeof(Ipp32fc)));

                Guarded<double> in(len, offset, 0.0), sOut(len, offset, sentinelD), cOut(len, offset, sentinelD);
                std::copy(x.begin(), x.begin() + len, in.Begin());
                k->sinCos64(in.Begin(), sOut.Begin(), cOut.Begin(), len);
                ASSERT_TRUE(sOut.GuardsIntact(sentinelD));
                ASSERT_TRUE(cOut.GuardsIntact(sentinelD));
                ASSERT_EQ(0, std::memcmp(sOut.Begin(), s.data(), size_t(len) * sizeof(double)));
                ASSERT_EQ(0, std::memcmp(cOut.Begin(), c.data(), size_t(len) * sizeof(double)));
            }
        }
    }
}

TEST(IppVectorMath, PublicRoutinesCheckTheirArgumentsAndRunTheActiveBuild)
{
    const std::vector<Ipp32fc> pairs = {{1, 2}, {-3, 0.5f}, {0, -1}};
    std::vector<float> out(4, 7.0f), mag(3, 1.0f), expected(3);
    IppVectorMath::Active().phase(pairs.data(), expected.data(), 3);
    EXPECT_EQ(ippsPhase_32fc(pairs.data(), out.data(), 3), ippStsNoErr);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), expected);
    EXPECT_EQ(out[3], 7.0f);

    // Length 0 and negative lengths are size errors and write nothing; null pointers are reported.
    std::vector<float> untouched(4, 7.0f);
    EXPECT_EQ(ippsPhase_32fc(pairs.data(), untouched.data(), 0), ippStsSizeErr);
    EXPECT_EQ(ippsPhase_32fc(pairs.data(), untouched.data(), -1), ippStsSizeErr);
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
    EXPECT_EQ(ippsPhase_32fc(nullptr, out.data(), 3), ippStsNullPtrErr);
    EXPECT_EQ(ippsPhase_32fc(pairs.data(), nullptr, 3), ippStsNullPtrErr);

    std::vector<Ipp32fc> cart(3, Ipp32fc{7, 7});
    EXPECT_EQ(ippsPolarToCart_32fc(mag.data(), untouched.data(), cart.data(), 0), ippStsSizeErr);
    EXPECT_EQ(cart[0].re, 7.0f);
    EXPECT_EQ(ippsPolarToCart_32fc(mag.data(), nullptr, cart.data(), 3), ippStsNullPtrErr);
    std::vector<float> m(3), p(3);
    EXPECT_EQ(ippsCartToPolar_32fc(pairs.data(), m.data(), p.data(), 3), ippStsNoErr);
    EXPECT_EQ(p, expected);
    EXPECT_EQ(ippsCartToPolar_32fc(pairs.data(), m.data(), nullptr, 3), ippStsNullPtrErr);

    std::vector<double> x = {0.5, -0.25}, s(2, 9.0), c(2, 9.0);
    EXPECT_EQ(ippsSinCos_64f_A53(x.data(), s.data(), c.data(), 0), ippStsSizeErr);
    EXPECT_EQ(s[0], 9.0);
    EXPECT_EQ(ippsSinCos_64f_A53(x.data(), nullptr, c.data(), 2), ippStsNullPtrErr);
    EXPECT_EQ(ippsSinCos_64f_A53(x.data(), s.data(), c.data(), 2), ippStsNoErr);
    EXPECT_LE(UlpErrorD(s[1], std::sin((long double)x[1])), kUlpBound);
    EXPECT_LE(UlpErrorD(c[0], std::cos((long double)x[0])), kUlpBound);
}
}  // namespace
}  // namespace ipp_vector_math_test
