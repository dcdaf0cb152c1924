// The sample-by-sample cascade routines behind the cascade kernels' short runs: groups of up to
// four sections, each sample taken through the whole group before the next. Groups of four keep
// the pairs at (0, 1), (2, 3), ... as in the chunked path, so a sample gives the same output and
// memory whichever path it takes.
#include "simd/YSimdFilterKernels.h"

#include "platform/ipp/IppSignal.h"

namespace
{
constexpr double kLimit = 100000.0;

inline double Limit(double y)
{
    return y > kLimit ? kLimit : (y < -kLimit ? -kLimit : y);
}

inline double SectionStep(const YBiquadDesign& s, YBiquadState& m, double x)
{
    const double y = Limit(s.b0 * x + s.b1 * m.x1 + s.b2 * m.x2 + s.a1n * m.y1 + s.a2n * m.y2);
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

// A pair as one fourth-order step; the first state holds the newer half of the memory.
inline double PairStep(const YBiquadPairTable& t, YBiquadState& first, YBiquadState& second, double x)
{
    const double* b = t.b;
    const double* c = t.c;
    const double y = Limit(b[0] * x + b[1] * first.x1 + b[2] * first.x2 + b[3] * second.x1 + b[4] * second.x2 +
                           c[0] * first.y1 + c[1] * first.y2 + c[2] * second.y1 + c[3] * second.y2);
    second.x2 = second.x1;
    second.x1 = first.x2;
    first.x2 = first.x1;
    first.x1 = x;
    second.y2 = second.y1;
    second.y1 = first.y2;
    first.y2 = first.y1;
    first.y1 = y;
    return y;
}

struct Contiguous
{
    YBiquadDesign* sections;
    YBiquadState* states;
    YBiquadDesign& Section(int32_t i) const { return sections[i]; }
    YBiquadState& State(int32_t i) const { return states[i]; }
};

struct Indirect
{
    YBiquadDesign* const* sections;
    YBiquadState* const* states;
    YBiquadDesign& Section(int32_t i) const { return *sections[i]; }
    YBiquadState& State(int32_t i) const { return *states[i]; }
};

inline void CopyBlock(const float* source, float* destination, int32_t count)
{
    ippsCopy_32f(source, destination, count);
}

inline void CopyBlock(const double* source, double* destination, int32_t count)
{
    ippsCopy_64f(source, destination, count);
}

inline void FilterOne(YBiquadDesign* s, YBiquadState* m, const float* source, float* destination, int32_t count)
{
    YSimdKernelTable::VecBiquadFilter(s, m, source, destination, count);
}

inline void FilterOne(YBiquadDesign* s, YBiquadState* m, const double* source, double* destination, int32_t count)
{
    YSimdKernelTable::VecBiquadFilterDouble(s, m, source, destination, count);
}

template <class Sample, class Sections>
void Tail(const Sections& c, int32_t sectionCount, const Sample* source, Sample* destination, int32_t count,
          bool pairing)
{
    if (count <= 0)
        return;
    if (sectionCount <= 0)
    {
        if (source != destination)
            CopyBlock(source, destination, count);
        return;
    }
    const bool paired = pairing && c.Section(0).Pairable == 1;
    for (int32_t g = 0; g < sectionCount; g += 4)
    {
        const int32_t n = sectionCount - g < 4 ? sectionCount - g : 4;
        const Sample* in = g == 0 ? source : destination;
        if (n == 1)
        {
            FilterOne(&c.Section(g), &c.State(g), in, destination, count);
            continue;
        }
        if (paired)
        {
            const YBiquadPairTable* first = YKernelState::GetTransitionTable(&c.Section(g), &c.Section(g + 1),
                                                                             &c.State(g), &c.State(g + 1));
            const YBiquadPairTable* second =
                n == 4 ? YKernelState::GetTransitionTable(&c.Section(g + 2), &c.Section(g + 3), &c.State(g + 2),
                                                          &c.State(g + 3))
                       : nullptr;
            for (int32_t i = 0; i < count; ++i)
            {
                double y = PairStep(*first, c.State(g), c.State(g + 1), double(in[i]));
                if (n == 3)
                    y = SectionStep(c.Section(g + 2), c.State(g + 2), y);
                else if (n == 4)
                    y = PairStep(*second, c.State(g + 2), c.State(g + 3), y);
                destination[i] = Sample(y);
            }
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                double y = double(in[i]);
                for (int32_t k = g; k < g + n; ++k)
                    y = SectionStep(c.Section(k), c.State(k), y);
                destination[i] = Sample(y);
            }
        }
    }
}
}  // namespace

namespace YSimdKernelTable
{
void VecBiquadCascadeTail(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount, const float* source,
                          float* destination, int32_t count, bool pairing)
{
    Tail(Contiguous{sections, states}, sectionCount, source, destination, count, pairing);
}

void VecBiquadCascadeIndirectTail(YBiquadDesign* const* sections, YBiquadState* const* states, int32_t sectionCount,
                                  const float* source, float* destination, int32_t count, bool pairing)
{
    Tail(Indirect{sections, states}, sectionCount, source, destination, count, pairing);
}

void VecBiquadCascadeDoubleTail(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount,
                                const double* source, double* destination, int32_t count, bool pairing)
{
    Tail(Contiguous{sections, states}, sectionCount, source, destination, count, pairing);
}

void VecBiquadCascadeIndirectDoubleTail(YBiquadDesign* const* sections, YBiquadState* const* states,
                                        int32_t sectionCount, const double* source, double* destination,
                                        int32_t count, bool pairing)
{
    Tail(Indirect{sections, states}, sectionCount, source, destination, count, pairing);
}
}  // namespace YSimdKernelTable
