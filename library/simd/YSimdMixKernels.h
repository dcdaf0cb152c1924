// Elementwise ramp, mix and utility kernels: linear ramps for smoothed parameters and gains,
// scale-and-offset, weighted sums and crossfades of two signals, and small utilities (silence
// test, sign flip, fractional part, fourth power, swap, geometric decay, accumulation into double
// precision). The clamps and the two-output mixes are in simd/YSimdArithmeticKernels.h.
//
// n is a signed element count; a count of 0 or less does nothing (a ramp then returns its start).
// Buffers are floats unless said, unaligned is fine, and an output may be the input of the same
// element. Ramp starts and steps are doubles: the ramp runs in double precision and is rounded
// to single precision only where it meets the sample.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 38: 1 when some abs(x[i]) >= threshold (the scan stops there), else 0. NaN never counts.
using VecAnyAbsAtLeastFunction = int32_t(const float* x, int32_t n, float threshold);
// slot 39: flips the sign bit of every element in place.
using VecNegateFunction = void(float* x, int32_t n);
// slot 40: dst[i] = start + i step; returns start + n step.
using VecFillRampFunction = double(float* dst, int32_t n, double start, double step);
// slot 41: dst[i] = v(i), v(0) = start, v(i + 1) = min(v(i) + step, limit); returns v(n).
using VecFillRampClampedFunction = double(float* dst, int32_t n, double start, double step, double limit);
// slot 42: dst[i] = src[i] - floor(src[i]).
using VecFractionFunction = void(float* dst, const float* src, int32_t n);
// slot 43: dst[i] = k - src[i].
using VecSubtractFromConstantFunction = void(float* dst, const float* src, int32_t n, float k);
// slot 49: dst[i] = src[i] (start + i step); returns start + n step.
using VecMultiplyRampFunction = double(float* dst, const float* src, int32_t n, double start, double step);
// slot 51: dst[i] += src[i] (start + i step).
using VecAddMultipliedRampFunction = void(float* dst, const float* src, int32_t n, double start, double step);
// slot 52: dst[i] = (src[i] + k) m.
using VecAddThenMultiplyFunction = void(float* dst, const float* src, int32_t n, float k, float m);
// slot 53: dst[i] = max(min((src[i] + k) m, high), low).
using VecAddMultiplyClampFunction = void(float* dst, const float* src, int32_t n, float k, float m, float low,
                                         float high);
// slot 54: dst[i] = src[i] k + c.
using VecMultiplyAddFunction = void(float* dst, const float* src, int32_t n, float k, float c);
// slot 61: dst[i] = a[i] ka + b[i] kb.
using VecLinearCombineFunction = void(float* dst, const float* a, const float* b, int32_t n, float ka, float kb);
// slot 62: dst[i] = src[i] srcGain + dst[i] dstGain.
using VecMixScaledFunction = void(float* dst, const float* src, int32_t n, float dstGain, float srcGain);
// slot 63: dst[i] = a[i] ga[i] + b[i] gb[i].
using VecLinearCombineByBuffersFunction = void(float* dst, const float* a, const float* b, int32_t n,
                                               const float* ga, const float* gb);
// slot 64: dst[i] = src[i] srcGain[i] + dst[i] dstGain[i].
using VecMixByBuffersFunction = void(float* dst, const float* src, int32_t n, const float* dstGain,
                                     const float* srcGain);
// slot 65: dst[i] = a[i] (ga0 + i gaStep) + b[i] (gb0 + i gbStep).
using VecLinearCombineRampedFunction = void(float* dst, const float* a, const float* b, int32_t n, double ga0,
                                            double gaStep, double gb0, double gbStep);
// slot 66: dst[i] = x[i] + (y[i] - x[i]) m[i].
using VecCrossfadeByBufferFunction = void(float* dst, const float* x, const float* y, int32_t n, const float* m);
// slot 68: dst[i] = (src[i] src[i]) (src[i] src[i]).
using VecPow4Function = void(float* dst, const float* src, int32_t n);
// slot 71: dst[i] += src[i].
using VecAccumulateFunction = void(float* dst, const float* src, int32_t n);
// slot 72: dst[i] (double) += src[i] widened to double.
using VecAddFunction = void(double* dst, const float* src, int32_t n);
// slot 82: exchanges a[i] and b[i].
using VecSwapFunction = void(float* a, float* b, int32_t n);
// slot 85: dst[i] = src[i] r(i), r(0) = 1, r(i + 1) = r(i) ratio; the product in double.
using VecMultiplyGeometricFunction = void(float* dst, const float* src, int32_t n, double ratio);

extern YSimdKernelEntry<VecAnyAbsAtLeastFunction> VecAnyAbsAtLeast;
extern YSimdKernelEntry<VecNegateFunction> VecNegate;
extern YSimdKernelEntry<VecFillRampFunction> VecFillRamp;
extern YSimdKernelEntry<VecFillRampClampedFunction> VecFillRampClamped;
extern YSimdKernelEntry<VecFractionFunction> VecFraction;
extern YSimdKernelEntry<VecSubtractFromConstantFunction> VecSubtractFromConstant;
extern YSimdKernelEntry<VecMultiplyRampFunction> VecMultiplyRamp;
extern YSimdKernelEntry<VecAddMultipliedRampFunction> VecAddMultipliedRamp;
extern YSimdKernelEntry<VecAddThenMultiplyFunction> VecAddThenMultiply;
extern YSimdKernelEntry<VecAddMultiplyClampFunction> VecAddMultiplyClamp;
extern YSimdKernelEntry<VecMultiplyAddFunction> VecMultiplyAdd;
extern YSimdKernelEntry<VecLinearCombineFunction> VecLinearCombine;
extern YSimdKernelEntry<VecMixScaledFunction> VecMixScaled;
extern YSimdKernelEntry<VecLinearCombineByBuffersFunction> VecLinearCombineByBuffers;
extern YSimdKernelEntry<VecMixByBuffersFunction> VecMixByBuffers;
extern YSimdKernelEntry<VecLinearCombineRampedFunction> VecLinearCombineRamped;
extern YSimdKernelEntry<VecCrossfadeByBufferFunction> VecCrossfadeByBuffer;
extern YSimdKernelEntry<VecPow4Function> VecPow4;
extern YSimdKernelEntry<VecAccumulateFunction> VecAccumulate;
extern YSimdKernelEntry<VecAddFunction> VecAdd;
extern YSimdKernelEntry<VecSwapFunction> VecSwap;
extern YSimdKernelEntry<VecMultiplyGeometricFunction> VecMultiplyGeometric;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/YSimdMixKernelsSse2.cpp).
namespace YSimdSse2
{
YSimdKernelTable::VecAnyAbsAtLeastFunction VecAnyAbsAtLeast;
YSimdKernelTable::VecNegateFunction VecNegate;
YSimdKernelTable::VecFillRampFunction VecFillRamp;
YSimdKernelTable::VecFillRampClampedFunction VecFillRampClamped;
YSimdKernelTable::VecFractionFunction VecFraction;
YSimdKernelTable::VecSubtractFromConstantFunction VecSubtractFromConstant;
YSimdKernelTable::VecMultiplyRampFunction VecMultiplyRamp;
YSimdKernelTable::VecAddMultipliedRampFunction VecAddMultipliedRamp;
YSimdKernelTable::VecAddThenMultiplyFunction VecAddThenMultiply;
YSimdKernelTable::VecAddMultiplyClampFunction VecAddMultiplyClamp;
YSimdKernelTable::VecMultiplyAddFunction VecMultiplyAdd;
YSimdKernelTable::VecLinearCombineFunction VecLinearCombine;
YSimdKernelTable::VecMixScaledFunction VecMixScaled;
YSimdKernelTable::VecLinearCombineByBuffersFunction VecLinearCombineByBuffers;
YSimdKernelTable::VecMixByBuffersFunction VecMixByBuffers;
YSimdKernelTable::VecLinearCombineRampedFunction VecLinearCombineRamped;
YSimdKernelTable::VecCrossfadeByBufferFunction VecCrossfadeByBuffer;
YSimdKernelTable::VecPow4Function VecPow4;
YSimdKernelTable::VecAccumulateFunction VecAccumulate;
YSimdKernelTable::VecAddFunction VecAdd;
YSimdKernelTable::VecSwapFunction VecSwap;
YSimdKernelTable::VecMultiplyGeometricFunction VecMultiplyGeometric;
}  // namespace YSimdSse2
