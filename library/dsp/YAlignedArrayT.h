// A growable 32-byte-aligned array of plain values for the sample, spectrum and window buffers
// of the signal processors. Capacity equals the count below 3 and is the next power of two at or
// above it otherwise; growing keeps the used part. Resizing belongs to set-up: the audio path
// only reads and writes the elements.
#pragma once

#include "core/YPowerOfTwo.h"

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
            // Through the aligned operator new, so that allocation counters see it.
            Block block(static_cast<T*>(::operator new(RoundedBytes(wanted), std::align_val_t(32))));
            const int keep = m_Count < n ? m_Count : n;
            if (keep > 0)
                std::memcpy(block.get(), m_Data.get(), size_t(keep) * sizeof(T));
            m_Data = std::move(block);
            m_Capacity = wanted;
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
    struct AlignedFree
    {
        void operator()(T* p) const { ::operator delete(p, std::align_val_t(32)); }
    };
    // Whole 32-byte units.
    static size_t RoundedBytes(int n) { return (size_t(n) * sizeof(T) + 31) & ~size_t(31); }
    using Block = std::unique_ptr<T[], AlignedFree>;

    Block m_Data;
    int m_Capacity = 0;
    int m_Count = 0;
};
