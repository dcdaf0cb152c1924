#include "midi/YMIDINoteEventArray.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<YMIDINoteEvent>, "records are moved as bytes");

namespace
{
constexpr size_t kAlignment = 32;

// The smallest power of two above n (at least 1).
int32_t PowerOfTwoAbove(int32_t n)
{
    int32_t p = 1;
    while (p <= n && p < (1 << 30)) p <<= 1;
    return p;
}

int32_t PowerOfTwoAtLeast(int32_t n)
{
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}
}  // namespace

YMIDINoteEventArray::~YMIDINoteEventArray() { std::free(m_Records); }

bool YMIDINoteEventArray::Resize(int32_t capacity)
{
    if (capacity == m_Capacity) return true;
    if (capacity <= 0)
    {
        std::free(m_Records);
        m_Records = nullptr;
        m_Capacity = 0;
        return true;
    }
    const size_t bytes = (sizeof(YMIDINoteEvent) * size_t(capacity) + kAlignment - 1) / kAlignment * kAlignment;
    auto* block = static_cast<YMIDINoteEvent*>(std::aligned_alloc(kAlignment, bytes));
    if (!block) return false;
    if (m_Count > 0) std::memcpy(static_cast<void*>(block), m_Records, sizeof(YMIDINoteEvent) * size_t(m_Count));
    std::free(m_Records);
    m_Records = block;
    m_Capacity = capacity;
    return true;
}

void YMIDINoteEventArray::Reserve(int32_t capacity)
{
    if (capacity <= m_Capacity) return;
    if (!Resize(PowerOfTwoAtLeast(capacity))) throw YException(YString("Out of memory."));
}

bool YMIDINoteEventArray::TryAppend(const YMIDINoteEvent& event)
{
    if (m_Count >= m_Capacity && !Resize(PowerOfTwoAbove(m_Count))) return false;
    m_Records[m_Count++] = event;
    return true;
}

void YMIDINoteEventArray::RemoveAt(int32_t index, bool shrink)
{
    if (index < 0 || index >= m_Count) throw YException(YString("Index out of range."), YException::kInvalidArgument);
    std::memmove(static_cast<void*>(m_Records + index), m_Records + index + 1,
                 sizeof(YMIDINoteEvent) * size_t(m_Count - index - 1));
    --m_Count;
    if (shrink) Resize(m_Count < 3 ? m_Count : PowerOfTwoAtLeast(m_Count));
}
