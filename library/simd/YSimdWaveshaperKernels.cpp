#include "simd/YSimdWaveshaperKernels.h"

Y_SIMD_KERNEL_ENTRY(GetShaperKernel, &YSimdSse2::GetShaperKernel, nullptr, nullptr);
