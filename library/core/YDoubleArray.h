// An array of doubles in 32-byte-aligned storage, with a stable merge sort.
#pragma once

#include "core/YArray.h"
#include "core/YMergeSort.h"

class YDoubleArray : public YArrayT<double, 0, true>
{
public:
    // Ascending order; values closer than 1e-10 (and NaN against anything) keep their order.
    void MergeSort()
    {
        YMergeSortT(m_Data, m_Count, kStackElements, [](double left, double right) { return left - right > 1e-10; });
    }

    // Scratch memory comes from the stack below this many elements (under 204,800 bytes).
    static constexpr int32_t kStackElements = 25600;
};
