// Envelope segment kernels: each evaluates one segment kind's formula element by element, either
// over a ramp of positions (x0 + i dx, formed in double) or over given positions. The segment
// passes the address of its record of constants (doubles, laid out per kind below); no kernel
// switches segments, keeps state, allocates or throws. A count of 0 or less writes nothing;
// destination and positions may be the same array in the map kernels; no alignment is needed.
//
// Records and values (index = double at the record's address):
//   Linear         0 end X (not read), 1 offset, 2 slope            offset + slope x
//   Quadratic      0 a, 1 b, 2 c                                     (a x + b) x + c
//   SqrtQuadratic  0 a, 1 b, 2 c, 3 flag (not read), 4 (not read), 5 tOffset, 6 h, 7 g, 8 k
//                  t = sqrt(max(g x + h, 0)) k + tOffset; (a t + b) t + c
//   Cubic          0 a, 1 b, 2 c, 3 d                                ((a x + b) x + c) x + d
//   Quartic        0 xOffset, 1 c4, 2 c3, 3 c2, 4 c1, 5 c0
//                  u = x + xOffset; (c1 u + c0) + u^2 ((c3 u + c2) + u^2 c4)
//   QuarticSplit   0..5 first Quartic, 6..11 second Quartic, 12 split X: second where x >= split
//   Power          0 xOffset, 1 xScale, 2 yStart, 3 yRange, 4 p, 5 q
//                  v = (x + xOffset) xScale; (1 - max(1 - v^p, 0)^q) yRange + yStart
//   PowerSplit     0..5 first Power, 6..11 second Power, 12 split X: first where x < split
//   Steps          0 end X, 1 x0, 2 y0, 3 width (not read), 4 steps per unit, 5 step height
//                  trunc((x - x0) stepsPerUnit) height + y0 (trunc toward zero, 32-bit)
//   Square         0 end X, 1 x0, 2 yA, 3 yB, 4 half period (not read), 5 halves per unit
//                  trunc((x - x0) halvesPerUnit) even: yA, odd: yB
//   Saw            0 end X, 1 x0, 2 yStart, 3 yRange, 4 cycles per unit
//                  v = (x - x0) rate; (v - floor(v)) yRange + yStart
//   Triangle       0 end X, 1 x0, 2 yStart, 3 yRange, 4 (not read), 5 cycles per unit
//                  v = frac((x - x0) rate); (1 - |2v - 1|) yRange + yStart
//   Sine           0 end X, 1 x0, 2 centre, 3 amplitude, 4 (not read), 5 angular rate
//                  sin((x - x0) rate - pi/2) amplitude + centre
//
// Double forms compute in double. Float forms compute either with the record and x as doubles,
// rounding only the result ("double"), or with the record and x rounded to float once and the
// formula in float ("float"): Linear, Quadratic, SqrtQuadratic, Cubic, Quartic and QuarticSplit
// double (their absolute-X coefficients cancel badly in float), Power float, PowerSplit double,
// Steps, Square, Saw, Triangle and Sine float. The split kinds have no ramp kernels: their segments call
// the Quartic or Power ramp once per half.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
using VecSegmentRampFunction = void(const double* record, float* destination, double x0, double dx, int32_t count);
using VecSegmentMapFunction = void(const double* record, float* destination, const float* positions, int32_t count);
using VecSegmentRampDoubleFunction = void(const double* record, double* destination, double x0, double dx,
                                          int32_t count);
using VecSegmentMapDoubleFunction = void(const double* record, double* destination, const double* positions,
                                         int32_t count);

#define Y_SEGMENT_RAMP(name) using name##Function = VecSegmentRampFunction; extern YSimdKernelEntry<name##Function> name;
#define Y_SEGMENT_MAP(name) using name##Function = VecSegmentMapFunction; extern YSimdKernelEntry<name##Function> name;
#define Y_SEGMENT_RAMP_DOUBLE(name) \
    using name##Function = VecSegmentRampDoubleFunction; extern YSimdKernelEntry<name##Function> name;
#define Y_SEGMENT_MAP_DOUBLE(name) \
    using name##Function = VecSegmentMapDoubleFunction; extern YSimdKernelEntry<name##Function> name;

// slots 95 to 118: float forms.
Y_SEGMENT_RAMP(VecSegmentLinearRamp)
Y_SEGMENT_MAP(VecSegmentLinearMap)
Y_SEGMENT_RAMP(VecSegmentQuadraticRamp)
Y_SEGMENT_MAP(VecSegmentQuadraticMap)
Y_SEGMENT_RAMP(VecSegmentSqrtQuadraticRamp)
Y_SEGMENT_MAP(VecSegmentSqrtQuadraticMap)
Y_SEGMENT_RAMP(VecSegmentCubicRamp)
Y_SEGMENT_MAP(VecSegmentCubicMap)
Y_SEGMENT_RAMP(VecSegmentQuarticRamp)
Y_SEGMENT_MAP(VecSegmentQuarticMap)
Y_SEGMENT_MAP(VecSegmentQuarticSplitMap)
Y_SEGMENT_RAMP(VecSegmentPowerRamp)
Y_SEGMENT_MAP(VecSegmentPowerMap)
Y_SEGMENT_MAP(VecSegmentPowerSplitMap)
Y_SEGMENT_RAMP(VecSegmentStepsRamp)
Y_SEGMENT_MAP(VecSegmentStepsMap)
Y_SEGMENT_RAMP(VecSegmentSquareRamp)
Y_SEGMENT_MAP(VecSegmentSquareMap)
Y_SEGMENT_RAMP(VecSegmentSawRamp)
Y_SEGMENT_MAP(VecSegmentSawMap)
Y_SEGMENT_RAMP(VecSegmentTriangleRamp)
Y_SEGMENT_MAP(VecSegmentTriangleMap)
Y_SEGMENT_RAMP(VecSegmentSineRamp)
Y_SEGMENT_MAP(VecSegmentSineMap)

// slots 130 to 153: double forms.
Y_SEGMENT_RAMP_DOUBLE(VecSegmentLinearRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentLinearMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentQuadraticRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentQuadraticMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentSqrtQuadraticRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentSqrtQuadraticMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentCubicRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentCubicMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentQuarticRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentQuarticMapDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentQuarticSplitMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentPowerRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentPowerMapDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentPowerSplitMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentStepsRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentStepsMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentSquareRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentSquareMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentSawRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentSawMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentTriangleRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentTriangleMapDouble)
Y_SEGMENT_RAMP_DOUBLE(VecSegmentSineRampDouble)
Y_SEGMENT_MAP_DOUBLE(VecSegmentSineMapDouble)

#undef Y_SEGMENT_RAMP
#undef Y_SEGMENT_MAP
#undef Y_SEGMENT_RAMP_DOUBLE
#undef Y_SEGMENT_MAP_DOUBLE
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/): four floats or two doubles per vector, one element at a
// time for the rest; the power, sine, saw and triangle kinds call the scalar routine per lane.
#define Y_SEGMENT_KERNEL_LIST(X)                                                                          \
    X(VecSegmentLinearRamp) X(VecSegmentLinearMap) X(VecSegmentQuadraticRamp) X(VecSegmentQuadraticMap)     \
    X(VecSegmentSqrtQuadraticRamp) X(VecSegmentSqrtQuadraticMap) X(VecSegmentCubicRamp) X(VecSegmentCubicMap) \
    X(VecSegmentQuarticRamp) X(VecSegmentQuarticMap) X(VecSegmentQuarticSplitMap) X(VecSegmentPowerRamp)    \
    X(VecSegmentPowerMap) X(VecSegmentPowerSplitMap) X(VecSegmentStepsRamp) X(VecSegmentStepsMap)           \
    X(VecSegmentSquareRamp) X(VecSegmentSquareMap) X(VecSegmentSawRamp) X(VecSegmentSawMap)                 \
    X(VecSegmentTriangleRamp) X(VecSegmentTriangleMap) X(VecSegmentSineRamp) X(VecSegmentSineMap)           \
    X(VecSegmentLinearRampDouble) X(VecSegmentLinearMapDouble) X(VecSegmentQuadraticRampDouble)             \
    X(VecSegmentQuadraticMapDouble) X(VecSegmentSqrtQuadraticRampDouble) X(VecSegmentSqrtQuadraticMapDouble) \
    X(VecSegmentCubicRampDouble) X(VecSegmentCubicMapDouble) X(VecSegmentQuarticRampDouble)                 \
    X(VecSegmentQuarticMapDouble) X(VecSegmentQuarticSplitMapDouble) X(VecSegmentPowerRampDouble)           \
    X(VecSegmentPowerMapDouble) X(VecSegmentPowerSplitMapDouble) X(VecSegmentStepsRampDouble)               \
    X(VecSegmentStepsMapDouble) X(VecSegmentSquareRampDouble) X(VecSegmentSquareMapDouble)                  \
    X(VecSegmentSawRampDouble) X(VecSegmentSawMapDouble) X(VecSegmentTriangleRampDouble)                    \
    X(VecSegmentTriangleMapDouble) X(VecSegmentSineRampDouble) X(VecSegmentSineMapDouble)

namespace YSimdSse2
{
#define Y_SEGMENT_DECLARE(name) YSimdKernelTable::name##Function name;
Y_SEGMENT_KERNEL_LIST(Y_SEGMENT_DECLARE)
#undef Y_SEGMENT_DECLARE
}  // namespace YSimdSse2
