#include "modules/unison/YUnisonVoice.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr uint64_t kUnisonRandomMultiplier = 25214903917ull;
constexpr uint64_t kUnisonRandomIncrement = 11ull;
constexpr uint64_t kUnisonRandomMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kUnisonRandomTop = 4294967295ull;

// The fixed seed multipliers of the four curves (pitch, stereo, formant, delay).
constexpr uint32_t kUnisonCurveSeeds[YUnisonVoice::kCurveCount] = {2147483647u, 1431655765u, 1073741823u, 858993459u};
}  // namespace

uint64_t YRandomCurve::NextState(uint64_t state)
{
    return (state * kUnisonRandomMultiplier + kUnisonRandomIncrement) & kUnisonRandomMask;
}

double YRandomCurve::ValueOf(uint64_t state)
{
    const uint64_t top = state >> 16;
    return top == kUnisonRandomTop ? 0.0 : double(top) / double(kUnisonRandomTop);
}

void YRandomCurve::Seed(uint32_t seed)
{
    uint64_t x = seed;
    for (double& p : points)
    {
        x = NextState(x);
        p = ValueOf(x);
    }
    state = x;
    phase = 0.0;
}

double YRandomCurve::Advance()
{
    const double p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
    const double t = phase;
    const double value = p1 +
        t * (0.5 * (p2 - p0) + t * ((p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) + t * (0.5 * (p3 - p0) + 1.5 * (p1 - p2))));
    phase += increment;
    if (phase >= 1.0)
    {
        points[0] = p1;
        points[1] = p2;
        points[2] = p3;
        state = NextState(state);
        points[3] = ValueOf(state);
        phase -= std::floor(phase);
    }
    return value;
}

void YSpectrumQueue::AlignedFree::operator()(float* p) const { ::operator delete(p, std::align_val_t(32)); }

void YSpectrumQueue::SetUp(int32_t capacity, int32_t n)
{
    const int32_t newCapacity = capacity > 0 ? capacity : 0;
    const int32_t newSize = n > 0 ? n : 0;
    if (newCapacity != m_Capacity || newSize != m_Size)
    {
        m_Buffer.reset();
        m_Capacity = newCapacity;
        m_Size = newSize;
        const size_t floats = size_t(m_Capacity) * size_t(m_Size);
        if (floats > 0)
            m_Buffer.reset(static_cast<float*>(::operator new(floats * sizeof(float), std::align_val_t(32))));
    }
    Clear();
}

void YSpectrumQueue::Delay(float* spectrum, int32_t hops)
{
    if (hops < 1 || m_Capacity < 2 || m_Size < 1) return;
    if (hops > m_Capacity - 1) hops = m_Capacity - 1;
    const size_t bytes = size_t(m_Size) * sizeof(float);
    if (m_Count < hops)
    {
        // Filling up: the voice is silent in this channel until D spectra are held.
        std::memcpy(Slot(m_Head + m_Count), spectrum, bytes);
        ++m_Count;
        std::memset(spectrum, 0, bytes);
        return;
    }
    // A shorter delay drops the oldest spectra at once.
    while (m_Count > hops)
    {
        m_Head = (m_Head + 1) % m_Capacity;
        --m_Count;
    }
    // The new spectrum goes behind the newest (a free slot: the count stays below the capacity),
    // the oldest comes out.
    std::memcpy(Slot(m_Head + m_Count), spectrum, bytes);
    std::memcpy(spectrum, Slot(m_Head), bytes);
    m_Head = (m_Head + 1) % m_Capacity;
}

void YUnisonVoice::SetUp(int32_t channels, int32_t N, int32_t queueCapacity)
{
    phaseStates.Resize(channels);
    queues.Resize(channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        phaseStates[c].SetSize(N);
        queues[c].SetUp(queueCapacity, N);
    }
}

void YUnisonVoice::Seed(int32_t index)
{
    for (int32_t k = 0; k < kCurveCount; ++k) curves[k].Seed(uint32_t(uint32_t(index) * kUnisonCurveSeeds[k]));
}
