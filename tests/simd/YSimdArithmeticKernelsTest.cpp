// Clamps, scaled accumulation and two-output mixes, every build present.
#include "simd/YSimdArithmeticKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace simd_arithmetic_kernels_test
{
TEST(YSimdArithmeticKernels, ClampTakesTheUpperBoundFirst)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecClamp))
    {
        const std::vector<float> x = {-3.0f, -1.0f, 0.25f, 1.0f, 7.0f, 100.5f, -250.0f, 0.0f, 2.0f, -2.0f, 0.5f};
        std::vector<float> out(x.size(), 42.0f);
        build.function(out.data(), x.data(), int32_t(x.size()), -1.0f, 1.0f);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(out[i], std::fmin(std::fmax(x[i], -1.0f), 1.0f)) << build.name << " " << i;
        build.function(out.data(), x.data(), int32_t(x.size()), 1.0f, 0.0f);  // low above high wins
        for (float v : out) EXPECT_EQ(v, 1.0f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        build.function(out.data(), &nan, 1, -1.0f, 1.0f);
        EXPECT_EQ(out[0], 1.0f);
        out[0] = 5.0f;
        build.function(out.data(), x.data(), 0, -1.0f, 1.0f);
        EXPECT_EQ(out[0], 5.0f);
    }
}

TEST(YSimdArithmeticKernels, ScaledAndTwoOutputMixes)
{
    const std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<float> b = {2, 0.5f, -1, 3, 0, 1, 2, 4, -2, 1, 0.25f};
    const int32_t n = int32_t(a.size());
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecAddScaled))
    {
        std::vector<float> d(b);
        build.function(d.data(), a.data(), n, 0.5f);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(d[i], b[i] + a[i] * 0.5f) << i;
    }
    std::vector<float> l(a.size(), 1.0f), r(a.size(), 2.0f);
    YSimdKernelTable::VecScaleToTwo(l.data(), r.data(), a.data(), n, 3.0f);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(l[i] == a[i] * 3 && r[i] == a[i] * 3) << i;
    YSimdKernelTable::VecAddScaledToTwo(l.data(), r.data(), a.data(), n, -1.0f);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(l[i] == a[i] * 2 && r[i] == a[i] * 2) << i;
    YSimdKernelTable::VecMultiplyToTwo(l.data(), r.data(), a.data(), b.data(), n);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(l[i] == a[i] * b[i] && r[i] == a[i] * b[i]) << i;
    YSimdKernelTable::VecAddMultipliedToTwo(l.data(), r.data(), a.data(), b.data(), n);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(l[i] == 2 * a[i] * b[i] && r[i] == 2 * a[i] * b[i]) << i;
    std::vector<float> d(a.size(), 1.0f);
    YSimdKernelTable::VecMultiply3Scaled(d.data(), a.data(), b.data(), n, 0.5f);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(d[i], (a[i] * 0.5f) * b[i]) << i;
    YSimdKernelTable::VecAddMultiply3Scaled(d.data(), a.data(), b.data(), n, 0.5f);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(d[i], 2 * ((a[i] * 0.5f) * b[i])) << i;
}
}  // namespace simd_arithmetic_kernels_test
