#include "core/YDateTime.h"
#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace date_time_test
{
namespace
{
YDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0)
{
    YDateTime t;
    t.m_Year = int16_t(y);
    t.m_Month = uint8_t(mo);
    t.m_Day = int8_t(d);
    t.m_Hour = int8_t(h);
    t.m_Minute = int8_t(mi);
    t.m_Second = int8_t(s);
    t.m_Microsecond = us;
    return t;
}

std::string Fields(const YDateTime& t)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", t.m_Year, t.m_Month, t.m_Day, t.m_Hour, t.m_Minute,
                  t.m_Second, t.m_Microsecond);
    return text;
}

YDateTime Parsed(const char* text)
{
    YDateTime t;
    t.Parse(YString::FromCString(text));
    return t;
}
}  // namespace

TEST(YDateTime, Texts)
{
    const YDateTime t = Make(2024, 3, 7, 12, 5, 9, 7);
    EXPECT_EQ(Utf8(t.DateToText()), "2024-03-07");
    EXPECT_EQ(Utf8(t.TimeToText(false)), "12:05:09");
    EXPECT_EQ(Utf8(t.TimeToText(true)), "12:05:09.7");
    EXPECT_EQ(Utf8(t.ToText()), "2024-03-07 12:05:09");
    EXPECT_EQ(Utf8(Make(7, 1, 2).DateToText()), "0007-01-02");

    YDateTime back;
    back.ParseTime(Make(1980, 1, 1, 0, 0, 0, 7).TimeToText(true));
    EXPECT_EQ(back.m_Microsecond, 7);
    back.ParseTime(YString("23:59:58.999999"));
    EXPECT_EQ(Fields(back), "0-0-0 23:59:58.999999");  // the date part is left alone
}

TEST(YDateTime, Parsing)
{
    EXPECT_EQ(Fields(Parsed(" 2024-03-07 12:05 ")), "2024-3-7 12:5:0.0");
    EXPECT_EQ(Fields(Parsed("2024-03-07 12:05:09.25")), "2024-3-7 12:5:9.25");
    // Fields are stored as read, not validated.
    EXPECT_EQ(Fields(Parsed("2024-13-07 10:75:00")), "2024-13-7 10:75:0.0");
    // A field without a number reads as 0 and the fields after it keep their start values.
    EXPECT_EQ(Fields(Parsed("2024-xx-09 ab:30:30")), "2024-0-1 0:0:0.0");
    // Only the year given: month and day keep 01-01.
    EXPECT_EQ(Fields(Parsed("1999 7")), "1999-1-1 7:0:0.0");

    for (const char* bad : {"2024-03-07", "", "   ", "\t2024-03-07\n"})
    {
        try
        {
            Parsed(bad);
            ADD_FAILURE() << "no exception for '" << bad << "'";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(YDateTime, MicrosecondCounts)
{
    EXPECT_EQ(Make(1, 1, 1).ToMicroseconds(), 0);
    EXPECT_EQ(Make(1, 1, 1, 0, 0, 1).ToMicroseconds(), 1000000);
    EXPECT_EQ(Make(1, 1, 1, 0, 0, 0, 5).ToMicroseconds(), 5);
    EXPECT_EQ(Make(1970, 1, 1).ToMicroseconds(), YDateTime::kUnixEpochSeconds * 1000000);
    const int64_t day = 86400000000;
    // A leap year has 29 February; 1900 has not, 2000 has.
    EXPECT_EQ(Make(2024, 3, 1).ToMicroseconds() - Make(2024, 2, 28).ToMicroseconds(), 2 * day);
    EXPECT_EQ(Make(1900, 3, 1).ToMicroseconds() - Make(1900, 2, 28).ToMicroseconds(), 1 * day);
    EXPECT_EQ(Make(2000, 3, 1).ToMicroseconds() - Make(2000, 2, 28).ToMicroseconds(), 2 * day);
    // Months outside 1..12 are clamped.
    EXPECT_EQ(Make(2023, 13, 1).ToMicroseconds(), Make(2023, 12, 1).ToMicroseconds());
    EXPECT_EQ(Make(2023, 0, 1).ToMicroseconds(), Make(2023, 1, 1).ToMicroseconds());
    // Ordering follows the counts.
    EXPECT_LT(Make(2024, 12, 31, 23, 59, 59, 999999).ToMicroseconds(), Make(2025, 1, 1).ToMicroseconds());
}

// Dates of Unix times against the date tool, and the way back through ToMicroseconds.
TEST(YDateTime, FromSecondsAgreesWithDate)
{
    std::vector<int64_t> unix = {0,           -62135596800, 253402300799, 1735646400 /* 2024-12-31 12:00 */,
                                 951782400 /* 2000-02-29 */, -2208988800, -2203891200 /* 1900-03-01 */,
                                 1709251199, 4107542400 /* 2100-03-01 */, -62104060800 /* 0002-01-01 */};
    std::mt19937_64 rng(77);
    std::uniform_int_distribution<int64_t> any(-62135596800, 253402300799);
    while (unix.size() < 400) unix.push_back(any(rng));

    std::string input;
    for (int64_t n : unix) input += "@" + std::to_string(n) + "\n";
    const std::string path = ::testing::TempDir() + "unix_times.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(input.c_str(), f);
    std::fclose(f);
    FILE* pipe = popen(("date -u -f '" + path + "' '+%Y-%m-%d %H:%M:%S'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128];
    size_t i = 0;
    while (std::fgets(line, sizeof line, pipe) && i < unix.size())
    {
        std::string expected(line);
        expected.erase(expected.find_last_not_of("\n") + 1);
        const int64_t seconds = unix[i] + YDateTime::kUnixEpochSeconds;
        const YDateTime t = YDateTime::FromSeconds(seconds);
        EXPECT_EQ(Utf8(t.ToText()), expected) << "@" << unix[i];
        EXPECT_EQ(t.m_Microsecond, 0);
        EXPECT_EQ(t.ToMicroseconds(), seconds * 1000000) << "@" << unix[i];
        ++i;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(i, unix.size());
}

TEST(YDateTime, FromSecondsRange)
{
    EXPECT_EQ(Utf8(YDateTime::FromSeconds(0).ToText()), "0001-01-01 00:00:00");
    const int64_t last = Make(32767, 12, 31, 23, 59, 59).ToMicroseconds() / 1000000;
    EXPECT_EQ(Utf8(YDateTime::FromSeconds(last).ToText()), "32767-12-31 23:59:59");
    for (int64_t bad : {int64_t(-1), last + 1, INT64_MAX, INT64_MIN})
    {
        try
        {
            YDateTime::FromSeconds(bad);
            ADD_FAILURE() << "no exception for " << bad;
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetCode(), YException::kInvalidArgument);
        }
    }
}
}  // namespace date_time_test
