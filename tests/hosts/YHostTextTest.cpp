#include "hosts/YHostText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace YHostTextTest
{
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

TEST(HostTextTest, AbbreviateShortensByWordsThenInitials)
{
    struct Case
    {
        const char* text;
        int32_t n;
        const char* expected;
    } cases[] = {
        {"Master Bypass", 13, "Master Bypass"},  // fits: unchanged, blank kept
        {"Master Bypass", 12, "MasterBypass"},   // words joined
        {"Master Bypass", 8, "MastBypa"},        // each word cut to 4
        {"Master Bypass", 3, "MB"},              // down to one letter a word
        {"Master Bypass", 1, "M"},               // initials cut to n
        {"time  detector\tspeed", 9, "TimDetSpe"},  // runs of blanks and tabs separate, first letters capitalised
        {"Gain", 2, "Ga"},
        {"a b c d", 2, "AB"},
        {"   ", 1, ""},
        {"Gain", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(YHostText::Abbreviate(YString::FromCString(c.text), c.n)), c.expected) << c.text << " in " << c.n;
}

TEST(HostTextTest, CopiesIntoHostBuffersNeverPastTheirRoom)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    YHostText::CopyNarrow(YString("A long parameter name"), buffer, 5);
    EXPECT_STREQ(buffer, "A lo");
    EXPECT_EQ(buffer[5], 'x') << "nothing is written past the room";

    YHostText::CopyNarrow(YString("Gain"), buffer, 8, 2);
    EXPECT_STREQ(buffer, "Ga");

    YString wide;
    wide.Append(u'\u20ac');
    wide.Append(u'1');
    YHostText::CopyNarrow(wide, buffer, 8);
    EXPECT_STREQ(buffer, "?1");

    YHostText::CopyNarrow(YString("Gain"), nullptr, 8);  // no buffer: nothing happens
    YHostText::CopyNarrow(YString("Gain"), buffer, 0);
    EXPECT_STREQ(buffer, "?1");

    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Narrow(YHostText::FromNarrow(unterminated, 3)), "abc");
}
}  // namespace YHostTextTest
