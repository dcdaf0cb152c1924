#include "core/YRandom48.h"

#include "platform/win32/Win32Time.h"

#include <atomic>

namespace
{
// Seeded during static initialisation, before any framework object exists. A static
// initialiser of another unit that draws earlier sees the state 0, a valid state.
std::atomic<uint64_t> s_State{0};
struct Seeder
{
    Seeder() { s_State.store(Win32::timeGetTime(), std::memory_order_relaxed); }
} s_Seeder;
}  // namespace

uint32_t YRandom48::Next()
{
    const uint64_t state = (s_State.load(std::memory_order_relaxed) * kMultiplier + kAddend) & kMask;
    s_State.store(state, std::memory_order_relaxed);
    return uint32_t(state >> 16);
}

uint32_t YRandom48::NextInRange(uint32_t lo, uint32_t hi)
{
    const uint32_t span = hi - lo + 1u;
    const uint32_t value = Next();
    // A span of 0 is the whole 32-bit range (hi just below lo, modulo 2^32): no reduction.
    return span == 0 ? lo + value : lo + value % span;
}

uint64_t YRandom48::GetState() { return s_State.load(std::memory_order_relaxed); }

void YRandom48::SetState(uint64_t state) { s_State.store(state, std::memory_order_relaxed); }
