#include "core/YException.h"
#include "core/YReadWriteLock.h"

#include "TestText.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace read_write_lock_test
{
namespace
{
constexpr int32_t kExclusive = 1;
constexpr int32_t kShared = 0;

// Runs `body` on another thread and returns its result.
template <class Body>
bool OnOtherThread(Body body)
{
    bool result = false;
    std::thread t([&] { result = body(); });
    t.join();
    return result;
}

// Whether another thread could take the lock without waiting (and gives it back at once).
bool OtherCanTake(YReadWriteLock& lock, int32_t mode)
{
    return OnOtherThread([&] {
        if (!lock.Lock(false, mode, false)) return false;
        lock.Unlock(mode);
        return true;
    });
}
}  // namespace

TEST(YReadWriteLock, WriterIsRecursiveAndMayRead)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(false, kExclusive, false));
    EXPECT_TRUE(lock.Lock(false, kExclusive, false));
    EXPECT_TRUE(lock.Lock(false, kShared, false));
    EXPECT_EQ(lock.GetExclusiveCount(), 2);
    EXPECT_FALSE(OtherCanTake(lock, kShared));
    EXPECT_FALSE(OtherCanTake(lock, kExclusive));

    lock.Unlock(kExclusive);
    lock.Unlock(kExclusive);
    EXPECT_EQ(lock.GetWriter(), 0u);
    // The shared level the writer took outlives its exclusive levels.
    EXPECT_EQ(lock.GetSharedHolderCount(), 1);
    EXPECT_FALSE(OtherCanTake(lock, kExclusive));
    EXPECT_TRUE(OtherCanTake(lock, kShared));
    lock.Unlock(kShared);
    EXPECT_TRUE(OtherCanTake(lock, kExclusive));
}

TEST(YReadWriteLock, OnlyReaderMayTakeItExclusively)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(false, kShared, false));
    EXPECT_TRUE(lock.Lock(false, kExclusive, false));  // alone: upgrades
    lock.Unlock(kExclusive);

    // With a second reader the exclusive try fails, and the failed try leaves no waiting writer.
    std::atomic<bool> holding{false}, release{false};
    std::thread reader([&] {
        lock.Lock(true, kShared, false);
        holding = true;
        while (!release) std::this_thread::yield();
        lock.Unlock(kShared);
    });
    while (!holding) std::this_thread::yield();
    EXPECT_FALSE(lock.Lock(false, kExclusive, false));
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
    EXPECT_EQ(lock.GetSharedHolderCount(), 2);
    release = true;
    reader.join();
    EXPECT_TRUE(lock.Lock(false, kExclusive, false));
    lock.Unlock(kExclusive);
    lock.Unlock(kShared);
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
}

TEST(YReadWriteLock, WaitingWriterHoldsBackNewReadersOnly)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kShared, false));
    std::atomic<bool> writerHad{false};
    std::thread writer([&] {
        lock.Lock(true, kExclusive, false);
        writerHad = true;
        lock.Unlock(kExclusive);
    });
    while (lock.GetWaitingWriters() == 0) std::this_thread::yield();

    EXPECT_TRUE(lock.Lock(false, kShared, false));    // a reader's recursion never waits
    EXPECT_FALSE(OtherCanTake(lock, kShared));        // a new reader gives way
    EXPECT_FALSE(writerHad.load());
    lock.Unlock(kShared);
    lock.Unlock(kShared);
    writer.join();
    EXPECT_TRUE(writerHad.load());
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
    EXPECT_EQ(lock.GetWriter(), 0u);
}

TEST(YReadWriteLock, GuardedByYLockWithItsMode)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    {
        YLock exclusive(&lock, true, kExclusive);
        EXPECT_NE(lock.GetWriter(), 0u);
        std::string message = "none";
        std::thread other([&] {
            try
            {
                YLock shared(&lock, false, kShared);
            }
            catch (const YException& e)
            {
                message = Utf8(e.GetMessage());
            }
        });
        other.join();
        EXPECT_EQ(message, "Could not acquire lock.");
    }
    EXPECT_EQ(lock.GetWriter(), 0u);
    {
        YLock shared(&lock, true, kShared);
        EXPECT_EQ(lock.GetSharedHolderCount(), 1);
        EXPECT_TRUE(OtherCanTake(lock, kShared));
    }
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
}

TEST(YReadWriteLock, ThirtyThreeReadersAddAHeapBlockThatLaterReadersReuse)
{
    TestWatchdog watchdog;
    constexpr int kReaders = 33;
    YReadWriteLock lock;
    std::barrier allHolding(kReaders + 1);
    std::vector<std::atomic<bool>> release(kReaders);
    std::atomic<int> left{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&, i] {
            lock.Lock(true, kShared, false);
            allHolding.arrive_and_wait();
            while (!release[i]) std::this_thread::yield();
            lock.Unlock(kShared);
            ++left;
        });
    allHolding.arrive_and_wait();
    EXPECT_EQ(lock.GetSharedHolderCount(), 33);
    EXPECT_EQ(lock.GetSharedHolderCapacity(), 64);  // on the heap

    release[0] = true;
    while (left < 1) std::this_thread::yield();
    EXPECT_EQ(lock.GetSharedHolderCount(), 32);

    for (int i = 1; i < kReaders; ++i) release[i] = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
    EXPECT_TRUE(OtherCanTake(lock, kExclusive));

    // The freed slots serve the next readers: the heap block stays, and no other comes.
    std::barrier again(kReaders + 1);
    std::vector<std::thread> later;
    for (int i = 0; i < kReaders; ++i)
        later.emplace_back([&] {
            lock.Lock(true, kShared, false);
            again.arrive_and_wait();
            again.arrive_and_wait();
            lock.Unlock(kShared);
        });
    again.arrive_and_wait();
    EXPECT_EQ(lock.GetSharedHolderCount(), 33);
    EXPECT_EQ(lock.GetSharedHolderCapacity(), 64);
    again.arrive_and_wait();
    for (auto& t : later) t.join();
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
}

// The host audio thread tries the lock shared and gives it back once per block while the editor
// and host threads take it both ways as fast as they can: the try and the unlock never wait and
// never allocate, and a successful try never shares the lock with a writer. (While writers wait,
// a try gives way to them, so how many tries succeed depends on the machine's load.)
TEST(YReadWriteLock, TryAndUnlockNeverWaitWhileOthersHammer)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> otherRounds{0};
    std::vector<std::thread> others;
    for (int32_t mode : {kExclusive, kShared, kExclusive})
        others.emplace_back([&, mode] {
            while (!stop)
            {
                lock.Lock(true, mode, false);
                lock.Unlock(mode);
                ++otherRounds;
                if (mode == kExclusive) std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    while (otherRounds.load() < 1000) std::this_thread::yield();

    constexpr int kBlocks = 200000;
    int heldWithWriter = 0;
    int64_t waits = 0, allocations = 0;
    {
        LockWaitCounter waitCounter;
        AllocationCounter allocationCounter;
        for (int i = 0; i < kBlocks; ++i)
        {
            if (lock.Lock(false, kShared, false))
            {
                if (lock.GetWriter() != 0) ++heldWithWriter;
                lock.Lock(false, kShared, false);  // recursion inside the block
                lock.Unlock(kShared);
                lock.Unlock(kShared);
            }
        }
        waits = waitCounter.Count();
        allocations = allocationCounter.Count();
    }
    stop = true;
    for (auto& t : others) t.join();
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(heldWithWriter, 0);
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
    EXPECT_EQ(lock.GetWriter(), 0u);
    EXPECT_TRUE(OtherCanTake(lock, kExclusive));
    ASSERT_TRUE(lock.Lock(false, kShared, false));  // alone again, the try succeeds
    lock.Unlock(kShared);
}

TEST(YReadWriteLock, ReadersShareAndWritersExclude)
{
    // Writers change two values together; a reader must never see them differ, and readers
    // must at some point be inside at the same time.
    TestWatchdog watchdog;
    YReadWriteLock lock;
    int64_t a = 0, b = 0;
    std::atomic<int> inside{0}, mostInside{0}, torn{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int r = 0; r < 4; ++r)
        threads.emplace_back([&] {
            while (!stop)
            {
                // Short holds with pauses between them, as the lock's users make them: a
                // writer needs a moment without readers.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                YLock shared(&lock, true, kShared);
                const int now = ++inside;
                int seen = mostInside.load();
                while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {}
                if (a != b) ++torn;
                {
                    YLock again(&lock, true, kShared);  // recursion inside a shared hold
                    if (a != b) ++torn;
                }
                std::this_thread::yield();
                --inside;
            }
        });
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
            {
                YLock exclusive(&lock, true, kExclusive);
                YLock nested(&lock, true, kExclusive);
                if (inside.load() != 0) ++torn;
                ++a;
                ++b;
            }
        });
    threads[4].join();
    threads[5].join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // readers alone for a while
    stop = true;
    for (int r = 0; r < 4; ++r) threads[r].join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(a, 1000);
    EXPECT_GE(mostInside.load(), 2);
    EXPECT_EQ(lock.GetWriter(), 0u);
    EXPECT_EQ(lock.GetSharedHolderCount(), 0);
}

TEST(YReadWriteLock, PatientWaitersGetTheLockToo)
{
    TestWatchdog watchdog;
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kExclusive, false));
    std::atomic<int> got{0};
    std::thread reader([&] {
        lock.Lock(true, kShared, true);
        ++got;
        lock.Unlock(kShared);
    });
    std::thread writer([&] {
        lock.Lock(true, kExclusive, true);
        ++got;
        lock.Unlock(kExclusive);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(got.load(), 0);
    lock.Unlock(kExclusive);
    reader.join();
    writer.join();
    EXPECT_EQ(got.load(), 2);
}
}  // namespace read_write_lock_test
