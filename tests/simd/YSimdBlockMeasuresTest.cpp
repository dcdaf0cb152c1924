// The block measures against their plain loops, at every length around the vector width and
// with guard values beyond the block that must stay untouched.
#include "simd/YSimdBlockMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace simd_block_measures_test
{
namespace
{
constexpr float kGuard = 12345.0f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<float> Samples(int32_t n, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const float specials[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 0.0f, -0.0f};
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) v = random() % 5 == 0 ? specials[random() % 7] : value(random);
    return x;
}
}  // namespace

TEST(YSimdBlockMeasures, MaxAbsIgnoresNaNAndEqualsThePlainLoop)
{
    std::mt19937 random(7);
    for (int32_t n = 0; n <= 37; ++n)
        for (int round = 0; round < 20; ++round)
        {
            const std::vector<float> x = Samples(n, random);
            float plain = 0.0f;
            for (float v : x) plain = std::fabs(v) > plain ? std::fabs(v) : plain;
            EXPECT_EQ(YSimdBlock::MaxAbs(x.data(), n), plain) << n;
        }
    const float allNaN[9] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    EXPECT_EQ(YSimdBlock::MaxAbs(allNaN, 9), 0.0f);
    EXPECT_EQ(YSimdBlock::MaxAbs(allNaN, -3), 0.0f);
}

TEST(YSimdBlockMeasures, ClampFiniteLimitsAndTurnsNaNIntoZero)
{
    std::mt19937 random(11);
    for (int32_t n = 0; n <= 37; ++n)
        for (int round = 0; round < 20; ++round)
        {
            const std::vector<float> x = Samples(n, random);
            std::vector<float> out(x.size() + 2, kGuard);
            std::copy(x.begin(), x.end(), out.begin() + 1);
            YSimdBlock::ClampFinite(out.data() + 1, n, 1.5f);
            EXPECT_EQ(out.front(), kGuard);
            EXPECT_EQ(out.back(), kGuard);
            for (int32_t i = 0; i < n; ++i)
            {
                const float v = x[size_t(i)];
                const float expected = std::isnan(v) ? 0.0f : std::fmin(std::fmax(v, -1.5f), 1.5f);
                EXPECT_EQ(out[size_t(i) + 1], expected) << n << " " << i << " " << v;
            }
        }
}
}  // namespace simd_block_measures_test
