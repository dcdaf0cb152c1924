// Counts heap allocations made by the calling thread while a counter is alive, so that a test can
// show that an audio-thread path allocates nothing:
//
//     AllocationCounter counter;
//     processor.Process(block);
//     EXPECT_EQ(counter.Count(), 0);
//
// Every test binary links the replaced global operator new (all its forms); allocations by other
// threads and by C libraries that call malloc directly are not counted. Counters nest: each one
// sees the allocations made since it was created.
#pragma once

#include <cstdint>

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations of this thread since construction.
    int64_t Count() const;

private:
    int64_t start_;
};
