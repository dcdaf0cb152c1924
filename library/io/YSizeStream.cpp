#include "io/YSizeStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstdint>

YSizeStream::~YSizeStream() { Release(); }

void YSizeStream::Attach(YStream* inner, int64_t limit, bool seekable, bool owner)
{
    Release();
    m_Inner = inner;
    m_Limit = limit;
    m_Seekable = seekable;
    m_Owner = owner;
    m_Position = 0;
    m_Start = (seekable && inner != nullptr) ? inner->GetPosition() : 0;
}

void YSizeStream::Release()
{
    YStream* inner = m_Inner;
    m_Inner = nullptr;
    if (m_Owner) delete inner;
    m_Owner = false;
}

void YSizeStream::Write(const void* data, int64_t n)
{
    const int64_t count = std::min(n, m_Limit - m_Position);
    if (count > 0)
    {
        m_Inner->Write(data, count);
        m_Position += count;
    }
    if (n > count)
        throw YException(YString("The stream cannot be written, because its size is out of range."),
                         YException::kIOError);
}

int64_t YSizeStream::Read(void* buffer, int64_t n)
{
    const int64_t count = std::min(n, m_Limit - m_Position);
    if (count <= 0) return 0;
    const int64_t got = m_Inner->Read(buffer, count);
    if (got > 0) m_Position += got;
    return got;
}

void YSizeStream::Seek(int64_t offset, int32_t origin)
{
    if (!m_Seekable)
    {
        if (offset != m_Position)
            throw YException(YString("Seeking operation is forbidden for the size-stream."), YException::kIOError);
        return;
    }
    int64_t target = offset;
    switch (origin)
    {
    case kFromStart: break;
    // Position and limit are not negative, so only a sum above the largest value can overflow.
    case kFromCurrent: target = offset > INT64_MAX - m_Position ? INT64_MAX : offset + m_Position; break;
    case kFromEnd: target = offset > INT64_MAX - m_Limit ? INT64_MAX : offset + m_Limit; break;
    default: throw YException(YString("Invalid seek origin."), YException::kInvalidArgument);
    }
    m_Position = std::clamp<int64_t>(target, 0, m_Limit);
    m_Inner->Seek(m_Start + m_Position, kFromStart);
}

void YSizeStream::Flush() { m_Inner->Flush(); }
