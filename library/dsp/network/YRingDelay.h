// The integer-length delay line that network nodes and the feedback module keep per channel.
// Unlike YDelayBuffer it keeps a read and a write index of its own, so nodes that compute
// between reading and writing (feedback loops, allpasses) and readers that take what senders
// wrote earlier (the feedback module) use the ring directly. A change of length bends the stored
// audio to the new length (oldest sample first, linear interpolation) instead of clearing it.
//
// Threads: the set-up calls (SetLength beyond the reserved room, Reserve, Release) allocate and
// belong to the thread that prepares the owner; everything else runs on the audio thread and
// never allocates. SetLength within the room made by Reserve allocates nothing.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>

class YRingDelay
{
public:
    YRingDelay() = default;
    YRingDelay(const YRingDelay&) = delete;
    YRingDelay& operator=(const YRingDelay&) = delete;

    // Delay of max(n, 1) samples; false when that is the length already (nothing changes). The
    // content is unwrapped and stretched or squeezed to the new length; both indices become 0.
    bool SetLength(int32_t n);
    // Room for lengths up to n from any ring position, so that later SetLength calls up to n
    // allocate nothing. Set-up only.
    void Reserve(int32_t n);
    // Frees the memory and zeroes every field; the next SetLength starts from silence.
    void Release();
    // Rotates the ring so that the oldest value comes first; the write index becomes 0.
    void Unwrap();

    // Delays n samples from source into destination by exactly the length (source may be the
    // destination). A released line gives silence.
    void Process(const float* source, float* destination, int32_t n);
    void ProcessInPlace(float* buffer, int32_t n);

    // Direct access for owners that compute between reading and writing: n values from the read
    // (write) index, wrapping at the length, and the index advanced by n modulo the length.
    void Read(float* destination, int32_t n);
    void Write(const float* source, int32_t n);
    // The next read starts at the write index: with the indices equal, reads return the oldest
    // stored values first.
    void SetReadToWrite() { m_Read = m_Write; }

    int32_t GetLength() const { return m_Length; }
    int32_t GetReadIndex() const { return m_Read; }
    int32_t GetWriteIndex() const { return m_Write; }
    int32_t GetSize() const { return m_Samples.GetCount(); }
    int32_t GetCapacity() const { return m_Samples.GetCapacity(); }
    const float* GetSamples() const { return m_Samples.GetData(); }

private:
    // Per-sample exchange for lines too short for block copies.
    void ExchangeBySample(const float* source, float* destination, int32_t n);
    void ExchangeInPieces(float* buffer, int32_t n, int32_t piece);

    YAlignedBuffer m_Samples;
    int32_t m_Length = 0;
    int32_t m_Read = 0;
    int32_t m_Write = 0;
};
