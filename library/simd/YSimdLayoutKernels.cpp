#include "simd/YSimdLayoutKernels.h"

Y_SIMD_KERNEL_ENTRY(VecConvolveDirect, &YSimdSse2::VecConvolveDirect, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecDeinterleave, &YSimdSse2::VecDeinterleave, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecInterleave, &YSimdSse2::VecInterleave, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecGatherStrided, &YSimdSse2::VecGatherStrided, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddGatherStrided, &YSimdSse2::VecAddGatherStrided, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecComplexMultiplyConjugate, &YSimdSse2::VecComplexMultiplyConjugate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPowerSpectrum, &YSimdSse2::VecPowerSpectrum, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPowerSpectrumScaled, &YSimdSse2::VecPowerSpectrumScaled, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMatrixMultiply, &YSimdSse2::VecMatrixMultiply, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMovingAverage, &YSimdSse2::VecMovingAverage, nullptr, nullptr);
