#include "simd/YSimdModulationKernels.h"

#include "simd/YSimdArithmeticKernels.h"

Y_SIMD_KERNEL_ENTRY(VecModAddConst, &YSimdSse2::VecModAddConst, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModSubtractConst, &YSimdSse2::VecModSubtractConst, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModMaxConst, &YSimdSse2::VecModMaxConst, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModMinConst, &YSimdSse2::VecModMinConst, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModMultiply, &YSimdSse2::VecModMultiply, nullptr, nullptr);
// The add form is the scaled add, build for build.
Y_SIMD_KERNEL_ENTRY(VecModAdd, &YSimdSse2::VecAddScaled, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModSubtract, &YSimdSse2::VecModSubtract, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModMax, &YSimdSse2::VecModMax, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecModMin, &YSimdSse2::VecModMin, nullptr, nullptr);
