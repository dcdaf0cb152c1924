// Stereo matrix kernels: every stereo pair passes through a 2-by-2 matrix: mid/side conversion,
// gain with panning (turning the pan towards one side moves the far channel into the near one),
// an optional pan law, stereo width with optional loudness compensation, and width with pan.
//
// Pan matrix P(gain, pan), pan in [-1, 1] (outL = inL LL + inR RL, outR = inL LR + inR RR):
//   pan >= 0: LL = (1 - pan) gain, RL = 0, LR = pan gain, RR = gain
//   pan <  0: LL = gain, RL = -pan gain, LR = 0, RR = (1 + pan) gain
// Width matrix W(width, g): outL = g ((1 + width) inL + (1 - width) inR),
//                           outR = g ((1 - width) inL + (1 + width) inR);
// compensated g = 0.5 / sqrt(0.5 + 0.5 width^2), else 0.5. Pan law K(edge, pan) =
// 1 + (edge - 1) abs(pan) multiplies every coefficient of P.
//
// accumulate false writes the outputs, true adds to them; gains (may be null) holds n per-sample
// factors that multiply both inputs before the matrix. Outputs may be the input buffers; the two
// outputs must differ. n of 0 or less does nothing.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 73: mid = (left + right) 0.5; side = (left - right) 0.5.
using VecLRToMidSideFunction = void(float* mid, float* side, const float* left, const float* right, int32_t n);
// slot 74: left = mid + side; right = mid - side.
using VecMidSideToLRFunction = void(float* left, float* right, const float* mid, const float* side, int32_t n);
// slot 75: P(gain, pan).
using VecStereoPanFunction = void(float* outL, float* outR, const float* inL, const float* inR, int32_t n,
                                  float gain, float pan, bool accumulate, const float* gains);
// slot 76: P(gain0 + i gainStep, pan0 + i panStep); each sample's pan sign picks its row.
using VecStereoPanRampedFunction = void(float* outL, float* outR, const float* inL, const float* inR, int32_t n,
                                        float gain0, float gainStep, float pan0, float panStep, bool accumulate,
                                        const float* gains);
// slot 77: K(edge, pan) P(gain, pan).
using VecStereoPanLawFunction = void(float* outL, float* outR, const float* inL, const float* inR, int32_t n,
                                     float gain, float pan, float edge, bool accumulate, const float* gains);
// slot 78: K(edge(i), pan(i)) P(gain(i), pan(i)), all three ramped.
using VecStereoPanLawRampedFunction = void(float* outL, float* outR, const float* inL, const float* inR,
                                           int32_t n, float gain0, float gainStep, float pan0, float panStep,
                                           float edge0, float edgeStep, bool accumulate, const float* gains);
// slot 79: P(gain, pan) W(width, compensated g).
using VecStereoWidthPanFunction = void(float* outL, float* outR, const float* inL, const float* inR, int32_t n,
                                       float gain, float pan, float width, bool accumulate, const float* gains);
// slot 80: W(width, g) written; width 1 (within 1e-10) copies the inputs.
using VecStereoWidthFunction = void(float* outL, float* outR, const float* inL, const float* inR, int32_t n,
                                    float width, bool compensate);
// slot 81: W(width0 + i widthStep, g(i)) written; the width runs in double precision.
using VecStereoWidthRampedFunction = void(float* outL, float* outR, const float* inL, const float* inR,
                                          int32_t n, double width0, double widthStep, bool compensate);

extern YSimdKernelEntry<VecLRToMidSideFunction> VecLRToMidSide;
extern YSimdKernelEntry<VecMidSideToLRFunction> VecMidSideToLR;
extern YSimdKernelEntry<VecStereoPanFunction> VecStereoPan;
extern YSimdKernelEntry<VecStereoPanRampedFunction> VecStereoPanRamped;
extern YSimdKernelEntry<VecStereoPanLawFunction> VecStereoPanLaw;
extern YSimdKernelEntry<VecStereoPanLawRampedFunction> VecStereoPanLawRamped;
extern YSimdKernelEntry<VecStereoWidthPanFunction> VecStereoWidthPan;
extern YSimdKernelEntry<VecStereoWidthFunction> VecStereoWidth;
extern YSimdKernelEntry<VecStereoWidthRampedFunction> VecStereoWidthRamped;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/YSimdStereoKernelsSse2.cpp).
namespace YSimdSse2
{
YSimdKernelTable::VecLRToMidSideFunction VecLRToMidSide;
YSimdKernelTable::VecMidSideToLRFunction VecMidSideToLR;
YSimdKernelTable::VecStereoPanFunction VecStereoPan;
YSimdKernelTable::VecStereoPanRampedFunction VecStereoPanRamped;
YSimdKernelTable::VecStereoPanLawFunction VecStereoPanLaw;
YSimdKernelTable::VecStereoPanLawRampedFunction VecStereoPanLawRamped;
YSimdKernelTable::VecStereoWidthPanFunction VecStereoWidthPan;
YSimdKernelTable::VecStereoWidthFunction VecStereoWidth;
YSimdKernelTable::VecStereoWidthRampedFunction VecStereoWidthRamped;
}  // namespace YSimdSse2
