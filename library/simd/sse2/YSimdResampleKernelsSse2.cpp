// Resampling kernels, SSE2 build: the position chain is serial and plain; the cubic table
// reader takes groups of four with SSE2 arithmetic.
#include "simd/YSimdResampleKernels.h"

#include "simd/sse2/YSimdCubicSse2.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace YSimdSse2
{
namespace
{
// Positions are added in unsigned arithmetic: a chain that runs past the 64-bit range wraps
// instead of being undefined, and the signed test against the limit then stops it.
inline int64_t AddPositions(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }

// Samples to 32.32 fixed point, truncated toward zero; values beyond the range saturate.
inline int64_t ToFixed(double samples)
{
    const double scaled = std::trunc(samples * 4294967296.0);
    if (!(scaled > -9223372036854775808.0)) return INT64_MIN;
    if (scaled >= 9223372036854775808.0) return INT64_MAX;
    return int64_t(scaled);
}

constexpr int32_t kChunk = 1024;
constexpr float kFixedFraction = 1.0f / 4294967296.0f;

inline int32_t IntegerPart(int64_t position) { return int32_t(position >> 32); }

// The low words of four positions, as unsigned numbers converted to float (correctly rounded:
// the high and low halves are exact in float and meet in one rounded addition), times 2^-32.
__m128 FractionsOf(const int64_t* positions)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(positions));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(positions + 2));
    const __m128i low = _mm_unpacklo_epi64(_mm_shuffle_epi32(first, 0x08), _mm_shuffle_epi32(second, 0x08));
    const __m128 high16 = _mm_cvtepi32_ps(_mm_srli_epi32(low, 16));
    const __m128 low16 = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)));
    const __m128 value = _mm_add_ps(_mm_mul_ps(high16, _mm_set1_ps(65536.0f)), low16);
    return _mm_mul_ps(value, _mm_set1_ps(kFixedFraction));
}
}  // namespace

void TableReadCubicFixed(const YCubicTableReader& reader, float* out, const int64_t* positions, int32_t count)
{
    const float* base = reader.Base;
    int32_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const int32_t i[4] = {IntegerPart(positions[k]), IntegerPart(positions[k + 1]),
                              IntegerPart(positions[k + 2]), IntegerPart(positions[k + 3])};
        __m128 ym1, y0, y1, y2;
        // All four integer parts consecutive (checked lane by lane, so positions that are not a
        // constant-step run still read their own neighbours): four contiguous loads.
        if (reader.ConsecutiveFastPath && i[1] == i[0] + 1 && i[2] == i[0] + 2 && i[3] == i[0] + 3)
        {
            const float* p = base + i[0];
            ym1 = _mm_loadu_ps(p), y0 = _mm_loadu_ps(p + 1), y1 = _mm_loadu_ps(p + 2), y2 = _mm_loadu_ps(p + 3);
        }
        else
        {
            ym1 = _mm_setr_ps(base[i[0]], base[i[1]], base[i[2]], base[i[3]]);
            y0 = _mm_setr_ps(base[i[0] + 1], base[i[1] + 1], base[i[2] + 1], base[i[3] + 1]);
            y1 = _mm_setr_ps(base[i[0] + 2], base[i[1] + 2], base[i[2] + 2], base[i[3] + 2]);
            y2 = _mm_setr_ps(base[i[0] + 3], base[i[1] + 3], base[i[2] + 3], base[i[3] + 3]);
        }
        _mm_storeu_ps(out + k, CubicValue4(ym1, y0, y1, y2, FractionsOf(positions + k)));
    }
    for (; k < count; ++k)
    {
        const float* y = base + IntegerPart(positions[k]);
        out[k] = CubicValue(y[0], y[1], y[2], y[3], float(uint32_t(positions[k])) * kFixedFraction);
    }
}

namespace
{
// The cubic reads of m positions. A position in the table's first interval has no sample before
// it: the first sample stands in, so no read leaves the table. The others go to the table reader
// in runs.
void ReadPositions(const YCubicTableReader& reader, const float* table, float* out, const int64_t* positions,
                   int32_t m)
{
    int32_t i = 0;
    while (i < m)
    {
        if (IntegerPart(positions[i]) == 0)
        {
            out[i] = CubicValue(table[0], table[0], table[1], table[2], float(uint32_t(positions[i])) * kFixedFraction);
            ++i;
            continue;
        }
        int32_t j = i + 1;
        while (j < m && IntegerPart(positions[j]) != 0)
            ++j;
        TableReadCubicFixed(reader, out + i, positions + i, j - i);
        i = j;
    }
}
}  // namespace

int64_t VecFillPositionsLimited(int64_t* destination, int32_t count, int64_t start, int64_t step, int64_t limit,
                                int32_t* accepted)
{
    int64_t p = start;
    for (int32_t i = 0; i < count; ++i)
    {
        destination[i] = p;
        p = AddPositions(p, step);
        if (p > limit)
        {
            *accepted = i;
            return p;
        }
    }
    *accepted = count;
    return p;
}

void VecResampleCubic(float* destination, int32_t count, const float* table, int32_t limit, double start,
                      double step)
{
    if (count <= 0) return;
    const int64_t fixedStep = ToFixed(step);
    const int64_t fixedLimit = ToFixed(double(limit));
    int64_t p = ToFixed(start);

    // The positions go through a stack block of 1024 at a time; the chain carries on from block
    // to block exactly as one long run would.
    int64_t positions[kChunk];
    const YCubicTableReader reader{table - 1, true};
    int32_t done = 0;
    while (done < count)
    {
        const int32_t n = count - done < kChunk ? count - done : kChunk;
        int32_t m = 0;
        p = VecFillPositionsLimited(positions, n, p, fixedStep, fixedLimit, &m);
        ReadPositions(reader, table, destination + done, positions, m);
        done += m;
        if (m < n) break;
    }
    if (done < count) std::memset(destination + done, 0, sizeof(float) * size_t(count - done));
}

void VecComplexExp(float* destination, const float* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float a = source[2 * i], b = source[2 * i + 1];
        const float e = std::exp(a);
        destination[2 * i] = e * std::cos(b);
        destination[2 * i + 1] = e * std::sin(b);
    }
}

void VecSpectralTilt(float* destination, const float* source, int32_t count, double slope, double scale)
{
    constexpr double kLog2Of10Over20 = 0.16609640474436813;
    const float exponent = float(slope * kLog2Of10Over20);
    double frequencies[kChunk];
    for (int32_t at = 0; at < count; at += kChunk)
    {
        const int32_t n = count - at < kChunk ? count - at : kChunk;
        for (int32_t j = 0; j < n; ++j)
            frequencies[j] = double(at + j) * scale / (40.0 * count);
        for (int32_t j = 0; j < n; ++j)
        {
            const double f = frequencies[j] > 1.0 ? frequencies[j] : 1.0;
            const float gain = std::exp(float(std::log(f)) * exponent);
            destination[at + j] = source[at + j] * gain;
        }
    }
}
}  // namespace YSimdSse2
