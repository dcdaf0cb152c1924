// Raises a mute counter (such as an instance's host-automation mute) for a scope and lowers it,
// not below 0, on every exit.
#pragma once

#include <atomic>
#include <cstdint>

class YMuteScope
{
public:
    explicit YMuteScope(std::atomic<int32_t>& counter) : m_Counter(counter) { m_Counter.fetch_add(1); }
    ~YMuteScope()
    {
        int32_t value = m_Counter.load();
        while (!m_Counter.compare_exchange_weak(value, value > 0 ? value - 1 : 0)) {}
    }
    YMuteScope(const YMuteScope&) = delete;
    YMuteScope& operator=(const YMuteScope&) = delete;

private:
    std::atomic<int32_t>& m_Counter;
};
