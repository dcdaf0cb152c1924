#include "simd/YSimdFormatKernels.h"

Y_SIMD_KERNEL_ENTRY(VecFloatToInt16Interleaved, &YSimdSse2::VecFloatToInt16Interleaved, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFloatToInt32Interleaved, &YSimdSse2::VecFloatToInt32Interleaved, nullptr, nullptr);
