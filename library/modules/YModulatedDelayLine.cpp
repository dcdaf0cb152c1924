#include "modules/YModulatedDelayLine.h"

#include "core/YPowerOfTwo.h"

#include <algorithm>

void YModulatedDelayLine::Setup(int32_t span, bool highQuality)
{
    m_HighQuality = highQuality;
    m_Margin = highQuality ? kSincMargin : kCubicMargin;
    const int32_t size = YNextPowerOfTwo(std::max(span, 1) + m_Margin - 1);
    m_Buffer.Resize(size);
    m_Buffer.Zero();
    m_Size = size;
    m_SizeDouble = double(size);
    m_SizeMinusMargin = size - m_Margin;
    m_ReadOffset = size - m_Margin + m_Margin / 2;
    // A ring that shrank keeps its index inside the new size.
    m_WriteIndex &= size - 1;
}

void YModulatedDelayLine::Free()
{
    m_Buffer.Free();
    m_WriteIndex = 0;
    m_Size = 1;
    m_SizeDouble = 1.0;
    m_SizeMinusMargin = 0;
    m_ReadOffset = 0;
}

float YModulatedDelayLine::ReadCubic(double x) const
{
    // x is held within the span the ring keeps.
    const double y = std::clamp(x, -double(m_SizeMinusMargin), 0.0) + m_ReadOffset;
    const int32_t k = int32_t(y);
    const float t = float(y - k);
    const int32_t mask = m_Size - 1;
    const float* v = m_Buffer.GetData();
    const int32_t b = k + m_WriteIndex + m_Size;
    const float pm = v[(b - 1) & mask], p0 = v[b & mask], p1 = v[(b + 1) & mask], p2 = v[(b + 2) & mask];
    return p0 + t * (0.5f * (p1 - pm) + t * (pm - 2.5f * p0 + 2.0f * p1 - 0.5f * p2 + t * (0.5f * (p2 - pm) + 1.5f * (p0 - p1))));
}

float YModulatedDelayLine::ReadSinc(double x) const
{
    const double y = std::clamp(x, -double(m_SizeMinusMargin), 0.0) + m_ReadOffset;
    const int32_t k = int32_t(y);
    return m_Buffer.ReadSinc(k + m_WriteIndex, y - k);
}
