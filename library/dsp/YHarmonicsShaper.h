// Adds chosen amounts of the 1st to 5th harmonic to a signal through Chebyshev polynomials of
// the first kind (for a full-scale sine T_k gives the k-th harmonic): out = sum over k of
// a_k (T_k(x) - T_k(0)) with x = clamp(g sample, -1, 1), so silence stays silence. With only a1
// set the block is scaled by a1 g without clipping; with no amount it becomes silence.
//
// Threads: the owner fills the amounts; Process runs on the audio thread and never allocates.
#pragma once

#include <cstdint>

struct YHarmonicsShaper
{
    double gain = 1.0;                            // g
    double amounts[5] = {1.0, 0.0, 0.0, 0.0, 0.0};  // a1 .. a5

    // In place.
    void Process(float* samples, int32_t frames) const;
};
