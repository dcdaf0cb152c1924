#include "core/YCriticalSection.h"

#include "core/YException.h"
#include "core/YLockWait.h"

bool YCriticalSection::Lock(bool wait, int32_t, bool)
{
    if (Win32::TryEnterCriticalSection(&m_Section) != 0) return true;
    if (!wait) return false;
    YReportLockWait();
    Win32::EnterCriticalSection(&m_Section);
    return true;
}

void YCriticalSection::Unlock(int32_t) { Win32::LeaveCriticalSection(&m_Section); }

bool YSemaphore::Lock(bool wait, int32_t, bool)
{
    if (Win32::WaitForSingleObject(m_Handle, 0) == Win32::WAIT_OBJECT_0) return true;
    if (!wait) return false;
    YReportLockWait();
    return Win32::WaitForSingleObject(m_Handle, Win32::INFINITE) == Win32::WAIT_OBJECT_0;
}

void YSemaphore::Unlock(int32_t) { Win32::ReleaseSemaphore(m_Handle, 1, nullptr); }

bool YFastSemaphore::Lock(bool wait, int32_t mode, bool patient)
{
    if (m_Count.fetch_sub(1) - 1 >= 0) return true;
    if (YSemaphore::Lock(wait, mode, patient)) return true;
    // A refused try must give its claim back, or the count would drift and a later caller would
    // pass without a wake-up. While the count is still negative no release is owed to us and
    // the claim is simply returned; once it is 0 or more, an Unlock has released the semaphore
    // for us and that wake-up is taken (it is certain to arrive).
    int32_t c = m_Count.load();
    while (c < 0)
        if (m_Count.compare_exchange_weak(c, c + 1)) return false;
    return YSemaphore::Lock(true, mode, patient);
}

void YFastSemaphore::Unlock(int32_t mode)
{
    if (m_Count.fetch_add(1) < 0) YSemaphore::Unlock(mode);
}

YLock::YLock(YLockable* lockable, bool wait, int32_t mode)
{
    if (!lockable) return;
    if (!lockable->Lock(wait, mode, false)) throw YException(YString("Could not acquire lock."), YException::kGeneral);
    m_Lockable = lockable;
    m_Mode = mode;
}

YLock::~YLock()
{
    if (m_Lockable) m_Lockable->Unlock(m_Mode);
}

namespace
{
std::atomic<bool> g_GlobalLockStarted{false};
}

YCriticalSection& YGlobalLock::GetSection()
{
    static YCriticalSection section;
    return section;
}
// Each thread counts the holds it really took, so a Leave after the started flag changed
// releases exactly what the matching Enter took: never a hold it did not take, never one kept.
namespace
{
thread_local int32_t t_GlobalLockHolds = 0;
}

void YGlobalLock::Enter()
{
    if (!g_GlobalLockStarted.load(std::memory_order_acquire)) return;
    GetSection().Lock(true);
    ++t_GlobalLockHolds;
}
bool YGlobalLock::TryEnter()
{
    if (!g_GlobalLockStarted.load(std::memory_order_acquire)) return true;
    if (!GetSection().Lock(false)) return false;
    ++t_GlobalLockHolds;
    return true;
}
void YGlobalLock::Leave()
{
    if (t_GlobalLockHolds == 0) return;
    --t_GlobalLockHolds;
    GetSection().Unlock();
}
void YGlobalLock::SetStarted(bool started) { g_GlobalLockStarted.store(started, std::memory_order_release); }
bool YGlobalLock::IsStarted() { return g_GlobalLockStarted.load(std::memory_order_acquire); }
