// A whole-sample delay line (latency compensation, dry paths, band alignment). Changing the
// length never drops the stored audio: the content is stretched or squeezed to the new length
// by linear interpolation, so the delayed signal continues without a gap.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>

// Delay lines give memory back on shrinking only from this length on: shorter lines keep their
// allocation so that lengths moving up and down do not allocate again and again.
constexpr int32_t kDelayLineKeepStorageBelow = 1250000;

class YDelayBuffer
{
public:
    YDelayBuffer();
    ~YDelayBuffer();
    YDelayBuffer(const YDelayBuffer&) = delete;
    YDelayBuffer& operator=(const YDelayBuffer&) = delete;

    // Delay of max(n, 1) samples; n <= 0 bypasses the line (the sample stays stored). Returns
    // false when the active length stays the same. Set-up only: growing allocates.
    bool SetLength(int32_t n);
    // Makes room for lines of up to n samples, so that a later SetLength up to n (from any
    // position of the ring) allocates nothing and may run on the audio thread. Set-up only.
    void Reserve(int32_t n);
    // The longest line SetLength can make without allocating.
    int32_t GetReserved() const { return samples.GetCount() / 2; }
    // The source delayed by the length into the destination (which may be the source).
    void Process(const float* source, float* destination, int32_t count);
    void ProcessInPlace(float* buffer, int32_t count);
    // Rotates the ring so that the oldest sample comes first.
    void Linearize();
    // Zeroes the stored samples.
    void Clear();

    int32_t GetLength() const { return length; }
    int32_t GetRequestedLength() const { return requestedLength; }
    const float* GetSamples() const { return samples.GetData(); }

private:
    void Swap(const float* source, float* destination, int32_t count);
    void ChunkInPlace(float* buffer, int32_t count, int32_t chunk);

    YOwnedAlignedBuffer samples;
    int32_t length = 1;
    int32_t requestedLength = 0;
    int32_t position = 0;
};

// Stretches the first m values of p to its first n values in place (linear interpolation; the
// first and last values stay where they belong).
void ResampleBuffer(float* p, int32_t m, int32_t n);

// The length of the curve tables that stored curves of other lengths are loaded into.
constexpr int32_t kCurveTablePoints = 1024;

// Brings a stored curve of count points to kCurveTablePoints points in destination. A longer
// source is squeezed in place (source is changed) before its first kCurveTablePoints values are
// copied; a shorter one is copied and then stretched in destination, which holds at least
// kCurveTablePoints values. When source and destination are one array it is resized in place (it
// then holds at least max(count, kCurveTablePoints) values). Nothing happens for count <= 0.
void ResizeCurve1024(float* source, int32_t count, float* destination);
