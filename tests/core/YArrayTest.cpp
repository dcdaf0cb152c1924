#include "core/YArray.h"
#include "core/YDoubleArray.h"
#include "core/YException.h"
#include "core/YMergeSort.h"
#include "core/YObjectArray.h"
#include "core/YString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace array_test
{
namespace
{
// Counts live instances, so that tests see every element released exactly once.
struct Tracked
{
    static inline int live = 0;
    static inline int copies = 0;
    int value;
    explicit Tracked(int v = 0) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live, ++copies; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};

template <class Array>
std::vector<int> Values(const Array& a)
{
    std::vector<int> out;
    for (int32_t i = 0; i < a.GetCount(); ++i) out.push_back(int(a[i]));
    return out;
}

YString Long(const std::string& tag)
{
    std::string s = tag + std::string(70, '.');  // beyond the inline room: a shared heap block
    return YString::FromCString(s.c_str());
}

template <class Array>
void ExpectDeleteThrows(Array& a, int32_t index)
{
    const int32_t count = a.GetCount(), capacity = a.GetCapacity();
    const auto* data = a.GetData();
    try
    {
        a.Delete(index, false, true);
        FAIL() << "no exception for index " << index;
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Index out of range.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(a.GetCount(), count);
    EXPECT_EQ(a.GetCapacity(), capacity);
    EXPECT_EQ(a.GetData(), data);
}
}  // namespace

TEST(YArray, GrowthFollowsInlineRoomThenPowersOfTwo)
{
    auto run = [](auto array, const std::vector<int>& expected) {
        std::vector<int> seen;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            array.Append(int(i));
            seen.push_back(array.GetCapacity());
        }
        return seen;
    };
    EXPECT_EQ(run(YArrayT<int>(), {1, 2, 4, 4, 8, 8, 8, 8, 16}), (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(run(YArrayT<int, 4>(), {0, 0, 0, 0, 0, 0, 0, 0, 0}), (std::vector<int>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(run(YArrayT<int, 2>(), {0, 0, 0, 0, 0}), (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(run(YArrayT<int, 1, true>(), {0, 0, 0}), (std::vector<int>{1, 2, 4}));
}

TEST(YArray, InlineRoomAndHeapBlock)
{
    YArrayT<int64_t, 4> a;
    EXPECT_EQ(a.GetData(), nullptr);
    for (int i = 0; i < 4; ++i) a.Append(i);
    const int64_t* room = a.GetData();
    EXPECT_TRUE(a.IsInline());
    EXPECT_GE(reinterpret_cast<const char*>(room), reinterpret_cast<const char*>(&a));
    EXPECT_LT(reinterpret_cast<const char*>(room), reinterpret_cast<const char*>(&a + 1));

    a.Append(4);  // the fifth entry moves everything to a heap block of 8
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_NE(a.GetData(), room);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4}));

    a.Delete(0, false, true);  // back to 4 with shrink: into the inline room, block freed
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_EQ(a.GetData(), room);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 4}));
}

TEST(YArray, ShrinkingDeletes)
{
    struct Case { int fill; int capacity; int deleteTo; int expected; } cases[] = {
        {9, 16, 8, 8},   // 9 -> 8 in a block of 16: 8
        {6, 8, 5, 8},    // 6 -> 5 in a block of 8 keeps 8
        {3, 4, 2, 2},    // counts up to 2 keep exactly their count
        {17, 32, 9, 16}, // power of two not below the count
        {2, 2, 0, 0},    // empty: storage freed
    };
    for (auto c : cases)
    {
        YArrayT<int> a;
        for (int i = 0; i < c.fill; ++i) a.Append(i);
        ASSERT_EQ(a.GetCapacity(), c.capacity) << c.fill;
        while (a.GetCount() > c.deleteTo) a.Delete(a.GetCount() - 1, false, true);
        // Each step shrinks at most to its own target, so check the last step's rule.
        EXPECT_EQ(a.GetCapacity(), c.expected) << c.fill << " -> " << c.deleteTo;
        if (c.deleteTo == 0)
        {
            EXPECT_EQ(a.GetData(), nullptr);
        }
    }

    YArrayT<int> plain;  // without shrink the capacity stays
    for (int i = 0; i < 9; ++i) plain.Append(i);
    while (plain.GetCount()) plain.Delete(0);
    EXPECT_EQ(plain.GetCapacity(), 16);
}

TEST(YArray, DeleteOutOfRangeThrowsAndChangesNothing)
{
    YArrayT<int> a;
    ExpectDeleteThrows(a, 0);
    for (int i = 0; i < 3; ++i) a.Append(i * 10);
    ExpectDeleteThrows(a, 3);
    ExpectDeleteThrows(a, -1);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20}));

    YArrayT<YString, 4> s;
    s.Append(Long("x"));
    ExpectDeleteThrows(s, 1);
    EXPECT_EQ(s[0].GetRefCount(), 1);
}

TEST(YArray, InsertAtClampsItsIndex)
{
    YArrayT<int> a;
    for (int i = 0; i < 3; ++i) a.Append(i);
    EXPECT_EQ(a.InsertAt(100, 7), 3);
    EXPECT_EQ(a.InsertAt(-5, 9), 0);
    EXPECT_EQ(a.InsertAt(2, 5), 2);
    EXPECT_EQ(Values(a), (std::vector<int>{9, 0, 5, 1, 2, 7}));
}

TEST(YArray, ElementsAreRelocatedNotCopied)
{
    Tracked::live = Tracked::copies = 0;
    {
        YArrayT<Tracked, 2> a;
        for (int i = 0; i < 40; ++i) a.InsertAt(i % 3 == 0 ? 0 : a.GetCount(), Tracked(i));
        EXPECT_EQ(Tracked::copies, 40);  // one copy per insertion, none when the storage moves
        EXPECT_EQ(Tracked::live, 40);
        for (int i = 0; i < 30; ++i) a.Delete(i % a.GetCount(), false, true);
        EXPECT_EQ(Tracked::live, 10);
        EXPECT_EQ(Tracked::copies, 40);
        Tracked taken = a[0];  // keep: the element is not released
        const int before = Tracked::live;
        a[0].~Tracked();
        a.Delete(0, true, false);
        EXPECT_EQ(Tracked::live, before - 1);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(YArray, StringElementsKeepTheirTexts)
{
    YString shared = Long("shared");
    {
        YArrayT<YString> a;
        for (int i = 0; i < 20; ++i)
        {
            a.Append(i % 2 ? shared : YString::FromCString(std::to_string(i).c_str()));
            a.InsertAt(0, YString("literal"));
        }
        EXPECT_EQ(shared.GetRefCount(), 11);
        for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(Utf8(a[i]), "literal");
        EXPECT_EQ(Utf8(a[20]), "0");
        EXPECT_TRUE(a[21] == shared);
        EXPECT_EQ(Utf8(a[38]), "18");
        a.Delete(21, false, true);  // releases one reference
        EXPECT_EQ(shared.GetRefCount(), 10);

        // An element appended from the array itself while the storage must grow.
        YArrayT<YString> b;
        b.Append(Long("self"));
        b.Append(b[0]);
        b.Append(b[1]);  // capacity 2 -> 4: the source moves during the append
        EXPECT_EQ(b.GetCount(), 3);
        EXPECT_TRUE(b[2] == b[0]);
        EXPECT_EQ(b[0].GetRefCount(), 3);
    }
    EXPECT_EQ(shared.GetRefCount(), 1);
}

TEST(YArray, ArraysOfInlineArraysAreReaimedWhenTheyMove)
{
    YArrayT<YArrayT<int, 4>> buckets;
    for (int b = 0; b < 40; ++b)
    {
        buckets.Append(YArrayT<int, 4>());
        for (int i = 0; i <= b % 6; ++i) buckets[b].Append(b * 100 + i);
        buckets.InsertAt(0, buckets[b]);  // copies and shifts every bucket
        buckets.Delete(0);
    }
    for (int b = 0; b < 40; ++b)
    {
        const auto& bucket = buckets[b];
        ASSERT_EQ(bucket.GetCount(), b % 6 + 1) << b;
        if (bucket.IsInline())
        {
            const char* d = reinterpret_cast<const char*>(bucket.GetData());
            EXPECT_GE(d, reinterpret_cast<const char*>(&bucket)) << b;
            EXPECT_LT(d, reinterpret_cast<const char*>(&bucket + 1)) << b;
        }
        for (int i = 0; i <= b % 6; ++i) EXPECT_EQ(bucket[i], b * 100 + i);
    }
}

TEST(YArray, AlignedStorageIs32ByteAligned)
{
    YArrayT<double, 0, true> a;
    YAlignedInlineArray8T<float*> b;
    for (int i = 0; i < 300; ++i)
    {
        a.Append(i);
        b.Append(nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 32, 0u) << i;
        if (!b.IsInline())
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetData()) % 32, 0u) << i;
        }
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(a[i], double(i));
    while (a.GetCount() > 3) a.Delete(1, false, true);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 32, 0u);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[2], 299.0);
}

TEST(YArray, CopyAndMove)
{
    YArrayT<YString, 4> small;
    small.Append(Long("a"));
    small.Append(YString("b"));
    YArrayT<YString, 4> copy(small);
    EXPECT_EQ(small[0].GetRefCount(), 2);
    YArrayT<YString, 4> moved(std::move(copy));
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(moved.GetCount(), 2);
    EXPECT_TRUE(moved.IsInline());
    EXPECT_GE(reinterpret_cast<const char*>(moved.GetData()), reinterpret_cast<const char*>(&moved));
    EXPECT_EQ(Utf8(moved[1]), "b");

    YArrayT<YString, 4> big;
    for (int i = 0; i < 9; ++i) big.Append(YString::FromCString(std::to_string(i).c_str()));
    moved = big;
    EXPECT_EQ(small[0].GetRefCount(), 1);
    EXPECT_EQ(moved.GetCount(), 9);
    EXPECT_EQ(Utf8(moved[8]), "8");
    YArrayT<YString, 4>& alias = moved;
    moved = alias;
    EXPECT_EQ(moved.GetCount(), 9);
}

TEST(YArray, ClearReleasesAndOptionallyFrees)
{
    Tracked::live = 0;
    YArrayT<Tracked, 2> a;
    for (int i = 0; i < 5; ++i) a.Append(Tracked(i));
    a.Clear(false, false);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.Append(Tracked(1));
    a.Clear(false, true);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

namespace
{
struct Owned
{
    static inline int destroyed = 0;
    virtual ~Owned() { ++destroyed; }
};
struct DerivedOwned : Owned
{
    static inline int derivedDestroyed = 0;
    ~DerivedOwned() override { ++derivedDestroyed; }
};
}  // namespace

TEST(YObjectArray, OwnsItsObjects)
{
    Owned::destroyed = DerivedOwned::derivedDestroyed = 0;
    Owned* detached = nullptr;
    {
        YObjectArrayT<Owned> a;
        for (int i = 0; i < 6; ++i) a.Append(i % 2 ? new DerivedOwned : new Owned);
        a.RemoveAt(1, false, true);
        EXPECT_EQ(Owned::destroyed, 1);
        EXPECT_EQ(DerivedOwned::derivedDestroyed, 1);  // through the virtual destructor
        detached = a[0];
        a.RemoveAt(0, true, false);
        EXPECT_EQ(Owned::destroyed, 1);
        EXPECT_EQ(a.GetCount(), 4);

        try
        {
            a.RemoveAt(4, false, false);
            FAIL();
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Index out of range.");
        }
        EXPECT_EQ(a.GetCount(), 4);
        EXPECT_EQ(Owned::destroyed, 1);
    }
    EXPECT_EQ(Owned::destroyed, 5);
    delete detached;
}

TEST(YDoubleArray, MergeSortIsStableWithinTolerance)
{
    YDoubleArray a;
    for (double v : {3.0, 1.0 + 3e-11, 2.0, 1.0, 1.0 - 3e-11, 0.5}) a.Append(v);
    a.MergeSort();
    ASSERT_EQ(a.GetCount(), 6);
    // The three values around 1.0 are closer than 1e-10 to their neighbours: input order stays.
    EXPECT_EQ(a[0], 0.5);
    EXPECT_EQ(a[1], 1.0 + 3e-11);
    EXPECT_EQ(a[2], 1.0);
    EXPECT_EQ(a[3], 1.0 - 3e-11);
    EXPECT_EQ(a[4], 2.0);
    EXPECT_EQ(a[5], 3.0);
}

TEST(YDoubleArray, MergeSortMatchesStandardSortAtEverySize)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    // Small stack block, large stack block, and heap scratch from 25,600 elements on.
    for (int n : {0, 1, 2, 3, 17, 511, 512, 513, 4000, 25599, 25600, 40000})
    {
        YDoubleArray a;
        std::vector<double> expected;
        for (int i = 0; i < n; ++i)
        {
            const double v = std::round(value(rng) * 4) / 4;  // many exact ties
            a.Append(v);
            expected.push_back(v);
        }
        std::stable_sort(expected.begin(), expected.end());
        a.MergeSort();
        ASSERT_EQ(a.GetCount(), n);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), a.GetData())) << n;
    }
}

TEST(YMergeSort, StringsMoveAsRawBytesAndTiesKeepTheirOrder)
{
    std::mt19937 rng(11);
    const char* words[] = {"b", "A", "a", "alpha", "Beta", "beta", "\xC9t\xE9", "ete", "z"};
    for (int n : {4, 40, 2000})
    {
        YArrayT<YString> a;
        std::vector<std::pair<std::u16string, int>> expected;
        for (int i = 0; i < n; ++i)
        {
            std::string w = words[rng() % 9];
            if (rng() % 4 == 0) w += std::string(70, 'x');  // some heap texts among inline ones
            YString s = YString::FromCString(w.c_str());
            a.Append(s);
            expected.push_back({U16(s), i});
        }
        std::vector<YString> order(a.begin(), a.end());
        std::stable_sort(order.begin(), order.end(),
                         [](const YString& l, const YString& r) { return l.CompareNoCase(r) < 0; });
        YMergeSortT(a.GetData(), a.GetCount(), 1600,
                    [](const YString& l, const YString& r) { return l.CompareNoCase(r) > 0; });
        for (int i = 0; i < n; ++i) ASSERT_TRUE(a[i] == order[size_t(i)]) << n << " at " << i;
    }
}
}  // namespace array_test
