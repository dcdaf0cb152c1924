// The harmonizer's granular building blocks, one per channel (and per channel and key for the read
// heads):
// - YHarmonizerGrainRing and YHarmonizerGrainHead ("Granular"): the input runs through a ring one
//   grain long; each voice reads it at its pitch ratio with two taps half a ring apart, crossfaded
//   by the distance from the write position.
// - YHarmonizerGrainCapture and YHarmonizerAdaptiveHead ("Granular (adaptive)"): the input is cut
//   into grains whose length follows the detected period; each voice loops the last completed
//   grain at its ratio and crossfades into the next one half a grain behind.
// - YHarmonizerStrumMixer: the voices' strum delays of one channel, summed.
//
// Every buffer is sized by Allocate, on the set-up thread, for the longest grain (and the longest
// strum) the parameters allow; the per-sample calls (host audio thread) only read and write it.
#pragma once

#include "dsp/YAlignedArrayT.h"

#include <algorithm>
#include <cstdint>

// Mode 1's ring of the last L input samples.
class YHarmonizerGrainRing
{
public:
    // Set-up: room for `longest` samples; then Reset.
    void Allocate(int32_t longest);
    // Length, half and write position 0, samples zeroed, resized flag set.
    void Reset();
    // Audio thread: a new grain length (even, limited to the room). The content is stretched to
    // it and the write position keeps its relative place; sets the resized flag when it changed,
    // else clears it.
    void SetGrainLength(int32_t length);
    // Audio thread: the input sample at the write position, which advances.
    void Write(float x)
    {
        if (m_Length <= 0) return;
        m_Samples[m_WritePosition] = x;
        if (++m_WritePosition >= m_Length) m_WritePosition -= m_Length;
    }

    int32_t GetLength() const { return m_Length; }
    int32_t GetHalf() const { return m_Half; }
    int32_t GetWritePosition() const { return m_WritePosition; }
    double GetInverseHalf() const { return m_InverseHalf; }
    bool IsResized() const { return m_Resized; }
    int32_t GetCapacity() const { return m_Samples.GetCount(); }
    const float* GetSamples() const { return m_Samples.GetData(); }
    // A ring of less than two samples counts as one sample long.
    void RaiseToOne()
    {
        if (m_Length < 1) m_Length = 1;
    }

private:
    YAlignedArrayT<float> m_Samples;
    int32_t m_Length = 0;
    int32_t m_PreviousLength = 0;
    int32_t m_Half = 0;
    int32_t m_WritePosition = 0;
    double m_InverseHalf = 0.0;
    bool m_Resized = false;
};

// One voice's read position in a ring.
class YHarmonizerGrainHead
{
public:
    void Reset()
    {
        m_Rate = 1.0;
        m_Position = 0.0;
    }
    // Audio thread, when the ratio changed or the ring was resized: the new rate; at ratio 1 the
    // head reads at the write position.
    void Setup(YHarmonizerGrainRing& ring, double ratio);
    // Audio thread: the voice's next sample.
    float Read(const YHarmonizerGrainRing& ring);

    double GetRate() const { return m_Rate; }
    double GetPosition() const { return m_Position; }

private:
    double m_Rate = 1.0;
    double m_Position = 0.0;
};

// Mode 0's capture: the input cut into grains. Completed grains live in a small pool shared by the
// channel's read heads, which hold references instead of copies; a slot returns to the pool when
// no head and not the capture hold it. When every slot is held (voices far below the input's
// pitch hold old grains longer), the capture restarts its grain without publishing it.
class YHarmonizerGrainCapture
{
public:
    static constexpr int32_t kSlotCount = 8;
    // A new capture's grain length and that of the silent grain before the first one.
    static constexpr int32_t kFirstGrainLength = 2048;

    // Set-up: room for grains of up to `longest` samples in every slot; then Reset.
    void Allocate(int32_t longest);
    // The state of a new capture: writing a grain of kFirstGrainLength, a silent completed grain
    // of that length, next length 0, no head references.
    void Reset();
    // Audio thread: the next grain length (even, 2 .. the room).
    void SetNextLength(int32_t length);
    int32_t GetNextLength() const { return m_NextLength; }
    // Audio thread: one input sample; completes the grain at its length.
    void Write(float x);
    // Whether the last Write completed a grain.
    bool IsSwitched() const { return m_Switched; }

    // Audio thread: a reference to the last completed grain (give it back with Release).
    int32_t TakeCompleted();
    void Release(int32_t slot);
    const float* GetGrain(int32_t slot) const { return m_Pool.GetData() + size_t(slot) * size_t(m_Room); }
    int32_t GetGrainLength(int32_t slot) const { return m_Lengths[slot]; }
    int32_t GetRoom() const { return m_Room; }
    int32_t GetCompleted() const { return m_Completed; }
    int32_t GetWriting() const { return m_Writing; }
    int32_t GetWriteIndex() const { return m_WriteIndex; }
    int32_t GetReferences(int32_t slot) const { return m_References[slot]; }

private:
    // A slot neither written nor held; -1 when none.
    int32_t FindFreeSlot() const;

    YAlignedArrayT<float> m_Pool;
    int32_t m_Room = 0;
    int32_t m_Lengths[kSlotCount] = {};
    int32_t m_References[kSlotCount] = {};
    int32_t m_Writing = 0;
    int32_t m_Completed = 1;
    int32_t m_WriteIndex = 0;
    int32_t m_NextLength = 0;
    bool m_Switched = false;
};

// One voice of mode 0: two grains (the current one and the one the second read position ends),
// each a pool reference of the channel's capture or the silent placeholder (-1).
class YHarmonizerAdaptiveHead
{
public:
    // Back to the placeholder grains; references go back to the capture.
    void Reset(YHarmonizerGrainCapture* capture);
    // Audio thread: a new ratio clears the pending grain.
    void Setup(double ratio);
    // Audio thread: the voice's next sample.
    float Read(YHarmonizerGrainCapture& capture);

    double GetRate() const { return m_Rate; }
    int32_t GetGrainLength(int32_t index) const { return m_Lengths[index]; }
    int32_t GetCurrent() const { return m_Current; }

private:
    float Sample(const YHarmonizerGrainCapture& capture, int32_t index, double position, int32_t length) const;

    int32_t m_Slots[2] = {-1, -1};
    int32_t m_Lengths[2] = {YHarmonizerGrainCapture::kFirstGrainLength, YHarmonizerGrainCapture::kFirstGrainLength};
    double m_Inverse = 1.0 / YHarmonizerGrainCapture::kFirstGrainLength;
    int32_t m_Current = 0;
    int32_t m_Previous = 0;
    double m_Positions[2] = {0.0, 0.0};
    bool m_Pending = false;
    double m_Rate = 1.0;
};

// The strum delays of one channel: every voice's sample is added into a ring at its delay (at
// least one sample) ahead of the read position, and the ring's sample at the read position is
// the sum of the delayed voices. One ring serves all voices, so its room is one longest delay.
class YHarmonizerStrumMixer
{
public:
    // Set-up: room for delays of up to `longest` samples; then Reset.
    void Allocate(int32_t longest);
    void Reset();
    // Audio thread: adds a voice's sample, heard `delay` samples later (1 .. the room).
    void Add(float y, int32_t delay)
    {
        int32_t at = m_Position + std::min(delay, m_Length - 1);
        if (at >= m_Length) at -= m_Length;
        m_Ring[at] += y;
    }
    // Audio thread: the sum due now; the ring moves on by one sample.
    float Take()
    {
        float* slot = m_Ring.GetData() + m_Position;
        const float s = *slot;
        *slot = 0.0f;
        if (++m_Position >= m_Length) m_Position = 0;
        return s;
    }
    int32_t GetLongestDelay() const { return m_Length - 1; }

private:
    YAlignedArrayT<float> m_Ring;
    int32_t m_Length = 1;
    int32_t m_Position = 0;
};
