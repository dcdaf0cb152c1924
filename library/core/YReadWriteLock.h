// A recursive lock that many threads can hold shared while one at a time holds it exclusively.
#pragma once

#include "core/YCriticalSection.h"

#include <atomic>
#include <cstdint>

// A YLockable: mode non-zero takes it exclusively, mode 0 shared, so a YLock made with mode 1
// holds it exclusively and one made with mode 0 holds it shared. Both kinds are recursive; the
// writer may also take it shared, and the only shared holder may take it exclusively. Waiting
// spins in stages (YSpinWait's schedule) before it yields the processor; a patient caller
// spins longer instead and never yields. Writers are preferred over new readers, but a waiting
// reader gets through in half of its attempts, so neither side starves.
//
// No path takes an inner lock: the state is one atomic word (the writer bit and the number of
// reading threads) and each reading thread keeps its own recursion count in a slot that only it
// writes. So a try (any thread, the host audio thread included) and every Unlock finish without
// ever waiting for another thread, whatever the other threads are doing with the lock. Slots
// beyond the first kInlineHolders come in heap blocks that stay until the lock goes (only more
// than kInlineHolders reading threads at once allocate).
class YReadWriteLock : public YLockable
{
public:
    static constexpr int32_t kInlineHolders = 32;

    YReadWriteLock();
    ~YReadWriteLock();
    YReadWriteLock(const YReadWriteLock&) = delete;
    YReadWriteLock& operator=(const YReadWriteLock&) = delete;

    // wait false: only tries, false when the lock is not available at once; never waits.
    bool Lock(bool wait, int32_t mode, bool patient) override;
    // Releases one exclusive level (mode non-zero) or one shared level of the calling thread;
    // never waits.
    void Unlock(int32_t mode) override;

    // For diagnostics and tests: snapshots that other threads may change at once.
    int32_t GetExclusiveCount() const { return m_ExclusiveCount.load(); }
    int32_t GetWaitingWriters() const { return m_WaitingWriters.load(); }
    uint64_t GetWriter() const { return m_Writer.load(); }
    // Threads that hold the lock shared.
    int32_t GetSharedHolderCount() const;
    // Slots for reading threads (kInlineHolders, plus the heap blocks added so far).
    int32_t GetSharedHolderCapacity() const;

private:
    // One reading thread's recursion count: m_Thread is claimed (0 to the thread) and given back
    // (to 0) by that thread only, and only it touches m_Count.
    struct Slot
    {
        std::atomic<uint64_t> m_Thread{0};
        int32_t m_Count = 0;
    };
    struct SlotBlock
    {
        Slot m_Slots[kInlineHolders];
        std::atomic<SlotBlock*> m_Next{nullptr};
    };

    bool LockExclusive(bool wait, bool patient);
    bool LockShared(bool wait, bool patient);
    // One exclusive attempt: free of writers and of readers other than `mine`.
    bool TryTakeExclusive(uint64_t me, const Slot* mine);
    // One attempt to become a reader (the thread does not read yet); `attempt` numbers it.
    bool TryFirstShared(uint64_t me, uint32_t attempt);
    // The thread's slot, or null.
    Slot* FindSlot(uint64_t thread);
    // The thread's slot, claimed when it has none.
    Slot& ClaimSlot(uint64_t thread);
    // The slot's thread stops reading (its count reached 0).
    void LeaveShared(Slot& slot);

    // kWriterBit while a writer holds it; the low bits count reading threads.
    std::atomic<uint32_t> m_State{0};
    SlotBlock m_Inline;
    std::atomic<int32_t> m_ExclusiveCount{0};
    std::atomic<int32_t> m_WaitingWriters{0};
    std::atomic<uint64_t> m_Writer{0};
};
