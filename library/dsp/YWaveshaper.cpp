#include "dsp/YWaveshaper.h"

#include "platform/ipp/Ipp.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kKneeOff = 1e-8;              // knees at or below are no knee
constexpr double kKneeHard = 0.9999999999;     // knees at or above clip hard (G = 1)
constexpr double kFoldScaleLimit = 100000.0;
constexpr double kUnchanged = 1e-10;
constexpr int32_t kFirstFolder = 7;

// Per type: the curve's argument scale k0 and value scale s0, so that it leaves the knee with
// slope 1 and its magnitude at full scale is s0 p(k0).
struct CurveConstants
{
    float k0, s0;
};
constexpr CurveConstants kConstants[9] = {
    {1.5707964f, 0.63661975f}, {1.1941919f, 0.83738637f}, {1.0f, 0.5f},
    {1.0f, 1.0f},              {3.1415927f, 0.31830987f}, {3.0f, 0.33333334f},
    {6.2831855f, 0.15915494f}, {1.1941919f, 0.83738637f}, {6.2831855f, 0.15915494f},
};

// The curves p(v); the folders use the Soft 2 and Clip 3 curves.
template <int32_t Type>
float Curve(float v)
{
    if constexpr (Type == 0)
        return std::sin(v);
    else if constexpr (Type == 1 || Type == 7)
        return v - 0.15f * v * v - 0.15f * v * v * v;
    else if constexpr (Type == 2)
        return 1.0f - (v - 1.0f) * (v - 1.0f);
    else if constexpr (Type == 3)
        return v / (1.0f + v * v);
    else if constexpr (Type == 4)
        return std::tanh(v);
    else if constexpr (Type == 5)
        return v * (v * v + 27.0f) / (9.0f * v * v + 27.0f);
    else
        return std::atan(v);
}

float CurveOf(int32_t type, float v)
{
    switch (type)
    {
    case 0: return Curve<0>(v);
    case 1: case 7: return Curve<1>(v);
    case 2: return Curve<2>(v);
    case 3: return Curve<3>(v);
    case 4: return Curve<4>(v);
    case 5: return Curve<5>(v);
    default: return Curve<6>(v);
    }
}

// Folds u > 1 back: the fraction for an even integer part, one minus it for an odd one.
float FoldBack(float u)
{
    if (!(u < 16777216.0f))
        return 0.0f;
    const int32_t n = int32_t(u);
    const float f = u - float(n);
    return (n & 1) != 0 ? 1.0f - f : f;
}

float MixSample(const YWaveshaperCurve& c, float x, float y)
{
    const float d = y - x;
    const float e = std::min(std::fabs(d), std::fabs(y));
    return x + c.Mix * (d + c.Even * e * e);
}

enum Mode
{
    kPlain,
    kFold,
    kKnee,
    kKneeFold,
};

template <int32_t Type, int M>
float ShapeSample(const YWaveshaperCurve& c, YShaperChannelState&, float x)
{
    float u = std::fabs(x);
    const float o = c.OutputScale, s = c.CurveScale, k = c.InputScale, knee = c.Knee;
    float v;
    if constexpr (M == kPlain)
        v = u >= 1.0f ? c.SaturationValue : o * s * Curve<Type>(k * u);
    else if constexpr (M == kFold)
    {
        if (u > 1.0f)
            u = FoldBack(u);
        v = o * s * Curve<Type>(k * u);
    }
    else if constexpr (M == kKnee)
        v = u < knee ? o * u : u >= 1.0f ? c.SaturationValue : o * (knee + s * Curve<Type>(k * (u - knee)));
    else
    {
        if (u < knee)
            v = o * u;
        else
        {
            float d = u - knee;
            if (u > 1.0f)
                d = FoldBack(d * c.FoldScale) * (1.0f - knee);
            v = o * (knee + s * Curve<Type>(k * d));
        }
    }
    return MixSample(c, x, x < 0.0f ? -v : v);
}

// The anti-aliased step carries state from sample to sample exactly as the block routine does,
// so one sample is one call of it.
template <int32_t Type>
float ShapeAntialiased(const YWaveshaperCurve& c, YShaperChannelState& state, float x)
{
    static const YShaperKernel kernel = YSimdKernelTable::GetShaperKernel(true, false, false, Type);
    float y;
    kernel(&c, &state, &x, &y, 1);
    return y;
}

float PassThrough(const YWaveshaperCurve&, YShaperChannelState&, float x) { return x; }

void CopyBlock(const YWaveshaperCurve*, YShaperChannelState*, const float* source, float* destination, int32_t count)
{
    if (count > 0 && source != destination)
        ippsCopy_32f(source, destination, count);
}

template <int32_t Type>
YWaveshaper::SampleFunction Choose(bool antialiased, bool knee, bool fold)
{
    if (antialiased)
        return &ShapeAntialiased<Type>;
    if (knee)
        return fold ? &ShapeSample<Type, kKneeFold> : &ShapeSample<Type, kKnee>;
    return fold ? &ShapeSample<Type, kFold> : &ShapeSample<Type, kPlain>;
}
}  // namespace

YWaveshaper::YWaveshaper() : m_SampleFunction(&PassThrough), m_BlockKernel(&CopyBlock) {}

YWaveshaper::SampleFunction YWaveshaper::ChooseSampleFunction(int32_t type, bool antialiased, bool knee, bool fold)
{
    switch (type)
    {
    case 0: return Choose<0>(antialiased, knee, fold);
    case 1: case 7: return Choose<1>(antialiased, knee, fold);
    case 2: return Choose<2>(antialiased, knee, fold);
    case 3: return Choose<3>(antialiased, knee, fold);
    case 4: return Choose<4>(antialiased, knee, fold);
    case 5: return Choose<5>(antialiased, knee, fold);
    case 6: case 8: return Choose<6>(antialiased, knee, fold);
    default: return &PassThrough;
    }
}

void YWaveshaper::SetCurve(int32_t type, double knee, bool normalise, bool antialias)
{
    const bool hasKnee = knee > kKneeOff;
    const bool antialiased = antialias && type >= 0 && type < kFirstFolder && !hasKnee;
    if (m_HasCurve && type == curve.CurveType && antialiased == curve.Antialiased && normalise == curve.Normalised &&
        std::fabs(double(curve.Knee) - double(float(knee))) < kUnchanged)
        return;
    m_HasCurve = true;
    curve.CurveType = type;
    curve.Knee = float(knee);
    curve.Antialiased = antialiased;
    curve.Normalised = normalise;
    if (type < 0 || type >= kDisabled)
    {
        m_SampleFunction = &PassThrough;
        m_BlockKernel = &CopyBlock;
        curve.OutputScale = curve.SaturationValue = curve.EndValue = 1.0f;
        return;
    }
    const CurveConstants& constants = kConstants[type];
    const float kneeF = hasKnee ? float(knee) : 0.0f;
    if (hasKnee)
    {
        const double g = knee >= kKneeHard ? 1.0 : 1.0 / (1.0 - knee);
        curve.FoldScale = float(std::min(g, kFoldScaleLimit));
        curve.InputScale = float(constants.k0 * g);
        curve.CurveScale = float(constants.s0 * (1.0 - knee));
    }
    else
    {
        curve.FoldScale = 1.0f;
        curve.InputScale = constants.k0;
        curve.CurveScale = constants.s0;
    }
    const bool fold = type >= kFirstFolder;
    m_SampleFunction = ChooseSampleFunction(type, antialiased, hasKnee, fold);
    m_BlockKernel = YSimdKernelTable::GetShaperKernel(antialiased, hasKnee, fold, type);

    curve.OutputScale = curve.SaturationValue = 1.0f;
    const float v = curve.CurveScale * CurveOf(type, curve.InputScale * (1.0f - kneeF));
    curve.EndValue = v;
    if (normalise)
    {
        curve.OutputScale = 1.0f / (kneeF + v);
        if (antialiased)
            curve.OutputScale *= curve.CurveScale;
    }
    else
        curve.SaturationValue = kneeF + v;
}

void YWaveshaper::Process(YShaperChannelState& state, const float* source, float* destination, int32_t count,
                          double mix, double mixStep)
{
    if (count <= 0)
        return;
    if (std::fabs(mixStep) < kUnchanged)
    {
        curve.Mix = float(mix);
        m_BlockKernel(&curve, &state, source, destination, count);
        return;
    }
    double m = mix;
    for (int32_t i = 0; i < count; ++i, m += mixStep)
    {
        curve.Mix = float(m);
        destination[i] = m_SampleFunction(curve, state, source[i]);
    }
}

void YWaveshaper::ProcessChannels(YShaperChannelState* states, const float* const* sources,
                                  float* const* destinations, int32_t count, int32_t channels, bool ramp, double mix,
                                  double mixStep, double gain, double gainStep, double even, double evenStep)
{
    if (count <= 0)
        return;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* source = sources[c];
        float* destination = destinations[c];
        if (ramp)
        {
            double m = mix, e = even, g = gain;
            for (int32_t i = 0; i < count; ++i, m += mixStep, e += evenStep, g += gainStep)
            {
                curve.Mix = float(m);
                curve.Even = float(e);
                destination[i] = m_SampleFunction(curve, states[c], float(g * source[i]));
            }
            continue;
        }
        curve.Mix = float(mix);
        curve.Even = float(even);
        if (std::fabs(gainStep) >= kUnchanged)
            YSimdKernelTable::VecMultiplyRamp(destination, source, count, gain, gainStep);
        else if (std::fabs(gain - 1.0) >= kUnchanged)
        {
            if (source == destination)
                ippsMulC_32f_I(float(gain), destination, count);
            else
                ippsMulC_32f(source, float(gain), destination, count);
        }
        else if (source != destination)
            ippsCopy_32f(source, destination, count);
        m_BlockKernel(&curve, &states[c], destination, destination, count);
    }
}
