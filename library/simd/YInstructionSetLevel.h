// The processor's vector instruction-set level, the one number the kernel dispatch asks:
// 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2 with POPCNT, 7 AVX with the YMM
// state enabled by the operating system, 8 AVX2 (with FMA and BMI2), 9 AVX-512 (F and BW) with
// the opmask and ZMM state enabled.
#pragma once

#include <cstdint>

namespace IppCpu
{
struct Features;
}

// Computed on the first call and cached for the process; later calls only read the cache.
// Concurrent first calls each compute the same level; the cache only ever holds -1 or it.
int32_t DetectInstructionSetLevel();

// The level that a processor with these CPUID and XGETBV readings reaches: the tests run in
// order and the first one that fails decides.
int32_t InstructionSetLevelOf(const IppCpu::Features& features);
