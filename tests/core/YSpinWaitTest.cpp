#include "core/YSpinWait.h"

#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace spin_wait_test
{
TEST(YSpinWait, ReturnsAtTheFirstCheckWhenTheValuesDiffer)
{
    std::atomic<int32_t> watched{5};
    const int32_t reference = 4;
    EXPECT_EQ(YSpinWait(&watched, &reference).Wait(false), 1);
    EXPECT_EQ(YSpinWait(&watched, &reference).Wait(true), 1);
}

TEST(YSpinWait, OneScheduleOfChecksWhenNothingChanges)
{
    std::atomic<int32_t> watched{7};
    const int32_t reference = 7;
    EXPECT_EQ(YSpinWait(&watched, &reference).Wait(false), 64 + 256 + 256);
    EXPECT_EQ(YSpinWait(&watched, &reference).Wait(true), 64 + 256 + 256 + 256);
}

TEST(YSpinWait, BackOffStopsAtTheCheckThatSucceeds)
{
    // Across the stage borders: plain checks, one pause, four pauses, sixteen pauses.
    for (int32_t n : {1, 64, 65, 320, 321, 576, 577, 832})
        for (bool keepSpinning : {false, true})
        {
            int32_t calls = 0, checks = -1;
            const bool done = YSpinWait::BackOff([&] { return ++calls == n; }, keepSpinning, &checks);
            const bool reachable = n <= (keepSpinning ? 832 : 576);
            EXPECT_EQ(done, reachable) << n << " " << keepSpinning;
            EXPECT_EQ(checks, reachable ? n : 576) << n << " " << keepSpinning;
        }
}

TEST(YSpinWait, WaitLoopEndsWhenAnotherThreadWrites)
{
    TestWatchdog watchdog;
    std::atomic<int32_t> state{2};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.store(0);
    });
    int32_t value;
    while ((value = state.load()) != 0) YSpinWait(&state, &value).Wait(false);
    writer.join();
    EXPECT_EQ(state.load(), 0);
}
}  // namespace spin_wait_test
