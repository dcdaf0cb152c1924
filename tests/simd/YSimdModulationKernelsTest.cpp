// Modulation combine kernels against a plain per-element reference, every build present.
#include "simd/YSimdModulationKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace simd_modulation_kernels_test
{
namespace {


float Max(float s, float v) { return s > v ? s : v; }
float Min(float s, float v) { return s < v ? s : v; }

struct BufferCase
{
    const char* name;
    const YSimdKernelEntry<YSimdKernelTable::VecModMultiplyFunction>& entry;
    std::function<float(float v, float s, float d)> reference;
};

std::vector<float> Values(int n, float scale, float shift)
{
    std::vector<float> v(static_cast<size_t>(n) + 4, 99.0f);  // guard band after n
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::sin(float(i) * scale + shift);
    return v;
}

TEST(YSimdModulationKernels, BufferFormsMatchTheReferenceAroundTheGroupsOfEight)
{
    const BufferCase cases[] = {
        {"multiply", YSimdKernelTable::VecModMultiply, [](float v, float s, float d) { return v + (s * v - v) * d; }},
        {"add", YSimdKernelTable::VecModAdd, [](float v, float s, float d) { return v + s * d; }},
        {"subtract", YSimdKernelTable::VecModSubtract, [](float v, float s, float d) { return v - s * d; }},
        {"max", YSimdKernelTable::VecModMax, [](float v, float s, float d) { return v + (Max(s, v) - v) * d; }},
        {"min", YSimdKernelTable::VecModMin, [](float v, float s, float d) { return v + (Min(s, v) - v) * d; }},
    };
    for (const BufferCase& c : cases)
        for (const auto& build : RunnableBuilds(c.entry))
            for (int n : {0, 1, 7, 8, 9, 23})
                for (float d : {0.0f, 1.0f, 0.3f, -0.6f})
                {
                    auto v = Values(n, 0.7f, 0.1f);
                    const auto s = Values(n, 1.3f, 2.0f);
                    auto expected = v;
                    for (int i = 0; i < n; ++i)
                        expected[size_t(i)] = c.reference(v[size_t(i)], s[size_t(i)], d);
                    build.function(v.data(), s.data(), n, d);
                    for (size_t i = 0; i < v.size(); ++i)
                        ExpectSimdClose(v[i], expected[i], build.exact,
                                        std::string(c.name) + " " + build.name + " n " + std::to_string(n) + " i " +
                                            std::to_string(i));
                }
}

TEST(YSimdModulationKernels, ConstantFormsMatchTheReferenceAroundTheGroupsOfEight)
{
    struct Case
    {
        const char* name;
        const YSimdKernelEntry<YSimdKernelTable::VecModAddConstFunction>& entry;
        std::function<float(float v, float s, float d)> reference;
    };
    const Case cases[] = {
        {"add", YSimdKernelTable::VecModAddConst, [](float v, float s, float d) { return v + s * d; }},
        {"subtract", YSimdKernelTable::VecModSubtractConst, [](float v, float s, float d) { return v - s * d; }},
        {"max", YSimdKernelTable::VecModMaxConst, [](float v, float s, float d) { return v + (Max(s, v) - v) * d; }},
        {"min", YSimdKernelTable::VecModMinConst, [](float v, float s, float d) { return v + (Min(s, v) - v) * d; }},
    };
    for (const Case& c : cases)
        for (const auto& build : RunnableBuilds(c.entry))
            for (int n : {0, 7, 9, 16})
                for (float d : {0.0f, 1.0f, 0.45f, -1.0f})
                {
                    auto v = Values(n, 0.9f, 0.3f);
                    auto expected = v;
                    for (int i = 0; i < n; ++i)
                        expected[size_t(i)] = c.reference(v[size_t(i)], 0.25f, d);
                    build.function(v.data(), n, 0.25f, d);
                    for (size_t i = 0; i < v.size(); ++i)
                        ExpectSimdClose(v[i], expected[i], build.exact,
                                        std::string(c.name) + " n " + std::to_string(n) + " i " + std::to_string(i));
                }
}

TEST(YSimdModulationKernels, CharacteristicCombinations)
{
    std::vector<float> v = {0.2f, 0.7f};
    YSimdKernelTable::VecModMaxConst(v.data(), 2, 0.5f, 1.0f);
    EXPECT_EQ(v, (std::vector<float>{0.5f, 0.7f}));
    v = {0.2f, 0.7f};
    YSimdKernelTable::VecModMaxConst(v.data(), 2, 0.5f, 0.5f);
    EXPECT_NEAR(v[0], 0.35f, 1e-7f);
    EXPECT_EQ(v[1], 0.7f);

    std::vector<float> m(9, 0.8f), zero(9, 0.0f);
    YSimdKernelTable::VecModMultiply(m.data(), zero.data(), 9, 1.0f);
    for (float x : m)
        EXPECT_EQ(x, 0.0f);
    m.assign(9, 0.8f);
    YSimdKernelTable::VecModMultiply(m.data(), zero.data(), 9, 0.25f);
    for (float x : m)
        EXPECT_NEAR(x, 0.6f, 1e-7f);

    std::vector<float> same = {0.1f, -0.4f, 0.9f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f, -0.2f};
    auto w = same;
    YSimdKernelTable::VecModSubtract(w.data(), same.data(), 9, 1.0f);
    for (float x : w)
        EXPECT_EQ(x, 0.0f);
}

TEST(YSimdModulationKernels, UndecidedComparisonsKeepTheValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : {7, 9})  // single elements only, and one group plus one
    {
        std::vector<float> v(static_cast<size_t>(n), 0.4f), s(static_cast<size_t>(n), nan);
        YSimdKernelTable::VecModMax(v.data(), s.data(), n, 1.0f);
        YSimdKernelTable::VecModMin(v.data(), s.data(), n, 1.0f);
        YSimdKernelTable::VecModMaxConst(v.data(), n, nan, 1.0f);
        YSimdKernelTable::VecModMinConst(v.data(), n, nan, 1.0f);
        for (float x : v)
            EXPECT_EQ(x, 0.4f) << n;
    }
}

}  // namespace
}  // namespace simd_modulation_kernels_test
