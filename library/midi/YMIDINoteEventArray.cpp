#include "midi/YMIDINoteEventArray.h"

#include "core/YException.h"
#include "core/YPowerOfTwo.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<YMIDINoteEvent>, "records are moved as bytes");

namespace
{
constexpr size_t kAlignment = 32;
}  // namespace

void YMIDINoteEventArray::FreeBlock::operator()(YMIDINoteEvent* block) const { std::free(block); }

bool YMIDINoteEventArray::Resize(int32_t capacity)
{
    if (capacity == m_Capacity) return true;
    if (capacity <= 0)
    {
        m_Records.reset();
        m_Capacity = 0;
        return true;
    }
    const size_t bytes = (sizeof(YMIDINoteEvent) * size_t(capacity) + kAlignment - 1) / kAlignment * kAlignment;
    auto* block = static_cast<YMIDINoteEvent*>(std::aligned_alloc(kAlignment, bytes));
    if (!block) return false;
    if (m_Count > 0) std::memcpy(static_cast<void*>(block), m_Records.get(), sizeof(YMIDINoteEvent) * size_t(m_Count));
    m_Records.reset(block);
    m_Capacity = capacity;
    return true;
}

void YMIDINoteEventArray::Reserve(int32_t capacity)
{
    if (capacity <= m_Capacity) return;
    if (!Resize(YNextPowerOfTwo(capacity))) throw YException(YString("Out of memory."));
}

bool YMIDINoteEventArray::TryAppend(const YMIDINoteEvent& event)
{
    if (m_Count >= m_Capacity && !Resize(YNextPowerOfTwo(m_Count + 1))) return false;
    m_Records.get()[m_Count++] = event;
    return true;
}

void YMIDINoteEventArray::RemoveAt(int32_t index, bool shrink)
{
    if (index < 0 || index >= m_Count) throw YException(YString("Index out of range."), YException::kInvalidArgument);
    std::memmove(static_cast<void*>(m_Records.get() + index), m_Records.get() + index + 1,
                 sizeof(YMIDINoteEvent) * size_t(m_Count - index - 1));
    --m_Count;
    if (shrink) Resize(YPowerOfTwoCapacity(m_Count));
}
