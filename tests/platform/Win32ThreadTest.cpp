#include "platform/win32/Win32Sync.h"
#include "platform/win32/Win32Thread.h"

#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace win32_thread_test
{
namespace
{
struct Shared
{
    std::atomic<int> calls{0};
    Win32::HANDLE proceed = nullptr;  // an event the thread waits for (may be null)
    std::atomic<bool> done{false};
};

Win32::DWORD CountAndWait(void* p)
{
    auto* s = static_cast<Shared*>(p);
    ++s->calls;
    if (s->proceed) Win32::WaitForSingleObject(s->proceed, Win32::INFINITE);
    s->done = true;
    return 17;
}
}  // namespace

TEST(Win32Thread, SuspendedThreadRunsOnlyAfterResume)
{
    TestWatchdog watchdog;
    Shared shared;
    Win32::DWORD id = 0;
    Win32::HANDLE thread = Win32::CreateThread(0, &CountAndWait, &shared, Win32::CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(Win32::WaitForSingleObject(thread, 20), Win32::WAIT_TIMEOUT);
    EXPECT_EQ(shared.calls.load(), 0);
    Win32::DWORD code = 0;
    ASSERT_TRUE(Win32::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, Win32::STILL_ACTIVE);

    EXPECT_EQ(Win32::ResumeThread(thread), 1u);
    EXPECT_EQ(Win32::WaitForSingleObject(thread, Win32::INFINITE), Win32::WAIT_OBJECT_0);
    EXPECT_EQ(Win32::ResumeThread(thread), 0u);
    EXPECT_EQ(shared.calls.load(), 1);
    ASSERT_TRUE(Win32::GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 17u);
    EXPECT_TRUE(Win32::CloseHandle(thread));
}

TEST(Win32Thread, ClosingARunningThreadLetsItFinish)
{
    TestWatchdog watchdog;
    Shared shared;
    shared.proceed = Win32::CreateEventW(true, false);
    Win32::HANDLE thread = Win32::CreateThread(0, &CountAndWait, &shared, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (shared.calls == 0) std::this_thread::yield();
    EXPECT_TRUE(Win32::CloseHandle(thread));  // does not wait and does not stop it
    Win32::SetEvent(shared.proceed);
    while (!shared.done) std::this_thread::yield();
    Win32::CloseHandle(shared.proceed);
}

TEST(Win32Thread, BadArgumentsAreRefused)
{
    TestWatchdog watchdog;
    Shared shared;
    EXPECT_EQ(Win32::CreateThread(0, nullptr, &shared, 0, nullptr), nullptr);
    Win32::HANDLE event = Win32::CreateEventW(false, false);
    EXPECT_EQ(Win32::ResumeThread(event), 0xFFFFFFFFu);
    EXPECT_FALSE(Win32::SetThreadPriority(event, 0));
    EXPECT_EQ(Win32::GetThreadPriority(event), Win32::THREAD_PRIORITY_ERROR_RETURN);
    Win32::HANDLE thread = Win32::CreateThread(0, &CountAndWait, &shared, Win32::CREATE_SUSPENDED, nullptr);
    EXPECT_FALSE(Win32::SetThreadPriority(thread, 3));  // not one of the priority values
    EXPECT_TRUE(Win32::SetThreadPriority(thread, Win32::THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(Win32::GetThreadPriority(thread), Win32::THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_FALSE(Win32::SetEvent(thread));
    Win32::CloseHandle(thread);
    Win32::CloseHandle(event);
    EXPECT_EQ(shared.calls.load(), 0);
    EXPECT_GE(Win32::GetActiveProcessorCount(), 1u);
}

TEST(Win32Event, ManualResetReleasesEveryWaiterUntilReset)
{
    TestWatchdog watchdog;
    Win32::HANDLE event = Win32::CreateEventW(true, false);
    EXPECT_EQ(Win32::WaitForSingleObject(event, 0), Win32::WAIT_TIMEOUT);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (Win32::WaitForSingleObject(event, Win32::INFINITE) == Win32::WAIT_OBJECT_0) ++released;
        });
    Win32::SetEvent(event);
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(Win32::WaitForSingleObject(event, 0), Win32::WAIT_OBJECT_0);  // still signalled
    Win32::ResetEvent(event);
    EXPECT_EQ(Win32::WaitForSingleObject(event, 10), Win32::WAIT_TIMEOUT);
    Win32::CloseHandle(event);
}

TEST(Win32Event, AutoResetReleasesOneWaiterPerSet)
{
    TestWatchdog watchdog;
    Win32::HANDLE event = Win32::CreateEventW(false, true);
    EXPECT_EQ(Win32::WaitForSingleObject(event, 0), Win32::WAIT_OBJECT_0);
    EXPECT_EQ(Win32::WaitForSingleObject(event, 0), Win32::WAIT_TIMEOUT);  // reset by the wait

    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (Win32::WaitForSingleObject(event, Win32::INFINITE) == Win32::WAIT_OBJECT_0) ++released;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Win32::SetEvent(event);
    while (released < 1) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 1);
    Win32::SetEvent(event);
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released.load(), 2);
    Win32::CloseHandle(event);
}
}  // namespace win32_thread_test
