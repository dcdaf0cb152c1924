// SSE2-level builds of the block layout, convolution and analysis kernels.
#include "simd/YSimdLayoutKernels.h"

#include "platform/ipp/IppSignal.h"

#include <emmintrin.h>

namespace YSimdSse2
{
void VecConvolveDirect(const float* x, float* y, int32_t n, const float* h, int32_t taps)
{
    if (n <= 0 || taps <= 0)
        return;
    const int32_t groupedTaps = taps & ~3;
    int32_t k = 0;
    // Four outputs at a time; four broadcast taps multiply four shifted loads of x, added as
    // (x0 h0 + y) + (x1 h1 + x2 h2) + x3 h3.
    for (; k + 4 <= n; k += 4)
    {
        __m128 acc = _mm_loadu_ps(y + k);
        int32_t t = 0;
        for (; t < groupedTaps; t += 4)
        {
            const float* p = x + k - t;
            __m128 p0 = _mm_mul_ps(_mm_loadu_ps(p), _mm_set1_ps(h[t]));
            __m128 p1 = _mm_mul_ps(_mm_loadu_ps(p - 1), _mm_set1_ps(h[t + 1]));
            __m128 p2 = _mm_mul_ps(_mm_loadu_ps(p - 2), _mm_set1_ps(h[t + 2]));
            __m128 p3 = _mm_mul_ps(_mm_loadu_ps(p - 3), _mm_set1_ps(h[t + 3]));
            acc = _mm_add_ps(_mm_add_ps(_mm_add_ps(p0, acc), _mm_add_ps(p1, p2)), p3);
        }
        for (; t < taps; ++t)  // a tap count that is not a multiple of 4
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(x + k - t), _mm_set1_ps(h[t])));
        _mm_storeu_ps(y + k, acc);
    }
    // The last n mod 4 outputs one tap at a time.
    for (; k < n; ++k)
    {
        float s = y[k];
        for (int32_t t = 0; t < taps; ++t)
            s = s + h[t] * x[k - t];
        y[k] = s;
    }
}

void VecDeinterleave(float* dst0, float* dst1, const float* src, int32_t n)
{
    const int32_t pairs = n / 2;
    int32_t i = 0;
    for (; i + 4 <= pairs; i += 4)
    {
        __m128 a = _mm_loadu_ps(src + 2 * i), b = _mm_loadu_ps(src + 2 * i + 4);
        _mm_storeu_ps(dst0 + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(dst1 + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; i < pairs; ++i)
    {
        dst0[i] = src[2 * i];
        dst1[i] = src[2 * i + 1];
    }
}

void VecInterleave(float* dst, const float* src0, const float* src1, int32_t n)
{
    const int32_t pairs = n / 2;
    int32_t i = 0;
    for (; i + 4 <= pairs; i += 4)
    {
        __m128 a = _mm_loadu_ps(src0 + i), b = _mm_loadu_ps(src1 + i);
        _mm_storeu_ps(dst + 2 * i, _mm_unpacklo_ps(a, b));
        _mm_storeu_ps(dst + 2 * i + 4, _mm_unpackhi_ps(a, b));
    }
    for (; i < pairs; ++i)
    {
        dst[2 * i] = src0[i];
        dst[2 * i + 1] = src1[i];
    }
}

namespace
{
// Four samples src[0], src[s], src[2s], src[3s] in one vector.
inline __m128 Gather4(const float* src, int64_t s)
{
    return _mm_setr_ps(src[0], src[s], src[2 * s], src[3 * s]);
}

template <bool kAdd>
void GatherStrided(float* dst, const float* src, int32_t n, int32_t stride)
{
    if (n <= 0)
        return;
    int32_t i = 0;
    if (stride == 1)
    {
        for (; i + 4 <= n; i += 4)
        {
            __m128 v = _mm_loadu_ps(src + i);
            _mm_storeu_ps(dst + i, kAdd ? _mm_add_ps(_mm_loadu_ps(dst + i), v) : v);
        }
    }
    else if (stride == 2)
    {
        for (; i + 4 <= n; i += 4)
        {
            __m128 a = _mm_loadu_ps(src + 2 * i), b = _mm_loadu_ps(src + 2 * i + 4);
            __m128 v = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
            _mm_storeu_ps(dst + i, kAdd ? _mm_add_ps(_mm_loadu_ps(dst + i), v) : v);
        }
    }
    else
    {
        for (; i + 4 <= n; i += 4)
        {
            __m128 v = Gather4(src + int64_t(i) * stride, stride);
            _mm_storeu_ps(dst + i, kAdd ? _mm_add_ps(_mm_loadu_ps(dst + i), v) : v);
        }
    }
    for (; i < n; ++i)
    {
        const float v = src[int64_t(i) * stride];
        dst[i] = kAdd ? dst[i] + v : v;
    }
}
}  // namespace

void VecGatherStrided(float* dst, const float* src, int32_t n, int32_t stride)
{
    if (stride == 1)
    {
        if (n > 0)
            ippsCopy_32f(src, dst, n);
        return;
    }
    GatherStrided<false>(dst, src, n, stride);
}

void VecAddGatherStrided(float* dst, const float* src, int32_t n, int32_t stride)
{
    GatherStrided<true>(dst, src, n, stride);
}

void VecComplexMultiplyConjugate(float* dst, const float* a, const float* b, int32_t n)
{
    int32_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        __m128 a0 = _mm_loadu_ps(a + 2 * k), a1 = _mm_loadu_ps(a + 2 * k + 4);
        __m128 b0 = _mm_loadu_ps(b + 2 * k), b1 = _mm_loadu_ps(b + 2 * k + 4);
        __m128 ar = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 ai = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
        __m128 br = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 bi = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1));
        __m128 re = _mm_add_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        __m128 im = _mm_sub_ps(_mm_mul_ps(ai, br), _mm_mul_ps(ar, bi));
        _mm_storeu_ps(dst + 2 * k, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(dst + 2 * k + 4, _mm_unpackhi_ps(re, im));
    }
    for (; k < n; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        dst[2 * k] = ar * br + ai * bi;
        dst[2 * k + 1] = ai * br - ar * bi;
    }
}

namespace
{
// One or two channels in one pass, optionally scaled; three or more through the vector library.
template <bool kScaled>
void PowerSpectrum(float* dst, const float* const* src, int32_t channels, int32_t n, float k)
{
    if (n <= 0 || channels < 1)
        return;
    const __m128 kv = _mm_set1_ps(k);
    int32_t i = 0;
    if (channels == 1)
    {
        const float* x = src[0];
        for (; i + 8 <= n; i += 8)
        {
            __m128 a = _mm_loadu_ps(x + i), b = _mm_loadu_ps(x + i + 4);
            a = _mm_mul_ps(a, a);
            b = _mm_mul_ps(b, b);
            if (kScaled)
            {
                a = _mm_mul_ps(a, kv);
                b = _mm_mul_ps(b, kv);
            }
            _mm_storeu_ps(dst + i, a);
            _mm_storeu_ps(dst + i + 4, b);
        }
        for (; i < n; ++i)
            dst[i] = kScaled ? x[i] * x[i] * k : x[i] * x[i];
        return;
    }
    if (channels == 2)
    {
        const float* x0 = src[0];
        const float* x1 = src[1];
        for (; i + 4 <= n; i += 4)
        {
            __m128 a = _mm_loadu_ps(x0 + i), b = _mm_loadu_ps(x1 + i);
            __m128 s = _mm_add_ps(_mm_mul_ps(b, b), _mm_mul_ps(a, a));
            _mm_storeu_ps(dst + i, kScaled ? _mm_mul_ps(s, kv) : s);
        }
        for (; i < n; ++i)
        {
            const float s = x1[i] * x1[i] + x0[i] * x0[i];
            dst[i] = kScaled ? s * k : s;
        }
        return;
    }
    if (dst == src[0])
        ippsSqr_32f_I(dst, n);
    else
        ippsSqr_32f(src[0], dst, n);
    for (int32_t c = 1; c < channels; ++c)
        ippsAddProduct_32f(src[c], src[c], dst, n);
    if (kScaled)
        ippsMulC_32f_I(k, dst, n);
}
}  // namespace

void VecPowerSpectrum(float* dst, const float* const* src, int32_t channels, int32_t n)
{
    PowerSpectrum<false>(dst, src, channels, n, 1.0f);
}

void VecPowerSpectrumScaled(float* dst, const float* const* src, int32_t channels, int32_t n, float k)
{
    PowerSpectrum<true>(dst, src, channels, n, k);
}

void VecMatrixMultiply(float* dst, const float* A, const float* B, int32_t n)
{
    if (n <= 0)
        return;
    const int64_t w = n;
    const int32_t groupedM = n & ~3;
    for (int64_t i = 0; i < w; ++i)
    {
        const float* a = A + i * w;
        int64_t j = 0;
        // Four columns at a time; each element keeps the per-element order of sums.
        for (; j + 4 <= w; j += 4)
        {
            __m128 s = _mm_setzero_ps();
            int32_t m = 0;
            for (; m < groupedM; m += 4)
            {
                __m128 q0 = _mm_mul_ps(_mm_loadu_ps(B + (m + 0) * w + j), _mm_set1_ps(a[m + 0]));
                __m128 q1 = _mm_mul_ps(_mm_loadu_ps(B + (m + 1) * w + j), _mm_set1_ps(a[m + 1]));
                __m128 q2 = _mm_mul_ps(_mm_loadu_ps(B + (m + 2) * w + j), _mm_set1_ps(a[m + 2]));
                __m128 q3 = _mm_mul_ps(_mm_loadu_ps(B + (m + 3) * w + j), _mm_set1_ps(a[m + 3]));
                s = _mm_add_ps(q3, _mm_add_ps(_mm_add_ps(q2, q1), _mm_add_ps(q0, s)));
            }
            for (; m < n; ++m)
                s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(B + m * w + j), _mm_set1_ps(a[m])));
            _mm_storeu_ps(dst + i * w + j, s);
        }
        for (; j < w; ++j)
        {
            float s = 0.0f;
            int32_t m = 0;
            for (; m < groupedM; m += 4)
                s = B[(m + 3) * w + j] * a[m + 3] +
                    ((B[(m + 2) * w + j] * a[m + 2] + B[(m + 1) * w + j] * a[m + 1]) + (B[m * w + j] * a[m] + s));
            for (; m < n; ++m)
                s = s + B[m * w + j] * a[m];
            dst[i * w + j] = s;
        }
    }
}

void VecMovingAverage(float* dst, const float* src, int32_t n, int32_t width, bool clampNegative)
{
    if (n <= 0 || width < 1)
        return;
    const int32_t before = width / 2;           // samples before i in the window
    const int32_t after = width - width / 2;    // sample i and those after it
    float first = 0.0f;
    ippsSum_32f(src, after < n ? after : n, &first, ippAlgHintAccurate);
    double left = 0.0, right = first;
    for (int32_t i = 0; i < n; ++i)
    {
        dst[i] = float(left + right);
        left += src[i];
        if (i - before >= 0)
            left -= src[i - before];
        right -= src[i];
        if (i + after < n)
            right += src[i + after];
    }
    ippsMulC_32f_I(float(1.0 / double(width)), dst, n);
    if (clampNegative)
        ippsThreshold_LT_32f_I(dst, n, 0.0f);
}
}  // namespace YSimdSse2
