// A growable first-in first-out queue of floats on a circular store. The queued samples run
// from the read position, past the end of the ring and on from its start while `wrapped` is set.
// It grows (a power of two once above 2) only when a push does not fit; Reserve at set-up keeps
// the audio path from ever growing it.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>

class YSampleQueue
{
public:
    void Push(const float* source, int32_t n);
    void PushValue(float value, int32_t n);
    // The caller never asks for more than the count.
    void Pop(float* destination, int32_t n);
    // Moves the queued samples to the start of the store.
    void Compact();
    // Makes room for n queued samples; set-up only.
    void Reserve(int32_t n);
    // Forgets the queued samples, keeping the store.
    void Clear();
    void Free();

    int32_t GetCount() const { return count; }
    int32_t GetRingLength() const { return ring; }

private:
    template <class Writer>
    void PushWith(int32_t n, Writer write);
    void Grow(int32_t needed);

    YAlignedBuffer storage;
    int32_t ring = 0;
    int32_t read = 0;
    int32_t count = 0;
    bool wrapped = false;
};
