// Helpers of the sample analysis that cut one period of a signal into a cycle of 8192 values.
#pragma once

#include <cstdint>

// Stretches the first n values of an 8192-value table over all of it in place by linear
// interpolation (n = 0 or 8192: nothing; n = 1: every entry becomes the first). n above 8192
// counts as 8192.
void StretchCycle(float* table, int32_t n);
// dst[i] = src at i x, periodic in n, by Catmull-Rom interpolation, for 8192 values.
void ResampleCycle(const float* src, int32_t n, float* dst, double x);
// The pitch tracker's frame for a sample rate: the power of two nearest to about 85 ms of
// samples (the smaller one on a tie).
int32_t TrackerFrameSize(double sampleRate);
