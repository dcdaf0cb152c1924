// Measures and limits that the instance road applies to every block of every module: the largest
// magnitude of a block (its meters) and the output clamp. SSE2 is the x86-64 baseline, so these
// need no run-time choice of build; each equals its plain loop exactly.
#pragma once

#include <cstdint>

namespace YSimdBlock
{
// The largest |x[i]|; NaN samples are ignored; 0 for n <= 0.
float MaxAbs(const float* x, int32_t n);
// x[i] limited to -limit..limit, and NaN replaced by 0 (infinities take the limit). limit >= 0.
void ClampFinite(float* x, int32_t n, float limit);
}  // namespace YSimdBlock
