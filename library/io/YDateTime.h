// A calendar date and time, as file times are given.
#pragma once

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

    // -1, 0 or 1 as a is earlier than, equal to or later than b. Months outside 1..12 count as
    // the nearest of the two.
    static int32_t Compare(const YDateTime& a, const YDateTime& b);
    // Microseconds since the start of the proleptic Gregorian year 1 (the order of Compare).
    int64_t ToMicroseconds() const;
};
