#include "core/YException.h"
#include "core/YWorkerPool.h"
#include "platform/win32/Win32Thread.h"

#include "TestText.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace worker_pool_test
{
namespace
{
// The order in which tasks ran, shared by the tasks of one test.
struct RunLog
{
    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(s);
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return entries;
    }
    std::mutex mutex;
    std::vector<std::string> entries;
};

// A task that logs its name, then runs an optional body.
struct TestTask : YTask
{
    TestTask(std::string name, RunLog* log, std::function<void()> body = {}) : m_Name(std::move(name)), m_Log(log), m_Body(std::move(body)) {}
    void Run(YWorkerPool*, YWorkerThread* worker) override
    {
        ++m_Runs;
        m_Worker = worker;
        if (m_Log) m_Log->Add(m_Name);
        if (m_Body) m_Body();
    }
    bool IsReady() override { return m_Ready.load(); }
    std::string m_Name;
    RunLog* m_Log;
    std::function<void()> m_Body;
    std::atomic<bool> m_Ready{true};
    std::atomic<int> m_Runs{0};
    std::atomic<YWorkerThread*> m_Worker{nullptr};
};

// A task that holds its worker until released.
struct GateTask : YTask
{
    void Run(YWorkerPool*, YWorkerThread*) override
    {
        ++m_Runs;
        m_Inside = true;
        while (!m_Open) std::this_thread::sleep_for(std::chrono::microseconds(200));
        m_Inside = false;
    }
    void WaitInside()
    {
        while (!m_Inside) std::this_thread::yield();
    }
    std::atomic<bool> m_Inside{false}, m_Open{false};
    std::atomic<int> m_Runs{0};
};

std::string Message(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const YException& e)
    {
        return Utf8(e.GetMessage());
    }
    return "";
}
}  // namespace

TEST(YWorkerPool, WorkerCountFollowsTheHardwareThreadCount)
{
    struct Case
    {
        int32_t n, hardware, workers;
    };
    const Case cases[] = {{-1, 1, 8}, {-1, 4, 8}, {-1, 8, 8}, {-1, 9, 9}, {-1, 16, 16}, {-5, 32, 32}, {3, 16, 3}, {0, 16, 0}};
    for (const Case& c : cases) EXPECT_EQ(YWorkerPool::ResolveThreadCount(c.n, c.hardware), c.workers) << c.n << " " << c.hardware;

    TestWatchdog watchdog;
    YWorkerPool pool;
    pool.SetThreadCount(-1);
    const int32_t hardware = int32_t(Win32::GetActiveProcessorCount());
    ASSERT_EQ(pool.GetThreadCount(), hardware <= 8 ? 8 : hardware);
    YWorkerThread* first = pool.GetWorker(0);
    pool.SetThreadCount(-1);  // the same number: nothing happens
    EXPECT_EQ(pool.GetWorker(0), first);
    for (int32_t i = 0; i < pool.GetThreadCount(); ++i)
    {
        EXPECT_EQ(pool.GetWorker(i)->GetStatus(), YThread::kRunning);
        EXPECT_EQ(Win32::GetThreadPriority(pool.GetWorker(i)->m_Handle), Win32::THREAD_PRIORITY_NORMAL);
    }
    pool.SetThreadCount(2);
    EXPECT_EQ(pool.GetThreadCount(), 2);
    pool.SetPriority(5);  // best effort: never fails for a valid index
    EXPECT_EQ(Win32::GetThreadPriority(pool.GetWorker(1)->m_Handle), Win32::THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(Message([&] { pool.SetPriority(7); }), "Could not set thread priority.");
    pool.SetThreadCount(0);
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST(YWorkerPool, HigherQueuesRunFirstAndEachQueueInOrder)
{
    TestWatchdog watchdog;
    RunLog log;
    YWorkerPool pool;
    pool.SetThreadCount(1);
    GateTask gate;
    pool.AddTask(&gate, 0, false);
    gate.WaitInside();  // the only worker is busy while the queues fill

    TestTask q0("q0", &log), q4("q4", &log), q2a("q2a", &log), q2b("q2b", &log), q1("q1", &log), q3("q3", &log);
    for (auto [task, queue] : {std::pair<YTask*, int>{&q0, 0}, {&q4, 4}, {&q2a, 2}, {&q1, 1}, {&q2b, 2}, {&q3, 3}})
        EXPECT_TRUE(pool.AddTask(task, queue, false));
    EXPECT_EQ(pool.GetQueuedCount(2), 2);
    EXPECT_EQ(q2a.GetState(), YTask::kQueued);
    EXPECT_FALSE(pool.AddTask(&q2a, 4, false));  // already queued: left alone
    EXPECT_EQ(pool.GetQueuedCount(4), 1);

    gate.m_Open = true;
    q0.WaitUntilIdle(false);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"q4", "q3", "q2a", "q2b", "q1", "q0"}));
    for (int q = 0; q < YWorkerPool::kQueueCount; ++q) EXPECT_EQ(pool.GetQueuedCount(q), 0);
    EXPECT_EQ(q4.m_Worker.load(), pool.GetWorker(0));
    EXPECT_EQ(Message([&] { pool.AddTask(&q0, 5, false); }), "Invalid task queue.");
}

TEST(YWorkerPool, ChainedTasksRunOneAfterAnother)
{
    TestWatchdog watchdog;
    RunLog log;
    YWorkerPool pool;
    pool.SetThreadCount(4);
    TestTask a("a", &log), b("b", &log), c("c", &log), other("other", &log);
    a.SetNextTask(&b);
    a.SetNextTask(&b);  // the same one again: nothing
    b.SetNextTask(&c);
    EXPECT_EQ(a.m_NextTaskQueue, 2);
    EXPECT_EQ(Message([&] { a.SetNextTask(&other); }), "Next task already set.");
    EXPECT_EQ(a.GetNextTask(), &b);

    pool.AddTask(&a, 0, false);
    a.WaitUntilIdle(true);
    b.WaitUntilIdle(true);
    c.WaitUntilIdle(true);
    // Each was queued only when the one before had finished.
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a.GetNextTask(), nullptr);  // handed on
    EXPECT_EQ(b.GetNextTask(), nullptr);
}

TEST(YWorkerPool, RunAgainWhileRunningRunsOnceMore)
{
    TestWatchdog watchdog;
    YWorkerPool pool;
    pool.SetThreadCount(2);
    GateTask task;
    pool.AddTask(&task, 0, false);
    task.WaitInside();
    EXPECT_FALSE(pool.AddTask(&task, 0, false));  // running, no run-again: left alone
    EXPECT_TRUE(pool.AddTask(&task, 0, true));
    EXPECT_TRUE(pool.AddTask(&task, 3, true));    // a second request changes nothing further
    EXPECT_EQ(task.GetNextTask(), &task);
    EXPECT_EQ(task.m_NextTaskQueue, 2);
    task.m_Open = true;
    while (task.m_Runs < 2) std::this_thread::yield();
    task.WaitUntilIdle(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(task.m_Runs.load(), 2);
    EXPECT_EQ(task.GetState(), YTask::kIdle);
}

TEST(YWorkerPool, CancellingAQueuedTaskDropsItsNextTask)
{
    TestWatchdog watchdog;
    RunLog log;
    YWorkerPool pool;
    pool.SetThreadCount(1);
    GateTask gate;
    pool.AddTask(&gate, 4, false);
    gate.WaitInside();
    TestTask task("task", &log), next("next", &log);
    task.SetNextTask(&next);
    pool.AddTask(&task, 1, false);

    EXPECT_TRUE(pool.CancelTask(&task, 0));
    EXPECT_EQ(task.GetState(), YTask::kIdle);
    EXPECT_TRUE(task.IsCancelled());
    EXPECT_EQ(task.GetNextTask(), nullptr);
    EXPECT_EQ(pool.GetQueuedCount(1), 0);
    EXPECT_FALSE(pool.CancelTask(&task, 50));  // idle: nothing to cancel

    gate.m_Open = true;
    gate.WaitUntilIdle(false);
    // Queued again, it runs: AddTask clears the mark.
    pool.AddTask(&task, 1, false);
    EXPECT_FALSE(task.IsCancelled());
    task.WaitUntilIdle(false);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"task"}));
    EXPECT_EQ(next.GetState(), YTask::kIdle);
}

TEST(YWorkerPool, CancellingARunningTaskWaitsUpToTheGivenTime)
{
    TestWatchdog watchdog;
    YWorkerPool pool;
    pool.SetThreadCount(2);
    using Clock = std::chrono::steady_clock;

    // A run that ends within the wait: returns as soon as it has ended.
    GateTask quick;
    pool.AddTask(&quick, 0, false);
    quick.WaitInside();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        quick.m_Open = true;
    });
    const auto quickStart = Clock::now();
    EXPECT_TRUE(pool.CancelTask(&quick, 5000));
    EXPECT_LT(Clock::now() - quickStart, std::chrono::milliseconds(2500));
    opener.join();
    EXPECT_FALSE(quick.m_Inside.load());  // the run ended before the wait did
    quick.WaitUntilIdle(false);

    // A run that outlasts the wait: true all the same, after about that long.
    GateTask slow;
    pool.AddTask(&slow, 0, false);
    slow.WaitInside();
    const auto start = Clock::now();
    EXPECT_TRUE(pool.CancelTask(&slow, 50));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(slow.GetState(), YTask::kRunning);
    EXPECT_FALSE(pool.CancelTask(&slow, 0));  // no wait asked for
    EXPECT_TRUE(slow.IsCancelled());          // the mark stays in every case
    slow.m_Open = true;
    slow.WaitUntilIdle(false);
}

TEST(YWorkerPool, CancelledTaskTakenBeforeItsRunIsSkipped)
{
    // The pool's own steps, without workers: a task cancelled after it was taken is not run,
    // and its next task is dropped.
    RunLog log;
    YWorkerPool pool;
    TestTask task("task", &log), next("next", &log);
    task.SetNextTask(&next);
    pool.AddTask(&task, 0, false);
    ASSERT_EQ(pool.TakeNextTask(nullptr), &task);
    EXPECT_EQ(task.GetState(), YTask::kRunning);
    task.m_Cancelled = 1;
    EXPECT_EQ(pool.RunTask(&task, nullptr), YTask::kRunning);
    EXPECT_EQ(task.GetState(), YTask::kIdle);
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(next.GetState(), YTask::kIdle);
}

TEST(YWorkerPool, TaskThatIsNotReadyWaitsForAWakeUpAfterItBecomesReady)
{
    TestWatchdog watchdog;
    RunLog log;
    YWorkerPool pool;
    pool.SetThreadCount(1);
    TestTask later("later", &log), ready("ready", &log);
    later.m_Ready = false;
    pool.AddTask(&later, 3, false);
    // The worker took the wake-up and found nothing ready.
    while (pool.m_WakeUp.GetCount() != -1) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(later.GetState(), YTask::kQueued);
    EXPECT_EQ(later.m_Runs.load(), 0);

    later.m_Ready = true;
    pool.AddTask(&ready, 0, false);  // the next wake-up
    later.WaitUntilIdle(false);
    // The ready task queued with that wake-up is not left behind.
    ready.WaitUntilIdle(false);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"later", "ready"}));
}

TEST(YWorkerPool, ErrorsOfRunsAreCollectedAndDoNotEndTheWorker)
{
    TestWatchdog watchdog;
    TestDebugLog debugLog;
    YWorkerPool pool;
    pool.SetThreadCount(1);
    int round = 0;
    TestTask failing("failing", nullptr, [&] {
        ++round;
        throw YException(YString::FromCString(round == 1 ? "first failure" : "second failure"));
    });
    pool.AddTask(&failing, 2, false);
    failing.WaitUntilIdle(false);
    pool.AddTask(&failing, 2, false);
    failing.WaitUntilIdle(false);
    EXPECT_EQ(Utf8(failing.GetErrorText()), "first failure\nsecond failure");

    TestTask foreign("foreign", nullptr, [] { throw std::runtime_error("not ours"); });
    pool.AddTask(&foreign, 2, false);
    foreign.WaitUntilIdle(false);
    EXPECT_EQ(Utf8(foreign.GetErrorText()), "");
    EXPECT_EQ(debugLog.Take(), (std::vector<std::string>{"SYSTEM EXCEPTION! YWorkerPool::RunTask"}));

    // The same worker still takes tasks.
    RunLog log;
    TestTask after("after", &log);
    pool.AddTask(&after, 0, false);
    after.WaitUntilIdle(false);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"after"}));
    EXPECT_EQ(pool.GetWorker(0)->GetStatus(), YThread::kRunning);
}

TEST(YWorkerPool, ReplaceTask)
{
    TestWatchdog watchdog;
    RunLog log;
    YWorkerPool pool;
    pool.SetThreadCount(1);
    GateTask gate;
    pool.AddTask(&gate, 4, false);
    gate.WaitInside();

    TestTask old("old", &log), fresh("fresh", &log), other("other", &log);
    pool.AddTask(&old, 1, false);
    pool.AddTask(&other, 1, false);
    EXPECT_TRUE(pool.ReplaceTask(&old, &fresh, 1));  // queued old: replaced
    EXPECT_EQ(old.GetState(), YTask::kIdle);
    EXPECT_EQ(pool.GetQueuedCount(1), 2);
    EXPECT_TRUE(pool.ReplaceTask(&other, &other, 1));  // the same task twice: moved to the end

    // A running old one: the new task runs after it.
    TestTask follower("follower", &log);
    EXPECT_FALSE(pool.ReplaceTask(&gate, &follower, 0));
    EXPECT_EQ(gate.GetNextTask(), &follower);
    // An idle old one: the task is simply queued.
    TestTask idle("idle", &log), plain("plain", &log);
    EXPECT_FALSE(pool.ReplaceTask(&idle, &plain, 0));

    gate.m_Open = true;
    plain.WaitUntilIdle(false);
    for (YTask* t : std::initializer_list<YTask*>{&fresh, &other, &follower}) t->WaitUntilIdle(false);
    // follower came from queue 2, ahead of queue 1 and 0.
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"follower", "fresh", "other", "plain"}));
}

TEST(YWorkerPool, DestroyingThePoolUnlinksQueuedTasksWithoutRunningThem)
{
    RunLog log;
    TestTask a("a", &log), b("b", &log);
    {
        YWorkerPool pool;  // no workers: the tasks stay queued
        pool.AddTask(&a, 2, false);
        pool.AddTask(&b, 2, false);
        EXPECT_EQ(pool.GetQueuedCount(2), 2);
    }
    for (TestTask* t : {&a, &b})
    {
        EXPECT_EQ(t->GetState(), YTask::kIdle);
        EXPECT_EQ(t->m_Previous, nullptr);
        EXPECT_EQ(t->m_Next, nullptr);
    }
    EXPECT_TRUE(log.Get().empty());
}

TEST(YWorkerPool, StoppingTheThreadsWhileTasksRun)
{
    TestWatchdog watchdog;
    std::atomic<int> runs{0};
    std::vector<std::unique_ptr<TestTask>> tasks;
    {
        YWorkerPool pool;
        pool.SetThreadCount(4);
        for (int i = 0; i < 64; ++i)
        {
            tasks.push_back(std::make_unique<TestTask>("t", nullptr, [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                ++runs;
            }));
            pool.AddTask(tasks.back().get(), i % 5, false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pool.StopThreads();  // each worker ends after its current task
        EXPECT_EQ(pool.GetThreadCount(), 0);
        for (auto& t : tasks) EXPECT_NE(t->GetState(), YTask::kRunning);
    }
    for (auto& t : tasks) EXPECT_EQ(t->GetState(), YTask::kIdle);
    EXPECT_LE(runs.load(), 64);
}

TEST(YTask, NameIsTheAddressInSixteenHexDigits)
{
    RunLog log;
    TestTask task("t", &log);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%016" PRIX64, uint64_t(reinterpret_cast<uintptr_t>(&task)));
    EXPECT_EQ(Utf8(task.GetName()), expected);
    EXPECT_EQ(task.GetName().GetLength(), 16);
}
}  // namespace worker_pool_test
