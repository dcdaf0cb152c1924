// The worker pool: worker threads that take tasks from five queues of different precedence.
//
// A task is queued (AddTask), taken by a worker when it says it is ready, run, and then may
// hand on to a next task. Tasks can run again, be cancelled, replaced and waited for. The
// pool owns its workers, not its tasks: a task's owner keeps it alive while it is queued or
// running (cancel it and wait until it is idle before destroying it).
#pragma once

#include "core/YArray.h"
#include "core/YCriticalSection.h"
#include "core/YString.h"
#include "core/YThread.h"

#include <atomic>
#include <cstdint>

class YWorkerPool;
class YWorkerThread;

class YTask
{
public:
    enum State : int32_t
    {
        kIdle = 0,
        kQueued = 1,
        kRunning = 2,
    };

    YTask() = default;
    YTask(const YTask&) = delete;
    YTask& operator=(const YTask&) = delete;
    virtual ~YTask();

    // The work, on a worker thread. A YException it throws is collected in the error text.
    virtual void Run(YWorkerPool* pool, YWorkerThread* worker) = 0;
    // A queued task is taken only when it says it is ready.
    virtual bool IsReady() { return true; }
    // The task's address as 16 upper-case hexadecimal digits.
    virtual YString GetName() const;

    // The task to queue (in queue 2) when this one has finished. Setting the same one again
    // does nothing; setting another while one is set throws "Next task already set.".
    void SetNextTask(YTask* next);
    // Returns once the task is idle, re-checking with back-off (YSpinWait).
    void WaitUntilIdle(bool keepSpinning);

    int32_t GetState() const { return m_State.load(); }
    bool IsCancelled() const { return m_Cancelled.load() != 0; }
    YTask* GetNextTask() const { return m_NextTask; }
    // The messages of the YExceptions that runs threw, one per line.
    const YString& GetErrorText() const { return m_ErrorText; }

    YTask* m_Previous = nullptr;
    YTask* m_Next = nullptr;
    std::atomic<int32_t> m_Cancelled{0};
    std::atomic<int32_t> m_State{kIdle};
    YTask* m_NextTask = nullptr;
    int32_t m_NextTaskQueue = 0;
    YString m_ErrorText;
};

// A thread of a pool: takes one wake-up, then runs the ready tasks, until asked to stop.
class YWorkerThread : public YThread
{
public:
    explicit YWorkerThread(YWorkerPool* pool) : m_Pool(pool) {}
    ~YWorkerThread() override;

    int32_t Run() override;

    YTask* GetCurrentTask() const { return m_CurrentTask.load(); }

    YWorkerPool* m_Pool;
    std::atomic<YTask*> m_CurrentTask{nullptr};
};

class YWorkerPool
{
public:
    static constexpr int32_t kQueueCount = 5;  // queue 4 is served first, queue 0 last
    static constexpr int32_t kSemaphoreMaximum = 65535;

    struct TaskQueue
    {
        YTask* m_First = nullptr;
        YTask* m_Last = nullptr;
        int32_t m_Count = 0;
    };

    YWorkerPool();
    // Stops the workers; tasks still queued are taken out of their queues (made idle, neither
    // run nor deleted).
    ~YWorkerPool();
    YWorkerPool(const YWorkerPool&) = delete;
    YWorkerPool& operator=(const YWorkerPool&) = delete;

    // n workers; a negative n means the hardware thread count, but 8 when that is 8 or less.
    // Nothing happens when the pool has that many already; otherwise the workers are replaced.
    // Not while task operations run on the pool (set-up and shut-down only).
    void SetThreadCount(int32_t n);
    // The worker count that SetThreadCount(n) makes on a machine with that many hardware threads.
    static int32_t ResolveThreadCount(int32_t n, int32_t hardwareThreads);
    // Stops and deletes every worker (set-up and shut-down only).
    void StopThreads();
    // Sets the priority index (0 to 6) of the pool's workers, present and future.
    void SetPriority(int32_t index);

    // Queues an idle task at the end of queue 0 to 4 and wakes a worker; true when it was
    // queued. A queued task is left alone (false). A running task is run once more after the
    // current run when runAgain is set (true), else left alone (false).
    bool AddTask(YTask* task, int32_t queue, bool runAgain);
    // Takes the first ready task, searching queue 4 down to 0, and makes it the worker's
    // current task; null when no queued task is ready.
    YTask* TakeNextTask(YWorkerThread* worker);
    // Runs a taken task (unless it was cancelled), then queues its next task; returns the state
    // it had (running).
    int32_t RunTask(YTask* task, YWorkerThread* worker);
    // Takes the task out of the queue that holds it, if any.
    void Unqueue(YTask* task);
    // Marks the task cancelled. A queued task is taken out, made idle and loses its next task
    // (true). A running one is waited for up to waitMs milliseconds (true); false when the task
    // was idle, no worker runs it, or waitMs is 0 or less. The mark stays until the next AddTask.
    bool CancelTask(YTask* task, int32_t waitMs);
    // Queues `task` in place of `old`: true when old was queued and is replaced; when old is
    // running, task runs after it (false); otherwise task is simply queued (false). Passing the
    // same task twice restarts it.
    bool ReplaceTask(YTask* old, YTask* task, int32_t queue);

    int32_t GetThreadCount() const { return m_Workers.GetCount(); }
    YWorkerThread* GetWorker(int32_t index) const { return m_Workers[index]; }
    int32_t GetQueuedCount(int32_t queue) const { return m_Queues[queue].m_Count; }
    int32_t GetPriority() const { return m_PriorityIndex; }

    TaskQueue m_Queues[kQueueCount];
    YCriticalSection m_Lock;
    YFastSemaphore m_WakeUp;
    YArrayT<YWorkerThread*, 0, false> m_Workers;
    int32_t m_PriorityIndex = YThread::kNormalPriority;

private:
    // Under the lock.
    void Link(YTask* task, int32_t queue);
    void Unlink(YTask* task, int32_t queue);
    int32_t FindQueue(const YTask* task) const;
};
