#include "midi/YFollowerCore.h"

void YFollowerCore::Setup(double rate, int32_t channelCount)
{
    m_Rate = rate;
    m_Detector.SetChannelCount(channelCount);
}
