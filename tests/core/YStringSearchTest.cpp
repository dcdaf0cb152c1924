#include "core/YStringSearch.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace string_search_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }
}  // namespace

TEST(YStringSearch, FindsAccentedAndCaseFoldedMatches)
{
    struct Case
    {
        std::u16string pattern;
        bool caseSensitive;
        std::u16string text;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {u"Cafe", false, u"Le CAF\u00c9 noir", 0, 3},
        {u"cafe", true, u"CAFE", 0, -1},
        {u"Caf\u00e9", false, u"un cafe", 0, 3},           // the pattern is accent-folded too
        {u"cafe", true, u"un caf\u00e9", 0, 3},            // accents fold even when case counts
        {u"CAFE", true, u"cafe CAF\u00c9", 0, 5},
        {u"stop", false, u"\u015ctop", 0, 0},               // S with circumflex folds to S
        {u"-", false, u"\u4e2d-", 0, 1},                    // U+4E2D is not '-' (its low byte)
        {u"noir", false, u"noir noir", 1, 5},
        {u"noir", false, u"noir noir", 5, 5},               // start at the last possible window
        {u"noir", false, u"noir noir", 6, -1},              // start beyond length - n
        {u"noir", false, u"noi", 0, -1},                    // pattern longer than the text
        {u"b", false, u"abc", -5, 1},                       // a negative start counts as 0
        {u"", false, u"abc", 2, 2},                         // an empty pattern matches at start
        {u"", false, u"abc", 3, 3},
        {u"", false, u"abc", 4, -1},
        {u"aab", false, u"aaaab", 0, 2},
    };
    for (const Case& c : cases)
    {
        const YStringSearch search(W(c.pattern), c.caseSensitive);
        EXPECT_EQ(search.Find(W(c.text), c.start), c.expected) << Utf8Of(c.pattern) << " in " << Utf8Of(c.text);
    }
}

TEST(YStringSearch, EightBitTextsAndPatterns)
{
    const YStringSearch search(YString("ABC"), false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(search.GetPattern().m_Data), size_t(search.GetPattern().m_Size)), "abc");
    EXPECT_EQ(search.Find(YString("xxAbC"), 0), 2);
    EXPECT_EQ(search.Find(YString("xxAbD"), 0), -1);
    EXPECT_EQ(YStringSearch(YString("ABC"), true).Find(YString("abcABC"), 0), 3);
}

// Sunday's shifts skip no match: every result agrees with a plain scan, over random texts made of
// a few letters in both cases, with and without accents.
TEST(YStringSearch, AgreesWithAPlainScan)
{
    const std::u16string letters = u"abAB\u00e1\u00c1\u00e9 e";
    auto fold = [](char16_t c, bool caseSensitive) {
        switch (c)
        {
        case u'\u00e1': c = u'a'; break;
        case u'\u00c1': c = u'A'; break;
        case u'\u00e9': c = u'e'; break;
        default: break;
        }
        if (!caseSensitive && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        return c;
    };
    std::mt19937 rng(4);
    for (int round = 0; round < 3000; ++round)
    {
        std::u16string text, pattern;
        const size_t textLength = rng() % 24, patternLength = 1 + rng() % 4;
        for (size_t i = 0; i < textLength; ++i) text += letters[rng() % letters.size()];
        for (size_t i = 0; i < patternLength; ++i) pattern += letters[rng() % letters.size()];
        const bool caseSensitive = rng() & 1;
        const int32_t start = int32_t(rng() % 26) - 1;

        int32_t expected = -1;
        for (int32_t at = start < 0 ? 0 : start; expected < 0 && at + int32_t(patternLength) <= int32_t(textLength); ++at)
        {
            size_t k = 0;
            while (k < patternLength && fold(text[size_t(at) + k], caseSensitive) == fold(pattern[k], caseSensitive)) ++k;
            if (k == patternLength) expected = at;
        }
        const YStringSearch search(W(pattern), caseSensitive);
        ASSERT_EQ(search.Find(W(text), start), expected)
            << Utf8Of(pattern) << " in " << Utf8Of(text) << " from " << start << (caseSensitive ? " (case)" : "");
    }
}
}  // namespace string_search_test
