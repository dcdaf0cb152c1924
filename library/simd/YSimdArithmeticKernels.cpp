#include "simd/YSimdArithmeticKernels.h"

Y_SIMD_KERNEL_ENTRY(VecClamp, &YSimdSse2::VecClamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddScaled, &YSimdSse2::VecAddScaled, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecScaleToTwo, &YSimdSse2::VecScaleToTwo, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddScaledToTwo, &YSimdSse2::VecAddScaledToTwo, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiplyToTwo, &YSimdSse2::VecMultiplyToTwo, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddMultipliedToTwo, &YSimdSse2::VecAddMultipliedToTwo, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiply3Scaled, &YSimdSse2::VecMultiply3Scaled, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddMultiply3Scaled, &YSimdSse2::VecAddMultiply3Scaled, nullptr, nullptr);
