// Modulation combine kernels: a modulated parameter's block of values v (changed in place)
// combined with one source (a buffer s, or a value constant over the block) by the assignment's
// mode and depth d. Depth 1 applies the mode fully, depth 0 leaves v; negative depths are allowed.
// The maximum and minimum forms take v where the comparison is undecided (a NaN on either side).
// Counts of 0 or less do nothing.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 86: v[i] += source depth.
using VecModAddConstFunction = void(float* v, int32_t n, float source, float depth);
// slot 87: v[i] -= source depth.
using VecModSubtractConstFunction = void(float* v, int32_t n, float source, float depth);
// slot 88: v[i] += (max(source, v[i]) - v[i]) depth.
using VecModMaxConstFunction = void(float* v, int32_t n, float source, float depth);
// slot 89: v[i] += (min(source, v[i]) - v[i]) depth.
using VecModMinConstFunction = void(float* v, int32_t n, float source, float depth);
// slot 90: v[i] += (s[i] v[i] - v[i]) depth.
using VecModMultiplyFunction = void(float* v, const float* s, int32_t n, float depth);
// slot 91: v[i] += s[i] depth (what VecAddScaled computes).
using VecModAddFunction = void(float* v, const float* s, int32_t n, float depth);
// slot 92: v[i] -= s[i] depth.
using VecModSubtractFunction = void(float* v, const float* s, int32_t n, float depth);
// slot 93: v[i] += (max(s[i], v[i]) - v[i]) depth.
using VecModMaxFunction = void(float* v, const float* s, int32_t n, float depth);
// slot 94: v[i] += (min(s[i], v[i]) - v[i]) depth.
using VecModMinFunction = void(float* v, const float* s, int32_t n, float depth);

extern YSimdKernelEntry<VecModAddConstFunction> VecModAddConst;
extern YSimdKernelEntry<VecModSubtractConstFunction> VecModSubtractConst;
extern YSimdKernelEntry<VecModMaxConstFunction> VecModMaxConst;
extern YSimdKernelEntry<VecModMinConstFunction> VecModMinConst;
extern YSimdKernelEntry<VecModMultiplyFunction> VecModMultiply;
extern YSimdKernelEntry<VecModAddFunction> VecModAdd;
extern YSimdKernelEntry<VecModSubtractFunction> VecModSubtract;
extern YSimdKernelEntry<VecModMaxFunction> VecModMax;
extern YSimdKernelEntry<VecModMinFunction> VecModMin;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/): groups of eight, then single elements.
namespace YSimdSse2
{
YSimdKernelTable::VecModAddConstFunction VecModAddConst;
YSimdKernelTable::VecModSubtractConstFunction VecModSubtractConst;
YSimdKernelTable::VecModMaxConstFunction VecModMaxConst;
YSimdKernelTable::VecModMinConstFunction VecModMinConst;
YSimdKernelTable::VecModMultiplyFunction VecModMultiply;
YSimdKernelTable::VecModSubtractFunction VecModSubtract;
YSimdKernelTable::VecModMaxFunction VecModMax;
YSimdKernelTable::VecModMinFunction VecModMin;
}  // namespace YSimdSse2
