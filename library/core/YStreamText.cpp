// Text forms of stream data: the framework's Base64 ("$" marker, '-' for 63), hexadecimal, raw
// 8-bit text and text lines, and the stream-to-stream copy. They use only the stream's own
// operations, so they work on every stream class.
#include "core/YStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Decoding table markers; every other entry is a 6-bit value.
constexpr uint8_t kSkip = 0xFD;     // line feed
constexpr uint8_t kEnd = 0xFE;      // '='
constexpr uint8_t kInvalid = 0xFF;  // everything else

struct Base64Table
{
    uint8_t value[256];
    constexpr Base64Table() : value()
    {
        for (int i = 0; i < 256; ++i) value[i] = kInvalid;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64Alphabet[i])] = uint8_t(i);
        value[int('\n')] = kSkip;
        value[int('=')] = kEnd;
    }
};
constexpr Base64Table kBase64Decode;

void AppendAscii(YString& text, const char* chars, int64_t n)
{
    if (n > 0) text.AppendBytes(chars, int32_t(n));
}
}  // namespace

int64_t EncodeBase64(const void* data, int64_t n, char* output)
{
    const unsigned char* b = static_cast<const unsigned char*>(data);
    char* out = output;
    int64_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        *out++ = kBase64Alphabet[b[i] >> 2];
        *out++ = kBase64Alphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        *out++ = kBase64Alphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
        *out++ = kBase64Alphabet[b[i + 2] & 63];
    }
    if (n - i == 1)
    {
        *out++ = kBase64Alphabet[b[i] >> 2];
        *out++ = kBase64Alphabet[(b[i] & 3) << 4];
        *out++ = '=';
        *out++ = '=';
    }
    else if (n - i == 2)
    {
        *out++ = kBase64Alphabet[b[i] >> 2];
        *out++ = kBase64Alphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        *out++ = kBase64Alphabet[(b[i + 1] & 15) << 2];
        *out++ = '=';
    }
    return out - output;
}

YString YStream::ToBase64Text(YStream& stream, bool fromStart, bool marker)
{
    if (fromStart) stream.Seek(0, kFromStart);
    YString text;
    if (marker) text.Append(u'$');
    unsigned char piece[192];
    char chars[256];
    for (;;)
    {
        const int64_t got = stream.Read(piece, sizeof(piece));
        if (got < 1) break;
        AppendAscii(text, chars, EncodeBase64(piece, got, chars));
    }
    return text;
}

int64_t YStream::WriteFromText(YStream& stream, const YString& text, bool base64Allowed)
{
    const int32_t length = text.GetLength();
    if (length == 0) return 0;
    if (base64Allowed && text[0] == u'$')
    {
        const int64_t rest = length - 1;
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[size_t((rest + 3) / 4 * 3)]);
        int64_t count = 0;
        uint32_t group = 0;
        int inGroup = 0;
        for (int32_t i = 1; i < length; ++i)
        {
            const char16_t c = text[i];
            const uint8_t v = c < 256 ? kBase64Decode.value[c] : kInvalid;
            if (v == kSkip) continue;
            if (v == kInvalid)
            {
                // Decoding stops here; an incomplete group collected so far is dropped.
                inGroup = 0;
                break;
            }
            if (v == kEnd) break;
            group = (group << 6) | v;
            if (++inGroup == 4)
            {
                bytes[count++] = uint8_t(group >> 16);
                bytes[count++] = uint8_t(group >> 8);
                bytes[count++] = uint8_t(group);
                group = 0;
                inGroup = 0;
            }
        }
        if (inGroup == 2)
            bytes[count++] = uint8_t(group >> 4);
        else if (inGroup == 3)
        {
            bytes[count++] = uint8_t(group >> 10);
            bytes[count++] = uint8_t(group >> 2);
        }
        if (count > 0) stream.Write(bytes.get(), count);
        return count;
    }
    const int32_t pairs = length / 2;
    for (int32_t i = 0; i < pairs; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
        stream.Write(&byte, 1);
    }
    return pairs;
}

YString YStream::ToHexText(YStream& stream, bool fromStart)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (fromStart) stream.Seek(0, kFromStart);
    YString text;
    unsigned char piece[128];
    char chars[256];
    for (;;)
    {
        const int64_t got = stream.Read(piece, sizeof(piece));
        if (got < 1) break;
        for (int64_t i = 0; i < got; ++i)
        {
            chars[2 * i] = kDigits[piece[i] >> 4];
            chars[2 * i + 1] = kDigits[piece[i] & 15];
        }
        AppendAscii(text, chars, 2 * got);
    }
    return text;
}

YString YStream::ReadAllText(YStream& stream, bool fromStart)
{
    if (fromStart) stream.Seek(0, kFromStart);
    YString text;
    unsigned char piece[256];
    char chars[256];
    for (;;)
    {
        const int64_t got = stream.Read(piece, sizeof(piece));
        if (got < 1) break;
        // A NUL becomes a line feed; control characters other than tab and line feed go.
        int64_t kept = 0;
        for (int64_t i = 0; i < got; ++i)
        {
            const unsigned char c = piece[i] == 0 ? '\n' : piece[i];
            if (c < 32 && c != '\t' && c != '\n') continue;
            chars[kept++] = char(c);
        }
        AppendAscii(text, chars, kept);
    }
    return text;
}

bool YStream::TryReadTextLine(YStream& stream, YString& line)
{
    line.Clear();
    char buffer[256];
    for (;;)
    {
        const int32_t result = stream.ReadLine(buffer, sizeof(buffer));
        const size_t got = std::strlen(buffer);
        if (got > 0) line.AppendBytes(buffer, int32_t(got));
        if (result == kLineBufferFull) continue;
        return !(result == kLineNoData && line.IsEmpty());
    }
}

YString YStream::ReadTextLine(YStream& stream)
{
    YString line;
    if (!TryReadTextLine(stream, line))
        throw YException(YString("Could not load a line from stream."), YException::kIOError);
    return line;
}

YString YStream::ReadTextLines(YStream& stream, int32_t n)
{
    YString text;
    for (int32_t i = 0; i < n; ++i)
    {
        YString line;
        try
        {
            line = ReadTextLine(stream);
        }
        catch (const YException&)
        {
            break;
        }
        text.Append(u'\n');
        text.Append(line);
    }
    return text;
}

int64_t YStream::CopyTo(YStream& source, YStream& target, int64_t n)
{
    constexpr int64_t kBlock = 65536;
    unsigned char block[kBlock];
    int64_t total = 0;
    while (n > 0)
    {
        const int64_t got = source.Read(block, std::min(n, kBlock));
        if (got > 0)
        {
            target.Write(block, got);
            total += got;
            n -= got;
        }
        if (got != kBlock) break;
    }
    return total;
}
