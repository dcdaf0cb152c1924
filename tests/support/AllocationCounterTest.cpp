#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(AllocationCounter, CountsTheCHeapOfTheLinkedCode)
{
    // Kept in a volatile so that the calls cannot be optimised away with their frees.
    static void* volatile s_kept;
    AllocationCounter counter;
    s_kept = std::malloc(24);
    std::free(s_kept);
    s_kept = std::calloc(3, 8);
    s_kept = std::realloc(s_kept, 4096);
    std::free(s_kept);
    s_kept = std::aligned_alloc(32, 64);
    std::free(s_kept);
    void* block = nullptr;
    ASSERT_EQ(posix_memalign(&block, 64, 128), 0);
    std::free(block);
    EXPECT_EQ(counter.Count(), 5);
}
