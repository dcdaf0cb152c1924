#include "core/YDateTime.h"

#include "core/YException.h"
#include "core/YFormat.h"

namespace
{
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = YDateTime::kUnixEpochSeconds / kSecondsPerDay;

bool IsLeapYear(int32_t year) { return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
}  // namespace

YString YDateTime::TimeToText(bool fraction) const
{
    if (fraction)
        return YFormat(YString("{0:02}:{1:02}:{2:02}.{3}"))
            .AddInteger(m_Hour)
            .AddInteger(m_Minute)
            .AddInteger(m_Second)
            .AddInteger(m_Microsecond)
            .GetText();
    return YFormat(YString("{0:02}:{1:02}:{2:02}")).AddInteger(m_Hour).AddInteger(m_Minute).AddInteger(m_Second).GetText();
}

YString YDateTime::DateToText() const
{
    return YFormat(YString("{0:04}-{1:02}-{2:02}")).AddInteger(m_Year).AddInteger(m_Month).AddInteger(m_Day).GetText();
}

YString YDateTime::ToText() const
{
    YString text = DateToText();
    text.Append(u' ');
    text.Append(TimeToText(false));
    return text;
}

void YDateTime::ParseTime(const YString& text)
{
    m_Hour = 0;
    m_Minute = 0;
    m_Second = 0;
    m_Microsecond = 0;
    YFormatScanner(YString("{0:02}:{1:02}:{2:02}.{3}"), text)
        .ReadInt8(m_Hour)
        .ReadInt8(m_Minute)
        .ReadInt8(m_Second)
        .ReadInt(m_Microsecond);
}

void YDateTime::ParseDate(const YString& text)
{
    m_Year = 1980;
    m_Month = 1;
    m_Day = 1;
    int8_t month = int8_t(m_Month);
    YFormatScanner(YString("{0:04}-{1:02}-{2:02}"), text).ReadInt16(m_Year).ReadInt8(month).ReadInt8(m_Day);
    m_Month = uint8_t(month);
}

void YDateTime::Parse(const YString& text)
{
    YString trimmed(text);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    const int32_t blank = trimmed.FindChar(u' ');
    if (blank < 0) throw YException(YString("Invalid datetime format."), YException::kGeneral);
    ParseDate(trimmed.Left(blank));
    ParseTime(trimmed.Mid(blank + 1, trimmed.GetLength() - blank - 1));
}

int64_t YDateTime::ToMicroseconds() const
{
    const int64_t y = int64_t(m_Year) - 1;
    const int32_t month = m_Month > 12 ? 12 : m_Month < 2 ? 1 : m_Month;
    int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[month - 1] + m_Day - 1;
    if (month >= 3 && IsLeapYear(m_Year)) ++days;
    return days * kSecondsPerDay * kMicrosecondsPerSecond +
           (int64_t(m_Hour) * 3600 + int64_t(m_Minute) * 60 + m_Second) * kMicrosecondsPerSecond + m_Microsecond;
}

int32_t YDateTime::Compare(const YDateTime& a, const YDateTime& b)
{
    const int64_t x = a.ToMicroseconds();
    const int64_t y = b.ToMicroseconds();
    return x < y ? -1 : (x > y ? 1 : 0);
}

YDateTime YDateTime::FromSeconds(int64_t seconds)
{
    // The latest second that the 16-bit year holds: the end of 32767-12-31.
    constexpr int64_t kLastDay = 32767LL * 365 + 32767 / 4 - 32767 / 100 + 32767 / 400 - 1;
    if (seconds < 0 || seconds / kSecondsPerDay > kLastDay)
        throw YException(YString("Time count out of range."), YException::kInvalidArgument);

    YDateTime result;
    const int64_t secondOfDay = seconds % kSecondsPerDay;
    result.m_Hour = int8_t(secondOfDay / 3600);
    result.m_Minute = int8_t(secondOfDay / 60 % 60);
    result.m_Second = int8_t(secondOfDay % 60);
    result.m_Microsecond = 0;

    // The civil date of a day count, in 400-year eras that start on 1 March (so that the leap
    // day ends its year), counted from 0000-03-01.
    const int64_t z = seconds / kSecondsPerDay - kUnixEpochDays + 719468;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    result.m_Year = int16_t(year);
    result.m_Month = uint8_t(month);
    result.m_Day = int8_t(day);
    return result;
}
