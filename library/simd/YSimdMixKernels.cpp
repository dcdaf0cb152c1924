#include "simd/YSimdMixKernels.h"

Y_SIMD_KERNEL_ENTRY(VecAnyAbsAtLeast, &YSimdSse2::VecAnyAbsAtLeast, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecNegate, &YSimdSse2::VecNegate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFillRamp, &YSimdSse2::VecFillRamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFillRampClamped, &YSimdSse2::VecFillRampClamped, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFraction, &YSimdSse2::VecFraction, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecSubtractFromConstant, &YSimdSse2::VecSubtractFromConstant, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiplyRamp, &YSimdSse2::VecMultiplyRamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddMultipliedRamp, &YSimdSse2::VecAddMultipliedRamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddThenMultiply, &YSimdSse2::VecAddThenMultiply, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddMultiplyClamp, &YSimdSse2::VecAddMultiplyClamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiplyAdd, &YSimdSse2::VecMultiplyAdd, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecLinearCombine, &YSimdSse2::VecLinearCombine, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMixScaled, &YSimdSse2::VecMixScaled, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecLinearCombineByBuffers, &YSimdSse2::VecLinearCombineByBuffers, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMixByBuffers, &YSimdSse2::VecMixByBuffers, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecLinearCombineRamped, &YSimdSse2::VecLinearCombineRamped, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecCrossfadeByBuffer, &YSimdSse2::VecCrossfadeByBuffer, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPow4, &YSimdSse2::VecPow4, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAccumulate, &YSimdSse2::VecAccumulate, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAdd, &YSimdSse2::VecAdd, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecSwap, &YSimdSse2::VecSwap, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiplyGeometric, &YSimdSse2::VecMultiplyGeometric, nullptr, nullptr);
