#include "core/YReadWriteLock.h"

#include "core/YLockWait.h"
#include "core/YSRWLockGuard.h"
#include "core/YSpinWait.h"

namespace
{
uint64_t CurrentThread() { return Win32::GetCurrentThreadId(); }
}  // namespace

YReadWriteLock::YReadWriteLock() { Win32::InitializeSRWLock(&m_Guard); }

YReadWriteLock::~YReadWriteLock()
{
    m_Holders.Clear(true, true);
    Win32::DeleteSRWLock(&m_Guard);
}

bool YReadWriteLock::Lock(bool wait, int32_t mode, bool patient)
{
    return mode != 0 ? LockExclusive(wait, patient) : LockShared(wait, patient);
}

void YReadWriteLock::Unlock(int32_t mode)
{
    YSRWLockGuard guard(&m_Guard);
    if (mode != 0)
    {
        if (m_ExclusiveCount.fetch_sub(1) <= 1) m_Writer.store(0);
        return;
    }
    const int32_t i = FindHolder(CurrentThread());
    if (i < 0) return;
    if (--m_Holders[i].m_Count <= 0) m_Holders.Delete(i, false, true);
}

void YReadWriteLock::AddReadOwner(uint64_t thread)
{
    const int32_t i = FindHolder(thread);
    if (i >= 0)
        ++m_Holders[i].m_Count;
    else
        m_Holders.Append(Holder{thread, 1});
}

int32_t YReadWriteLock::GetSharedHolderCount()
{
    YSRWLockGuard guard(&m_Guard);
    return m_Holders.GetCount();
}

int32_t YReadWriteLock::GetSharedHolderCapacity()
{
    YSRWLockGuard guard(&m_Guard);
    return m_Holders.GetCapacity();
}

int32_t YReadWriteLock::FindHolder(uint64_t thread) const
{
    for (int32_t i = 0; i < m_Holders.GetCount(); ++i)
        if (m_Holders[i].m_Thread == thread) return i;
    return -1;
}

bool YReadWriteLock::IsAlone(uint64_t thread) const
{
    const int32_t n = m_Holders.GetCount();
    return n == 0 || (n == 1 && m_Holders[0].m_Thread == thread);
}

bool YReadWriteLock::MayRead(uint64_t thread, uint32_t attempt) const
{
    if (m_Writer.load() != 0) return false;
    return m_WaitingWriters.load() == 0 || attempt % 16 >= 8 || FindHolder(thread) >= 0;
}

bool YReadWriteLock::LockExclusive(bool wait, bool patient)
{
    const uint64_t me = CurrentThread();
    if (m_Writer.load() == me)
    {
        m_ExclusiveCount.fetch_add(1);
        return true;
    }
    // Counted once for the whole wait, so that readers give way meanwhile.
    m_WaitingWriters.fetch_add(1);
    for (bool first = true;; first = false)
    {
        {
            YSRWLockGuard guard(&m_Guard);
            if (m_Writer.load() == 0 && IsAlone(me))
            {
                m_WaitingWriters.fetch_sub(1);
                m_ExclusiveCount.exchange(1);
                m_Writer.store(me);
                return true;
            }
        }
        if (!wait)
        {
            m_WaitingWriters.fetch_sub(1);
            return false;
        }
        if (first) YReportLockWait();
        YSpinWait::BackOff(
            [&] {
                YSRWLockGuard guard(&m_Guard);
                return m_Writer.load() == 0 && IsAlone(me);
            },
            patient);
    }
}

bool YReadWriteLock::LockShared(bool wait, bool patient)
{
    const uint64_t me = CurrentThread();
    if (m_Writer.load() == me)
    {
        YSRWLockGuard guard(&m_Guard);
        AddReadOwner(me);  // the writer may read
        return true;
    }
    {
        // A thread that reads already is never held back by a waiting writer.
        YSRWLockGuard guard(&m_Guard);
        if (m_Writer.load() == 0 && (m_WaitingWriters.load() == 0 || FindHolder(me) >= 0))
        {
            AddReadOwner(me);
            return true;
        }
    }
    if (!wait) return false;
    YReportLockWait();
    uint32_t attempt = 0;
    for (;;)
    {
        YSpinWait::BackOff(
            [&] {
                YSRWLockGuard guard(&m_Guard);
                return MayRead(me, attempt++);
            },
            patient);
        YSRWLockGuard guard(&m_Guard);
        if (MayRead(me, attempt++))
        {
            AddReadOwner(me);
            return true;
        }
    }
}
