#include "simd/YSimdDoubleKernels.h"

Y_SIMD_KERNEL_ENTRY(VecNegateDouble, &YSimdSse2::VecNegateDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFillRampDouble, &YSimdSse2::VecFillRampDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFractionDouble, &YSimdSse2::VecFractionDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecClampDouble, &YSimdSse2::VecClampDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecAddThenMultiplyDouble, &YSimdSse2::VecAddThenMultiplyDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMultiplyAddDouble, &YSimdSse2::VecMultiplyAddDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPairNormalizeDouble, &YSimdSse2::VecPairNormalizeDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPairRotate90Double, &YSimdSse2::VecPairRotate90Double, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPow3Double, &YSimdSse2::VecPow3Double, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPow4Double, &YSimdSse2::VecPow4Double, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecSwapDouble, &YSimdSse2::VecSwapDouble, nullptr, nullptr);
