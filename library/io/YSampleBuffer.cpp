#include "io/YSampleBuffer.h"

#include "core/YException.h"
#include "io/YCustomChunks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kBlockAlignment = 32;
// One guard float before the samples, three after them.
constexpr size_t kGuardBefore = 1;
constexpr size_t kGuardFloats = 4;

[[noreturn]] void ThrowOutOfMemory() { throw YException(YString("Out of memory."), YException::kGeneral); }

void CheckSize(int32_t channels, int32_t length)
{
    if (channels < 0 || length < 0)
        throw YException(YString("Invalid sample buffer size."), YException::kInvalidArgument);
}

// The capacity of the framework's pointer arrays for a count: held inline up to 2, else the
// next power of two at or above it.
int32_t CapacityFor(int32_t n)
{
    if (n <= 2) return n;
    int32_t capacity = 4;
    while (capacity < n) capacity *= 2;
    return capacity;
}

// Sizes a pointer array to n entries; new entries are null.
void SizeArray(YInlineArray2T<float*>& array, int32_t n)
{
    const int32_t old = array.m_Count;
    if (old < n)
    {
        if (array.m_Capacity < n) array.SetCapacity(CapacityFor(n));
    }
    else
    {
        array.m_Count = n;
        if (CapacityFor(n) != array.m_Capacity) array.SetCapacity(CapacityFor(n));
    }
    for (int32_t i = old; i < n; ++i) array.m_Data[i] = nullptr;
    array.m_Count = n;
}

// The array emptied and its storage released, without touching what its entries point to.
void EmptyArray(YInlineArray2T<float*>& array)
{
    array.m_Count = 0;
    array.SetCapacity(0);
}
}  // namespace

YSampleGainEnvelope::~YSampleGainEnvelope() = default;

YSampleBuffer::YSampleBuffer()
    : m_RefCount(1),
      m_Length(0),
      m_SampleRate(48000.0),
      m_ChannelCount(0),
      m_PeakScale(0.0f),
      m_AllocatedLength(0),
      m_Bits(32),
      m_Flags(kFloatFormat)
{
}

YSampleBuffer::~YSampleBuffer()
{
    Free();
    EmptyArray(m_Channels);
    EmptyArray(m_Blocks);
}

void YSampleBuffer::SetCustomChunks(std::unique_ptr<YCustomChunks> chunks)
{
    m_CustomChunks = std::move(chunks);
}

void YSampleBuffer::Free()
{
    if (!IsExternal() && m_Channels.m_Count > 0)
    {
        for (int32_t i = 0; i < m_Channels.m_Count; ++i)
        {
            float* block = i < m_Blocks.m_Count && m_Blocks[i] != nullptr ? m_Blocks[i] : m_Channels[i];
            if (block != nullptr) std::free(block);
        }
    }
    EmptyArray(m_Channels);
    EmptyArray(m_Blocks);
    m_ChannelCount = 0;
    m_Length = 0;
    m_AllocatedLength = 0;
    m_Flags = uint8_t(m_Flags & ~kExternal);
    m_CustomChunks.reset();
}

void YSampleBuffer::SetChannelCount(int32_t channels)
{
    SizeArray(m_Channels, channels);
    SizeArray(m_Blocks, channels);
    m_ChannelCount = channels;
}

void YSampleBuffer::AllocateChannel(int32_t channel, int32_t length)
{
    const size_t floats = size_t(length) + kGuardFloats;
    const size_t bytes = (floats * sizeof(float) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    float* block = static_cast<float*>(std::aligned_alloc(kBlockAlignment, bytes));
    m_Blocks[channel] = block;
    m_Channels[channel] = block != nullptr ? block + kGuardBefore : nullptr;
    if (block == nullptr) ThrowOutOfMemory();
    block[0] = 0.0f;
    block[size_t(length) + 1] = 0.0f;
    block[size_t(length) + 2] = 0.0f;
    block[size_t(length) + 3] = 0.0f;
}

void YSampleBuffer::Allocate(int32_t channels, int32_t length)
{
    CheckSize(channels, length);
    if (channels == m_ChannelCount && length == m_Length) return;
    Free();
    m_Length = length;
    SetChannelCount(channels);
    for (int32_t c = 0; c < channels; ++c) AllocateChannel(c, length);
    m_AllocatedLength = length;
}

void YSampleBuffer::Setup(int32_t channels, double sampleRate, int32_t length, bool clear)
{
    if (channels != m_ChannelCount || length != m_Length || std::fabs(sampleRate - m_SampleRate) >= 1e-10)
    {
        Free();
        m_SampleRate = sampleRate;
        Allocate(channels, length);
    }
    if (clear)
        for (int32_t c = 0; c < m_ChannelCount; ++c) std::memset(m_Channels[c], 0, sizeof(float) * size_t(m_Length));
}

void YSampleBuffer::Attach(float* const* pointers, int32_t channels, int32_t length, int32_t offset)
{
    CheckSize(channels, length);
    Free();
    m_Flags = uint8_t(m_Flags | kExternal);
    m_Length = length;
    m_AllocatedLength = length;
    SetChannelCount(channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        m_Channels[c] = pointers[c] + offset;
        m_Blocks[c] = pointers[c];
    }
}

void YSampleBuffer::ReferTo(const YSampleBuffer& source, int32_t maxLength, int32_t offset)
{
    if (&source == this) return;
    Free();
    const int32_t channels = source.m_ChannelCount;
    m_SampleRate = source.m_SampleRate;
    m_AllocatedLength = source.m_AllocatedLength;
    m_Name = source.m_Name;
    m_Length = source.m_Length < maxLength ? source.m_Length : maxLength;
    m_Flags = uint8_t(m_Flags | kExternal);
    SetChannelCount(channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        m_Channels[c] = source.m_Channels[c] + offset;
        m_Blocks[c] = source.m_Blocks[c] != nullptr ? source.m_Blocks[c] + offset : nullptr;
    }
}

void YSampleBuffer::Detach()
{
    EmptyArray(m_Channels);
    EmptyArray(m_Blocks);
    m_ChannelCount = 0;
    m_Length = 0;
    m_AllocatedLength = 0;
    m_Flags = uint8_t(m_Flags & ~kExternal);
}

void YSampleBuffer::TakeChannels(YSampleBuffer& source)
{
    if (&source == this) return;
    const bool sourceOwns = !source.IsExternal();
    ReferTo(source, INT32_MAX, 0);
    // The blocks change hands: this buffer releases them from now on, the source forgets them.
    m_Flags = uint8_t(sourceOwns ? (m_Flags & ~kExternal) : (m_Flags | kExternal));
    source.Detach();
}

YSampleBuffer& YSampleBuffer::operator=(const YSampleBuffer& source)
{
    if (&source == this) return *this;
    Free();
    m_RefCount.exchange(1);
    m_SampleRate = source.m_SampleRate;
    m_PeakScale = source.m_PeakScale;
    SetFormat(source.m_Bits, source.IsFloatFormat());
    m_Flags = uint8_t(m_Flags & ~kExternal);
    Allocate(source.m_ChannelCount, source.m_Length);
    for (int32_t c = 0; c < m_ChannelCount; ++c)
        std::memcpy(m_Channels[c], source.m_Channels[c], sizeof(float) * size_t(m_Length));
    return *this;
}
