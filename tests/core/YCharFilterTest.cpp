#include "core/YCharFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace char_filter_test
{
namespace
{
// The characters of 0..0xFFFF that the filter accepts.
std::u16string Accepted(const YCharFilter& filter)
{
    std::u16string out;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
        if (filter.IsValid(char16_t(c))) out += char16_t(c);
    return out;
}
}  // namespace

TEST(YCharFilter, EachFilterAcceptsExactlyItsCharacters)
{
    EXPECT_EQ(Accepted(g_YAnyTextFilter).size(), 0x10000u);
    EXPECT_EQ(Accepted(g_YAlphanumericFilter), u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Accepted(g_YIntegerFilter), u"-0123456789");
    EXPECT_EQ(Accepted(g_YFloatFilter), u",-.0123456789");
}

TEST(YCharFilter, Kinds)
{
    EXPECT_EQ(g_YAnyTextFilter.GetKind(), 23);
    EXPECT_EQ(g_YAlphanumericFilter.GetKind(), 3);
    EXPECT_EQ(g_YIntegerFilter.GetKind(), 2);
    EXPECT_EQ(g_YFloatFilter.GetKind(), 6);
}

TEST(YCharFilter, TypedTextThroughAFilter)
{
    struct Case
    {
        const YCharFilter* filter;
        std::u16string typed;
        std::u16string kept;
    };
    const Case cases[] = {
        // The integer filter takes "-" anywhere; the value parser judges the whole text later.
        {&g_YIntegerFilter, u"1-2--3", u"1-2--3"},
        {&g_YIntegerFilter, u"+12.5e3", u"1253"},
        // Either decimal separator; no plus sign, no exponent.
        {&g_YFloatFilter, u"+1,5e-3 .25", u"1,5-3.25"},
        // ASCII only: no accented letters, blanks or underscore.
        {&g_YAlphanumericFilter, u"Ré_mix 2!", u"Rmix2"},
        {&g_YAnyTextFilter, u"Ré_mix 2!\t\u4E2D", u"Ré_mix 2!\t\u4E2D"},
    };
    for (const Case& c : cases)
    {
        std::u16string kept;
        for (char16_t ch : c.typed)
            if (c.filter->IsValid(ch)) kept += ch;
        EXPECT_EQ(kept, c.kept);
    }
}
}  // namespace char_filter_test
