// Resampling kernels, plain scalar form.
#include "simd/YSimdResampleKernels.h"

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
    int32_t done = 0;
    while (done < count)
    {
        const int32_t n = count - done < kChunk ? count - done : kChunk;
        int32_t m = 0;
        p = VecFillPositionsLimited(positions, n, p, fixedStep, fixedLimit, &m);
        for (int32_t i = 0; i < m; ++i)
        {
            const int64_t k = positions[i] >> 32;
            const float t = float(uint32_t(positions[i])) * (1.0f / 4294967296.0f);
            // The first position has no sample before it: the edge sample stands in.
            const float c = table[k > 0 ? k - 1 : 0], d = table[k], b = table[k + 1], a = table[k + 2];
            destination[done + i] =
                d + t * ((b - c) * 0.5f + t * (2.0f * b + c - 2.5f * d - a * 0.5f + t * ((a - c) * 0.5f + 1.5f * (d - b))));
        }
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
