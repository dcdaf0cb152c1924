#include "dsp/YFractionalDelayLine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

YFractionalDelayLine::YFractionalDelayLine(YFractionalDelayLine&& other) noexcept
{
    MoveFrom(other);
}

YFractionalDelayLine& YFractionalDelayLine::operator=(YFractionalDelayLine&& other) noexcept
{
    if (this != &other)
        MoveFrom(other);
    return *this;
}

void YFractionalDelayLine::MoveFrom(YFractionalDelayLine& other)
{
    m_Buffer.Free();
    m_Buffer.Swap(other.m_Buffer);
    m_Used = other.m_Used;
    m_Length = other.m_Length;
    m_PendingLength = other.m_PendingLength;
    m_Size = other.m_Size;
    m_WritePos = other.m_WritePos;
    m_ReadPos = other.m_ReadPos;
    m_NewReadPos = other.m_NewReadPos;
    m_Position = other.m_Position;
    m_Step = other.m_Step;
    m_Remaining = other.m_Remaining;
    m_Kind = other.m_Kind;
    m_FadeLength = other.m_FadeLength;
    other.ClearState();
}

int32_t YFractionalDelayLine::RingSizeFor(int32_t length)
{
    if (length < 2)
        return 2;
    return int32_t(std::bit_ceil(uint32_t(length) + 1u));
}

void YFractionalDelayLine::Reserve(int32_t longestLength)
{
    const int32_t longest = std::clamp(longestLength, int32_t(1), kLongestReservable);
    const int32_t size = RingSizeFor(longest);
    if (size > m_Buffer.GetCount())
        m_Buffer.SetCount(size);  // keeps the samples in use
}

void YFractionalDelayLine::Release()
{
    m_Buffer.Free();
    ClearState();
}

void YFractionalDelayLine::Restart(int32_t fadeLength)
{
    ClearState();
    m_FadeLength = fadeLength;
}

int32_t YFractionalDelayLine::GetLongestLength() const
{
    const int32_t capacity = m_Buffer.GetCount();
    if (capacity < 2)
        return 0;
    return int32_t(std::bit_floor(uint32_t(capacity))) - 1;
}

void YFractionalDelayLine::FadeOutFromRead(int32_t fadeLength)
{
    if (m_Size <= 0) return;
    const int32_t mask = m_Size - 1;
    const int32_t faded = std::clamp(fadeLength, int32_t(0), m_Size);
    float* ring = m_Buffer.GetData();
    // The factor steps down from 1 by repeated subtraction, in double.
    const double step = faded > 0 ? 1.0 / double(faded) : 0.0;
    double factor = 1.0;
    for (int32_t i = 0; i < faded; ++i, factor -= step) ring[(m_ReadPos + i) & mask] *= float(factor);
    for (int32_t i = faded; i < m_Size; ++i) ring[(m_ReadPos + i) & mask] = 0.0f;
}

void YFractionalDelayLine::ClearState()
{
    m_Used = 0;
    m_Length = 0;
    m_PendingLength = 0;
    m_Size = 0;
    m_WritePos = 0;
    m_ReadPos = 0;
    m_NewReadPos = 0;
    m_Position = 0.0;
    m_Step = 0.0;
    m_Remaining = 0;
}

void YFractionalDelayLine::TakeKind(int32_t kind)
{
    if (m_Kind == kind)
        return;
    m_Kind = kind;
    // The other kind's transition cannot be continued by this one: start again from nothing.
    // The storage stays (freeing it here would release memory on the audio thread).
    if (m_Remaining > 0)
        ClearState();
}

void YFractionalDelayLine::StartEmpty(int32_t length)
{
    m_Size = RingSizeFor(length);
    m_Used = std::max(m_Used, m_Size);
    std::memset(m_Buffer.GetData(), 0, size_t(m_Used) * sizeof(float));
    m_Remaining = 0;
    m_PendingLength = length;
    m_Length = length;
    m_ReadPos = 0;
    m_WritePos = length;
}

int32_t YFractionalDelayLine::GrowFor(int32_t length, int32_t oldest)
{
    const int32_t oldSize = m_Size;
    if (length <= m_Length)
        return oldSize;
    const int32_t size = RingSizeFor(length);
    if (size <= m_Size)
        return oldSize;
    Unwrap(oldest);
    m_Size = size;
    m_Used = std::max(m_Used, size);
    return oldSize;
}

bool YFractionalDelayLine::SetLength(int32_t length)
{
    if (length > GetLongestLength())
        length = GetLongestLength();
    if (length <= 0)
    {
        ClearState();
        return true;
    }
    TakeKind(kKindFractional);
    if (length == m_Length)
        return false;
    if (m_Length == 0)
    {
        StartEmpty(length);
        return true;
    }
    const bool gliding = m_Remaining > 0;
    const int32_t oldLength = m_Length;
    GrowFor(length, gliding ? int32_t(m_Position) : m_ReadPos);
    // The delay the reading realises now: the glide's, or the fixed one.
    double delay = double(oldLength);
    if (gliding)
        delay = std::fmod(double(m_Size) - m_Position + double(m_WritePos), double(m_Size));
    else
        m_Position = double(m_ReadPos);
    m_Length = length;
    if (delay > 2.0)
    {
        m_Step = delay / double(length);
        m_Remaining = length;
        return true;
    }
    // Too short to glide from: jump, and let the ring hold the last written sample only.
    m_Remaining = 0;
    const int32_t mask = m_Size - 1;
    m_ReadPos = (m_WritePos - length + m_Size) & mask;
    float* ring = m_Buffer.GetData();
    const float last = ring[std::max(m_WritePos, int32_t(1)) - 1];
    std::fill(ring, ring + m_Size, last);
    return true;
}

void YFractionalDelayLine::Unwrap(int32_t position)
{
    if (m_Length < 2 || m_WritePos >= position)
        return;
    // Needs Size + position samples of storage; a growing ring always has them (see header).
    if (position <= 0 || position >= m_Size || m_Size + position > m_Buffer.GetCount())
        return;
    float* ring = m_Buffer.GetData();
    std::memcpy(ring + m_Size, ring, size_t(position) * sizeof(float));
    std::memmove(ring, ring + position, size_t(m_Size) * sizeof(float));
    m_Used = std::max(m_Used, m_Size + position);
    const int32_t mask = m_Size - 1;
    m_ReadPos = (m_ReadPos - position + m_Size) & mask;
    m_WritePos = (m_WritePos - position + m_Size) & mask;
    m_Position = std::fmod(double(m_Size - position) + m_Position, double(m_Size));
}

void YFractionalDelayLine::ProcessBlock(float* samples, int32_t count)
{
    if (m_Length <= 0 || count <= 0)
        return;
    int32_t done = 0;
    for (; m_Remaining > 0 && done < count; ++done)
    {
        const float delayed = Read();
        Write(samples[done]);
        samples[done] = delayed;
    }
    ProcessFixed(samples + done, count - done);
}

void YFractionalDelayLine::ProcessFixed(float* samples, int32_t count)
{
    if (m_Length <= 0 || count <= 0)
        return;
    float* ring = m_Buffer.GetData();
    const int32_t mask = m_Size - 1;
    int32_t read = m_ReadPos & mask;
    int32_t write = m_WritePos & mask;
    int32_t done = 0;
    while (done < count)
    {
        const int32_t run = std::min({count - done, m_Size - read, m_Size - write});
        float* io = samples + done;
        if (read + run <= write || write + run <= read)
        {
            // The two runs do not meet: a plain swap through the ring that the compiler vectorises.
            float* __restrict from = ring + read;
            float* __restrict to = ring + write;
            float* __restrict data = io;
            for (int32_t i = 0; i < run; ++i)
            {
                const float delayed = from[i];
                to[i] = data[i];
                data[i] = delayed;
            }
        }
        else
        {
            // A length shorter than the run: each sample is read before the one written over it.
            for (int32_t i = 0; i < run; ++i)
            {
                const float delayed = ring[read + i];
                ring[write + i] = io[i];
                io[i] = delayed;
            }
        }
        done += run;
        read = (read + run) & mask;
        write = (write + run) & mask;
    }
    m_ReadPos = read;
    m_WritePos = write;
}

// ---- YDelayLineArray ----------------------------------------------------------------------------

void YDelayLineArray::SetCount(int32_t n)
{
    const int32_t count = std::max(n, int32_t(0));
    const int32_t capacity = count < 3 ? count : int32_t(std::bit_ceil(uint32_t(count)));
    // Records dropped from the end release their storage.
    for (int32_t i = count; i < m_Count; ++i)
        (*this)[i].Release();
    if (count < m_Count)
        m_Count = count;
    if (capacity != m_Capacity)
        ResizeDelayLineArray(*this, capacity);
    for (int32_t i = m_Count; i < count; ++i)
        (*this)[i] = YFractionalDelayLine();
    m_Count = count;
}

void YDelayLineArray::Prepare(int32_t n, int32_t fadeLength, int32_t longest)
{
    SetCount(n);
    const int32_t ring = YFractionalDelayLine::RingSizeFor(std::clamp(longest, int32_t(1), YFractionalDelayLine::kLongestReservable));
    for (int32_t c = 0; c < m_Count; ++c)
    {
        YFractionalDelayLine& line = (*this)[c];
        if (line.GetCapacity() > ring) line.Release();
        line.Reserve(longest);
        line.Restart(fadeLength);
    }
}

void ResizeDelayLineArray(YDelayLineArray& array, int32_t capacity)
{
    capacity = std::max(capacity, int32_t(0));
    const int32_t keep = std::min(array.m_Count, capacity);
    YFractionalDelayLine* from = array.Data();
    for (int32_t i = keep; i < array.m_Count; ++i)
        from[i].Release();
    if (capacity > YDelayLineArray::kInlineCount)
    {
        auto block = std::make_unique<YFractionalDelayLine[]>(size_t(capacity));
        for (int32_t i = 0; i < keep; ++i)
            block[size_t(i)] = std::move(from[i]);
        array.m_Heap = std::move(block);
    }
    else
    {
        if (array.m_Heap)
        {
            for (int32_t i = 0; i < keep; ++i)
                array.m_Inline[i] = std::move(from[i]);
            array.m_Heap.reset();
        }
        for (int32_t i = keep; i < YDelayLineArray::kInlineCount; ++i)
            array.m_Inline[i] = YFractionalDelayLine();
    }
    array.m_Capacity = capacity;
    array.m_Count = keep;
}
