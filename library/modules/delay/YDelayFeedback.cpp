#include "modules/delay/YDelayFeedback.h"

#include <cmath>

namespace YDelayFeedback
{
namespace
{
// Quality at Resonance 0 and its growth up to Resonance 1.
constexpr double kLowestQuality = 0.1;
constexpr double kQualitySpan = 0.8;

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
}  // namespace YDelayFeedback
