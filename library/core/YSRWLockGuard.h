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
    ~YSRWLockGuard() { Release(); }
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
