#include "core/YStringArray.h"

#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace string_array_test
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

YStringArray Make(const std::vector<std::u16string>& texts)
{
    YStringArray a;
    for (const auto& t : texts) a.Add(W(t));
    return a;
}

using V = std::vector<std::u16string>;
}  // namespace

TEST(YStringArray, SplitAtSeparator)
{
    struct Case { std::u16string text; V pieces; } cases[] = {
        {u"a,b", {u"a", u"b"}},
        {u"a,", {u"a"}},
        {u",a", {u"<e>", u"a"}},
        {u"a,,b", {u"a", u"<e>", u"b"}},
        {u",", {u"<e>"}},
        {u",,", {u"<e>", u"<e>"}},
        {u"a,,", {u"a", u"<e>"}},
        {u"", {}},
        {u"abc", {u"abc"}},
        {u"Low|Mid|High", {u"Low|Mid|High"}},
    };
    for (const auto& c : cases)
    {
        YStringArray a;
        W(c.text).Split(u',', a, YString("<e>"));
        EXPECT_EQ(Texts(a), c.pieces) << Utf8Of(c.text);
    }

    // Pieces are appended to what the array holds; an 8-bit literal splits like its widening.
    YStringArray a;
    a.Add(YString("first"));
    YString("x y").Split(u' ', a, YString());
    EXPECT_EQ(Texts(a), (V{u"first", u"x", u"y"}));
}

TEST(YStringArray, SplitAtBlanks)
{
    struct Case { std::u16string text; V pieces; } cases[] = {
        {u"ab  cd", {u"ab", u"<e>", u"cd"}},
        {u" ab", {u"<e>", u"ab"}},
        {u"ab ", {u"ab"}},
        {u"ab  ", {u"ab", u"<e>"}},
        {u"ab   ", {u"ab", u"<e>", u"<e>"}},
        {u"", {}},
        {u" ", {u"<e>"}},
        {u"a\tb\nc\x01" u"d", {u"a", u"b", u"c", u"d"}},
        {u"a\u00a0b", {u"a\u00a0b"}},  // no-break space is no blank
    };
    for (const auto& c : cases)
    {
        YStringArray a;
        W(c.text).SplitAtBlanks(a, YString("<e>"));
        EXPECT_EQ(Texts(a), c.pieces) << Utf8Of(c.text);
    }
}

TEST(YStringArray, Join)
{
    YString r("stale");
    YStringArray empty;
    empty.Join(r, YString(", "));
    EXPECT_EQ(r.GetLength(), 0);
    EXPECT_EQ(r.GetKind(), 0);

    Make({u"x"}).Join(r, YString(", "));
    EXPECT_EQ(U16(r), u"x");
    Make({u"a", u"b", u"c"}).Join(r, YString(", "));
    EXPECT_EQ(U16(r), u"a, b, c");
    Make({u"", u"", u""}).Join(r, YString(" "));
    EXPECT_EQ(U16(r), u"  ");

    // Across many staging blocks, with 8-bit and wide elements mixed.
    YStringArray many;
    std::u16string expected;
    for (int i = 0; i < 400; ++i)
    {
        const std::u16string word = i % 3 ? std::u16string(size_t(i % 7), char16_t(u'a' + i % 26)) : u"\u00e9t\u00e9";
        many.Add(i % 5 == 0 ? YString("lit") : W(word));
        if (i) expected += u" - ";
        expected += i % 5 == 0 ? u"lit" : word;
    }
    many.Join(r, YString(" - "));
    EXPECT_EQ(U16(r), expected);

    // The result may be one of the elements or the separator.
    YStringArray ab = Make({u"a", u"b"});
    ab.Join(ab[1], YString("+"));
    EXPECT_EQ(Texts(ab), (V{u"a", u"a+b"}));
    YString sep("/");
    Make({u"p", u"q"}).Join(sep, sep);
    EXPECT_EQ(U16(sep), u"p/q");
}

TEST(YStringArray, Concatenate)
{
    EXPECT_EQ(U16(Make({u"Lo", u"w", u"Cut"}).Concatenate()), u"LowCut");

    YString none = YStringArray().Concatenate();
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.GetKind(), 0);

    YStringArray ones;
    std::u16string expected;
    for (int i = 0; i < 300; ++i)
    {
        const char16_t c = char16_t(i % 2 ? u'a' + i % 26 : 0x100 + i);
        ones.Add(W(std::u16string(1, c)));
        expected += c;
    }
    EXPECT_EQ(U16(ones.Concatenate()), expected);

    // Elements longer than a staging block, next to 8-bit literals.
    const std::u16string big(700, u'q');
    YStringArray mixed;
    mixed.Add(YString("head"));
    mixed.Add(W(big));
    mixed.Add(YString(""));
    mixed.Add(W(big + u"!"));
    EXPECT_EQ(U16(mixed.Concatenate()), u"head" + big + big + u"!");
}

TEST(YStringArray, SortIsStableNoCaseOrder)
{
    YStringArray a = Make({u"b", u"A", u"a", u"\u00c9"});
    a.Sort();
    EXPECT_EQ(Texts(a), (V{u"A", u"a", u"b", u"\u00c9"}));

    YStringArray one = Make({u"z"});
    one.Sort();
    EXPECT_EQ(Texts(one), (V{u"z"}));
    YStringArray none;
    none.Sort();
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(YStringArray, SortMatchesStableReferenceAtEverySize)
{
    // Texts of every storage kind; ties (case and accent variants) must keep their input order.
    static const char* const kLiterals[] = {"alpha", "Alpha", "beta", "b", "", "Zeta", "zeta"};
    std::mt19937 rng(7);
    for (int count : {2, 3, 17, 1599, 1600, 2500})
    {
        YStringArray a;
        std::vector<YString> kept;  // shares the heap texts, so their counts show any lost element
        for (int i = 0; i < count; ++i)
        {
            const int kind = int(rng() % 3);
            if (kind == 0)
            {
                YString s;
                s.SetLiteral(kLiterals[rng() % 7]);
                a.Add(s);
            }
            else
            {
                std::u16string t(size_t(kind == 1 ? rng() % 4 : 60 + rng() % 10), u'x');
                for (auto& c : t) c = u"aAbB\u00e1\u00c1cC"[rng() % 8];
                a.Add(W(t));
                if (kind == 2) kept.push_back(a[a.GetCount() - 1]);
            }
        }
        std::vector<std::pair<std::u16string, int>> reference;
        for (int i = 0; i < count; ++i) reference.push_back({U16(a[i]), i});
        std::vector<YString> copies(a.begin(), a.end());
        std::stable_sort(reference.begin(), reference.end(), [&](const auto& l, const auto& r) {
            return copies[size_t(l.second)].CompareNoCase(copies[size_t(r.second)]) < 0;
        });
        a.Sort();
        ASSERT_EQ(a.GetCount(), count);
        for (int i = 0; i < count; ++i) ASSERT_EQ(U16(a[i]), reference[size_t(i)].first) << count << " at " << i;
        copies.clear();
        for (const YString& s : kept) EXPECT_EQ(s.GetRefCount(), 2) << count;
    }
}

TEST(YStringArray, AddInsertDeleteClear)
{
    YStringArray a;
    YString& added = a.Add(YString("one"));
    EXPECT_EQ(&added, &a[0]);
    EXPECT_EQ(a.InsertAt(100, YString("three")), 1);
    EXPECT_EQ(a.InsertAt(-5, YString("zero")), 0);
    EXPECT_EQ(Texts(a), (V{u"zero", u"one", u"three"}));

    const YString shared = W(std::u16string(80, u's'));
    a.Add(shared);
    EXPECT_EQ(shared.GetRefCount(), 2);
    EXPECT_THROW(
        {
            try
            {
                a.Delete(4, false, false);
            }
            catch (const YException& e)
            {
                EXPECT_EQ(U16(e.GetMessage()), u"Index out of range.");
                throw;
            }
        },
        YException);
    EXPECT_THROW(a.Delete(-1, false, false), YException);
    EXPECT_EQ(a.GetCount(), 4);
    a.Delete(3, false, true);
    EXPECT_EQ(shared.GetRefCount(), 1);
    EXPECT_EQ(Texts(a), (V{u"zero", u"one", u"three"}));

    a.Add(shared);
    a.Clear();
    EXPECT_EQ(shared.GetRefCount(), 1);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(YStringArray, SimilarityOfWordLists)
{
    EXPECT_EQ(Make({u"Low", u"Gain"}).Similarity(Make({u"Low", u"Gain", u"Mid"})), 2147483646);
    EXPECT_EQ(Make({u"High", u"Cut"}).Similarity(Make({u"Hi", u"Shelf"})), 2);
}

TEST(YStringArray, AddLogicalDrivesAppendsTheRoot)
{
    YStringArray a;
    a.Add(YString("before"));
    a.AddLogicalDrives();
    EXPECT_EQ(Texts(a), (V{u"before", u"/"}));
}

TEST(YStringArray, SearchInsertPosition)
{
    const YStringArray a = Make({u"b", u"d", u"f", u"h", u"j"});
    struct Case { int first, last; std::u16string text; bool upper; int expected; } cases[] = {
        {1, 0, u"c", true, -1},  // empty range
        {3, 3, u"z", true, 0},   // one element: 0
        {0, 4, u"a", true, 0},   {0, 4, u"B", true, 0},  {0, 4, u"z", true, 4}, {0, 4, u"J", true, 4},
        {0, 4, u"c", true, 1},   {0, 4, u"c", false, 0}, {0, 4, u"g", true, 3}, {0, 4, u"g", false, 2},
        {0, 4, u"F", true, 2},   {0, 4, u"e", true, 2},  {1, 3, u"e", false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.SearchInsertPosition(c.first, c.last, W(c.text), c.upper), c.expected)
            << c.first << ".." << c.last << " " << Utf8Of(c.text) << " " << c.upper;
}

TEST(YSortedStringArray, InsertKeepsNoCaseOrder)
{
    YSortedStringArray small;
    small.Add(YString("a"));
    small.Add(YString("z"));
    EXPECT_EQ(small.Insert(YString("m")), 1);
    EXPECT_EQ(small.Insert(YString("M")), 1);  // before the equal element below 8
    EXPECT_EQ(small.Insert(W(u"\u00e0")), 0);
    EXPECT_EQ(Texts(small), (V{u"\u00e0", u"a", u"M", u"m", u"z"}));

    YSortedStringArray big;
    for (const char16_t* t : {u"b", u"d", u"f", u"h", u"j", u"l", u"n", u"p"}) big.Add(W(t));
    EXPECT_EQ(big.Insert(YString("P")), 8);   // not less than the last: appended behind it
    EXPECT_EQ(big.Insert(YString("a")), 0);
    EXPECT_EQ(big.Insert(YString("F")), 3);   // equal element found: goes before it
    EXPECT_EQ(big.Insert(YString("k")), 7);
    EXPECT_EQ(Texts(big), (V{u"a", u"b", u"d", u"F", u"f", u"h", u"j", u"k", u"l", u"n", u"p", u"P"}));

    // Random insertions of every size keep the array sorted, each text where it was put.
    std::mt19937 rng(11);
    YSortedStringArray s;
    for (int i = 0; i < 600; ++i)
    {
        std::u16string t;
        for (int k = int(rng() % 3) + 1; k > 0; --k) t += u"aBcD\u00e9E"[rng() % 6];
        const int32_t at = s.Insert(W(t));
        ASSERT_EQ(U16(s[at]), t);
        if (at > 0)
        {
            ASSERT_LE(s[at - 1].CompareNoCase(s[at]), 0) << i;
        }
        if (at + 1 < s.GetCount())
        {
            ASSERT_LE(s[at].CompareNoCase(s[at + 1]), 0) << i;
        }
    }
    for (int32_t i = 1; i < s.GetCount(); ++i) ASSERT_LE(s[i - 1].CompareNoCase(s[i]), 0);
}
}  // namespace string_array_test
