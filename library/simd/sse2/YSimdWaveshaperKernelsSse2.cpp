// The waveshaper routines, SSE2-level build: groups of four lanes that compute both sides of
// every branch and select, then single samples with branches.
#include "simd/YSimdWaveshaperKernels.h"

#include <emmintrin.h>

#include <cmath>

namespace YSimdSse2
{
namespace
{
// ---- curve cores K(u), t = u IS ----

// a / b by the reciprocal estimate refined by one Newton step, four lanes.
inline void DivideEstimate(const float* a, const float* b, float* q)
{
    const __m128 va = _mm_loadu_ps(a), vb = _mm_loadu_ps(b);
    const __m128 r = _mm_rcp_ps(vb);
    const __m128 first = _mm_mul_ps(va, r);
    _mm_storeu_ps(q, _mm_add_ps(first, _mm_mul_ps(r, _mm_sub_ps(va, _mm_mul_ps(vb, first)))));
}

// Curves whose four lanes are four single calls.
template <class Core>
struct LaneByLane
{
    static void Lanes(const float* u, float* k, float is, float cs)
    {
        for (int j = 0; j < 4; ++j)
            k[j] = Core::One(u[j], is, cs);
    }
};

struct Soft1 : LaneByLane<Soft1>
{
    static float One(float u, float is, float cs) { return std::sin(u * is) * cs; }
};
struct Soft2 : LaneByLane<Soft2>
{
    static float One(float u, float is, float cs)
    {
        const float t = u * is;
        return (t - 0.15f * t * t - 0.15f * t * t * t) * cs;
    }
};
struct Soft3 : LaneByLane<Soft3>
{
    static float One(float u, float is, float cs)
    {
        const float t = u * is - 1.0f;
        return (1.0f - t * t) * cs;
    }
};
struct Soft4
{
    static float One(float u, float is, float) { const float t = u * is; return u / (1.0f + t * t); }
    static void Lanes(const float* u, float* k, float is, float)
    {
        float b[4];
        for (int j = 0; j < 4; ++j)
        {
            const float t = u[j] * is;
            b[j] = 1.0f + t * t;
        }
        DivideEstimate(u, b, k);
    }
};
struct Clip1 : LaneByLane<Clip1>
{
    static float One(float u, float is, float cs) { return std::tanh(u * is) * cs; }
};
struct Clip2
{
    static float One(float u, float is, float cs)
    {
        const float t = u * is;
        return t * (t * t + 27.0f) / (9.0f * t * t + 27.0f) * cs;
    }
    static void Lanes(const float* u, float* k, float is, float cs)
    {
        float a[4], b[4];
        for (int j = 0; j < 4; ++j)
        {
            const float t = u[j] * is;
            a[j] = t * (t * t + 27.0f);
            b[j] = 9.0f * t * t + 27.0f;
        }
        DivideEstimate(a, b, k);
        for (int j = 0; j < 4; ++j)
            k[j] *= cs;
    }
};
struct Clip3 : LaneByLane<Clip3>
{
    static float One(float u, float is, float cs) { return std::atan(u * is) * cs; }
};

// The triangle that folds z >= 0 back into 0..1. Floats from 2^24 on are even integers.
inline float Fold(float z)
{
    if (!(z < 16777216.0f))
        return 0.0f;
    const int32_t n = int32_t(z);
    const float f = z - float(n);
    return (n & 1) != 0 ? 1.0f - f : f;
}

enum Variant
{
    kPlain = 0,
    kFold = 1,
    kKnee = 2,
    kKneeFold = 3,
};

struct Fields
{
    float mix, knee, even, os, sl, is, cs, fs;
    bool analog;
    explicit Fields(const YWaveshaperCurve* w)
        : mix(w->Mix), knee(w->Knee), even(w->Even), os(w->OutputScale), sl(w->SaturationValue),
          is(w->InputScale), cs(w->CurveScale), fs(w->FoldScale), analog(double(w->Even) > 1e-8)
    {
    }
};

// Four lanes: both sides of every branch, then a select.
template <class Curve, int V>
inline void TransferLanes(const float* a, float* v, const Fields& f)
{
    float u[4], k[4];
    if constexpr (V == kPlain)
    {
        Curve::Lanes(a, k, f.is, f.cs);
        for (int j = 0; j < 4; ++j)
            v[j] = a[j] < 1.0f ? k[j] * f.os : f.sl;
    }
    else if constexpr (V == kFold)
    {
        for (int j = 0; j < 4; ++j)
            u[j] = Fold(a[j]);
        Curve::Lanes(u, k, f.is, f.cs);
        for (int j = 0; j < 4; ++j)
            v[j] = k[j] * f.os;
    }
    else if constexpr (V == kKnee)
    {
        for (int j = 0; j < 4; ++j)
            u[j] = a[j] - f.knee;
        Curve::Lanes(u, k, f.is, f.cs);
        for (int j = 0; j < 4; ++j)
            v[j] = a[j] < f.knee ? a[j] * f.os : a[j] < 1.0f ? (k[j] + f.knee) * f.os : f.sl;
    }
    else
    {
        for (int j = 0; j < 4; ++j)
            u[j] = Fold((a[j] - f.knee) * f.fs) * (1.0f - f.knee);
        Curve::Lanes(u, k, f.is, f.cs);
        for (int j = 0; j < 4; ++j)
            v[j] = a[j] < f.knee ? a[j] * f.os : (k[j] + f.knee) * f.os;
    }
}

// One sample with branches.
template <class Curve, int V>
inline float TransferOne(float a, const Fields& f)
{
    if constexpr (V == kPlain)
        return a < 1.0f ? Curve::One(a, f.is, f.cs) * f.os : f.sl;
    else if constexpr (V == kFold)
        return Curve::One(a > 1.0f ? Fold(a) : a, f.is, f.cs) * f.os;
    else if constexpr (V == kKnee)
    {
        if (a < f.knee)
            return a * f.os;
        return a < 1.0f ? (Curve::One(a - f.knee, f.is, f.cs) + f.knee) * f.os : f.sl;
    }
    else
    {
        if (a < f.knee)
            return a * f.os;
        if (a <= 1.0f)
            return (Curve::One(a - f.knee, f.is, f.cs) + f.knee) * f.os;
        return (Curve::One(Fold((a - f.knee) * f.fs) * (1.0f - f.knee), f.is, f.cs) + f.knee) * f.os;
    }
}

template <bool Analog>
inline float MixLane(float x, float y, const Fields& f)
{
    if constexpr (Analog)
    {
        const float m = std::fmin(std::fabs(y - x), std::fabs(y));
        return x * (1.0f - f.mix) + (y + f.even * m * m) * f.mix;
    }
    else
        return x * (1.0f - f.mix) + y * f.mix;
}

template <class Curve, int V, bool Analog>
void ShapeBlock(const Fields& f, const float* in, float* out, int32_t count)
{
    int32_t k = 0;
    for (; k < count - 3; k += 4)
    {
        float x[4], a[4], v[4];
        for (int j = 0; j < 4; ++j)
        {
            x[j] = in[k + j];
            a[j] = std::fabs(x[j]);
        }
        TransferLanes<Curve, V>(a, v, f);
        for (int j = 0; j < 4; ++j)
            out[k + j] = MixLane<Analog>(x[j], x[j] < 0.0f ? -v[j] : v[j], f);
    }
    for (; k < count; ++k)
    {
        const float x = in[k];
        const float v = TransferOne<Curve, V>(std::fabs(x), f);
        const float y = x < 0.0f ? -v : v;
        if constexpr (Analog)
        {
            const float m = std::fmin(std::fabs(y - x), std::fabs(y));
            out[k] = x + (y - x + f.even * m * m) * f.mix;
        }
        else
            out[k] = x + (y - x) * f.mix;
    }
}

template <class Curve, int V>
void Shape(const YWaveshaperCurve* w, YShaperChannelState*, const float* in, float* out, int32_t count)
{
    if (count <= 0)
        return;
    const Fields f(w);
    if (f.analog)
        ShapeBlock<Curve, V, true>(f, in, out, count);
    else
        ShapeBlock<Curve, V, false>(f, in, out, count);
}

// ---- antiderivatives: k0, F inside full scale, and the line |b| s + c beyond ----

struct Soft1Integral
{
    static constexpr double k = 1.5707963267948966, s = 1.0, c = -0.57079632679489656;
    static double F(double b) { return 1.0 - std::cos(b); }
};
struct Soft2Integral
{
    static constexpr double k = 1.1941918983186133, s = 0.72482321771191827, c = -0.31394781631824953;
    static double F(double b) { return b * b * ((b * b * -0.0375 + 0.5) + std::fabs(b) * -0.05); }
};
struct Soft3Integral
{
    static constexpr double k = 1.0, s = 1.0, c = -0.33333333333333326;
    static double F(double b) { return b * b + std::fabs(b) * -0.33333333333333331 * b * b; }
};
struct Soft4Integral
{
    static constexpr double k = 1.0, s = 0.5, c = -0.15342640972002736;
    static double F(double b) { return 0.5 * std::log(b * b + 1.0); }
};
struct Clip1Integral
{
    static constexpr double k = 3.1415926535897931, s = 0.99627207622074998, c = -0.67956986137361275;
    static double F(double b) { return std::log(std::cosh(std::fabs(b))); }
};
struct Clip2Integral
{
    static constexpr double k = 3.0, s = 1.0, c = -0.65160751883437396;
    static double F(double b)
    {
        return b * b * 0.055555555555555552 + std::log(9.0 * b * b + 27.0) * 1.3333333333333333 - 4.3944491550000002;
    }
};
struct Clip3Integral
{
    static constexpr double k = 6.2831853071795862, s = 1.4129651365067377, c = -1.8503844667068492;
    static double F(double b) { return std::fabs(b) * std::atan(std::fabs(b)) - 0.5 * std::log(b * b + 1.0); }
};

template <class I>
void ShapeAntialiased(const YWaveshaperCurve* w, YShaperChannelState* state, const float* in, float* out,
                      int32_t count)
{
    double lastArgument = state->previousInput;
    double lastIntegral = state->previousIntegral;
    double lastSlope = state->previousOutput;
    const float mix = w->Mix, even = w->Even, os = w->OutputScale;
    for (int32_t i = 0; i < count; ++i)
    {
        const float u = in[i];
        const double x = double(u) * I::k;
        const double F = std::fabs(u) > 1.0f ? std::fabs(x) * I::s + I::c : I::F(x);
        const double delta = x - lastArgument;
        const double q = std::fabs(delta) > 1e-10 ? (F - lastIntegral) / delta : lastSlope;
        lastArgument = x;
        lastIntegral = F;
        lastSlope = q;
        const float y = float(q) * os;
        const float m = std::fmin(std::fabs(y), std::fabs(y - u));
        out[i] = u + (y - u + even * m * m) * mix;
    }
    state->previousInput = lastArgument;
    state->previousIntegral = lastIntegral;
    state->previousOutput = lastSlope;
}

// Per curve group: the anti-aliased routine, then plain, fold, knee, knee and fold.
template <class Curve, class Integral>
constexpr YShaperKernel kGroup[5] = {
    &ShapeAntialiased<Integral>, &Shape<Curve, kPlain>, &Shape<Curve, kFold>, &Shape<Curve, kKnee>,
    &Shape<Curve, kKneeFold>,
};

const YShaperKernel* const kRoutineSet[7] = {
    kGroup<Soft1, Soft1Integral>, kGroup<Soft2, Soft2Integral>, kGroup<Soft3, Soft3Integral>,
    kGroup<Soft4, Soft4Integral>, kGroup<Clip1, Clip1Integral>, kGroup<Clip2, Clip2Integral>,
    kGroup<Clip3, Clip3Integral>,
};

// Curve type to group: "Folder 1" runs the Soft 2 curve, "Folder 2" the Clip 3 curve.
constexpr int32_t kGroupOfType[9] = {0, 1, 2, 3, 4, 5, 6, 1, 6};
}  // namespace

YShaperKernel GetShaperKernel(bool antialiased, bool knee, bool fold, int32_t type)
{
    if (type < 0 || type > 8)
        return nullptr;
    const YShaperKernel* group = kRoutineSet[kGroupOfType[type]];
    return antialiased ? group[0] : group[1 + (knee ? 2 : 0) + (fold ? 1 : 0)];
}
}  // namespace YSimdSse2
