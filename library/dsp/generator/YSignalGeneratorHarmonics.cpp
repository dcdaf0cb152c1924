// Harmonics mode: synthesis from 256 harmonics by an inverse FFT, their generation from a few
// musical parameters and a seed, randomisation, and the analysis of a cycle into harmonics.
#include "dsp/generator/YSignalGenerator.h"

#include "core/YRandom48.h"
#include "core/YScratchPool.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
using YGeneratorShapes::kTableSize;
static_assert(kTableSize == YSignalGenerator::kTableSize);
constexpr int32_t H = YSignalGenerator::kHarmonicSlots;
constexpr float kTwoPi = 6.2831855f;
constexpr double kSynthesisGain = kTableSize / 2.0;  // a harmonic of amplitude A gives A / 4096 after the inverse,
                                             // and 4096 A in the unscaled forward transform
constexpr double kSemitonesPerLn = 17.31234049066756;  // 12 / ln 2
constexpr double kSineFromCosine = 7.853981633974483;  // 5 pi / 2
constexpr double kSmall = 1e-10;
constexpr double kAudible = 1e-5;
constexpr double kFullRandom = 0.9999999999;

// Consonance of a harmonic by its interval class above the nearest octave of the fundamental.
constexpr double kConsonance[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// The generation's own 64-bit generator, seeded from Seed: the same seed always gives the same
// harmonics.
class GenerationRandom
{
public:
    explicit GenerationRandom(int64_t seed)
    {
        const uint64_t s = uint64_t(seed);
        m_State = s * (0xABCDEF12ull * s + 0xABCDEF12ull);
    }
    double Next()
    {
        m_State = m_State * 214013ull + 2531011ull;
        return m_State == ~uint64_t(0) ? 0.0 : double(m_State) * 0x1p-64;
    }

private:
    uint64_t m_State;
};

// Draws of the shared 48-bit generator: uniform 0..1 and signed -1..1.
double SharedUniform()
{
    const uint32_t v = YRandom48::Next();
    return v == 0xFFFFFFFFu ? 0.0 : double(v) * 2.3283064370807974e-10;
}

double SharedSigned()
{
    const uint32_t v = YRandom48::Next();
    return v == 0xFFFFFFFFu ? -1.0 : 2.0 * double(v) * 2.3283064370807974e-10 - 1.0;
}

double Consonance(int32_t n, double harmonicity)
{
    const double t = std::log(double(n)) * kSemitonesPerLn;
    const double m = std::nearbyint(t);
    const int32_t interval = ((int32_t(m) % 12) + 12) % 12;
    const double d = t - m;
    const double v = std::max(0.0, kConsonance[interval] - 4.0 * d * d);
    const double h = harmonicity;
    if (h >= 0.5)
        return std::pow(v, 8.0 * h - 3.0);
    if (h >= 0.0)
        return v * 2.0 * h + (1.0 - 2.0 * h);
    if (h > -0.5)
        return v * 2.0 * h + 1.0;
    return std::pow(1.0 - v, -3.0 - 8.0 * h);
}

void ScaleToPeak(float* m)
{
    const float peak = *std::max_element(m, m + H);
    if (peak > kSmall)
        ippsMulC_32f_I(1.0f / peak, m, H);
}

// The post-processing of the magnitudes, in order; true when any step ran.
bool PostProcess(float* m, const YSignalGenerator::PostProcessSettings& p, GenerationRandom& random)
{
    bool ran = false;
    if (std::fabs(p.Sharpen) >= kSmall)
    {
        const double e = std::exp2(2.0 * p.Sharpen);
        for (int32_t k = 0; k < H; ++k)
            m[k] = float(std::pow(double(m[k]), e));
        ran = true;
    }
    if (p.Noise > kAudible)
    {
        for (int32_t k = 1; k < H; ++k)
            m[k] = std::clamp(float(m[k] + (2.0 * random.Next() - 1.0) * p.Noise), 0.0f, 1.0f);
        ran = true;
    }
    if (p.Clean > kAudible)
    {
        const float a = float(0.9 * p.Clean), b = float(p.Clean);
        for (int32_t k = 0; k < H; ++k)
            if (m[k] < a)
                m[k] = 0.0f;
            else if (m[k] <= b)
                m[k] = (m[k] - a) * 9.999998f;
        ran = true;
    }
    if (p.Compress > kAudible)
    {
        const float r = float(0.5 - 0.499 * p.Compress);
        for (int32_t k = 0; k < H; ++k)
            m[k] = m[k] < r ? m[k] * (1.0f - r) / r : (m[k] - r) * r / (1.0f - r) + (1.0f - r);
        ran = true;
    }
    if (p.Harmonize > kAudible)
    {
        for (int32_t i = H / 2 - 1; i >= 0; --i)
        {
            double level = m[i];
            if (level < kAudible)
                continue;
            for (int32_t octave = 2 * (i + 1); octave <= H; octave *= 2)
            {
                level *= p.Harmonize;
                if (level < kAudible)
                    break;
                m[octave - 1] = float(m[octave - 1] + level);
            }
        }
        ran = true;
    }
    if (ran)
        YSimdKernelTable::VecClamp(m, m, H, 0.0f, 1.0f);
    return ran;
}
}  // namespace

void YSignalGenerator::RenderHarmonics(float* destination, const HarmonicsSettings& harmonics, bool spectrumStep)
{
    RenderHarmonicsInto(destination, harmonics, spectrumStep);
}

void YSignalGenerator::RenderHarmonicsInto(float* d, const HarmonicsSettings& h, bool spectrumStep)
{
    std::fill(d, d + kTableSize, 0.0f);
    const int32_t n = std::clamp(Count, 0, H);
    float largest = 0.0f;
    for (int32_t k = 0; k < n; ++k)
    {
        const float a = h.Magnitudes[k];
        const double phase = double(h.Phases[k] * kTwoPi);
        const float power = a * a;
        d[2 + 2 * k] = float(std::sin(phase)) * power;
        d[3 + 2 * k] = -power * float(std::cos(phase));
        largest = std::max(largest, a);
    }
    if (spectrumStep && KeepSpectrum)
    {
        std::copy(d, d + kTableSize, m_Spectrum.get());
        m_HighestHarmonic = 1;
        for (int32_t k = n - 1; k >= 0; --k)
            if (h.Magnitudes[k] > largest * 1e-6f)
            {
                m_HighestHarmonic = k + 1;
                break;
            }
    }
    {
        YGeneratorShapes::FFTWork work;
        work.Inverse(d);
    }
    float peak = 0.0f;
    ippsMaxAbs_32f(d, kTableSize, &peak);
    // The kept spectrum follows the table's level and sign for owners that need hard edges; a
    // preview leaves it alone.
    const bool scalesSpectrum = LowFrequencyMode && spectrumStep && KeepSpectrum;
    float factor = 1.0f;
    if (Normalize)
    {
        if (peak > kSmall)
            factor = 1.0f / peak;
    }
    else
    {
        factor = double(peak) * kSynthesisGain > 1.0 ? 1.0f / peak : float(kSynthesisGain);
    }
    if (factor != 1.0f)
    {
        ippsMulC_32f_I(factor, d, kTableSize);
        if (scalesSpectrum)
            ippsMulC_32f_I(factor, m_Spectrum.get(), kTableSize);
    }
    if (Invert)
    {
        YSimdKernelTable::VecNegate(d, kTableSize);
        if (scalesSpectrum)
            YSimdKernelTable::VecNegate(m_Spectrum.get(), kTableSize);
    }
}

void YSignalGenerator::GenerateHarmonics(HarmonicsSettings& h)
{
    YLock lock(m_LockPointer, true, 1);
    double w = 1.0;
    if (SampleAvailable)
    {
        std::copy(std::begin(SampleMagnitudes), std::end(SampleMagnitudes), h.Magnitudes);
        std::copy(std::begin(SamplePhases), std::end(SamplePhases), h.Phases);
        w = 1.0 - h.SampleRatio;
    }
    GenerationRandom random(Seed);
    if (std::fabs(w) >= kSmall)
    {
        float g[H];
        const double z = std::pow(1.0 - h.Fullness, 10.0);
        const double e = 10.0 * h.Slope * h.Slope;
        g[0] = float(h.FundamentalMinimum + (1.0 - h.FundamentalMinimum) * random.Next());
        h.Phases[0] = float(h.Phases[0] * (1.0 - w));
        for (int32_t k = 1; k < H; ++k)
        {
            const int32_t n = k + 1;
            h.Phases[k] = float(h.Phases[k] * (1.0 - w) + random.Next() * w);
            const double c = Consonance(n, h.Harmonicity);
            const double presence = std::clamp(-1000.0 * z + random.Next() * (1.0 + 1200.0 * z), 0.0, 1.0);
            double p = (n - 1) / double(H);
            if (h.Slope < 0)
                p = 1.0 - p;
            const double s = std::pow(p, e);
            g[k] = float(s * presence * c);
        }
        if (std::fabs(w - 1.0) >= kSmall)
            YSimdKernelTable::VecLinearCombine(h.Magnitudes, h.Magnitudes, g, H, float(1.0 - w), float(w));
        else
            std::copy(g, g + H, h.Magnitudes);
    }
    ScaleToPeak(h.Magnitudes);
    PostProcess(h.Magnitudes, h.PostProcess, random);
}

void YSignalGenerator::RandomizeHarmonics(double amount)
{
    HarmonicsSettings& p = PendingHarmonics;
    double* optional[] = {&p.PostProcess.Noise, &p.PostProcess.Clean, &p.PostProcess.Compress,
                          &p.PostProcess.Harmonize, &p.SampleRatio};
    if (amount >= kFullRandom)
    {
        p.Harmonicity = 2.0 * std::sqrt(SharedUniform()) - 1.0;
        const double slope = SharedUniform();
        p.Slope = 2.0 * slope * slope - 1.0;
        p.Fullness = SharedUniform();
        p.FundamentalMinimum = std::sqrt(SharedUniform());
        const uint32_t seed = YRandom48::Next();
        Seed = seed == 0xFFFFFFFFu ? 0 : int64_t(seed);
        p.PostProcess.Sharpen = SharedUniform() > 0.5 ? -1.0 : SharedSigned();
        for (double* value : optional)
            *value = SharedUniform() > 0.5 ? 0.0 : SharedUniform();
        return;
    }
    auto move = [amount](double& value, double lo) { value = std::clamp(value + SharedSigned() * amount, lo, 1.0); };
    move(p.Harmonicity, -1.0);
    move(p.Slope, -1.0);
    move(p.Fullness, 0.0);
    move(p.FundamentalMinimum, 0.0);
    move(p.PostProcess.Sharpen, -1.0);
    for (double* value : optional)
        move(*value, 0.0);
}

void YSignalGenerator::Randomize()
{
    if (Mode != kHarmonics)
        return;
    RandomizeHarmonics(1.0);
    GenerateHarmonics(PendingHarmonics);
    CommitSettings();
}

void YSignalGenerator::AnalyzeHarmonics(const float* source, float* magnitudes, float* phases)
{
    YScratchHolder block((kTableSize + 2 * H) * int32_t(sizeof(float)));
    float* x = block.Get<float>();
    float* m = x + kTableSize;
    float* p = m + H;
    {
        YLock lock(m_LockPointer, true, 1);
        std::copy(source, source + kTableSize, x);
        YGeneratorShapes::FFTWork work;
        work.Forward(x);
    }
    for (int32_t k = 0; k < H; ++k)
    {
        const float re = x[2 + 2 * k], im = x[3 + 2 * k];
        m[k] = std::hypot(re, im);
        p[k] = std::atan2(im, re);
    }
    if (Normalize)
    {
        const auto [lo, hi] = std::minmax_element(m, m + H);
        const float low = *lo, range = *hi - *lo;
        if (range >= kSmall)
            for (int32_t k = 0; k < H; ++k)
                m[k] = (m[k] - low) / range;
    }
    else
    {
        for (int32_t k = 0; k < H; ++k)
            m[k] = std::clamp(float(m[k] / kSynthesisGain), 0.0f, 1.0f);
    }
    constexpr double kTwoPiD = 6.283185307179586;
    for (int32_t k = 0; k < H; ++k)
    {
        const float level = std::sqrt(m[k]);
        magnitudes[k] = level;
        phases[k] = 0.0f;
        if (level > 0.001f)
        {
            const double e = std::fmod(p[k] + kSineFromCosine, kTwoPiD) / kTwoPiD;
            phases[k] = e < 0.99999 ? float(e) : 0.0f;
        }
    }
    Mode = kHarmonics;
    Count = H;
    CommitSettings();
    Update();
}

void YSignalGenerator::ConvertToHarmonics()
{
    if (Mode != kNormal)
        return;
    AnalyzeHarmonics(m_Table, PendingHarmonics.Magnitudes, PendingHarmonics.Phases);
    CommitSettings();
    Mode = kHarmonics;
    CommitSettings();
    Update();
}
