// Elementwise arithmetic and mix kernels, plain scalar form (every element alike, so any later
// vector form gives the same values).
#include "simd/YSimdArithmeticKernels.h"

namespace YSimdSse2
{
void VecClamp(float* dst, const float* src, int32_t n, float low, float high)
{
    for (int32_t i = 0; i < n; ++i)
    {
        // The order of the vector minimum and maximum: a NaN sample yields the bound.
        const float x = src[i];
        const float upper = x < high ? x : high;
        dst[i] = upper > low ? upper : low;
    }
}

void VecAddScaled(float* dst, const float* src, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i) dst[i] += src[i] * k;
}

void VecScaleToTwo(float* dst0, float* dst1, const float* src, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = src[i] * k;
        dst0[i] = v;
        dst1[i] = v;
    }
}

void VecAddScaledToTwo(float* dst0, float* dst1, const float* src, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = src[i] * k;
        dst0[i] += v;
        dst1[i] += v;
    }
}

void VecMultiplyToTwo(float* dst0, float* dst1, const float* a, const float* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = a[i] * b[i];
        dst0[i] = v;
        dst1[i] = v;
    }
}

void VecAddMultipliedToTwo(float* dst0, float* dst1, const float* a, const float* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = a[i] * b[i];
        dst0[i] += v;
        dst1[i] += v;
    }
}

void VecMultiply3Scaled(float* dst, const float* a, const float* b, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = (a[i] * k) * b[i];
}

void VecAddMultiply3Scaled(float* dst, const float* a, const float* b, int32_t n, float k)
{
    for (int32_t i = 0; i < n; ++i) dst[i] += (a[i] * k) * b[i];
}
}  // namespace YSimdSse2
