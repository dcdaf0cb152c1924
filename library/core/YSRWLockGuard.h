// Scoped exclusive hold of a slim reader/writer lock.
#pragma once

#include "core/YLockWait.h"
#include "platform/win32/Win32Sync.h"

class YSRWLockGuard
{
public:
    explicit YSRWLockGuard(Win32::SRWLOCK* lock) : m_Lock(lock)
    {
        if (Win32::TryAcquireSRWLockExclusive(lock)) return;
        YReportLockWait();
        Win32::AcquireSRWLockExclusive(lock);
    }
    // Only tries: IsHeld is false, and nothing is released, while another thread holds the lock.
    struct TryOnly
    {
    };
    YSRWLockGuard(Win32::SRWLOCK* lock, TryOnly) : m_Lock(Win32::TryAcquireSRWLockExclusive(lock) ? lock : nullptr) {}
    // Waits (wait true) or only tries.
    static YSRWLockGuard Take(Win32::SRWLOCK* lock, bool wait) { return wait ? YSRWLockGuard(lock) : YSRWLockGuard(lock, TryOnly{}); }
    ~YSRWLockGuard() { Release(); }
    bool IsHeld() const { return m_Lock != nullptr; }
    YSRWLockGuard(const YSRWLockGuard&) = delete;
    YSRWLockGuard& operator=(const YSRWLockGuard&) = delete;

    // Releases the lock, if it is still held, and forgets it.
    void Release()
    {
        if (m_Lock) Win32::ReleaseSRWLockExclusive(m_Lock);
        m_Lock = nullptr;
    }

private:
    Win32::SRWLOCK* m_Lock;
};
