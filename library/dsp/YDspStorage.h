// The containers that hold the DSP blocks' sample memory and filter sections. One set of rules:
// sample storage is 32-byte aligned for the vector kernels; a container with inline room holds
// small sizes inside the object (no heap traffic for short arrays); above that the capacity is
// the next power of two at or above the count. Sizes change in set-up calls only.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "simd/YBiquadDesign.h"

#include <cstdint>

// The capacity rule: a count up to the inline room is held as is, above it the next power of two.
int32_t DspCapacityFor(int32_t count, int32_t inlineRoom);

// Plain aligned arrays without inline room (pointer, capacity, count).
using YAlignedBuffer = YAlignedArrayT<float>;
using YAlignedIntBuffer = YAlignedArrayT<int32_t>;

// An aligned float buffer that its holder owns through a pointer to the base.
class YOwnedAlignedBuffer : public YAlignedArrayT<float>
{
public:
    YOwnedAlignedBuffer() = default;
    virtual ~YOwnedAlignedBuffer();
};

// Floats with room for eight inside the object.
class YAlignedFloatArray
{
public:
    static constexpr int32_t kInlineRoom = 8;

    YAlignedFloatArray() = default;
    ~YAlignedFloatArray() { Free(); }
    YAlignedFloatArray(const YAlignedFloatArray&) = delete;
    YAlignedFloatArray& operator=(const YAlignedFloatArray&) = delete;

    // n = 0 frees; n up to 8 moves the contents inside the object; above, n aligned heap floats
    // (callers pass the exact count up to 8 and a power of two above). The count is cut to n.
    void SetCapacity(int32_t n);
    // Sets the count with the capacity rule; kept values stay, new ones are 0.
    void SetCount(int32_t n);
    // Releases heap storage; pointer null, capacity and count 0.
    void Free();

    bool IsInline() const { return data == m_Room; }
    float& operator[](int32_t i) { return data[i]; }
    const float& operator[](int32_t i) const { return data[i]; }

    float* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

private:
    alignas(32) float m_Room[kInlineRoom] = {};
};

// A fixed set of sections run in order; `count` of them are in use.
template <int32_t N>
class YFilterCascadeT
{
public:
    static constexpr int32_t kSections = N;

    YBiquadDesign* Sections() { return sections; }
    // Clears the kernels' pair records (their memory goes back at once).
    void FreePairTables()
    {
        for (int32_t i = N - 1; i >= 0; --i)
            sections[i].PairTable.reset();
    }

    YBiquadDesign sections[N];
    int32_t count = N;
};

using YFilterCascade = YFilterCascadeT<10>;
using YFilterCascade8 = YFilterCascadeT<8>;
using YFilterCascade5 = YFilterCascadeT<5>;

// The per-channel memory of a cascade of up to N sections.
template <int32_t N>
struct YCascadeStateT
{
    YBiquadState sections[N];
    void Clear()
    {
        for (auto& s : sections)
            s = YBiquadState{};
    }
};

// Six float arrays that a processor sizes together and releases together.
class YDspBufferSet
{
public:
    static constexpr int32_t kArrays = 6;
    void Free()
    {
        for (int32_t i = kArrays - 1; i >= 0; --i)
            arrays[i].Free();
    }
    YAlignedFloatArray arrays[kArrays];
};
