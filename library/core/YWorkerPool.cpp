#include "core/YWorkerPool.h"

#include "core/YException.h"
#include "core/YSpinWait.h"
#include "platform/win32/Win32Thread.h"

#include <memory>

namespace
{
void CheckQueue(int32_t queue)
{
    if (queue < 0 || queue >= YWorkerPool::kQueueCount)
        throw YException(YString("Invalid task queue."), YException::kInvalidArgument);
}
}  // namespace

// ---- task ----------------------------------------------------------------------------------

YTask::~YTask() = default;

YString YTask::GetName() const
{
    static const char kDigits[] = "0123456789ABCDEF";
    char text[17];
    uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    for (int i = 15; i >= 0; --i, address >>= 4) text[i] = kDigits[address & 15];
    text[16] = 0;
    return YString::FromCString(text, 16);
}

void YTask::SetNextTask(YTask* next)
{
    if (next == m_NextTask) return;
    if (m_NextTask) throw YException(YString("Next task already set."), YException::kGeneral);
    m_NextTask = next;
    m_NextTaskQueue = 2;
}

void YTask::WaitUntilIdle(bool keepSpinning)
{
    if (m_State.load() == kIdle) return;
    for (;;)
    {
        const int32_t state = m_State.load();
        if (state == kIdle) return;
        YSpinWait(&m_State, &state).Wait(keepSpinning);
    }
}

// ---- worker --------------------------------------------------------------------------------

// The pool stops its workers before it deletes them; this is the last guard for a worker that
// is deleted on its own: wake it so that it sees its stop request.
YWorkerThread::~YWorkerThread()
{
    if (m_Handle && GetStatus() == kRunning)
    {
        RequestStop();
        m_Pool->m_WakeUp.Unlock();
        Terminate();
    }
}

int32_t YWorkerThread::Run()
{
    while (!IsStopRequested())
    {
        try
        {
            if (!m_Pool->m_WakeUp.Lock(true, 0, false)) continue;
            if (IsStopRequested()) return 1;
            // Run every ready task before taking the next wake-up: a wake-up that found only
            // tasks that were not ready yet must not leave a ready one behind.
            while (YTask* task = m_Pool->TakeNextTask(this))
            {
                m_Pool->RunTask(task, this);
                if (IsStopRequested()) return 1;
            }
        }
        catch (const YException&)
        {
        }
    }
    return 1;
}

// ---- pool ----------------------------------------------------------------------------------

YWorkerPool::YWorkerPool()
{
    Win32::HANDLE semaphore = Win32::CreateSemaphoreW(0, kSemaphoreMaximum);
    if (!semaphore) throw YException(YString("Could not create semaphore."), YException::kGeneral);
    m_WakeUp.SetHandle(semaphore);
}

YWorkerPool::~YWorkerPool()
{
    if (m_Workers.GetCount() > 0) StopThreads();
    for (TaskQueue& q : m_Queues)
    {
        for (YTask* t = q.m_First; t;)
        {
            YTask* next = t->m_Next;
            t->m_Previous = t->m_Next = nullptr;
            t->m_State.exchange(YTask::kIdle);
            t = next;
        }
        q = TaskQueue();
    }
    m_Workers.Clear(true, true);
    Win32::CloseHandle(m_WakeUp.GetHandle());
    m_WakeUp.SetHandle(nullptr);
}

int32_t YWorkerPool::ResolveThreadCount(int32_t n, int32_t hardwareThreads)
{
    if (n >= 0) return n;
    return hardwareThreads <= 8 ? 8 : hardwareThreads;
}

void YWorkerPool::SetThreadCount(int32_t n)
{
    n = ResolveThreadCount(n, int32_t(Win32::GetActiveProcessorCount()));
    if (n == m_Workers.GetCount()) return;
    StopThreads();
    m_Workers.SetCapacity(n);
    for (int32_t i = 0; i < n; ++i)
    {
        auto worker = std::make_unique<YWorkerThread>(this);
        m_Workers.Append(worker.get());
        worker.release()->Start();
    }
    for (YWorkerThread* worker : m_Workers) worker->SetPriority(m_PriorityIndex);
}

void YWorkerPool::StopThreads()
{
    for (YWorkerThread* worker : m_Workers) worker->RequestStop();
    for (int32_t i = 0; i < m_Workers.GetCount(); ++i) m_WakeUp.Unlock();
    for (YWorkerThread* worker : m_Workers) worker->Terminate();
    for (YWorkerThread* worker : m_Workers) delete worker;
    m_Workers.Clear(true, true);
}

void YWorkerPool::SetPriority(int32_t index)
{
    if (index < 0 || index >= YThread::kPriorityCount)
        throw YException(YString("Could not set thread priority."), YException::kGeneral);
    m_PriorityIndex = index;
    for (YWorkerThread* worker : m_Workers) worker->SetPriority(index);
}

void YWorkerPool::Link(YTask* task, int32_t queue)
{
    TaskQueue& q = m_Queues[queue];
    task->m_Cancelled.exchange(0);
    task->m_State.exchange(YTask::kQueued);
    task->m_Next = nullptr;
    task->m_Previous = q.m_Last;
    if (q.m_Last)
        q.m_Last->m_Next = task;
    else
        q.m_First = task;
    q.m_Last = task;
    ++q.m_Count;
}

void YWorkerPool::Unlink(YTask* task, int32_t queue)
{
    TaskQueue& q = m_Queues[queue];
    if (task->m_Previous)
        task->m_Previous->m_Next = task->m_Next;
    else
        q.m_First = task->m_Next;
    if (task->m_Next)
        task->m_Next->m_Previous = task->m_Previous;
    else
        q.m_Last = task->m_Previous;
    task->m_Previous = task->m_Next = nullptr;
    --q.m_Count;
}

int32_t YWorkerPool::FindQueue(const YTask* task) const
{
    for (int32_t q = 0; q < kQueueCount; ++q)
        for (const YTask* t = m_Queues[q].m_First; t; t = t->m_Next)
            if (t == task) return q;
    return -1;
}

bool YWorkerPool::AddTask(YTask* task, int32_t queue, bool runAgain)
{
    CheckQueue(queue);
    if (!task) return false;
    bool linked = false;
    {
        YLock lock(m_Lock);
        switch (task->m_State.load())
        {
        case YTask::kQueued:
            return false;
        case YTask::kRunning:
            if (!runAgain) return false;
            task->SetNextTask(task);  // queued again in queue 2 when the run ends
            return true;
        default:
            Link(task, queue);
            linked = true;
            break;
        }
    }
    if (linked) m_WakeUp.Unlock();
    return true;
}

YTask* YWorkerPool::TakeNextTask(YWorkerThread* worker)
{
    YLock lock(m_Lock);
    for (int32_t q = kQueueCount - 1; q >= 0; --q)
        for (YTask* t = m_Queues[q].m_First; t; t = t->m_Next)
            if (t->IsReady())
            {
                Unlink(t, q);
                if (worker) worker->m_CurrentTask.store(t);
                t->m_State.exchange(YTask::kRunning);
                return t;
            }
    return nullptr;
}

int32_t YWorkerPool::RunTask(YTask* task, YWorkerThread* worker)
{
    if (task->m_Cancelled.load() != 0)
    {
        YLock lock(m_Lock);
        task->m_NextTask = nullptr;
    }
    else
    {
        try
        {
            task->Run(this, worker);
        }
        catch (const YException& e)
        {
            try
            {
                if (task->m_ErrorText.GetLength() > 0) task->m_ErrorText.Append(char16_t(10));
                task->m_ErrorText.Append(e.GetMessage());
            }
            catch (...)
            {
            }
        }
        catch (...)
        {
            // Not left to end the worker: the task would stay "running" for ever.
            YLogForeignException("YWorkerPool::RunTask");
        }
    }

    YLock lock(m_Lock);
    if (worker) worker->m_CurrentTask.store(nullptr);
    YTask* next = task->m_NextTask;
    const int32_t nextQueue = task->m_NextTaskQueue;
    task->m_NextTask = nullptr;
    if (next == task)
    {
        // Run again: straight from running to queued, never seen idle in between.
        Link(task, nextQueue);
        m_WakeUp.Unlock();
        return YTask::kRunning;
    }
    // The next task is queued before this one turns idle, so that whoever waits for this one
    // finds the next one queued.
    if (next)
    {
        try
        {
            AddTask(next, nextQueue, true);
        }
        catch (...)
        {
            task->m_State.exchange(YTask::kIdle);
            throw;
        }
    }
    return task->m_State.exchange(YTask::kIdle);
}

void YWorkerPool::Unqueue(YTask* task)
{
    YLock lock(m_Lock);
    const int32_t q = FindQueue(task);
    if (q >= 0) Unlink(task, q);
}

bool YWorkerPool::CancelTask(YTask* task, int32_t waitMs)
{
    YWorkerThread* runner = nullptr;
    {
        YLock lock(m_Lock);
        task->m_Cancelled.exchange(1);
        const int32_t state = task->m_State.load();
        if (state == YTask::kQueued)
        {
            Unqueue(task);
            task->m_State.exchange(YTask::kIdle);
            task->m_NextTask = nullptr;
            return true;
        }
        if (state == YTask::kRunning && waitMs > 0)
            for (YWorkerThread* worker : m_Workers)
                if (worker->m_CurrentTask.load() == task)
                {
                    runner = worker;
                    break;
                }
    }
    if (!runner) return false;
    for (int32_t i = 0; i < waitMs && runner->m_CurrentTask.load() == task; ++i) Win32::Sleep(1);
    return true;
}

bool YWorkerPool::ReplaceTask(YTask* old, YTask* task, int32_t queue)
{
    CheckQueue(queue);
    YLock lock(m_Lock);
    const int32_t state = old->m_State.load();
    if (state == YTask::kQueued)
    {
        Unqueue(old);
        old->m_State.exchange(YTask::kIdle);
        AddTask(task, queue, true);
        return true;
    }
    if (state == YTask::kRunning && m_Workers.GetCount() > 0)
    {
        bool running = false;
        for (YWorkerThread* worker : m_Workers) running = running || worker->m_CurrentTask.load() == old;
        if (running)
            old->SetNextTask(task);
        else
            AddTask(task, queue, true);
        return false;
    }
    AddTask(task, queue, true);
    return false;
}
