// A growable 32-byte-aligned array of plain values (pointer, capacity, count) for the sample
// and spectrum buffers of the frame processors. Capacity equals the count below 3 and is the
// next power of two at or above it otherwise; growing keeps the used part. Resizing belongs to
// set-up: the audio path only reads and writes the elements.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class YAlignedArrayT
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    YAlignedArrayT() = default;
    YAlignedArrayT(const YAlignedArrayT&) = delete;
    YAlignedArrayT& operator=(const YAlignedArrayT&) = delete;
    ~YAlignedArrayT() { Free(); }

    // Sets the count to n (n <= 0 empties the array but keeps nothing allocated). Elements up to
    // the old count are kept; new elements are zero.
    void SetCount(int n)
    {
        if (n <= 0)
        {
            Free();
            return;
        }
        const int wanted = CapacityFor(n);
        if (wanted != capacity)
        {
            // Through the aligned operator new, so that allocation counters see it.
            T* block = static_cast<T*>(::operator new(RoundedBytes(wanted), std::align_val_t(32)));
            const int keep = count < n ? count : n;
            if (keep > 0)
                std::memcpy(block, data, size_t(keep) * sizeof(T));
            Release(data);
            data = block;
            capacity = wanted;
        }
        if (n > count)
            std::memset(static_cast<void*>(data + count), 0, size_t(n - count) * sizeof(T));
        count = n;
    }

    void Zero()
    {
        if (count > 0)
            std::memset(static_cast<void*>(data), 0, size_t(count) * sizeof(T));
    }

    void Free()
    {
        Release(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }

    static int CapacityFor(int n)
    {
        if (n < 3)
            return n;
        int c = 1;
        while (c < n)
            c <<= 1;
        return c;
    }

    T* data = nullptr;
    int capacity = 0;
    int count = 0;

private:
    static void Release(T* block)
    {
        if (block)
            ::operator delete(block, std::align_val_t(32));
    }
    // Whole 32-byte units.
    static size_t RoundedBytes(int n) { return (size_t(n) * sizeof(T) + 31) & ~size_t(31); }
};
