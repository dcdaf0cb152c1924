// Process-wide pools of fixed-size records carved out of large blocks.
//
// A record pool hands out records that are not initialised (construct them in place) and takes
// them back onto a free list, last released first out. Blocks are kept while the pool lives, so
// a pool grows up to the peak number of records in use. Every take and return holds the pool's
// own lock for a few instructions only.
#pragma once

#include "core/YCriticalSection.h"

#include <cstdint>

class YRecordPool
{
public:
    // Frees the blocks; records still handed out become invalid.
    ~YRecordPool();
    YRecordPool(const YRecordPool&) = delete;
    YRecordPool& operator=(const YRecordPool&) = delete;

    // A record of GetRecordSize() bytes, 8-byte aligned, not initialised.
    void* Allocate();
    // Puts a record from this pool on the free list; the caller has destroyed its contents.
    void Release(void* record);

    int32_t GetRecordSize() const { return m_RecordSize; }
    int32_t GetBlockSize() const { return m_BlockSize; }

protected:
    // recordSize: a multiple of 8 (records hold the free-list link and stay 8-byte aligned);
    // blockSize: room for the eight reserved record widths and at least one record.
    YRecordPool(int32_t recordSize, int32_t blockSize) : m_RecordSize(recordSize), m_BlockSize(blockSize) {}

private:
    const int32_t m_RecordSize;
    const int32_t m_BlockSize;
    // Each block starts with the address of the block allocated before it; the first eight
    // record widths of a block hold no records.
    char* m_Blocks = nullptr;
    char* m_Next = nullptr;     // the next never-used record of the newest block
    char* m_End = nullptr;      // a record starting at or beyond this would not fit the block
    void* m_Free = nullptr;     // released records, linked through their first 8 bytes
    YCriticalSection m_Lock;
};

// The records behind binary values: YBuffer {data, size, borrowed flag}, 4 KiB blocks.
class YBufferPool : public YRecordPool
{
public:
    static constexpr int32_t kRecordSize = 24;
    static constexpr int32_t kBlockSize = 4096;
    static_assert(kRecordSize % 8 == 0 && kRecordSize * 9 <= kBlockSize);
    YBufferPool() : YRecordPool(kRecordSize, kBlockSize) {}

    // The process-wide pool. It is never destroyed, so records that static objects hold stay
    // valid however late those objects are torn down.
    static YBufferPool& Global();
};

// The entries of attribute and named-value lists: {previous entry, next entry, YHashedKey,
// YVariant}, 160 bytes, in 1 MiB blocks.
class YNodePool : public YRecordPool
{
public:
    static constexpr int32_t kRecordSize = 160;
    static constexpr int32_t kBlockSize = 1048576;
    static_assert(kRecordSize % 8 == 0 && kRecordSize * 9 <= kBlockSize);
    YNodePool() : YRecordPool(kRecordSize, kBlockSize) {}

    // The process-wide pool; never destroyed, as YBufferPool::Global.
    static YNodePool& Global();
};
