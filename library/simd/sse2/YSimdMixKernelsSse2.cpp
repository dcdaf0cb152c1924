// Elementwise ramp, mix and utility kernels, SSE2 build. Elementwise kernels work in groups of
// 8 (two vectors of 4) and then one element at a time; each element sees the same operations in
// the same order as in the plain form, so the results equal it bit for bit. Ramps keep their
// lane values in pairs of doubles that advance by 8 steps per group, then restart at
// start + done * step for the remaining elements.
#include "simd/YSimdMixKernels.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace YSimdSse2
{
namespace
{
// Eight ramp values start + j step (j = 0..7) as four pairs of doubles.
struct Ramp8
{
    __m128d m_Lanes[4];
    __m128d m_Advance;

    Ramp8(double start, double step)
    {
        for (int j = 0; j < 4; ++j)
            m_Lanes[j] = _mm_set_pd(start + double(2 * j + 1) * step, start + double(2 * j) * step);
        m_Advance = _mm_set1_pd(8.0 * step);
    }
    __m128 Low() const { return _mm_movelh_ps(_mm_cvtpd_ps(m_Lanes[0]), _mm_cvtpd_ps(m_Lanes[1])); }
    __m128 High() const { return _mm_movelh_ps(_mm_cvtpd_ps(m_Lanes[2]), _mm_cvtpd_ps(m_Lanes[3])); }
    void Advance()
    {
        for (__m128d& lane : m_Lanes) lane = _mm_add_pd(lane, m_Advance);
    }
};

// Four ramp values start + j step (j = 0..3) as two pairs of doubles.
struct Ramp4
{
    __m128d m_Lanes[2];
    __m128d m_Advance;

    Ramp4(double start, double step)
    {
        m_Lanes[0] = _mm_set_pd(start + step, start);
        m_Lanes[1] = _mm_set_pd(start + 3.0 * step, start + 2.0 * step);
        m_Advance = _mm_set1_pd(4.0 * step);
    }
    __m128 Values() const { return _mm_movelh_ps(_mm_cvtpd_ps(m_Lanes[0]), _mm_cvtpd_ps(m_Lanes[1])); }
    void Advance()
    {
        m_Lanes[0] = _mm_add_pd(m_Lanes[0], m_Advance);
        m_Lanes[1] = _mm_add_pd(m_Lanes[1], m_Advance);
    }
};
}  // namespace

int32_t VecAnyAbsAtLeast(const float* x, int32_t n, float threshold)
{
    for (int32_t i = 0; i < n; ++i)
        if (threshold <= std::fabs(x[i])) return 1;
    return 0;
}

void VecNegate(float* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &x[i], 4);
        bits ^= 0x80000000u;
        std::memcpy(&x[i], &bits, 4);
    }
}

double VecFillRamp(float* dst, int32_t n, double start, double step)
{
    if (n <= 0) return start;
    int32_t i = 0;
    if (n >= 8)
    {
        Ramp8 ramp(start, step);
        for (; i + 8 <= n; i += 8)
        {
            _mm_storeu_ps(dst + i, ramp.Low());
            _mm_storeu_ps(dst + i + 4, ramp.High());
            ramp.Advance();
        }
    }
    double v = start + double(i) * step;
    for (; i < n; ++i, v += step) dst[i] = float(v);
    return v;
}

double VecFillRampClamped(float* dst, int32_t n, double start, double step, double limit)
{
    double v = start;
    for (int32_t i = 0; i < n; ++i)
    {
        dst[i] = float(v);
        v = std::fmin(v + step, limit);
    }
    return v;
}

void VecFraction(float* dst, const float* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i] - std::floor(src[i]);
}

void VecSubtractFromConstant(float* dst, const float* src, int32_t n, float k)
{
    int32_t i = 0;
    const __m128 vk = _mm_set1_ps(k);
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps(dst + i, _mm_sub_ps(vk, _mm_loadu_ps(src + i)));
        _mm_storeu_ps(dst + i + 4, _mm_sub_ps(vk, _mm_loadu_ps(src + i + 4)));
    }
    for (; i < n; ++i) dst[i] = k - src[i];
}

double VecMultiplyRamp(float* dst, const float* src, int32_t n, double start, double step)
{
    if (n <= 0) return start;
    int32_t i = 0;
    if (n >= 8)
    {
        Ramp8 ramp(start, step);
        for (; i + 8 <= n; i += 8)
        {
            const __m128 a = _mm_mul_ps(_mm_loadu_ps(src + i), ramp.Low());
            const __m128 b = _mm_mul_ps(_mm_loadu_ps(src + i + 4), ramp.High());
            _mm_storeu_ps(dst + i, a);
            _mm_storeu_ps(dst + i + 4, b);
            ramp.Advance();
        }
    }
    double v = start + double(i) * step;
    for (; i < n; ++i, v += step) dst[i] = src[i] * float(v);
    return v;
}

void VecAddMultipliedRamp(float* dst, const float* src, int32_t n, double start, double step)
{
    if (n <= 0) return;
    int32_t i = 0;
    if (n >= 8)
    {
        Ramp8 ramp(start, step);
        for (; i + 8 <= n; i += 8)
        {
            const __m128 a = _mm_add_ps(_mm_loadu_ps(dst + i), _mm_mul_ps(_mm_loadu_ps(src + i), ramp.Low()));
            const __m128 b =
                _mm_add_ps(_mm_loadu_ps(dst + i + 4), _mm_mul_ps(_mm_loadu_ps(src + i + 4), ramp.High()));
            _mm_storeu_ps(dst + i, a);
            _mm_storeu_ps(dst + i + 4, b);
            ramp.Advance();
        }
    }
    double v = start + double(i) * step;
    for (; i < n; ++i, v += step) dst[i] += src[i] * float(v);
}

void VecAddThenMultiply(float* dst, const float* src, int32_t n, float k, float m)
{
    int32_t i = 0;
    const __m128 vk = _mm_set1_ps(k), vm = _mm_set1_ps(m);
    for (; i + 8 <= n; i += 8)
    {
        const __m128 a = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(src + i), vk), vm);
        const __m128 b = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(src + i + 4), vk), vm);
        _mm_storeu_ps(dst + i, a);
        _mm_storeu_ps(dst + i + 4, b);
    }
    for (; i < n; ++i) dst[i] = (src[i] + k) * m;
}

void VecAddMultiplyClamp(float* dst, const float* src, int32_t n, float k, float m, float low, float high)
{
    int32_t i = 0;
    const __m128 vk = _mm_set1_ps(k), vm = _mm_set1_ps(m), vl = _mm_set1_ps(low), vh = _mm_set1_ps(high);
    for (; i + 8 <= n; i += 8)
    {
        // minps/maxps return their second operand when either is NaN, as the tail's compares do.
        const __m128 a = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(src + i), vk), vm);
        const __m128 b = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(src + i + 4), vk), vm);
        _mm_storeu_ps(dst + i, _mm_max_ps(_mm_min_ps(a, vh), vl));
        _mm_storeu_ps(dst + i + 4, _mm_max_ps(_mm_min_ps(b, vh), vl));
    }
    for (; i < n; ++i)
    {
        const float x = (src[i] + k) * m;
        const float upper = x < high ? x : high;
        dst[i] = upper > low ? upper : low;
    }
}

void VecMultiplyAdd(float* dst, const float* src, int32_t n, float k, float c)
{
    int32_t i = 0;
    const __m128 vk = _mm_set1_ps(k), vc = _mm_set1_ps(c);
    for (; i + 8 <= n; i += 8)
    {
        const __m128 a = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i), vk), vc);
        const __m128 b = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i + 4), vk), vc);
        _mm_storeu_ps(dst + i, a);
        _mm_storeu_ps(dst + i + 4, b);
    }
    for (; i < n; ++i) dst[i] = src[i] * k + c;
}

void VecLinearCombine(float* dst, const float* a, const float* b, int32_t n, float ka, float kb)
{
    int32_t i = 0;
    const __m128 va = _mm_set1_ps(ka), vb = _mm_set1_ps(kb);
    for (; i + 8 <= n; i += 8)
    {
        const __m128 x = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a + i), va), _mm_mul_ps(_mm_loadu_ps(b + i), vb));
        const __m128 y =
            _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a + i + 4), va), _mm_mul_ps(_mm_loadu_ps(b + i + 4), vb));
        _mm_storeu_ps(dst + i, x);
        _mm_storeu_ps(dst + i + 4, y);
    }
    for (; i < n; ++i) dst[i] = a[i] * ka + b[i] * kb;
}

void VecMixScaled(float* dst, const float* src, int32_t n, float dstGain, float srcGain)
{
    int32_t i = 0;
    const __m128 vd = _mm_set1_ps(dstGain), vs = _mm_set1_ps(srcGain);
    for (; i + 8 <= n; i += 8)
    {
        const __m128 x = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i), vs), _mm_mul_ps(_mm_loadu_ps(dst + i), vd));
        const __m128 y =
            _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i + 4), vs), _mm_mul_ps(_mm_loadu_ps(dst + i + 4), vd));
        _mm_storeu_ps(dst + i, x);
        _mm_storeu_ps(dst + i + 4, y);
    }
    for (; i < n; ++i) dst[i] = src[i] * srcGain + dst[i] * dstGain;
}

void VecLinearCombineByBuffers(float* dst, const float* a, const float* b, int32_t n, const float* ga,
                               const float* gb)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_mul_ps(_mm_loadu_ps(a + i + h), _mm_loadu_ps(ga + i + h));
            const __m128 y = _mm_mul_ps(_mm_loadu_ps(b + i + h), _mm_loadu_ps(gb + i + h));
            _mm_storeu_ps(dst + i + h, _mm_add_ps(x, y));
        }
    for (; i < n; ++i) dst[i] = a[i] * ga[i] + b[i] * gb[i];
}

void VecMixByBuffers(float* dst, const float* src, int32_t n, const float* dstGain, const float* srcGain)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_mul_ps(_mm_loadu_ps(src + i + h), _mm_loadu_ps(srcGain + i + h));
            const __m128 y = _mm_mul_ps(_mm_loadu_ps(dst + i + h), _mm_loadu_ps(dstGain + i + h));
            _mm_storeu_ps(dst + i + h, _mm_add_ps(x, y));
        }
    for (; i < n; ++i) dst[i] = src[i] * srcGain[i] + dst[i] * dstGain[i];
}

void VecLinearCombineRamped(float* dst, const float* a, const float* b, int32_t n, double ga0, double gaStep,
                            double gb0, double gbStep)
{
    if (n <= 0) return;
    int32_t i = 0;
    if (n >= 4)
    {
        Ramp4 ra(ga0, gaStep), rb(gb0, gbStep);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 x = _mm_mul_ps(_mm_loadu_ps(a + i), ra.Values());
            const __m128 y = _mm_mul_ps(_mm_loadu_ps(b + i), rb.Values());
            _mm_storeu_ps(dst + i, _mm_add_ps(x, y));
            ra.Advance();
            rb.Advance();
        }
    }
    double va = ga0 + double(i) * gaStep, vb = gb0 + double(i) * gbStep;
    for (; i < n; ++i, va += gaStep, vb += gbStep) dst[i] = a[i] * float(va) + b[i] * float(vb);
}

void VecCrossfadeByBuffer(float* dst, const float* x, const float* y, int32_t n, const float* m)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 vx = _mm_loadu_ps(x + i + h);
            const __m128 d = _mm_sub_ps(_mm_loadu_ps(y + i + h), vx);
            _mm_storeu_ps(dst + i + h, _mm_add_ps(vx, _mm_mul_ps(d, _mm_loadu_ps(m + i + h))));
        }
    for (; i < n; ++i) dst[i] = x[i] + (y[i] - x[i]) * m[i];
}

void VecPow4(float* dst, const float* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 s = _mm_loadu_ps(src + i + h);
            const __m128 q = _mm_mul_ps(s, s);
            _mm_storeu_ps(dst + i + h, _mm_mul_ps(q, q));
        }
    for (; i < n; ++i)
    {
        const float q = src[i] * src[i];
        dst[i] = q * q;
    }
}

void VecAccumulate(float* dst, const float* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
        _mm_storeu_ps(dst + i + 4, _mm_add_ps(_mm_loadu_ps(dst + i + 4), _mm_loadu_ps(src + i + 4)));
    }
    for (; i < n; ++i) dst[i] += src[i];
}

void VecAdd(double* dst, const float* src, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 s = _mm_loadu_ps(src + i);
        _mm_storeu_pd(dst + i, _mm_add_pd(_mm_loadu_pd(dst + i), _mm_cvtps_pd(s)));
        _mm_storeu_pd(dst + i + 2, _mm_add_pd(_mm_loadu_pd(dst + i + 2), _mm_cvtps_pd(_mm_movehl_ps(s, s))));
    }
    for (; i < n; ++i) dst[i] += double(src[i]);
}

void VecSwap(float* a, float* b, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 x = _mm_loadu_ps(a + i + h);
            _mm_storeu_ps(a + i + h, _mm_loadu_ps(b + i + h));
            _mm_storeu_ps(b + i + h, x);
        }
    for (; i < n; ++i)
    {
        const float x = a[i];
        a[i] = b[i];
        b[i] = x;
    }
}

void VecMultiplyGeometric(float* dst, const float* src, int32_t n, double ratio)
{
    double r = 1.0;
    for (int32_t i = 0; i < n; ++i)
    {
        dst[i] = float(double(src[i]) * r);
        r *= ratio;
    }
}
}  // namespace YSimdSse2
