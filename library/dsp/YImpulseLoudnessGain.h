// The linear gain that undoes the loudness change an impulse response makes: pink noise (from a
// fixed generator, so the result is deterministic) is convolved with the impulse in one FFT and
// the K-weighted energies of the last second before and after are compared. Runs when an
// impulse response is loaded, never per audio block.
#pragma once

#include <cstdint>

double ComputeImpulseLoudnessGain(double rate, const float* impulse, int32_t length);
