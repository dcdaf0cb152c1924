#include "core/YUtf8.h"

#include "core/YBuffer.h"
#include "core/YString.h"

int YUtf8Encoder::Put(char16_t unit, uint8_t* out)
{
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        // A high surrogate waits for its partner; one that was already waiting has none and is
        // dropped.
        m_Pending = unit;
        return 0;
    }
    uint32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF)
    {
        if (m_Pending == 0) return 0;   // a low surrogate without its partner is dropped
        c = 0x10000 + ((uint32_t(m_Pending) - 0xD800) << 10) + (c - 0xDC00);
        m_Pending = 0;
        out[0] = uint8_t(0xF0 | (c >> 18));
        out[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
        out[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        out[3] = uint8_t(0x80 | (c & 0x3F));
        return 4;
    }
    m_Pending = 0;
    if (c < 0x80)
    {
        out[0] = uint8_t(c);
        return 1;
    }
    if (c < 0x800)
    {
        out[0] = uint8_t(0xC0 | (c >> 6));
        out[1] = uint8_t(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = uint8_t(0xE0 | (c >> 12));
    out[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
    out[2] = uint8_t(0x80 | (c & 0x3F));
    return 3;
}

int YUtf8Decoder::Put(uint8_t byte, char16_t* out)
{
    if (m_Expected == 0)
    {
        if (byte < 0x80)
        {
            out[0] = byte;
            return 1;
        }
        if ((byte & 0xE0) == 0xC0)
            m_Expected = 1, m_CodePoint = byte & 0x1F;
        else if ((byte & 0xF0) == 0xE0)
            m_Expected = 2, m_CodePoint = byte & 0x0F;
        else if ((byte & 0xF8) == 0xF0)
            m_Expected = 3, m_CodePoint = byte & 0x07;
        // A stray continuation byte or 11111xxx starts nothing and is skipped.
        return 0;
    }
    if ((byte & 0xC0) != 0x80)
    {
        // A broken sequence: one mark in its place, and the byte that broke it goes with it.
        m_Expected = 0;
        out[0] = kYBrokenUtf8;
        return 1;
    }
    m_CodePoint = (m_CodePoint << 6) | (byte & 0x3F);
    if (--m_Expected) return 0;
    const uint32_t c = m_CodePoint;
    if (c <= 0xFFFF)
    {
        out[0] = char16_t(c);
        return 1;
    }
    if (c > 0x10FFFF)
    {
        // Beyond Unicode (lead bytes F5..F7): no UTF-16 form, so it reads as a broken sequence.
        out[0] = kYBrokenUtf8;
        return 1;
    }
    out[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
    out[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

YBuffer ToUtf8(const YString& text, bool terminate)
{
    // One allocation for the worst case (three bytes a unit), shrunk once at the end.
    const int32_t length = text.GetLength();
    YBuffer out;
    out.Resize(3 * int64_t(length) + 1);
    uint8_t* d = out.m_Data;
    int64_t n = 0;
    YUtf8Encoder encoder;
    if (text.IsNarrow())
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(text.NarrowData());
        for (int32_t i = 0; i < length; ++i) n += encoder.Put(b[i], d + n);
    }
    else
    {
        const char16_t* w = text.WideData();
        for (int32_t i = 0; i < length; ++i) n += encoder.Put(w[i], d + n);
    }
    if (terminate) d[n++] = 0;
    out.Resize(n);
    return out;
}
