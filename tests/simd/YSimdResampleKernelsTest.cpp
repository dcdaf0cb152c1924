// Fixed-point position fill and cubic resampling, every build present.
#include "simd/YSimdResampleKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace simd_resample_kernels_test
{
TEST(YSimdResampleKernels, FillPositionsStopsAtTheLimit)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecFillPositionsLimited))
    {
        std::vector<int64_t> positions(8, -1);
        int32_t accepted = -7;
        const int64_t end = build.function(positions.data(), 8, 0, int64_t(1) << 31, int64_t(1) << 32, &accepted);
        EXPECT_EQ(accepted, 2) << build.name;
        EXPECT_EQ(positions[0], 0);
        EXPECT_EQ(positions[1], int64_t(1) << 31);
        EXPECT_EQ(positions[2], int64_t(1) << 32);  // written, not counted
        EXPECT_EQ(positions[3], -1);
        EXPECT_EQ(end, int64_t(3) << 31);

        const int64_t none = build.function(positions.data(), 0, 5, 1, 100, &accepted);
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(none, 5);
        build.function(positions.data(), 4, 0, 1, 100, &accepted);
        EXPECT_EQ(accepted, 4);
    }
}

TEST(YSimdResampleKernels, CubicReadsTheTableAtItsPositions)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecResampleCubic))
    {
        // One guard sample before the table, as sample buffers keep it.
        std::vector<float> memory(12);
        float* table = memory.data() + 1;
        for (int i = 0; i < 10; ++i) table[i] = float(i * i % 7) - 2.5f;
        std::vector<float> out(16, 99.0f);
        build.function(out.data(), 16, table, 8, 0.0, 1.0);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out[size_t(i)], table[i]) << build.name << " " << i;
        for (int i = 8; i < 16; ++i) EXPECT_EQ(out[size_t(i)], 0.0f) << build.name << " " << i;

        // Half-way positions on a cubic: Catmull-Rom reproduces linear ramps exactly.
        for (int i = 0; i < 11; ++i) memory[size_t(i)] = float(i - 1) * 0.5f;
        std::vector<float> half(6);
        build.function(half.data(), 6, table, 8, 1.5, 0.5);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(half[size_t(i)], 0.5 * (1.5 + 0.5 * i), 1e-6) << i;

        // Long runs pass through several position blocks without a seam.
        std::vector<float> ramp(5002);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) - 1.0f;
        std::vector<float> longOut(3000);
        build.function(longOut.data(), 3000, ramp.data() + 1, 4999, 0.0, 1.25);
        for (int i = 0; i < 3000; ++i) ASSERT_NEAR(longOut[size_t(i)], 1.25 * i, 1e-3) << i;
    }
}
}  // namespace simd_resample_kernels_test
