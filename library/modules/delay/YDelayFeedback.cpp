#include "modules/delay/YDelayFeedback.h"

#include <cmath>

namespace YDelayFeedback
{
namespace
{
// Quality at Resonance 0 and its growth up to Resonance 1.
constexpr double kLowestQuality = 0.1;
constexpr double kQualitySpan = 0.8;
// The saturator's curve: the waveshaper's "Clip 1" (tanh), with this much even-harmonic term.
constexpr int32_t kTanhCurve = 4;
constexpr float kEvenWeight = 0.7f;

bool HighPassInUse(double frequency, double sampleRate)
{
    return frequency >= kLowestHighPass && frequency <= kHighestFraction * sampleRate;
}

bool LowPassInUse(double frequency, double sampleRate)
{
    return frequency <= kHighestLowPass && frequency <= kHighestFraction * sampleRate;
}
}  // namespace

double SectionQuality(double resonance)
{
    // The parameter keeps to 0..1; a value from elsewhere must not make Q zero or negative.
    if (!(resonance >= 0.0))
        resonance = 0.0;
    if (resonance > 1.0)
        resonance = 1.0;
    return double(float(kLowestQuality + kQualitySpan * resonance));
}

SectionSwitches DesignSections(YBiquadDesign& highPass, YBiquadDesign& lowPass, double minFrequency,
                               double maxFrequency, double resonance, double sampleRate, bool feedbackFilterMode)
{
    SectionSwitches on;
    on.HighPassOn = HighPassInUse(minFrequency, sampleRate);
    on.LowPassOn = LowPassInUse(maxFrequency, sampleRate);
    on.FeedbackFilter = feedbackFilterMode && (on.HighPassOn || on.LowPassOn);
    const double q = SectionQuality(resonance);
    if (on.LowPassOn)
        lowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, maxFrequency, sampleRate, q);
    if (on.HighPassOn)
        highPass.SetFilter(YBiquadDesign::kHighPass, 0.0, minFrequency, sampleRate, q);
    return on;
}

void SetUpSaturator(YWaveshaper& saturator)
{
    saturator.curve.Even = kEvenWeight;
    saturator.SetCurve(kTanhCurve, 0.0, true, false);
}

void UpdateFreezeState(bool freezeOn, double sampleRate, bool& fading, float& level, float& step)
{
    if (freezeOn)
    {
        if (!fading)
        {
            fading = true;
            level = 0.0f;
        }
        step = float(kFreezeRate / sampleRate);
        return;
    }
    if (!fading)
        return;
    if (double(level) - kFreezeIdle > 0.0)
        step = float(-kFreezeRate / sampleRate);
    else
        fading = false;
}

int32_t SilenceFadeLength(double sampleRate, int32_t count)
{
    const double samples = std::nearbyint(sampleRate * kSilenceFadeSeconds);
    if (count <= 0)
        return 0;
    if (!(samples < double(count)))
        return count;
    return samples > 0.0 ? int32_t(samples) : 0;
}

void FadeOutRing(float* ring, int32_t size, int32_t readPos, int32_t fadeLength)
{
    if (ring == nullptr || size <= 0)
        return;
    const int32_t mask = size - 1;
    const int32_t faded = fadeLength < size ? (fadeLength > 0 ? fadeLength : 0) : size;
    if (faded > 0)
    {
        // The factor steps down from 1 by repeated subtraction, in double; the product is float.
        const double decrement = 1.0 / double(faded);
        double factor = 1.0;
        for (int32_t i = 0; i < faded; ++i, factor -= decrement)
        {
            float& sample = ring[(readPos + i) & mask];
            sample = sample * float(factor);
        }
    }
    for (int32_t i = faded; i < size; ++i)
        ring[(readPos + i) & mask] = 0.0f;
}
}  // namespace YDelayFeedback
