#include "io/YBufferArray.h"

#include "core/YBuffer.h"
#include "core/YRecordPool.h"

#include <cstring>
#include <new>

YBuffer* YBufferArray::AddCopy(const void* data, int64_t size)
{
    YBufferPool& pool = YBufferPool::Global();
    YBuffer* buffer = new (pool.Allocate()) YBuffer();
    try
    {
        buffer->Resize(size);
        if (size > 0) std::memcpy(buffer->GetData(), data, size_t(size));
        m_Buffers.Append(buffer);
    }
    catch (...)
    {
        buffer->~YBuffer();
        pool.Release(buffer);
        throw;
    }
    return buffer;
}

void YBufferArray::Clear(bool freeArray)
{
    YBufferPool& pool = YBufferPool::Global();
    for (YBuffer* buffer : m_Buffers)
    {
        buffer->~YBuffer();
        pool.Release(buffer);
    }
    m_Buffers.Clear(true, freeArray);
}
