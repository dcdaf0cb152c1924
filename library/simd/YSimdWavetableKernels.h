// Wavetable oscillator kernels: one period of a waveform stored as 8192 float points, read at
// given phases (lookups), along a phase accumulator the kernel advances itself (oscillators) or
// along a clamped ramp of positions (sweep). Linear interpolation is the default; the cubic
// (Catmull-Rom) forms are the high-quality choice.
//
// Table layout: point k stands for phase k / 8192. The owner keeps three guard points around the
// period holding its periodic continuation: table[-1] = table[8191], table[8192] = table[0],
// table[8193] = table[1]. The four-element paths wrap indices by masking with 8191; the
// single-element paths (the last 0 to 3 elements) read the guards instead, so both paths agree
// only with correct guards.
//
// The kernels take the address of the owner's pointer to point 0, so the owner may swap tables
// between calls; the pointer must not change while a kernel runs.
//
// Phases are fractions of the period, nominally in [0, 1); a phase p and p + 1 read the same
// point. The oscillators run an unsigned 32-bit phase accumulator (phase = accumulator /
// (2^32 - 1), wrapping at 2^32): a double phase p enters as the low 32 bits of
// trunc((p - trunc(p)) (2^32 - 1)), so -0.25 enters as 0.75; the increment enters the same way.
// The phase an oscillator returns, passed back as the next call's phase0, continues the waveform.
//
// n is a signed element count; 0 or less writes nothing. No kernel allocates: the double
// oscillator and the sweep work through 256-element stack blocks.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 0: dst[i] = linear read at phase[i]. dst may be phase.
using VecWavetableLookupFunction = void(const float* const* table, float* dst, const float* phase, int32_t n);
// slot 1: the same values widened to double.
using VecWavetableLookupDoubleFunction = void(const float* const* table, double* dst, const float* phase,
                                              int32_t n);
// slot 2: dst[i] = cubic read at phase[i]. dst may be phase.
using VecWavetableLookupCubicFunction = void(const float* const* table, float* dst, const float* phase,
                                             int32_t n);
// slot 3: dst[i] = the accumulator's phase after i increments (in double, stored as float);
// returns the phase after n increments with 24 significant bits (the accumulator rounded to
// float times 2^-32).
using VecPhaseRampFunction = double(float* dst, double phase0, double increment, int32_t n);
// slot 4: linear read along the accumulator: point (a >> 19), fraction (a & 0x7FFFF) 2^-19;
// returns the final accumulator's phase.
using VecWavetableOscillatorFunction = double(const float* const* table, float* dst, double phase0,
                                              double increment, int32_t n);
// slot 5: linear read at the positions min(position0, limit), then + step each, never above
// limit (a step below 1e-10 in magnitude, or a limit within 1e-10 of the start, holds the start);
// returns the next position. Output widened to double.
using VecWavetableSweepDoubleFunction = double(const float* const* table, double* dst, double position0,
                                               double step, int32_t n, double limit);
// slot 6: cubic read along the accumulator; returns the final accumulator's phase.
using VecWavetableOscillatorCubicFunction = double(const float* const* table, float* dst, double phase0,
                                                   double increment, int32_t n);
// slot 7: linear reads at the phases VecPhaseRamp gives, in blocks of 256, the running phase
// re-entering the accumulator at each block (24 significant bits between blocks); output
// widened to double. Returns the running phase (phase0 unchanged for n of 0 or less).
using VecWavetableOscillatorDoubleFunction = double(const float* const* table, double* dst, double phase0,
                                                    double increment, int32_t n);

extern YSimdKernelEntry<VecWavetableLookupFunction> VecWavetableLookup;
extern YSimdKernelEntry<VecWavetableLookupDoubleFunction> VecWavetableLookupDouble;
extern YSimdKernelEntry<VecWavetableLookupCubicFunction> VecWavetableLookupCubic;
extern YSimdKernelEntry<VecPhaseRampFunction> VecPhaseRamp;
extern YSimdKernelEntry<VecWavetableOscillatorFunction> VecWavetableOscillator;
extern YSimdKernelEntry<VecWavetableSweepDoubleFunction> VecWavetableSweepDouble;
extern YSimdKernelEntry<VecWavetableOscillatorCubicFunction> VecWavetableOscillatorCubic;
extern YSimdKernelEntry<VecWavetableOscillatorDoubleFunction> VecWavetableOscillatorDouble;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/YSimdWavetableKernelsSse2.cpp).
namespace YSimdSse2
{
YSimdKernelTable::VecWavetableLookupFunction VecWavetableLookup;
YSimdKernelTable::VecWavetableLookupDoubleFunction VecWavetableLookupDouble;
YSimdKernelTable::VecWavetableLookupCubicFunction VecWavetableLookupCubic;
YSimdKernelTable::VecPhaseRampFunction VecPhaseRamp;
YSimdKernelTable::VecWavetableOscillatorFunction VecWavetableOscillator;
YSimdKernelTable::VecWavetableSweepDoubleFunction VecWavetableSweepDouble;
YSimdKernelTable::VecWavetableOscillatorCubicFunction VecWavetableOscillatorCubic;
YSimdKernelTable::VecWavetableOscillatorDoubleFunction VecWavetableOscillatorDouble;

// The cubic wavetable reader that the cubic lookup and the generator-shape kernels share:
// out[k] = Catmull-Rom read of `table` (point 0, guards in place) at phase[k] (cycles, zero or
// positive; the point index is taken modulo 8192). Groups of four go through SSE2 arithmetic
// with masked indices, the last 0 to 3 samples through the single-sample path (the position in
// double precision, the guards as neighbours). out may be phase. Nothing for count <= 0.
void WavetableReadCubic(const float* table, float* out, const float* phase, int32_t count);
// The linear reader of the lookups, for the same callers (same contract as the cubic one).
void WavetableReadLinear(const float* table, float* out, const float* phase, int32_t count);
}  // namespace YSimdSse2
