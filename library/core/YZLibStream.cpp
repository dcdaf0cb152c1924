#include "core/YZLibStream.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "simd/YSimdScrambleBytes.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace
{
// Where the running key of the byte scrambler starts for each attachment; writer and reader use
// the same value.
constexpr uint8_t kScrambleStartKey = 0xA7;

// zlib counts in 32-bit units; larger blocks go through in pieces of this size.
constexpr int64_t kLargestPiece = int64_t(1) << 30;

[[noreturn]] void ThrowInvalidContent(int32_t code)
{
    throw YException(YString("Source compressed stream has invalid content."), code);
}
}  // namespace

YZLibStream::~YZLibStream() { EndState(); }

void YZLibStream::EndState()
{
    if (m_State == nullptr) return;
    if (m_Compress)
        deflateEnd(m_State);
    else
        inflateEnd(m_State);
    delete m_State;
    m_State = nullptr;
}

void YZLibStream::Close()
{
    if (m_Inner == nullptr) return;
    if (m_Compress && m_State != nullptr)
        throw YException(YString("ZLIB stream has not been terminated."), YException::kIOError);
    EndState();
    m_Inner = nullptr;
}

void YZLibStream::Attach(YStream* inner, bool compress, int32_t quality)
{
    Close();
    m_Compress = compress;
    m_Inner = inner;
    m_Count = 0;
    m_PassedLimit = false;
    m_End = false;
    m_Key = kScrambleStartKey;
    if (inner == nullptr) return;

    m_State = new z_stream{};
    int result;
    if (compress)
        result = deflateInit(m_State, std::clamp((quality - 1) / 10, 0, 9));
    else
        result = inflateInit(m_State);
    if (result != Z_OK)
    {
        delete m_State;
        m_State = nullptr;
        m_Inner = nullptr;
        if (compress) throw YException(YString("Could not initialize deflating."), YException::kOpenFailed);
        throw YException(YString("Could not initialize inflating."), YException::kOpenFailed);
    }
}

void YZLibStream::Scramble(unsigned char* data, int64_t n)
{
    // Chunks never exceed the 4096-byte buffers, so the kernel's 32-bit length always holds them.
    YSimdKernelTable::ScrambleBytes(data, int32_t(n), &m_Key);
}

void YZLibStream::WriteOutput(int64_t produced)
{
    if (produced <= 0) return;
    if (m_Scramble) Scramble(m_Output, produced);
    m_Inner->Write(m_Output, produced);
}

void YZLibStream::Write(const void* data, int64_t n)
{
    if (n <= 0) return;
    if (!m_Compress || m_State == nullptr) YException::ThrowNotImplemented("write to stream");
    const unsigned char* in = static_cast<const unsigned char*>(data);
    for (int64_t left = n; left > 0;)
    {
        const int64_t piece = std::min(left, kLargestPiece);
        m_State->next_in = const_cast<Bytef*>(in);
        m_State->avail_in = uInt(piece);
        do
        {
            m_State->next_out = m_Output;
            m_State->avail_out = uInt(kChunk);
            deflate(m_State, Z_NO_FLUSH);
            WriteOutput(kChunk - int64_t(m_State->avail_out));
        } while (m_State->avail_out == 0);
        in += piece;
        left -= piece;
    }
    m_Count += n;
}

void YZLibStream::Finish()
{
    if (!m_Compress || m_State == nullptr) return;
    m_State->next_in = nullptr;
    m_State->avail_in = 0;
    do
    {
        m_State->next_out = m_Output;
        m_State->avail_out = uInt(kChunk);
        deflate(m_State, Z_FINISH);
        WriteOutput(kChunk - int64_t(m_State->avail_out));
    } while (m_State->avail_out == 0);
    EndState();
}

int64_t YZLibStream::ReadPiece(unsigned char* buffer, uint32_t n)
{
    m_State->next_out = buffer;
    m_State->avail_out = n;
    for (;;)
    {
        if (m_State->avail_in == 0)
        {
            const int64_t got = m_Inner->Read(m_Input, kChunk);
            // The zlib data ended before its end mark.
            if (got <= 0) ThrowInvalidContent(YException::kGeneral);
            if (m_Scramble) Scramble(m_Input, got);
            m_State->next_in = m_Input;
            m_State->avail_in = uInt(got);
        }
        const int result = inflate(m_State, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
        {
            m_End = true;
            const int64_t count = int64_t(n) - int64_t(m_State->avail_out);
            m_Count += count;
            return count;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            ThrowInvalidContent(YException::kIOError);
        if (m_State->avail_out == 0)
        {
            m_Count += n;
            return n;
        }
    }
}

int64_t YZLibStream::Read(void* buffer, int64_t n)
{
    if (n > 0 && m_PassedLimit) ThrowPastLimit();
    if (n <= 0 || m_End) return 0;
    if (m_Compress || m_State == nullptr) YException::ThrowNotImplemented("read from stream");
    // With a bound, a request that reaches past it asks for one byte beyond the bound (the
    // caller's buffer has room for it): getting that byte proves the data inflates too far.
    const int64_t allowed = m_Limit > 0 ? m_Limit - m_Count : INT64_MAX;
    const int64_t want = n > allowed ? allowed + 1 : n;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int64_t total = 0;
    while (total < want && !m_End)
    {
        const int64_t piece = std::min(want - total, kLargestPiece);
        const int64_t got = ReadPiece(out + total, uint32_t(piece));
        total += got;
        if (got < piece) break;
    }
    if (total > allowed)
    {
        m_PassedLimit = true;
        ThrowPastLimit();
    }
    return total;
}

void YZLibStream::ThrowPastLimit() const
{
    throw YException(YFormat(YString("Compressed data inflates to more than {0} bytes.")).AddInteger(m_Limit),
                     YException::kIOError);
}

void YZLibStream::Flush()
{
    if (m_Inner != nullptr) m_Inner->Flush();
}
