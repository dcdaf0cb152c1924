// Counts the lock waits of the calling thread while a counter is alive, so that a test can show
// that an audio-thread path never waited for a lock another thread held:
//
//     LockWaitCounter waits;
//     adapter.process(data);
//     EXPECT_EQ(waits.Count(), 0);
//
// Every waiting lock of core (critical sections and the process-wide event lock, semaphores,
// reader/writer locks, slim reader/writer guards, the event dispatch's own lock) reports a wait
// when its first attempt did not succeed at once; every test binary links this counter's report
// in place of the library's empty one. Attempts that only try are not waits. Counters nest like
// the allocation counter's.
#pragma once

#include <cstdint>

class LockWaitCounter
{
public:
    LockWaitCounter();
    ~LockWaitCounter();
    LockWaitCounter(const LockWaitCounter&) = delete;
    LockWaitCounter& operator=(const LockWaitCounter&) = delete;

    // Waits of this thread since construction.
    int64_t Count() const;

private:
    int64_t start_;
};
