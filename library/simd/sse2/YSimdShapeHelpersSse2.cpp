// Generator shape helpers, SSE2 build: the phase warps and the two value shapers that the shape
// kernels call. Arithmetic warps run four lanes in SSE2; the transcendental functions are called
// once per lane in single precision.
#include "simd/YSimdGeneratorShapeKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace YSimdSse2
{
namespace
{
constexpr float kTwoPiSingle = 6.2831855f;
constexpr float kLog2Of20 = 4.321928f;

// The parameters of samples k .. k + 3 (relative to index).
inline __m128 ShapeParams4(const float* param, int32_t index, int32_t shift, int32_t k)
{
    if (shift == 0) return _mm_loadu_ps(param + index + k);
    const int32_t i = index + k;
    return _mm_setr_ps(param[i >> shift], param[(i + 1) >> shift], param[(i + 2) >> shift], param[(i + 3) >> shift]);
}
inline float ShapeParam1(const float* param, int32_t index, int32_t shift, int32_t k) { return param[(index + k) >> shift]; }

// a / b with the reciprocal estimate and one correction step of the quotient.
inline __m128 ShapeDivide4(__m128 a, __m128 b)
{
    const __m128 r = _mm_rcp_ps(b);
    const __m128 q = _mm_mul_ps(a, r);
    return _mm_add_ps(q, _mm_mul_ps(r, _mm_sub_ps(a, _mm_mul_ps(b, q))));
}
inline __m128 ShapeSelect4(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline __m128 ShapeAbs4(__m128 x) { return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }

// The common loop: four(k, params) for groups, one(k, p) for the rest.
template <class Four, class One>
void ShapeLoop(const float* param, int32_t index, int32_t shift, int32_t count, Four four, One one)
{
    shift &= 31;
    int32_t k = 0;
    for (; k < count - 3; k += 4) four(k, ShapeParams4(param, index, shift, k));
    for (; k < count; ++k) one(k, ShapeParam1(param, index, shift, k));
}

// Per lane with a scalar formula (the transcendental warps).
template <class F>
void ShapeLanes(float* out, const float* in, __m128 p, F f)
{
    alignas(16) float pv[4];
    _mm_store_ps(pv, p);
    for (int32_t j = 0; j < 4; ++j) out[j] = f(in[j], pv[j]);
}

void SplitWarp(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count,
               bool triangle)
{
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    ShapeLoop(
        param, index, shift, count,
        [&](int32_t k, __m128 p) {
            __m128 x = _mm_loadu_ps(phase + k);
            if (triangle) x = ShapeAbs4(_mm_sub_ps(_mm_mul_ps(two, x), one));
            const __m128 c = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.98f), p), _mm_set1_ps(0.01f));
            const __m128 low = _mm_mul_ps(half, ShapeDivide4(x, c));
            const __m128 high = _mm_add_ps(half, _mm_mul_ps(half, ShapeDivide4(_mm_sub_ps(x, c), _mm_sub_ps(one, c))));
            _mm_storeu_ps(out + k, ShapeSelect4(_mm_cmple_ps(x, c), low, high));
        },
        [&](int32_t k, float p) {
            float x = phase[k];
            if (triangle) x = std::fabs(2.0f * x - 1.0f);
            const float c = 0.98f * p + 0.01f;
            out[k] = x <= c ? 0.5f * x / c : 0.5f + 0.5f * (x - c) / (0.99f - 0.98f * p);
        });
}

float CurveValue(float x, float p, bool limit)
{
    if (p >= 0.5f)
    {
        const float v = std::pow(x, std::exp2(6.0f * p - 3.0f));
        return limit ? std::min(v, 1.0f) : v;
    }
    return std::max(1.0f - std::pow(1.0f - x, std::exp2(3.0f - 6.0f * p)), 0.0f);
}

void CurveWarp(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count,
               bool triangle)
{
    auto one = [&](float x, float p) {
        if (triangle) x = std::fabs(2.0f * x - 1.0f);
        return CurveValue(x, p, triangle);
    };
    ShapeLoop(
        param, index, shift, count, [&](int32_t k, __m128 p) { ShapeLanes(out + k, phase + k, p, one); },
        [&](int32_t k, float p) { out[k] = one(phase[k], p); });
}

float TensionValue(float x, float p)
{
    const float e = std::exp(8.0f * p - 4.0f);
    if (x <= 0.5f) return 0.5f * std::pow(2.0f * x, e);
    return std::min(1.0f - 0.5f * std::pow(2.0f - 2.0f * x, e), 1.0f);
}

float RingSineFactor(float x, float p) { return std::sin(x * kTwoPiSingle * (15.0f * p + 1.0f)); }

float PowerValue(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }
}  // namespace

void PhaseWarpSplit(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    SplitWarp(out, phase, param, index, shift, count, false);
}

void PhaseWarpSplitTriangle(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                            int32_t count)
{
    SplitWarp(out, phase, param, index, shift, count, true);
}

void PhaseWarpCurve(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    CurveWarp(out, phase, param, index, shift, count, false);
}

void PhaseWarpCurveTriangle(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                            int32_t count)
{
    CurveWarp(out, phase, param, index, shift, count, true);
}

void PhaseWarpTension(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                      int32_t count)
{
    ShapeLoop(
        param, index, shift, count, [&](int32_t k, __m128 p) { ShapeLanes(out + k, phase + k, p, TensionValue); },
        [&](int32_t k, float p) { out[k] = TensionValue(phase[k], p); });
}

void PhaseWarpOffset(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    ShapeLoop(
        param, index, shift, count,
        [&](int32_t k, __m128 p) { _mm_storeu_ps(out + k, _mm_add_ps(_mm_loadu_ps(phase + k), p)); },
        [&](int32_t k, float p) { out[k] = phase[k] + p; });
}

void PhaseWarpSteps(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    ShapeLoop(
        param, index, shift, count,
        [&](int32_t k, __m128 p) {
            const __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(100.0f), _mm_mul_ps(p, p)), _mm_set1_ps(2.0f));
            alignas(16) float v[4];
            _mm_store_ps(v, _mm_mul_ps(_mm_loadu_ps(phase + k), s));
            for (float& f : v) f = std::floor(f);
            _mm_storeu_ps(out + k, ShapeDivide4(_mm_load_ps(v), s));
        },
        [&](int32_t k, float p) {
            const float s = 100.0f * p * p + 2.0f;
            out[k] = std::floor(phase[k] * s) / s;
        });
}

void ShapeRingSine(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    ShapeLoop(
        param, index, shift, count,
        [&](int32_t k, __m128 p) {
            alignas(16) float f[4];
            ShapeLanes(f, phase + k, p, RingSineFactor);
            _mm_storeu_ps(out + k, _mm_mul_ps(_mm_loadu_ps(out + k), _mm_load_ps(f)));
        },
        [&](int32_t k, float p) { out[k] *= RingSineFactor(phase[k], p); });
}

void ShapePowerCurve(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count)
{
    (void)phase;
    ShapeLoop(
        param, index, shift, count,
        [&](int32_t k, __m128 p) {
            const __m128 z = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), p), _mm_set1_ps(1.0f)),
                                        _mm_set1_ps(kLog2Of20));
            alignas(16) float e[4];
            _mm_store_ps(e, z);
            for (int32_t j = 0; j < 4; ++j) out[k + j] = PowerValue(out[k + j], std::exp2(e[j]));
        },
        [&](int32_t k, float p) { out[k] = PowerValue(out[k], std::exp2(8.643856f * p - kLog2Of20)); });
}
}  // namespace YSimdSse2
