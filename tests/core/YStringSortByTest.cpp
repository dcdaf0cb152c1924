// Sorting string arrays by a caller's comparison, with the natural order of whole texts.
#include "core/YStringArray.h"
#include "core/YStringCompare.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace string_sort_by_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

std::vector<std::u16string> Texts(const YStringArray& a)
{
    std::vector<std::u16string> out;
    for (const YString& s : a) out.push_back(U16(s));
    return out;
}

int Sign(int32_t v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(CompareNatural, EveryPairingOfTextKindsGivesTheSameOrder)
{
    // Each pair in 8-bit literal and UTF-16 form, in all four pairings.
    struct Case { const char* a; const char* b; int sign; } cases[] = {
        {"Track 9", "Track 10", -1},
        {"Take 007", "Take 7", 0},
        {"alpha", "ALPHA", 0},
        {"10", "10a", -1},
        {"10a", "10", 1},
        {"b", "a", 1},
        {"", "", 0},
        {"", "x", -1},
    };
    for (const Case& c : cases)
    {
        YString narrowA, narrowB;
        narrowA.SetLiteral(c.a);
        narrowB.SetLiteral(c.b);
        const std::string a8(c.a), b8(c.b);
        const YString wideA = W(std::u16string(a8.begin(), a8.end()) + u"\u00E9").Left(int32_t(a8.size()));
        const YString wideB = W(std::u16string(b8.begin(), b8.end()) + u"\u00E9").Left(int32_t(b8.size()));
        ASSERT_TRUE(narrowA.IsNarrow());
        if (!a8.empty())
        {
            ASSERT_FALSE(wideA.IsNarrow());
        }
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Sign(CompareNatural(narrowA, narrowB)), c.sign);
        EXPECT_EQ(Sign(CompareNatural(narrowA, wideB)), c.sign);
        EXPECT_EQ(Sign(CompareNatural(wideA, narrowB)), c.sign);
        EXPECT_EQ(Sign(CompareNatural(wideA, wideB)), c.sign);
    }
    // Accents fold to their base letters.
    EXPECT_EQ(CompareNatural(W(u"caf\u00E9 2"), YString("CAFE 2")), 0);
}

TEST(YStringArraySortBy, NaturalOrderPutsNumbersByValueAndKeepsEqualNamesInOrder)
{
    YStringArray names;
    for (const char16_t* n : {u"Track 10", u"track 2", u"Track 1", u"Take 7", u"TAKE 007", u"Track 2"}) names.Add(W(n));
    names.SortBy(&CompareNatural);
    const std::vector<std::u16string> expected = {u"Take 7", u"TAKE 007", u"Track 1", u"track 2", u"Track 2", u"Track 10"};
    EXPECT_EQ(Texts(names), expected);
}

TEST(YStringArraySortBy, ShortArraysAndAReversedComparison)
{
    YStringArray empty;
    empty.SortBy(&CompareNatural);
    EXPECT_EQ(empty.GetCount(), 0);

    YStringArray one;
    one.Add(YString("only"));
    one.SortBy(&CompareNatural);
    EXPECT_EQ(Texts(one), std::vector<std::u16string>{u"only"});

    YStringArray names;
    for (const char16_t* n : {u"b", u"c", u"a"}) names.Add(W(n));
    names.SortBy([](const YString& a, const YString& b) { return -a.CompareNoCase(b); });
    EXPECT_EQ(Texts(names), (std::vector<std::u16string>{u"c", u"b", u"a"}));
}

TEST(YStringArraySortBy, LargeArraysMatchAStableReferenceSortAndMoveTheTexts)
{
    // Below and above the count from which the merge buffer comes from the heap; many names
    // equal without regard to case, and long names held in shared heap blocks.
    for (int count : {1599, 1600, 2000})
    {
        std::mt19937 random{uint32_t(count)};
        std::vector<std::u16string> texts;
        YStringArray names;
        for (int i = 0; i < count; ++i)
        {
            std::u16string t = (random() % 2 ? u"File " : u"file ") + std::u16string(1, char16_t(u'a' + random() % 3));
            t += std::u16string(u" ") + char16_t(u'0' + random() % 10) + char16_t(u'0' + random() % 10);
            if (i % 7 == 0) t += std::u16string(70, u'x');  // longer than the inline room
            texts.push_back(t);
            names.Add(W(t));
        }
        std::map<const char16_t*, int32_t> heapBlocks;
        for (const YString& s : names)
            if (s.GetKind() == 2) heapBlocks[s.WideData()] = s.GetRefCount();

        std::vector<size_t> order(texts.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<YString> reference;
        for (const auto& t : texts) reference.push_back(W(t));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return CompareNatural(reference[a], reference[b]) < 0; });
        std::vector<std::u16string> expected;
        for (size_t i : order) expected.push_back(texts[i]);

        names.SortBy(&CompareNatural);
        EXPECT_EQ(Texts(names), expected) << count << " names";

        // The same heap blocks, with the same reference counts: moved, never copied.
        std::map<const char16_t*, int32_t> after;
        for (const YString& s : names)
            if (s.GetKind() == 2) after[s.WideData()] = s.GetRefCount();
        EXPECT_EQ(after, heapBlocks);
        EXPECT_FALSE(heapBlocks.empty());
    }
}
}  // namespace string_sort_by_test
