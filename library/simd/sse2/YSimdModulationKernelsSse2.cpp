// Modulation combine kernels, SSE2 level: eight elements per step (two vectors), then one at a
// time. The maximum and minimum select the source only where it compares greater (or smaller),
// so a NaN on either side keeps v.
#include "simd/YSimdModulationKernels.h"

#include <emmintrin.h>

namespace YSimdSse2
{
namespace
{
// v += f(s, v) d over groups of eight, f given per vector and per element.
template <class Vector, class Scalar>
inline void Combine(float* v, const float* s, int32_t n, float depth, Vector vf, Scalar sf)
{
    const __m128 d = _mm_set1_ps(depth);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_loadu_ps(v + i + h), y = _mm_loadu_ps(s + i + h);
            _mm_storeu_ps(v + i + h, _mm_add_ps(x, _mm_mul_ps(vf(y, x), d)));
        }
    for (; i < n; ++i)
        v[i] += sf(s[i], v[i]) * depth;
}

// The source where it compares greater than v (or smaller), else v.
inline __m128 Select(__m128 mask, __m128 s, __m128 v) { return _mm_or_ps(_mm_and_ps(mask, s), _mm_andnot_ps(mask, v)); }

// v += (max or min of the constant and v - v) d.
template <bool Maximum>
void CombineConstant(float* v, int32_t n, float source, float depth)
{
    const __m128 src = _mm_set1_ps(source), d = _mm_set1_ps(depth);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_loadu_ps(v + i + h);
            const __m128 mask = Maximum ? _mm_cmpgt_ps(src, x) : _mm_cmplt_ps(src, x);
            _mm_storeu_ps(v + i + h, _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(Select(mask, src, x), x), d)));
        }
    for (; i < n; ++i)
    {
        const bool take = Maximum ? source > v[i] : source < v[i];
        v[i] += ((take ? source : v[i]) - v[i]) * depth;
    }
}
}  // namespace

void VecModAddConst(float* v, int32_t n, float source, float depth)
{
    for (int32_t i = 0; i < n; ++i)
        v[i] += source * depth;
}

void VecModSubtractConst(float* v, int32_t n, float source, float depth)
{
    for (int32_t i = 0; i < n; ++i)
        v[i] -= source * depth;
}

void VecModMaxConst(float* v, int32_t n, float source, float depth)
{
    CombineConstant<true>(v, n, source, depth);
}

void VecModMinConst(float* v, int32_t n, float source, float depth)
{
    CombineConstant<false>(v, n, source, depth);
}

void VecModMultiply(float* v, const float* s, int32_t n, float depth)
{
    Combine(
        v, s, n, depth, [](__m128 y, __m128 x) { return _mm_sub_ps(_mm_mul_ps(y, x), x); },
        [](float y, float x) { return y * x - x; });
}

void VecModSubtract(float* v, const float* s, int32_t n, float depth)
{
    const __m128 d = _mm_set1_ps(depth);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_loadu_ps(v + i + h), y = _mm_loadu_ps(s + i + h);
            _mm_storeu_ps(v + i + h, _mm_sub_ps(x, _mm_mul_ps(y, d)));
        }
    for (; i < n; ++i)
        v[i] -= s[i] * depth;
}

void VecModMax(float* v, const float* s, int32_t n, float depth)
{
    Combine(
        v, s, n, depth, [](__m128 y, __m128 x) { return _mm_sub_ps(Select(_mm_cmpgt_ps(y, x), y, x), x); },
        [](float y, float x) { return (y > x ? y : x) - x; });
}

void VecModMin(float* v, const float* s, int32_t n, float depth)
{
    Combine(
        v, s, n, depth, [](__m128 y, __m128 x) { return _mm_sub_ps(Select(_mm_cmplt_ps(y, x), y, x), x); },
        [](float y, float x) { return (y < x ? y : x) - x; });
}
}  // namespace YSimdSse2
