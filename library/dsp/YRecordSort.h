// Stable sorts of the DSP blocks' working arrays (transfer-curve breakpoints, magnitudes, index
// lists) and the capacity change of an array that keeps up to four records in place.
//
// The sorts are one bottom-up merge sort: runs of width 1, 2, 4, ... are merged pairwise into
// the other storage, which then becomes the current one; in a merge the right run's element goes
// first only when it strictly precedes the left one, so ties keep their input order. The
// temporary storage lives on the stack below 200 KiB and on the heap above. Nothing may read the
// array while it is sorted; callers sort their own arrays on one thread.
#pragma once

#include <alloca.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace YRecordSort
{
constexpr size_t kStackBytes = 200 * 1024;

// Sorts data[0 .. count) so that b comes before a only when rightFirst(a, b) (a from the left
// run, b from the right run).
template <class T, class RightFirst>
void MergeSort(T* data, int32_t count, RightFirst rightFirst)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (count < 2)
        return;
    const size_t bytes = sizeof(T) * size_t(count);
    std::unique_ptr<T[]> heap;
    T* scratch;
    if (bytes < kStackBytes)
        scratch = static_cast<T*>(alloca(bytes));
    else
    {
        heap.reset(new T[size_t(count)]);
        scratch = heap.get();
    }
    T* from = data;
    T* to = scratch;
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t left = 0; left < count; left += 2 * width)
        {
            const int32_t mid = left + width < count ? left + width : count;
            const int32_t end = left + 2 * width < count ? left + 2 * width : count;
            int32_t i = left, j = mid, k = left;
            while (i < mid && j < end)
                to[k++] = rightFirst(from[i], from[j]) ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < end)
                to[k++] = from[j++];
        }
        T* swap = from;
        from = to;
        to = swap;
    }
    if (from != data)
        std::memcpy(static_cast<void*>(data), from, bytes);
}
}  // namespace YRecordSort

// Records whose first field is a double key (transfer-curve breakpoints): ascending by key;
// keys within 1e-10 of each other keep their order.
template <class Record>
void SortRecordsByKey(Record* records, int32_t count)
{
    YRecordSort::MergeSort(records, count, [](const Record& l, const Record& r) {
        double a, b;
        std::memcpy(&a, &l, sizeof(double));
        std::memcpy(&b, &r, sizeof(double));
        return a - b > 1e-10;
    });
}

// By absolute value, largest first (the difference in single precision, compared in double).
inline void SortByMagnitudeDescending(float* values, int32_t count)
{
    YRecordSort::MergeSort(values, count,
                           [](float l, float r) { return double(std::fabs(r) - std::fabs(l)) > 1e-10; });
}

// By absolute value, smallest first.
inline void SortByMagnitudeAscending(float* values, int32_t count)
{
    YRecordSort::MergeSort(values, count,
                           [](float l, float r) { return double(std::fabs(l) - std::fabs(r)) > 1e-10; });
}

// 32-bit elements in the order of compare (positive: the first is greater).
inline void SortWithComparator(int32_t* values, int32_t count, int32_t (*compare)(const int32_t*, const int32_t*))
{
    YRecordSort::MergeSort(values, count, [compare](const int32_t& l, const int32_t& r) { return compare(&l, &r) > 0; });
}

// An array that keeps up to four records in place and moves to a heap block above that. The
// count is the caller's; SetCapacity never changes it (callers hold it at or below the capacity).
template <class T>
class YInlineRecordArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr int32_t kInline = 4;

    YInlineRecordArray() = default;
    YInlineRecordArray(const YInlineRecordArray&) = delete;
    YInlineRecordArray& operator=(const YInlineRecordArray&) = delete;
    ~YInlineRecordArray() { SetCapacity(0); }

    // n = 0 frees; 1 .. 4 keeps the first n records in place; above 4 moves to (or resizes) a
    // heap block of n records, keeping what the old capacity held. Throws std::bad_alloc.
    void SetCapacity(int32_t n)
    {
        if (n <= 0)
        {
            if (capacity > kInline)
                std::free(data);
            data = nullptr;
            capacity = 0;
            return;
        }
        if (n > kInline)
        {
            if (capacity >= 1 && capacity <= kInline)
            {
                T* block = Allocate(n);
                std::memcpy(static_cast<void*>(block), m_Inline, sizeof(T) * size_t(capacity));
                data = block;
            }
            else
            {
                void* block = std::realloc(capacity > kInline ? data : nullptr, sizeof(T) * size_t(n));
                if (block == nullptr)
                    throw std::bad_alloc();
                data = static_cast<T*>(block);
            }
            capacity = n;
            return;
        }
        if (capacity > kInline)
        {
            std::memcpy(static_cast<void*>(m_Inline), data, sizeof(T) * size_t(n));
            std::free(data);
        }
        data = m_Inline;
        capacity = n;
    }
    bool IsInPlace() const { return data == m_Inline; }

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

private:
    static T* Allocate(int32_t n)
    {
        void* block = std::malloc(sizeof(T) * size_t(n));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    T m_Inline[kInline] = {};
};
