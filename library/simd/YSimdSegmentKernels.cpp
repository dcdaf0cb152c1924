#include "simd/YSimdSegmentKernels.h"

#define Y_SEGMENT_ENTRY(name) Y_SIMD_KERNEL_ENTRY(name, &YSimdSse2::name, nullptr, nullptr);
Y_SEGMENT_KERNEL_LIST(Y_SEGMENT_ENTRY)
#undef Y_SEGMENT_ENTRY
