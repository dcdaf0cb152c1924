// The delay's feedback path: what happens to the value a tap writes back into its lines, as small
// per-sample pieces for the tap loop and the set-up each needs between blocks.
//
// Per line and sample the tap loop forms the line input v in double (the echo already scaled by
// the squared Feedback) and passes it, in this order, through
//   1. the high-pass section (MinFrequency), 2. the low-pass section (MaxFrequency),
//   3. the saturation stage, 4. one write rule: Normal writes v, Silence writes 0, Freeze mixes v
//      with the sample the same line has just delivered.
// Each stage the loop's form leaves out costs nothing: the pieces take their state by reference
// and test no setting per sample. Every line has its own section and saturator states, so the
// order of the lines within a sample does not change the result; what all lines of one sample
// share is the saturation amount and the Freeze level, which advance once after the sample.
//
// The saturator itself (its tanh curve and even-harmonic weight) is the tap engine's, set up by
// its reset; the Silence fade of a line is the line's own (YFractionalDelayLine::FadeOutFromRead).
//
// Threads: the per-sample pieces and the per-block set-up (UpdateFreezeState, SilenceFadeLength,
// SaturationStageRuns, DesignSections) run on the host audio thread and never allocate.
#pragma once

#include "dsp/YWaveshaper.h"
#include "simd/YBiquadDesign.h"

#include <cstdint>

namespace YDelayFeedback
{
// ---- sections ------------------------------------------------------------------------------
// Bound of everything a section stores as its output and passes on, so that an unstable design
// or a runaway loop puts at most this much into the lines.
inline constexpr double kSectionLimit = 10.0;
// The sections' frequency range: the high-pass runs from kLowestHighPass Hz, the low-pass up to
// kHighestLowPass Hz (the parameters' "Off" ends lie just outside), both up to
// kHighestFraction times the sample rate.
inline constexpr double kLowestHighPass = 21.0;
inline constexpr double kHighestLowPass = 19999.0;
inline constexpr double kHighestFraction = 0.499;

// One step of a second-order section on one line: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in
// double, limited to +-kSectionLimit (a result that is not a number becomes +kSectionLimit). The
// state keeps the limited output and the input as received.
inline double SectionStep(const YBiquadDesign& design, YBiquadState& state, double x)
{
    double y = design.b0 * x + design.b1 * state.x1 + design.b2 * state.x2 + design.a1n * state.y1 +
               design.a2n * state.y2;
    // Written as "not below" so that NaN takes the upper bound.
    if (!(y < kSectionLimit))
        y = kSectionLimit;
    if (!(y > -kSectionLimit))
        y = -kSectionLimit;
    state.y2 = state.y1;
    state.x2 = state.x1;
    state.y1 = y;
    state.x1 = x;
    return y;
}

// Which sections are in use after DesignSections, as the engine keeps them.
struct SectionSwitches
{
    bool HighPassOn = false;
    bool LowPassOn = false;
    bool FeedbackFilter = false;  // the sections run inside the tap loop
};

// The quality of both sections from "Resonance" (0..1, limited to it): 0.1 to 0.9, rounded to
// single precision.
double SectionQuality(double resonance);

// Decides which sections are in use and designs those (a section that is off keeps its last
// design). The high-pass is on for kLowestHighPass <= minFrequency <= kHighestFraction x rate,
// the low-pass for maxFrequency <= kHighestLowPass and <= kHighestFraction x rate.
// FeedbackFilter is `feedbackFilterMode` ("FilterMode" is "Feedback filter") with at least one
// section on. Run whenever the delay applies its parameters (and per sub-block in the modulated
// process); section states stay as they are.
SectionSwitches DesignSections(YBiquadDesign& highPass, YBiquadDesign& lowPass, double minFrequency,
                               double maxFrequency, double resonance, double sampleRate, bool feedbackFilterMode);

// ---- saturation ----------------------------------------------------------------------------
// Amount at or below which a Saturation at rest runs no stage at all.
inline constexpr double kSaturationAtRest = 1e-8;

// Whether the block's forms carry the saturation stage: the amount is above kSaturationAtRest at
// the block's start, or the parameter ramps in this block.
inline bool SaturationStageRuns(double start, bool ramping)
{
    return ramping || !(start <= kSaturationAtRest);
}

// The running saturation amount of one pass over the samples (made afresh for each pass, so every
// channel of the path for other channel counts starts from the block's value). Shape writes the
// amount into the saturator's mix before every call, so every line of a sample sees the same
// amount; Advance moves it on after the sample's writes. A ramp from 0 thus leaves its first
// sample unshaped.
class SaturationStage
{
public:
    SaturationStage(YWaveshaper& saturator, double start, double step)
        : m_Curve(saturator.curve), m_Shape(saturator.GetSampleFunction()), m_Step(step), m_Amount(start)
    {
    }

    double Shape(YShaperChannelState& state, double v)
    {
        m_Curve.Mix = float(m_Amount);
        return double(m_Shape(m_Curve, state, float(v)));
    }
    void Advance() { m_Amount += m_Step; }
    double Amount() const { return m_Amount; }

private:
    YWaveshaperCurve& m_Curve;
    YWaveshaper::SampleFunction m_Shape;
    double m_Step;
    double m_Amount;
};

// ---- the stages in series ------------------------------------------------------------------
// The steps between the line input and the write rule, compiled per form: high-pass, low-pass,
// saturation, each only where its switch is on. One per pass; Line per line write, EndSample
// after a sample's writes.
template <bool HighPass, bool LowPass, bool Saturation>
class Path
{
public:
    Path(const YBiquadDesign& highPass, const YBiquadDesign& lowPass, YWaveshaper& saturator, double saturation,
         double saturationStep)
        : m_HighPass(highPass), m_LowPass(lowPass), m_Saturation(saturator, saturation, saturationStep)
    {
    }

    double Line(double v, YBiquadState& highPassState, YBiquadState& lowPassState, YShaperChannelState& shaperState)
    {
        if constexpr (HighPass)
            v = SectionStep(m_HighPass, highPassState, v);
        if constexpr (LowPass)
            v = SectionStep(m_LowPass, lowPassState, v);
        if constexpr (Saturation)
            v = m_Saturation.Shape(shaperState, v);
        return v;
    }
    void EndSample()
    {
        if constexpr (Saturation)
            m_Saturation.Advance();
    }
    double SaturationAmount() const { return m_Saturation.Amount(); }

private:
    const YBiquadDesign& m_HighPass;
    const YBiquadDesign& m_LowPass;
    SaturationStage m_Saturation;
};

// ---- write rules ---------------------------------------------------------------------------
inline float NormalWrite(double v) { return float(v); }
// Silence writes nothing new; the stages before it still ran, so their states follow the signal.
inline float SilenceWrite(double) { return 0.0f; }
// Freeze: (1 - level) v + level own, where own is the sample the same line delivered in this
// sample period; 1 - level and level x own in float, the rest in double. At level 1 the line
// re-writes exactly what it read.
inline float FreezeWrite(double v, float own, float level)
{
    return float(v * double(1.0f - level) + double(own * level));
}

// ---- Freeze --------------------------------------------------------------------------------
// The crossfade takes 1 / kFreezeRate seconds (10 ms) each way.
inline constexpr double kFreezeRate = 100.0;
// A level at or below this, found at a block's start with Freeze off, ends the crossfade.
inline constexpr double kFreezeIdle = 1e-10;

// After a sample's writes: level + step, kept within 0..1, in float.
inline void StepFreezeLevel(float& level, float step)
{
    float next = level + step;
    if (next > 1.0f)
        next = 1.0f;
    if (next < 0.0f)
        next = 0.0f;
    level = next;
}

// Per tap and block, before the loop: Freeze switched on starts the crossfade from level 0 (or,
// while its release still runs, turns it round from the level reached); switched off it runs the
// level down, and the first block that finds it at or below kFreezeIdle ends the crossfade
// (`fading` false: the Normal forms return).
void UpdateFreezeState(bool freezeOn, double sampleRate, bool& fading, float& level, float& step);

// ---- the whole stage of one form ---------------------------------------------------------------
// The buffer states, numbered as in the tap loop's variant number.
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kSilence = 1;
inline constexpr int32_t kFreeze = 2;

// Everything between a line's input and its write for one form of the tap loop: the path of the
// form's sections and saturation, then its write rule. Made at the start of each pass over the
// samples (each channel's pass in the path for other channel counts) from the engine's designs
// and saturator, the block's saturation ramp and the tap's Freeze level and step:
//     Stage<...> stage(highPass, lowPass, saturator, ramps.SaturationValue, ramps.SaturationStep,
//                      tap.FreezeLevel, tap.FreezeStep);
//     per sample: reads; line.Write(stage.Write(v, ownRead, hpState[c], lpState[c], shaper[c]));
//                 ... for every line ...; stage.EndSample();
//     after the pass of a Freeze form: tap.FreezeLevel = stage.FreezeLevel();
// With no option on, Write is float(v).
template <bool HighPass, bool LowPass, bool Saturation, int32_t Buffer>
class Stage
{
    static_assert(Buffer == kNormal || Buffer == kSilence || Buffer == kFreeze);

public:
    Stage(const YBiquadDesign& highPass, const YBiquadDesign& lowPass, YWaveshaper& saturator, double saturation,
          double saturationStep, float freezeLevel, float freezeStep)
        : m_Path(highPass, lowPass, saturator, saturation, saturationStep), m_Level(freezeLevel), m_Step(freezeStep)
    {
    }

    // The value the line receives for the line input `v`; `ownRead` is the sample this line
    // delivered in the same sample period (used by Freeze only).
    float Write(double v, float ownRead, YBiquadState& highPassState, YBiquadState& lowPassState,
                YShaperChannelState& shaperState)
    {
        const double value = m_Path.Line(v, highPassState, lowPassState, shaperState);
        if constexpr (Buffer == kSilence)
            return SilenceWrite(value);
        else if constexpr (Buffer == kFreeze)
            return FreezeWrite(value, ownRead, m_Level);
        else
            return NormalWrite(value);
    }
    void EndSample()
    {
        m_Path.EndSample();
        if constexpr (Buffer == kFreeze)
            StepFreezeLevel(m_Level, m_Step);
    }
    // The Freeze level reached (the level given, unchanged, in the other forms).
    float FreezeLevel() const { return m_Level; }
    double SaturationAmount() const { return m_Path.SaturationAmount(); }

private:
    Path<HighPass, LowPass, Saturation> m_Path;
    float m_Level;
    float m_Step;
};

// ---- Silence -------------------------------------------------------------------------------
// The fade of the main lines when Silence is switched on: 10 ms.
inline constexpr double kSilenceFadeSeconds = 0.01;

// Samples the switch-on fade of the main lines covers: the sample rate x 10 ms rounded to the
// nearest integer (ties to even), no more than the block's `count` (0 for an empty block).
int32_t SilenceFadeLength(double sampleRate, int32_t count);
}  // namespace YDelayFeedback
