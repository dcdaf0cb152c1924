#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(AllocationCounter, CountsThisThreadsAllocationsWhileAlive)
{
    auto before = std::make_unique<int>(1); // not counted: no counter yet
    AllocationCounter counter;
    EXPECT_EQ(counter.Count(), 0);
    std::vector<int> v(100);
    auto p = std::make_unique<double[]>(7);
    EXPECT_EQ(counter.Count(), 2);
    {
        AllocationCounter inner;
        auto q = std::make_unique<int>(3);
        EXPECT_EQ(inner.Count(), 1);
    }
    EXPECT_EQ(counter.Count(), 3);
}

TEST(AllocationCounter, IgnoresOtherThreads)
{
    AllocationCounter counter;
    int64_t seen = -1;
    std::thread t([&] { auto p = std::make_unique<int>(1); seen = 0; });
    int64_t afterStart = counter.Count(); // starting the thread itself may allocate here
    t.join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(counter.Count(), afterStart);
}
