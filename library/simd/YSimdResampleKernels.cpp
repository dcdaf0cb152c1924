#include "simd/YSimdResampleKernels.h"

// One function serves every level: the position chain is serial.
Y_SIMD_KERNEL_ENTRY(VecFillPositionsLimited, &YSimdSse2::VecFillPositionsLimited, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecResampleCubic, &YSimdSse2::VecResampleCubic, nullptr, nullptr);

// Spectrum kernels.
Y_SIMD_KERNEL_ENTRY(VecComplexExp, &YSimdSse2::VecComplexExp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecSpectralTilt, &YSimdSse2::VecSpectralTilt, nullptr, nullptr);
