#include "core/YThread.h"

#include "core/YException.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Thread.h"

namespace
{
constexpr int kPriorities[YThread::kPriorityCount] = {
    Win32::THREAD_PRIORITY_IDLE,   Win32::THREAD_PRIORITY_LOWEST,       Win32::THREAD_PRIORITY_BELOW_NORMAL,
    Win32::THREAD_PRIORITY_NORMAL, Win32::THREAD_PRIORITY_ABOVE_NORMAL, Win32::THREAD_PRIORITY_HIGHEST,
    Win32::THREAD_PRIORITY_TIME_CRITICAL,
};

// Closes a thread handle; a failure's text is fetched and dropped (nothing may fail here).
void CloseThreadHandle(Win32::HANDLE handle)
{
    if (!Win32::CloseHandle(handle)) (void)Win32::FormatMessageText(Win32::GetLastError());
}
}  // namespace

YThread::~YThread()
{
    try
    {
        YLock lock(m_Lock);
        if (m_Handle)
        {
            m_StopRequest.fetch_add(1);
            // Any status but "stopped" means the system thread was started: wait for it, also
            // when its run has returned but it is still finishing (the events below are used
            // until its last step).
            if (m_Status.load() != kStopped)
            {
                Win32::WaitForSingleObject(m_Handle, Win32::INFINITE);
                m_Status.store(kStopped);
                m_StopRequest.exchange(0);
            }
            CloseThreadHandle(m_Handle);
            m_Handle = nullptr;
        }
    }
    catch (...)
    {
    }
}

int32_t YThread::Run() { return m_Callable(); }

void YThread::CreateSystemThread()
{
    YLock lock(m_Lock);
    if (m_Handle) return;
    Win32::HANDLE handle = Win32::CreateThread(0, &YThreadProc, this, Win32::CREATE_SUSPENDED, nullptr);
    if (!handle) throw YException(YString("Could not create system thread."), YException::kGeneral);
    m_Handle = handle;
}

void YThread::Start()
{
    YLock lock(m_Lock);
    // A system thread whose run has ended cannot run again: replace it, with its priority.
    int priority = Win32::THREAD_PRIORITY_NORMAL;
    if (m_Handle && Win32::WaitForSingleObject(m_Handle, 0) == Win32::WAIT_OBJECT_0)
    {
        priority = Win32::GetThreadPriority(m_Handle);
        CloseThreadHandle(m_Handle);
        m_Handle = nullptr;
    }
    m_Status.store(kRunning);
    m_StopRequest.exchange(0);
    try
    {
        CreateSystemThread();
    }
    catch (...)
    {
        m_Status.store(kStopped);
        throw;
    }
    if (priority != Win32::THREAD_PRIORITY_NORMAL) Win32::SetThreadPriority(m_Handle, priority);
    m_Status.store(kRunning);
    Win32::ResumeThread(m_Handle);
}

void YThread::Terminate()
{
    YLock lock(m_Lock);
    if (m_Status.load() != kRunning || !m_Handle) return;
    m_StopRequest.fetch_add(1);
    Win32::WaitForSingleObject(m_Handle, Win32::INFINITE);
    CloseThreadHandle(m_Handle);
    m_Handle = nullptr;
    m_Status.store(kStopped);
    m_StopRequest.exchange(0);
}

void YThread::SetPriority(int32_t index)
{
    if (index < 0 || index >= kPriorityCount) throw YException(YString("Could not set thread priority."), YException::kGeneral);
    CreateSystemThread();
    if (!Win32::SetThreadPriority(m_Handle, kPriorities[index]))
        throw YException(YString("Could not set thread priority."), YException::kGeneral);
}

Win32::DWORD YThreadProc(void* parameter)
{
    auto* thread = static_cast<YThread*>(parameter);
    if (!thread || thread->m_StopRequest.load() > 0) return 0;
    int32_t exitCode = 0;
    try
    {
        YEventArgs started;
        started.m_Sender = thread;
        thread->m_Started.ExecuteImmediately(started);
        try
        {
            exitCode = thread->Run();
            thread->m_Status.store(exitCode);
        }
        catch (const YException&)
        {
            exitCode = -1;  // the status keeps its last value
        }
        thread->OnFinished();
        if (YEventQueue* queue = thread->m_FinishedQueue)
        {
            YEventArgs finished;
            finished.m_Sender = thread;
            thread->m_Finished.ExecuteDelayed(queue, finished);
        }
    }
    catch (const YException&)
    {
        exitCode = -1;
    }
    catch (...)
    {
        YLogForeignException("YThreadProc");
        exitCode = -1;
    }
    return Win32::DWORD(exitCode);
}
