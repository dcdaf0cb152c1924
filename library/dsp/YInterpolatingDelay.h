// Fractional delay reading: the aligned float buffer that delay lines are built on, with its
// windowed-sinc read, and the one-channel interpolating delay of the signal merger and the
// doubling voices (a power-of-two ring read by a 4-point cubic or a 37-point sinc interpolator).
//
// Threads: Resize and Setup are set-up (they may allocate); the reads and writes run on the
// audio thread.
#pragma once

#include "dsp/YAlignedArrayT.h"

#include <cstdint>

class YFloatBuffer
{
public:
    // Sets the length to n (at least 1): capacity m below 3, else the next power of two, kept
    // contents, position 0. Returns false and changes nothing when n is the current length.
    bool Resize(int32_t n);
    // The value at position + fraction (0 <= fraction < 1), read as a ring of the length, which
    // must be a power of two: the sample at the position weighted by the kernel at distance
    // fraction, the 18 before it at 1 + fraction .. 18 + fraction, the 18 after it at
    // 1 - fraction .. 18 - fraction (the shared windowed-sinc kernel, linear between phases).
    float ReadSinc(int32_t position, double fraction) const;
    void Zero() { m_Data.Zero(); }

    float* GetData() { return m_Data.GetData(); }
    const float* GetData() const { return m_Data.GetData(); }
    int32_t GetLength() const { return m_Length; }
    int32_t GetCapacity() const { return m_Data.GetCapacity(); }
    int32_t GetRequestedLength() const { return m_RequestedLength; }
    int32_t GetPosition() const { return m_Position; }
    void Free();

private:
    YAlignedArrayT<float> m_Data;
    int32_t m_Length = 0;
    int32_t m_RequestedLength = 0;
    int32_t m_Position = 0;
};

class YInterpolatingDelay
{
public:
    static constexpr int32_t kCubicLength = 5;   // interpolation length without quality
    static constexpr int32_t kSincLength = 39;   // with quality

    // A ring for delays up to `span` samples: T = 39 with quality else 5, size S the smallest
    // power of two above max(span, 1) + T - 1 (twice a sum that is itself a power of two), zeroed.
    // roomForSinc sizes the ring with T = 39 in either case, so that a later change of quality
    // keeps its block.
    void Setup(int32_t span, bool quality, bool roomForSinc = false);
    // Zeroes the ring and the write index; sizes stay.
    void Clear();
    // Stores the newest sample.
    void Write(float x)
    {
        m_Buffer.GetData()[m_WriteIndex] = x;
        m_WriteIndex = (m_WriteIndex + 1) & (m_Size - 1);
    }
    // Reads at x <= 0 behind the base delay of (T - 1) / 2 samples (2 cubic, 19 sinc): position
    // p = x + B with B = T / 2 + S - T. x is held within -(S - T) .. 0, the span the ring holds.
    float ReadCubic(double x) const;
    float ReadSinc(double x) const;
    float Read(double x) const { return m_Quality ? ReadSinc(x) : ReadCubic(x); }
    // Clears both positions and releases the ring.
    void Release();

    int32_t GetSize() const { return m_Size; }
    int32_t GetInterpolationLength() const { return m_Length; }
    bool GetQuality() const { return m_Quality; }
    // The delay in samples that x = 0 gives.
    int32_t GetBaseDelay() const { return (m_Length - 1) / 2; }

private:
    double Limit(double x) const;

    YFloatBuffer m_Buffer;
    int32_t m_WriteIndex = 0;
    int32_t m_Length = kCubicLength;     // T
    int32_t m_SizeMinusLength = 0;       // S - T
    bool m_Quality = false;
    int32_t m_Size = 1;                  // S
    double m_SizeDouble = 1.0;
    int32_t m_Base = 0;                  // B = T / 2 + S - T
};
