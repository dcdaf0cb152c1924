#include "platform/win32/Win32Path.h"

#include <cstdint>

namespace Win32
{
namespace
{
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at p (at most `left` bytes) and its code point; 0 when
// the bytes there do not form one (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeUtf8(const unsigned char* p, size_t left, uint32_t& c)
{
    const unsigned char b = p[0];
    size_t n;
    uint32_t min;
    if (b < 0x80)
    {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, c = b & 0x07, min = 0x10000;
    else
        return 0;
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i)
    {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

std::string PathToBytes(const char16_t* path)
{
    size_t length = 0;
    if (path != nullptr)
        while (path[length] != 0) ++length;
    return PathToBytes(path, length);
}

std::string PathToBytes(const char16_t* path, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        else if (c >= 0xDC80 && c <= 0xDCFF)
        {
            out += char(c - 0xDC00);  // a byte that was not UTF-8 when the system gave it
            continue;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string PathFromBytes(const char* bytes, size_t length)
{
    std::u16string out;
    out.reserve(length);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        uint32_t c = 0;
        const size_t n = DecodeUtf8(p + i, length - i, c);
        if (n == 0)
        {
            out += char16_t(0xDC00 + p[i]);
            ++i;
            continue;
        }
        i += n;
        if (c >= 0x10000)
        {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(c);
    }
    return out;
}

uint32_t CopyToBuffer(const std::u16string& text, char16_t* buffer, uint32_t size)
{
    const size_t needed = text.size() + 1;
    if (buffer == nullptr || size < needed) return uint32_t(needed);
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
    buffer[text.size()] = 0;
    return uint32_t(text.size());
}
}  // namespace Win32
