// The delay line of a modulated delay effect (the vibrato's, one per channel): a power-of-two
// float ring that the effect writes one sample at a time and reads at a fractional position
// behind a fixed offset, through a 4-point cubic (Catmull-Rom) or the shared 37-tap windowed
// sinc interpolation. The offset keeps room for the interpolator's taps: reading at x <= 0 gives
// the sample (m - floor(m / 2)) - x samples behind the next input, m the margin (5 cubic, 39 sinc).
//
// Thread: Setup and Free are set-up calls (they may allocate); reads and writes run on the audio
// thread and allocate nothing.
#pragma once

#include "dsp/YInterpolatingDelay.h"

#include <cstdint>

class YModulatedDelayLine
{
public:
    static constexpr int32_t kCubicMargin = 5;
    static constexpr int32_t kSincMargin = 39;

    // Sizes the ring for reads up to `span` samples behind the offset: S = the smallest power of
    // two at or above max(span, 1) + m - 1; zeroes it. The write index is wrapped into the new
    // size, so a ring that shrinks never writes past its end.
    void Setup(int32_t span, bool highQuality);
    void Free();

    // Stores the newest sample and advances the write index.
    void Write(float x)
    {
        m_Buffer.GetData()[m_WriteIndex] = x;
        m_WriteIndex = (m_WriteIndex + 1) & (m_Size - 1);
    }
    // Reads at x samples from the read offset (x <= 0 reaches further back).
    float ReadCubic(double x) const;
    float ReadSinc(double x) const;
    float Read(double x) const { return m_HighQuality ? ReadSinc(x) : ReadCubic(x); }

    // The delay behind the next input that x = 0 gives: 3 cubic, 20 sinc.
    int32_t GetBaseDelay() const { return m_Margin - m_Margin / 2; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetWriteIndex() const { return m_WriteIndex; }
    int32_t GetMargin() const { return m_Margin; }
    int32_t GetReadOffset() const { return m_ReadOffset; }
    bool IsHighQuality() const { return m_HighQuality; }
    bool IsAllocated() const { return m_Size > 1; }
    // For tests: places the write index (kept inside the ring by the mask).
    void SetWriteIndex(int32_t index) { m_WriteIndex = index & (m_Size - 1); }

private:
    YFloatBuffer m_Buffer;
    int32_t m_WriteIndex = 0;
    int32_t m_Margin = kCubicMargin;
    bool m_HighQuality = false;
    int32_t m_SizeMinusMargin = 0;
    int32_t m_ReadOffset = 0;
    int32_t m_Size = 1;
    double m_SizeDouble = 1.0;
};
