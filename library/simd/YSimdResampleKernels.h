// Resampling kernels: fixed-point read positions and the cubic resampler built on them; and two
// spectrum kernels: the complex exponential and the spectral tilt.
// A position is a signed 64-bit number in 32.32 form: the upper 32 bits are the sample index k,
// the lower 32 bits the fraction t 2^32.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 154: p = start; for i < count: destination[i] = p, p += step, and when p > limit (signed)
// the accepted count is i and the loop stops; a loop that runs to the end accepts count. So the
// first position whose successor passes the limit is written but not counted. Returns p.
using VecFillPositionsLimitedFunction = int64_t(int64_t* destination, int32_t count, int64_t start, int64_t step,
                                                int64_t limit, int32_t* accepted);
// slot 156: count samples read from `table` at start + k step (samples, converted to 32.32 by
// truncation, as is the limit) by Catmull-Rom interpolation of table[k - 1] .. table[k + 2];
// samples whose positions are not accepted under the limit are 0. Callers pass limit = table
// length - 2. At index 0 the sample before the table is taken as table[0], so no read leaves
// the table.
using VecResampleCubicFunction = void(float* destination, int32_t count, const float* table, int32_t limit,
                                      double start, double step);

extern YSimdKernelEntry<VecFillPositionsLimitedFunction> VecFillPositionsLimited;
extern YSimdKernelEntry<VecResampleCubicFunction> VecResampleCubic;

// ---- spectrum kernels ----
// slot 155: for each of `count` complex values (a, b) (2 count floats, real first):
// (e^a cos b, e^a sin b) in float; destination may equal source.
using VecComplexExpFunction = void(float* destination, const float* source, int32_t count);
// slot 157: destination[i] = source[i] max(f_i, 1)^(slope log2(10) / 20) with
// f_i = i scale / (40 count): for the count bins of a 2 count point transform at rate `scale`,
// a tilt of `slope` dB per octave above 20 Hz, flat below. Destination may equal source; callers
// skip the kernel when |slope| < 1e-10.
using VecSpectralTiltFunction = void(float* destination, const float* source, int32_t count, double slope,
                                     double scale);

extern YSimdKernelEntry<VecComplexExpFunction> VecComplexExp;
extern YSimdKernelEntry<VecSpectralTiltFunction> VecSpectralTilt;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/YSimdResampleKernelsSse2.cpp).
namespace YSimdSse2
{
YSimdKernelTable::VecFillPositionsLimitedFunction VecFillPositionsLimited;
YSimdKernelTable::VecResampleCubicFunction VecResampleCubic;
YSimdKernelTable::VecComplexExpFunction VecComplexExp;
YSimdKernelTable::VecSpectralTiltFunction VecSpectralTilt;

// What the cubic table reader reads: Base is the source moved back by one sample, so that for
// an integer part i the neighbours are Base[i] .. Base[i + 3] (source samples i - 1 .. i + 2)
// and the interpolation runs between source samples i and i + 1. ConsecutiveFastPath lets a
// group of four positions with consecutive integer parts load its neighbours as contiguous runs.
struct YCubicTableReader
{
    const float* Base = nullptr;
    bool ConsecutiveFastPath = false;
};

// out[k] = Catmull-Rom read at positions[k] (32.32 fixed point; the fraction is the low word as
// an unsigned number, so 0x80000000 reads half-way). Groups of four with SSE2 arithmetic, then
// the rest singly. The caller guarantees Base[i] .. Base[i + 3] for every integer part i.
void TableReadCubicFixed(const YCubicTableReader& reader, float* out, const int64_t* positions, int32_t count);
}  // namespace YSimdSse2
