// Windows synchronisation services on POSIX: critical sections, semaphores, events, slim
// reader/writer locks, waits, thread ids and yielding, with Windows semantics.
#pragma once

#include <cstdint>
#include <pthread.h>

namespace Win32
{
using DWORD = uint32_t;
using BOOL = int;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// A waitable kernel object. Semaphores, events and threads derive from it; CloseHandle deletes it.
class KernelObject
{
public:
    virtual ~KernelObject() = default;
    // Waits up to `milliseconds` (INFINITE: no limit) for the object to be signalled.
    virtual DWORD Wait(DWORD milliseconds) = 0;
};
using HANDLE = KernelObject*;

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Recursive mutual exclusion: the holding thread may enter again and leaves as often.
struct CRITICAL_SECTION
{
    pthread_mutex_t mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// Counting semaphore; nullptr when the counts are invalid (last error set).
HANDLE CreateSemaphoreW(int32_t initialCount, int32_t maximumCount);
// Fails (false, count unchanged) when the release would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, int32_t releaseCount, int32_t* previousCount);

// Event: a manual-reset event stays signalled until ResetEvent and releases every waiter; an
// auto-reset event releases one waiter and resets itself. Never fails.
HANDLE CreateEventW(BOOL manualReset, BOOL initialState);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Slim reader/writer lock: not recursive, shared or exclusive.
struct SRWLOCK
{
    pthread_rwlock_t lock;
};
void InitializeSRWLock(SRWLOCK* lock);
void DeleteSRWLock(SRWLOCK* lock);  // POSIX needs an explicit destroy; Windows needs none
void AcquireSRWLockExclusive(SRWLOCK* lock);
void AcquireSRWLockShared(SRWLOCK* lock);
BOOL TryAcquireSRWLockExclusive(SRWLOCK* lock);
BOOL TryAcquireSRWLockShared(SRWLOCK* lock);
void ReleaseSRWLockExclusive(SRWLOCK* lock);
void ReleaseSRWLockShared(SRWLOCK* lock);

DWORD GetCurrentThreadId();
BOOL SwitchToThread();
void Sleep(DWORD milliseconds);
}  // namespace Win32
