// Plain loops written so that the compiler vectorises them (this target builds with -O3); the
// transcendental routines run on SLEEF through the vector-math builds (IppVectorMath.h).
#include "platform/ipp/IppSignal.h"

#include "platform/ipp/IppVectorMath.h"

#include <emmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
template <class... P>
bool AnyNull(const P*... p)
{
    return ((p == nullptr) || ...);
}

#define IPP_CHECK(len, ...)            \
    do                                 \
    {                                  \
        if (AnyNull(__VA_ARGS__))      \
            return ippStsNullPtrErr;   \
        if ((len) < 1)                 \
            return ippStsSizeErr;      \
    } while (false)

template <class T>
IppStatus CopyValues(const T* src, T* dst, int len)
{
    IPP_CHECK(len, src, dst);
    std::memmove(dst, src, size_t(len) * sizeof(T));
    return ippStsNoErr;
}

template <class T>
IppStatus SetValues(T val, T* dst, int len)
{
    IPP_CHECK(len, dst);
    for (int i = 0; i < len; ++i)
        dst[i] = val;
    return ippStsNoErr;
}

// Multiplies a window of `len` weights, computed in double, into the vector.
template <class Weight>
IppStatus ApplyWindow(Ipp32f* pSrcDst, int len, Weight weight)
{
    if (pSrcDst == nullptr)
        return ippStsNullPtrErr;
    if (len < 3)
        return ippStsSizeErr;
    const double step = 1.0 / double(len - 1);
    for (int n = 0; n < len; ++n)
        pSrcDst[n] = Ipp32f(double(pSrcDst[n]) * weight(double(n) * step));
    return ippStsNoErr;
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace

// ---- copy, move, fill ----

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return CopyValues(pSrc, pDst, len); }
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return CopyValues(pSrc, pDst, len); }
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return CopyValues(pSrc, pDst, len); }
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return CopyValues(pSrc, pDst, len); }
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len) { return SetValues(val, pDst, len); }
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len) { return SetValues(val, pDst, len); }
IppStatus ippsZero_32f(Ipp32f* pDst, int len) { return SetValues(0.0f, pDst, len); }
IppStatus ippsZero_64f(Ipp64f* pDst, int len) { return SetValues(0.0, pDst, len); }

// ---- arithmetic ----

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] + pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += val;
    return ippStsNoErr;
}

IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += val;
    return ippStsNoErr;
}

IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc2[i] - pSrc1[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] -= pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] *= pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] * val;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] *= val;
    return ippStsNoErr;
}

IppStatus ippsAddProduct_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc1, pSrc2, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsDiv_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc1, pSrc2, pDst);
    bool zero = false;
    for (int i = 0; i < len; ++i)
    {
        zero |= pSrc1[i] == 0.0f;
        pDst[i] = pSrc2[i] / pSrc1[i];
    }
    return zero ? ippStsDivByZero : ippStsNoErr;
}

IppStatus ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] * pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsSqr_32f_I(Ipp32f* pSrcDst, int len)
{
    return ippsSqr_32f(pSrcDst, pSrcDst, len);
}

IppStatus ippsAbs_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = std::fabs(pSrc[i]);
    return ippStsNoErr;
}

IppStatus ippsAbs_32f_I(Ipp32f* pSrcDst, int len)
{
    return ippsAbs_32f(pSrcDst, pSrcDst, len);
}

IppStatus ippsSqrt_32f_I(Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = std::sqrt(pSrcDst[i]);
    return ippStsNoErr;
}

IppStatus ippsMaxEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = pSrc[i] > pSrcDst[i] ? pSrc[i] : pSrcDst[i];
    return ippStsNoErr;
}

IppStatus ippsMinEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = pSrc[i] < pSrcDst[i] ? pSrc[i] : pSrcDst[i];
    return ippStsNoErr;
}

IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = pSrcDst[i] < level ? level : pSrcDst[i];
    return ippStsNoErr;
}

IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
{
    IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] = pSrcDst[i] > level ? level : pSrcDst[i];
    return ippStsNoErr;
}

// ---- statistics ----

IppStatus ippsSum_32f(const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm)
{
    IPP_CHECK(len, pSrc, pSum);
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += double(pSrc[i]);
    *pSum = Ipp32f(sum);
    return ippStsNoErr;
}

IppStatus ippsDotProd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, int len, Ipp32f* pDp)
{
    IPP_CHECK(len, pSrc1, pSrc2, pDp);
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += double(pSrc1[i]) * double(pSrc2[i]);
    *pDp = Ipp32f(sum);
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax)
{
    IPP_CHECK(len, pSrc, pMax);
    // Eight running lanes, each m = x > m ? x : m as the plain loop (maxps keeps its second
    // operand for NaN and for equal values); all lanes start from the first value, so a NaN there
    // is kept, and a NaN later is never taken. Only which of +0 and -0 comes back for a zero
    // maximum may differ from the plain loop.
    Ipp32f m = pSrc[0];
    int i = 1;
    if (len >= 16)
    {
        __m128 m0 = _mm_set1_ps(pSrc[0]), m1 = m0;
        for (i = 0; i + 8 <= len; i += 8)
        {
            m0 = _mm_max_ps(_mm_loadu_ps(pSrc + i), m0);
            m1 = _mm_max_ps(_mm_loadu_ps(pSrc + i + 4), m1);
        }
        alignas(16) float lanes[8];
        _mm_store_ps(lanes, m0);
        _mm_store_ps(lanes + 4, m1);
        for (const float x : lanes)
            m = x > m ? x : m;
    }
    for (; i < len; ++i)
        m = pSrc[i] > m ? pSrc[i] : m;
    *pMax = m;
    return ippStsNoErr;
}

IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin)
{
    IPP_CHECK(len, pSrc, pMin);
    Ipp32f m = pSrc[0];
    for (int i = 1; i < len; ++i)
        m = pSrc[i] < m ? pSrc[i] : m;
    *pMin = m;
    return ippStsNoErr;
}

IppStatus ippsMaxAbs_32f(const Ipp32f* pSrc, int len, Ipp32f* pMaxAbs)
{
    IPP_CHECK(len, pSrc, pMaxAbs);
    Ipp32f m = 0.0f;
    for (int i = 0; i < len; ++i)
    {
        Ipp32f a = std::fabs(pSrc[i]);
        m = a > m ? a : m;
    }
    *pMaxAbs = m;
    return ippStsNoErr;
}

namespace
{
// The first index of the largest (Greater) or smallest value: two sets of four running lanes
// with their indices (two, so that the compare-and-select chains overlap), then the best lane
// (the lowest index among equal values) and the rest one by one. A NaN is never better than what
// is held, as in the plain loop; a NaN at the start is held for good, which the plain loop handles.
template <bool Greater>
int ExtremeIndex(const Ipp32f* p, int len)
{
    auto better = [](float a, float b) { return Greater ? a > b : a < b; };
    int index = 0;
    int i = 1;
    if (len >= 16 && p[0] == p[0])
    {
        auto take = [](__m128 v, __m128 best) { return Greater ? _mm_cmpgt_ps(v, best) : _mm_cmplt_ps(v, best); };
        __m128 best0 = _mm_set1_ps(p[0]), best1 = best0;
        __m128i index0 = _mm_setzero_si128(), index1 = index0;
        __m128i at0 = _mm_set_epi32(3, 2, 1, 0), at1 = _mm_set_epi32(7, 6, 5, 4);
        const __m128i eight = _mm_set1_epi32(8);
        for (i = 0; i + 8 <= len; i += 8)
        {
            const __m128 v0 = _mm_loadu_ps(p + i), v1 = _mm_loadu_ps(p + i + 4);
            const __m128 t0 = take(v0, best0), t1 = take(v1, best1);
            best0 = _mm_or_ps(_mm_and_ps(t0, v0), _mm_andnot_ps(t0, best0));
            best1 = _mm_or_ps(_mm_and_ps(t1, v1), _mm_andnot_ps(t1, best1));
            index0 = _mm_or_si128(_mm_and_si128(_mm_castps_si128(t0), at0), _mm_andnot_si128(_mm_castps_si128(t0), index0));
            index1 = _mm_or_si128(_mm_and_si128(_mm_castps_si128(t1), at1), _mm_andnot_si128(_mm_castps_si128(t1), index1));
            at0 = _mm_add_epi32(at0, eight);
            at1 = _mm_add_epi32(at1, eight);
        }
        alignas(16) float values[8];
        alignas(16) int indices[8];
        _mm_store_ps(values, best0);
        _mm_store_ps(values + 4, best1);
        _mm_store_si128(reinterpret_cast<__m128i*>(indices), index0);
        _mm_store_si128(reinterpret_cast<__m128i*>(indices + 4), index1);
        index = indices[0];
        for (int lane = 1; lane < 8; ++lane)
            if (better(values[lane], p[index]) || (values[lane] == p[index] && indices[lane] < index))
                index = indices[lane];
    }
    for (; i < len; ++i)
        if (better(p[i], p[index]))
            index = i;
    return index;
}
}  // namespace

IppStatus ippsMaxIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax, int* pIndx)
{
    IPP_CHECK(len, pSrc, pMax, pIndx);
    const int index = ExtremeIndex<true>(pSrc, len);
    *pMax = pSrc[index];
    *pIndx = index;
    return ippStsNoErr;
}

IppStatus ippsMinIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, int* pIndx)
{
    IPP_CHECK(len, pSrc, pMin, pIndx);
    const int index = ExtremeIndex<false>(pSrc, len);
    *pMin = pSrc[index];
    *pIndx = index;
    return ippStsNoErr;
}

// ---- conversions ----

IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = Ipp64f(pSrc[i]);
    return ippStsNoErr;
}

IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
    {
        double v = pSrc[i];
        v = v > double(FLT_MAX) ? double(FLT_MAX) : v;
        v = v < -double(FLT_MAX) ? -double(FLT_MAX) : v;
        pDst[i] = Ipp32f(v);
    }
    return ippStsNoErr;
}

// ---- complex pairs ----

IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    // In double precision, four pairs per step: the same roundings as the plain formula.
    const float* src = &pSrc[0].re;
    int i = 0;
    for (; i + 4 <= len; i += 4)
    {
        const __m128 a = _mm_loadu_ps(src + 2 * i), b = _mm_loadu_ps(src + 2 * i + 4);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128d re0 = _mm_cvtps_pd(re), re1 = _mm_cvtps_pd(_mm_movehl_ps(re, re));
        const __m128d im0 = _mm_cvtps_pd(im), im1 = _mm_cvtps_pd(_mm_movehl_ps(im, im));
        const __m128d m0 = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re0, re0), _mm_mul_pd(im0, im0)));
        const __m128d m1 = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re1, re1), _mm_mul_pd(im1, im1)));
        _mm_storeu_ps(pDst + i, _mm_movelh_ps(_mm_cvtpd_ps(m0), _mm_cvtpd_ps(m1)));
    }
    for (; i < len; ++i)
    {
        double re = pSrc[i].re, im = pSrc[i].im;
        pDst[i] = Ipp32f(std::sqrt(re * re + im * im));
    }
    return ippStsNoErr;
}

IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    IPP_CHECK(len, pSrc, pDst);
    IppVectorMath::Active().phase(pSrc, pDst, len);
    return ippStsNoErr;
}

IppStatus ippsCartToPolar_32fc(const Ipp32fc* pSrc, Ipp32f* pDstMagn, Ipp32f* pDstPhase, int len)
{
    IPP_CHECK(len, pSrc, pDstMagn, pDstPhase);
    ippsPhase_32fc(pSrc, pDstPhase, len);
    ippsMagnitude_32fc(pSrc, pDstMagn, len);
    return ippStsNoErr;
}

IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst, int len)
{
    IPP_CHECK(len, pSrcMagn, pSrcPhase, pDst);
    IppVectorMath::Active().polarToCart(pSrcMagn, pSrcPhase, pDst, len);
    return ippStsNoErr;
}

IppStatus ippsSinCos_64f_A53(const Ipp64f* pSrc, Ipp64f* pDst1, Ipp64f* pDst2, int len)
{
    IPP_CHECK(len, pSrc, pDst1, pDst2);
    IppVectorMath::Active().sinCos64(pSrc, pDst1, pDst2, len);
    return ippStsNoErr;
}

// ---- windows ----

IppStatus ippsWinHann_32f_I(Ipp32f* pSrcDst, int len)
{
    return ApplyWindow(pSrcDst, len, [](double x) { return 0.5 - 0.5 * std::cos(kTwoPi * x); });
}

IppStatus ippsWinBlackmanStd_32f_I(Ipp32f* pSrcDst, int len)
{
    return ApplyWindow(pSrcDst, len, [](double x) {
        return 0.42 - 0.5 * std::cos(kTwoPi * x) + 0.08 * std::cos(2.0 * kTwoPi * x);
    });
}

IppStatus ippsWinBartlett_32f_I(Ipp32f* pSrcDst, int len)
{
    return ApplyWindow(pSrcDst, len, [](double x) { return x <= 0.5 ? 2.0 * x : 2.0 - 2.0 * x; });
}
