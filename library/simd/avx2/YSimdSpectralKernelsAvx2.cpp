// AVX2 builds of the spectral analysis kernels: four doubles or eight floats per vector, one
// element at a time for the rest. Compiled with fused multiply-adds, so the smoothing passes
// differ from the SSE2 build in the last place.
#include "simd/YSimdSpectralKernels.h"

#include <immintrin.h>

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

void VecExpSmoothPass(float* v, int32_t count, double a)
{
    if (count <= 0)
        return;
    // Four steps at once (see the SSE2 build): one multiply-add per four values on the chain.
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
}  // namespace YSimdAvx2
