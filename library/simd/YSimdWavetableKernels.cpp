#include "simd/YSimdWavetableKernels.h"

Y_SIMD_KERNEL_ENTRY(VecWavetableLookup, &YSimdSse2::VecWavetableLookup, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableLookupDouble, &YSimdSse2::VecWavetableLookupDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableLookupCubic, &YSimdSse2::VecWavetableLookupCubic, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecPhaseRamp, &YSimdSse2::VecPhaseRamp, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableOscillator, &YSimdSse2::VecWavetableOscillator, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableSweepDouble, &YSimdSse2::VecWavetableSweepDouble, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableOscillatorCubic, &YSimdSse2::VecWavetableOscillatorCubic, nullptr, nullptr);
Y_SIMD_KERNEL_ENTRY(VecWavetableOscillatorDouble, &YSimdSse2::VecWavetableOscillatorDouble, nullptr, nullptr);
