// Stereo matrix kernels, SSE2 build: groups of 4 samples, then one sample at a time. The pan
// rows are chosen without branches: with pos = max(pan, 0) and neg = min(pan, 0) the matrix is
// LL = (1 - pos) gain, RL = -neg gain, LR = pos gain, RR = (1 + neg) gain, which is the row of
// the pan's sign (only the sign of a zero coefficient can differ).
#include "simd/YSimdStereoKernels.h"

#include "platform/ipp/IppSignal.h"

#include <emmintrin.h>

#include <cmath>

namespace YSimdSse2
{
namespace
{
struct Coefficients
{
    float ll, rl, lr, rr;
};

Coefficients PanCoefficients(float gain, float pan)
{
    const float pos = pan > 0.0f ? pan : 0.0f;
    const float neg = pan < 0.0f ? pan : 0.0f;
    return {(1.0f - pos) * gain, -neg * gain, pos * gain, (1.0f + neg) * gain};
}

float PanLaw(float edge, float pan) { return 1.0f + (edge - 1.0f) * std::fabs(pan); }

// 0.5 / sqrt(0.5 + 0.5 width^2) from the reciprocal-square-root estimate and one Newton step.
float CompensatedHalf(float width)
{
    const float x = 0.5f + 0.5f * width * width;
    const float t = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    const float refined = t * (1.5f - 0.5f * x * t * t);
    return refined * 0.5f;
}

__m128 Abs(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }

void Store(float* out, __m128 v, bool accumulate)
{
    _mm_storeu_ps(out, accumulate ? _mm_add_ps(_mm_loadu_ps(out), v) : v);
}

void StoreOne(float* out, float v, bool accumulate) { *out = accumulate ? *out + v : v; }

// One constant matrix over the block.
void ApplyMatrix(float* outL, float* outR, const float* inL, const float* inR, int32_t n, const Coefficients& c,
                 bool accumulate, const float* gains)
{
    const __m128 ll = _mm_set1_ps(c.ll), rl = _mm_set1_ps(c.rl), lr = _mm_set1_ps(c.lr), rr = _mm_set1_ps(c.rr);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 l = _mm_loadu_ps(inL + i), r = _mm_loadu_ps(inR + i);
        if (gains)
        {
            const __m128 g = _mm_loadu_ps(gains + i);
            l = _mm_mul_ps(l, g);
            r = _mm_mul_ps(r, g);
        }
        const __m128 newL = _mm_add_ps(_mm_mul_ps(l, ll), _mm_mul_ps(r, rl));
        const __m128 newR = _mm_add_ps(_mm_mul_ps(l, lr), _mm_mul_ps(r, rr));
        Store(outL + i, newL, accumulate);
        Store(outR + i, newR, accumulate);
    }
    for (; i < n; ++i)
    {
        float l = inL[i], r = inR[i];
        if (gains) l *= gains[i], r *= gains[i];
        const float newL = l * c.ll + r * c.rl;
        const float newR = l * c.lr + r * c.rr;
        StoreOne(outL + i, newL, accumulate);
        StoreOne(outR + i, newR, accumulate);
    }
}

// Gain, pan and (with a law) edge ramped in single precision: lanes start + j step, advancing by
// 4 steps per group; the tail restarts at start + done * step.
void ApplyPanRamped(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain0,
                    float gainStep, float pan0, float panStep, bool law, float edge0, float edgeStep,
                    bool accumulate, const float* gains)
{
    if (n <= 0) return;
    const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    __m128 g = _mm_add_ps(_mm_set1_ps(gain0), _mm_mul_ps(lanes, _mm_set1_ps(gainStep)));
    __m128 p = _mm_add_ps(_mm_set1_ps(pan0), _mm_mul_ps(lanes, _mm_set1_ps(panStep)));
    __m128 e = _mm_add_ps(_mm_set1_ps(edge0), _mm_mul_ps(lanes, _mm_set1_ps(edgeStep)));
    const __m128 g4 = _mm_set1_ps(4.0f * gainStep), p4 = _mm_set1_ps(4.0f * panStep),
                 e4 = _mm_set1_ps(4.0f * edgeStep);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 pos = _mm_max_ps(p, zero), neg = _mm_min_ps(p, zero);
        __m128 ll = _mm_mul_ps(_mm_sub_ps(one, pos), g);
        __m128 rl = _mm_mul_ps(_mm_sub_ps(zero, neg), g);
        __m128 lr = _mm_mul_ps(pos, g);
        __m128 rr = _mm_mul_ps(_mm_add_ps(one, neg), g);
        if (law)
        {
            const __m128 k = _mm_add_ps(one, _mm_mul_ps(_mm_sub_ps(e, one), Abs(p)));
            ll = _mm_mul_ps(ll, k), rl = _mm_mul_ps(rl, k), lr = _mm_mul_ps(lr, k), rr = _mm_mul_ps(rr, k);
        }
        __m128 l = _mm_loadu_ps(inL + i), r = _mm_loadu_ps(inR + i);
        if (gains)
        {
            const __m128 w = _mm_loadu_ps(gains + i);
            l = _mm_mul_ps(l, w);
            r = _mm_mul_ps(r, w);
        }
        Store(outL + i, _mm_add_ps(_mm_mul_ps(l, ll), _mm_mul_ps(r, rl)), accumulate);
        Store(outR + i, _mm_add_ps(_mm_mul_ps(l, lr), _mm_mul_ps(r, rr)), accumulate);
        g = _mm_add_ps(g, g4), p = _mm_add_ps(p, p4), e = _mm_add_ps(e, e4);
    }
    float gs = gain0 + float(i) * gainStep, ps = pan0 + float(i) * panStep, es = edge0 + float(i) * edgeStep;
    for (; i < n; ++i, gs += gainStep, ps += panStep, es += edgeStep)
    {
        Coefficients c = PanCoefficients(gs, ps);
        if (law)
        {
            const float k = PanLaw(es, ps);
            c = {c.ll * k, c.rl * k, c.lr * k, c.rr * k};
        }
        float l = inL[i], r = inR[i];
        if (gains) l *= gains[i], r *= gains[i];
        StoreOne(outL + i, l * c.ll + r * c.rl, accumulate);
        StoreOne(outR + i, l * c.lr + r * c.rr, accumulate);
    }
}
}  // namespace

void VecLRToMidSide(float* mid, float* side, const float* left, const float* right, int32_t n)
{
    const __m128 half = _mm_set1_ps(0.5f);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
        _mm_storeu_ps(mid + i, _mm_mul_ps(_mm_add_ps(l, r), half));
        _mm_storeu_ps(side + i, _mm_mul_ps(_mm_sub_ps(l, r), half));
    }
    for (; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        mid[i] = (l + r) * 0.5f;
        side[i] = (l - r) * 0.5f;
    }
}

void VecMidSideToLR(float* left, float* right, const float* mid, const float* side, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int32_t h = 0; h < 8; h += 4)
        {
            const __m128 m = _mm_loadu_ps(mid + i + h), s = _mm_loadu_ps(side + i + h);
            _mm_storeu_ps(left + i + h, _mm_add_ps(m, s));
            _mm_storeu_ps(right + i + h, _mm_sub_ps(m, s));
        }
    for (; i < n; ++i)
    {
        const float m = mid[i], s = side[i];
        left[i] = m + s;
        right[i] = m - s;
    }
}

void VecStereoPan(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain, float pan,
                  bool accumulate, const float* gains)
{
    ApplyMatrix(outL, outR, inL, inR, n, PanCoefficients(gain, pan), accumulate, gains);
}

void VecStereoPanRamped(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain0,
                        float gainStep, float pan0, float panStep, bool accumulate, const float* gains)
{
    ApplyPanRamped(outL, outR, inL, inR, n, gain0, gainStep, pan0, panStep, false, 1.0f, 0.0f, accumulate, gains);
}

void VecStereoPanLaw(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain, float pan,
                     float edge, bool accumulate, const float* gains)
{
    const Coefficients c = PanCoefficients(gain, pan);
    const float k = PanLaw(edge, pan);
    ApplyMatrix(outL, outR, inL, inR, n, {c.ll * k, c.rl * k, c.lr * k, c.rr * k}, accumulate, gains);
}

void VecStereoPanLawRamped(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain0,
                           float gainStep, float pan0, float panStep, float edge0, float edgeStep, bool accumulate,
                           const float* gains)
{
    ApplyPanRamped(outL, outR, inL, inR, n, gain0, gainStep, pan0, panStep, true, edge0, edgeStep, accumulate,
                   gains);
}

void VecStereoWidthPan(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float gain,
                       float pan, float width, bool accumulate, const float* gains)
{
    // P times W: each output is one weighted sum of the two inputs.
    const Coefficients p = PanCoefficients(gain, pan);
    const float g = CompensatedHalf(width);
    const float a = (1.0f + width) * g, b = (1.0f - width) * g;
    const Coefficients c = {p.ll * a + p.rl * b, p.ll * b + p.rl * a, p.lr * a + p.rr * b, p.lr * b + p.rr * a};
    ApplyMatrix(outL, outR, inL, inR, n, c, accumulate, gains);
}

void VecStereoWidth(float* outL, float* outR, const float* inL, const float* inR, int32_t n, float width,
                    bool compensate)
{
    if (n <= 0) return;
    if (std::fabs(double(width) - 1.0) < 1e-10)
    {
        if (outL != inL) ippsCopy_32f(inL, outL, n);
        if (outR != inR) ippsCopy_32f(inR, outR, n);
        return;
    }
    const float g = compensate ? CompensatedHalf(width) : 0.5f;
    const float a = (1.0f + width) * g, b = (1.0f - width) * g;
    ApplyMatrix(outL, outR, inL, inR, n, {a, b, b, a}, false, nullptr);
}

void VecStereoWidthRamped(float* outL, float* outR, const float* inL, const float* inR, int32_t n, double width0,
                          double widthStep, bool compensate)
{
    // Per sample the coefficients (1 - w) g and (1 + w) g, rounded to single precision; the four
    // lane widths of a group advance by 4 steps.
    auto coefficients = [compensate](double w, float& near, float& far) {
        if (compensate)
        {
            const float g = float(0.5 / std::sqrt(0.5 + 0.5 * w * w));
            near = float((1.0 + w) * double(g));
            far = float((1.0 - w) * double(g));
        }
        else
        {
            near = float(0.5 + 0.5 * w);
            far = float(0.5 - 0.5 * w);
        }
    };
    int32_t i = 0;
    double lanes[4] = {width0, width0 + widthStep, width0 + 2.0 * widthStep, width0 + 3.0 * widthStep};
    for (; i + 4 <= n; i += 4)
    {
        alignas(16) float nearC[4], farC[4];
        for (int j = 0; j < 4; ++j)
        {
            coefficients(lanes[j], nearC[j], farC[j]);
            lanes[j] += 4.0 * widthStep;
        }
        const __m128 a = _mm_load_ps(nearC), b = _mm_load_ps(farC);
        const __m128 l = _mm_loadu_ps(inL + i), r = _mm_loadu_ps(inR + i);
        _mm_storeu_ps(outL + i, _mm_add_ps(_mm_mul_ps(l, a), _mm_mul_ps(r, b)));
        _mm_storeu_ps(outR + i, _mm_add_ps(_mm_mul_ps(l, b), _mm_mul_ps(r, a)));
    }
    double w = width0 + double(i) * widthStep;
    for (; i < n; ++i, w += widthStep)
    {
        float a, b;
        coefficients(w, a, b);
        const float l = inL[i], r = inR[i];
        outL[i] = l * a + r * b;
        outR[i] = l * b + r * a;
    }
}
}  // namespace YSimdSse2
