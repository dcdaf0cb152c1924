#include "modules/eq/YFilterStateArray.h"

#include <cstring>

void* YFilterStateMemory::AllocateAligned(size_t bytes)
{
    // Through the aligned operator new, so that the allocation counters of the tests see it.
    return ::operator new(bytes, std::align_val_t(32));
}

void YFilterStateMemory::FreeAligned(void* block) noexcept
{
    ::operator delete(block, std::align_val_t(32));
}

void YChannelBufferArray::ReleaseBuffer(YChannelBuffer& record) noexcept
{
    record.runningValue = 0;
    record.runningValue2 = 0;
    if (record.samples) YFilterStateMemory::FreeAligned(record.samples);
    record.samples = nullptr;
    record.capacity = 0;
    record.length = 0;
}

void YChannelBufferArray::Resize(int32_t channels, int32_t length)
{
    if (channels < 0) channels = 0;
    if (length < 0) length = 0;
    for (int32_t i = channels; i < m_Count; ++i) ReleaseBuffer(m_Data[i]);
    if (channels > m_Capacity)
    {
        const int32_t capacity = YPowerOfTwoCapacity(channels);
        YChannelBuffer* records = m_Room;
        if (capacity > kInlineRoom)
            records = static_cast<YChannelBuffer*>(YFilterStateMemory::AllocateAligned(sizeof(YChannelBuffer) * size_t(capacity)));
        for (int32_t i = 0; i < capacity; ++i) records[i] = i < m_Count ? m_Data[i] : YChannelBuffer{};
        if (m_Capacity > kInlineRoom) YFilterStateMemory::FreeAligned(m_Data);
        m_Data = records;
        m_Capacity = capacity;
    }
    for (int32_t i = m_Count; i < channels; ++i) m_Data[i] = YChannelBuffer{};
    m_Count = channels;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        YChannelBuffer& record = m_Data[i];
        if (record.capacity < length)
        {
            const int32_t capacity = YPowerOfTwoCapacity(length);
            float* samples = static_cast<float*>(YFilterStateMemory::AllocateAligned(sizeof(float) * size_t(capacity)));
            if (record.samples) YFilterStateMemory::FreeAligned(record.samples);
            record.samples = samples;
            record.capacity = capacity;
        }
        record.length = length;
        if (length > 0) std::memset(record.samples, 0, sizeof(float) * size_t(length));
    }
}

void YChannelBufferArray::Clear() noexcept
{
    if (!m_Data)
    {
        m_Count = 0;
        return;
    }
    for (int32_t i = 0; i < m_Count; ++i) ReleaseBuffer(m_Data[i]);
    if (m_Capacity > kInlineRoom) YFilterStateMemory::FreeAligned(m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Count = 0;
}
