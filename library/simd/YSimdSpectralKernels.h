// Spectral analysis kernels of the phase-vocoder pitch library: the leaky smoothing passes of the
// spectral envelope, the phase-vocoder frequency of every bin, the five-point peak search of a
// magnitude spectrum and the placement of one peak region into the output spectrum.
// Counts are signed; a count of 0 or less does nothing. Buffers need no alignment.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// One backward and one forward leaky pass over values[0 .. count), in double precision, each
// result stored as a float: first y = 0 and, for k from count - 1 down to 0,
// y = (y - v[k]) rate + v[k], v[k] = y; then s = 0 and, for k from 0 up, s = (s + v[k]) rate,
// v[k] = s. The builds look four values ahead (y' = rate^4 y + the zero-state part of four
// inputs), so they agree with that recursion to double rounding, not bit for bit.
using VecExpSmoothPassFunction = void(float* values, int32_t count, double rate);
// For k in [start, stop): d = phases[k] - (k advance + previous[k]); previous[k] = phases[k];
// d wrapped into (-pi, pi] by d - sign(d) 2 pi floor((trunc(|d| / pi) + 1) / 2), zero counting
// as non-positive; frequencies[k] = (d / advance + k) binWidth. Bit for bit the scalar formula.
using VecBinFrequenciesFunction = void(double* frequencies, double* previous, const float* phases, int32_t start,
                                       int32_t stop, double advance, double binWidth);
// The bins j = 2 .. count - 3 in increasing order with m[j] above m[j - 2], m[j - 1], m[j + 1]
// and m[j + 2] (strictly; NaN is never a peak) go to peaks, at most limit of them; returns how
// many were written.
using VecFindPeaksFunction = int32_t(const float* m, int32_t count, int32_t* peaks, int32_t limit);
// The valleys between peaks: for 1 <= i < count, regions[i] = the first position of the smallest
// of m[peaks[i - 1] + 1 .. peaks[i] - 1] (strictly smaller replaces, as a plain scan from the
// left does; a NaN is never smaller, and a NaN at the start of a gap is kept). Peaks are
// increasing and at least two bins apart. regions[0] and regions[count] are not written.
using VecPeakValleysFunction = void(int32_t* regions, const float* m, const int32_t* peaks, int32_t count);
// The region of every peak moved by the ratio: for peak i at bin p = peaks[i] owning the bins
// [lo, hi) = [regions[i], regions[i + 1]), with r = 1 when p < unshiftedBelow and r = ratio
// otherwise: t = p r rounded to the nearest bin (ties to even), shift[i] = t - p; with
// f = binFrequencies[p] and F = f r, the region is first narrowed around the peak when f > F
// (lo' = p + round((lo - p) D), hi' likewise, D = F / max(f, 1)); from[i] = max(lo', 1 - shift[i]),
// to[i] = min(hi', half - shift[i]); phaseOffset[i] = wrap(((F - t binWidth) binsPerHertz + t)
// advance + previous[t]) - phases[p], wrapped as in VecBinFrequencies. Peaks whose target t lies
// outside 1 .. half - 1 (p r below 0.5, or beyond the spectrum) get only their shift, and a target
// at 2^30 or beyond counts as 2^30; the caller ends or skips its loop on them before reading more.
// Bit for bit the scalar formula.
using VecPeakRegionsFunction = void(int32_t* from, int32_t* to, int32_t* shift, double* phaseOffset,
                                    const int32_t* peaks, const int32_t* regions, int32_t count, double ratio,
                                    int32_t unshiftedBelow, const double* binFrequencies, const float* phases,
                                    const double* previous, int32_t half, double binWidth, double binsPerHertz,
                                    double advance);
// Peak regions moved into the output, one region after the other: region r takes the source
// bins j in [from[r], to[r]) to o = j + shift[r] (the caller keeps o inside the output arrays);
// c = magnitudes[j] gain, and with an envelope (non-null) c = (magnitudes[j] gain) w, where
// w = envelope[e] / envelope[j] capped at 100 (NaN too) and
// e = trunc((shift[r] keepAmount + j) formantScale) limited to 0 .. envelopeLast. When c is above
// outMagnitudes[o]: outMagnitudes[o] = c, outPhases[o] = phases[j] + phaseOffset[r]. So where
// regions meet, the louder candidate wins and the earlier one keeps a tie. In double precision,
// bit for bit the scalar formula.
using VecPlaceRegionsFunction = void(double* outMagnitudes, double* outPhases, const float* magnitudes,
                                     const float* phases, const float* envelope, int32_t regionCount,
                                     const int32_t* from, const int32_t* to, const int32_t* shift,
                                     const double* phaseOffset, double gain, double keepAmount, double formantScale,
                                     int32_t envelopeLast);

// Complex pairs from double-precision polar parts: for k < count, the pair
// (float(magnitudes[k] cosines[k]), float(magnitudes[k] sines[k])) is added to (accumulate) or
// written over pairs[2k], pairs[2k + 1].
using VecPolarToPairsFunction = void(float* pairs, const double* magnitudes, const double* cosines,
                                     const double* sines, int32_t count, bool accumulate);

extern YSimdKernelEntry<VecExpSmoothPassFunction> VecExpSmoothPass;
extern YSimdKernelEntry<VecBinFrequenciesFunction> VecBinFrequencies;
extern YSimdKernelEntry<VecFindPeaksFunction> VecFindPeaks;
extern YSimdKernelEntry<VecPeakValleysFunction> VecPeakValleys;
extern YSimdKernelEntry<VecPeakRegionsFunction> VecPeakRegions;
extern YSimdKernelEntry<VecPlaceRegionsFunction> VecPlaceRegions;
extern YSimdKernelEntry<VecPolarToPairsFunction> VecPolarToPairs;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/): two doubles or four floats per vector.
namespace YSimdSse2
{
YSimdKernelTable::VecExpSmoothPassFunction VecExpSmoothPass;
YSimdKernelTable::VecBinFrequenciesFunction VecBinFrequencies;
YSimdKernelTable::VecFindPeaksFunction VecFindPeaks;
YSimdKernelTable::VecPeakValleysFunction VecPeakValleys;
YSimdKernelTable::VecPeakRegionsFunction VecPeakRegions;
YSimdKernelTable::VecPlaceRegionsFunction VecPlaceRegions;
YSimdKernelTable::VecPolarToPairsFunction VecPolarToPairs;
}  // namespace YSimdSse2

// The AVX2 builds (simd/avx2/): four doubles or eight floats per vector.
namespace YSimdAvx2
{
YSimdKernelTable::VecExpSmoothPassFunction VecExpSmoothPass;
YSimdKernelTable::VecBinFrequenciesFunction VecBinFrequencies;
YSimdKernelTable::VecFindPeaksFunction VecFindPeaks;
YSimdKernelTable::VecPeakValleysFunction VecPeakValleys;
YSimdKernelTable::VecPeakRegionsFunction VecPeakRegions;
YSimdKernelTable::VecPlaceRegionsFunction VecPlaceRegions;
YSimdKernelTable::VecPolarToPairsFunction VecPolarToPairs;
}  // namespace YSimdAvx2
