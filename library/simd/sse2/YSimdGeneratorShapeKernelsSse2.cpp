// Generator shape kernels, SSE2 build. Each kernel is warp (into dst), read (dst = T(dst) in
// place) and post; the shared warps are the shape helpers (YSimdShapeHelpersSse2.cpp), the rest
// are written here as plain loops over the samples. The combining kernels keep their second and
// third readings in two stack arrays of 256 floats and run chunk by chunk, the parameter index
// counted from the call's first sample.
#include "simd/YSimdGeneratorShapeKernels.h"
#include "simd/YSimdWavetableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace YSimdSse2
{
namespace
{
constexpr int32_t kShapeChunk = 256;
constexpr double kShapeTwoPi = 6.283185307179586;

struct ShapeCall
{
    const float* table;
    float* dst;
    const float* phase;
    const float* param;
    int32_t shift;
    int32_t n;
    bool cubic;

    float P(int32_t i) const { return param[i >> shift]; }
    // dst[0..count) = T(src[0..count)); src may be dst.
    void Read(float* out, const float* src, int32_t count) const
    {
        if (cubic)
            WavetableReadCubic(table, out, src, count);
        else
            WavetableReadLinear(table, out, src, count);
    }
};

ShapeCall MakeCall(const float* const* table, float* dst, const float* phase, const float* param, int32_t shift,
                   int32_t n, bool cubic)
{
    return ShapeCall{*table, dst, phase, param, shift & 31, n, cubic};
}

using ShapeHelper = void (*)(float*, const float*, const float*, int32_t, int32_t, int32_t);

// A helper warp, then the read.
void WarpAndRead(const ShapeCall& c, ShapeHelper warp)
{
    if (c.n <= 0) return;
    warp(c.dst, c.phase, c.param, 0, c.shift, c.n);
    c.Read(c.dst, c.dst, c.n);
}

// An inline warp w(ph, p), then the read.
template <class Warp>
void WarpInline(const ShapeCall& c, Warp warp)
{
    if (c.n <= 0) return;
    for (int32_t i = 0; i < c.n; ++i) c.dst[i] = warp(c.phase[i], c.P(i));
    c.Read(c.dst, c.dst, c.n);
}

// The plain reading, then post(v, ph, p) per sample.
template <class Post>
void ReadThenPost(const ShapeCall& c, Post post)
{
    if (c.n <= 0) return;
    c.Read(c.dst, c.phase, c.n);
    for (int32_t i = 0; i < c.n; ++i) c.dst[i] = post(c.dst[i], c.phase[i], c.P(i));
}

float MultiplyWarp(float ph, float p) { return ph * (1.0f + 15.0f * p); }
float AccelerateWarp(float ph, float p) { return ph + 15.0f * p * ph * ph; }

// Both ends of the period fade in and out over a quarter period.
float Fade(float ph)
{
    if (ph < 0.25f) return float(0.5 - 0.5 * std::cos(2.0 * kShapeTwoPi * ph));
    if (ph > 0.75f) return float(0.5 - 0.5 * std::cos(2.0 * kShapeTwoPi * ph - kShapeTwoPi));
    return 1.0f;
}
float Window(float ph) { return float(0.5 - 0.5 * std::cos(kShapeTwoPi * ph)); }

template <class Warp, class Gain>
void WarpReadGain(const ShapeCall& c, Warp warp, Gain gain)
{
    WarpInline(c, warp);
    for (int32_t i = 0; i < c.n; ++i) c.dst[i] *= gain(c.phase[i]);
}

float Reversed(float ph) { return std::max(1.0f - ph, 0.0f); }
float Folded(float v) { return std::clamp(0.5f * v + 0.5f, 0.0f, 1.0f); }

// Two readings per chunk: A = T(ph) into dst, B = T(second(ph)) into a stack array (second fills
// the array from the chunk's phases, parameters counted from `start`); then dst = mix(A, B, p).
template <class Second, class Mix>
void TwoReadings(const ShapeCall& c, Second second, Mix mix)
{
    float b[kShapeChunk];
    for (int32_t start = 0; start < c.n; start += kShapeChunk)
    {
        const int32_t m = std::min(kShapeChunk, c.n - start);
        float* a = c.dst + start;
        c.Read(a, c.phase + start, m);
        second(b, c.phase + start, start, m);
        c.Read(b, b, m);
        for (int32_t i = 0; i < m; ++i) a[i] = mix(a[i], b[i], c.P(start + i));
    }
}

void ReverseInto(float* b, const float* ph, int32_t, int32_t m)
{
    for (int32_t i = 0; i < m; ++i) b[i] = Reversed(ph[i]);
}

// A = T(ph) over the whole call, then per chunk B = T(fold(A)) (and C = T(fold(B)) when twice):
// dst = A + (last - A) p.
void SelfShape(const ShapeCall& c, bool twice)
{
    if (c.n <= 0) return;
    c.Read(c.dst, c.phase, c.n);
    float b[kShapeChunk], w[kShapeChunk];
    for (int32_t start = 0; start < c.n; start += kShapeChunk)
    {
        const int32_t m = std::min(kShapeChunk, c.n - start);
        float* a = c.dst + start;
        for (int32_t i = 0; i < m; ++i) w[i] = Folded(a[i]);
        c.Read(b, w, m);
        if (twice)
        {
            for (int32_t i = 0; i < m; ++i) w[i] = Folded(b[i]);
            c.Read(b, w, m);
        }
        for (int32_t i = 0; i < m; ++i) a[i] += (b[i] - a[i]) * c.P(start + i);
    }
}

// A = T(ph), then w = (clamp(A, -1, 1) + 1) depth(p) read again, once or twice.
void SelfModulate(const ShapeCall& c, float scale, bool twice)
{
    if (c.n <= 0) return;
    c.Read(c.dst, c.phase, c.n);
    for (int32_t pass = 0; pass < (twice ? 2 : 1); ++pass)
    {
        for (int32_t i = 0; i < c.n; ++i)
        {
            const float p = c.P(i);
            c.dst[i] = (std::clamp(c.dst[i], -1.0f, 1.0f) + 1.0f) * (scale * p * p + 0.5f);
        }
        c.Read(c.dst, c.dst, c.n);
    }
}
}  // namespace

#define Y_SHAPE_KERNEL(name)                                                                                   \
    void name(const float* const* table, float* dst, const float* phase, const float* param, int32_t shift, \
              int32_t n, bool cubic)
#define Y_SHAPE_CALL MakeCall(table, dst, phase, param, shift, n, cubic)

Y_SHAPE_KERNEL(VecShapeSkew) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpSplit); }
Y_SHAPE_KERNEL(VecShapeBend) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpCurve); }
Y_SHAPE_KERNEL(VecShapeSqueeze)
{
    WarpInline(Y_SHAPE_CALL, [](float ph, float p) {
        const float c = 0.99f * p + 0.01f;
        return ph <= c ? ph / c : 0.0f;
    });
}
Y_SHAPE_KERNEL(VecShapeMultiply) { WarpInline(Y_SHAPE_CALL, MultiplyWarp); }
Y_SHAPE_KERNEL(VecShapeMultiplyFaded) { WarpReadGain(Y_SHAPE_CALL, MultiplyWarp, Fade); }
Y_SHAPE_KERNEL(VecShapeMultiplyWindowed) { WarpReadGain(Y_SHAPE_CALL, MultiplyWarp, Window); }
Y_SHAPE_KERNEL(VecShapeSineRing)
{
    if (n <= 0) return;
    const ShapeCall c = Y_SHAPE_CALL;
    c.Read(dst, phase, n);
    ShapeRingSine(dst, phase, param, 0, c.shift, n);
}
Y_SHAPE_KERNEL(VecShapeAccelerate) { WarpInline(Y_SHAPE_CALL, AccelerateWarp); }
Y_SHAPE_KERNEL(VecShapeAccelerateFaded) { WarpReadGain(Y_SHAPE_CALL, AccelerateWarp, Fade); }
Y_SHAPE_KERNEL(VecShapeAccelerateWindowed) { WarpReadGain(Y_SHAPE_CALL, AccelerateWarp, Window); }
Y_SHAPE_KERNEL(VecShapeSCurve) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpTension); }
Y_SHAPE_KERNEL(VecShapePhaseShift) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpOffset); }
Y_SHAPE_KERNEL(VecShapeFullSkew)
{
    WarpInline(Y_SHAPE_CALL, [](float ph, float p) {
        const float c = 0.98f * p + 0.01f;
        return ph < c ? ph / c : 1.0f + (ph - 1.0f) / (1.0f - c);
    });
}
Y_SHAPE_KERNEL(VecShapeMirrorSkew) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpSplitTriangle); }
Y_SHAPE_KERNEL(VecShapeMirrorBend) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpCurveTriangle); }
Y_SHAPE_KERNEL(VecShapeMirrorAfter)
{
    WarpInline(Y_SHAPE_CALL, [](float ph, float p) { return ph < p ? ph : Reversed(ph); });
}
Y_SHAPE_KERNEL(VecShapeMorphReverse)
{
    TwoReadings(Y_SHAPE_CALL, ReverseInto, [](float a, float b, float p) { return a + (b - a) * p; });
}
Y_SHAPE_KERNEL(VecShapeInvertAfter)
{
    // The sign bit flips, so a zero becomes a negative zero.
    ReadThenPost(Y_SHAPE_CALL, [](float v, float ph, float p) { return p >= ph ? v : -v; });
}
Y_SHAPE_KERNEL(VecShapeFlipAbove)
{
    ReadThenPost(Y_SHAPE_CALL, [](float v, float, float p) { return v < 2.0f * p - 1.0f ? v : 2.0f * p - v; });
}
Y_SHAPE_KERNEL(VecShapeFloor)
{
    ReadThenPost(Y_SHAPE_CALL, [](float v, float, float p) { return std::max(v, 2.0f * p - 1.0f); });
}
Y_SHAPE_KERNEL(VecShapeGate)
{
    ReadThenPost(Y_SHAPE_CALL, [](float v, float, float p) { return p <= std::fabs(v) ? v : 0.0f; });
}
Y_SHAPE_KERNEL(VecShapePowerAmplitude)
{
    if (n <= 0) return;
    const ShapeCall c = Y_SHAPE_CALL;
    c.Read(dst, phase, n);
    ShapePowerCurve(dst, phase, param, 0, c.shift, n);
}
Y_SHAPE_KERNEL(VecShapeSteps) { WarpAndRead(Y_SHAPE_CALL, PhaseWarpSteps); }
Y_SHAPE_KERNEL(VecShapeRingShifted)
{
    const ShapeCall c = Y_SHAPE_CALL;
    TwoReadings(
        c, [&](float* b, const float* ph, int32_t start, int32_t m) { PhaseWarpOffset(b, ph, param, start, c.shift, m); },
        [](float a, float b, float) { return a * b; });
}
Y_SHAPE_KERNEL(VecShapeRingReverse)
{
    TwoReadings(Y_SHAPE_CALL, ReverseInto, [](float a, float b, float p) { return a + (a * b - a) * p; });
}
Y_SHAPE_KERNEL(VecShapeSelfShape) { SelfShape(Y_SHAPE_CALL, false); }
Y_SHAPE_KERNEL(VecShapeSelfShapeTwice) { SelfShape(Y_SHAPE_CALL, true); }
Y_SHAPE_KERNEL(VecShapeSelfModulate) { SelfModulate(Y_SHAPE_CALL, 8.0f, false); }
Y_SHAPE_KERNEL(VecShapeSelfModulateTwice) { SelfModulate(Y_SHAPE_CALL, 2.0f, true); }

#undef Y_SHAPE_CALL
#undef Y_SHAPE_KERNEL
}  // namespace YSimdSse2
