#include "core/YMemoryStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
    return a + b;
}
}  // namespace

YMemoryStream::~YMemoryStream() { Clear(); }

void YMemoryStream::Attach(void* data, int64_t n)
{
    Clear();
    m_Buffer.Attach(data, n);
    m_Size = n;
}

void YMemoryStream::Clear()
{
    m_Buffer.Clear();
    m_Size = 0;
    m_Position = 0;
}

YBuffer YMemoryStream::Detach()
{
    if (!m_Buffer.m_Borrowed && m_Buffer.m_Size != m_Size) m_Buffer.Resize(m_Size);
    YBuffer out(static_cast<YBuffer&&>(m_Buffer));
    Clear();
    return out;
}

void YMemoryStream::Write(const void* data, int64_t n)
{
    if (n < 0) throw YException(YString("Trying to write a block of negative size."), YException::kGeneral);
    if (n == 0) return;
    if (n > INT64_MAX - m_Position) throw std::bad_alloc();
    const int64_t required = std::max(m_Size, m_Position + n);
    if (required > m_Buffer.m_Size)
    {
        int64_t capacity = required;
        if (m_Buffer.m_Data != nullptr && required >= 3)
        {
            int64_t power = 1;
            while (power < required && power <= INT64_MAX / 2) power <<= 1;
            capacity = std::max(m_Buffer.m_Size, power);
        }
        // A borrowed block is copied into an owned one; owned memory is reallocated.
        m_Buffer.Resize(capacity);
    }
    std::memcpy(m_Buffer.m_Data + m_Position, data, size_t(n));
    m_Position += n;
    m_Size = std::max(m_Size, m_Position);
}

int64_t YMemoryStream::Read(void* buffer, int64_t n)
{
    if (n < 0) throw YException(YString("Trying to read a block of negative size."), YException::kGeneral);
    const int64_t count = std::min(n, m_Size - m_Position);
    if (count <= 0) return 0;
    std::memcpy(buffer, m_Buffer.m_Data + m_Position, size_t(count));
    m_Position += count;
    return count;
}

int32_t YMemoryStream::ReadLine(char* buffer, int64_t size)
{
    if (size < 0) throw YException(YString("Trying to read a string of negative size."), YException::kGeneral);
    if (size == 0) return kLineRead;
    if (m_Position >= m_Size)
    {
        buffer[0] = 0;
        return kLineNoData;
    }
    if (size == 1)
    {
        buffer[0] = 0;
        return kLineBufferFull;
    }
    int64_t stored = 0;
    while (m_Position < m_Size)
    {
        const unsigned char c = m_Buffer.m_Data[m_Position++];
        if (c == '\r') continue;
        if (c == '\n') break;
        buffer[stored++] = char(c);
        if (stored == size - 1)
        {
            buffer[stored] = 0;
            return kLineBufferFull;
        }
    }
    buffer[stored] = 0;
    return kLineRead;
}

void YMemoryStream::Seek(int64_t offset, int32_t origin)
{
    int64_t target;
    switch (origin)
    {
    case kFromStart: target = offset; break;
    case kFromCurrent: target = SaturatingAdd(m_Position, offset); break;
    case kFromEnd: target = SaturatingAdd(m_Size, offset); break;
    default: throw YException(YString("Invalid seek origin."), YException::kInvalidArgument);
    }
    m_Position = std::clamp<int64_t>(target, 0, m_Size);
}
