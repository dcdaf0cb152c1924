// How many entries a fixed queue of the audio thread refused because it was full, and the part of
// that count already reported. The audio thread only adds; a thread that may allocate (the
// instance's worker, the editor's tick, the adapter's timer) reports what is new, once, to the
// framework's debug log, so a full queue is seen without the audio thread doing more than count.
#pragma once

#include <atomic>
#include <cstdint>

class YRefusalCount
{
public:
    // Any thread, the host audio thread included: never waits, never allocates.
    void Add() { m_Refused.fetch_add(1, std::memory_order_relaxed); }
    // Any thread: every refusal so far.
    int64_t Get() const { return m_Refused.load(std::memory_order_relaxed); }
    // Not on the host audio thread (builds a text). When entries were refused since the last
    // report, hands one line "<queue>: <n> entries refused, no room left" to the debug log;
    // returns n (0: nothing new, nothing logged). Two reporters at once never report one refusal
    // twice.
    int64_t Report(const char* queue);

private:
    std::atomic<int64_t> m_Refused{0};
    std::atomic<int64_t> m_Reported{0};
};
