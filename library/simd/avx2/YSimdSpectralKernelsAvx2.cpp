// AVX2 builds of the spectral analysis kernels: four doubles or eight floats per vector, one
// element at a time for the rest. The smoothing passes use fused multiply-adds and a different
// grouping, so they differ from the SSE2 build in the last place; everything else rounds like
// the scalar formulas (no contraction in this file, see CMakeLists.txt).
#include "simd/YSimdSpectralKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace YSimdAvx2
{
namespace
{
constexpr double kPi = std::numbers::pi;

double WrapPhase(double d)
{
    const double q = std::trunc(std::fabs(d) / kPi);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * std::floor((q + 1.0) / 2.0);
}
}  // namespace

namespace
{
// Lanes shifted towards higher (Up) or lower addresses by one or two, zeros coming in.
inline __m256d Up1(__m256d x) { return _mm256_blend_pd(_mm256_permute4x64_pd(x, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_setzero_pd(), 1); }
inline __m256d Up2(__m256d x) { return _mm256_permute2f128_pd(x, x, 0x08); }
inline __m256d Down1(__m256d x) { return _mm256_blend_pd(_mm256_permute4x64_pd(x, _MM_SHUFFLE(3, 3, 2, 1)), _mm256_setzero_pd(), 8); }
inline __m256d Down2(__m256d x) { return _mm256_permute2f128_pd(x, x, 0x81); }
}  // namespace

void VecExpSmoothPass(float* v, int32_t count, double a)
{
    if (count <= 0)
        return;
    // Eight values per step as two vectors. Each vector's zero-state response comes from an
    // in-register scan (z_i = u_i + a z_(i-1) in two shift-and-add steps); the state enters
    // through the powers of the rate, so only one multiply-add and one broadcast per eight
    // values wait for the previous step.
    const double a2 = a * a, a3 = a2 * a, a4 = a3 * a;
    const __m256d ra = _mm256_set1_pd(a), ra2 = _mm256_set1_pd(a2);
    const __m256d c = _mm256_set1_pd(1.0 - a);
    // Backward pass: lane 3 is the first value of a vector, lane 0 the last.
    {
        const __m256d near = _mm256_set_pd(a, a2, a3, a4);       // state into the upper vector
        const __m256d far = _mm256_mul_pd(near, _mm256_set1_pd(a4));  // into the lower one
        __m256d y = _mm256_setzero_pd();  // the state, in every lane
        int32_t k = count;
        for (; k >= 8; k -= 8)
        {
            __m256d hi = _mm256_mul_pd(c, _mm256_cvtps_pd(_mm_loadu_ps(v + k - 4)));
            __m256d lo = _mm256_mul_pd(c, _mm256_cvtps_pd(_mm_loadu_ps(v + k - 8)));
            hi = _mm256_fmadd_pd(ra, Down1(hi), hi);
            hi = _mm256_fmadd_pd(ra2, Down2(hi), hi);
            lo = _mm256_fmadd_pd(ra, Down1(lo), lo);
            lo = _mm256_fmadd_pd(ra2, Down2(lo), lo);
            lo = _mm256_fmadd_pd(near, _mm256_permute4x64_pd(hi, 0x00), lo);
            const __m256d yHi = _mm256_fmadd_pd(near, y, hi);
            const __m256d yLo = _mm256_fmadd_pd(far, y, lo);
            _mm_storeu_ps(v + k - 4, _mm256_cvtpd_ps(yHi));
            _mm_storeu_ps(v + k - 8, _mm256_cvtpd_ps(yLo));
            y = _mm256_permute4x64_pd(yLo, 0x00);
        }
        double s = _mm256_cvtsd_f64(y);
        for (--k; k >= 0; --k)
        {
            s = (s - double(v[k])) * a + double(v[k]);
            v[k] = float(s);
        }
    }
    // Forward pass: lane 0 first.
    {
        const __m256d near = _mm256_set_pd(a4, a3, a2, a);
        const __m256d far = _mm256_mul_pd(near, _mm256_set1_pd(a4));
        __m256d s = _mm256_setzero_pd();
        int32_t k = 0;
        for (; k + 8 <= count; k += 8)
        {
            __m256d lo = _mm256_mul_pd(ra, _mm256_cvtps_pd(_mm_loadu_ps(v + k)));
            __m256d hi = _mm256_mul_pd(ra, _mm256_cvtps_pd(_mm_loadu_ps(v + k + 4)));
            lo = _mm256_fmadd_pd(ra, Up1(lo), lo);
            lo = _mm256_fmadd_pd(ra2, Up2(lo), lo);
            hi = _mm256_fmadd_pd(ra, Up1(hi), hi);
            hi = _mm256_fmadd_pd(ra2, Up2(hi), hi);
            hi = _mm256_fmadd_pd(near, _mm256_permute4x64_pd(lo, 0xFF), hi);
            const __m256d sLo = _mm256_fmadd_pd(near, s, lo);
            const __m256d sHi = _mm256_fmadd_pd(far, s, hi);
            _mm_storeu_ps(v + k, _mm256_cvtpd_ps(sLo));
            _mm_storeu_ps(v + k + 4, _mm256_cvtpd_ps(sHi));
            s = _mm256_permute4x64_pd(sHi, 0xFF);
        }
        double t = _mm256_cvtsd_f64(s);
        for (; k < count; ++k)
        {
            t = (t + double(v[k])) * a;
            v[k] = float(t);
        }
    }
}

void VecBinFrequencies(double* frequencies, double* previous, const float* phases, int32_t start, int32_t stop,
                       double advance, double binWidth)
{
    if (start < 0)
        start = 0;
    const __m256d adv = _mm256_set1_pd(advance), width = _mm256_set1_pd(binWidth);
    const __m256d pi = _mm256_set1_pd(kPi), twoPi = _mm256_set1_pd(2.0 * kPi);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
    const __m256d step = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    int32_t k = start;
    for (; k + 4 <= stop; k += 4)
    {
        const __m256d kk = _mm256_add_pd(_mm256_set1_pd(double(k)), step);
        const __m256d now = _mm256_cvtps_pd(_mm_loadu_ps(phases + k));
        // Products and sums rounded one by one, as the scalar formula does: no fused forms here.
        const __m256d ahead = _mm256_mul_pd(kk, adv);
        __m256d d = _mm256_sub_pd(now, _mm256_add_pd(ahead, _mm256_loadu_pd(previous + k)));
        _mm256_storeu_pd(previous + k, now);
        const __m256d q = _mm256_round_pd(_mm256_div_pd(_mm256_and_pd(d, absMask), pi), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d t = _mm256_mul_pd(twoPi, _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(q, one), half)));
        d = _mm256_blendv_pd(_mm256_add_pd(d, t), _mm256_sub_pd(d, t), _mm256_cmp_pd(d, zero, _CMP_GT_OQ));
        _mm256_storeu_pd(frequencies + k, _mm256_mul_pd(_mm256_add_pd(_mm256_div_pd(d, adv), kk), width));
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

namespace
{
// Four doubles at 32-bit indices (the masked form: the plain one reads an unset register).
inline __m256d GatherDoubles(const double* base, __m128i index)
{
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, index, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
}
}  // namespace

void VecPeakRegions(int32_t* from, int32_t* to, int32_t* shift, double* phaseOffset, const int32_t* peaks,
                    const int32_t* regions, int32_t count, double ratio, int32_t unshiftedBelow,
                    const double* binFrequencies, const float* phases, const double* previous, int32_t half,
                    double binWidth, double binsPerHertz, double advance)
{
    // Four peaks per step; a step with a target outside 1 .. half - 1 (or NaN) takes the scalar
    // formula peak by peak.
    constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m128i below = _mm_set1_epi32(unshiftedBelow);
    const __m256d rv = _mm256_set1_pd(ratio), one = _mm256_set1_pd(1.0);
    const __m256d width = _mm256_set1_pd(binWidth), perHertz = _mm256_set1_pd(binsPerHertz);
    const __m256d adv = _mm256_set1_pd(advance), pi = _mm256_set1_pd(kPi), twoPi = _mm256_set1_pd(2.0 * kPi);
    const __m256d halfOne = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d lastBin = _mm256_set1_pd(double(half - 1));
    const __m128i oneI = _mm_set1_epi32(1), halfI = _mm_set1_epi32(half);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(peaks + i));
        const __m256d pd = _mm256_cvtepi32_pd(p);
        const __m256d unshifted = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmplt_epi32(p, below)));
        const __m256d r = _mm256_blendv_pd(rv, one, unshifted);
        const __m256d td = _mm256_round_pd(_mm256_mul_pd(pd, r), kRound);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(td, one, _CMP_GE_OQ), _mm256_cmp_pd(td, lastBin, _CMP_LE_OQ));
        if (_mm256_movemask_pd(inside) != 15)
        {
            for (int32_t k = i; k < i + 4; ++k)
                PeakRegion(k, from, to, shift, phaseOffset, peaks, regions, ratio, unshiftedBelow, binFrequencies,
                           phases, previous, half, binWidth, binsPerHertz, advance);
            continue;
        }
        const __m128i t = _mm256_cvtpd_epi32(td);  // exact: already whole
        const __m128i s = _mm_sub_epi32(t, p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(shift + i), s);
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(regions + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(regions + i + 1));
        const __m256d f = GatherDoubles(binFrequencies, p);
        const __m256d shifted = _mm256_mul_pd(f, r);
        // Narrowed when shifting down: p + round((lo - p) D). max(1, f) keeps a NaN f, as
        // std::max(f, 1.0) does; such a lane is not narrowed anyway.
        const __m256d D = _mm256_div_pd(shifted, _mm256_max_pd(one, f));
        const __m128i loD = _mm_add_epi32(p, _mm256_cvtpd_epi32(_mm256_round_pd(
            _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(lo, p)), D), kRound)));
        const __m128i hiD = _mm_add_epi32(p, _mm256_cvtpd_epi32(_mm256_round_pd(
            _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(hi, p)), D), kRound)));
        // The 64-bit comparison lanes narrowed to 32 bits: take the high halves.
        const __m256 down8 = _mm256_castpd_ps(_mm256_cmp_pd(f, shifted, _CMP_GT_OQ));
        const __m128i down = _mm_castps_si128(_mm_shuffle_ps(_mm256_castps256_ps128(down8),
                                                             _mm256_extractf128_ps(down8, 1), _MM_SHUFFLE(3, 1, 3, 1)));
        __m128i a = _mm_blendv_epi8(lo, loD, down);
        __m128i b = _mm_blendv_epi8(hi, hiD, down);
        a = _mm_max_epi32(a, _mm_sub_epi32(oneI, s));
        b = _mm_min_epi32(b, _mm_sub_epi32(halfI, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(from + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), b);
        // The peak's output phase, wrapped, less its analysed phase.
        const __m256d prev = GatherDoubles(previous, t);
        __m256d A = _mm256_sub_pd(shifted, _mm256_mul_pd(td, width));
        A = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(A, perHertz), td), adv), prev);
        const __m256d q = _mm256_round_pd(_mm256_div_pd(_mm256_and_pd(A, absMask), pi), kTrunc);
        const __m256d turns = _mm256_mul_pd(twoPi, _mm256_floor_pd(_mm256_mul_pd(_mm256_add_pd(q, one), halfOne)));
        A = _mm256_blendv_pd(_mm256_add_pd(A, turns), _mm256_sub_pd(A, turns), _mm256_cmp_pd(A, zero, _CMP_GT_OQ));
        const __m256d own = _mm256_cvtps_pd(_mm_i32gather_ps(phases, p, 4));
        _mm256_storeu_pd(phaseOffset + i, _mm256_sub_pd(A, own));
    }
    for (; i < count; ++i)
        PeakRegion(i, from, to, shift, phaseOffset, peaks, regions, ratio, unshiftedBelow, binFrequencies, phases,
                   previous, half, binWidth, binsPerHertz, advance);
}

int32_t VecFindPeaks(const float* m, int32_t count, int32_t* peaks, int32_t limit)
{
    int32_t found = 0;
    if (count < 5 || limit <= 0)
        return 0;
    const int32_t last = count - 3;
    int32_t j = 2;
    for (; j + 7 <= last && found < limit; j += 8)
    {
        const __m256 v = _mm256_loadu_ps(m + j);
        const __m256 near = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(m + j - 1), _CMP_GT_OQ),
                                          _mm256_cmp_ps(v, _mm256_loadu_ps(m + j + 1), _CMP_GT_OQ));
        const __m256 far = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_loadu_ps(m + j - 2), _CMP_GT_OQ),
                                         _mm256_cmp_ps(v, _mm256_loadu_ps(m + j + 2), _CMP_GT_OQ));
        unsigned bits = unsigned(_mm256_movemask_ps(_mm256_and_ps(near, far)));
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
// Four bins per step; the last step of a region masks the bins past its end, so that short
// regions (a few bins each) run without a scalar rest. Masked lanes load nothing and store nothing.
inline void PlaceRegion(double* outMagnitudes, double* outPhases, const float* magnitudes, const float* phases,
                        const float* envelope, int32_t from, int32_t to, int32_t shift, double gain, double phaseOffset,
                        double keepAmount, double formantScale, int32_t envelopeLast)
{
    const double shiftKeep = double(shift) * keepAmount;
    const __m256d g = _mm256_set1_pd(gain), offset = _mm256_set1_pd(phaseOffset);
    const __m256d sk = _mm256_set1_pd(shiftKeep), scale = _mm256_set1_pd(formantScale);
    const __m256d top = _mm256_set1_pd(double(envelopeLast)), zero = _mm256_setzero_pd();
    const __m256d cap = _mm256_set1_pd(100.0), step = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    for (int32_t j = from; j < to; j += 4)
    {
        const int32_t o = j + shift;
        const __m128i inside = _mm_cmpgt_epi32(_mm_set1_epi32(to - j), lanes);
        const __m256i inside64 = _mm256_cvtepi32_epi64(inside);
        __m256d c = _mm256_mul_pd(_mm256_cvtps_pd(_mm_maskload_ps(magnitudes + j, inside)), g);
        if (envelope)
        {
            const __m256d jj = _mm256_add_pd(_mm256_set1_pd(double(j)), step);
            const __m256d at = _mm256_mul_pd(_mm256_add_pd(sk, jj), scale);
            // Limited before the truncation: the same bin as truncating first, and always inside.
            const __m128i e = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(at, zero), top));
            const __m256d source = _mm256_cvtps_pd(_mm_i32gather_ps(envelope, e, 4));
            __m256d w = _mm256_div_pd(source, _mm256_cvtps_pd(_mm_maskload_ps(envelope + j, inside)));
            w = _mm256_blendv_pd(cap, w, _mm256_cmp_pd(w, cap, _CMP_LE_OQ));
            c = _mm256_mul_pd(c, w);
        }
        const __m256d old = _mm256_maskload_pd(outMagnitudes + o, inside64);
        const __m256i louder =
            _mm256_and_si256(_mm256_castpd_si256(_mm256_cmp_pd(c, old, _CMP_GT_OQ)), inside64);
        if (_mm256_testz_si256(louder, louder))
            continue;
        _mm256_maskstore_pd(outMagnitudes + o, louder, c);
        const __m256d phase = _mm256_add_pd(_mm256_cvtps_pd(_mm_maskload_ps(phases + j, inside)), offset);
        _mm256_maskstore_pd(outPhases + o, louder, phase);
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
    for (; k + 4 <= count; k += 4)
    {
        const __m256d m = _mm256_loadu_pd(magnitudes + k);
        const __m128 re = _mm256_cvtpd_ps(_mm256_mul_pd(m, _mm256_loadu_pd(cosines + k)));
        const __m128 im = _mm256_cvtpd_ps(_mm256_mul_pd(m, _mm256_loadu_pd(sines + k)));
        __m128 lo = _mm_unpacklo_ps(re, im), hi = _mm_unpackhi_ps(re, im);
        if (accumulate)
        {
            lo = _mm_add_ps(lo, _mm_loadu_ps(pairs + 2 * k));
            hi = _mm_add_ps(hi, _mm_loadu_ps(pairs + 2 * k + 4));
        }
        _mm_storeu_ps(pairs + 2 * k, lo);
        _mm_storeu_ps(pairs + 2 * k + 4, hi);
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
    // Gaps of up to eight bins in one vector, the bins past the gap made +infinity; a gap with a
    // NaN or a longer one is scanned plainly.
    const __m256 inf = _mm256_set1_ps(__builtin_inff());
    const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (int32_t i = 1; i < count; ++i)
    {
        const int32_t from = peaks[i - 1] + 1, to = peaks[i];
        const int32_t length = to - from;
        if (length > 8 || i + 1 >= count || peaks[i + 1] < from + 8)
        {
            regions[i] = ValleyScan(m, from, to);
            continue;
        }
        const __m256 in = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(length), lanes));
        const __m256 v = _mm256_loadu_ps(m + from);
        if (_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(v, v, _CMP_UNORD_Q), in)))
        {
            regions[i] = ValleyScan(m, from, to);
            continue;
        }
        const __m256 a = _mm256_blendv_ps(inf, v, in);
        __m128 lo = _mm_min_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
        lo = _mm_min_ps(lo, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)));
        const __m256 lowest = _mm256_set_m128(lo, lo);
        const unsigned hits = unsigned(_mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(a, lowest, _CMP_EQ_OQ), in)));
        regions[i] = from + int32_t(__builtin_ctz(hits));
    }
}

}  // namespace YSimdAvx2
