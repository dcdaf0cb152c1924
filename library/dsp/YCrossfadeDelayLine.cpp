#include "dsp/YCrossfadeDelayLine.h"

#include <algorithm>
#include <cstring>

bool YCrossfadeDelayLine::SetLength(YFractionalDelayLine& line, int32_t length)
{
    if (length > line.GetLongestLength())
        length = line.GetLongestLength();
    if (length <= 0)
    {
        line.ClearState();
        return true;
    }
    line.TakeKind(YFractionalDelayLine::kKindCrossfade);
    if (length == line.m_Length)
        return false;
    if (line.m_Length == 0)
    {
        line.StartEmpty(length);
        return true;
    }
    if (line.m_Remaining > 0)
    {
        line.m_PendingLength = length;
        return true;
    }
    const int32_t oldSize = line.GrowFor(length, line.m_ReadPos);
    if (line.m_Size > oldSize)
    {
        // The new part of the ring is read before it is written: silence, not stale samples.
        float* ring = line.m_Buffer.GetData();
        std::memset(ring + oldSize, 0, size_t(line.m_Size - oldSize) * sizeof(float));
    }
    line.m_NewReadPos = (line.m_WritePos - length + line.m_Size) & (line.m_Size - 1);
    if (line.m_FadeLength < 2)
        line.m_FadeLength = 1;
    line.m_Remaining = line.m_FadeLength;
    line.m_Position = 1.0 / double(line.m_FadeLength);
    line.m_PendingLength = length;
    line.m_Length = length;
    return true;
}

void YCrossfadeDelayLine::FinishFade(YFractionalDelayLine& line)
{
    line.m_ReadPos = line.m_NewReadPos;
    if (line.m_PendingLength != line.m_Length)
        SetLength(line, line.m_PendingLength);
}

void YCrossfadeDelayLine::ProcessBlock(YFractionalDelayLine& line, float* samples, int32_t count)
{
    if (line.m_Length <= 0 || count <= 0)
        return;
    int32_t done = 0;
    while (line.m_Remaining > 0 && done < count)
    {
        const float output = Read(line);
        Write(line, samples[done]);
        samples[done] = output;
        ++done;
    }
    line.ProcessFixed(samples + done, count - done);
}
