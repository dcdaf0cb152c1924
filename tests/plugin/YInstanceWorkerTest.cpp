// The instance's worker thread: what the audio thread asks for is done on the worker, requests
// that meet are merged, asking allocates and waits for nothing, and the worker stops cleanly.
#include "plugin/YInstanceWorker.h"

#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace instance_worker_test
{
TEST(InstanceWorker, RequestsRunOnTheWorkerMergedWithoutWaitsOrAllocations)
{
    std::atomic<bool> gate{false};
    std::atomic<uint32_t> seen{0};
    std::atomic<int> runs{0};
    std::thread::id worker;
    YInstanceWorker w([&](uint32_t bits) {
        worker = std::this_thread::get_id();
        while (!gate) std::this_thread::yield();
        seen.fetch_or(bits);
        ++runs;
    });
    {
        AllocationCounter allocations;
        LockWaitCounter waits;
        w.Request(0x1);
        // The first run holds at the gate; these two arrive meanwhile and make one more run.
        while (!w.IsBusy()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        w.Request(0x2);
        w.Request(0x4);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(waits.Count(), 0);
    }
    EXPECT_TRUE(w.IsBusy());
    gate = true;
    w.WaitUntilIdle();
    EXPECT_FALSE(w.IsBusy());
    EXPECT_EQ(seen.load(), 0x7u);
    EXPECT_LE(runs.load(), 2);
    EXPECT_NE(worker, std::this_thread::get_id());
    w.Request(0);  // nothing asked: no run
    w.WaitUntilIdle();
    EXPECT_LE(runs.load(), 2);
}

TEST(InstanceWorker, DestructionLetsARunningHandlerFinish)
{
    std::atomic<bool> started{false}, finished{false};
    {
        YInstanceWorker w([&](uint32_t) {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        w.Request(0x1);
        while (!started) std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
}
}  // namespace instance_worker_test
