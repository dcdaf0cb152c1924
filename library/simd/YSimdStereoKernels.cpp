#include "simd/YSimdStereoKernels.h"

Y_SIMD_KERNEL_ENTRY(VecLRToMidSide, &YSimdSse2::VecLRToMidSide, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecMidSideToLR, &YSimdSse2::VecMidSideToLR, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoPan, &YSimdSse2::VecStereoPan, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoPanRamped, &YSimdSse2::VecStereoPanRamped, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoPanLaw, &YSimdSse2::VecStereoPanLaw, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoPanLawRamped, &YSimdSse2::VecStereoPanLawRamped, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoWidthPan, &YSimdSse2::VecStereoWidthPan, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoWidth, &YSimdSse2::VecStereoWidth, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecStereoWidthRamped, &YSimdSse2::VecStereoWidthRamped, nullptr, nullptr);
