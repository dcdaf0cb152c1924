#include "platform/win32/Win32Sync.h"

#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <ctime>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Win32
{
BOOL CloseHandle(HANDLE handle)
{
    if (!handle)
    {
        SetLastError(EBADF);
        return 0;
    }
    delete handle;
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (!handle)
    {
        SetLastError(EBADF);
        return WAIT_FAILED;
    }
    return handle->Wait(milliseconds);
}

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
void DeleteCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_destroy(&cs->mutex); }
void EnterCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_lock(&cs->mutex); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }
void LeaveCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_unlock(&cs->mutex); }

namespace
{
class Semaphore final : public KernelObject
{
public:
    Semaphore(int32_t initial, int32_t maximum) : m_Count(initial), m_Maximum(maximum) {}

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> guard(m_Mutex);
        auto ready = [this] { return m_Count > 0; };
        if (milliseconds == INFINITE)
            m_Changed.wait(guard, ready);
        else if (!m_Changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ready))
            return WAIT_TIMEOUT;
        --m_Count;
        return WAIT_OBJECT_0;
    }

    bool Release(int32_t n, int32_t* previous)
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        if (n <= 0 || n > m_Maximum - m_Count) return false;
        if (previous) *previous = m_Count;
        m_Count += n;
        if (n == 1)
            m_Changed.notify_one();
        else
            m_Changed.notify_all();
        return true;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Count;
    const int32_t m_Maximum;
};
}  // namespace

HANDLE CreateSemaphoreW(int32_t initialCount, int32_t maximumCount)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
    {
        SetLastError(EINVAL);
        return nullptr;
    }
    return new Semaphore(initialCount, maximumCount);
}

BOOL ReleaseSemaphore(HANDLE semaphore, int32_t releaseCount, int32_t* previousCount)
{
    auto* s = dynamic_cast<Semaphore*>(semaphore);
    if (!s || !s->Release(releaseCount, previousCount))
    {
        SetLastError(s ? EOVERFLOW : EBADF);
        return 0;
    }
    return 1;
}

namespace
{
class Event final : public KernelObject
{
public:
    Event(bool manualReset, bool signalled) : m_ManualReset(manualReset), m_Signalled(signalled) {}

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> guard(m_Mutex);
        auto ready = [this] { return m_Signalled; };
        if (milliseconds == INFINITE)
            m_Changed.wait(guard, ready);
        else if (!m_Changed.wait_for(guard, std::chrono::milliseconds(milliseconds), ready))
            return WAIT_TIMEOUT;
        if (!m_ManualReset) m_Signalled = false;
        return WAIT_OBJECT_0;
    }

    void Set()
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Signalled = true;
        if (m_ManualReset)
            m_Changed.notify_all();
        else
            m_Changed.notify_one();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Signalled = false;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    const bool m_ManualReset;
    bool m_Signalled;
};

Event* AsEvent(HANDLE handle)
{
    auto* e = dynamic_cast<Event*>(handle);
    if (!e) SetLastError(EBADF);
    return e;
}
}  // namespace

HANDLE CreateEventW(BOOL manualReset, BOOL initialState) { return new Event(manualReset != 0, initialState != 0); }

BOOL SetEvent(HANDLE event)
{
    Event* e = AsEvent(event);
    if (!e) return 0;
    e->Set();
    return 1;
}

BOOL ResetEvent(HANDLE event)
{
    Event* e = AsEvent(event);
    if (!e) return 0;
    e->Reset();
    return 1;
}

void InitializeSRWLock(SRWLOCK* lock) { pthread_rwlock_init(&lock->lock, nullptr); }
void DeleteSRWLock(SRWLOCK* lock) { pthread_rwlock_destroy(&lock->lock); }
void AcquireSRWLockExclusive(SRWLOCK* lock) { pthread_rwlock_wrlock(&lock->lock); }
void AcquireSRWLockShared(SRWLOCK* lock) { pthread_rwlock_rdlock(&lock->lock); }
BOOL TryAcquireSRWLockExclusive(SRWLOCK* lock) { return pthread_rwlock_trywrlock(&lock->lock) == 0; }
BOOL TryAcquireSRWLockShared(SRWLOCK* lock) { return pthread_rwlock_tryrdlock(&lock->lock) == 0; }
void ReleaseSRWLockExclusive(SRWLOCK* lock) { pthread_rwlock_unlock(&lock->lock); }
void ReleaseSRWLockShared(SRWLOCK* lock) { pthread_rwlock_unlock(&lock->lock); }

DWORD GetCurrentThreadId()
{
    // Asked on every lock operation of the reader-writer lock: ask the kernel once per thread.
    thread_local DWORD id = DWORD(::syscall(SYS_gettid));
    return id;
}
BOOL SwitchToThread() { return ::sched_yield() == 0; }
void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
    {
        ::sched_yield();
        return;
    }
    timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}
}  // namespace Win32
