// SSE2-level builds of the envelope segment kernels.
//
// Each kind is a small struct with the formula once for a vector and once for a single element;
// the loop templates below run the vector form over groups and the single form over the rest.
// Both forms do the same operations in the same order, so a value does not depend on whether it
// fell into a group. Ramp positions are x0 + i dx, each formed directly in double.
#include "simd/YSimdDoubleKernels.h"
#include "simd/YSimdSegmentKernels.h"

#include <emmintrin.h>

#include <cmath>

namespace YSimdSse2
{
namespace
{
// ---- positions -----------------------------------------------------------------------------

inline __m128d RampPair(double x0, double dx, int32_t i)
{
    return _mm_add_pd(_mm_set1_pd(x0), _mm_mul_pd(_mm_set_pd(double(i + 1), double(i)), _mm_set1_pd(dx)));
}
inline double RampAt(double x0, double dx, int32_t i) { return x0 + double(i) * dx; }

// Four float positions of a ramp: formed in double, rounded to float.
inline __m128 RampQuadFloat(double x0, double dx, int32_t i)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(RampPair(x0, dx, i)), _mm_cvtpd_ps(RampPair(x0, dx, i + 2)));
}

inline __m128 Pack(__m128d lo, __m128d hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }

// ---- kinds computed in double --------------------------------------------------------------

struct Linear
{
    static __m128d V(const double* r, __m128d x) { return _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(r[2])), _mm_set1_pd(r[1])); }
    static double S(const double* r, double x) { return x * r[2] + r[1]; }
};

// Polynomials keep their coefficients in absolute X, which for a short segment far from 0 are
// large and cancel: in float that would cost whole percents of the segment's height, so even the
// float forms compute them in double.
struct Quadratic
{
    static __m128d V(const double* r, __m128d x)
    {
        return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[0]), x), _mm_set1_pd(r[1])), x),
                          _mm_set1_pd(r[2]));
    }
    static double S(const double* r, double x) { return (r[0] * x + r[1]) * x + r[2]; }
};

struct SqrtQuadratic
{
    static __m128d V(const double* r, __m128d x)
    {
        const __m128d arg = _mm_max_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[7]), x), _mm_set1_pd(r[6])), _mm_setzero_pd());
        const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_sqrt_pd(arg), _mm_set1_pd(r[8])), _mm_set1_pd(r[5]));
        return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[0]), t), _mm_set1_pd(r[1])), t),
                          _mm_set1_pd(r[2]));
    }
    static double S(const double* r, double x)
    {
        const __m128d v = V(r, _mm_set1_pd(x));
        return _mm_cvtsd_f64(v);
    }
};

struct Cubic
{
    static __m128d V(const double* r, __m128d x)
    {
        __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[0]), x), _mm_set1_pd(r[1]));
        y = _mm_add_pd(_mm_mul_pd(y, x), _mm_set1_pd(r[2]));
        return _mm_add_pd(_mm_mul_pd(y, x), _mm_set1_pd(r[3]));
    }
    static double S(const double* r, double x) { return ((r[0] * x + r[1]) * x + r[2]) * x + r[3]; }
};

struct Quartic
{
    static __m128d V(const double* r, __m128d x)
    {
        const __m128d u = _mm_add_pd(x, _mm_set1_pd(r[0]));
        const __m128d u2 = _mm_mul_pd(u, u);
        const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[4]), u), _mm_set1_pd(r[5]));
        const __m128d mid = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[2]), u), _mm_set1_pd(r[3]));
        return _mm_add_pd(low, _mm_mul_pd(u2, _mm_add_pd(mid, _mm_mul_pd(u2, _mm_set1_pd(r[1])))));
    }
    static double S(const double* r, double x)
    {
        const double u = x + r[0];
        const double u2 = u * u;
        return (r[4] * u + r[5]) + u2 * ((r[2] * u + r[3]) + u2 * r[1]);
    }
};

struct QuarticSplit
{
    static double S(const double* r, double x) { return x >= r[12] ? Quartic::S(r + 6, x) : Quartic::S(r, x); }
    static __m128d V(const double* r, __m128d x)
    {
        const __m128d second = _mm_cmpge_pd(x, _mm_set1_pd(r[12]));
        return _mm_or_pd(_mm_and_pd(second, Quartic::V(r + 6, x)), _mm_andnot_pd(second, Quartic::V(r, x)));
    }
};

inline double PowerValue(const double* r, double x)
{
    const double v = (x + r[0]) * r[1];
    const double inner = 1.0 - std::pow(v, r[4]);
    return (1.0 - std::pow(inner > 0.0 ? inner : 0.0, r[5])) * r[3] + r[2];
}

struct PowerSplit
{
    static double S(const double* r, double x) { return x < r[12] ? PowerValue(r, x) : PowerValue(r + 6, x); }
};

// ---- loops over kinds computed in double ---------------------------------------------------

template <class K>
void MapDoubleVectorised(const double* r, double* dst, const double* x, int32_t n)
{
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(dst + i, K::V(r, _mm_loadu_pd(x + i)));
    for (; i < n; ++i) dst[i] = K::S(r, x[i]);
}

template <class K>
void RampDoubleVectorised(const double* r, double* dst, double x0, double dx, int32_t n)
{
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(dst + i, K::V(r, RampPair(x0, dx, i)));
    for (; i < n; ++i) dst[i] = K::S(r, RampAt(x0, dx, i));
}

// Float output, double arithmetic: positions widened to double, results rounded to float.
template <class K>
void MapFloatInDouble(const double* r, float* dst, const float* x, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 xs = _mm_loadu_ps(x + i);
        const __m128d lo = _mm_cvtps_pd(xs), hi = _mm_cvtps_pd(_mm_movehl_ps(xs, xs));
        _mm_storeu_ps(dst + i, Pack(K::V(r, lo), K::V(r, hi)));
    }
    for (; i < n; ++i) dst[i] = float(K::S(r, double(x[i])));
}

template <class K>
void RampFloatInDouble(const double* r, float* dst, double x0, double dx, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, Pack(K::V(r, RampPair(x0, dx, i)), K::V(r, RampPair(x0, dx, i + 2))));
    for (; i < n; ++i) dst[i] = float(K::S(r, RampAt(x0, dx, i)));
}

// Element by element through the scalar routine (pow, sin, floor per lane).
template <double (*F)(const double*, double)>
void MapDoubleScalar(const double* r, double* dst, const double* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = F(r, x[i]);
}
template <double (*F)(const double*, double)>
void RampDoubleScalar(const double* r, double* dst, double x0, double dx, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = F(r, RampAt(x0, dx, i));
}
template <double (*F)(const double*, double)>
void MapFloatScalarInDouble(const double* r, float* dst, const float* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = float(F(r, double(x[i])));
}

// ---- kinds computed in float ---------------------------------------------------------------
// The record is rounded to float once per call; positions are rounded to float.

// Truncation toward zero to a 32-bit integer as the processor does it (out of range gives the
// lowest integer), the same in the vector and the single form.
inline int32_t TruncFloat(float v) { return _mm_cvttss_si32(_mm_set_ss(v)); }
inline int32_t TruncDouble(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

struct StepsF
{
    float x0, y0, perUnit, height;
    explicit StepsF(const double* r) : x0(float(r[1])), y0(float(r[2])), perUnit(float(r[4])), height(float(r[5])) {}
    __m128 V(__m128 x) const
    {
        const __m128 k = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(x, _mm_set1_ps(x0)), _mm_set1_ps(perUnit))));
        return _mm_add_ps(_mm_mul_ps(k, _mm_set1_ps(height)), _mm_set1_ps(y0));
    }
    float S(float x) const { return float(TruncFloat((x - x0) * perUnit)) * height + y0; }
};

struct SquareF
{
    float x0, yA, yB, perUnit;
    explicit SquareF(const double* r) : x0(float(r[1])), yA(float(r[2])), yB(float(r[3])), perUnit(float(r[5])) {}
    __m128 V(__m128 x) const
    {
        const __m128i k = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(x, _mm_set1_ps(x0)), _mm_set1_ps(perUnit)));
        const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(k, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
        return _mm_or_ps(_mm_and_ps(odd, _mm_set1_ps(yB)), _mm_andnot_ps(odd, _mm_set1_ps(yA)));
    }
    float S(float x) const { return (TruncFloat((x - x0) * perUnit) & 1) ? yB : yA; }
};

struct PowerF
{
    float offset, scale, start, range, p, q;
    explicit PowerF(const double* r)
        : offset(float(r[0])), scale(float(r[1])), start(float(r[2])), range(float(r[3])), p(float(r[4])), q(float(r[5]))
    {
    }
    float S(float x) const
    {
        const float v = (x + offset) * scale;
        const float inner = 1.0f - powf(v, p);
        return (1.0f - powf(inner > 0.0f ? inner : 0.0f, q)) * range + start;
    }
};

struct SawF
{
    float x0, start, range, rate;
    explicit SawF(const double* r) : x0(float(r[1])), start(float(r[2])), range(float(r[3])), rate(float(r[4])) {}
    float S(float x) const
    {
        const float v = (x - x0) * rate;
        return (v - floorf(v)) * range + start;
    }
};

struct TriangleF
{
    float x0, start, range, rate;
    explicit TriangleF(const double* r) : x0(float(r[1])), start(float(r[2])), range(float(r[3])), rate(float(r[5])) {}
    float S(float x) const
    {
        const float t = (x - x0) * rate;
        const float f = t - floorf(t);
        return (1.0f - fabsf(2.0f * f - 1.0f)) * range + start;
    }
};

struct SineF
{
    float x0, centre, amplitude, rate;
    explicit SineF(const double* r) : x0(float(r[1])), centre(float(r[2])), amplitude(float(r[3])), rate(float(r[5])) {}
    float S(float x) const { return sinf((x - x0) * rate + -1.5707964f) * amplitude + centre; }
};

template <class K>
void MapFloatVectorised(const K& k, float* dst, const float* x, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(dst + i, k.V(_mm_loadu_ps(x + i)));
    for (; i < n; ++i) dst[i] = k.S(x[i]);
}

template <class K>
void RampFloatVectorised(const K& k, float* dst, double x0, double dx, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(dst + i, k.V(RampQuadFloat(x0, dx, i)));
    for (; i < n; ++i) dst[i] = k.S(float(RampAt(x0, dx, i)));
}

template <class K>
void MapFloatScalar(const K& k, float* dst, const float* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = k.S(x[i]);
}

// The position fill that some ramps start from: every element x0 when the step is below 1e-10.
template <class K>
void RampFloatScalar(const K& k, float* dst, double x0, double dx, int32_t n)
{
    const bool flat = std::fabs(dx) < 1e-10;
    for (int32_t i = 0; i < n; ++i) dst[i] = k.S(float(flat ? x0 : RampAt(x0, dx, i)));
}

// ---- double forms of the periodic kinds ----------------------------------------------------

double StepsValue(const double* r, double x) { return double(TruncDouble((x - r[1]) * r[4])) * r[5] + r[2]; }
double SquareValue(const double* r, double x) { return (TruncDouble((x - r[1]) * r[5]) & 1) ? r[3] : r[2]; }
double SawValue(const double* r, double x)
{
    const double v = (x - r[1]) * r[4];
    return (v - std::floor(v)) * r[3] + r[2];
}
double TriangleValue(const double* r, double x)
{
    const double t = (x - r[1]) * r[5];
    const double f = t - std::floor(t);
    return (1.0 - std::fabs(2.0 * f - 1.0)) * r[3] + r[2];
}
double SineValue(const double* r, double x) { return std::sin((x - r[1]) * r[5] + -1.5707963267948966) * r[3] + r[2]; }

// Ramps that first lay out their positions: every element x0 when the step is below 1e-10.
template <double (*F)(const double*, double)>
void RampDoubleFromPositions(const double* r, double* dst, double x0, double dx, int32_t n)
{
    const bool flat = std::fabs(dx) < 1e-10;
    for (int32_t i = 0; i < n; ++i) dst[i] = F(r, flat ? x0 : RampAt(x0, dx, i));
}
}  // namespace

// ---- linear --------------------------------------------------------------------------------

void VecSegmentLinearRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    const double y0 = r[1] + r[2] * x0, dy = r[2] * dx;
    for (int32_t i = 0; i < n; ++i) dst[i] = float(y0 + double(i) * dy);
}
void VecSegmentLinearMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatInDouble<Linear>(r, dst, x, n);
}
void VecSegmentLinearRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    const double y0 = r[1] + r[2] * x0, dy = r[2] * dx;
    VecFillRampDouble(dst, n, y0, dy);
}
void VecSegmentLinearMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    VecMultiplyAddDouble(dst, x, n, r[2], r[1]);
}

// ---- polynomials ---------------------------------------------------------------------------

void VecSegmentQuadraticRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatInDouble<Quadratic>(r, dst, x0, dx, n);
}
void VecSegmentQuadraticMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatInDouble<Quadratic>(r, dst, x, n);
}
void VecSegmentQuadraticRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleVectorised<Quadratic>(r, dst, x0, dx, n);
}
void VecSegmentQuadraticMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleVectorised<Quadratic>(r, dst, x, n);
}

void VecSegmentSqrtQuadraticRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatInDouble<SqrtQuadratic>(r, dst, x0, dx, n);
}
void VecSegmentSqrtQuadraticMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatInDouble<SqrtQuadratic>(r, dst, x, n);
}
void VecSegmentSqrtQuadraticRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleVectorised<SqrtQuadratic>(r, dst, x0, dx, n);
}
void VecSegmentSqrtQuadraticMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleVectorised<SqrtQuadratic>(r, dst, x, n);
}

void VecSegmentCubicRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatInDouble<Cubic>(r, dst, x0, dx, n);
}
void VecSegmentCubicMap(const double* r, float* dst, const float* x, int32_t n) { MapFloatInDouble<Cubic>(r, dst, x, n); }
void VecSegmentCubicRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleVectorised<Cubic>(r, dst, x0, dx, n);
}
void VecSegmentCubicMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleVectorised<Cubic>(r, dst, x, n);
}

void VecSegmentQuarticRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatInDouble<Quartic>(r, dst, x0, dx, n);
}
void VecSegmentQuarticMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatInDouble<Quartic>(r, dst, x, n);
}
void VecSegmentQuarticRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleVectorised<Quartic>(r, dst, x0, dx, n);
}
void VecSegmentQuarticMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleVectorised<Quartic>(r, dst, x, n);
}
void VecSegmentQuarticSplitMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatInDouble<QuarticSplit>(r, dst, x, n);
}
void VecSegmentQuarticSplitMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleVectorised<QuarticSplit>(r, dst, x, n);
}

// ---- power curves --------------------------------------------------------------------------

void VecSegmentPowerRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatScalar(PowerF(r), dst, x0, dx, n);
}
void VecSegmentPowerMap(const double* r, float* dst, const float* x, int32_t n) { MapFloatScalar(PowerF(r), dst, x, n); }
void VecSegmentPowerRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleFromPositions<PowerValue>(r, dst, x0, dx, n);
}
void VecSegmentPowerMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<PowerValue>(r, dst, x, n);
}
void VecSegmentPowerSplitMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatScalarInDouble<PowerSplit::S>(r, dst, x, n);
}
void VecSegmentPowerSplitMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<PowerSplit::S>(r, dst, x, n);
}

// ---- periodic shapes -----------------------------------------------------------------------

void VecSegmentStepsRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    if (std::fabs(dx) < 1e-10)
        RampFloatScalar(StepsF(r), dst, x0, 0.0, n);
    else
        RampFloatVectorised(StepsF(r), dst, x0, dx, n);
}
void VecSegmentStepsMap(const double* r, float* dst, const float* x, int32_t n) { MapFloatVectorised(StepsF(r), dst, x, n); }
void VecSegmentStepsRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleFromPositions<StepsValue>(r, dst, x0, dx, n);
}
void VecSegmentStepsMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<StepsValue>(r, dst, x, n);
}

void VecSegmentSquareRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatVectorised(SquareF(r), dst, x0, dx, n);
}
void VecSegmentSquareMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatVectorised(SquareF(r), dst, x, n);
}
void VecSegmentSquareRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleScalar<SquareValue>(r, dst, x0, dx, n);
}
void VecSegmentSquareMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<SquareValue>(r, dst, x, n);
}

void VecSegmentSawRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) dst[i] = SawF(r).S(float(RampAt(x0, dx, i)));
}
void VecSegmentSawMap(const double* r, float* dst, const float* x, int32_t n) { MapFloatScalar(SawF(r), dst, x, n); }
void VecSegmentSawRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleScalar<SawValue>(r, dst, x0, dx, n);
}
void VecSegmentSawMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<SawValue>(r, dst, x, n);
}

void VecSegmentTriangleRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    const TriangleF k(r);
    for (int32_t i = 0; i < n; ++i) dst[i] = k.S(float(RampAt(x0, dx, i)));
}
void VecSegmentTriangleMap(const double* r, float* dst, const float* x, int32_t n)
{
    MapFloatScalar(TriangleF(r), dst, x, n);
}
void VecSegmentTriangleRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleScalar<TriangleValue>(r, dst, x0, dx, n);
}
void VecSegmentTriangleMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<TriangleValue>(r, dst, x, n);
}

void VecSegmentSineRamp(const double* r, float* dst, double x0, double dx, int32_t n)
{
    RampFloatScalar(SineF(r), dst, x0, dx, n);
}
void VecSegmentSineMap(const double* r, float* dst, const float* x, int32_t n) { MapFloatScalar(SineF(r), dst, x, n); }
void VecSegmentSineRampDouble(const double* r, double* dst, double x0, double dx, int32_t n)
{
    RampDoubleFromPositions<SineValue>(r, dst, x0, dx, n);
}
void VecSegmentSineMapDouble(const double* r, double* dst, const double* x, int32_t n)
{
    MapDoubleScalar<SineValue>(r, dst, x, n);
}
}  // namespace YSimdSse2
