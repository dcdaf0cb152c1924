// The framework's shared pseudo-random generator: the 48-bit linear congruential generator of
// POSIX drand48 (multiplier 0x5DEECE66D, addend 11). One process-wide state, seeded when the
// library is loaded from the millisecond clock, stepped by every user (parameter randomisation,
// envelopes, generators, preset choice) without a lock: draws from several threads may repeat
// a value, which no user minds. The state is an atomic word read and written relaxed, so such
// races are harmless rather than undefined.
#pragma once

#include <cstdint>

class YRandom48
{
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kAddend = 11;
    static constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;

    // Steps the state (state * multiplier + addend, modulo 2^48) and returns bits 16..47 of the
    // new state.
    static uint32_t Next();
    // lo + Next() mod (hi - lo + 1) in unsigned 32-bit arithmetic, so signed bounds cast to
    // unsigned work as well. The full range (lo 0, hi 0xFFFFFFFF) gives Next() itself.
    static uint32_t NextInRange(uint32_t lo, uint32_t hi);

    // The state (low 48 bits used). Setting it makes the following draws repeatable.
    static uint64_t GetState();
    static void SetState(uint64_t state);
};
