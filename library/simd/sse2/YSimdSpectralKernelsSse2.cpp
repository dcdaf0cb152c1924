// SSE2-level builds of the spectral analysis kernels: two doubles or four floats per vector, one
// element at a time for the rest.
#include "simd/YSimdSpectralKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace YSimdSse2
{
namespace
{
constexpr double kPi = std::numbers::pi;

// d - sign(d) 2 pi floor((trunc(|d| / pi) + 1) / 2), zero counting as non-positive.
double WrapPhase(double d)
{
    const double q = std::trunc(std::fabs(d) / kPi);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * std::floor((q + 1.0) / 2.0);
}

__m128d LoadTwoFloats(const float* p)
{
    // Two floats at any alignment (loadl_epi64 reads through an unaligned type).
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

__m128d Select(__m128d mask, __m128d yes, __m128d no)
{
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}
}  // namespace

void VecExpSmoothPass(float* v, int32_t count, double a)
{
    if (count <= 0)
        return;
    // Four steps at once: the state enters each output through a power of the rate, the inputs
    // through a short recursion that does not wait for the state, so one multiply-add per four
    // values is on the dependency chain.
    const double a2 = a * a, a3 = a2 * a, a4 = a3 * a;
    const double c = 1.0 - a;
    double y = 0.0;
    int32_t k = count - 1;
    for (; k >= 3; k -= 4)
    {
        const double u0 = c * double(v[k]), u1 = c * double(v[k - 1]);
        const double u2 = c * double(v[k - 2]), u3 = c * double(v[k - 3]);
        const double z1 = a * u0 + u1, z2 = a * z1 + u2, z3 = a * z2 + u3;
        v[k] = float(a * y + u0);
        v[k - 1] = float(a2 * y + z1);
        v[k - 2] = float(a3 * y + z2);
        y = a4 * y + z3;
        v[k - 3] = float(y);
    }
    for (; k >= 0; --k)
    {
        y = (y - double(v[k])) * a + double(v[k]);
        v[k] = float(y);
    }
    double s = 0.0;
    k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const double u0 = a * double(v[k]), u1 = a * double(v[k + 1]);
        const double u2 = a * double(v[k + 2]), u3 = a * double(v[k + 3]);
        const double z1 = a * u0 + u1, z2 = a * z1 + u2, z3 = a * z2 + u3;
        v[k] = float(a * s + u0);
        v[k + 1] = float(a2 * s + z1);
        v[k + 2] = float(a3 * s + z2);
        s = a4 * s + z3;
        v[k + 3] = float(s);
    }
    for (; k < count; ++k)
    {
        s = (s + double(v[k])) * a;
        v[k] = float(s);
    }
}

void VecBinFrequencies(double* frequencies, double* previous, const float* phases, int32_t start, int32_t stop,
                       double advance, double binWidth)
{
    if (start < 0)
        start = 0;
    const __m128d adv = _mm_set1_pd(advance), width = _mm_set1_pd(binWidth);
    const __m128d pi = _mm_set1_pd(kPi), twoPi = _mm_set1_pd(2.0 * kPi);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d zero = _mm_setzero_pd(), limit = _mm_set1_pd(1073741824.0);
    const __m128i one = _mm_set1_epi32(1);
    int32_t k = start;
    for (; k + 2 <= stop; k += 2)
    {
        const __m128d kk = _mm_set_pd(double(k + 1), double(k));
        const __m128d now = LoadTwoFloats(phases + k);
        __m128d d = _mm_sub_pd(now, _mm_add_pd(_mm_mul_pd(kk, adv), _mm_loadu_pd(previous + k)));
        _mm_storeu_pd(previous + k, now);
        const __m128d q = _mm_div_pd(_mm_and_pd(d, absMask), pi);
        // Whole turns through 32-bit integers; a difference beyond 2^30 half-turns (or NaN) takes
        // the scalar formula.
        if (_mm_movemask_pd(_mm_cmplt_pd(q, limit)) != 3)
        {
            const double d0 = _mm_cvtsd_f64(d), d1 = _mm_cvtsd_f64(_mm_unpackhi_pd(d, d));
            frequencies[k] = (WrapPhase(d0) / advance + k) * binWidth;
            frequencies[k + 1] = (WrapPhase(d1) / advance + (k + 1)) * binWidth;
            continue;
        }
        const __m128i turns = _mm_srli_epi32(_mm_add_epi32(_mm_cvttpd_epi32(q), one), 1);
        const __m128d t = _mm_mul_pd(twoPi, _mm_cvtepi32_pd(turns));
        d = Select(_mm_cmpgt_pd(d, zero), _mm_sub_pd(d, t), _mm_add_pd(d, t));
        _mm_storeu_pd(frequencies + k, _mm_mul_pd(_mm_add_pd(_mm_div_pd(d, adv), kk), width));
    }
    for (; k < stop; ++k)
    {
        const double now = phases[k];
        const double d = WrapPhase(now - (k * advance + previous[k]));
        previous[k] = now;
        frequencies[k] = (d / advance + k) * binWidth;
    }
}

namespace
{
// Nearest integer, ties to even, for |x| below 2^30 (the caller limits x), without rounding-mode
// dependence and without a branch on the fraction.
inline int32_t RoundToBin(double x)
{
    const int64_t whole = int64_t(x);
    const double rest = x - double(whole);
    const int64_t odd = whole & 1;
    const int64_t up = int64_t(rest > 0.5) | (int64_t(rest == 0.5) & odd);
    const int64_t down = int64_t(rest < -0.5) | (int64_t(rest == -0.5) & odd);
    return int32_t(whole + up - down);
}

// WrapPhase with the truncation and the halving in integers.
inline double WrapPhaseFast(double d)
{
    const double x = std::fabs(d) / kPi;
    if (!(x < 4.0e18))
        return WrapPhase(d);
    const int64_t q = int64_t(x);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * double((q + 1) >> 1);
}

inline void PeakRegion(int32_t i, int32_t* from, int32_t* to, int32_t* shift, double* phaseOffset,
                       const int32_t* peaks, const int32_t* regions, double ratio, int32_t unshiftedBelow,
                       const double* binFrequencies, const float* phases, const double* previous, int32_t half,
                       double binWidth, double binsPerHertz, double advance)
{
    constexpr double kFar = 1073741824.0;
    const int32_t p = peaks[i];
    const double r = p < unshiftedBelow ? 1.0 : ratio;
    const double target = double(p) * r;
    // Limited to +-2^30 (NaN counts as far): such targets end or skip the caller's loop anyway.
    const int32_t t = target < kFar ? RoundToBin(target > -kFar ? target : -kFar) : int32_t(kFar);
    shift[i] = t - p;
    if (t < 1 || t >= half)
        return;
    const int32_t lo = regions[i], hi = regions[i + 1];
    const double f = binFrequencies[p];
    const double shifted = f * r;
    int32_t a = lo, b = hi;
    if (f > shifted)
    {
        const double D = shifted / std::max(f, 1.0);
        a = p + RoundToBin((lo - p) * D);
        b = p + RoundToBin((hi - p) * D);
    }
    const double A = WrapPhaseFast(((shifted - t * binWidth) * binsPerHertz + t) * advance + previous[t]);
    phaseOffset[i] = A - phases[p];
    from[i] = std::max(a, 1 - (t - p));
    to[i] = std::min(b, half - (t - p));
}
}  // namespace

void VecPeakRegions(int32_t* from, int32_t* to, int32_t* shift, double* phaseOffset, const int32_t* peaks,
                    const int32_t* regions, int32_t count, double ratio, int32_t unshiftedBelow,
                    const double* binFrequencies, const float* phases, const double* previous, int32_t half,
                    double binWidth, double binsPerHertz, double advance)
{
    for (int32_t i = 0; i < count; ++i)
        PeakRegion(i, from, to, shift, phaseOffset, peaks, regions, ratio, unshiftedBelow, binFrequencies, phases,
                   previous, half, binWidth, binsPerHertz, advance);
}

int32_t VecFindPeaks(const float* m, int32_t count, int32_t* peaks, int32_t limit)
{
    int32_t found = 0;
    if (count < 5 || limit <= 0)
        return 0;
    const int32_t last = count - 3;  // the highest candidate
    int32_t j = 2;
    for (; j + 3 <= last && found < limit; j += 4)
    {
        const __m128 v = _mm_loadu_ps(m + j);
        const __m128 above = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(v, _mm_loadu_ps(m + j - 1)), _mm_cmpgt_ps(v, _mm_loadu_ps(m + j + 1))),
                                        _mm_and_ps(_mm_cmpgt_ps(v, _mm_loadu_ps(m + j - 2)), _mm_cmpgt_ps(v, _mm_loadu_ps(m + j + 2))));
        unsigned bits = unsigned(_mm_movemask_ps(above));
        while (bits && found < limit)
        {
            peaks[found++] = j + __builtin_ctz(bits);
            bits &= bits - 1;
        }
    }
    for (; j <= last && found < limit; ++j)
    {
        const float v = m[j];
        if (v > m[j - 1] && v > m[j + 1] && v > m[j - 2] && v > m[j + 2])
            peaks[found++] = j;
    }
    return found;
}

namespace
{
inline void PlaceRegion(double* outMagnitudes, double* outPhases, const float* magnitudes, const float* phases,
                    const float* envelope, int32_t from, int32_t to, int32_t shift, double gain, double phaseOffset,
                    double keepAmount, double formantScale, int32_t envelopeLast)
{
    const double shiftKeep = double(shift) * keepAmount;
    const __m128d g = _mm_set1_pd(gain), offset = _mm_set1_pd(phaseOffset);
    const __m128d sk = _mm_set1_pd(shiftKeep), scale = _mm_set1_pd(formantScale);
    const __m128d top = _mm_set1_pd(double(envelopeLast)), zero = _mm_setzero_pd(), cap = _mm_set1_pd(100.0);
    int32_t j = from;
    for (; j + 2 <= to; j += 2)
    {
        const int32_t o = j + shift;
        __m128d c = _mm_mul_pd(LoadTwoFloats(magnitudes + j), g);
        if (envelope)
        {
            const __m128d jj = _mm_set_pd(double(j + 1), double(j));
            const __m128d at = _mm_mul_pd(_mm_add_pd(sk, jj), scale);
            // Limited before the truncation: the same bin as truncating first.
            const __m128i e = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(at, zero), top));
            const __m128d source = _mm_set_pd(double(envelope[_mm_cvtsi128_si32(_mm_srli_si128(e, 4))]),
                                              double(envelope[_mm_cvtsi128_si32(e)]));
            __m128d w = _mm_div_pd(source, LoadTwoFloats(envelope + j));
            w = Select(_mm_cmple_pd(w, cap), w, cap);
            c = _mm_mul_pd(c, w);
        }
        const __m128d old = _mm_loadu_pd(outMagnitudes + o);
        const __m128d louder = _mm_cmpgt_pd(c, old);
        if (_mm_movemask_pd(louder) == 0)
            continue;
        _mm_storeu_pd(outMagnitudes + o, Select(louder, c, old));
        const __m128d phase = _mm_add_pd(LoadTwoFloats(phases + j), offset);
        _mm_storeu_pd(outPhases + o, Select(louder, phase, _mm_loadu_pd(outPhases + o)));
    }
    for (; j < to; ++j)
    {
        const int32_t o = j + shift;
        double c = double(magnitudes[j]) * gain;
        if (envelope)
        {
            const double at = std::trunc((shiftKeep + j) * formantScale);
            const int32_t e = at < 0.0 ? 0 : at > double(envelopeLast) ? envelopeLast : int32_t(at);
            double w = double(envelope[e]) / double(envelope[j]);
            if (!(w <= 100.0))
                w = 100.0;
            c *= w;
        }
        if (c > outMagnitudes[o])
        {
            outMagnitudes[o] = c;
            outPhases[o] = double(phases[j]) + phaseOffset;
        }
    }
}
}  // namespace

void VecPlaceRegions(double* outMagnitudes, double* outPhases, const float* magnitudes, const float* phases,
                     const float* envelope, int32_t regionCount, const int32_t* from, const int32_t* to,
                     const int32_t* shift, const double* phaseOffset, double gain, double keepAmount,
                     double formantScale, int32_t envelopeLast)
{
    for (int32_t r = 0; r < regionCount; ++r)
        PlaceRegion(outMagnitudes, outPhases, magnitudes, phases, envelope, from[r], to[r], shift[r], gain,
                    phaseOffset[r], keepAmount, formantScale, envelopeLast);
}
void VecPolarToPairs(float* pairs, const double* magnitudes, const double* cosines, const double* sines,
                     int32_t count, bool accumulate)
{
    int32_t k = 0;
    for (; k + 2 <= count; k += 2)
    {
        const __m128d m = _mm_loadu_pd(magnitudes + k);
        const __m128 re = _mm_cvtpd_ps(_mm_mul_pd(m, _mm_loadu_pd(cosines + k)));
        const __m128 im = _mm_cvtpd_ps(_mm_mul_pd(m, _mm_loadu_pd(sines + k)));
        __m128 pair = _mm_unpacklo_ps(re, im);  // re0 im0 re1 im1
        if (accumulate)
            pair = _mm_add_ps(pair, _mm_loadu_ps(pairs + 2 * k));
        _mm_storeu_ps(pairs + 2 * k, pair);
    }
    for (; k < count; ++k)
    {
        const float re = float(magnitudes[k] * cosines[k]), im = float(magnitudes[k] * sines[k]);
        if (accumulate)
        {
            pairs[2 * k] += re;
            pairs[2 * k + 1] += im;
        }
        else
        {
            pairs[2 * k] = re;
            pairs[2 * k + 1] = im;
        }
    }
}
namespace
{
// The plain scan of one gap [from, to).
inline int32_t ValleyScan(const float* m, int32_t from, int32_t to)
{
    int32_t at = from;
    float lowest = m[at];
    for (int32_t k = from + 1; k < to; ++k)
    {
        const float v = m[k];
        const bool lower = v < lowest;
        lowest = lower ? v : lowest;
        at = lower ? k : at;
    }
    return at;
}
}  // namespace

void VecPeakValleys(int32_t* regions, const float* m, const int32_t* peaks, int32_t count)
{
    // Gaps of up to eight bins in two vectors, the bins past the gap made +infinity; a gap with a
    // NaN or a longer one is scanned plainly.
    const __m128 inf = _mm_set1_ps(__builtin_inff());
    const __m128i lanes0 = _mm_set_epi32(3, 2, 1, 0), lanes1 = _mm_set_epi32(7, 6, 5, 4);
    for (int32_t i = 1; i < count; ++i)
    {
        const int32_t from = peaks[i - 1] + 1, to = peaks[i];
        const int32_t length = to - from;
        // Eight readable values from `from`: the gap and what follows it up to peaks[i] + 6 at
        // most, which lies inside the spectrum when a later peak exists; the last gap, and a
        // long one, go plainly.
        if (length > 8 || i + 1 >= count || peaks[i + 1] < from + 8)
        {
            regions[i] = ValleyScan(m, from, to);
            continue;
        }
        const __m128i n = _mm_set1_epi32(length);
        const __m128 in0 = _mm_castsi128_ps(_mm_cmpgt_epi32(n, lanes0));
        const __m128 in1 = _mm_castsi128_ps(_mm_cmpgt_epi32(n, lanes1));
        const __m128 v0 = _mm_loadu_ps(m + from), v1 = _mm_loadu_ps(m + from + 4);
        const __m128 nan = _mm_or_ps(_mm_and_ps(_mm_cmpunord_ps(v0, v0), in0), _mm_and_ps(_mm_cmpunord_ps(v1, v1), in1));
        if (_mm_movemask_ps(nan))
        {
            regions[i] = ValleyScan(m, from, to);
            continue;
        }
        const __m128 a = _mm_or_ps(_mm_and_ps(in0, v0), _mm_andnot_ps(in0, inf));
        const __m128 b = _mm_or_ps(_mm_and_ps(in1, v1), _mm_andnot_ps(in1, inf));
        __m128 lo = _mm_min_ps(a, b);
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)));
        const unsigned hits = unsigned(_mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(a, lo), in0))) |
                              (unsigned(_mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(b, lo), in1))) << 4);
        regions[i] = from + int32_t(__builtin_ctz(hits));
    }
}

}  // namespace YSimdSse2
