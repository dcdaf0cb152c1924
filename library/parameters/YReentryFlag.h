// A 0-or-1 flag taken for one scope by compare-and-exchange, never waited for: a call that finds
// it taken (nested, or from another thread) goes its fallback way at once. The flag is given
// back on every way out, exceptions included.
#pragma once

#include <atomic>
#include <cstdint>

class YReentryFlag
{
public:
    explicit YReentryFlag(std::atomic<int32_t>& flag) : m_Flag(flag)
    {
        int32_t expected = 0;
        m_Entered = m_Flag.compare_exchange_strong(expected, 1);
    }
    ~YReentryFlag()
    {
        if (!m_Entered) return;
        int32_t expected = 1;
        m_Flag.compare_exchange_strong(expected, 0);
    }
    YReentryFlag(const YReentryFlag&) = delete;
    YReentryFlag& operator=(const YReentryFlag&) = delete;

    // False when another call held the flag.
    bool Entered() const { return m_Entered; }

private:
    std::atomic<int32_t>& m_Flag;
    bool m_Entered = false;
};
