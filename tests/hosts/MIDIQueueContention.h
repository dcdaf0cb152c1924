// Host blocks on the calling thread (the host audio thread) while another thread adds events to an
// adapter's outgoing MIDI queue as fast as it can; each block adds events of its own, as the
// instance does inside a block. What the audio thread waited and allocated, and how many events
// both threads made, so that a test can check that each one reached the host or was counted.
#pragma once

#include "core/YLockWait.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace midi_queue_contention
{
// Room a fake host needs for everything one Run hands it.
constexpr int64_t kMostFromOtherThread = 100000;
constexpr size_t kHostRoom = 1 << 18;

struct Result
{
    int64_t waits = 0;
    int64_t allocations = 0;
    int64_t generated = 0;
};

// runBlock() runs one host block; the adapter's GenerateMIDIEvent(offset, bytes) adds one event.
template <class Adapter, class RunBlock>
Result Run(Adapter& adapter, RunBlock runBlock, int32_t blocks, int32_t perBlock)
{
    static constexpr uint8_t kNote[4] = {0x90, 60, 100, 0};
    // The other thread's events stay within what a test's fake host has room for.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> otherMade{0};
    std::thread other([&] {
        while (!stop && otherMade.load() < kMostFromOtherThread)
        {
            adapter.GenerateMIDIEvent(0, kNote);
            ++otherMade;
            std::this_thread::yield();  // leaves the queue room between its events
        }
    });
    while (otherMade.load() < 10) std::this_thread::yield();
    Result result;
    {
        LockWaitCounter waits;
        AllocationCounter allocations;
        for (int32_t b = 0; b < blocks; ++b)
        {
            {
                YRealTimeScope realTime;  // as inside the instance's block
                for (int32_t i = 0; i < perBlock; ++i) adapter.GenerateMIDIEvent(i, kNote);
            }
            runBlock();
        }
        result.waits = waits.Count();
        result.allocations = allocations.Count();
    }
    stop = true;
    other.join();
    runBlock();  // hands over what the other thread left
    result.generated = otherMade.load() + int64_t(blocks) * perBlock;
    return result;
}
}  // namespace midi_queue_contention
