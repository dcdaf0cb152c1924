#include "platform/win32/Win32Thread.h"

#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <climits>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Win32
{
namespace
{
// How far a Windows thread priority moves the thread's scheduling niceness from the niceness
// it started with; INT_MIN for a value that is not a priority.
int NiceOffsetOf(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE: return 19;
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_NORMAL: return 0;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    case THREAD_PRIORITY_TIME_CRITICAL: return -20;
    default: return INT_MIN;
    }
}

// What the handle and the running thread share; it lives as long as either needs it.
struct ThreadState
{
    enum Gate { kClosed, kOpen, kAbandoned };

    std::mutex mutex;
    std::condition_variable changed;
    Gate gate = kClosed;
    pid_t tid = 0;                 // published by the thread before it waits at the gate
    int baseNice = 0;              // the niceness the thread inherited from its creator
    bool finished = false;         // the function has returned (or never will run)
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;

    // Under `mutex`, once the thread id is known. Best effort: lowering the niceness needs a
    // right the process may not have, and a refusal leaves the thread at its old niceness.
    void ApplyPriority() const
    {
        if (tid == 0) return;
        int nice = baseNice + NiceOffsetOf(priority);
        nice = nice < -20 ? -20 : nice > 19 ? 19 : nice;
        ::setpriority(PRIO_PROCESS, id_t(tid), nice);
    }
};

class Thread final : public KernelObject
{
public:
    explicit Thread(std::shared_ptr<ThreadState> state) : m_State(std::move(state)) {}

    ~Thread() override
    {
        bool join;
        {
            std::lock_guard<std::mutex> guard(m_State->mutex);
            if (m_State->gate == ThreadState::kClosed)
            {
                m_State->gate = ThreadState::kAbandoned;
                m_State->changed.notify_all();
            }
            // A thread that never ran, or whose function has returned, ends at once: joining
            // it leaves nothing behind. A running one goes on without its handle.
            join = m_State->gate == ThreadState::kAbandoned || m_State->finished;
        }
        if (join && !::pthread_equal(m_Thread, ::pthread_self()))
            ::pthread_join(m_Thread, nullptr);
        else
            ::pthread_detach(m_Thread);
    }

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> guard(m_State->mutex);
        auto done = [this] { return m_State->finished; };
        if (milliseconds == INFINITE)
            m_State->changed.wait(guard, done);
        else if (!m_State->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), done))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

    ThreadState& State() { return *m_State; }
    pthread_t m_Thread{};

private:
    std::shared_ptr<ThreadState> m_State;
};

void* ThreadMain(void* argument)
{
    // The creator's reference stays alive until this thread has published its id, so the
    // shared state can be taken over here.
    std::shared_ptr<ThreadState> state = *static_cast<std::shared_ptr<ThreadState>*>(argument);
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->tid = pid_t(::syscall(SYS_gettid));
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, id_t(state->tid));
        state->baseNice = errno == 0 ? nice : 0;
        if (state->priority != THREAD_PRIORITY_NORMAL) state->ApplyPriority();
        state->changed.notify_all();
        state->changed.wait(guard, [&] { return state->gate != ThreadState::kClosed; });
        if (state->gate == ThreadState::kAbandoned)
        {
            state->finished = true;
            state->exitCode = 0;
            state->changed.notify_all();
            return nullptr;
        }
    }
    const DWORD code = state->start(state->parameter);
    std::lock_guard<std::mutex> guard(state->mutex);
    state->exitCode = code;
    state->finished = true;
    state->changed.notify_all();
    return nullptr;
}

Thread* AsThread(HANDLE handle)
{
    auto* t = dynamic_cast<Thread*>(handle);
    if (!t) SetLastError(EBADF);
    return t;
}
}  // namespace

HANDLE CreateThread(size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId)
{
    if (!start)
    {
        SetLastError(EINVAL);
        return nullptr;
    }
    // Not make_shared: its type tag is a GNU unique symbol, and a library that holds one can never
    // be unloaded (a module that links the thread stand-ins must stay unloadable).
    std::shared_ptr<ThreadState> state(new ThreadState());
    state->start = start;
    state->parameter = parameter;
    state->gate = (flags & CREATE_SUSPENDED) ? ThreadState::kClosed : ThreadState::kOpen;

    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    if (stackSize > 0)
    {
        const size_t minimum = size_t(PTHREAD_STACK_MIN);
        ::pthread_attr_setstacksize(&attr, stackSize < minimum ? minimum : stackSize);
    }
    pthread_t id;
    const int error = ::pthread_create(&id, &attr, ThreadMain, &state);
    ::pthread_attr_destroy(&attr);
    if (error != 0)
    {
        SetLastError(uint32_t(error));
        return nullptr;
    }
    auto* thread = new Thread(state);
    thread->m_Thread = id;
    // Wait until the thread has its id (and has taken its reference to the shared state).
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->changed.wait(guard, [&] { return state->tid != 0; });
        if (threadId) *threadId = DWORD(state->tid);
    }
    return thread;
}

DWORD ResumeThread(HANDLE thread)
{
    Thread* t = AsThread(thread);
    if (!t) return 0xFFFFFFFFu;
    ThreadState& s = t->State();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.gate != ThreadState::kClosed) return 0;
    s.gate = ThreadState::kOpen;
    s.changed.notify_all();
    return 1;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    Thread* t = AsThread(thread);
    if (!t) return 0;
    if (NiceOffsetOf(priority) == INT_MIN)
    {
        SetLastError(EINVAL);
        return 0;
    }
    ThreadState& s = t->State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.priority = priority;
    if (!s.finished) s.ApplyPriority();
    return 1;
}

int GetThreadPriority(HANDLE thread)
{
    Thread* t = AsThread(thread);
    if (!t) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> guard(t->State().mutex);
    return t->State().priority;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    Thread* t = AsThread(thread);
    if (!t || !exitCode)
    {
        if (t) SetLastError(EINVAL);
        return 0;
    }
    std::lock_guard<std::mutex> guard(t->State().mutex);
    *exitCode = t->State().exitCode;
    return 1;
}

DWORD GetActiveProcessorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? DWORD(n) : 1;
}
}  // namespace Win32
