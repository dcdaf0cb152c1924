#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayTapEngine.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the silence tail adds to twice the lines' lengths.
constexpr int32_t kDelayTailMargin = 8;
// The largest int32 a double may be converted to.
constexpr double kDelayLargestInt = 2147483647.0;
}  // namespace

YDelay::TapParameters::TapParameters()
    : m_Feedback(0.0, 1.0),
      m_Gain(0.0, 1.0),
      m_Panorama(-1.0, 1.0),
      m_Delay(0.0, kLongestSeconds),
      m_LeftOffset(-kOffsetSeconds, kOffsetSeconds),
      m_RightOffset(-kOffsetSeconds, kOffsetSeconds),
      m_Shuffle(-2.0, 2.0)
{
}

YDelay::YDelay(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Dry(0.0, 1.0),
      m_MinFrequency(20.0, 20000.0, 20.0),
      m_MaxFrequency(20.0, 20000.0, 20000.0),
      m_Engine(std::make_unique<TapEngine>())
{
    SetIdentity(YString::FromCString("YDelay"), YString::FromCString("Delay"));
}

YDelay::~YDelay() = default;

std::unique_ptr<YAudioPlugin> YDelay::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDelay>(descriptor);
}

void YDelay::ResetProcessing()
{
    ResetBasic();
    m_Engine->Reset(*this);
}

int32_t YDelay::GetSleepTail()
{
    int64_t lines = 0;
    for (const TapEngine::Tap& tap : m_Engine->m_Taps)
    {
        if (tap.m_MainLines.GetCount() > 0) lines += tap.m_MainLines[0].GetLength();
        if (tap.m_ShuffleLines.GetCount() > 0) lines += tap.m_ShuffleLines[0].GetLength();
    }
    return int32_t(std::min<int64_t>(2 * lines + kDelayTailMargin, INT32_MAX));
}

int32_t YDelay::GetLongestLength(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return 1;
    return int32_t(std::clamp(std::trunc(kLongestSeconds * sampleRate), 1.0, double(YFractionalDelayLine::kLongestReservable)));
}

int32_t YDelay::GetTapLength(int32_t tap, double sampleRate, double tempo) const
{
    const int32_t longest = GetLongestLength(sampleRate);
    const YTempoSync& sync = m_TapSync[tap];
    if (sync.IsEnabled())
    {
        // Half the synchronised period; a period below 2 samples falls back to the time.
        const int32_t period = sync.GetPeriodSamples(tempo, sampleRate);
        if (period >= 2) return std::min(period / 2, longest);
    }
    const double samples = sampleRate * m_Taps[tap].m_Delay.GetTarget();
    if (!(samples >= 2.0)) return 1;  // also a rate or time that is no number
    return int32_t(std::min(std::trunc(std::min(samples, kDelayLargestInt)), double(longest)));
}
