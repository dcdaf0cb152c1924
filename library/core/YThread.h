// System threads: an object that owns one operating-system thread, runs its work on it and
// reports "started" and "finished" through events.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>

class YThread
{
public:
    // Status values besides the exit code of the last run.
    static constexpr int32_t kRunning = int32_t(0x80000000u);
    static constexpr int32_t kStopped = int32_t(0x80000001u);
    // Priority indexes: idle, lowest, below normal, normal, above normal, highest, time-critical.
    static constexpr int32_t kPriorityCount = 7;
    static constexpr int32_t kNormalPriority = 3;

    YThread() = default;
    explicit YThread(std::function<int32_t()> callable) : m_Callable(std::move(callable)) {}
    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;
    // Asks a running system thread to stop and waits for it to end, then closes its handle; a
    // thread that was created but never started only has its handle closed and ends without
    // running. A class that overrides Run must stop its thread (Terminate) in its own
    // destructor: by the time this one runs, the derived parts are gone.
    virtual ~YThread();

    // The thread's work; its result is the exit code. The base calls the stored callable and
    // throws std::bad_function_call when there is none.
    virtual int32_t Run();
    // Called on the thread after Run.
    virtual void OnFinished() {}

    // Creates the system thread, not yet running, unless it exists. Throws "Could not create
    // system thread." when the system refuses; the object stays usable without a handle.
    void CreateSystemThread();
    // Starts the work on the system thread (creating it when needed). A system thread that
    // has ended is replaced by a new one, so a thread object can run again.
    void Start();
    // Stops a running thread: raises the stop request and waits until the work has returned
    // (the work must look at IsStopRequested; the thread is never killed), then closes the
    // handle and marks the thread stopped. Never call it from the thread itself.
    void Terminate();
    // Index 0 to 6 (see above); creates the system thread first, so a thread that was never
    // started gets its priority before it runs. Throws "Could not set thread priority." for
    // another index. The system may refuse to raise a priority; that is not an error.
    void SetPriority(int32_t index);

    // Set before Start.
    void SetCallable(std::function<int32_t()> callable) { m_Callable = std::move(callable); }
    // The queue on which "finished" is queued after every run (null: it is not queued).
    void SetFinishedQueue(YEventQueue* queue) { m_FinishedQueue = queue; }

    // Raises the stop request that the work looks at.
    void RequestStop() { m_StopRequest.fetch_add(1); }
    bool IsStopRequested() const { return m_StopRequest.load() > 0; }
    int32_t GetStatus() const { return m_Status.load(); }
    bool HasSystemThread() const { return m_Handle != nullptr; }

    Win32::HANDLE m_Handle = nullptr;
    std::atomic<int32_t> m_Status{kStopped};
    std::function<int32_t()> m_Callable;
    std::atomic<int32_t> m_StopRequest{0};
    YCriticalSection m_Lock;
    YEventQueue* m_FinishedQueue = nullptr;
    // Queued on the finished queue after every run, with the thread as sender.
    YEventNotify m_Finished;
    // Executed at once on the new thread before Run, with the thread as sender.
    YEventNotify m_Started;
};

// The system thread's entry; receives the YThread. Nothing thrown leaves it: a YException
// makes the exit code -1, any other exception is logged and makes it -1 as well.
Win32::DWORD YThreadProc(void* thread);
