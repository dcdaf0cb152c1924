#include "midi/YFollowerCore.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFollowerCoreTolerance = 1e-10;
}

YFollowerCore::YFollowerCore()
{
    m_Detector.m_SideChain.Enabled = true;
}

void YFollowerCore::Setup(double rate, int32_t channelCount, double holdRoom, double delayRoom)
{
    m_Rate = rate;
    YSideChainFilter& filter = m_Detector.m_SideChain;
    filter.Enabled = true;
    filter.SetSampleRate(rate);
    m_Detector.SetChannelCount(std::max(channelCount, 0));
    for (int32_t k = 0; k < m_Detector.GetChannelCount(); ++k) filter.ResetChannel(m_Detector.Channel(k).m_SideChain);
    m_Detector.m_Work.SetCount(kChunk);
    m_Filtered.assign(size_t(std::max(channelCount, 1)) * kChunk, 0.0f);
    m_Scratch.assign(kChunk, 0.0f);
    m_HoldRoom = int32_t(std::max(holdRoom, 0.0) * rate) + 1;
    m_Detector.m_Level.Reserve(int32_t(kMaxRMSSeconds * rate) + 1, m_HoldRoom + 1);
    m_Detector.m_Level.Reset();
    m_Delay.Reserve(std::max(int32_t(std::max(delayRoom, 0.0) * rate), 1));
    m_Delay.Clear();
    m_Transient.Setup(YTransientDetector::kDefaultWindow, rate);
    SetBandPass(m_BandMin, m_BandMax, m_BandQ);
}

bool YFollowerCore::Fits(double rate, int32_t channelCount, double hold, double delay) const
{
    return rate == m_Rate && std::max(channelCount, 0) == m_Detector.GetChannelCount() &&
           int32_t(std::max(hold, 0.0) * rate) + 1 <= m_HoldRoom &&
           int32_t(std::max(delay, 0.0) * rate) <= m_Delay.GetReserved();
}

void YFollowerCore::SetBandPass(double minimum, double maximum, double q)
{
    YSideChainFilter& filter = m_Detector.m_SideChain;
    const bool moved = std::fabs(minimum - m_BandMin) >= kFollowerCoreTolerance ||
                       std::fabs(maximum - m_BandMax) >= kFollowerCoreTolerance || std::fabs(q - m_BandQ) >= kFollowerCoreTolerance;
    if (!moved && filter.GetSampleRate() == m_Rate) return;
    m_BandMin = minimum;
    m_BandMax = maximum;
    m_BandQ = q;
    filter.MinFrequency = minimum;
    filter.MaxFrequency = maximum;
    filter.Resonance = q;
    filter.MaxQ = q;
    filter.UpdateBandLimits(m_Rate);
}

bool YFollowerCore::IsBandPassActive() const
{
    return m_Detector.m_SideChain.IsLowPassActive() || m_Detector.m_SideChain.IsHighPassActive();
}

void YFollowerCore::ApplyDetector(const DetectorSettings& settings, double delaySeconds)
{
    m_Settings.SampleRate = m_Rate;
    m_Settings.Attack = settings.m_Attack;
    m_Settings.Release = settings.m_Release;
    m_Settings.RMSLength = std::min(settings.m_RMSLength, kMaxRMSSeconds);
    // Within the room set-up made for the hold window.
    m_Settings.PeakHold = m_Rate > 0.0 ? std::min(settings.m_Hold, (m_HoldRoom - 1) / m_Rate) : 0.0;
    m_Settings.ReleaseTimeMode = settings.m_ReleaseTimeMode;
    m_Detector.m_Core.ApplyDetectorSettings(m_Settings);
    m_Detector.m_Core.PrepareChannel(m_Detector.m_Level);
    const int32_t delay = std::min(int32_t(delaySeconds * m_Rate), m_Delay.GetReserved());
    m_Delay.SetLength(delay);
}

const float* YFollowerCore::FilterChannel(int32_t k, const float* source, int32_t n)
{
    float* target = m_Filtered.data() + size_t(k) * kChunk;
    if (k >= m_Detector.GetChannelCount()) return source;
    m_Detector.m_SideChain.Process(m_Detector.Channel(k).m_SideChain, source, target, n, false);
    return target;
}

void YFollowerCore::DetectAndDelay(int32_t n)
{
    float* work = Work();
    m_Detector.m_Core.DetectLevel(m_Detector.m_Level, work, n);
    m_Delay.ProcessInPlace(work, n);
}
