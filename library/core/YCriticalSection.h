// Lockables and the scoped guard that holds them.
#pragma once

#include "platform/win32/Win32Sync.h"

#include <atomic>
#include <cstdint>

// The interface of every lock that YLock guards. No virtual destructor: each implementation is
// destroyed as its own type.
class YLockable
{
public:
    // wait set: blocks until held and returns true; clear: tries once. `patient` matters only to
    // the reader-writer lock. `mode` is handed back unchanged to Unlock.
    virtual bool Lock(bool wait, int32_t mode, bool patient) = 0;
    virtual void Unlock(int32_t mode) = 0;

protected:
    ~YLockable() = default;
};

// A recursive operating-system critical section.
class YCriticalSection : public YLockable
{
public:
    YCriticalSection() { Win32::InitializeCriticalSection(&m_Section); }
    ~YCriticalSection() { Win32::DeleteCriticalSection(&m_Section); }
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    bool Lock(bool wait, int32_t mode = 0, bool patient = false) override;
    void Unlock(int32_t mode = 0) override;

private:
    Win32::CRITICAL_SECTION m_Section;
};

// A lockable over an operating-system semaphore handle that its owner creates and closes.
class YSemaphore : public YLockable
{
public:
    YSemaphore() = default;
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;

    bool Lock(bool wait, int32_t mode = 0, bool patient = false) override;
    void Unlock(int32_t mode = 0) override;

    void SetHandle(Win32::HANDLE handle) { m_Handle = handle; }
    Win32::HANDLE GetHandle() const { return m_Handle; }

protected:
    ~YSemaphore() = default;
    Win32::HANDLE m_Handle = nullptr;
};

// A semaphore whose count lives in user space: the operating-system semaphore is touched only
// when a thread has to wait. The count starts at 0, so it counts wake-ups.
class YFastSemaphore : public YSemaphore
{
public:
    YFastSemaphore() = default;
    ~YFastSemaphore() = default;

    bool Lock(bool wait, int32_t mode = 0, bool patient = false) override;
    void Unlock(int32_t mode = 0) override;

    int32_t GetCount() const { return m_Count.load(); }

private:
    std::atomic<int32_t> m_Count{0};
};

// Scoped guard: takes the lockable on construction (throws "Could not acquire lock." when a
// non-waiting attempt fails) and releases it with the same mode on destruction.
class YLock
{
public:
    explicit YLock(YLockable* lockable, bool wait = true, int32_t mode = 0);
    explicit YLock(YLockable& lockable, bool wait = true, int32_t mode = 0) : YLock(&lockable, wait, mode) {}
    ~YLock();
    YLock(const YLock&) = delete;
    YLock& operator=(const YLock&) = delete;

private:
    YLockable* m_Lockable = nullptr;
    int32_t m_Mode = 0;
};

// The one process-wide lock over every event handler list and the event queue. It is entered
// only while the framework globals are started: before and after, one thread uses events.
class YGlobalLock
{
public:
    YGlobalLock() { Enter(); }
    ~YGlobalLock() { Leave(); }
    YGlobalLock(const YGlobalLock&) = delete;
    YGlobalLock& operator=(const YGlobalLock&) = delete;

    static void Enter();
    // Enter without waiting: false when another thread holds the lock (true, holding nothing,
    // before the start). A true answer is matched by one Leave.
    static bool TryEnter();
    static void Leave();

    // Set as the last step of the framework globals' start, cleared as the first of shut-down.
    static void SetStarted(bool started);
    static bool IsStarted();
    static YCriticalSection& GetSection();
};
