// Per-channel state containers of the filtering modules: one fixed-size entry per audio channel
// (the band-pass module's entry holds the memory of ten filter sections), two entries inside the
// object so that mono and stereo never touch the heap, a 32-byte aligned heap block above that.
// Also the per-channel sample-buffer array that delay-like owners keep, with its clearing.
//
// Thread: sized and cleared in set-up calls (Reset, destruction); the audio thread only reads and
// writes the entries in use.
#pragma once

#include "core/YPowerOfTwo.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace YFilterStateMemory
{
void* AllocateAligned(size_t bytes);
void FreeAligned(void* block) noexcept;
}  // namespace YFilterStateMemory

// The capacity that the channel sizing asks for c channels: c itself below 3, else the next power
// of two at or above c.
inline int32_t YFilterStateCapacityFor(int32_t channels)
{
    return YPowerOfTwoCapacity(channels < 0 ? 0 : channels);
}

template <class Entry>
class YFilterStateArrayT
{
    static_assert(std::is_trivially_copyable_v<Entry>, "entries move as bytes");

public:
    static constexpr int32_t kInlineRoom = 2;

    YFilterStateArrayT() = default;
    ~YFilterStateArrayT() { Free(); }
    YFilterStateArrayT(const YFilterStateArrayT&) = delete;
    YFilterStateArrayT& operator=(const YFilterStateArrayT&) = delete;

    // n = 0 releases the storage; 1..2 moves the first n entries into the object; above 2 an
    // aligned heap block of n entries that keeps what the storage held. The count is cut to n.
    void SetCapacity(int32_t n)
    {
        if (n < 0) n = 0;
        if (n == 0)
        {
            Free();
            return;
        }
        if (n > kInlineRoom)
        {
            Entry* block = static_cast<Entry*>(YFilterStateMemory::AllocateAligned(sizeof(Entry) * size_t(n)));
            const int32_t keep = m_Capacity < n ? m_Capacity : n;
            if (keep > 0) std::memcpy(static_cast<void*>(block), m_Data, sizeof(Entry) * size_t(keep));
            ReleaseHeap();
            m_Data = block;
        }
        else
        {
            if (m_Capacity > kInlineRoom)
            {
                std::memcpy(static_cast<void*>(m_Room), m_Data, sizeof(Entry) * size_t(n));
                ReleaseHeap();
            }
            m_Data = m_Room;
        }
        m_Capacity = n;
        if (m_Count > n) m_Count = n;
    }

    // Sizes the array for c channels: growing takes the capacity rule's value when the storage
    // is too small; shrinking (or the same count) moves to exactly the rule's value, so storage
    // never stays larger than the channels need. Entries are not cleared (ZeroInUse does).
    void SizeForChannels(int32_t channels)
    {
        if (m_Count < channels)
        {
            const int32_t needed = YFilterStateCapacityFor(channels);
            if (needed > m_Capacity) SetCapacity(needed);
            m_Count = channels;
            return;
        }
        m_Count = channels > 0 ? channels : 0;
        const int32_t needed = YFilterStateCapacityFor(m_Count);
        if (needed != m_Capacity) SetCapacity(needed);
    }

    void ZeroInUse()
    {
        if (m_Count > 0) std::memset(static_cast<void*>(m_Data), 0, sizeof(Entry) * size_t(m_Count));
    }

    // Releases heap storage; no entries, capacity 0.
    void Free() noexcept
    {
        ReleaseHeap();
        m_Data = nullptr;
        m_Capacity = 0;
        m_Count = 0;
    }

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    bool IsInline() const { return m_Data == m_Room && m_Capacity > 0; }
    Entry* GetData() { return m_Data; }
    Entry& operator[](int32_t channel) { return m_Data[channel]; }
    const Entry& operator[](int32_t channel) const { return m_Data[channel]; }

private:
    void ReleaseHeap() noexcept
    {
        if (m_Capacity > kInlineRoom && m_Data) YFilterStateMemory::FreeAligned(m_Data);
    }

    Entry* m_Data = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
    alignas(32) Entry m_Room[kInlineRoom] = {};
};

// Two arrays sized and released together (a filter pair's left and right memories).
template <class Entry>
struct YFilterStatePairT
{
    void Free() noexcept
    {
        first.Free();
        second.Free();
    }
    YFilterStateArrayT<Entry> first;
    YFilterStateArrayT<Entry> second;
};

// One channel's sample buffer with its running values.
struct YChannelBuffer
{
    float* samples = nullptr;  // 32-byte aligned
    int32_t capacity = 0;
    int32_t length = 0;
    int64_t runningValue = 0;
    int32_t runningValue2 = 0;
};

// The per-channel buffers of an owner: two records inside the object, a heap block above.
class YChannelBufferArray
{
public:
    static constexpr int32_t kInlineRoom = 2;

    YChannelBufferArray() = default;
    ~YChannelBufferArray() { Clear(); }
    YChannelBufferArray(const YChannelBufferArray&) = delete;
    YChannelBufferArray& operator=(const YChannelBufferArray&) = delete;

    // Sets the channel count (new records empty; records past the count released) and gives
    // every record in use at least `length` samples, zeroed. Set-up only.
    void Resize(int32_t channels, int32_t length);
    // Releases every record's buffer and the record storage; running values and lengths become
    // 0. Safe to repeat.
    void Clear() noexcept;

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    YChannelBuffer& operator[](int32_t channel) { return m_Data[channel]; }

private:
    static void ReleaseBuffer(YChannelBuffer& record) noexcept;

    YChannelBuffer* m_Data = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
    YChannelBuffer m_Room[kInlineRoom];
};
