// The buffers that the instances of one instance tree share (the modular engine hands them out):
// 16 slots, each a use counter and a list of aligned buffers. Created once per tree by
// YAudioPluginBase::CreateSharedSettings; every buffer is freed with the store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class YSharedBufferStore
{
public:
    static constexpr int32_t kSlotCount = 16;

    struct FreeAligned
    {
        void operator()(float* p) const;
    };
    struct Buffer
    {
        std::unique_ptr<float[], FreeAligned> m_Data;
        int32_t m_Size = 0;
        int32_t m_Used = 0;
    };
    struct Slot
    {
        int64_t m_UseCounter = 0;
        std::vector<Buffer> m_Buffers;
    };

    YSharedBufferStore() = default;
    YSharedBufferStore(const YSharedBufferStore&) = delete;
    YSharedBufferStore& operator=(const YSharedBufferStore&) = delete;

    Slot& GetSlot(int32_t index) { return m_Slots[index]; }
    // Appends a zeroed buffer of `size` floats, 32-byte aligned, to a slot (set-up time).
    float* AddBuffer(int32_t slot, int32_t size);

private:
    Slot m_Slots[kSlotCount];
};
