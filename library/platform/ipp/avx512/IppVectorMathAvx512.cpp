// The AVX-512 build of the vector-math routines: SLEEF's 16-wide single and 8-wide double
// functions for AVX-512 Foundation.
#include "platform/ipp/IppVectorMath.h"

#include <sleef.h>

#include <cstring>
#include <immintrin.h>

namespace
{
struct FloatOps
{
    using V = __m512;
    static constexpr int kWidth = 16;
    static V Load(const float* p) { return _mm512_loadu_ps(p); }
    static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
    static V Mul(V a, V b) { return _mm512_mul_ps(a, b); }
    static V Atan2(V y, V x) { return Sleef_atan2f16_u10avx512f(y, x); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m512_2 r = Sleef_sincosf16_u10avx512f(x);
        sin = r.x;
        cos = r.y;
    }
    // Two-source permutes pick the even (real) and odd (imaginary) elements of 16 pairs.
    static void LoadPairs(const float* p, V& re, V& im)
    {
        const V a = _mm512_loadu_ps(p), b = _mm512_loadu_ps(p + 16);
        const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        re = _mm512_permutex2var_ps(a, even, b);
        im = _mm512_permutex2var_ps(a, odd, b);
    }
    static void StorePairs(float* p, V re, V im)
    {
        const __m512i low = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const __m512i high = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        _mm512_storeu_ps(p, _mm512_permutex2var_ps(re, low, im));
        _mm512_storeu_ps(p + 16, _mm512_permutex2var_ps(re, high, im));
    }
};

struct DoubleOps
{
    using V = __m512d;
    static constexpr int kWidth = 8;
    static V Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f(x);
        sin = r.x;
        cos = r.y;
    }
};

#include "platform/ipp/IppVectorMathLoops.h"
}  // namespace

const IppVectorMath::Kernels kIppVectorMathAvx512 = {
    "AVX-512",
    PhaseLoop<FloatOps>,
    PolarToCartLoop<FloatOps>,
    SinCos64Loop<DoubleOps>,
};
