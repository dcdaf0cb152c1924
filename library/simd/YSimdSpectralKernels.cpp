#include "simd/YSimdSpectralKernels.h"

Y_SIMD_KERNEL_ENTRY(VecExpSmoothPass, &YSimdSse2::VecExpSmoothPass, &YSimdAvx2::VecExpSmoothPass, nullptr);
Y_SIMD_KERNEL_ENTRY(VecBinFrequencies, &YSimdSse2::VecBinFrequencies, &YSimdAvx2::VecBinFrequencies, nullptr);
Y_SIMD_KERNEL_ENTRY(VecFindPeaks, &YSimdSse2::VecFindPeaks, &YSimdAvx2::VecFindPeaks, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPeakRegions, &YSimdSse2::VecPeakRegions, &YSimdAvx2::VecPeakRegions, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPlaceRegions, &YSimdSse2::VecPlaceRegions, &YSimdAvx2::VecPlaceRegions, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPolarToPairs, &YSimdSse2::VecPolarToPairs, &YSimdAvx2::VecPolarToPairs, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPeakValleys, &YSimdSse2::VecPeakValleys, &YSimdAvx2::VecPeakValleys, nullptr);
