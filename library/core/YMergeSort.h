// The framework's stable bottom-up merge sort over raw element bytes.
//
// Runs of width 1, 2, 4 ... are merged pairwise into a scratch block, the blocks swapping roles
// after every pass; a tie takes the left run's element. Elements move as raw bytes, like every
// array element. The scratch block comes from the stack when the count is below `stackLimit`
// (callers keep stackLimit * sizeof(T) within 204,800 bytes), else from the heap, so sorting
// lists of moderate length, on the audio thread too, does not allocate.
#pragma once

#include "core/YArray.h"

namespace YMergeSortDetail
{
inline constexpr size_t kSmallStackBytes = 4096;
inline constexpr size_t kLargeStackBytes = 204800;
inline constexpr size_t kScratchAlignment = 64;

// Runs body(scratch, context) with kLargeStackBytes of stack scratch. Out of line, so that only
// sorts that need the large block have it in their frame.
void WithLargeStackScratch(void (*body)(void* scratch, void* context), void* context);

// rightFirst(left, right): true when the right element must go before the left one.
template <class T, class RightFirst>
void Sort(T* data, int32_t count, T* scratch, RightFirst& rightFirst)
{
    T* from = data;
    T* to = scratch;
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t start = 0; start < count; start += 2 * width)
        {
            const int32_t mid = count - start > width ? start + width : count;
            const int32_t stop = count - mid > width ? mid + width : count;
            int32_t l = start, r = mid, o = start;
            while (l < mid && r < stop)
            {
                const bool takeRight = rightFirst(from[l], from[r]);
                YArrayDetail::MoveBytes(to + o++, from + (takeRight ? r++ : l++), 1);
            }
            YArrayDetail::MoveBytes(to + o, from + l, mid - l);
            o += mid - l;
            YArrayDetail::MoveBytes(to + o, from + r, stop - r);
        }
        T* swap = from;
        from = to;
        to = swap;
    }
    if (from != data) YArrayDetail::MoveBytes(data, from, count);
}

template <class T, class RightFirst>
struct LargeStackJob
{
    T* data;
    int32_t count;
    RightFirst* rightFirst;
    static void Run(void* scratch, void* context)
    {
        auto* job = static_cast<LargeStackJob*>(context);
        Sort(job->data, job->count, static_cast<T*>(scratch), *job->rightFirst);
    }
};
}  // namespace YMergeSortDetail

template <class T, class RightFirst>
void YMergeSortT(T* data, int32_t count, int32_t stackLimit, RightFirst rightFirst)
{
    using namespace YMergeSortDetail;
    static_assert(alignof(T) <= 32, "scratch blocks are aligned to at most 32 bytes");
    if (count < 2) return;
    const size_t bytes = sizeof(T) * size_t(count);
    if (count < stackLimit && bytes <= kSmallStackBytes)
    {
        alignas(kScratchAlignment) unsigned char scratch[kSmallStackBytes];
        Sort(data, count, reinterpret_cast<T*>(scratch), rightFirst);
    }
    else if (count < stackLimit && bytes <= kLargeStackBytes)
    {
        LargeStackJob<T, RightFirst> job{data, count, &rightFirst};
        WithLargeStackScratch(&LargeStackJob<T, RightFirst>::Run, &job);
    }
    else
    {
        constexpr bool aligned = alignof(T) > 16;
        T* scratch = static_cast<T*>(YArrayMemory::Allocate(bytes, aligned));
        Sort(data, count, scratch, rightFirst);
        YArrayMemory::Free(scratch, aligned);
    }
}
