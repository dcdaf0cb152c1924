// Holds a lockable exclusively on another thread from construction until destruction, so that a
// test can show what a path does while another thread works under a lock it needs.
#pragma once

#include "core/YCriticalSection.h"

#include <atomic>
#include <thread>

class HeldElsewhere
{
public:
    explicit HeldElsewhere(YLockable* lock)
    {
        m_Thread = std::thread([this, lock] {
            lock->Lock(true, 1, false);
            m_Held = true;
            while (!m_Release) std::this_thread::yield();
            lock->Unlock(1);
        });
        while (!m_Held) std::this_thread::yield();
    }
    ~HeldElsewhere()
    {
        m_Release = true;
        m_Thread.join();
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

private:
    std::thread m_Thread;
    std::atomic<bool> m_Held{false}, m_Release{false};
};
