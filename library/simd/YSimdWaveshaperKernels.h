// The waveshaper's block routines: seven saturation curves, each in four plain variants (no
// knee or fold, fold, knee, knee and fold) and one antiderivative anti-aliased form, chosen once
// per curve setting by GetShaperKernel so that no sample loop carries a type or mode test.
//
// Each sample is made positive, run through the variant's transfer, given back its sign
// (negative zero counts as positive), optionally enriched with the even-harmonic term and mixed
// with the dry sample. Transfers for a = |x|, knee d, o = OutputScale, S = SaturationValue,
// G = FoldScale and K(u) the curve core (t = u InputScale):
//   plain: K(a) o below 1, S from 1 on;       fold: K(fold(a)) o;
//   knee:  a o below d, (K(a - d) + d) o below 1, S from 1 on;
//   knee and fold: a o below d, else (K(fold((a - d) G) (1 - d)) + d) o;
// fold(z) = the fraction f of z when its integer part is even, 1 - f when it is odd.
// Cores: sin t CS; (t - 0.15 t^2 - 0.15 t^3) CS; (1 - (t - 1)^2) CS; u / (1 + t^2);
// tanh t CS; t (t^2 + 27) / (9 t^2 + 27) CS; atan t CS.
// Mix w and even amount A: with A above 1e-8, m = min(|y - x|, |y|) and
// out = x (1 - w) + (y + A m^2) w; else out = x (1 - w) + y w. Groups of four samples use the
// two-term form; the last 0 to 3 samples use x + (y - x + A m^2) w. The groups of the Soft 4 and
// Clip 2 cores divide by a reciprocal estimate with one Newton step.
//
// The anti-aliased forms output the difference quotient of the curve's antiderivative F between
// consecutive scaled inputs b = k0 x (in double): q = (F(b) - F(b')) / (b - b') when the step
// exceeds 1e-10, else the previous quotient; beyond |x| = 1 F is the straight line that joins it
// with the curve's final value as slope. y = float(q) o, then the mix with the even term always
// applied. The channel state carries b, F(b) and q from block to block.
//
// Counts of 0 or less write nothing (and leave the state as it was); out may equal in.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

// The leading fields of the waveshaper that the routines read (the waveshaper fills them).
struct YWaveshaperCurve
{
    float Mix = 1.0f;              // wet amount
    float Knee = 0.0f;             // knee d, 0..1
    float Even = 0.0f;             // even-harmonic amount
    int32_t CurveType = 9;
    bool Antialiased = false;
    bool Normalised = true;
    float EndValue = 1.0f;         // the curve's value at 1 - d
    float OutputScale = 1.0f;
    float SaturationValue = 1.0f;  // output magnitude from full scale on
    float InputScale = 1.0f;
    float CurveScale = 1.0f;
    float FoldScale = 1.0f;        // 1 / (1 - d) capped at 100000
};

// One channel's anti-aliasing memory; all zero is rest.
struct YShaperChannelState
{
    double previousInput = 0.0;     // scaled input b of the previous sample
    double previousIntegral = 0.0;  // F(b) of the previous sample
    double previousOutput = 0.0;    // the last difference quotient
};

using YShaperKernel = void (*)(const YWaveshaperCurve* curve, YShaperChannelState* state, const float* source,
                               float* destination, int32_t count);

namespace YSimdKernelTable
{
// slot 161: the routine for a curve type (0..8; 7 runs the Soft 2 curve, 8 the Clip 3 curve):
// the anti-aliased one whenever `antialiased`, else the plain variant for (knee, fold). Null for
// any other type.
using GetShaperKernelFunction = YShaperKernel(bool antialiased, bool knee, bool fold, int32_t type);

extern YSimdKernelEntry<GetShaperKernelFunction> GetShaperKernel;
}  // namespace YSimdKernelTable

namespace YSimdSse2
{
YSimdKernelTable::GetShaperKernelFunction GetShaperKernel;
}  // namespace YSimdSse2
