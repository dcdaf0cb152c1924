// The AVX2 build of the vector-math routines: SLEEF's 8-wide single and 4-wide double functions
// for AVX2 with FMA.
#include "platform/ipp/IppVectorMath.h"

#include <sleef.h>

#include <cstring>
#include <immintrin.h>

namespace
{
struct FloatOps
{
    using V = __m256;
    static constexpr int kWidth = 8;
    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Atan2(V y, V x) { return Sleef_atan2f8_u10avx2(y, x); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m256_2 r = Sleef_sincosf8_u10avx2(x);
        sin = r.x;
        cos = r.y;
    }
    // The in-lane shuffle leaves the 64-bit quarters in the order 0 2 1 3; one permute mends it.
    static void LoadPairs(const float* p, V& re, V& im)
    {
        const V a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + 8);
        const V r = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const V i = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(r), _MM_SHUFFLE(3, 1, 2, 0)));
        im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(i), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    // Unpacking gives pairs 0 1 4 5 and 2 3 6 7; the lane permutes put them in order.
    static void StorePairs(float* p, V re, V im)
    {
        const V lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
};

struct DoubleOps
{
    using V = __m256d;
    static constexpr int kWidth = 4;
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(x);
        sin = r.x;
        cos = r.y;
    }
};

#include "platform/ipp/IppVectorMathLoops.h"
}  // namespace

const IppVectorMath::Kernels kIppVectorMathAvx2 = {
    "AVX2",
    PhaseLoop<FloatOps>,
    PolarToCartLoop<FloatOps>,
    SinCos64Loop<DoubleOps>,
};
