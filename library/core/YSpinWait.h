// Short waits between threads without a kernel object: re-check with growing pauses.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

class YSpinWait
{
public:
    // Checks per stage of the back-off schedule.
    static constexpr int32_t kPlainChecks = 64;
    static constexpr int32_t kPausedChecks = 256;

    YSpinWait(const std::atomic<int32_t>* watched, const int32_t* reference) : m_Watched(watched), m_Reference(reference) {}

    // Waits while the watched value equals the reference value, for at most one back-off
    // schedule: 64 checks back to back, 256 each after one processor pause, 256 each after
    // four; then, with keepSpinning, 256 each after sixteen pauses, else one yield of the time
    // slice. Returns as soon as the values differ. The result is the number of checks made; a
    // caller that waits for a condition calls Wait in a loop and tests its condition after it.
    int32_t Wait(bool keepSpinning) const;

    // The same schedule over any check: returns true as soon as `check(context)` does, false
    // when the schedule ran out. `checks` (may be null) receives the number of checks made.
    static bool BackOff(bool (*check)(void*), void* context, bool keepSpinning, int32_t* checks = nullptr);
    template <class Check>
    static bool BackOff(Check&& check, bool keepSpinning, int32_t* checks = nullptr)
    {
        using C = std::remove_reference_t<Check>;
        return BackOff([](void* c) -> bool { return (*static_cast<C*>(c))(); }, &check, keepSpinning, checks);
    }

    // One processor pause instruction (a spin-loop hint).
    static void Pause();

    const std::atomic<int32_t>* m_Watched;
    const int32_t* m_Reference;
};
