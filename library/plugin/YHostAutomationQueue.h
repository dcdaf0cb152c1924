// The points of host automation between the host's call and the instance's block: a ring of fixed
// size, made once with the instance, that the host adapter fills and the instance's gate empties.
// The instance keeps a second, smaller ring for edits its audio thread could not record at once
// (the block lock busy elsewhere), which the next block records first.
//
// Threads: Push and BeginBlock are called on the host's audio thread, one call at a time (hosts
// never run two process calls of one instance at once). Drain is called by
// whoever holds the instance's processing and block locks (the gate on the audio thread, a save on
// the host's main thread); a second Drain that overlaps a running one returns at once. Nothing
// here waits or allocates.
#pragma once

#include "plugin/YRefusalCount.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YHostAutomationQueue
{
public:
    // Trivial, so that the ring is made without writing it: every instance and every module in
    // it keeps rings of hundreds of kilobytes, and a slot is only read after Push wrote it.
    struct Point
    {
        int32_t m_Offset;  // samples into the block of the call that pushed it
        int32_t m_Row;     // row of the host parameter table
        double m_Value;    // normalized 0..1
        uint32_t m_Block;  // the pushing call's block number
    };
    // Room for many blocks' worth of dense automation; a full ring refuses new points.
    static constexpr uint32_t kCapacity = 8192;

    // Set-up: the ring with room for `capacity` points, rounded up to a power of two (so that the
    // counters' wrap keeps the slots in order).
    explicit YHostAutomationQueue(uint32_t capacity = kCapacity);
    ~YHostAutomationQueue();
    YHostAutomationQueue(const YHostAutomationQueue&) = delete;
    YHostAutomationQueue& operator=(const YHostAutomationQueue&) = delete;

    // Host audio thread: the points pushed from now on belong to a new block.
    void BeginBlock() { m_Block.fetch_add(1, std::memory_order_relaxed); }
    // Host audio thread: false when the ring is full (the point is counted as refused).
    bool Push(int32_t offset, int32_t row, double value);
    // Holder of the instance's locks: hands every point in order to take(point, offset), where the
    // offset is the point's own while it belongs to the current block and 0 once a later block has
    // begun (a point kept back is applied at the start of the block that finally takes it).
    // take returns false to keep that point and all after it for a later drain.
    template <class Take>
    void Drain(Take&& take);

    bool IsEmpty() const { return m_Head.load(std::memory_order_acquire) == m_Tail.load(std::memory_order_acquire); }
    int64_t GetRefusedCount() const { return m_Refused.Get(); }
    // Not on the host audio thread: logs the points refused since the last report, once
    // (YRefusalCount::Report); returns how many.
    int64_t ReportRefused(const char* queue) { return m_Refused.Report(queue); }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    uint32_t m_Capacity;
    std::unique_ptr<Point[]> m_Points;
    std::atomic<uint32_t> m_Head{0};  // next to take (consumer)
    std::atomic<uint32_t> m_Tail{0};  // next to fill (producer)
    std::atomic<uint32_t> m_Block{0};
    std::atomic<bool> m_Draining{false};
    YRefusalCount m_Refused;
};

template <class Take>
void YHostAutomationQueue::Drain(Take&& take)
{
    bool expected = false;
    if (!m_Draining.compare_exchange_strong(expected, true, std::memory_order_acquire)) return;
    const uint32_t block = m_Block.load(std::memory_order_relaxed);
    uint32_t head = m_Head.load(std::memory_order_relaxed);
    const uint32_t tail = m_Tail.load(std::memory_order_acquire);
    while (head != tail)
    {
        const Point& p = m_Points[head % m_Capacity];
        if (!take(p, p.m_Block == block ? p.m_Offset : 0)) break;
        ++head;
        m_Head.store(head, std::memory_order_release);
    }
    m_Draining.store(false, std::memory_order_release);
}
