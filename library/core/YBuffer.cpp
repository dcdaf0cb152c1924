#include "core/YBuffer.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Buffer records are carved out of pool blocks by size; keep the record at three words.
static_assert(sizeof(YBuffer) == 24, "YBuffer is a {data, size, flag} record");

YBuffer::YBuffer(const YBuffer& other)
{
    // malloc(0) may give null; one byte keeps "a copy always has memory" true.
    m_Data = static_cast<uint8_t*>(std::malloc(other.m_Size > 0 ? size_t(other.m_Size) : 1));
    if (!m_Data) throw std::bad_alloc();
    if (other.m_Size > 0) std::memcpy(m_Data, other.m_Data, size_t(other.m_Size));
    m_Size = other.m_Size;
}

YBuffer& YBuffer::operator=(const YBuffer& other)
{
    if (this != &other)
    {
        YBuffer copy(other);
        *this = static_cast<YBuffer&&>(copy);
    }
    return *this;
}

YBuffer::YBuffer(YBuffer&& other) noexcept
    : m_Data(other.m_Data), m_Size(other.m_Size), m_Borrowed(other.m_Borrowed)
{
    other.m_Data = nullptr;
    other.m_Size = 0;
    other.m_Borrowed = false;
}

YBuffer& YBuffer::operator=(YBuffer&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        m_Data = other.m_Data;
        m_Size = other.m_Size;
        m_Borrowed = other.m_Borrowed;
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Borrowed = false;
    }
    return *this;
}

void YBuffer::Clear()
{
    if (!m_Borrowed) std::free(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Borrowed = false;
}

void YBuffer::Attach(const void* data, int64_t size)
{
    Clear();
    m_Data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_Size = size;
    m_Borrowed = true;
}

void YBuffer::Resize(int64_t bytes)
{
    if (bytes < 0) throw YException(YString("Invalid buffer size."), YException::kInvalidArgument);
    if (bytes == 0)
    {
        Clear();
        return;
    }
    uint8_t* data;
    if (m_Borrowed)
    {
        // The memory is somebody else's: take a private copy instead of reallocating it.
        data = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
        if (!data) throw std::bad_alloc();
        if (m_Size > 0) std::memcpy(data, m_Data, size_t(m_Size < bytes ? m_Size : bytes));
        m_Borrowed = false;
    }
    else
    {
        data = static_cast<uint8_t*>(std::realloc(m_Data, size_t(bytes)));
        if (!data) throw std::bad_alloc();
    }
    m_Data = data;
    m_Size = bytes;
}

int64_t YBuffer::GetStringLength(int64_t offset) const
{
    if (offset < 0 || offset >= m_Size) throw YException(YString("Invalid buffer GetStringLength call."));
    const void* zero = std::memchr(m_Data + offset, 0, size_t(m_Size - offset));
    if (!zero) throw YException(YString("Not a terminated string for GetStringLength."));
    return static_cast<const uint8_t*>(zero) - (m_Data + offset);
}

void YBuffer::CheckRange(int64_t offset, int64_t length) const
{
    // Written so that a huge length from damaged data cannot wrap around the sum.
    if (offset < 0 || length < 0 || offset > m_Size || length > m_Size - offset)
        throw YException(YString("Data range not available."));
}
