#include "simd/YSimdScrambleBytes.h"

// The key chain is serial: every level runs the same one-byte-per-step build.
Y_SIMD_KERNEL_ENTRY(ScrambleBytes, &YSimdSse2::ScrambleBytes, nullptr, nullptr);
