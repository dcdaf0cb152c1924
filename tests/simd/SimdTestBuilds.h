// Runs a kernel test once per build that exists and that this processor can run (the table
// entry settles on one of them; YSimdKernelTableTest checks which).
#pragma once

#include "simd/YSimdKernelTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

template <class Pointer>
struct SimdBuildUnderTest
{
    std::string name;
    Pointer function;
    bool exact;  // the SSE2-level build follows the reference's order of operations exactly
};

template <class Entry>
auto RunnableBuilds(const Entry& entry)
{
    using Pointer = decltype(entry.GetBuild(YSimdBuild::kSSE2));
    std::vector<SimdBuildUnderTest<Pointer>> builds;
    const int32_t level = DetectInstructionSetLevel();
    if (auto p = entry.GetBuild(YSimdBuild::kSSE2))
        builds.push_back({"SSE2", p, true});
    if (auto p = entry.GetBuild(YSimdBuild::kAVX2); p && level >= 8)
        builds.push_back({"AVX2", p, false});
    if (auto p = entry.GetBuild(YSimdBuild::kAVX512); p && level >= 9)
        builds.push_back({"AVX-512", p, false});
    return builds;
}

// The element counts of the kernel tests: 0 to 9 (no group, one group and the rest of every
// length) and a long run of many groups with a rest.
inline std::vector<int32_t> SimdTestCounts()
{
    std::vector<int32_t> counts;
    for (int32_t n = 0; n <= 9; ++n) counts.push_back(n);
    counts.push_back(1003);
    return counts;
}

// n values at `offset` after a guard band of guard values, followed by another guard band: a
// kernel that writes outside its n elements shows in GuardsIntact.
template <class T>
struct SimdGuardedBuffer
{
    static constexpr int32_t kPad = 8;
    static constexpr T kGuard = T(-12345.0);

    std::vector<T> storage;
    int32_t offset, n;

    SimdGuardedBuffer(int32_t n_, int32_t offset_)
        : storage(static_cast<size_t>(n_ + 2 * kPad + offset_), kGuard), offset(offset_), n(n_)
    {
    }
    T* data() { return storage.data() + kPad + offset; }
    T operator[](int32_t i) const { return storage[size_t(kPad + offset + i)]; }
    std::vector<T> values() const
    {
        return std::vector<T>(storage.begin() + kPad + offset, storage.begin() + kPad + offset + n);
    }
    bool GuardsIntact() const
    {
        for (int32_t i = 0; i < kPad + offset; ++i)
            if (storage[size_t(i)] != kGuard) return false;
        for (size_t i = size_t(kPad + offset + n); i < storage.size(); ++i)
            if (storage[i] != kGuard) return false;
        return true;
    }
};

// Equal for the exact build; within the last-place differences that fused multiply-adds and
// wider groups allow otherwise.
inline void ExpectSimdClose(float got, float want, bool exact, const std::string& where)
{
    if (exact)
        EXPECT_EQ(got, want) << where;
    else
        EXPECT_NEAR(got, want, 1e-5f * std::fmax(1.0f, std::fabs(want))) << where;
}

inline void ExpectSimdClose(const std::vector<float>& got, const std::vector<float>& want, bool exact,
                            const std::string& where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
        ExpectSimdClose(got[i], want[i], exact, where + " [" + std::to_string(i) + "]");
}
