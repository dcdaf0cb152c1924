// The framework's date-and-time value: file times and stored dates.
//
// A plain record of calendar fields in the proleptic Gregorian calendar. Nothing checks the
// fields: a text read with a month of 13 keeps that month, and the conversions to counts of time
// clamp what they must.
#pragma once

#include "core/YString.h"

#include <cstdint>

struct YDateTime
{
    int8_t m_Hour = 0;
    int8_t m_Minute = 0;
    int8_t m_Second = 0;
    int32_t m_Microsecond = 0;
    int16_t m_Year = 0;
    uint8_t m_Month = 0;  // 1 to 12
    int8_t m_Day = 0;     // 1 to 31

    // "hh:mm:ss", or "hh:mm:ss.u" with the microseconds as a plain number ("00:00:00.7").
    YString TimeToText(bool fraction) const;
    // "yyyy-mm-dd".
    YString DateToText() const;
    // "yyyy-mm-dd hh:mm:ss".
    YString ToText() const;

    // The time part from "hh:mm:ss.u" starting from 00:00:00.0; fields the text does not reach
    // keep their start values.
    void ParseTime(const YString& text);
    // The date part from "yyyy-mm-dd" starting from 1980-01-01.
    void ParseDate(const YString& text);
    // A date, one or more blanks and a time; the text is trimmed first. Throws
    // "Invalid datetime format." (code 0) when it holds no blank.
    void Parse(const YString& text);

    // Microseconds since 0001-01-01 00:00:00; months above 12 count as December, below 2 as
    // January. Two values are ordered by these counts.
    int64_t ToMicroseconds() const;
    // -1, 0 or 1 as a is earlier than, equal to or later than b (by ToMicroseconds).
    static int32_t Compare(const YDateTime& a, const YDateTime& b);
    // The date and time `seconds` after 0001-01-01 00:00:00, microsecond 0. Counts that are
    // negative or lie beyond the year 32767 throw "Time count out of range." (code 2).
    static YDateTime FromSeconds(int64_t seconds);

    // The seconds from 0001-01-01 to the Unix epoch (1970-01-01 00:00:00 UTC).
    static constexpr int64_t kUnixEpochSeconds = 62135596800;
};
