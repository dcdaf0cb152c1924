// Wavetable oscillator kernels, SSE2 build. Lookups and the cubic oscillator take groups of four
// (table points gathered one by one, indices masked into the period), then the last 0 to 3
// elements singly with the position in double precision and the guard points as neighbours.
// The linear oscillator runs one element at a time; the phase ramp keeps four 32-bit
// accumulators in one vector.
#include "simd/YSimdWavetableKernels.h"

#include "simd/YSimdMixKernels.h"
#include "simd/sse2/YSimdCubicSse2.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace YSimdSse2
{
namespace
{
constexpr int32_t kPoints = 8192;
constexpr uint32_t kPointMask = kPoints - 1;
constexpr int32_t kBlock = 256;  // stack block of the double oscillator and the sweep
// The accumulator's point is its top 13 bits, the fraction its low 19.
constexpr int kFractionBits = 19;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr float kFractionScale = 1.0f / float(1u << kFractionBits);
// Accumulator to phase: 1 / (2^32 - 1) as a double (2^-32 + 2^-64), and 2^-32 in single precision.
constexpr double kPhaseScale = 2.3283064370807974e-10;
constexpr float kPhaseScaleFloat = 2.3283064365386963e-10f;
constexpr double kAccumulatorRange = 4294967295.0;

// A double phase as an accumulator: the fraction p - trunc(p) (negative p gives 1 plus its
// fraction once wrapped) times 2^32 - 1, truncated, low 32 bits. Infinite or NaN phases enter
// as 0.
uint32_t ToAccumulator(double p)
{
    if (!std::isfinite(p)) return 0;
    const double fraction = p - std::trunc(p);
    return uint32_t(uint64_t(int64_t(fraction * kAccumulatorRange)));
}

// Point and fraction of a single-element phase: the position in double precision, the index
// taken as a truncating remainder and, for a (contract-breaking) negative phase, moved into the
// period so that no read leaves the table.
struct SinglePosition
{
    int32_t index;
    float fraction;
};
SinglePosition PositionOf(float phase)
{
    const double x = double(phase) * double(kPoints);
    const int32_t n = TruncateToInt32(x);
    int32_t i = n % kPoints;
    if (i < 0) i += kPoints;
    return {i, float(x - double(n))};
}

// Masked point indices and fractions of four phases (single precision).
struct FourPositions
{
    alignas(16) int32_t index[4];
    __m128 fraction;
};
FourPositions PositionsOf(const float* phase)
{
    FourPositions p;
    const __m128 x = _mm_mul_ps(_mm_loadu_ps(phase), _mm_set1_ps(float(kPoints)));
    const __m128i n = _mm_cvttps_epi32(x);
    p.fraction = _mm_sub_ps(x, _mm_cvtepi32_ps(n));
    _mm_store_si128(reinterpret_cast<__m128i*>(p.index), n);
    return p;
}

// Table point at index + offset, wrapped into the period (unsigned, so no overflow).
inline float Wrapped(const float* table, int32_t index, int32_t offset)
{
    return table[(uint32_t(index) + uint32_t(offset)) & kPointMask];
}
inline __m128 Gather(const float* table, const int32_t* index, int32_t offset)
{
    return _mm_setr_ps(Wrapped(table, index[0], offset), Wrapped(table, index[1], offset),
                       Wrapped(table, index[2], offset), Wrapped(table, index[3], offset));
}

inline void Store4(float* dst, __m128 v) { _mm_storeu_ps(dst, v); }
inline void Store4(double* dst, __m128 v)
{
    _mm_storeu_pd(dst, _mm_cvtps_pd(v));
    _mm_storeu_pd(dst + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
}

// Linear lookups of n phases into dst (float or double; the value is made in single precision).
template <class Out>
void LinearRead(const float* table, Out* dst, const float* phase, int32_t n)
{
    int32_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const FourPositions p = PositionsOf(phase + k);
        const __m128 a = Gather(table, p.index, 0), b = Gather(table, p.index, 1);
        Store4(dst + k, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), p.fraction)));
    }
    for (; k < n; ++k)
    {
        const SinglePosition p = PositionOf(phase[k]);
        const float a = table[p.index], b = table[p.index + 1];
        dst[k] = Out(a + (b - a) * p.fraction);
    }
}

// Phases of four accumulators: each unsigned 32-bit lane to double exactly, times the phase
// scale, rounded to float (the scalar form's double(a) kPhaseScale, lane by lane).
__m128 PhasesOf(__m128i accumulators)
{
    const __m128i bias = _mm_set1_epi32(int32_t(0x80000000u));
    const __m128d offset = _mm_set1_pd(2147483648.0), scale = _mm_set1_pd(kPhaseScale);
    const __m128i shifted = _mm_xor_si128(accumulators, bias);
    const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(shifted), offset), scale);
    const __m128d high =
        _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(shifted, 0x4E)), offset), scale);
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// Runs the accumulator a, a + s, a + 2 s, ... (modulo 2^32) over n elements: group(i, lanes)
// with the four accumulators of elements i .. i + 3 while at least four remain, then single(i, a)
// one by one. Returns the accumulator after n steps.
template <class Group, class Single>
uint32_t RunAccumulator(uint32_t a, uint32_t s, int32_t n, Group group, Single single)
{
    int32_t i = 0;
    if (n >= 4)
    {
        __m128i lanes = _mm_setr_epi32(int32_t(a), int32_t(a + s), int32_t(a + 2 * s), int32_t(a + 3 * s));
        const __m128i advance = _mm_set1_epi32(int32_t(4 * s));
        for (; i + 4 <= n; i += 4)
        {
            group(i, lanes);
            lanes = _mm_add_epi32(lanes, advance);
        }
        a += uint32_t(i) * s;
    }
    for (; i < n; ++i, a += s) single(i, a);
    return a;
}

inline double PhaseOf(uint32_t a) { return double(a) * kPhaseScale; }
}  // namespace

void WavetableReadCubic(const float* table, float* out, const float* phase, int32_t count)
{
    int32_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const FourPositions p = PositionsOf(phase + k);
        const __m128 ym1 = Gather(table, p.index, -1), y0 = Gather(table, p.index, 0);
        const __m128 y1 = Gather(table, p.index, 1), y2 = Gather(table, p.index, 2);
        _mm_storeu_ps(out + k, CubicValue4(ym1, y0, y1, y2, p.fraction));
    }
    for (; k < count; ++k)
    {
        const SinglePosition p = PositionOf(phase[k]);
        const float* y = table + p.index;
        out[k] = CubicValue(y[-1], y[0], y[1], y[2], p.fraction);
    }
}

void WavetableReadLinear(const float* table, float* out, const float* phase, int32_t count)
{
    LinearRead(table, out, phase, count);
}

void VecWavetableLookup(const float* const* table, float* dst, const float* phase, int32_t n)
{
    LinearRead(*table, dst, phase, n);
}

void VecWavetableLookupDouble(const float* const* table, double* dst, const float* phase, int32_t n)
{
    LinearRead(*table, dst, phase, n);
}

void VecWavetableLookupCubic(const float* const* table, float* dst, const float* phase, int32_t n)
{
    WavetableReadCubic(*table, dst, phase, n);
}

double VecPhaseRamp(float* dst, double phase0, double increment, int32_t n)
{
    const uint32_t a = RunAccumulator(
        ToAccumulator(phase0), ToAccumulator(increment), n,
        [dst](int32_t i, __m128i lanes) { _mm_storeu_ps(dst + i, PhasesOf(lanes)); },
        [dst](int32_t i, uint32_t accumulator) { dst[i] = float(PhaseOf(accumulator)); });
    return double(float(a) * kPhaseScaleFloat);
}

double VecWavetableOscillator(const float* const* table, float* dst, double phase0, double increment, int32_t n)
{
    const float* t = *table;
    uint32_t a = ToAccumulator(phase0);
    const uint32_t s = ToAccumulator(increment);
    for (int32_t i = 0; i < n; ++i, a += s)
    {
        const uint32_t k = a >> kFractionBits;
        const float f = float(a & kFractionMask) * kFractionScale;
        dst[i] = t[k] + (t[k + 1] - t[k]) * f;
    }
    return PhaseOf(a);
}

double VecWavetableOscillatorCubic(const float* const* table, float* dst, double phase0, double increment,
                                   int32_t n)
{
    const float* t = *table;
    const __m128i fractionMask = _mm_set1_epi32(int32_t(kFractionMask));
    const __m128 fractionScale = _mm_set1_ps(kFractionScale);
    const uint32_t a = RunAccumulator(
        ToAccumulator(phase0), ToAccumulator(increment), n,
        [&](int32_t i, __m128i lanes) {
            alignas(16) int32_t index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_srli_epi32(lanes, kFractionBits));
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(lanes, fractionMask)), fractionScale);
            _mm_storeu_ps(dst + i, CubicValue4(Gather(t, index, -1), Gather(t, index, 0), Gather(t, index, 1),
                                               Gather(t, index, 2), f));
        },
        [&](int32_t i, uint32_t accumulator) {
            const float* y = t + (accumulator >> kFractionBits);
            dst[i] = CubicValue(y[-1], y[0], y[1], y[2], float(accumulator & kFractionMask) * kFractionScale);
        });
    return PhaseOf(a);
}

double VecWavetableOscillatorDouble(const float* const* table, double* dst, double phase0, double increment,
                                    int32_t n)
{
    float phases[kBlock];
    double running = phase0;
    for (int32_t done = 0; done < n;)
    {
        const int32_t m = std::min(n - done, kBlock);
        running = VecPhaseRamp(phases, running, increment, m);
        LinearRead(*table, dst + done, phases, m);
        done += m;
    }
    return running;
}

double VecWavetableSweepDouble(const float* const* table, double* dst, double position0, double step, int32_t n,
                               double limit)
{
    const double start = position0 < limit ? position0 : limit;
    const bool hold = !(std::fabs(step) >= 1e-10) || limit <= start + 1e-10;
    float positions[kBlock];
    double next = start;
    for (int32_t done = 0; done < n;)
    {
        const int32_t m = std::min(n - done, kBlock);
        if (hold)
            std::fill_n(positions, m, float(start));
        else
            next = VecFillRampClamped(positions, m, next, step, limit);
        LinearRead(*table, dst + done, positions, m);
        done += m;
    }
    return next;
}
}  // namespace YSimdSse2
