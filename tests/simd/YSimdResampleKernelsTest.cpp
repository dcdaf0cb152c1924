// Fixed-point position fill and cubic resampling, every build present.
#include "simd/YSimdResampleKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

TEST(YSimdResampleKernels, CubicNeverReadsOutsideATableAtTheStartOfItsBlock)
{
    // The table is its own heap block, so the address sanitizer sees any read before index 0 or
    // past the end. At position 0 the first sample stands in for the missing one before it.
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecResampleCubic))
    {
        constexpr int kLength = 10;
        std::unique_ptr<float[]> table(new float[kLength]);
        for (int i = 0; i < kLength; ++i) table[size_t(i)] = float(i) * 0.25f + 1.0f;
        std::vector<float> out(40, 99.0f);
        build.function(out.data(), 40, table.get(), kLength - 2, 0.0, 0.25);
        EXPECT_EQ(out[0], table[0]) << build.name;
        // Between 0 and 1 the edge stands in for table[-1]: a linear ramp with a flat start.
        const float c = table[0], d = table[0], b = table[1], a = table[2];
        const float t = 0.5f;
        const float expected =
            d + t * ((b - c) * 0.5f + t * (2.0f * b + c - 2.5f * d - a * 0.5f + t * ((a - c) * 0.5f + 1.5f * (d - b))));
        EXPECT_NEAR(out[2], expected, 1e-6f);
        EXPECT_EQ(out[4], table[1]);
    }
}

TEST(YSimdResampleKernels, ComplexExpAndSpectralTilt)
{
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecComplexExp))
    {
        const float source[4] = {0.0f, float(std::acos(0.0)), std::log(2.0f), 0.0f};
        float out[4];
        build.function(out, source, 2);
        EXPECT_NEAR(out[0], 0.0f, 1e-7) << build.name;
        EXPECT_NEAR(out[1], 1.0f, 1e-7);
        EXPECT_NEAR(out[2], 2.0f, 1e-6);
        EXPECT_EQ(out[3], 0.0f);
        float inPlace[2] = {1.0f, 0.0f};
        build.function(inPlace, inPlace, 1);
        EXPECT_NEAR(inPlace[0], std::exp(1.0f), 1e-6);
    }
    for (const auto& build : RunnableBuilds(YSimdKernelTable::VecSpectralTilt))
    {
        // 1024 bins of a 2048-point transform at 40960 Hz: bin i lies at 20 i Hz, so f_i = i.
        std::vector<float> bins(3000, 1.0f), out(3000, 0.0f);
        build.function(out.data(), bins.data(), 1024, 6.0, 40960.0 * 1024 / 1024);
        EXPECT_EQ(out[0], 1.0f) << build.name;
        EXPECT_EQ(out[1], 1.0f) << "20 Hz and below stay flat";
        EXPECT_NEAR(out[2], std::pow(2.0, 6.0 * 0.16609640474436813), 1e-5) << "40 Hz is +6 dB";
        EXPECT_NEAR(20.0 * std::log10(out[2]), 6.0, 1e-5);
        EXPECT_NEAR(out[1000], std::pow(1000.0, 6.0 * 0.16609640474436813), 1e-2 * out[1000]);
        // More than one stack block of frequencies, in place.
        build.function(bins.data(), bins.data(), 3000, -3.0, 40960.0 * 3000 / 1024);
        EXPECT_NEAR(bins[2999], std::pow(2999.0, -3.0 * 0.16609640474436813), 1e-6);
    }
}
}  // namespace simd_resample_kernels_test

