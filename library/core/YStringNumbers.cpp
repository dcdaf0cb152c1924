// Number conversions of YString: integers and doubles to text, text to double.
//
// None of them looks at the process locale. Doubles are printed with std::to_chars, which
// writes what printf writes in the "C" locale, and parsed with strtod_l under a "C" locale
// object, so a host that switched LC_NUMERIC to a comma-decimal locale changes nothing.

#include "core/YException.h"
#include "core/YRounding.h"
#include "core/YString.h"

#include <charconv>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace
{
const char kDigits[] = "0123456789ABCDEF";

// Room for the widest texts the conversions produce: 127 fill digits and a sign for integers;
// a sign, 309 integer digits, a point and 9 decimals for fixed notation; 99 significant digits
// with sign, point and exponent for general notation.
constexpr int kNumberRoom = 400;

bool IsCSpace(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Characters that may appear in anything strtod accepts after the leading blanks: digits,
// signs, the point, exponent and hexadecimal letters, "inf", "nan" and "nan(chars)".
bool IsNumberChar(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-' || c == '_' || c == '(' || c == ')';
}

locale_t CLocale()
{
    // glibc hands out its static "C" locale object here; nothing is allocated.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}
}  // namespace

template <int N>
YStringT<N> YStringT<N>::FromInteger(int64_t value, int8_t radix, int8_t minDigits, char16_t fill)
{
    // Outside the supported range a radix would divide by zero or never end the digit loop.
    const uint64_t base = radix < 2 ? 2u : radix > 16 ? 16u : uint64_t(radix);
    char16_t text[kNumberRoom];
    char16_t* end = text + kNumberRoom;
    char16_t* p = end;
    // The magnitude in unsigned arithmetic, so that the smallest int64 needs no negation.
    uint64_t magnitude = value < 0 ? 0u - uint64_t(value) : uint64_t(value);
    do
    {
        *--p = char16_t(kDigits[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    while (end - p < minDigits) *--p = fill;
    if (value < 0) *--p = u'-';
    return FromUTF16(p, int32_t(end - p));
}

template <int N>
YStringT<N> YStringT<N>::FromDouble(double value, int8_t decimals)
{
    if (decimals <= 0) return FromInteger(YRoundToInt32(value));
    char text[kNumberRoom];
    std::to_chars_result r;
    if (decimals <= 9)
    {
        if (value > -0.000001 && value < 0.000001) value = 0.0;
        r = std::to_chars(text, text + kNumberRoom, value, std::chars_format::fixed, decimals);
    }
    else
    {
        r = std::to_chars(text, text + kNumberRoom, value, std::chars_format::general, decimals);
    }
    if (r.ec != std::errc()) return YStringT();  // cannot happen: the room covers every double
    return FromCString(text, int32_t(r.ptr - text));
}

template <int N>
double YStringT<N>::ToDouble() const
{
    // Skip the blanks, then take the run of characters a number can consist of, commas read
    // as points; strtod stops at the first character that does not fit anyway, and any
    // character above 127 ends a number.
    int32_t start = 0;
    while (start < m_Length && IsCSpace((*this)[start])) ++start;
    int32_t stop = start;
    while (stop < m_Length && (IsNumberChar((*this)[stop]) || (*this)[stop] == u',')) ++stop;
    const int32_t n = stop - start;
    if (n == 0) return 0.0;

    char small[256];
    std::string large;
    char* text = small;
    if (n >= int32_t(sizeof(small)))
    {
        large.resize(size_t(n) + 1);
        text = large.data();
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = (*this)[start + i];
        text[i] = c == u',' ? '.' : char(c);
    }
    text[n] = 0;
    return strtod_l(text, nullptr, CLocale());
}

int32_t HexDigitValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    throw YException(YString("Invalid character to be converted to a number."), YException::kGeneral);
}

#define Y_STRING_NUMBERS(N)                                                                       \
    template YStringT<N> YStringT<N>::FromInteger(int64_t, int8_t, int8_t, char16_t);             \
    template YStringT<N> YStringT<N>::FromDouble(double, int8_t);                                 \
    template double YStringT<N>::ToDouble() const;
Y_STRING_NUMBERS(60)
Y_STRING_NUMBERS(24)
Y_STRING_NUMBERS(4)
#undef Y_STRING_NUMBERS
