// An array of byte buffers taken from the process-wide buffer pool, such as the argument texts
// of a program start. Clearing returns every record to the pool.
#pragma once

#include "core/YArray.h"

#include <cstdint>

class YBuffer;

class YBufferArray
{
public:
    YBufferArray() = default;
    ~YBufferArray() { Clear(true); }
    YBufferArray(const YBufferArray&) = delete;
    YBufferArray& operator=(const YBufferArray&) = delete;

    // A new record from the pool holding its own copy of `size` bytes; appended and returned.
    YBuffer* AddCopy(const void* data, int64_t size);
    // Frees each record's memory (unless borrowed) and returns the records to the pool;
    // freeArray also frees the array's storage.
    void Clear(bool freeArray);

    int32_t GetCount() const { return m_Buffers.GetCount(); }
    YBuffer* operator[](int32_t index) const { return m_Buffers[index]; }

private:
    YArrayT<YBuffer*> m_Buffers;
};
