#include "io/YBZip2Stream.h"

#include "core/YException.h"

#include <bzlib.h>

#include <algorithm>

struct YBZip2Stream::State
{
    bz_stream stream{};
};

namespace
{
// bzip2 counts in 32-bit units; larger blocks go through in pieces of this size.
constexpr int64_t kLargestPiece = int64_t(1) << 30;

[[noreturn]] void ThrowInvalidContent(int32_t code)
{
    throw YException(YString("Source compressed stream has invalid content."), code);
}

[[noreturn]] void ThrowNotCompressed(int32_t code)
{
    throw YException(YString("Data could not be compressed."), code);
}
}  // namespace

YBZip2Stream::YBZip2Stream() = default;

YBZip2Stream::~YBZip2Stream() { EndState(); }

void YBZip2Stream::EndState()
{
    if (m_State == nullptr) return;
    if (m_Compress)
        BZ2_bzCompressEnd(&m_State->stream);
    else
        BZ2_bzDecompressEnd(&m_State->stream);
    delete m_State;
    m_State = nullptr;
}

void YBZip2Stream::Close()
{
    if (m_Inner == nullptr) return;
    if (m_Compress && m_State != nullptr)
        throw YException(YString("BZIP2 stream has not been terminated."), YException::kIOError);
    EndState();
    m_Inner = nullptr;
}

void YBZip2Stream::Attach(YStream* inner, bool compress, int32_t quality)
{
    Close();
    m_Compress = compress;
    m_Inner = inner;
    m_Count = 0;
    m_End = false;
    if (inner == nullptr) return;

    m_State = new State;
    int result;
    if (compress)
    {
        const int blockSize = std::max(0, std::min((quality - 1) / 10, 9));
        result = BZ2_bzCompressInit(&m_State->stream, blockSize, 0, 30);
    }
    else
    {
        result = BZ2_bzDecompressInit(&m_State->stream, 0, 0);
    }
    if (result != BZ_OK)
    {
        delete m_State;
        m_State = nullptr;
        m_Inner = nullptr;
        if (compress) throw YException(YString("Could not initialize deflating."), YException::kOpenFailed);
        throw YException(YString("Could not initialize inflating."), YException::kOpenFailed);
    }
}

void YBZip2Stream::Write(const void* data, int64_t n)
{
    if (n <= 0) return;
    if (!m_Compress || m_State == nullptr) YException::ThrowNotImplemented("write to stream");
    bz_stream& z = m_State->stream;
    const char* in = static_cast<const char*>(data);
    for (int64_t left = n; left > 0;)
    {
        const int64_t piece = std::min(left, kLargestPiece);
        z.next_in = const_cast<char*>(in);
        z.avail_in = unsigned(piece);
        do
        {
            z.next_out = reinterpret_cast<char*>(m_Output);
            z.avail_out = unsigned(kOutputChunk);
            if (BZ2_bzCompress(&z, BZ_RUN) < 0) ThrowNotCompressed(YException::kIOError);
            const int64_t produced = kOutputChunk - int64_t(z.avail_out);
            if (produced > 0) m_Inner->Write(m_Output, produced);
        } while (z.avail_in > 0);
        in += piece;
        left -= piece;
    }
    m_Count += n;
}

void YBZip2Stream::Finish()
{
    if (!m_Compress || m_State == nullptr) return;
    bz_stream& z = m_State->stream;
    z.next_in = nullptr;
    z.avail_in = 0;
    // Until bzip2 reports the end: it may hold more output than one buffer takes.
    for (;;)
    {
        z.next_out = reinterpret_cast<char*>(m_Output);
        z.avail_out = unsigned(kOutputChunk);
        const int result = BZ2_bzCompress(&z, BZ_FINISH);
        if (result < 0) ThrowNotCompressed(YException::kGeneral);
        const int64_t produced = kOutputChunk - int64_t(z.avail_out);
        if (produced > 0) m_Inner->Write(m_Output, produced);
        if (result == BZ_STREAM_END) break;
    }
    EndState();
}

int64_t YBZip2Stream::Read(void* buffer, int64_t n)
{
    if (n <= 0 || m_End) return 0;
    if (m_Compress || m_State == nullptr) YException::ThrowNotImplemented("read from stream");
    bz_stream& z = m_State->stream;
    char* out = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < n)
    {
        const int64_t piece = std::min(n - total, kLargestPiece);
        z.next_out = out + total;
        z.avail_out = unsigned(piece);
        do
        {
            if (z.avail_in == 0)
            {
                const int64_t got = m_Inner->Read(m_Input, kInputChunk);
                // The bzip2 data ended before its end mark.
                if (got <= 0) ThrowInvalidContent(YException::kGeneral);
                z.next_in = reinterpret_cast<char*>(m_Input);
                z.avail_in = unsigned(got);
            }
            const int result = BZ2_bzDecompress(&z);
            if (result == BZ_STREAM_END)
            {
                m_End = true;
                const int64_t count = total + piece - int64_t(z.avail_out);
                m_Count += count - total;
                return count;
            }
            if (result < 0) ThrowInvalidContent(YException::kIOError);
        } while (z.avail_out > 0);
        total += piece;
        m_Count += piece;
    }
    return total;
}

void YBZip2Stream::Flush()
{
    if (m_Inner != nullptr) m_Inner->Flush();
}
