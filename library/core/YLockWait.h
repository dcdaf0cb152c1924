// Lock waits, made visible. Every waiting lock of core first tries without waiting; when that
// fails it calls YReportLockWait once before it blocks, spins or yields. The library's own
// report does nothing; a test binary links a stronger definition that counts the waits of the
// calling thread (tests/support/LockWaitCounter.h), so that a test can show that an audio-thread
// path never waited for a lock another thread held.
//
// The real-time mark: code that runs a host block marks the thread for its duration
// (YRealTimeScope). Core's event dispatch and the parameters' editor updates only try the
// process-wide event lock on a marked thread, and skip what would have to wait.
#pragma once

#include <cstdint>

// Called on the waiting thread, once per wait, before it waits. Any thread.
extern "C" void YReportLockWait();

class YRealTimeScope
{
public:
    YRealTimeScope() { ++Depth(); }
    ~YRealTimeScope() { --Depth(); }
    YRealTimeScope(const YRealTimeScope&) = delete;
    YRealTimeScope& operator=(const YRealTimeScope&) = delete;

    // Whether the calling thread runs a host block at this moment.
    static bool IsCurrentThread() { return Depth() > 0; }

private:
    static int32_t& Depth();
};

// Holds the process-wide event lock for a scope. It waits for it, except on a thread marked
// real-time, which only tries: IsHeld is then false while another thread holds it, and the
// caller skips what needed the lock (an editor update, a queued call).
class YEventLockScope
{
public:
    YEventLockScope();
    ~YEventLockScope();
    YEventLockScope(const YEventLockScope&) = delete;
    YEventLockScope& operator=(const YEventLockScope&) = delete;
    bool IsHeld() const { return m_Held; }

private:
    bool m_Held;
};
