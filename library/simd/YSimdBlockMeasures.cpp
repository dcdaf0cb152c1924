#include "simd/YSimdBlockMeasures.h"

#include <cmath>
#include <emmintrin.h>

namespace YSimdBlock
{
float MaxAbs(const float* x, int32_t n)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    // maxps(a, b) gives b when a is NaN: the running maximum stays in b.
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i), magnitude), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + i + 4), magnitude), m1);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(m0, m1));
    float m = std::fmax(std::fmax(lanes[0], lanes[1]), std::fmax(lanes[2], lanes[3]));
    for (; i < n; ++i)
    {
        const float a = std::fabs(x[i]);
        m = a > m ? a : m;
    }
    return m;
}

void ClampFinite(float* x, int32_t n, float limit)
{
    const __m128 high = _mm_set1_ps(limit), low = _mm_set1_ps(-limit);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 ordered = _mm_cmpord_ps(v, v);  // false for NaN
        const __m128 limited = _mm_max_ps(_mm_min_ps(v, high), low);
        _mm_storeu_ps(x + i, _mm_and_ps(limited, ordered));
    }
    for (; i < n; ++i)
    {
        const float v = x[i];
        x[i] = v == v ? (v < -limit ? -limit : v > limit ? limit : v) : 0.0f;
    }
}
}  // namespace YSimdBlock
