// The four-point cubic (Catmull-Rom) of the SSE2-level readers, scalar and four lanes, with one
// order of operations so that both paths of a reader round alike:
//   a = 0.5 f (3 (y0 - y1) - ym1 + y2)
//   b = (2 y1 + ym1) - 0.5 (5 y0 + y2)
//   c = 0.5 (y1 - ym1)
//   result = ((a + b) f + c) f + y0
// The interpolation runs between y0 (f = 0, returned exactly) and y1. For the SSE2 build's
// translation units only (simd/CMakeLists.txt keeps inline code of one build away from others).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace YSimdSse2
{
inline float CubicValue(float ym1, float y0, float y1, float y2, float f)
{
    const float a = 0.5f * f * (3.0f * (y0 - y1) - ym1 + y2);
    const float b = (2.0f * y1 + ym1) - 0.5f * (5.0f * y0 + y2);
    const float c = 0.5f * (y1 - ym1);
    return ((a + b) * f + c) * f + y0;
}

inline __m128 CubicValue4(__m128 ym1, __m128 y0, __m128 y1, __m128 y2, __m128 f)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 a = _mm_mul_ps(_mm_mul_ps(half, f),
                                _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(3.0f), _mm_sub_ps(y0, y1)), ym1), y2));
    const __m128 b = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(2.0f), y1), ym1),
                                _mm_mul_ps(half, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(5.0f), y0), y2)));
    const __m128 c = _mm_mul_ps(half, _mm_sub_ps(y1, ym1));
    return _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(a, b), f), c), f), y0);
}

// Truncation toward zero of a double to a 32-bit integer, defined for every input: values
// outside the range and NaN give INT32_MIN (the processor's own answer), not undefined behaviour.
inline int32_t TruncateToInt32(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
}  // namespace YSimdSse2
