// Two parallel chains of four second-order all-pass sections whose outputs, fed the same signal,
// have equal magnitude and phases 90 degrees apart across the audio band (frequency shifting,
// three-phase filtering). The sections are interleaved in the cascade: 0, 2, 4, 6 form the
// first chain, 1, 3, 5, 7 the second; the first chain's output lags the second's.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>

namespace YQuadratureNetwork
{
constexpr int32_t kRows = 4;
// Designs the eight sections from a row (0..3) of the built-in table, always for 44100 Hz.
// Touches no filter memory. Throws YException for a row outside 0..3.
void Design(YFilterCascade8& cascade, int32_t row);
}  // namespace YQuadratureNetwork
