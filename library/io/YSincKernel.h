// The one windowed-sinc low-pass kernel of the framework's fractional reads (sample-rate
// conversion of sample buffers, the fractional delay reads of the DSP blocks): symmetric over
// distances 0 .. 19 samples, tabulated 128 times per sample; between table points callers
// interpolate linearly. h(0) is the cut-off, 0.8314723729548406 of half the sample rate.
#pragma once

#include <cstdint>

namespace YSincKernel
{
constexpr int32_t kPhases = 128;                        // table entries per sample of distance
constexpr int32_t kTaps = 18;                           // taps on each side of the centre
constexpr int32_t kRows = 19;                           // distances 0 .. 19 samples
constexpr int32_t kTableSize = kRows * kPhases + 1;     // 2433
// Entry r 128 + p holds the kernel at distance r + p / 128. Built on first use (thread-safe).
const double* Table();
}  // namespace YSincKernel
