// The crossfading operations on a delay-line record (YFractionalDelayLine): a length change never
// glides; for FadeLength samples the line reads both the old and the new read position and mixes
// them linearly, then reads the new one alone. The delayed signal never changes pitch; a change of
// delay time is heard as a short blend of two echo streams. A request made while a crossfade runs
// waits in PendingLength and starts the next crossfade when the running one ends.
//
// Every operation runs on the host audio thread (or the thread resetting the owner) and never
// allocates: growth stays within the record's reservation (YFractionalDelayLine::Reserve).
#pragma once

#include "dsp/YFractionalDelayLine.h"

#include <cstdint>

class YCrossfadeDelayLine
{
public:
    YCrossfadeDelayLine() = delete;

    // Sets the delay in samples; false only when it already is `length`, also during a crossfade
    // (an earlier pending request then stays). 0 or less empties the line; a longer length than
    // the reservation allows is limited to it. The first length gives `length` zeros, then the
    // input; later ones crossfade (or wait for the running crossfade to end).
    static bool SetLength(YFractionalDelayLine& line, int32_t length);

    // Delays the samples in place: crossfading while one runs, then the fixed delay. Nothing on
    // an empty line.
    static void ProcessBlock(YFractionalDelayLine& line, float* samples, int32_t count);

    // The per-sample form for loops that read several lines before writing: Read, then later
    // Write on the same line (which also ends a crossfade that ran out).
    static float Read(YFractionalDelayLine& line)
    {
        const int32_t mask = line.m_Size - 1;
        const float* ring = line.m_Buffer.GetData();
        float result = ring[line.m_ReadPos & mask];
        if (line.m_Remaining > 0)
        {
            const float fresh = ring[line.m_NewReadPos & mask];
            const float weight = float(double(line.m_Remaining) * line.m_Position);
            result = (result - fresh) * weight + fresh;
            line.m_NewReadPos = ((line.m_NewReadPos & mask) + 1) & mask;
        }
        line.m_ReadPos = ((line.m_ReadPos & mask) + 1) & mask;
        return result;
    }
    static void Write(YFractionalDelayLine& line, float value)
    {
        const int32_t mask = line.m_Size - 1;
        line.m_Buffer.GetData()[line.m_WritePos & mask] = value;
        line.m_WritePos = ((line.m_WritePos & mask) + 1) & mask;
        if (line.m_Remaining > 0 && --line.m_Remaining == 0)
            FinishFade(line);
    }

private:
    // The crossfade ran out: the new position takes over; a waiting length starts the next one.
    static void FinishFade(YFractionalDelayLine& line);
};
