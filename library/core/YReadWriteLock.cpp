#include "core/YReadWriteLock.h"

#include "core/YLockWait.h"
#include "core/YSpinWait.h"
#include "platform/win32/Win32Sync.h"

#include <memory>

namespace
{
constexpr uint32_t kWriterBit = 0x80000000u;
constexpr uint32_t kReaderMask = ~kWriterBit;
// Of every 16 attempts a waiting reader makes while writers wait, this many give way to them.
constexpr uint32_t kReaderAttemptCycle = 16;
constexpr uint32_t kReaderAttemptsYielded = 8;

uint64_t CurrentThreadOfReadWriteLock() { return Win32::GetCurrentThreadId(); }
}  // namespace

YReadWriteLock::YReadWriteLock() = default;

YReadWriteLock::~YReadWriteLock()
{
    SlotBlock* block = m_Inline.m_Next.load();
    while (block)
    {
        SlotBlock* next = block->m_Next.load();
        delete block;
        block = next;
    }
}

bool YReadWriteLock::Lock(bool wait, int32_t mode, bool patient)
{
    return mode != 0 ? LockExclusive(wait, patient) : LockShared(wait, patient);
}

void YReadWriteLock::Unlock(int32_t mode)
{
    const uint64_t me = CurrentThreadOfReadWriteLock();
    if (mode != 0)
    {
        if (m_Writer.load() != me) return;
        if (m_ExclusiveCount.fetch_sub(1) <= 1)
        {
            m_Writer.store(0);
            m_State.fetch_and(kReaderMask);
        }
        return;
    }
    Slot* slot = FindSlot(me);
    if (!slot || slot->m_Count <= 0) return;
    if (--slot->m_Count == 0) LeaveShared(*slot);
}

int32_t YReadWriteLock::GetSharedHolderCount() const { return int32_t(m_State.load() & kReaderMask); }

int32_t YReadWriteLock::GetSharedHolderCapacity() const
{
    int32_t capacity = kInlineHolders;
    for (const SlotBlock* block = m_Inline.m_Next.load(); block; block = block->m_Next.load())
        capacity += kInlineHolders;
    return capacity;
}

YReadWriteLock::Slot* YReadWriteLock::FindSlot(uint64_t thread)
{
    for (SlotBlock* block = &m_Inline; block; block = block->m_Next.load())
        for (Slot& slot : block->m_Slots)
            if (slot.m_Thread.load() == thread) return &slot;
    return nullptr;
}

YReadWriteLock::Slot& YReadWriteLock::ClaimSlot(uint64_t thread)
{
    if (Slot* mine = FindSlot(thread)) return *mine;
    for (SlotBlock* block = &m_Inline;; block = block->m_Next.load())
    {
        for (Slot& slot : block->m_Slots)
        {
            uint64_t free = 0;
            if (slot.m_Thread.load() == 0 && slot.m_Thread.compare_exchange_strong(free, thread))
            {
                slot.m_Count = 0;
                return slot;
            }
        }
        if (block->m_Next.load() == nullptr)
        {
            // All slots taken: one more block, unless another thread added one meanwhile.
            auto grown = std::make_unique<SlotBlock>();
            SlotBlock* none = nullptr;
            if (block->m_Next.compare_exchange_strong(none, grown.get())) grown.release();
        }
    }
}

void YReadWriteLock::LeaveShared(Slot& slot)
{
    m_State.fetch_sub(1);
    slot.m_Thread.store(0);
}

bool YReadWriteLock::TryTakeExclusive(uint64_t me, const Slot* mine)
{
    // Only this thread changes its own count, so "the one reader is me" holds until the exchange.
    const uint32_t readersAllowed = (mine && mine->m_Count > 0) ? 1 : 0;
    uint32_t state = m_State.load();
    while ((state & kWriterBit) == 0 && (state & kReaderMask) <= readersAllowed)
    {
        if (m_State.compare_exchange_weak(state, state | kWriterBit))
        {
            m_ExclusiveCount.store(1);
            m_Writer.store(me);
            return true;
        }
    }
    return false;
}

bool YReadWriteLock::TryFirstShared(uint64_t me, uint32_t attempt)
{
    Slot& slot = ClaimSlot(me);
    uint32_t state = m_State.load();
    for (;;)
    {
        const bool writersFirst =
            m_WaitingWriters.load() != 0 && attempt % kReaderAttemptCycle < kReaderAttemptsYielded;
        if ((state & kWriterBit) != 0 || writersFirst) break;
        if (m_State.compare_exchange_weak(state, state + 1))
        {
            slot.m_Count = 1;
            return true;
        }
    }
    slot.m_Thread.store(0);
    return false;
}

bool YReadWriteLock::LockExclusive(bool wait, bool patient)
{
    const uint64_t me = CurrentThreadOfReadWriteLock();
    if (m_Writer.load() == me)
    {
        m_ExclusiveCount.fetch_add(1);
        return true;
    }
    const Slot* mine = FindSlot(me);
    // Counted once for the whole wait, so that readers give way meanwhile.
    m_WaitingWriters.fetch_add(1);
    for (bool first = true;; first = false)
    {
        if (TryTakeExclusive(me, mine))
        {
            m_WaitingWriters.fetch_sub(1);
            return true;
        }
        if (!wait)
        {
            m_WaitingWriters.fetch_sub(1);
            return false;
        }
        if (first) YReportLockWait();
        const uint32_t readersAllowed = (mine && mine->m_Count > 0) ? 1 : 0;
        YSpinWait::BackOff(
            [&] {
                const uint32_t state = m_State.load();
                return (state & kWriterBit) == 0 && (state & kReaderMask) <= readersAllowed;
            },
            patient);
    }
}

bool YReadWriteLock::LockShared(bool wait, bool patient)
{
    const uint64_t me = CurrentThreadOfReadWriteLock();
    Slot* mine = FindSlot(me);
    if (mine && mine->m_Count > 0)
    {
        // A thread that reads already is never held back, not even by a waiting writer.
        ++mine->m_Count;
        return true;
    }
    if (m_Writer.load() == me)
    {
        // The writer may read: it counts as a reader until it gives that level back.
        Slot& slot = ClaimSlot(me);
        m_State.fetch_add(1);
        slot.m_Count = 1;
        return true;
    }
    uint32_t attempt = 0;
    if (TryFirstShared(me, attempt++)) return true;
    if (!wait) return false;
    YReportLockWait();
    for (;;)
    {
        YSpinWait::BackOff(
            [&] {
                const bool writersFirst = m_WaitingWriters.load() != 0 &&
                                          attempt++ % kReaderAttemptCycle < kReaderAttemptsYielded;
                return (m_State.load() & kWriterBit) == 0 && !writersFirst;
            },
            patient);
        if (TryFirstShared(me, attempt++)) return true;
    }
}
