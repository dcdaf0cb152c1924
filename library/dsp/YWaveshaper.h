// The saturation curve of the saturator, limiter, reverb, auto-equaliser, delay and double
// tracker: each sample goes through one of nine odd-symmetric curves, optionally linear below a
// knee, optionally with antiderivative anti-aliasing, normalised so that full scale maps to 1,
// and is mixed with the dry sample plus an even-harmonic term.
//
// Types (the saturator's "Mode" menu): 0 "Soft 1" sin, 1 "Soft 2" cubic, 2 "Soft 3" parabola,
// 3 "Soft 4" v / (1 + v^2), 4 "Clip 1" tanh, 5 "Clip 2" rational tanh, 6 "Clip 3" atan,
// 7 "Folder 1" (Soft 2 folded back above full scale), 8 "Folder 2" (Clip 3 folded), 9 and above
// "Disabled" (pass-through).
//
// Threads: SetCurve on whichever thread owns the processing (it returns at once when nothing
// changed, so it may run every block); Process and ProcessChannels on the audio thread, never
// allocating. The per-channel states belong to the caller.
#pragma once

#include "simd/YSimdWaveshaperKernels.h"

#include <cstdint>

class YWaveshaper
{
public:
    static constexpr int32_t kDisabled = 9;
    // Shapes one sample with the curve's current Mix and Even.
    using SampleFunction = float (*)(const YWaveshaperCurve& curve, YShaperChannelState& state, float x);

    YWaveshaper();

    // Chooses the curve and precomputes its constants and both routines. `antialias` is the
    // owner's decision: its own permission and the global "SaturationAntialiasing" setting (the
    // waveshaper reads no settings itself). Anti-aliasing is used only for types below 7 with a
    // knee of at most 1e-8.
    void SetCurve(int32_t type, double knee, bool normalise, bool antialias);

    // One channel. With |mixStep| < 1e-10 the whole block runs through the block routine at Mix
    // = mix; otherwise per sample with Mix = mix + i mixStep. Callers set Even themselves.
    void Process(YShaperChannelState& state, const float* source, float* destination, int32_t count, double mix,
                 double mixStep);
    // Several channels with an input gain. ramp: Mix, Even and the gain restart per channel and
    // advance by their steps every sample; otherwise Mix and Even are constant, the gain (or its
    // ramp) is applied into the destination and the block routine runs there in place.
    void ProcessChannels(YShaperChannelState* states, const float* const* sources, float* const* destinations,
                         int32_t count, int32_t channels, bool ramp, double mix, double mixStep, double gain,
                         double gainStep, double even, double evenStep);

    // The per-sample function for any type (0..8) and mode, as SetCurve would pick it for those
    // switches (fold for any type; used by tests of the block routines).
    static SampleFunction ChooseSampleFunction(int32_t type, bool antialiased, bool knee, bool fold);

    YWaveshaperCurve curve;  // the fields the block routines read
    const YWaveshaperCurve& GetCurve() const { return curve; }
    SampleFunction GetSampleFunction() const { return m_SampleFunction; }
    YShaperKernel GetBlockKernel() const { return m_BlockKernel; }

private:
    bool m_HasCurve = false;
    SampleFunction m_SampleFunction;
    YShaperKernel m_BlockKernel;
};
