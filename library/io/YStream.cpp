#include "io/YStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr int64_t kPieceSize = 1024;

// UTF-16 to UTF-8 for WriteString: surrogate pairs become four bytes, unpaired surrogates vanish.
std::vector<unsigned char> Utf8Bytes(const char16_t* text, int32_t length)
{
    std::vector<unsigned char> out;
    out.reserve(size_t(length) * 3);
    char16_t pending = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && pending == 0)
        {
            pending = char16_t(c);
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
        {
            if (pending == 0) continue;
            c = 0x10000 + ((uint32_t(pending) - 0xD800) << 10) + (c - 0xDC00);
            pending = 0;
            out.push_back(static_cast<unsigned char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 12) & 63)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 63)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 63)));
            continue;
        }
        if (pending != 0)
        {
            pending = 0;
            if (c >= 0xD800 && c <= 0xDBFF)
            {
                pending = char16_t(c);
                continue;
            }
        }
        if (c < 0x80)
            out.push_back(static_cast<unsigned char>(c));
        else if (c < 0x800)
        {
            out.push_back(static_cast<unsigned char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 63)));
        }
        else
        {
            out.push_back(static_cast<unsigned char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 63)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 63)));
        }
    }
    return out;
}
}  // namespace

YStream::~YStream() = default;

YStream* YStream::GetSubStream() { YException::ThrowNotImplemented("return substream"); }

void YStream::Write(const void*, int64_t) { YException::ThrowNotImplemented("write to stream"); }

void YStream::WriteZeros(int64_t n) { WriteFill(0, n); }

void YStream::WriteFill(uint8_t value, int64_t n)
{
    if (n <= 0) return;
    unsigned char block[kPieceSize];
    std::memset(block, value, sizeof(block));
    while (n > 0)
    {
        const int64_t piece = std::min(n, kPieceSize);
        Write(block, piece);
        n -= piece;
    }
}

int64_t YStream::Read(void*, int64_t) { YException::ThrowNotImplemented("read from stream"); }

int32_t YStream::ReadLine(char* buffer, int64_t size)
{
    if (size < 2)
    {
        buffer[0] = 0;
        return kLineBufferFull;
    }
    int32_t result = kLineNoData;
    int64_t stored = 0;
    while (size - stored >= 2)
    {
        char c;
        if (Read(&c, 1) <= 0)
        {
            buffer[stored] = 0;
            return result;
        }
        if (c == '\r') continue;
        if (c == 0 || c == '\n')
        {
            buffer[stored] = 0;
            return kLineRead;
        }
        buffer[stored++] = c;
        result = kLineRead;
    }
    buffer[stored] = 0;
    return kLineBufferFull;
}

void YStream::WriteString(const YString& text)
{
    const int32_t length = text.GetLength();
    if (length == 0) return;
    if (text.IsNarrow())
    {
        Write(text.NarrowData(), length);
        return;
    }
    const std::vector<unsigned char> bytes = Utf8Bytes(text.WideData(), length);
    if (!bytes.empty()) Write(bytes.data(), int64_t(bytes.size()));
}

void YStream::WriteLine(const YString& text)
{
    WriteString(text);
    static const char kLineEnd[2] = {'\r', '\n'};
    Write(kLineEnd, 2);
}

void YStream::Seek(int64_t offset, int32_t origin)
{
    int64_t distance;
    switch (origin)
    {
    case kFromStart: distance = offset - GetPosition(); break;
    case kFromCurrent: distance = offset; break;
    case kFromEnd: distance = offset + GetSize() - GetPosition(); break;
    default: throw YException(YString("Invalid seek origin."), YException::kInvalidArgument);
    }
    if (distance < 0) YException::ThrowNotImplemented("backward seek in a stream");
    unsigned char scratch[kPieceSize];
    while (distance > 0)
    {
        const int64_t piece = std::min(distance, kPieceSize);
        const int64_t got = Read(scratch, piece);
        distance -= piece;
        if (got < piece) break;
    }
}

int64_t YStream::GetPosition() { YException::ThrowNotImplemented("get stream position"); }

void YStream::Flush() { YException::ThrowNotImplemented("flush stream"); }

bool YStream::IsEnd() { YException::ThrowNotImplemented("end of stream test"); }

void YStream::Truncate() { YException::ThrowNotImplemented("truncate stream"); }

int64_t YStream::GetSize() { YException::ThrowNotImplemented("stream size detection"); }

bool YStream::IsOpen() { return true; }

void YStream::ThrowReadError()
{
    throw YException(YString("Could not read the required data from stream."), YException::kIOError);
}

void YStream::ThrowNoMoreData()
{
    throw YException(YString("No more data in source stream."), YException::kIOError);
}

YNamedStream::~YNamedStream() = default;
