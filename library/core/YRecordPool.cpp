#include "core/YRecordPool.h"

#include "core/YBuffer.h"

static_assert(sizeof(YBuffer) == YBufferPool::kRecordSize, "buffer records are YBuffer objects");

YRecordPool::~YRecordPool()
{
    while (m_Blocks)
    {
        char* previous = *reinterpret_cast<char**>(m_Blocks);
        delete[] m_Blocks;
        m_Blocks = previous;
    }
}

void* YRecordPool::Allocate()
{
    YLock lock(m_Lock);
    if (m_Free)
    {
        void* record = m_Free;
        m_Free = *static_cast<void**>(record);
        return record;
    }
    if (!m_Blocks || m_Next >= m_End)
    {
        char* block = new char[size_t(m_BlockSize)];
        *reinterpret_cast<char**>(block) = m_Blocks;
        m_Blocks = block;
        m_Next = block + 8 * m_RecordSize;
        m_End = block + m_BlockSize - m_RecordSize + 1;
    }
    void* record = m_Next;
    m_Next += m_RecordSize;
    return record;
}

void YRecordPool::Release(void* record)
{
    if (!record) return;
    YLock lock(m_Lock);
    *static_cast<void**>(record) = m_Free;
    m_Free = record;
}

YBufferPool& YBufferPool::Global()
{
    static YBufferPool* pool = new YBufferPool();
    return *pool;
}

YNodePool& YNodePool::Global()
{
    static YNodePool* pool = new YNodePool();
    return *pool;
}
