// Recursive filter kernels: a designed section (biquad) over float or double blocks, a section
// whose fed-back output bends towards a soft-clip curve, a one-pole smoother, a fourth-order set
// of two sections, the tables that prepare them, and whole cascades of sections.
//
// Every output of a section, of the saturated section and of a fourth-order set is limited to
// -100000 .. 100000 before it is written and fed back, so an unstable design stays bounded; the
// one-pole smoother has no limit. Counts are signed; a count of 0 or less does nothing.
#pragma once

#include "simd/YBiquadDesign.h"
#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 162: runs the section over count doubles; destination may equal source.
using VecBiquadFilterDoubleFunction = void(YBiquadDesign* section, YBiquadState* state, const double* source,
                                           double* destination, int32_t count);
// slot 163: the same result; the source must be preceded by two writable doubles, which a build
// may overwrite with the input history (the cascades call it only on their scratch buffers).
using VecBiquadFilterDoubleScratchFunction = VecBiquadFilterDoubleFunction;
// slot 164: the section on floats: each input widened to double, each output rounded to float.
using VecBiquadFilterFunction = void(YBiquadDesign* section, YBiquadState* state, const float* source,
                                     float* destination, int32_t count);
// slot 165: the destination gets the linear output y; what is fed back (the state's y1) is
// y + (s(|y|) sign(y) - y) drive, s a tanh-like soft-clip curve.
using VecBiquadFilterSaturatedFunction = void(YBiquadDesign* section, YBiquadState* state, const float* source,
                                              float* destination, int32_t count, double drive);
// slot 166: y = feedback y + gain x per sample in double, starting at `state`; returns the last y
// (the state itself for a count of 0 or less).
using VecOnePoleFilterFunction = double(float* destination, const float* source, int32_t count, double gain,
                                        double feedback, double state);
// slot 167: the fourth-order set in place.
using VecIIR4FilterDoubleFunction = void(YBiquadPairTable* table, YIIR4State* state, double* samples,
                                         int32_t count);
// slot 168: the coefficients of first then second in series; marks the table changed.
using CombineBiquadPairFunction = void(YBiquadPairTable* table, const YBiquadDesign* first,
                                       const YBiquadDesign* second);
// slot 169: fills the section's 24-entry step table, points StepTable at it, clears Changed.
using BuildBiquadStepTableFunction = void(YBiquadDesign* section);
// slot 170: fills the pair's 48-entry step table, points StepTable at it, clears Changed.
using BuildIIR4StepTableFunction = void(YBiquadPairTable* table);

// slots 171 to 174: a cascade of sections (contiguous arrays, or arrays of pointers) from source
// to destination, which may be the same. With no sections the source is copied. Pairing takes
// effect when `pairing` is set and the first section is Pairable: sections (0, 1), (2, 3), ...
// then run as fourth-order sets, whose memory the two sections' states hold (the first's
// y1, x1, y2, x2 are the pair's y1, x1, y2, x2, the second's the pair's y3, x3, y4, x4).
using VecBiquadCascadeFunction = void(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount,
                                      const float* source, float* destination, int32_t count, bool pairing);
using VecBiquadCascadeIndirectFunction = void(YBiquadDesign* const* sections, YBiquadState* const* states,
                                              int32_t sectionCount, const float* source, float* destination,
                                              int32_t count, bool pairing);
using VecBiquadCascadeDoubleFunction = void(YBiquadDesign* sections, YBiquadState* states, int32_t sectionCount,
                                            const double* source, double* destination, int32_t count, bool pairing);
using VecBiquadCascadeIndirectDoubleFunction = void(YBiquadDesign* const* sections, YBiquadState* const* states,
                                                    int32_t sectionCount, const double* source, double* destination,
                                                    int32_t count, bool pairing);

extern YSimdKernelEntry<VecBiquadFilterDoubleFunction> VecBiquadFilterDouble;
extern YSimdKernelEntry<VecBiquadFilterDoubleScratchFunction> VecBiquadFilterDoubleScratch;
extern YSimdKernelEntry<VecBiquadFilterFunction> VecBiquadFilter;
extern YSimdKernelEntry<VecBiquadFilterSaturatedFunction> VecBiquadFilterSaturated;
extern YSimdKernelEntry<VecOnePoleFilterFunction> VecOnePoleFilter;
extern YSimdKernelEntry<VecIIR4FilterDoubleFunction> VecIIR4FilterDouble;
extern YSimdKernelEntry<CombineBiquadPairFunction> CombineBiquadPair;
extern YSimdKernelEntry<BuildBiquadStepTableFunction> BuildBiquadStepTable;
extern YSimdKernelEntry<BuildIIR4StepTableFunction> BuildIIR4StepTable;
extern YSimdKernelEntry<VecBiquadCascadeFunction> VecBiquadCascade;
extern YSimdKernelEntry<VecBiquadCascadeIndirectFunction> VecBiquadCascadeIndirect;
extern YSimdKernelEntry<VecBiquadCascadeDoubleFunction> VecBiquadCascadeDouble;
extern YSimdKernelEntry<VecBiquadCascadeIndirectDoubleFunction> VecBiquadCascadeIndirectDouble;

// The sample-by-sample cascade routines that the cascades use for short runs and the last
// samples (not dispatched; same arguments as their kernels).
VecBiquadCascadeFunction VecBiquadCascadeTail;
VecBiquadCascadeIndirectFunction VecBiquadCascadeIndirectTail;
VecBiquadCascadeDoubleFunction VecBiquadCascadeDoubleTail;
VecBiquadCascadeIndirectDoubleFunction VecBiquadCascadeIndirectDoubleTail;
}  // namespace YSimdKernelTable

// The SSE2-level builds (simd/sse2/).
namespace YSimdSse2
{
YSimdKernelTable::VecBiquadFilterDoubleFunction VecBiquadFilterDouble;
YSimdKernelTable::VecBiquadFilterDoubleScratchFunction VecBiquadFilterDoubleScratch;
YSimdKernelTable::VecBiquadFilterFunction VecBiquadFilter;
YSimdKernelTable::VecBiquadFilterSaturatedFunction VecBiquadFilterSaturated;
YSimdKernelTable::VecOnePoleFilterFunction VecOnePoleFilter;
YSimdKernelTable::VecIIR4FilterDoubleFunction VecIIR4FilterDouble;
YSimdKernelTable::CombineBiquadPairFunction CombineBiquadPair;
YSimdKernelTable::BuildBiquadStepTableFunction BuildBiquadStepTable;
YSimdKernelTable::BuildIIR4StepTableFunction BuildIIR4StepTable;
YSimdKernelTable::VecBiquadCascadeFunction VecBiquadCascade;
YSimdKernelTable::VecBiquadCascadeIndirectFunction VecBiquadCascadeIndirect;
YSimdKernelTable::VecBiquadCascadeDoubleFunction VecBiquadCascadeDouble;
YSimdKernelTable::VecBiquadCascadeIndirectDoubleFunction VecBiquadCascadeIndirectDouble;
}  // namespace YSimdSse2
