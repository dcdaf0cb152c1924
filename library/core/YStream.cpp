#include "core/YStream.h"

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YUtf8.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int64_t kPieceSize = 1024;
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
    const YBuffer bytes = ToUtf8(text, false);
    if (bytes.GetSize() > 0) Write(bytes.GetData(), bytes.GetSize());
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

int64_t YStream::GetBytesLeft()
{
    try
    {
        const int64_t rest = GetSize() - GetPosition();
        return rest > 0 ? rest : 0;
    }
    catch (const YException&)
    {
        return -1;
    }
}

void YStream::ThrowReadError()
{
    throw YException(YString("Could not read the required data from stream."), YException::kIOError);
}

void YStream::ThrowNoMoreData()
{
    throw YException(YString("No more data in source stream."), YException::kIOError);
}

YNamedStream::~YNamedStream() = default;
