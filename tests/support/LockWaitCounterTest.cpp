#include "support/LockWaitCounter.h"

#include "core/YCriticalSection.h"
#include "core/YReadWriteLock.h"
#include "core/YSRWLockGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Another thread holds a lock for `hold` while this thread runs `attempt` under a counter.
struct Contention
{
    std::function<void()> take, give;
};

int64_t WaitsWhileHeld(const Contention& lock, const std::function<void()>& attempt,
                       std::chrono::milliseconds hold = std::chrono::milliseconds(30))
{
    std::atomic<bool> held{false};
    std::thread holder([&] {
        lock.take();
        held = true;
        std::this_thread::sleep_for(hold);
        lock.give();
    });
    while (!held)
        std::this_thread::yield();
    int64_t waits = 0;
    {
        LockWaitCounter counter;
        attempt();
        waits = counter.Count();
    }
    holder.join();
    return waits;
}

struct GlobalLockStarted
{
    GlobalLockStarted() { YGlobalLock::SetStarted(true); }
    ~GlobalLockStarted() { YGlobalLock::SetStarted(false); }
};
} // namespace

TEST(LockWaitCounter, EveryLockOfCoreReportsAWaitThatDidNotSucceedAtOnce)
{
    YCriticalSection section;
    YReadWriteLock rw;
    Win32::SRWLOCK slim;
    Win32::InitializeSRWLock(&slim);
    GlobalLockStarted started;

    struct Case
    {
        const char* name;
        Contention lock;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"critical section", {[&] { section.Lock(true); }, [&] { section.Unlock(); }},
         [&] { YLock l(section); }},
        {"reader/writer, writer waits", {[&] { rw.Lock(true, 0, false); }, [&] { rw.Unlock(0); }},
         [&] { YLock l(rw, true, 1); }},
        {"reader/writer, reader waits", {[&] { rw.Lock(true, 1, false); }, [&] { rw.Unlock(1); }},
         [&] { YLock l(rw, true, 0); }},
        {"slim guard",
         {[&] { Win32::AcquireSRWLockExclusive(&slim); }, [&] { Win32::ReleaseSRWLockExclusive(&slim); }},
         [&] { YSRWLockGuard g(&slim); }},
        {"event lock", {[] { YGlobalLock::Enter(); }, [] { YGlobalLock::Leave(); }}, [] { YGlobalLock g; }},
    };
    // At least one: a reader/writer lock also reports when its own short guard was busy. On a loaded
    // machine this thread may reach its attempt only after the holder has let go, so a case that
    // saw no wait is tried again with a longer hold; a lock that never reports fails every try.
    for (const Case& c : cases)
    {
        int64_t waits = 0;
        for (const int hold : {30, 150, 600, 2400})
            if ((waits = WaitsWhileHeld(c.lock, c.wait, std::chrono::milliseconds(hold))) >= 1) break;
        EXPECT_GE(waits, 1) << c.name;
    }
    Win32::DeleteSRWLock(&slim);
}

TEST(LockWaitCounter, TriesAndFreeLocksAreNoWaits)
{
    YCriticalSection section;
    GlobalLockStarted started;
    Contention held{[&] { section.Lock(true); }, [&] { section.Unlock(); }};
    EXPECT_EQ(WaitsWhileHeld(held, [&] { EXPECT_FALSE(section.Lock(false)); }), 0);
    Contention global{[] { YGlobalLock::Enter(); }, [] { YGlobalLock::Leave(); }};
    EXPECT_EQ(WaitsWhileHeld(global, [] { EXPECT_FALSE(YGlobalLock::TryEnter()); }), 0);

    LockWaitCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        YLock a(section);
        YGlobalLock b;
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(LockWaitCounter, IgnoresOtherThreadsAndNests)
{
    YCriticalSection section;
    LockWaitCounter outer;
    // The other thread waits for this one: its wait is not ours.
    section.Lock(true);
    std::thread other([&] { YLock l(section); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    section.Unlock();
    other.join();
    EXPECT_EQ(outer.Count(), 0);

    Contention held{[&] { section.Lock(true); }, [&] { section.Unlock(); }};
    EXPECT_EQ(WaitsWhileHeld(held, [&] { YLock l(section); }), 1);
    EXPECT_EQ(outer.Count(), 1);
}
