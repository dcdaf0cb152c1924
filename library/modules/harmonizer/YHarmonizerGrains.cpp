#include "modules/harmonizer/YHarmonizerGrains.h"

#include "dsp/YDelayBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kGrainEpsilon = 1e-10;

// Linear interpolation of a grain of `length` samples at a position (wrapping at the length).
float GrainAt(const float* grain, int32_t length, double position)
{
    const int32_t i = int32_t(position);
    const float frac = float(position - double(i));
    const int32_t a = i % length;
    const int32_t b = a + 1 == length ? 0 : a + 1;
    return grain[a] + (grain[b] - grain[a]) * frac;
}
}  // namespace

// ---- mode 1 ----------------------------------------------------------------------------------------

void YHarmonizerGrainRing::Allocate(int32_t longest)
{
    m_Samples.SetCount(std::max(longest, int32_t(2)));
    Reset();
}

void YHarmonizerGrainRing::Reset()
{
    m_Length = m_PreviousLength = m_Half = m_WritePosition = 0;
    m_InverseHalf = 0.0;
    m_Samples.Zero();
    m_Resized = true;
}

void YHarmonizerGrainRing::SetGrainLength(int32_t length)
{
    length = std::clamp(length & ~1, int32_t(0), m_Samples.GetCount() & ~1);
    if (length == m_Length)
    {
        m_Resized = false;
        return;
    }
    const int32_t old = m_Length;
    float* p = m_Samples.GetData();
    if (length > old) std::fill(p + old, p + length, 0.0f);
    if (old > 0)
    {
        ResampleBuffer(p, old, length);
        m_PreviousLength = old;
        m_WritePosition = int32_t(int64_t(m_WritePosition) * length / old);
    }
    else
        m_PreviousLength = m_WritePosition = 0;
    if (m_WritePosition >= length) m_WritePosition = 0;
    m_Length = length;
    m_Half = length / 2;
    m_InverseHalf = m_Half > 0 ? 1.0 / double(m_Half) : 0.0;
    m_Resized = true;
}

void YHarmonizerGrainHead::Setup(YHarmonizerGrainRing& ring, double ratio)
{
    ring.RaiseToOne();
    m_Rate = ratio;
    m_Position = std::fmod(m_Position, double(ring.GetLength()));
    if (std::fabs(ratio - 1.0) < kGrainEpsilon) m_Position = double(ring.GetWritePosition());
}

float YHarmonizerGrainHead::Read(const YHarmonizerGrainRing& ring)
{
    const int32_t length = std::max(ring.GetLength(), int32_t(1));
    const float* s = ring.GetSamples();
    const double p = m_Position;
    const int32_t i = int32_t(p) % length;
    const float frac = float(p - std::floor(p));
    const int32_t i1 = i + 1 == length ? 0 : i + 1;
    const int32_t j = (ring.GetHalf() + i) % length;
    const int32_t j1 = j + 1 == length ? 0 : j + 1;
    const float a = s[i] + (s[i1] - s[i]) * frac;
    const float b = s[j] + (s[j1] - s[j]) * frac;
    const double d = std::fabs(double(ring.GetWritePosition()) - p) * ring.GetInverseHalf();
    const double w = d <= 1.0 ? d : 2.0 - d;
    double next = p + m_Rate;
    if (next >= double(length)) next -= double(length);
    if (next >= double(length)) next = std::fmod(next, double(length));
    m_Position = next;
    return float(double(b) + double(a - b) * w);
}

// ---- mode 0 ----------------------------------------------------------------------------------------

void YHarmonizerGrainCapture::Allocate(int32_t longest)
{
    m_Room = std::max(longest, kFirstGrainLength);
    m_Pool.SetCount(kSlotCount * m_Room);
    Reset();
}

void YHarmonizerGrainCapture::Reset()
{
    m_Pool.Zero();
    for (int32_t s = 0; s < kSlotCount; ++s)
    {
        m_Lengths[s] = kFirstGrainLength;
        m_References[s] = 0;
    }
    m_Writing = 0;
    m_Completed = 1;
    // The capture holds the last completed grain until a newer one replaces it.
    m_References[m_Completed] = 1;
    m_WriteIndex = 0;
    m_NextLength = 0;
    m_Switched = false;
}

void YHarmonizerGrainCapture::SetNextLength(int32_t length)
{
    m_NextLength = std::clamp(length & ~1, int32_t(2), m_Room & ~1);
}

int32_t YHarmonizerGrainCapture::FindFreeSlot() const
{
    for (int32_t s = 0; s < kSlotCount; ++s)
        if (s != m_Writing && m_References[s] == 0) return s;
    return -1;
}

void YHarmonizerGrainCapture::Write(float x)
{
    if (m_Room <= 0)
    {
        m_Switched = false;
        return;
    }
    float* grain = m_Pool.GetData() + size_t(m_Writing) * size_t(m_Room);
    grain[m_WriteIndex] = x;
    if (++m_WriteIndex < m_Lengths[m_Writing])
    {
        m_Switched = false;
        return;
    }
    m_WriteIndex = 0;
    const int32_t next = m_NextLength > 2 ? m_NextLength : m_Lengths[m_Writing];
    const int32_t free = FindFreeSlot();
    if (free < 0)
    {
        // Every other slot is held: this grain is written again, unpublished.
        m_Lengths[m_Writing] = next;
        m_Switched = false;
        return;
    }
    --m_References[m_Completed];
    m_Completed = m_Writing;
    ++m_References[m_Completed];
    m_Writing = free;
    m_Lengths[m_Writing] = next;
    m_Switched = true;
}

int32_t YHarmonizerGrainCapture::TakeCompleted()
{
    ++m_References[m_Completed];
    return m_Completed;
}

void YHarmonizerGrainCapture::Release(int32_t slot)
{
    if (slot >= 0 && slot < kSlotCount && m_References[slot] > 0) --m_References[slot];
}

void YHarmonizerAdaptiveHead::Reset(YHarmonizerGrainCapture* capture)
{
    for (int32_t g = 0; g < 2; ++g)
    {
        if (capture) capture->Release(m_Slots[g]);
        m_Slots[g] = -1;
        m_Lengths[g] = YHarmonizerGrainCapture::kFirstGrainLength;
        m_Positions[g] = 0.0;
    }
    m_Inverse = 1.0 / YHarmonizerGrainCapture::kFirstGrainLength;
    m_Current = m_Previous = 0;
    m_Pending = false;
    m_Rate = 1.0;
}

void YHarmonizerAdaptiveHead::Setup(double ratio)
{
    m_Rate = ratio;
    m_Pending = false;
}

float YHarmonizerAdaptiveHead::Sample(const YHarmonizerGrainCapture& capture, int32_t index, double position,
                                      int32_t length) const
{
    const int32_t slot = m_Slots[index];
    // The placeholder grain is silent.
    if (slot < 0) return 0.0f;
    return GrainAt(capture.GetGrain(slot), length, position);
}

float YHarmonizerAdaptiveHead::Read(YHarmonizerGrainCapture& capture)
{
    m_Pending = m_Pending || capture.IsSwitched();
    const int32_t cur = m_Current, prv = m_Previous;
    const int32_t lc = std::max(m_Lengths[cur], int32_t(1));
    const int32_t lp = std::max(m_Lengths[prv], int32_t(1));
    const double p0 = m_Positions[0], p1 = m_Positions[1];
    const double inverse = m_Inverse;
    const float a = Sample(capture, cur, p0, lc);
    const float b = Sample(capture, prv, p1, lp);
    double n0 = p0 + m_Rate, n1 = p1 + m_Rate;
    const int32_t half = lc / 2;
    if (p0 >= double(half) && n0 >= double(lc))
    {
        n0 = std::fmod(n0, double(lc));
        if (m_Pending)
        {
            m_Pending = false;
            m_Current ^= 1;
            const int32_t g = m_Current;
            capture.Release(m_Slots[g]);
            m_Slots[g] = capture.TakeCompleted();
            m_Lengths[g] = std::max(capture.GetGrainLength(m_Slots[g]), int32_t(1));
            m_Inverse = 1.0 / double(m_Lengths[g]);
            n0 = std::fmod(n0, double(m_Lengths[g]));
        }
    }
    else if (m_Previous != m_Current && n0 >= double(half))
    {
        m_Previous = m_Current;
        n1 = n0 - double(m_Lengths[m_Current] / 2);
    }
    const float out = a + (b - a) * float(2.0 * std::fabs(0.5 - inverse * p0));
    m_Positions[0] = n0;
    m_Positions[1] = std::fmod(n1, double(std::max(m_Lengths[m_Previous], int32_t(1))));
    if (m_Positions[1] < 0.0) m_Positions[1] += double(std::max(m_Lengths[m_Previous], int32_t(1)));
    return out;
}

// ---- strum ------------------------------------------------------------------------------------------

void YHarmonizerStrumMixer::Allocate(int32_t longest)
{
    m_Length = std::max(longest, int32_t(1)) + 1;
    m_Ring.SetCount(m_Length);
    Reset();
}

void YHarmonizerStrumMixer::Reset()
{
    m_Ring.Zero();
    m_Position = 0;
}
