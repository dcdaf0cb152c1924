// Counts heap allocations made by the calling thread while a counter is alive, so that a test can
// show that an audio-thread path allocates nothing:
//
//     AllocationCounter counter;
//     processor.Process(block);
//     EXPECT_EQ(counter.Count(), 0);
//
// Every test binary links the replaced global operator new (all its forms) and, through the
// linker's --wrap, counts the C heap calls (malloc, calloc, realloc, aligned_alloc,
// posix_memalign) made by the framework's static libraries and the tests themselves, which is
// where the aligned sample buffers come from. Not counted: other threads, and calls made inside
// shared libraries (zlib, FFTW). Counters nest: each one sees the allocations made since it was
// created.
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

// Makes one allocation through operator new of the calling thread fail while it is alive: after
// `after` throwing allocations succeeded, the next throws std::bad_alloc (once). Constructors show
// with it that a failure in any member's construction unwinds the members already built (the
// sanitized build then reports any leak or double destruction).
class AllocationFailure
{
public:
    explicit AllocationFailure(int64_t after);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
};
