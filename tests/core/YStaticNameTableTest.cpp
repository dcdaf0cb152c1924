#include "core/YStaticNameTable.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace static_name_table_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

// Every name is reached from the slot of its hash; the slots hold every name once.
template <int N>
std::vector<int32_t> LayoutSlots(const YStaticNameTable<N>& table)
{
    std::vector<int32_t> v;
    for (int s = 0; s < N; ++s) v.push_back(table.GetSlot(s));
    return v;
}

template <int N>
std::vector<int32_t> LayoutNexts(const YStaticNameTable<N>& table)
{
    std::vector<int32_t> v;
    for (int s = 0; s < N; ++s) v.push_back(table.GetNext(s));
    return v;
}

template <int N>
void ExpectChainsReachEveryName(YStaticNameTable<N>& table)
{
    table.Build();
    std::vector<int> seen(N, 0);
    for (int s = 0; s < N; ++s)
    {
        ASSERT_GE(table.GetSlot(s), 0);
        ASSERT_LT(table.GetSlot(s), N);
        ++seen[size_t(table.GetSlot(s))];
    }
    for (int k = 0; k < N; ++k) EXPECT_EQ(seen[size_t(k)], 1) << "name " << k;

    for (int k = 0; k < N; ++k)
    {
        const int32_t h = YKeywords::Hash(table.GetKeyword(k), table.GetHashLength());
        int slot = int(uint32_t(h) % uint32_t(N));
        int steps = 0;
        while (slot != N && table.GetSlot(slot) != k && steps++ <= N) slot = table.GetNext(slot);
        EXPECT_NE(slot, N) << table.GetKeyword(k) << " is not in its bucket's chain";
    }
}
}  // namespace

TEST(YStaticNameTable, TwoNamesLookUpWithoutCase)
{
    static const char* const kNames[] = {"Mode 1", "Mode 2"};
    YStaticNameTable<2> table(kNames);
    EXPECT_FALSE(table.IsBuilt());
    EXPECT_EQ(table.Find(YString("MODE 2")), 1);
    EXPECT_TRUE(table.IsBuilt());
    EXPECT_EQ(table.Find(YString("mode 1")), 0);
    EXPECT_EQ(table.Find(YString("Mode")), -1);
    EXPECT_EQ(table.Find(YString("Mode 12")), -1);
    EXPECT_EQ(table.Find(YString("")), -1);

    // Two names never have a chain longer than two, so the first prefix is taken at once; both
    // names start with 'm' and share slot 0's chain.
    EXPECT_EQ(table.GetHashLength(), 1);
    EXPECT_EQ(table.GetSlot(0), 0);
    EXPECT_EQ(table.GetSlot(1), 1);
    EXPECT_EQ(table.GetNext(0), 1);
    EXPECT_EQ(table.GetNext(1), 2);
}

TEST(YStaticNameTable, AccentsAndWideTextsMatch)
{
    static const char* const kNames[] = {"Low", "Mid", "High"};
    YStaticNameTable<3> table(kNames);
    EXPECT_EQ(table.Find(W(u"HIGH")), 2);
    EXPECT_EQ(table.Find(W(u"m\u00cdd")), 1);      // I with acute
    EXPECT_EQ(table.Find(W(u"\u013dow")), 0);      // L with caron: low byte differs from 'L'
    EXPECT_EQ(table.Find(W(u"Hig\u0127")), -1);    // h with stroke has no base letter
    EXPECT_EQ(table.Find(W(u"Mi")), -1);
    ExpectChainsReachEveryName(table);
}

// The prefix search: the cost of a prefix t is (empty buckets) * (longest chain); a longest chain
// below 3 is taken at once, otherwise the cheapest (cost + t / 4) wins. The expected values were
// worked out by hand from the bucket counts.
TEST(YStaticNameTable, BuildChoosesPrefixAndChains)
{
    // t = 1: every name in one bucket (cost 56). t = 2: four chains of two: taken.
    static const char* const kPairs[] = {"aa", "ab", "ac", "ad", "ae", "af", "ag", "ah"};
    YKeywordTable pairs(kPairs);
    pairs.Build();
    EXPECT_EQ(pairs.GetHashLength(), 2);
    EXPECT_EQ(LayoutSlots(pairs), (std::vector<int32_t>{1, 4, 0, 5, 3, 6, 2, 7}));
    EXPECT_EQ(LayoutNexts(pairs), (std::vector<int32_t>{3, 8, 1, 8, 7, 8, 5, 8}));
    ExpectChainsReachEveryName(pairs);
    // e with macron folds to 'e': its own low byte would hash to another bucket than "ae".
    EXPECT_EQ(pairs.Find(W(u"A\u0113")), 4);
    EXPECT_EQ(pairs.Find(W(u"a\u00e9")), 4);

    // t = 1 and t = 2 leave chains of 3 or more (candidates with values 30 and 9); t = 3 (9 + 3)
    // is no better; t = 4 (4 + 4) is better with chains of at most 2 and is taken.
    static const char* const kShapes[] = {"Sine", "Saw", "Square", "Triangle", "Noise", "Sample", "Silence"};
    YStaticNameTable<7> shapes(kShapes);
    shapes.Build();
    EXPECT_EQ(shapes.GetHashLength(), 4);
    EXPECT_EQ(LayoutSlots(shapes), (std::vector<int32_t>{0, 4, 2, 3, 5, 6, 1}));
    EXPECT_EQ(LayoutNexts(shapes), (std::vector<int32_t>{4, 7, 1, 7, 7, 7, 7}));
    ExpectChainsReachEveryName(shapes);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(shapes.Find(YString::FromCString(kShapes[k])), k);
    EXPECT_EQ(shapes.Find(YString("Sin")), -1);
    EXPECT_EQ(shapes.Find(YString("Sines")), -1);

    // Chains of 3 and more at every prefix: the cheapest candidate is kept.
    static const char* const kDuplicates[] = {"dup", "dup", "dup", "x1", "x2", "x3", "x4longer"};
    YStaticNameTable<7> duplicates(kDuplicates);
    EXPECT_EQ(duplicates.Find(YString("DUP")), 0);  // the first of equal names
    EXPECT_EQ(duplicates.Find(YString("x4LONGER")), 6);
    ExpectChainsReachEveryName(duplicates);

    // No name longer than 0: no candidate at all, so the prefix is 1.
    static const char* const kEmpty[] = {"", ""};
    YStaticNameTable<2> empty(kEmpty);
    EXPECT_EQ(empty.Find(YString("")), 0);
    EXPECT_EQ(empty.GetHashLength(), 1);
    EXPECT_EQ(empty.Find(YString("a")), -1);
}

TEST(YStaticNameTable, LargerTablesFindEveryName)
{
    static const char* const kNames[] = {"Attack", "Decay", "Sustain", "Release", "Hold", "Delay", "Depth",
                                         "Rate", "Phase", "Shape", "Sync", "Mix", "Gain", "Pan", "Width", "Drive",
                                         "Tone", "Mode"};
    YStaticNameTable<18> table(kNames);
    for (int k = 0; k < 18; ++k)
    {
        YString upper = YString::FromCString(kNames[k]);
        char16_t* d = upper.GetWriteBuffer(upper.GetLength());
        for (int i = 0; i < upper.GetLength(); ++i)
            if (d[i] >= u'a' && d[i] <= u'z') d[i] = char16_t(d[i] - 32);
        EXPECT_EQ(table.Find(upper), k) << kNames[k];
    }
    EXPECT_EQ(table.Find(YString("Dela")), -1);
    EXPECT_EQ(table.Find(YString("Gains")), -1);
    ExpectChainsReachEveryName(table);
}

TEST(YStaticNameTable, FirstLookupsFromManyThreadsBuildOnce)
{
    static const char* const kNames[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"};
    YKeywordTable table(kNames);
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 8; ++k)
                if (table.Find(YString::FromCString(kNames[(k + t) % 8])) != (k + t) % 8) ++wrong[size_t(t)];
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[size_t(t)], 0);
    ExpectChainsReachEveryName(table);
}
}  // namespace static_name_table_test
