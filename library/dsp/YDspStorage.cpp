#include "dsp/YDspStorage.h"

#include "core/YPowerOfTwo.h"

#include <cstring>
#include <new>

int32_t DspCapacityFor(int32_t count, int32_t inlineRoom)
{
    if (count <= inlineRoom || count < 3)
        return count < 0 ? 0 : count;
    return YNextPowerOfTwo(count);
}

YOwnedAlignedBuffer::~YOwnedAlignedBuffer() = default;

void YAlignedFloatArray::SetCapacity(int32_t n)
{
    if (n <= 0)
    {
        Free();
        return;
    }
    if (n == capacity && data)
        return;
    const int32_t keep = count < n ? count : n;
    float* target;
    if (n <= kInlineRoom)
        target = m_Room;
    else
        target = static_cast<float*>(::operator new(((size_t(n) * sizeof(float)) + 31) & ~size_t(31),
                                                    std::align_val_t(32)));
    if (target != data && keep > 0)
        std::memmove(target, data, size_t(keep) * sizeof(float));
    if (data && data != m_Room && data != target)
        ::operator delete(data, std::align_val_t(32));
    data = target;
    capacity = n;
    count = keep;
}

void YAlignedFloatArray::SetCount(int32_t n)
{
    if (n <= 0)
    {
        Free();
        return;
    }
    const int32_t wanted = DspCapacityFor(n, kInlineRoom);
    if (wanted != capacity || !data)
        SetCapacity(wanted);
    if (n > count)
        std::memset(data + count, 0, size_t(n - count) * sizeof(float));
    count = n;
}

void YAlignedFloatArray::Free()
{
    if (data && data != m_Room)
        ::operator delete(data, std::align_val_t(32));
    data = nullptr;
    capacity = 0;
    count = 0;
}
