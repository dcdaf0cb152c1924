// Generator shape kernels: a signal generator's waveform read from its one-period table (the
// layout of simd/YSimdWavetableKernels.h: 8192 points with their guard points) through one of the
// shape types 1 to 29. Each reshapes the reading with a parameter p in 0..1: by warping the phase
// before the read (skew, bend, squeeze, multiply, steps, shift), by changing the value after it
// (windows, gates, flips, amplitude power) or by combining two or three readings. Type t lives in
// slot 7 + t; type 0 is the plain lookup (VecWavetableLookup or VecWavetableLookupCubic).
//
// Arguments: table holder, dst[n] (also scratch for warped phases), phase[n] in [0, 1), the
// parameter buffer, shift and n. The parameter of sample i (counted from the call's first
// sample) is param[i >> (shift & 31)]: shift 0 gives one value per sample, shift 30 with a
// one-element buffer a constant. With cubic set every table reading is the cubic one, else the
// linear one. dst must not overlap phase or param. The combining kernels work in chunks of 256
// samples with two stack arrays. No kernel allocates, locks or throws.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
using VecShapeFunction = void(const float* const* table, float* dst, const float* phase, const float* param,
                              int32_t shift, int32_t n, bool cubic);

// slot 8: shape type 1.
using VecShapeSkewFunction = VecShapeFunction;
// slot 9: shape type 2.
using VecShapeBendFunction = VecShapeFunction;
// slot 10: shape type 3.
using VecShapeSqueezeFunction = VecShapeFunction;
// slot 11: shape type 4.
using VecShapeMultiplyFunction = VecShapeFunction;
// slot 12: shape type 5.
using VecShapeMultiplyFadedFunction = VecShapeFunction;
// slot 13: shape type 6.
using VecShapeMultiplyWindowedFunction = VecShapeFunction;
// slot 14: shape type 7.
using VecShapeSineRingFunction = VecShapeFunction;
// slot 15: shape type 8.
using VecShapeAccelerateFunction = VecShapeFunction;
// slot 16: shape type 9.
using VecShapeAccelerateFadedFunction = VecShapeFunction;
// slot 17: shape type 10.
using VecShapeAccelerateWindowedFunction = VecShapeFunction;
// slot 18: shape type 11.
using VecShapeSCurveFunction = VecShapeFunction;
// slot 19: shape type 12.
using VecShapePhaseShiftFunction = VecShapeFunction;
// slot 20: shape type 13.
using VecShapeFullSkewFunction = VecShapeFunction;
// slot 21: shape type 14.
using VecShapeMirrorSkewFunction = VecShapeFunction;
// slot 22: shape type 15.
using VecShapeMirrorBendFunction = VecShapeFunction;
// slot 23: shape type 16.
using VecShapeMirrorAfterFunction = VecShapeFunction;
// slot 24: shape type 17.
using VecShapeMorphReverseFunction = VecShapeFunction;
// slot 25: shape type 18.
using VecShapeInvertAfterFunction = VecShapeFunction;
// slot 26: shape type 19.
using VecShapeFlipAboveFunction = VecShapeFunction;
// slot 27: shape type 20.
using VecShapeFloorFunction = VecShapeFunction;
// slot 28: shape type 21.
using VecShapeGateFunction = VecShapeFunction;
// slot 29: shape type 22.
using VecShapePowerAmplitudeFunction = VecShapeFunction;
// slot 30: shape type 23.
using VecShapeStepsFunction = VecShapeFunction;
// slot 31: shape type 24.
using VecShapeRingShiftedFunction = VecShapeFunction;
// slot 32: shape type 25.
using VecShapeRingReverseFunction = VecShapeFunction;
// slot 33: shape type 26.
using VecShapeSelfShapeFunction = VecShapeFunction;
// slot 34: shape type 27.
using VecShapeSelfShapeTwiceFunction = VecShapeFunction;
// slot 35: shape type 28.
using VecShapeSelfModulateFunction = VecShapeFunction;
// slot 36: shape type 29.
using VecShapeSelfModulateTwiceFunction = VecShapeFunction;

extern YSimdKernelEntry<VecShapeSkewFunction> VecShapeSkew;
extern YSimdKernelEntry<VecShapeBendFunction> VecShapeBend;
extern YSimdKernelEntry<VecShapeSqueezeFunction> VecShapeSqueeze;
extern YSimdKernelEntry<VecShapeMultiplyFunction> VecShapeMultiply;
extern YSimdKernelEntry<VecShapeMultiplyFadedFunction> VecShapeMultiplyFaded;
extern YSimdKernelEntry<VecShapeMultiplyWindowedFunction> VecShapeMultiplyWindowed;
extern YSimdKernelEntry<VecShapeSineRingFunction> VecShapeSineRing;
extern YSimdKernelEntry<VecShapeAccelerateFunction> VecShapeAccelerate;
extern YSimdKernelEntry<VecShapeAccelerateFadedFunction> VecShapeAccelerateFaded;
extern YSimdKernelEntry<VecShapeAccelerateWindowedFunction> VecShapeAccelerateWindowed;
extern YSimdKernelEntry<VecShapeSCurveFunction> VecShapeSCurve;
extern YSimdKernelEntry<VecShapePhaseShiftFunction> VecShapePhaseShift;
extern YSimdKernelEntry<VecShapeFullSkewFunction> VecShapeFullSkew;
extern YSimdKernelEntry<VecShapeMirrorSkewFunction> VecShapeMirrorSkew;
extern YSimdKernelEntry<VecShapeMirrorBendFunction> VecShapeMirrorBend;
extern YSimdKernelEntry<VecShapeMirrorAfterFunction> VecShapeMirrorAfter;
extern YSimdKernelEntry<VecShapeMorphReverseFunction> VecShapeMorphReverse;
extern YSimdKernelEntry<VecShapeInvertAfterFunction> VecShapeInvertAfter;
extern YSimdKernelEntry<VecShapeFlipAboveFunction> VecShapeFlipAbove;
extern YSimdKernelEntry<VecShapeFloorFunction> VecShapeFloor;
extern YSimdKernelEntry<VecShapeGateFunction> VecShapeGate;
extern YSimdKernelEntry<VecShapePowerAmplitudeFunction> VecShapePowerAmplitude;
extern YSimdKernelEntry<VecShapeStepsFunction> VecShapeSteps;
extern YSimdKernelEntry<VecShapeRingShiftedFunction> VecShapeRingShifted;
extern YSimdKernelEntry<VecShapeRingReverseFunction> VecShapeRingReverse;
extern YSimdKernelEntry<VecShapeSelfShapeFunction> VecShapeSelfShape;
extern YSimdKernelEntry<VecShapeSelfShapeTwiceFunction> VecShapeSelfShapeTwice;
extern YSimdKernelEntry<VecShapeSelfModulateFunction> VecShapeSelfModulate;
extern YSimdKernelEntry<VecShapeSelfModulateTwiceFunction> VecShapeSelfModulateTwice;

// The kernel of shape type 1 .. 29 (null outside).
YSimdKernelEntry<VecShapeFunction>* ShapeKernel(int32_t type);
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/YSimdGeneratorShapeKernelsSse2.cpp) and the shape helpers they
// share (simd/sse2/YSimdShapeHelpersSse2.cpp).
namespace YSimdSse2
{
YSimdKernelTable::VecShapeFunction VecShapeSkew;
YSimdKernelTable::VecShapeFunction VecShapeBend;
YSimdKernelTable::VecShapeFunction VecShapeSqueeze;
YSimdKernelTable::VecShapeFunction VecShapeMultiply;
YSimdKernelTable::VecShapeFunction VecShapeMultiplyFaded;
YSimdKernelTable::VecShapeFunction VecShapeMultiplyWindowed;
YSimdKernelTable::VecShapeFunction VecShapeSineRing;
YSimdKernelTable::VecShapeFunction VecShapeAccelerate;
YSimdKernelTable::VecShapeFunction VecShapeAccelerateFaded;
YSimdKernelTable::VecShapeFunction VecShapeAccelerateWindowed;
YSimdKernelTable::VecShapeFunction VecShapeSCurve;
YSimdKernelTable::VecShapeFunction VecShapePhaseShift;
YSimdKernelTable::VecShapeFunction VecShapeFullSkew;
YSimdKernelTable::VecShapeFunction VecShapeMirrorSkew;
YSimdKernelTable::VecShapeFunction VecShapeMirrorBend;
YSimdKernelTable::VecShapeFunction VecShapeMirrorAfter;
YSimdKernelTable::VecShapeFunction VecShapeMorphReverse;
YSimdKernelTable::VecShapeFunction VecShapeInvertAfter;
YSimdKernelTable::VecShapeFunction VecShapeFlipAbove;
YSimdKernelTable::VecShapeFunction VecShapeFloor;
YSimdKernelTable::VecShapeFunction VecShapeGate;
YSimdKernelTable::VecShapeFunction VecShapePowerAmplitude;
YSimdKernelTable::VecShapeFunction VecShapeSteps;
YSimdKernelTable::VecShapeFunction VecShapeRingShifted;
YSimdKernelTable::VecShapeFunction VecShapeRingReverse;
YSimdKernelTable::VecShapeFunction VecShapeSelfShape;
YSimdKernelTable::VecShapeFunction VecShapeSelfShapeTwice;
YSimdKernelTable::VecShapeFunction VecShapeSelfModulate;
YSimdKernelTable::VecShapeFunction VecShapeSelfModulateTwice;

// Shape helpers: stateless routines over caller-owned buffers, (out, phase, param, index, shift,
// count). The parameter of output sample k is param[(index + k) >> (shift & 31)]. Groups of four
// samples while at least four remain, then single samples; the four-lane divisions use the
// reciprocal estimate with one correction step (q = a r, q + r (a - b q)), the single samples
// divide exactly, so the two paths agree to a few units in the last place. Nothing for count <= 0.
//
// Phase warps (write a new phase into out from phase[k] and p):
// c = 0.98 p + 0.01; x <= c: 0.5 x / c, else 0.5 + 0.5 (x - c) / (1 - c).
void PhaseWarpSplit(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
// The same on t = |2x - 1|.
void PhaseWarpSplitTriangle(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                            int32_t count);
// p >= 0.5: x^(2^(6p - 3)); else max(1 - (1 - x)^(2^(3 - 6p)), 0).
void PhaseWarpCurve(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
// The same on t = |2x - 1|, the upper branch limited to 1.
void PhaseWarpCurveTriangle(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                            int32_t count);
// e = e^(8p - 4); x <= 0.5: 0.5 (2x)^e, else min(1 - 0.5 (2 - 2x)^e, 1).
void PhaseWarpTension(float* out, const float* phase, const float* param, int32_t index, int32_t shift,
                      int32_t count);
// x + p, not wrapped (the table read wraps).
void PhaseWarpOffset(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
// s = 100 p^2 + 2 steps: floor(x s) / s.
void PhaseWarpSteps(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
// Around the read (out holds table readings and is rewritten):
// out *= sin(2 pi x (15 p + 1)).
void ShapeRingSine(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
// out = sign(out) |out|^(2^((2p - 1) log2 20)): exponent 1/20 .. 20, 1 at p = 0.5.
void ShapePowerCurve(float* out, const float* phase, const float* param, int32_t index, int32_t shift, int32_t count);
}  // namespace YSimdSse2
