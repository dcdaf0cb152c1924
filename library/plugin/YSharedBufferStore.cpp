#include "plugin/YSharedBufferStore.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>

void YSharedBufferStore::FreeAligned::operator()(float* p) const { std::free(p); }

float* YSharedBufferStore::AddBuffer(int32_t slot, int32_t size)
{
    if (slot < 0 || slot >= kSlotCount || size < 0) throw std::bad_alloc();
    const size_t bytes = (size_t(size) * sizeof(float) + 31) / 32 * 32;
    auto* data = static_cast<float*>(std::aligned_alloc(32, bytes == 0 ? 32 : bytes));
    if (!data) throw std::bad_alloc();
    std::memset(data, 0, bytes == 0 ? 32 : bytes);
    Buffer buffer;
    buffer.m_Data.reset(data);
    buffer.m_Size = size;
    m_Slots[slot].m_Buffers.push_back(std::move(buffer));
    return data;
}
