// SSE2-level builds of the double-precision element kernels: two doubles per vector, four
// elements per step, one element at a time for the rest.
#include "simd/YSimdDoubleKernels.h"

#include <emmintrin.h>

#include <cmath>

namespace YSimdSse2
{
namespace
{
inline __m128d SignMask() { return _mm_set1_pd(-0.0); }
}  // namespace

void VecNegateDouble(double* values, int32_t count)
{
    const __m128d sign = SignMask();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        _mm_storeu_pd(values + i, _mm_xor_pd(_mm_loadu_pd(values + i), sign));
        _mm_storeu_pd(values + i + 2, _mm_xor_pd(_mm_loadu_pd(values + i + 2), sign));
    }
    for (; i < count; ++i) _mm_store_sd(values + i, _mm_xor_pd(_mm_load_sd(values + i), sign));
}

double VecFillRampDouble(double* destination, int32_t count, double start, double step)
{
    if (count <= 0) return start;
    int32_t i = 0;
    for (; i < count; i += 4)
    {
        // Each group starts from start + i step, so rounding never accumulates past a group.
        const double v0 = start + double(i) * step;
        const double v1 = v0 + step;
        const double v2 = v1 + step;
        const double v3 = v2 + step;
        if (i + 4 <= count)
        {
            _mm_storeu_pd(destination + i, _mm_set_pd(v1, v0));
            _mm_storeu_pd(destination + i + 2, _mm_set_pd(v3, v2));
        }
        else
        {
            const double v[4] = {v0, v1, v2, v3};
            for (int32_t k = 0; i + k < count; ++k) destination[i + k] = v[k];
        }
    }
    return start + double(count) * step;
}

void VecFractionDouble(double* destination, const double* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double s = source[i];
        destination[i] = s - std::floor(s);
    }
}

void VecClampDouble(double* destination, const double* source, int32_t count, double low, double high)
{
    // min(s, high) takes high for a NaN sample, as the scalar s < high ? s : high does.
    const __m128d lo = _mm_set1_pd(low), hi = _mm_set1_pd(high);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128d a = _mm_loadu_pd(source + i), b = _mm_loadu_pd(source + i + 2);
        _mm_storeu_pd(destination + i, _mm_max_pd(_mm_min_pd(a, hi), lo));
        _mm_storeu_pd(destination + i + 2, _mm_max_pd(_mm_min_pd(b, hi), lo));
    }
    for (; i < count; ++i)
    {
        double v = source[i] < high ? source[i] : high;
        destination[i] = v > low ? v : low;
    }
}

void VecAddThenMultiplyDouble(double* destination, const double* source, int32_t count, double add, double multiply)
{
    const __m128d a = _mm_set1_pd(add), m = _mm_set1_pd(multiply);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128d x = _mm_loadu_pd(source + i), y = _mm_loadu_pd(source + i + 2);
        _mm_storeu_pd(destination + i, _mm_mul_pd(_mm_add_pd(x, a), m));
        _mm_storeu_pd(destination + i + 2, _mm_mul_pd(_mm_add_pd(y, a), m));
    }
    for (; i < count; ++i) destination[i] = (source[i] + add) * multiply;
}

void VecMultiplyAddDouble(double* destination, const double* source, int32_t count, double multiply, double add)
{
    const __m128d a = _mm_set1_pd(add), m = _mm_set1_pd(multiply);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128d x = _mm_loadu_pd(source + i), y = _mm_loadu_pd(source + i + 2);
        _mm_storeu_pd(destination + i, _mm_add_pd(_mm_mul_pd(x, m), a));
        _mm_storeu_pd(destination + i + 2, _mm_add_pd(_mm_mul_pd(y, m), a));
    }
    for (; i < count; ++i) destination[i] = source[i] * multiply + add;
}

int32_t VecPairNormalizeDouble(double* destination, const double* source, int32_t count)
{
    const __m128d floor = _mm_set1_pd(1e-10), one = _mm_set1_pd(1.0);
    for (int32_t i = 0; i < count; ++i)
    {
        // The whole pair is read before it is written, so destination may be source.
        const __m128d v = _mm_loadu_pd(source + 2 * i);
        const __m128d sq = _mm_mul_pd(v, v);
        const __m128d sum = _mm_add_pd(sq, _mm_shuffle_pd(sq, sq, 1));
        const __m128d r = _mm_div_pd(one, _mm_sqrt_pd(_mm_max_pd(sum, floor)));
        _mm_storeu_pd(destination + 2 * i, _mm_mul_pd(v, r));
    }
    return 2 * count;
}

int32_t VecPairRotate90Double(double* destination, const double* source, int32_t count)
{
    const __m128d flipFirst = _mm_set_pd(0.0, -0.0);
    for (int32_t i = 0; i < count; ++i)
    {
        const __m128d v = _mm_loadu_pd(source + 2 * i);
        _mm_storeu_pd(destination + 2 * i, _mm_xor_pd(_mm_shuffle_pd(v, v, 1), flipFirst));
    }
    return 2 * count;
}

void VecPow3Double(double* destination, const double* source, int32_t count)
{
    int32_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const __m128d s = _mm_loadu_pd(source + i);
        _mm_storeu_pd(destination + i, _mm_mul_pd(_mm_mul_pd(s, s), s));
    }
    for (; i < count; ++i) destination[i] = source[i] * source[i] * source[i];
}

void VecPow4Double(double* destination, const double* source, int32_t count)
{
    int32_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const __m128d s = _mm_loadu_pd(source + i);
        const __m128d q = _mm_mul_pd(s, s);
        _mm_storeu_pd(destination + i, _mm_mul_pd(q, q));
    }
    for (; i < count; ++i)
    {
        const double q = source[i] * source[i];
        destination[i] = q * q;
    }
}

void VecSwapDouble(double* first, double* second, int32_t count)
{
    int32_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const __m128d a = _mm_loadu_pd(first + i), b = _mm_loadu_pd(second + i);
        _mm_storeu_pd(first + i, b);
        _mm_storeu_pd(second + i, a);
    }
    for (; i < count; ++i)
    {
        const __m128d a = _mm_load_sd(first + i), b = _mm_load_sd(second + i);
        _mm_store_sd(first + i, b);
        _mm_store_sd(second + i, a);
    }
}
}  // namespace YSimdSse2
