#include "core/YScratchPool.h"

#include <cstdlib>
#include <new>

namespace
{
// Both objects are made on first use: a static initialiser elsewhere that borrows scratch memory
// before this file's own initialiser has run still finds them built, and they are destroyed
// after every static object that was built later.
YScratchPool& Pool()
{
    static YScratchPool pool;
    return pool;
}

YScratchPoolList& BigBlocks()
{
    static YScratchPoolList list;
    return list;
}

// Built at load, so that no audio thread pays for the construction.
[[maybe_unused]] const bool s_Built = (Pool(), BigBlocks(), true);

void* AllocateAligned(int32_t bytes)
{
    void* data = nullptr;
    if (posix_memalign(&data, YScratchPool::kAlignment, size_t(bytes)) != 0) return nullptr;
    return data;
}

YScratchBlock* NewBlock(int32_t sizeClass, int32_t bytes)
{
    auto* block = new YScratchBlock;
    block->m_Data = AllocateAligned(bytes);
    if (!block->m_Data)
    {
        delete block;
        throw std::bad_alloc();
    }
    block->m_Class = sizeClass;
    block->m_Capacity = bytes;
    return block;
}

YScratchPoolList& ListOf(int32_t sizeClass)
{
    return sizeClass < 0 ? BigBlocks() : Pool().m_Lists[sizeClass];
}
}  // namespace

YScratchPoolList::~YScratchPoolList() { FreeBlocks(); }

void YScratchPoolList::PushHead(YScratchBlock* block)
{
    block->m_Previous = nullptr;
    block->m_Next = m_Head;
    if (m_Head)
        m_Head->m_Previous = block;
    else
        m_Tail = block;
    m_Head = block;
    ++m_Count;
}

void YScratchPoolList::Unlink(YScratchBlock* block)
{
    if (block->m_Previous)
        block->m_Previous->m_Next = block->m_Next;
    else
        m_Head = block->m_Next;
    if (block->m_Next)
        block->m_Next->m_Previous = block->m_Previous;
    else
        m_Tail = block->m_Previous;
    block->m_Previous = nullptr;
    block->m_Next = nullptr;
    --m_Count;
}

void YScratchPoolList::FreeBlocks()
{
    for (YScratchBlock* block = m_Head; block;)
    {
        YScratchBlock* next = block->m_Next;
        std::free(block->m_Data);
        delete block;
        block = next;
    }
    m_Head = nullptr;
    m_Tail = nullptr;
    m_Count = 0;
}

YScratchBlock* YScratchPool::Acquire(int32_t bytes)
{
    if (bytes <= kLargestClassSize)
    {
        // Round up to 2^k; the class is max(0, (k - 7) / 2): up to 256 bytes class 0, up to
        // 1024 class 1, ... up to 65536 class 4.
        int32_t k = 1;
        while ((int32_t(1) << k) < bytes) ++k;
        const int32_t sizeClass = k > 7 ? (k - 7) / 2 : 0;
        YScratchPoolList& list = Pool().m_Lists[sizeClass];
        {
            YLock lock(list.m_Lock);
            if (YScratchBlock* block = list.m_Head)
            {
                list.Unlink(block);
                return block;
            }
        }
        return NewBlock(sizeClass, ClassSize(sizeClass));
    }

    YScratchPoolList& list = BigBlocks();
    YScratchBlock* block = nullptr;
    {
        YLock lock(list.m_Lock);
        for (YScratchBlock* b = list.m_Head; b && !block; b = b->m_Next)
            if (b->m_Capacity >= bytes) block = b;
        if (!block && list.m_Head)
        {
            // None is big enough: grow the biggest (the first of equals).
            block = list.m_Head;
            for (YScratchBlock* b = list.m_Head->m_Next; b; b = b->m_Next)
                if (b->m_Capacity > block->m_Capacity) block = b;
        }
        if (block) list.Unlink(block);
    }
    if (!block) return NewBlock(-1, bytes);
    if (block->m_Capacity < bytes)
    {
        // Scratch contents carry nothing from one borrower to the next: no copy is made.
        void* data = AllocateAligned(bytes);
        if (!data)
        {
            Release(block);
            throw std::bad_alloc();
        }
        std::free(block->m_Data);
        block->m_Data = data;
        block->m_Capacity = bytes;
    }
    return block;
}

void YScratchPool::Release(YScratchBlock*& holder)
{
    YScratchBlock* block = holder;
    if (!block) return;
    YScratchPoolList& list = ListOf(block->m_Class);
    {
        YLock lock(list.m_Lock);
        list.PushHead(block);
    }
    holder = nullptr;
}

void YScratchPool::FreeCachedBlocks()
{
    for (int32_t c = -1; c < kClassCount; ++c)
    {
        YScratchPoolList& list = ListOf(c);
        YLock lock(list.m_Lock);
        list.FreeBlocks();
    }
}

int32_t YScratchPool::GetFreeCount(int32_t sizeClass)
{
    if (sizeClass < -1 || sizeClass >= kClassCount) return 0;
    YScratchPoolList& list = ListOf(sizeClass);
    YLock lock(list.m_Lock);
    return list.m_Count;
}
