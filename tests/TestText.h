// Helpers that let tests compare framework strings with standard ones.
#pragma once

#include "core/YString.h"

#include <cstdio>
#include <ostream>
#include <string>

template <int N>
std::u16string U16(const YStringT<N>& s)
{
    std::u16string out(size_t(s.GetLength()), u'\0');
    s.CopyChars(out.data(), 0, s.GetLength());
    return out;
}

// UTF-8 of a UTF-16 text, lone surrogates as U+FFFD; for messages and comparisons in tests.
inline std::string Utf8Of(const std::u16string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 63));
        else if (c < 0x10000)
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 63)), out += char(0x80 | (c & 63));
        else
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 63)), out += char(0x80 | ((c >> 6) & 63)),
                out += char(0x80 | (c & 63));
    }
    return out;
}

template <int N>
std::string Utf8(const YStringT<N>& s)
{
    return Utf8Of(U16(s));
}

// GoogleTest prints strings through this.
template <int N>
void PrintTo(const YStringT<N>& s, std::ostream* os)
{
    *os << '"' << Utf8(s) << '"';
}

// Code units or bytes as hexadecimal, for failure messages.
inline std::string Hex(const std::u16string& s)
{
    std::string out;
    char unit[8];
    for (char16_t c : s)
    {
        std::snprintf(unit, sizeof unit, "%04X ", unsigned(c));
        out += unit;
    }
    return out;
}

inline std::string Hex(const std::string& s)
{
    std::string out;
    char byte[4];
    for (unsigned char c : s)
    {
        std::snprintf(byte, sizeof byte, "%02X ", c);
        out += byte;
    }
    return out;
}
