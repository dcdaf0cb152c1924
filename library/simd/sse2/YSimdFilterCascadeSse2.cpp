// SSE2-level builds of the cascade kernels: long blocks section by section over double chunks of
// at most 256 samples (one widening and one rounding per chunk, not per section), the rest
// through the sample-by-sample tail routine.
#include "simd/YSimdFilterKernels.h"

#include "platform/ipp/IppSignal.h"

namespace YSimdSse2
{
namespace
{
constexpr int32_t kChunk = 256;
constexpr int32_t kSpare = 2;  // room in front of each chunk for the section kernel's input history

struct Contiguous
{
    YBiquadDesign* sections;
    YBiquadState* states;
    YBiquadDesign* Section(int32_t i) const { return &sections[i]; }
    YBiquadState* State(int32_t i) const { return &states[i]; }
};

struct Indirect
{
    YBiquadDesign* const* sections;
    YBiquadState* const* states;
    YBiquadDesign* Section(int32_t i) const { return sections[i]; }
    YBiquadState* State(int32_t i) const { return states[i]; }
};

inline void Load(const float* source, double* chunk, int32_t n)
{
    ippsConvert_32f64f(source, chunk, n);
}
inline void Load(const double* source, double* chunk, int32_t n)
{
    ippsCopy_64f(source, chunk, n);
}
inline void Store(const double* chunk, float* destination, int32_t n)
{
    ippsConvert_64f32f(chunk, destination, n);
}
inline void Store(const double* chunk, double* destination, int32_t n)
{
    ippsCopy_64f(chunk, destination, n);
}
inline void Copy(const float* source, float* destination, int32_t n)
{
    ippsCopy_32f(source, destination, n);
}
inline void Copy(const double* source, double* destination, int32_t n)
{
    ippsCopy_64f(source, destination, n);
}

// Runs a pair in place on a chunk with the fourth-order kernel, its memory gathered from and
// scattered back to the two section states.
inline void RunPair(YBiquadPairTable* table, YBiquadState* first, YBiquadState* second, double* chunk, int32_t n)
{
    YIIR4State m{first->x1, first->x2, second->x1, second->x2, first->y1, first->y2, second->y1, second->y2};
    YSimdKernelTable::VecIIR4FilterDouble(table, &m, chunk, n);
    first->x1 = m.x1;
    first->x2 = m.x2;
    second->x1 = m.x3;
    second->x2 = m.x4;
    first->y1 = m.y1;
    first->y2 = m.y2;
    second->y1 = m.y3;
    second->y2 = m.y4;
}

template <class Sample, class Sections, class TailFunction>
void Cascade(const Sections& c, TailFunction tail, int32_t sectionCount, const Sample* source, Sample* destination,
             int32_t count, bool pairing)
{
    if (count <= 0)
        return;
    if (sectionCount <= 0)
    {
        if (source != destination)
            Copy(source, destination, count);
        return;
    }
    const bool paired = pairing && c.Section(0)->Pairable == 1;
    const int32_t bulk = count > 7 ? count & ~3 : 0;
    alignas(32) double bufferA[kChunk + 4];
    alignas(32) double bufferB[kChunk + 4];
    double* chunkA = bufferA + kSpare;
    double* chunkB = bufferB + kSpare;
    for (int32_t done = 0; done < bulk;)
    {
        const int32_t n = bulk - done > kChunk ? kChunk : bulk - done;
        Load(source + done, chunkA, n);
        double* current = chunkA;
        double* other = chunkB;
        if (!paired || sectionCount == 1)
        {
            for (int32_t s = 0; s < sectionCount; ++s)
            {
                YSimdKernelTable::VecBiquadFilterDoubleScratch(c.Section(s), c.State(s), current, other, n);
                double* t = current;
                current = other;
                other = t;
            }
        }
        else
        {
            int32_t s = 0;
            for (; s + 1 < sectionCount; s += 2)
            {
                YBiquadPairTable* table =
                    YKernelState::GetTransitionTable(c.Section(s), c.Section(s + 1), c.State(s), c.State(s + 1));
                RunPair(table, c.State(s), c.State(s + 1), current, n);
            }
            if (s < sectionCount)
            {
                YSimdKernelTable::VecBiquadFilterDoubleScratch(c.Section(s), c.State(s), current, other, n);
                current = other;
            }
        }
        Store(current, destination + done, n);
        done += n;
    }
    if (bulk < count)
        tail(c.sections, c.states, sectionCount, source + bulk, destination + bulk, count - bulk, pairing);
}
}  // namespace

void VecBiquadCascade(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount, const float* source,
                      float* destination, int32_t count, bool pairing)
{
    Cascade(Contiguous{sections, states}, &YSimdKernelTable::VecBiquadCascadeTail, sectionCount, source,
            destination, count, pairing);
}

void VecBiquadCascadeIndirect(YBiquadDesign* const* sections, YBiquadState* const* states, int32_t sectionCount,
                              const float* source, float* destination, int32_t count, bool pairing)
{
    Cascade(Indirect{sections, states}, &YSimdKernelTable::VecBiquadCascadeIndirectTail, sectionCount, source,
            destination, count, pairing);
}

void VecBiquadCascadeDouble(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount,
                            const double* source, double* destination, int32_t count, bool pairing)
{
    Cascade(Contiguous{sections, states}, &YSimdKernelTable::VecBiquadCascadeDoubleTail, sectionCount, source,
            destination, count, pairing);
}

void VecBiquadCascadeIndirectDouble(YBiquadDesign* const* sections, YBiquadState* const* states,
                                    int32_t sectionCount, const double* source, double* destination, int32_t count,
                                    bool pairing)
{
    Cascade(Indirect{sections, states}, &YSimdKernelTable::VecBiquadCascadeIndirectDoubleTail, sectionCount, source,
            destination, count, pairing);
}
}  // namespace YSimdSse2
