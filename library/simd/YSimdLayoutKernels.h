// Block layout, convolution and analysis kernels: direct convolution with a short kernel,
// (de)interleaving of stereo pairs, strided gathers, conjugate products of spectra, power sums
// across channels, small square matrix products and a centred moving average.
// Counts are signed; a count of 0 or less does nothing. Buffers are floats, unaligned is fine.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 37: y[k] += sum over t < taps of h[t] x[k - t], k < n. x must be preceded by taps - 1
// readable samples (the input history). taps is a positive multiple of 16 (any positive count
// works; a multiple of 4 takes the vector path throughout).
using VecConvolveDirectFunction = void(const float* x, float* y, int32_t n, const float* h, int32_t taps);
// slot 45: dst0[i] = src[2i], dst1[i] = src[2i + 1] for i < n / 2; n counts interleaved values.
using VecDeinterleaveFunction = void(float* dst0, float* dst1, const float* src, int32_t n);
// slot 46: dst[2i] = src0[i], dst[2i + 1] = src1[i] for i < n / 2; n counts interleaved values.
using VecInterleaveFunction = void(float* dst, const float* src0, const float* src1, int32_t n);
// slot 47: dst[i] = src[i stride].
using VecGatherStridedFunction = void(float* dst, const float* src, int32_t n, int32_t stride);
// slot 48: dst[i] += src[i stride].
using VecAddGatherStridedFunction = void(float* dst, const float* src, int32_t n, int32_t stride);
// slot 67: n complex (re, im) pairs: dst[k] = a[k] conj(b[k]); dst may be a or b.
using VecComplexMultiplyConjugateFunction = void(float* dst, const float* a, const float* b, int32_t n);
// slot 69: dst[i] = sum over channels c of src[c][i]^2; channels >= 1. dst may be src[0].
using VecPowerSpectrumFunction = void(float* dst, const float* const* src, int32_t channels, int32_t n);
// slot 70: the same times k.
using VecPowerSpectrumScaledFunction = void(float* dst, const float* const* src, int32_t channels, int32_t n,
                                            float k);
// slot 83: n-by-n matrices stored row by row: dst[i][j] = sum over m of A[i][m] B[m][j];
// dst must not overlap A or B.
using VecMatrixMultiplyFunction = void(float* dst, const float* A, const float* B, int32_t n);
// slot 84: dst[i] = (1/width) sum of src[j] for j from i - floor(width/2) to i + ceil(width/2) - 1,
// samples outside 0 .. n-1 counting as 0; negative results become 0 when clampNegative is set.
// width >= 1 (a smaller width writes nothing); dst must not overlap src.
using VecMovingAverageFunction = void(float* dst, const float* src, int32_t n, int32_t width, bool clampNegative);

extern YSimdKernelEntry<VecConvolveDirectFunction> VecConvolveDirect;
extern YSimdKernelEntry<VecDeinterleaveFunction> VecDeinterleave;
extern YSimdKernelEntry<VecInterleaveFunction> VecInterleave;
extern YSimdKernelEntry<VecGatherStridedFunction> VecGatherStrided;
extern YSimdKernelEntry<VecAddGatherStridedFunction> VecAddGatherStrided;
extern YSimdKernelEntry<VecComplexMultiplyConjugateFunction> VecComplexMultiplyConjugate;
extern YSimdKernelEntry<VecPowerSpectrumFunction> VecPowerSpectrum;
extern YSimdKernelEntry<VecPowerSpectrumScaledFunction> VecPowerSpectrumScaled;
extern YSimdKernelEntry<VecMatrixMultiplyFunction> VecMatrixMultiply;
extern YSimdKernelEntry<VecMovingAverageFunction> VecMovingAverage;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/).
namespace YSimdSse2
{
YSimdKernelTable::VecConvolveDirectFunction VecConvolveDirect;
YSimdKernelTable::VecDeinterleaveFunction VecDeinterleave;
YSimdKernelTable::VecInterleaveFunction VecInterleave;
YSimdKernelTable::VecGatherStridedFunction VecGatherStrided;
YSimdKernelTable::VecAddGatherStridedFunction VecAddGatherStrided;
YSimdKernelTable::VecComplexMultiplyConjugateFunction VecComplexMultiplyConjugate;
YSimdKernelTable::VecPowerSpectrumFunction VecPowerSpectrum;
YSimdKernelTable::VecPowerSpectrumScaledFunction VecPowerSpectrumScaled;
YSimdKernelTable::VecMatrixMultiplyFunction VecMatrixMultiply;
YSimdKernelTable::VecMovingAverageFunction VecMovingAverage;
}  // namespace YSimdSse2
