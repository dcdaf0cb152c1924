#include "io/YDateTime.h"

namespace
{
const int32_t kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeapYear(int64_t year) { return year >= 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
}  // namespace

int64_t YDateTime::ToMicroseconds() const
{
    const int64_t year = m_Year;
    int32_t month = m_Month;
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    const int64_t days = year * 365 + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400 +
                         kDaysBefore[IsLeapYear(year) ? 1 : 0][month - 1] + m_Day - 366;
    const int64_t seconds = int64_t(m_Hour) * 3600 + int64_t(m_Minute) * 60 + m_Second;
    return days * 86400000000 + (seconds * 1000000 + m_Microsecond);
}

int32_t YDateTime::Compare(const YDateTime& a, const YDateTime& b)
{
    const int64_t x = a.ToMicroseconds();
    const int64_t y = b.ToMicroseconds();
    return x < y ? -1 : (x > y ? 1 : 0);
}
