// Locks held on another thread, as another thread of a host at work would hold them.
#pragma once

#include "core/YCriticalSection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Runs `take` on a thread of its own (construction returns once it has run) and `give` on that
// thread when released (Release or destruction), not before `least` has passed and at the latest
// after `most`: an audio thread that waits for the locks then shows up in the wait count instead
// of hanging the test.
class LocksHeldElsewhere
{
public:
    LocksHeldElsewhere(std::function<void()> take, std::function<void()> give,
                       std::chrono::milliseconds least = std::chrono::milliseconds(0),
                       std::chrono::milliseconds most = std::chrono::milliseconds(2000))
        : m_Thread([this, take = std::move(take), give = std::move(give), least, most] {
              take();
              const auto start = std::chrono::steady_clock::now();
              m_Held = true;
              for (auto held = std::chrono::steady_clock::now() - start; (!m_Release || held < least) && held < most;
                   held = std::chrono::steady_clock::now() - start)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              give();
          })
    {
        while (!m_Held) std::this_thread::yield();
    }
    ~LocksHeldElsewhere() { Release(); }
    LocksHeldElsewhere(const LocksHeldElsewhere&) = delete;
    LocksHeldElsewhere& operator=(const LocksHeldElsewhere&) = delete;
    void Release()
    {
        m_Release = true;
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    std::atomic<bool> m_Held{false}, m_Release{false};
    std::thread m_Thread;
};

// The process-wide event lock, held until released (at most a minute). It must be started
// (YGlobalLock::SetStarted), or there is nothing to hold.
class EventLockHolder : public LocksHeldElsewhere
{
public:
    EventLockHolder()
        : LocksHeldElsewhere([] { YGlobalLock::Enter(); }, [] { YGlobalLock::Leave(); }, std::chrono::milliseconds(0),
                             std::chrono::milliseconds(60000))
    {
    }
};
