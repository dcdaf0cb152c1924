// One artificial voice of the unison module: its four slowly wandering random curves (pitch,
// stereo position, formant, delay), its per-channel synthesis phases, and its per-channel
// whole-hop delay queues of spectra.
//
// Sizing (SetUp) belongs to the reset on the host main thread under the instance's locks; the
// frame process on the host audio thread only reads, advances and exchanges, never allocates.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YOwnedArrayT.h"
#include "pitch/YSpectralFrame.h"

#include <cstdint>
#include <memory>

// A Catmull-Rom curve through four random points in [0, 1) whose phase advances by a set
// increment per frame; each time it passes a point a new one is drawn from the 48-bit linear
// congruential generator. Equal seeds give equal curves.
struct YRandomCurve
{
    // The 48-bit generator step and the value it gives in [0, 1).
    static uint64_t NextState(uint64_t state);
    static double ValueOf(uint64_t state);

    // Three steps from the seed give p0 .. p2, a fourth p3 and the kept state; phase 0.
    void Seed(uint32_t seed);
    // The value at the current phase, then one advance by the increment.
    double Advance();

    double points[4] = {};
    double phase = 0.0;
    double increment = 0.0;
    uint64_t state = 0;
};

// The whole-hop delay of one voice in one channel: a ring of spectra of N floats sized at reset
// for the longest delay, so the frame process exchanges and drops but never allocates. The ring's
// memory is not cleared (a slot is read only after a spectrum was written into it): pages the
// delays never reach are never touched, and the reset stays quick.
class YSpectrumQueue
{
public:
    // Room for `capacity` spectra of n floats, empty. Allocates: set-up only.
    void SetUp(int32_t capacity, int32_t n);
    void Clear()
    {
        m_Head = 0;
        m_Count = 0;
    }
    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }

    // One frame of a whole-hop delay of `hops` (1 .. capacity - 1) applied to spectrum: while the
    // queue holds fewer than hops spectra it takes a copy and leaves silence in spectrum; else it
    // drops the oldest beyond hops, then hands out the oldest and keeps the new one.
    void Delay(float* spectrum, int32_t hops);

private:
    struct AlignedFree
    {
        void operator()(float* p) const;
    };
    float* Slot(int32_t index) { return m_Buffer.get() + size_t(index % m_Capacity) * size_t(m_Size); }

    std::unique_ptr<float[], AlignedFree> m_Buffer;
    int32_t m_Capacity = 0;
    int32_t m_Size = 0;
    int32_t m_Head = 0;
    int32_t m_Count = 0;
};

struct YUnisonVoice
{
    enum Curve { kPitch = 0, kStereo = 1, kFormant = 2, kDelay = 3, kCurveCount = 4 };

    // Per channel: N/2 zeroed phases, an empty queue with room for `queueCapacity` spectra.
    // Allocates: set-up only.
    void SetUp(int32_t channels, int32_t N, int32_t queueCapacity);
    // The four curves from the voice's fixed seeds.
    void Seed(int32_t index);

    YRandomCurve curves[kCurveCount];
    YOwnedArrayT<YSpectrumBuffer> phaseStates;
    YOwnedArrayT<YSpectrumQueue> queues;
};
