#include "core/YAccentFolding.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace accent_folding_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }
}  // namespace

TEST(CompareNoAccent, AllFourFormsAgree)
{
    // {a, b, n, expected}; every text is Latin-1, so it has an 8-bit form as well.
    struct Case { std::u16string a, b; int32_t n; int32_t expected; } cases[] = {
        {u"\u00e9", u"e", 100, 0},
        {u"E", u"e", 100, 'E' - 'e'},
        {u"\u00c9lan", u"Elan", 100, 0},
        {u"\u00c9lan", u"elan", 100, 'E' - 'e'},
        {u"ab", u"abc", 100, -'c'},
        {u"abc", u"ab", 100, 'c'},
        {u"abc", u"abd", 2, 0},
        {u"abc", u"abd", 3, 'c' - 'd'},
        {u"x", u"y", 0, 0},
        {u"\u00df", u"s", 100, 0xdf - 's'},      // sharp s has no base letter
        {u"\u00a8", u"\u00a9", 100, -1},          // below U+00C0 nothing folds
        {u"", u"", 100, 0},
    };
    for (const auto& c : cases)
    {
        std::string na(c.a.begin(), c.a.end()), nb(c.b.begin(), c.b.end());
        const std::string label = Utf8Of(c.a) + " / " + Utf8Of(c.b);
        EXPECT_EQ(CompareNoAccentWide(c.a.c_str(), c.b.c_str(), c.n), c.expected) << label;
        EXPECT_EQ(CompareNoAccentNarrow(na.c_str(), nb.c_str(), c.n), c.expected) << label;
        EXPECT_EQ(CompareNoAccentNarrowWide(na.c_str(), c.b.c_str(), c.n), c.expected) << label;
        EXPECT_EQ(CompareNoAccentWideNarrow(c.a.c_str(), nb.c_str(), c.n), c.expected) << label;
    }
    // Beyond Latin-1: the difference of the folded units as unsigned 16-bit codes.
    EXPECT_EQ(CompareNoAccentWide(u"\u1ea5", u"a", 5), 0);
    EXPECT_EQ(CompareNoAccentWide(u"\uffff", u"a", 5), 0xffff - 'a');
}

TEST(FoldDiacritics, FoldsInPlaceAndOwnsTheText)
{
    YString s = W(u"\u00c9lan \u015c\u00df\u212b \u1ea5!");
    s.FoldDiacritics();
    EXPECT_EQ(U16(s), u"Elan S\u00df\u212b a!");

    YString literal("plain");
    literal.FoldDiacritics();
    EXPECT_EQ(literal.GetKind(), 1);
    EXPECT_EQ(U16(literal), u"plain");

    const std::u16string longText = std::u16string(70, u'\u00e8');
    YString shared = W(longText);
    YString copy(shared);
    copy.FoldDiacritics();
    EXPECT_EQ(U16(copy), std::u16string(70, u'e'));
    EXPECT_EQ(U16(shared), longText);
    EXPECT_EQ(shared.GetRefCount(), 1);
}
}  // namespace accent_folding_test
