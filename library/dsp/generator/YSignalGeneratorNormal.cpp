// Normal-mode rendering: the blend of shapes, custom shape, step sequence and custom sample,
// then the chain of operations on the cycle.
#include "dsp/generator/YSignalGenerator.h"

#include "core/YScratchPool.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
using YGeneratorShapes::kTableSize;
static_assert(kTableSize == YSignalGenerator::kTableSize);
constexpr double kPresent = 1e-5;      // a depth at or above it counts as present
constexpr double kFull = 0.99999;      // a depth at or above it replaces everything below it
constexpr double kOperation = 1e-10;   // an operation value below it in magnitude is skipped
constexpr double kLog2Of3 = 1.584962500721156;
constexpr double kLog2Of10 = 3.321928094887362;
constexpr int32_t kHalveSpan = 4094;   // entries the middle moves at Halve 1
constexpr float kNormalizeFloor = 0.1f;
constexpr int32_t kBytes = kTableSize * int32_t(sizeof(float));

// X at position u by linear interpolation, cyclic over the table (positions outside 0..8192,
// which extreme warps can produce, wrap around instead of reading past it).
float Interp(const float* x, double u)
{
    if (!(u >= 0.0 && u < double(kTableSize)))
        u = std::isfinite(u) ? u - std::floor(u / kTableSize) * kTableSize : 0.0;
    int32_t j = int32_t(u);
    if (j >= kTableSize)
        j = kTableSize - 1;
    const double a = x[j], b = x[(j + 1) % kTableSize];
    return float(a + (b - a) * (u - j));
}

// dst[k] = src at u(k), through a copy when they are the same block.
template <class Map>
void Warp(float* a, float* b, Map map)
{
    std::copy(a, a + kTableSize, b);
    for (int32_t k = 0; k < kTableSize; ++k)
        a[k] = Interp(b, map(k));
}

void Morph(float* a, const float* t1, const float* t2, double f)
{
    YSimdKernelTable::VecLinearCombine(a, t1, t2, kTableSize, float(1.0 - f), float(f));
}

// a = a (1 - w) + b w.
void Mix(float* a, const float* b, double w)
{
    YSimdKernelTable::VecLinearCombine(a, a, b, kTableSize, float(1.0 - w), float(w));
}

void Rotate(float* a, double phase)
{
    if (!std::isfinite(phase) || std::fabs(phase) < kOperation)
        return;
    int32_t n = int32_t(std::nearbyint(phase * kTableSize));
    if (n < 0)
        n += kTableSize;
    if (n >= 1 && n <= kTableSize - 1)
        std::rotate(a, a + (kTableSize - n), a + kTableSize);
}

void Skew(float* a, float* b, double skew)
{
    if (std::fabs(skew) < kOperation)
        return;
    const double p = std::exp2(skew * kLog2Of3);
    Warp(a, b, [p](int32_t k) {
        const double t = k / double(kTableSize - 1);
        const double c = 2.0 * (p - 1.0) * t * t * t + 3.0 * (1.0 - p) * t * t + p * t;
        return double(float(c)) * (kTableSize - 1);
    });
}

void FullSkew(float* a, float* b, double v)
{
    if (std::fabs(v) < kOperation)
        return;
    const double p = std::exp2(std::fabs(v) * kLog2Of10);
    if (v > 0)
        Warp(a, b, [p](int32_t k) { return std::pow(k / double(kTableSize - 1), p) * (kTableSize - 1); });
    else
        Warp(a, b, [p](int32_t k) { return (kTableSize - 1) - std::pow(1.0 - k / double(kTableSize - 1), p) * (kTableSize - 1); });
}

// Moves the middle of the cycle by o entries: the first half is stretched onto 0 .. 4095 + o,
// the second onto 4096 + o .. 8191.
void Halve(float* a, float* b, double halve)
{
    if (!std::isfinite(halve))
        return;
    const int32_t o = int32_t(std::trunc(std::clamp(halve, -1.0, 1.0) * kHalveSpan));
    if (o == 0)
        return;
    constexpr int32_t h = kTableSize / 2;
    std::copy(a, a + kTableSize, b);
    a[0] = b[0];
    for (int32_t k = 1; k <= h - 2 + o; ++k)
        a[k] = Interp(b, k * double(h - 1) / double(h - 1 + o));
    a[h - 1 + o] = b[h - 1];
    const float* b2 = b + h;
    a[h + o] = b2[0];
    for (int32_t k = 1; k <= h - 2 - o; ++k)
    {
        const double w = k * double(h - 1) / double(h - 1 - o);
        const int32_t j = int32_t(w);
        a[h + o + k] = float(double(b2[j]) + (double(b2[j + 1]) - b2[j]) * (w - j));
    }
    a[kTableSize - 1] = b[kTableSize - 1];
}

void AddHarmonics(float* a, float* b, const YSignalGenerator::Settings& s, double fundamental)
{
    bool any = false;
    for (double p : s.Harmonic)
        any = any || std::fabs(p) >= kOperation;
    if (!any)
        return;
    std::copy(a, a + kTableSize, b);
    if (std::fabs(fundamental - 1.0) >= kOperation)
        ippsMulC_32f_I(float(fundamental), a, kTableSize);
    for (int32_t i = 0; i < YSignalGenerator::kAddedHarmonics; ++i)
    {
        const double p = s.Harmonic[i];
        if (std::fabs(p) < kOperation)
            continue;
        const uint32_t h = uint32_t(i + 2);
        const double phase = s.HarmonicPhase[i] - std::floor(s.HarmonicPhase[i]);
        if (phase >= kOperation)
        {
            const double v = phase * kTableSize;
            const uint32_t j0 = uint32_t(v);
            const double r = v - j0;
            for (uint32_t k = 0; k < uint32_t(kTableSize); ++k)
            {
                const uint32_t j = (j0 + k * h) % uint32_t(kTableSize);
                const double x = b[j] + (double(b[(j + 1) % uint32_t(kTableSize)]) - b[j]) * r;
                a[k] += float(x * p);
            }
        }
        else
        {
            const float pf = float(p);
            for (uint32_t k = 0; k < uint32_t(kTableSize); ++k)
                a[k] += b[(k * h) % uint32_t(kTableSize)] * pf;
        }
    }
}

void PostStage(float* d, const YSignalGenerator::Settings& s)
{
    if (!s.PostEnable)
        return;
    YSimdKernelTable::VecMultiplyAdd(d, d, kTableSize, float(s.PostScale), float((1.0 + s.PostScale) * s.PostAdd));
    if (s.PostWrap)
        for (int32_t k = 0; k < kTableSize; ++k)
            d[k] = float(d[k] - 2.0 * std::nearbyint(d[k] / 2.0));
    else
        YSimdKernelTable::VecClamp(d, d, kTableSize, -1.0f, 1.0f);
}
}  // namespace

void YSignalGenerator::RenderSteps(const Settings& settings, float* destination, double depth) const
{
    // The writers keep the count and the types in range; the bounds here only guard the tables.
    const int32_t n = std::clamp(StepItemCount, 1, kStepSlots);
    int32_t begin = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t end = int32_t(double(i + 1) * kTableSize / n);
        const int32_t length = end - begin;
        const double d = settings.Item[i] * depth;
        const int32_t type = std::clamp(Types[i], 0, YGeneratorShapes::kStepShapeCount - 1);
        float* out = destination + begin;
        if (type == 0)
        {
            std::fill(out, out + length, float(d));
        }
        else
        {
            const float* shape = YGeneratorShapes::StepShape(type);
            for (int32_t j = 0; j < length; ++j)
            {
                const float u = shape[int32_t(int64_t(j) * YGeneratorShapes::kStepShapeSize / length)];
                out[j] = StepBaseLowest ? float(u * (d + 1.0)) - 1.0f : float(u * d);
            }
        }
        begin = end;
    }
}

void YSignalGenerator::RenderNormal(float* destination, Settings& settings, bool spectrumStep)
{
    RenderNormalWith(destination, settings, spectrumStep, m_Evaluators);
}

void YSignalGenerator::RenderNormalWith(float* destination, Settings& s, bool spectrumStep, Evaluators& evaluators)
{
    YScratchHolder blockA(kBytes), blockB(kBytes), blockC(kBytes);
    float* a = blockA.Get<float>();
    float* b = blockB.Get<float>();
    float* c = blockC.Get<float>();

    // 1. Shape position.
    s.value = std::isnan(s.value) ? 0.0 : std::clamp(s.value, 0.0, YGeneratorShapes::kHighestShape);
    int32_t i;
    double f;
    if (s.value >= YGeneratorShapes::kHighestShape)
    {
        i = YGeneratorShapes::kCycleShapeCount - 2;
        f = 1.0;
    }
    else
    {
        i = int32_t(s.value);
        f = s.value - i;
    }
    m_MorphFraction = f;
    auto shape = [this](int32_t k) {
        return LowFrequencyMode && k == int32_t(YGeneratorShapes::kRectangleIndex) ? YGeneratorShapes::HardRectangle()
                                                                                   : YGeneratorShapes::CycleShape(k);
    };
    const float* t1 = shape(i);
    const float* t2 = shape(i + 1);

    // 2.-6. Sources.
    const double ed = s.EnvelopeDepth, sd = s.StepDepth, cd = s.CustomSampleDepth;
    bool cs = false;
    bool done = false;
    if (CustomSampleAvailable)
    {
        if (cd >= kFull)
        {
            std::copy(CustomSample, CustomSample + kTableSize, a);
            done = true;
        }
        else
        {
            cs = cd >= kPresent;
        }
    }
    else
    {
        s.CustomSampleDepth = 0.0;
    }
    if (!done)
    {
        const bool mix = sd < kFull || cs;
        if (sd >= kPresent)
            RenderSteps(s, mix ? c : a, sd);
        done = !mix;
    }
    auto renderEnvelope = [&](float* out) { evaluators.envelope.Ramp(out, 0.0, 1.0 / kTableSize, kTableSize); };
    if (!done)
    {
        if (sd < kPresent && ed >= kFull && !cs)
        {
            renderEnvelope(a);
        }
        else if (sd < kPresent && ed < kPresent && !cs)
        {
            Morph(a, t1, t2, f);
        }
        else if (sd >= kPresent && sd < kFull && ed >= kFull && !cs)
        {
            ippsMulC_32f(c, float(sd), a, kTableSize);
            renderEnvelope(b);
            YSimdKernelTable::VecAddScaled(a, b, kTableSize, float(1.0 - sd));
        }
        else
        {
            bool started = false;
            if (ed < kFull && sd < kFull)
            {
                Morph(a, t1, t2, f);
                started = true;
            }
            if (ed >= kPresent && sd < kFull)
            {
                renderEnvelope(b);
                if (started)
                    Mix(a, b, ed);
                else
                    std::copy(b, b + kTableSize, a);
                started = true;
            }
            if (sd >= kPresent)
            {
                if (started)
                    Mix(a, c, sd);
                else
                    std::copy(c, c + kTableSize, a);
            }
            if (cs)
                Mix(a, CustomSample, cd);
        }
    }

    // 7.-13. Operations.
    Rotate(a, s.Phase);
    Skew(a, b, s.Skew);
    FullSkew(a, b, s.FullSkew);
    Halve(a, b, s.Halve);
    AddHarmonics(a, b, s, Fundamental);
    if (TransformEnable)
    {
        std::copy(a, a + kTableSize, b);
        evaluators.transform.Ramp(c, 0.0, 1.0 / (kTableSize - 1), kTableSize);
        YSimdKernelTable::VecClamp(c, c, kTableSize, 0.0f, 1.0f);
        for (int32_t k = 0; k < kTableSize; ++k)
            a[k] = Interp(b, double(c[k] * float(kTableSize)));
    }
    if (s.Smoothness > kOperation)
    {
        YLock lock(m_SmootherLock, true, 1);
        const double length = std::max(std::min(s.Smoothness * kMaxSmoothing, double(kMaxSmoothing)), 1.0);
        m_Smoother.SetWidth(length, 0.0);
        m_Smoother.Smooth(a, a, kTableSize, true, YGaussianSmoother::Extension::kCyclic);
    }

    // 14.-18. Level, amplitude curve, post stage, spectrum, inversion.
    float* d = destination;
    if (Normalize)
    {
        float peak = 0.0f;
        ippsMaxAbs_32f(a, kTableSize, &peak);
        ippsMulC_32f(a, 1.0f / std::max(peak, kNormalizeFloor), d, kTableSize);
    }
    else
    {
        std::copy(a, a + kTableSize, d);
    }
    if (AmplitudeTransformEnable)
        evaluators.amplitude.Process(d, d, kTableSize);
    PostStage(d, s);
    if (spectrumStep)
    {
        if (KeepSpectrum)
            KeepSpectrumOf(d);
        else
            m_HighestHarmonic = INT_MAX;
    }
    if (Invert)
        YSimdKernelTable::VecNegate(d, kTableSize);
}

void YSignalGenerator::KeepSpectrumOf(const float* table)
{
    float* spectrum = m_Spectrum.get();
    std::copy(table, table + kTableSize, spectrum);
    {
        YGeneratorShapes::FFTWork work;
        work.Forward(spectrum);
    }
    YScratchHolder magnitudes(kBytes / 2);
    float* m = magnitudes.Get<float>();
    constexpr int32_t kPairs = kTableSize / 2;
    float peak = 0.0f;
    for (int32_t k = 0; k < kPairs; ++k)
    {
        m[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
        peak = std::max(peak, m[k]);
    }
    const float floor = peak * 1e-6f;
    m_HighestHarmonic = 1;
    for (int32_t k = kPairs - 1; k >= 1; --k)
        if (m[k] > floor)
        {
            m_HighestHarmonic = k;
            break;
        }
}
