// Holds the process-wide event lock on another thread from construction until Release (or
// destruction), as another thread of a host inside an event would. The lock must be started
// (YGlobalLock::SetStarted), or there is nothing to hold.
#pragma once

#include "core/YCriticalSection.h"

#include <atomic>
#include <chrono>
#include <thread>

class EventLockHolder
{
public:
    EventLockHolder()
        : m_Thread([this] {
              YGlobalLock::Enter();
              m_Held = true;
              while (!m_Release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              YGlobalLock::Leave();
          })
    {
        while (!m_Held) std::this_thread::yield();
    }
    ~EventLockHolder() { Release(); }
    EventLockHolder(const EventLockHolder&) = delete;
    EventLockHolder& operator=(const EventLockHolder&) = delete;
    void Release()
    {
        m_Release = true;
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    std::atomic<bool> m_Held{false}, m_Release{false};
    std::thread m_Thread;
};
