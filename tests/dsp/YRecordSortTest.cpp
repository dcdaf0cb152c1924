#include "dsp/YRecordSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace record_sort_test
{
namespace {

struct Keyed
{
    double key;
    int tag;
};

std::vector<int> Tags(const std::vector<Keyed>& v)
{
    std::vector<int> t;
    for (const Keyed& k : v)
        t.push_back(k.tag);
    return t;
}

TEST(YRecordSort, KeysWithinTheToleranceKeepTheirOrder)
{
    std::vector<Keyed> near = {{3.0, 0}, {1.0 + 5e-11, 1}, {1.0, 2}, {2.0, 3}};
    SortRecordsByKey(near.data(), 4);
    EXPECT_EQ(Tags(near), (std::vector<int>{1, 2, 3, 0}));
    std::vector<Keyed> apart = {{3.0, 0}, {1.0 + 2e-10, 1}, {1.0, 2}, {2.0, 3}};
    SortRecordsByKey(apart.data(), 4);
    EXPECT_EQ(Tags(apart), (std::vector<int>{2, 1, 3, 0}));
}

TEST(YRecordSort, MagnitudeOrdersAreStable)
{
    std::vector<float> v = {-3.0f, 2.0f, 0.5f, -2.0f};
    SortByMagnitudeDescending(v.data(), 4);
    EXPECT_EQ(v, (std::vector<float>{-3.0f, 2.0f, -2.0f, 0.5f}));
    std::vector<float> w = {-3.0f, 2.0f, 0.5f, -2.0f};
    SortByMagnitudeAscending(w.data(), 4);
    EXPECT_EQ(w, (std::vector<float>{0.5f, 2.0f, -2.0f, -3.0f}));
    std::vector<float> one = {7.0f};
    SortByMagnitudeAscending(one.data(), 1);
    SortByMagnitudeAscending(nullptr, 0);
    EXPECT_EQ(one[0], 7.0f);
}

TEST(YRecordSort, ComparatorSortOnStackAndHeapMatchesAStableSort)
{
    // Order by the value modulo 100 only, so that many elements tie and stability shows.
    auto byRemainder = [](const int32_t* a, const int32_t* b) -> int32_t { return (*a % 100) - (*b % 100); };
    for (int n : {7, 1000, 60000})  // 60000 x 4 bytes lies above the stack limit
    {
        std::mt19937 rng(static_cast<uint32_t>(n));
        std::vector<int32_t> v(static_cast<size_t>(n));
        for (auto& x : v)
            x = int32_t(rng() % 100000);
        std::vector<int32_t> expected = v;
        std::stable_sort(expected.begin(), expected.end(), [](int32_t a, int32_t b) { return a % 100 < b % 100; });
        SortWithComparator(v.data(), n, byRemainder);
        EXPECT_EQ(v, expected) << n;
    }
}

TEST(YInlineRecordArray, MovesBetweenPlaceAndHeapKeepingRecords)
{
    YInlineRecordArray<Keyed> a;
    a.SetCapacity(8);
    EXPECT_FALSE(a.IsInPlace());
    for (int i = 0; i < 8; ++i)
        a.data[i] = {double(i), i};
    a.count = 3;
    a.SetCapacity(3);
    EXPECT_TRUE(a.IsInPlace());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.data[i].tag, i);
    a.SetCapacity(5);
    EXPECT_FALSE(a.IsInPlace());
    EXPECT_EQ(a.capacity, 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.data[i].tag, i);
    a.SetCapacity(12);  // heap to a larger heap block
    EXPECT_EQ(a.data[2].tag, 2);
    a.SetCapacity(0);
    EXPECT_EQ(a.data, nullptr);
    a.SetCapacity(0);
}

}  // namespace
}  // namespace record_sort_test
