// Tests that start threads hold a watchdog: a hang ends the test program with a message
// instead of blocking the run until the outer time-out.
#pragma once

#include "core/YException.h"
#include "core/YString.h"

#include "TestText.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestWatchdog
{
public:
    explicit TestWatchdog(int seconds = 60) : m_Seconds(seconds)
    {
        m_Thread = std::thread([this] {
            std::unique_lock<std::mutex> guard(m_Mutex);
            if (!m_Done.wait_for(guard, std::chrono::seconds(m_Seconds), [this] { return m_Finished; }))
            {
                std::fprintf(stderr, "watchdog: the test did not finish within %d s (hang)\n", m_Seconds);
                std::fflush(stderr);
                std::_Exit(124);
            }
        });
    }
    ~TestWatchdog()
    {
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        m_Thread.join();
    }
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    int m_Seconds;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};

// Collects what the catch convention hands to the debug log while it exists.
class TestDebugLog
{
public:
    TestDebugLog() { s_Previous = YSetDebugLogObserver(&Observe); Lines().clear(); }
    ~TestDebugLog() { YSetDebugLogObserver(s_Previous); }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(Mutex());
        std::vector<std::string> out;
        out.swap(Lines());
        return out;
    }

private:
    static void Observe(const YString& text)
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Lines().push_back(Utf8(text));
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static inline YDebugLogObserver s_Previous = nullptr;
};
