#include "core/YMergeSort.h"

namespace YMergeSortDetail
{
void WithLargeStackScratch(void (*body)(void* scratch, void* context), void* context)
{
    alignas(kScratchAlignment) unsigned char scratch[kLargeStackBytes];
    body(scratch, context);
}
}  // namespace YMergeSortDetail
