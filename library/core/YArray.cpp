#include "core/YArray.h"

#include "core/YException.h"
#include "core/YPowerOfTwo.h"

#include <cstdlib>

namespace YArrayMemory
{
namespace
{
constexpr size_t kAlignment = 32;
size_t AlignedSize(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }
}  // namespace

void* Allocate(size_t bytes, bool aligned)
{
    void* block = aligned ? std::aligned_alloc(kAlignment, AlignedSize(bytes)) : std::malloc(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void* Reallocate(void* block, size_t liveBytes, size_t bytes, bool aligned)
{
    if (!aligned)
    {
        void* moved = std::realloc(block, bytes);
        if (!moved) throw std::bad_alloc();
        return moved;
    }
    void* moved = Allocate(bytes, true);
    if (block)
    {
        std::memcpy(moved, block, liveBytes < bytes ? liveBytes : bytes);
        std::free(block);
    }
    return moved;
}

void Free(void* block, bool aligned)
{
    (void)aligned;  // aligned_alloc blocks go back through free as well
    std::free(block);
}

int32_t GrowCapacity(int32_t count, int32_t room)
{
    if (count < room) return count + 1;
    if (count >= (1 << 30)) throw std::bad_alloc();
    int32_t capacity = 1;
    while (capacity <= count) capacity <<= 1;
    return capacity;
}

int32_t ShrinkTarget(int32_t count, int32_t room)
{
    if (count <= (room > 2 ? room : 2)) return count;
    return YNextPowerOfTwo(count);
}

void ThrowIndexOutOfRange() { throw YException(YString("Index out of range."), YException::kGeneral); }
}  // namespace YArrayMemory
