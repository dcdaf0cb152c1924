#include "core/YStreamWriteBuffer.h"

#include "core/YBuffer.h"
#include "core/YString.h"
#include "core/YUtf8.h"
#include "core/YStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

YStreamWriteBuffer::YStreamWriteBuffer(YStream* target, int32_t capacity)
    : m_Target(target), m_Buffer(nullptr), m_Capacity(capacity < 0 ? 0 : capacity), m_Borrowed(false)
{
    if (m_Capacity > 0)
    {
        m_Buffer = static_cast<uint8_t*>(std::malloc(size_t(m_Capacity)));
        if (!m_Buffer) throw std::bad_alloc();
    }
}

YStreamWriteBuffer::YStreamWriteBuffer(YStream* target, uint8_t* buffer, int32_t capacity)
    : m_Target(target), m_Buffer(buffer), m_Capacity(capacity < 0 ? 0 : capacity), m_Borrowed(true)
{
}

YStreamWriteBuffer::~YStreamWriteBuffer()
{
    try
    {
        Flush();
    }
    catch (...)
    {
        // The failure was the stream's to report; callers that care call Flush themselves.
    }
    if (!m_Borrowed) std::free(m_Buffer);
}

void YStreamWriteBuffer::Flush()
{
    if (m_Pending <= 0) return;
    const int32_t n = m_Pending;
    m_Pending = 0;
    m_Target->Write(m_Buffer, n);
}

void YStreamWriteBuffer::Put(const uint8_t* bytes, int64_t n)
{
    if (int64_t(m_Pending) + n < int64_t(m_Capacity))
    {
        if (n > 0) std::memcpy(m_Buffer + m_Pending, bytes, size_t(n));
        m_Pending += int32_t(n);
        return;
    }
    Flush();
    m_Target->Write(bytes, n);
}

void YStreamWriteBuffer::WriteText(const YString& text, bool terminate)
{
    if (text.IsNarrow())
    {
        // An 8-bit text is a zero-terminated literal: its own zero byte ends it.
        Put(reinterpret_cast<const uint8_t*>(text.NarrowData()), int64_t(text.GetLength()) + (terminate ? 1 : 0));
        return;
    }
    const YBuffer utf8 = ToUtf8(text, terminate);
    Put(utf8.m_Data, utf8.m_Size);
}
