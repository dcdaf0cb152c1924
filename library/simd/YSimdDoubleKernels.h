// Element kernels on blocks of doubles: ramps, clamps and affine maps of parameter values kept in
// double precision, powers for parameter curves, negation and exchange, and two kernels on pairs
// (x, y) that turn segment directions into unit normals.
// Counts are signed element counts (pair counts for the pair kernels); 0 or less does nothing.
// Buffers need no alignment, and a destination may equal its source.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 119: values[i] = -values[i] by flipping the sign bit (0 becomes -0, NaN stays NaN).
using VecNegateDoubleFunction = void(double* values, int32_t count);
// slot 120: destination[i] = start + i step, formed per group of four (the group's first value
// start + i step, then + step); returns start + count step, or start for a count of 0 or less.
using VecFillRampDoubleFunction = double(double* destination, int32_t count, double start, double step);
// slot 121: destination[i] = source[i] - floor(source[i]).
using VecFractionDoubleFunction = void(double* destination, const double* source, int32_t count);
// slot 122: destination[i] = max(min(source[i], high), low): low wins when low > high.
using VecClampDoubleFunction = void(double* destination, const double* source, int32_t count, double low,
                                    double high);
// slot 123: destination[i] = (source[i] + add) multiply.
using VecAddThenMultiplyDoubleFunction = void(double* destination, const double* source, int32_t count, double add,
                                              double multiply);
// slot 124: destination[i] = source[i] multiply + add.
using VecMultiplyAddDoubleFunction = void(double* destination, const double* source, int32_t count, double multiply,
                                          double add);
// slot 125: each pair (x, y) becomes (x, y) / sqrt(max(x^2 + y^2, 1e-10)); returns 2 count.
using VecPairNormalizeDoubleFunction = int32_t(double* destination, const double* source, int32_t count);
// slot 126: each pair (x, y) becomes (-y, x), the sign flipped by its bit; returns 2 count.
using VecPairRotate90DoubleFunction = int32_t(double* destination, const double* source, int32_t count);
// slot 127: destination[i] = source[i]^3 (as s s s).
using VecPow3DoubleFunction = void(double* destination, const double* source, int32_t count);
// slot 128: destination[i] = (s s)(s s).
using VecPow4DoubleFunction = void(double* destination, const double* source, int32_t count);
// slot 129: exchanges first[i] and second[i] as bit copies.
using VecSwapDoubleFunction = void(double* first, double* second, int32_t count);

extern YSimdKernelEntry<VecNegateDoubleFunction> VecNegateDouble;
extern YSimdKernelEntry<VecFillRampDoubleFunction> VecFillRampDouble;
extern YSimdKernelEntry<VecFractionDoubleFunction> VecFractionDouble;
extern YSimdKernelEntry<VecClampDoubleFunction> VecClampDouble;
extern YSimdKernelEntry<VecAddThenMultiplyDoubleFunction> VecAddThenMultiplyDouble;
extern YSimdKernelEntry<VecMultiplyAddDoubleFunction> VecMultiplyAddDouble;
extern YSimdKernelEntry<VecPairNormalizeDoubleFunction> VecPairNormalizeDouble;
extern YSimdKernelEntry<VecPairRotate90DoubleFunction> VecPairRotate90Double;
extern YSimdKernelEntry<VecPow3DoubleFunction> VecPow3Double;
extern YSimdKernelEntry<VecPow4DoubleFunction> VecPow4Double;
extern YSimdKernelEntry<VecSwapDoubleFunction> VecSwapDouble;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/): two doubles per vector, groups of four elements.
namespace YSimdSse2
{
YSimdKernelTable::VecNegateDoubleFunction VecNegateDouble;
YSimdKernelTable::VecFillRampDoubleFunction VecFillRampDouble;
YSimdKernelTable::VecFractionDoubleFunction VecFractionDouble;
YSimdKernelTable::VecClampDoubleFunction VecClampDouble;
YSimdKernelTable::VecAddThenMultiplyDoubleFunction VecAddThenMultiplyDouble;
YSimdKernelTable::VecMultiplyAddDoubleFunction VecMultiplyAddDouble;
YSimdKernelTable::VecPairNormalizeDoubleFunction VecPairNormalizeDouble;
YSimdKernelTable::VecPairRotate90DoubleFunction VecPairRotate90Double;
YSimdKernelTable::VecPow3DoubleFunction VecPow3Double;
YSimdKernelTable::VecPow4DoubleFunction VecPow4Double;
YSimdKernelTable::VecSwapDoubleFunction VecSwapDouble;
}  // namespace YSimdSse2
