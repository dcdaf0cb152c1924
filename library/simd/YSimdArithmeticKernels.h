// Elementwise arithmetic and mix kernels: clamps, scaled accumulation, and one result written
// into two outputs at once (stereo pairs that share a mono source).
// n is a signed element count; a count of 0 or less does nothing. Buffers are floats, unaligned
// is fine, and an output may be the input of the same element (each element is read before it
// is written).
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 44: dst[i] = max(min(src[i], high), low): the upper bound first, so a lower bound above
// the upper one wins; a NaN sample gives the upper bound (raised to the lower when larger).
using VecClampFunction = void(float* dst, const float* src, int32_t n, float low, float high);
// slot 50: dst[i] += src[i] k.
using VecAddScaledFunction = void(float* dst, const float* src, int32_t n, float k);
// slot 55: dst0[i] = dst1[i] = src[i] k.
using VecScaleToTwoFunction = void(float* dst0, float* dst1, const float* src, int32_t n, float k);
// slot 56: v = src[i] k; dst0[i] += v; dst1[i] += v.
using VecAddScaledToTwoFunction = void(float* dst0, float* dst1, const float* src, int32_t n, float k);
// slot 57: dst0[i] = dst1[i] = a[i] b[i].
using VecMultiplyToTwoFunction = void(float* dst0, float* dst1, const float* a, const float* b, int32_t n);
// slot 58: v = a[i] b[i]; dst0[i] += v; dst1[i] += v.
using VecAddMultipliedToTwoFunction = void(float* dst0, float* dst1, const float* a, const float* b, int32_t n);
// slot 59: dst[i] = (a[i] k) b[i].
using VecMultiply3ScaledFunction = void(float* dst, const float* a, const float* b, int32_t n, float k);
// slot 60: dst[i] += (a[i] k) b[i].
using VecAddMultiply3ScaledFunction = void(float* dst, const float* a, const float* b, int32_t n, float k);

extern YSimdKernelEntry<VecClampFunction> VecClamp;
extern YSimdKernelEntry<VecAddScaledFunction> VecAddScaled;
extern YSimdKernelEntry<VecScaleToTwoFunction> VecScaleToTwo;
extern YSimdKernelEntry<VecAddScaledToTwoFunction> VecAddScaledToTwo;
extern YSimdKernelEntry<VecMultiplyToTwoFunction> VecMultiplyToTwo;
extern YSimdKernelEntry<VecAddMultipliedToTwoFunction> VecAddMultipliedToTwo;
extern YSimdKernelEntry<VecMultiply3ScaledFunction> VecMultiply3Scaled;
extern YSimdKernelEntry<VecAddMultiply3ScaledFunction> VecAddMultiply3Scaled;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/). For now these are the plain scalar forms.
namespace YSimdSse2
{
YSimdKernelTable::VecClampFunction VecClamp;
YSimdKernelTable::VecAddScaledFunction VecAddScaled;
YSimdKernelTable::VecScaleToTwoFunction VecScaleToTwo;
YSimdKernelTable::VecAddScaledToTwoFunction VecAddScaledToTwo;
YSimdKernelTable::VecMultiplyToTwoFunction VecMultiplyToTwo;
YSimdKernelTable::VecAddMultipliedToTwoFunction VecAddMultipliedToTwo;
YSimdKernelTable::VecMultiply3ScaledFunction VecMultiply3Scaled;
YSimdKernelTable::VecAddMultiply3ScaledFunction VecAddMultiply3Scaled;
}  // namespace YSimdSse2
