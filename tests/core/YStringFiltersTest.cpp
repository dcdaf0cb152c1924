#include "core/YString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace string_filters_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

struct FilterCase
{
    const char* name;
    std::function<void(YString&)> apply;
    std::u16string in;
    std::u16string out;
};
}  // namespace

TEST(YStringFilters, Table)
{
    const FilterCase cases[] = {
        {"TrimLeft", [](YString& s) { s.TrimLeft(); }, u"\t  ab c ", u"ab c "},
        {"TrimRight", [](YString& s) { s.TrimRight(); }, u"\t  ab c ", u"\t  ab c"},
        {"TrimLeft blanks only", [](YString& s) { s.TrimLeft(); }, u"   ", u""},
        {"TrimRight blanks only", [](YString& s) { s.TrimRight(); }, u"   ", u""},
        {"TrimLeft control chars are blanks", [](YString& s) { s.TrimLeft(); }, u"\x01\x1f x", u"x"},
        {"TrimLeft nbsp is no blank", [](YString& s) { s.TrimLeft(); }, u"\u00a0x", u"\u00a0x"},
        {"TrimRight U+2003 is no blank", [](YString& s) { s.TrimRight(); }, u"x\u2003", u"x\u2003"},
        {"TrimLeft empty", [](YString& s) { s.TrimLeft(); }, u"", u""},
        {"RemoveBlanks", [](YString& s) { s.RemoveBlanks(); }, u" a b\tc\r\n", u"abc"},
        {"RemoveBlanks keeps nbsp", [](YString& s) { s.RemoveBlanks(); }, u"a\u00a0b", u"a\u00a0b"},
        {"RemoveControlCharacters", [](YString& s) { s.RemoveControlCharacters(); }, u"a\tb\r\nc\x01", u"a\tb\nc"},
        {"RemoveControlCharacters keeps space and DEL",
         [](YString& s) { s.RemoveControlCharacters(); }, u"\x08 a\x0b\x0c\x7f\x1f", u" a\x7f"},
        {"KeepAlphanumeric", [](YString& s) { s.KeepAlphanumeric(); }, u"R\u00e9-mix 2!", u"Rmix2"},
        {"KeepAlphanumeric edges of ranges",
         [](YString& s) { s.KeepAlphanumeric(); }, u"@AZ[`az{/09:", u"AZaz09"},
        {"KeepAlphanumeric fullwidth digit", [](YString& s) { s.KeepAlphanumeric(); }, u"\uff11x", u"x"},
        {"TrimLeftBlanksAndDigits", [](YString& s) { s.TrimLeftBlanksAndDigits(); }, u"01 Lead", u"Lead"},
        {"TrimLeftBlanksAndDigits inner digits stay",
         [](YString& s) { s.TrimLeftBlanksAndDigits(); }, u" 3 Lead 2", u"Lead 2"},
        {"TrimRightBlanksAndDigits", [](YString& s) { s.TrimRightBlanksAndDigits(); }, u"Gain 2", u"Gain"},
        {"TrimRightBlanksAndDigits all", [](YString& s) { s.TrimRightBlanksAndDigits(); }, u"2024", u""},
        {"TrimLeftBlanksAndDigits all", [](YString& s) { s.TrimLeftBlanksAndDigits(); }, u"1 2\t3", u""},
    };
    for (const auto& c : cases)
    {
        YString s = W(c.in);
        c.apply(s);
        EXPECT_EQ(U16(s), c.out) << c.name;
        EXPECT_EQ(s.GetLength(), int32_t(c.out.size())) << c.name;
        EXPECT_NE(s.GetKind(), 0) << c.name;
        EXPECT_EQ(s.WideData()[s.GetLength()], 0) << c.name << ": terminator";
    }
}

TEST(YStringFilters, LiteralBecomesWideEvenWhenNothingIsRemoved)
{
    YString s("abc");
    ASSERT_EQ(s.GetKind(), 0);
    s.RemoveBlanks();
    EXPECT_EQ(s.GetKind(), 1);
    EXPECT_EQ(U16(s), u"abc");

    YString t("x");
    t.TrimLeft();
    EXPECT_EQ(t.GetKind(), 1);

    YString empty;
    empty.TrimRight();
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_NE(empty.GetKind(), 0);
}

TEST(YStringFilters, SharedBlockGetsItsOwnCopy)
{
    const std::u16string text(100, u'x');
    YString a = W(text + u"  ");
    YString b(a);
    ASSERT_EQ(a.GetRefCount(), 2);

    b.TrimRight();
    EXPECT_EQ(U16(b), text);
    EXPECT_EQ(U16(a), text + u"  ");
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);

    // Nothing to remove still unshares.
    YString c(b);
    ASSERT_EQ(b.GetRefCount(), 2);
    c.RemoveControlCharacters();
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_NE(b.WideData(), c.WideData());
}

TEST(YStringFilters, LongTextFiltersInPlace)
{
    std::u16string in, out;
    for (int i = 0; i < 500; ++i)
    {
        in += char16_t(u'a' + i % 26);
        out += char16_t(u'a' + i % 26);
        in += u' ';
    }
    YString s = W(in);
    s.RemoveBlanks();
    EXPECT_EQ(U16(s), out);
}

TEST(YStringFilters, KeepIfPassesEveryCharacterInOrder)
{
    struct VowelsOnly : YCharPredicate
    {
        std::u16string seen;
        bool Keep(const char16_t& c) override
        {
            seen += c;
            return std::u16string(u"aeiouAEIOU").find(c) != std::u16string::npos;
        }
    } vowels;
    YString s("Education");
    s.KeepIf(vowels);
    EXPECT_EQ(U16(s), u"Euaio");
    EXPECT_EQ(vowels.seen, u"Education");
}
}  // namespace string_filters_test
