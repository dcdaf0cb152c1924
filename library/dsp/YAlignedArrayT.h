// A growable 32-byte-aligned array of plain values for the sample, spectrum and window buffers
// of the signal processors. Capacity equals the count below 3 and is the next power of two at or
// above it otherwise; growing keeps the used part. Resizing belongs to set-up: the audio path
// only reads and writes the elements.
#pragma once

#include "core/YPowerOfTwo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class YAlignedArrayT
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    YAlignedArrayT() = default;
    YAlignedArrayT(const YAlignedArrayT&) = delete;
    YAlignedArrayT& operator=(const YAlignedArrayT&) = delete;

    // Sets the count to n (n <= 0 empties the array and keeps nothing allocated). Elements up to
    // the old count are kept; new elements are zero. Allocates only when the capacity changes.
    void SetCount(int n)
    {
        if (n <= 0)
        {
            Free();
            return;
        }
        const int wanted = YPowerOfTwoCapacity(n);
        if (wanted != m_Capacity)
        {
            Block block(AllocateZeroed(wanted));
            const int keep = m_Count < n ? m_Count : n;
            if (keep > 0)
                std::memcpy(block.get(), m_Data.get(), size_t(keep) * sizeof(T));
            m_Data = std::move(block);
            m_Capacity = wanted;
            m_Count = n;  // the new block is zero beyond the kept elements
            return;
        }
        if (n > m_Count)
            std::memset(static_cast<void*>(m_Data.get() + m_Count), 0, size_t(n - m_Count) * sizeof(T));
        m_Count = n;
    }

    // Sets the count to n like SetCount, but keeps the storage while it holds n elements: a
    // buffer that shrinks and grows back within the room it had never allocates (the audio-thread
    // redesign of filters whose sizes alternate).
    void SetCountKeepingStorage(int n)
    {
        if (n <= 0 || n > m_Capacity)
        {
            SetCount(n);
            return;
        }
        if (n > m_Count)
            std::memset(static_cast<void*>(m_Data.get() + m_Count), 0, size_t(n - m_Count) * sizeof(T));
        m_Count = n;
    }

    void Zero()
    {
        if (m_Count > 0)
            std::memset(static_cast<void*>(m_Data.get()), 0, size_t(m_Count) * sizeof(T));
    }

    // Exchanges the storage of two arrays (no copy, no allocation).
    void Swap(YAlignedArrayT& other)
    {
        m_Data.swap(other.m_Data);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Count, other.m_Count);
    }

    void Free()
    {
        m_Data.reset();
        m_Capacity = 0;
        m_Count = 0;
    }

    T* GetData() { return m_Data.get(); }
    const T* GetData() const { return m_Data.get(); }
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    T& operator[](int i) { return m_Data[i]; }
    const T& operator[](int i) const { return m_Data[i]; }

private:
    static constexpr size_t kAlignment = 32;
    // calloc's blocks are aligned for any fundamental type, so rounding up to kAlignment leaves
    // room below the data for the block's own address.
    static_assert(alignof(std::max_align_t) >= sizeof(void*));

    // Whole 32-byte units.
    static size_t RoundedBytes(int n) { return (size_t(n) * sizeof(T) + kAlignment - 1) & ~(kAlignment - 1); }
    // Zeroed storage for `capacity` elements from calloc (which allocation counters see). A large
    // block comes as fresh pages that stay untouched until used: reserving a ring of seconds costs
    // neither time nor memory until it fills, where clearing it here faulted every page in.
    static T* AllocateZeroed(int capacity)
    {
        void* raw = std::calloc(1, RoundedBytes(capacity) + kAlignment);
        if (raw == nullptr)
            throw std::bad_alloc();
        const uintptr_t data = (reinterpret_cast<uintptr_t>(raw) + kAlignment) & ~uintptr_t(kAlignment - 1);
        reinterpret_cast<void**>(data)[-1] = raw;
        return reinterpret_cast<T*>(data);
    }
    struct ZeroedFree
    {
        void operator()(T* p) const { std::free(reinterpret_cast<void**>(reinterpret_cast<uintptr_t>(p))[-1]); }
    };
    using Block = std::unique_ptr<T[], ZeroedFree>;

    Block m_Data;
    int m_Capacity = 0;
    int m_Count = 0;
};
