#include "midi/YModulatorDetector.h"

YModulatorDetector::YModulatorDetector(YLFO* owner) : m_Owner(owner)
{
    m_SideChain.Initialize();
    for (YMovingAverage& average : m_Averages) average.SetLength(1.0);
}

YModulatorDetector::~YModulatorDetector()
{
    // The records' analysis states first (last first), then the members in reverse.
    while (!m_Channels.empty()) m_Channels.pop_back();
}

void YModulatorDetector::SetChannelCount(int32_t n)
{
    n = n < 0 ? 0 : n;
    while (int32_t(m_Channels.size()) > n) m_Channels.pop_back();
    m_Channels.reserve(size_t(n));
    while (int32_t(m_Channels.size()) < n)
    {
        auto channel = std::make_unique<YModulatorChannelAnalysis>();
        m_SideChain.PrepareChannel(channel->m_SideChain);
        m_Channels.push_back(std::move(channel));
    }
}
