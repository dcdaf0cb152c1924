// The SSE2 build of the vector-math routines: SLEEF's 4-wide single and 2-wide double functions.
#include "platform/ipp/IppVectorMath.h"

#include <sleef.h>

#include <cstring>
#include <emmintrin.h>

namespace
{
struct FloatOps
{
    using V = __m128;
    static constexpr int kWidth = 4;
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Atan2(V y, V x) { return Sleef_atan2f4_u10sse2(y, x); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m128_2 r = Sleef_sincosf4_u10sse2(x);
        sin = r.x;
        cos = r.y;
    }
    // (r0 i0 r1 i1) (r2 i2 r3 i3) -> (r0 r1 r2 r3), (i0 i1 i2 i3)
    static void LoadPairs(const float* p, V& re, V& im)
    {
        const V a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
        re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StorePairs(float* p, V re, V im)
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(re, im));
    }
};

struct DoubleOps
{
    using V = __m128d;
    static constexpr int kWidth = 2;
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static void SinCos(V x, V& sin, V& cos)
    {
        const Sleef___m128d_2 r = Sleef_sincosd2_u10sse2(x);
        sin = r.x;
        cos = r.y;
    }
};

#include "platform/ipp/IppVectorMathLoops.h"
}  // namespace

const IppVectorMath::Kernels kIppVectorMathSse2 = {
    "SSE2",
    PhaseLoop<FloatOps>,
    PolarToCartLoop<FloatOps>,
    SinCos64Loop<DoubleOps>,
};
