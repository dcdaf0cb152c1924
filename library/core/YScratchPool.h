// The process-wide pool of 32-byte-aligned scratch memory for signal-processing code.
//
// A caller takes a block for the length of one call and gives it back (YScratchHolder does both).
// Requests up to 65536 bytes are served from five size classes of 256 << 2c bytes; larger ones
// from a list of big blocks that keep the size they were last grown to. Released blocks are kept
// for reuse while the framework runs; every list has its own lock and a thread holds at most one
// of them, only for a few instructions. When a list is empty the request allocates.
#pragma once

#include "core/YCriticalSection.h"

#include <cstdint>

struct YScratchBlock
{
    YScratchBlock* m_Previous = nullptr;
    YScratchBlock* m_Next = nullptr;
    void* m_Data = nullptr;   // 32-byte aligned, m_Capacity bytes
    int32_t m_Class = 0;      // 0..4, or -1 for a big block
    int32_t m_Capacity = 0;

    template <class T>
    T* GetData() const { return static_cast<T*>(m_Data); }
};

// One doubly linked list of free scratch blocks under its own lock.
class YScratchPoolList
{
public:
    YScratchPoolList() = default;
    // Frees every block in the list. Blocks that are handed out are not in it.
    ~YScratchPoolList();
    YScratchPoolList(const YScratchPoolList&) = delete;
    YScratchPoolList& operator=(const YScratchPoolList&) = delete;

    // These three expect the caller to hold m_Lock (or to be the only thread).
    void PushHead(YScratchBlock* block);
    void Unlink(YScratchBlock* block);
    void FreeBlocks();

    YScratchBlock* m_Head = nullptr;
    YScratchBlock* m_Tail = nullptr;
    int32_t m_Count = 0;
    YCriticalSection m_Lock;
};

class YScratchPool
{
public:
    static constexpr int32_t kClassCount = 5;
    static constexpr int32_t kLargestClassSize = 65536;
    static constexpr int32_t kAlignment = 32;
    static constexpr int32_t ClassSize(int32_t sizeClass) { return 256 << (2 * sizeClass); }

    // The process-wide pool and its big-block list are built when the library loads and torn down
    // when it unloads; these build the lists of a pool object.
    YScratchPool() = default;
    ~YScratchPool() = default;  // the class lists go in the order 4 to 0
    YScratchPool(const YScratchPool&) = delete;
    YScratchPool& operator=(const YScratchPool&) = delete;

    // A block of at least `bytes` bytes (a request of 2 bytes or less, or a negative one, gets the
    // smallest class). Throws std::bad_alloc when memory runs out.
    static YScratchBlock* Acquire(int32_t bytes);
    // Returns the held block to its list and empties the holder; an empty holder is ignored.
    static void Release(YScratchBlock*& holder);
    // Frees every block on the six lists (for the framework's shut-down); blocks handed out stay
    // valid and return to the lists as usual.
    static void FreeCachedBlocks();
    // The number of free blocks in a class list (0..4) or in the big-block list (-1).
    static int32_t GetFreeCount(int32_t sizeClass);

    YScratchPoolList m_Lists[kClassCount];
};

// Keeps a scratch block for the length of a scope.
class YScratchHolder
{
public:
    explicit YScratchHolder(int32_t bytes) : m_Block(YScratchPool::Acquire(bytes)) {}
    ~YScratchHolder() { YScratchPool::Release(m_Block); }
    YScratchHolder(const YScratchHolder&) = delete;
    YScratchHolder& operator=(const YScratchHolder&) = delete;

    template <class T>
    T* Get() const { return m_Block->GetData<T>(); }
    YScratchBlock* GetBlock() const { return m_Block; }

private:
    YScratchBlock* m_Block;
};
