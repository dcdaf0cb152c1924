// A recursive lock that many threads can hold shared while one at a time holds it exclusively.
#pragma once

#include "core/YArray.h"
#include "core/YCriticalSection.h"

#include <atomic>
#include <cstdint>

// A YLockable: mode non-zero takes it exclusively, mode 0 shared, so a YLock made with mode 1
// holds it exclusively and one made with mode 0 holds it shared. Both kinds are recursive; the
// writer may also take it shared, and the only shared holder may take it exclusively. Waiting
// spins in stages (YSpinWait's schedule) before it yields the processor; a patient caller
// spins longer instead and never yields. Writers are preferred over new readers, but a waiting
// reader gets through in half of its attempts, so neither side starves.
class YReadWriteLock : public YLockable
{
public:
    struct Holder
    {
        uint64_t m_Thread;
        int32_t m_Count;
    };
    static constexpr int32_t kInlineHolders = 32;

    YReadWriteLock();
    ~YReadWriteLock();
    YReadWriteLock(const YReadWriteLock&) = delete;
    YReadWriteLock& operator=(const YReadWriteLock&) = delete;

    // wait false: only tries, false when the lock is not available at once.
    bool Lock(bool wait, int32_t mode, bool patient) override;
    // Releases one exclusive level (mode non-zero) or one shared level of the calling thread.
    void Unlock(int32_t mode) override;

    // Under the guard: one more shared level for the thread.
    void AddReadOwner(uint64_t thread);

    // Read without the guard: for diagnostics and tests.
    int32_t GetExclusiveCount() const { return m_ExclusiveCount.load(); }
    int32_t GetWaitingWriters() const { return m_WaitingWriters.load(); }
    uint64_t GetWriter() const { return m_Writer.load(); }
    // Under the guard.
    int32_t GetSharedHolderCount();
    int32_t GetSharedHolderCapacity();

private:
    bool LockExclusive(bool wait, bool patient);
    bool LockShared(bool wait, bool patient);
    // Under the guard: the index of the thread's entry, or -1.
    int32_t FindHolder(uint64_t thread) const;
    // Under the guard: no shared holder, or only this thread.
    bool IsAlone(uint64_t thread) const;
    // Under the guard: whether a shared attempt numbered `attempt` may take the lock.
    bool MayRead(uint64_t thread, uint32_t attempt) const;

    Win32::SRWLOCK m_Guard;
    YArrayT<Holder, kInlineHolders, false> m_Holders;
    std::atomic<int32_t> m_ExclusiveCount{0};
    std::atomic<int32_t> m_WaitingWriters{0};
    std::atomic<uint64_t> m_Writer{0};
};
