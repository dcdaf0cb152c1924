#include "plugin/YHostAutomationQueue.h"

#include <algorithm>
#include <bit>

YHostAutomationQueue::YHostAutomationQueue(uint32_t capacity)
    : m_Capacity(std::bit_ceil(std::clamp(capacity, 1u, 1u << 30))), m_Points(std::make_unique_for_overwrite<Point[]>(m_Capacity))
{
}

YHostAutomationQueue::~YHostAutomationQueue() = default;

bool YHostAutomationQueue::Push(int32_t offset, int32_t row, double value)
{
    const uint32_t tail = m_Tail.load(std::memory_order_relaxed);
    if (tail - m_Head.load(std::memory_order_acquire) >= m_Capacity)
    {
        m_Refused.Add();
        return false;
    }
    m_Points[tail % m_Capacity] = Point{offset, row, value, m_Block.load(std::memory_order_relaxed)};
    m_Tail.store(tail + 1, std::memory_order_release);
    return true;
}
