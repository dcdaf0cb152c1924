#include "core/YException.h"
#include "core/YThread.h"
#include "platform/win32/Win32Thread.h"

#include "TestText.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace thread_test
{
namespace
{
// The number of threads this process has.
int ProcessThreadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task"))
    {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

class YThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { YGlobalLock::SetStarted(true); }
    void TearDown() override { YGlobalLock::SetStarted(false); }
    TestWatchdog m_Watchdog;
};

struct ThreadEvents : YEventListener
{
    void OnStarted(const YEventArgs& a)
    {
        startedOn = std::this_thread::get_id();
        startedSender = a.m_Sender;
    }
    void OnFinished(const YEventArgs& a)
    {
        finishedOn = std::this_thread::get_id();
        finishedSender = a.m_Sender;
        finishedQueue = a.m_Queue;
        ++finishedCount;
    }
    std::thread::id startedOn, finishedOn;
    void* startedSender = nullptr;
    void* finishedSender = nullptr;
    YEventQueue* finishedQueue = nullptr;
    int finishedCount = 0;
};

Win32::DWORD ExitCodeOf(YThread& t)
{
    Win32::DWORD code = 0;
    EXPECT_TRUE(Win32::GetExitCodeThread(t.m_Handle, &code));
    return code;
}
}  // namespace

TEST_F(YThreadTest, NeverStartedThreadClosesWithoutRunning)
{
    const int before = ProcessThreadCount();
    std::atomic<bool> ran{false};
    {
        YThread created([&] { ran = true; return 0; });
        created.CreateSystemThread();
        EXPECT_TRUE(created.HasSystemThread());
        YThread prioritised([&] { ran = true; return 0; });
        prioritised.SetPriority(1);  // creates the system thread, suspended
        EXPECT_TRUE(prioritised.HasSystemThread());
        EXPECT_EQ(prioritised.GetStatus(), YThread::kStopped);
        EXPECT_EQ(ProcessThreadCount(), before + 2);
    }
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ProcessThreadCount(), before);  // both system threads have ended
}

TEST_F(YThreadTest, RunReportsStartedAndFinished)
{
    ThreadEvents events;
    YEventQueue queue;
    std::thread::id ranOn;
    YThread thread([&] {
        ranOn = std::this_thread::get_id();
        return 42;
    });
    thread.m_Started.Connect(&events, &ThreadEvents::OnStarted);
    thread.m_Finished.Connect(&events, &ThreadEvents::OnFinished);
    thread.SetFinishedQueue(&queue);
    thread.Start();
    ASSERT_EQ(Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE), Win32::WAIT_OBJECT_0);
    EXPECT_EQ(thread.GetStatus(), 42);
    EXPECT_EQ(ExitCodeOf(thread), 42u);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(events.startedOn, ranOn);  // executed at once on the new thread
    EXPECT_EQ(events.startedSender, &thread);

    // "finished" waits in the queue for the GUI thread.
    EXPECT_EQ(events.finishedCount, 0);
    EXPECT_EQ(queue.GetCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(events.finishedCount, 1);
    EXPECT_EQ(events.finishedOn, std::this_thread::get_id());
    EXPECT_EQ(events.finishedSender, &thread);
    EXPECT_EQ(events.finishedQueue, &queue);
}

TEST_F(YThreadTest, ExceptionsFromTheRunEndItWithMinusOne)
{
    struct Case
    {
        std::function<int32_t()> callable;  // empty: the base Run has nothing to call
        int32_t status;                     // after the run
        bool finished;                      // OnFinished and the finished event reached
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {[]() -> int32_t { throw YException(YString("run failed")); }, YThread::kRunning, true, {}},
        {[]() -> int32_t { throw std::runtime_error("foreign"); }, YThread::kRunning, false, {"SYSTEM EXCEPTION! YThreadProc"}},
        {std::function<int32_t()>(), YThread::kRunning, false, {"SYSTEM EXCEPTION! YThreadProc"}},
    };
    for (const Case& c : cases)
    {
        struct Finishing : YThread
        {
            void OnFinished() override { finished = true; }
            ~Finishing() override { Terminate(); }
            std::atomic<bool> finished{false};
        } thread;
        TestDebugLog log;
        YEventQueue queue;
        ThreadEvents events;
        thread.m_Finished.Connect(&events, &ThreadEvents::OnFinished);
        thread.SetFinishedQueue(&queue);
        thread.SetCallable(c.callable);
        thread.Start();
        Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
        EXPECT_EQ(ExitCodeOf(thread), 0xFFFFFFFFu);
        EXPECT_EQ(thread.GetStatus(), c.status);  // keeps its last value
        EXPECT_EQ(thread.finished.load(), c.finished);
        EXPECT_EQ(queue.GetCount(), c.finished ? 1 : 0);
        EXPECT_EQ(log.Take(), c.log);
    }
}

TEST_F(YThreadTest, DestructionWaitsForARunThatLooksAtTheStopRequest)
{
    std::atomic<bool> inside{false}, sawStop{false};
    auto thread = std::make_unique<YThread>();
    YThread* self = thread.get();
    thread->SetCallable([&, self] {
        inside = true;
        while (!self->IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawStop = true;
        return 0;
    });
    thread->Start();
    while (!inside) std::this_thread::yield();
    thread.reset();
    EXPECT_TRUE(sawStop.load());
}

TEST_F(YThreadTest, DestroyingAFinishedThreadDoesNotBlock)
{
    YThread thread([] { return 5; });
    thread.Start();
    Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
    // The destructor runs at the end of scope; the watchdog catches a block.
}

TEST_F(YThreadTest, TerminateAsksTheRunToStopAndWaits)
{
    YThread thread;
    std::atomic<int> loops{0};
    thread.SetCallable([&] {
        while (!thread.IsStopRequested())
        {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 9;
    });
    thread.Start();
    while (loops == 0) std::this_thread::yield();
    thread.Terminate();
    EXPECT_FALSE(thread.HasSystemThread());
    EXPECT_EQ(thread.GetStatus(), YThread::kStopped);
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Terminate();  // nothing left to stop
}

TEST_F(YThreadTest, StartAgainAfterTheRunEnded)
{
    std::atomic<int> runs{0};
    YThread thread([&] { return ++runs; });
    thread.Start();
    Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
    EXPECT_EQ(thread.GetStatus(), 1);
    thread.Start();
    Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
    EXPECT_EQ(thread.GetStatus(), 2);
    EXPECT_EQ(runs.load(), 2);
    // The new system thread keeps the priority that was set.
    thread.SetPriority(2);
    thread.Start();
    Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(Win32::GetThreadPriority(thread.m_Handle), Win32::THREAD_PRIORITY_BELOW_NORMAL);
}

TEST_F(YThreadTest, PriorityIsSetBeforeTheRunAndBadIndexesAreRefused)
{
    for (int32_t bad : {-1, 7})
    {
        YThread thread([] { return 0; });
        try
        {
            thread.SetPriority(bad);
            ADD_FAILURE() << bad;
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Could not set thread priority.");
        }
        EXPECT_FALSE(thread.HasSystemThread());
    }
    // Lowering a priority is always allowed: the idle priority is in force when the run starts.
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    std::atomic<int> niceness{-100};
    YThread thread([&] {
        niceness = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
        return 0;
    });
    thread.SetPriority(0);
    EXPECT_EQ(Win32::GetThreadPriority(thread.m_Handle), Win32::THREAD_PRIORITY_IDLE);
    thread.Start();
    Win32::WaitForSingleObject(thread.m_Handle, Win32::INFINITE);
    EXPECT_EQ(niceness.load(), std::min(19, base + 19));
    // Raising may be refused by the system; it never fails the call.
    YThread raised([] { return 0; });
    EXPECT_NO_THROW(raised.SetPriority(6));
    raised.Start();
}

TEST_F(YThreadTest, StopRequestedBeforeTheRunSkipsIt)
{
    std::atomic<bool> ran{false};
    ThreadEvents events;
    YThread thread([&] { ran = true; return 3; });
    thread.m_Started.Connect(&events, &ThreadEvents::OnStarted);
    thread.CreateSystemThread();
    thread.RequestStop();
    EXPECT_EQ(YThreadProc(&thread), 0u);  // the entry returns at once
    EXPECT_EQ(YThreadProc(nullptr), 0u);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(events.startedSender, nullptr);
}
}  // namespace thread_test
