// The instance's own worker thread: work that the host's audio thread finds but must not do
// itself (a chain rebuild after a module switch, a latency change that needs new buffers and a
// report to the host) is asked for here with a bit, and done on this thread, which may allocate
// and wait for the instance's locks. The audio thread meanwhile keeps processing what it has.
//
// Threads: Request is called on any thread, the host's audio thread among them: it neither waits
// nor allocates (an atomic word and, when the worker sleeps, one wake-up). The handler runs on the
// worker's thread only. Construction, destruction and WaitUntilIdle belong to the host's main
// thread (or a test standing in for it).
#pragma once

#include "core/YThread.h"

#include <atomic>
#include <cstdint>
#include <functional>

class YInstanceWorker
{
public:
    // Gets the bits asked for since its last call, never 0.
    using Handler = std::function<void(uint32_t bits)>;

    // Starts the thread.
    explicit YInstanceWorker(Handler handler);
    // Lets a running handler finish, then stops and joins the thread; work still asked for is
    // dropped.
    ~YInstanceWorker();
    YInstanceWorker(const YInstanceWorker&) = delete;
    YInstanceWorker& operator=(const YInstanceWorker&) = delete;

    // Any thread: asks for the work of these bits (bits already asked for are merged).
    void Request(uint32_t bits);
    // Host main: returns once nothing is asked for and no handler runs.
    void WaitUntilIdle() const;
    // Whether work is asked for or running.
    bool IsBusy() const;

private:
    int32_t Loop();

    Handler m_Handler;
    // The bits asked for and not yet taken; the worker sleeps on this word while it is 0.
    std::atomic<uint32_t> m_Requested{0};
    // Set before the worker takes the bits, cleared once the handler has returned.
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Stop{false};
    YThread m_Thread;
};
