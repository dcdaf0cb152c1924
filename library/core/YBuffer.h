// A run of bytes that either owns its memory or borrows memory that belongs to somebody else.
#pragma once

#include <cstdint>

class YBuffer
{
public:
    YBuffer() = default;
    // The copy always owns its memory (an allocation is made even for 0 bytes), also when the
    // other buffer borrows.
    YBuffer(const YBuffer& other);
    YBuffer& operator=(const YBuffer& other);
    // Moving hands the memory over as it is, owned or borrowed; the source is left empty.
    YBuffer(YBuffer&& other) noexcept;
    YBuffer& operator=(YBuffer&& other) noexcept;
    ~YBuffer() { Clear(); }

    // Frees owned memory; then no data, size 0, not borrowed.
    void Clear();
    // Frees owned memory, then borrows `size` bytes at `data`. Borrowed memory is never freed,
    // reallocated or written by the buffer.
    void Attach(const void* data, int64_t size);
    // Owned memory becomes exactly `bytes` long, contents kept up to the smaller size. Borrowed
    // memory is copied into an owned block first. A negative count throws (code 2).
    void Resize(int64_t bytes);

    // Length of the zero-terminated 8-bit text at `offset`; throws when the offset lies outside
    // the buffer or no zero byte follows it.
    int64_t GetStringLength(int64_t offset) const;
    // Throws "Data range not available." unless [offset, offset + length) lies in the buffer.
    void CheckRange(int64_t offset, int64_t length) const;

    uint8_t* GetData() const { return m_Data; }
    int64_t GetSize() const { return m_Size; }
    bool IsBorrowed() const { return m_Borrowed; }

    // Owned memory comes from the C heap (malloc, realloc, free): code that hands a block over
    // to a buffer by setting these fields must have allocated it there.
    uint8_t* m_Data = nullptr;
    int64_t m_Size = 0;
    bool m_Borrowed = false;
};
