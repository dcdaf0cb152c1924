// The delay's tap loop: one template over a form of the nine switches (YDelayTapForm.h), so that
// the per-sample code of a form tests none of them. Per call only two things are decided at run
// time: whether the module has exactly two channels (the stereo path with panorama, ping-pong and
// offset lines) and whether the tap's shuffle lines run. Per sample and line the loop reads first
// and writes later, so inputs may be the outputs (the serial tap order).
//
// Include only from the form units (YDelayTapForms<unit>.cpp) and the dispatch: every inclusion
// compiles loops.
//
// Host audio thread; nothing is allocated (the rings were reserved at reset, so a Modern
// end-of-crossfade that starts a longer pending length grows within its reservation).
#pragma once

#include "dsp/YCrossfadeDelayLine.h"
#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapEngine.h"
#include "modules/delay/YDelayTapForm.h"

#include <algorithm>
#include <cstdint>

namespace YDelayTapLoopDetail
{
using Form = YDelayTapForm;

// Per-sample line access of the algorithm: Tape glides (interpolating), Modern crossfades; a
// Modern write is followed at once by the line's end-of-crossfade step.
template <Form::Algorithm A>
struct LineAccess
{
    static float Read(YFractionalDelayLine& line) { return line.Read(); }
    static void Write(YFractionalDelayLine& line, float value) { line.Write(value); }
};
template <>
struct LineAccess<Form::Algorithm::kModern>
{
    static float Read(YFractionalDelayLine& line) { return YCrossfadeDelayLine::Read(line); }
    static void Write(YFractionalDelayLine& line, float value) { YCrossfadeDelayLine::Write(line, value); }
};

// The panorama matrix: a balance that folds the weakened side into the other, each gain
// 2 GainSquared at the centre. left = ll a + rl b, right = lr a + rr b.
struct Matrix
{
    float ll = 0.0f, rl = 0.0f, lr = 0.0f, rr = 0.0f;

    static Matrix For(double panorama, double gainSquared)
    {
        const double g2 = 2.0 * gainSquared;
        Matrix m;
        if (panorama >= 0.0)
        {
            m.ll = float((1.0 - panorama) * g2);
            m.lr = float(panorama * g2);
            m.rr = float(g2);
        }
        else
        {
            m.ll = float(g2);
            m.rl = float(-panorama * g2);
            m.rr = float((1.0 + panorama) * g2);
        }
        return m;
    }
    float Left(float a, float b) const { return b * rl + a * ll; }
    float Right(float a, float b) const { return b * rr + a * lr; }
};

// The tap's panorama, gain and feedback over a call: constant, or stepped after every sample.
template <bool Ramped>
struct Values
{
    double panorama, gainSquared, feedback;
    double panoramaStep, gainStep, feedbackStep;

    explicit Values(const YDelay::TapRamps& r)
        : panorama(r.Panorama),
          gainSquared(r.GainSquared),
          feedback(r.FeedbackSquared),
          panoramaStep(r.PanoramaStep),
          gainStep(r.GainSquaredStep),
          feedbackStep(r.FeedbackSquaredStep)
    {
    }
    void Advance()
    {
        if constexpr (Ramped)
        {
            panorama += panoramaStep;
            gainSquared += gainStep;
            feedback += feedbackStep;
        }
    }
};

// What the mode writes into a main line: the input and the fed-back read with the feedback F
// (product in double, rounded when it is written).
template <Form::Mode M>
inline double MainLineInput(float input, float fedBack, double feedback)
{
    if constexpr (M == Form::Mode::kDefault)
        return double(input + fedBack) * feedback;  // the sum in single precision
    else
        return double(input) + double(fedBack) * feedback;
}

// The feedback path of form F between a line's input and its write: sections, saturation and
// the buffer state's write rule (YDelayFeedback.h). One per pass over the samples.
template <Form F>
using FeedbackStage = YDelayFeedback::Stage<F.HighPass, F.LowPass, F.Saturation, int32_t(F.Buffer)>;

// Made from the engine's section designs and saturator, the block's saturation ramp and the tap's
// Freeze step, starting from Freeze level `freezeLevel`.
template <Form F>
FeedbackStage<F> MakeFeedbackStage(YDelay::TapEngine& engine, const YDelay::TapRamps& ramps,
                                   const YDelay::TapEngine::Tap& tap, float freezeLevel)
{
    return FeedbackStage<F>(engine.m_HighPass, engine.m_LowPass, engine.m_Saturator, ramps.SaturationValue,
                            ramps.SaturationStep, freezeLevel, tap.m_FreezeStep);
}

// The per-channel states of one line of the tap: the main line's or the shuffle line's.
struct LineStates
{
    YBiquadState& highPass;
    YBiquadState& lowPass;
    YShaperChannelState& shaper;

    static LineStates Main(YDelay::TapEngine::Tap& tap, int32_t c)
    {
        return {tap.m_HighPassState[size_t(c)], tap.m_LowPassState[size_t(c)], tap.m_SaturatorState[size_t(c)]};
    }
    static LineStates Shuffle(YDelay::TapEngine::Tap& tap, int32_t c)
    {
        return {tap.m_ShuffleHighPassState[size_t(c)], tap.m_ShuffleLowPassState[size_t(c)],
                tap.m_ShuffleSaturatorState[size_t(c)]};
    }
};

// The value line `states` receives for its input v; `ownRead` is what the line delivered this sample.
template <Form F>
inline float Feed(FeedbackStage<F>& stage, const LineStates& states, double v, float ownRead)
{
    return stage.Write(v, ownRead, states.highPass, states.lowPass, states.shaper);
}

// The offset line's per-sample step (the Tape read in every algorithm): the delayed input.
inline float OffsetStep(YFractionalDelayLine& line, float input)
{
    const float delayed = line.Read();
    line.Write(input);
    return delayed;
}

template <Form F>
struct Kernel
{
    using Access = LineAccess<F.LineAlgorithm>;
    static constexpr bool kPingPong = F.TapMode == Form::Mode::kPingPong;

    // Exactly two channels: panorama, ping-pong crossing and the offset lines.
    template <bool Shuffle>
    static void Stereo(const YDelay::TapRamps& ramps, YDelay::TapEngine& engine, YDelay::TapEngine::Tap& tap,
                       float* const* inputs, float* const* outputs, int32_t start, int32_t count)
    {
        Values<F.Ramped> v(ramps);
        FeedbackStage<F> stage = MakeFeedbackStage<F>(engine, ramps, tap, tap.m_FreezeLevel);
        const LineStates lineML = LineStates::Main(tap, 0);
        const LineStates lineMR = LineStates::Main(tap, 1);
        // The shuffle states are only touched while the shuffle lines run.
        const LineStates lineSL = LineStates::Shuffle(tap, 0);
        const LineStates lineSR = LineStates::Shuffle(tap, 1);
        Matrix m = Matrix::For(v.panorama, v.gainSquared);
        YFractionalDelayLine& mainL = tap.m_MainLines[0];
        YFractionalDelayLine& mainR = tap.m_MainLines[1];
        YFractionalDelayLine* shuffleL = Shuffle ? &tap.m_ShuffleLines[0] : nullptr;
        YFractionalDelayLine* shuffleR = Shuffle ? &tap.m_ShuffleLines[1] : nullptr;
        const float* inL = inputs[0];
        const float* inR = inputs[1];
        float* outL = outputs[0];
        float* outR = outputs[1];
        const int32_t end = start + count;
        for (int32_t i = start; i < end; ++i)
        {
            float xL = inL[i];
            float xR = inR[i];
            if constexpr (F.LeftOffset) xL = OffsetStep(tap.m_LeftOffsetLine, xL);
            if constexpr (F.RightOffset) xR = OffsetStep(tap.m_RightOffsetLine, xR);
            if constexpr (F.Ramped) m = Matrix::For(v.panorama, v.gainSquared);
            const double fb = v.feedback;
            const float mL = Access::Read(mainL);
            const float mR = Access::Read(mainR);
            if constexpr (Shuffle)
            {
                const float sL = Access::Read(*shuffleL);
                const float sR = Access::Read(*shuffleR);
                if constexpr (kPingPong)
                {
                    // Every hop crosses to the other channel; panorama and gain act on the input.
                    Access::Write(mainL, Feed<F>(stage, lineML, MainLineInput<F.TapMode>(m.Left(xL, xR), sR, fb), mL));
                    Access::Write(mainR, Feed<F>(stage, lineMR, MainLineInput<F.TapMode>(m.Right(xL, xR), sL, fb), mR));
                    Access::Write(*shuffleL, Feed<F>(stage, lineSL, double(mR) * fb, sL));
                    Access::Write(*shuffleR, Feed<F>(stage, lineSR, double(mL) * fb, sR));
                    outL[i] += mL + sL;
                    outR[i] += mR + sR;
                }
                else
                {
                    Access::Write(mainL, Feed<F>(stage, lineML, MainLineInput<F.TapMode>(xL, sL, fb), mL));
                    Access::Write(mainR, Feed<F>(stage, lineMR, MainLineInput<F.TapMode>(xR, sR, fb), mR));
                    Access::Write(*shuffleL, Feed<F>(stage, lineSL, double(mL) * fb, sL));
                    Access::Write(*shuffleR, Feed<F>(stage, lineSR, double(mR) * fb, sR));
                    const float a = sL + mL;
                    const float b = sR + mR;
                    outL[i] += m.Left(a, b);
                    outR[i] += m.Right(a, b);
                }
            }
            else if constexpr (kPingPong)
            {
                Access::Write(mainL, Feed<F>(stage, lineML, MainLineInput<F.TapMode>(m.Left(xL, xR), mR, fb), mL));
                Access::Write(mainR, Feed<F>(stage, lineMR, MainLineInput<F.TapMode>(m.Right(xL, xR), mL, fb), mR));
                outL[i] += mL;
                outR[i] += mR;
            }
            else
            {
                Access::Write(mainL, Feed<F>(stage, lineML, MainLineInput<F.TapMode>(xL, mL, fb), mL));
                Access::Write(mainR, Feed<F>(stage, lineMR, MainLineInput<F.TapMode>(xR, mR, fb), mR));
                outL[i] += m.Left(mL, mR);
                outR[i] += m.Right(mL, mR);
            }
            stage.EndSample();
            v.Advance();
        }
        tap.m_FreezeLevel = stage.FreezeLevel();
    }

    // One channel of any other channel count: no panorama, no factor 2, no crossing (PingPong
    // writes as Classic), no offset lines. Every channel starts the ramps, the saturation amount
    // and the Freeze level afresh from the values at entry; the level stored is the last
    // channel's.
    template <bool Shuffle>
    static void Channel(const YDelay::TapRamps& ramps, YDelay::TapEngine& engine, YDelay::TapEngine::Tap& tap,
                        float entryFreezeLevel, int32_t c, const float* in, float* out, int32_t start, int32_t count)
    {
        // PingPong's line input is Classic's when nothing crosses.
        constexpr Form::Mode kLineMode = kPingPong ? Form::Mode::kClassic : F.TapMode;
        Values<F.Ramped> v(ramps);
        FeedbackStage<F> stage = MakeFeedbackStage<F>(engine, ramps, tap, entryFreezeLevel);
        const LineStates lineM = LineStates::Main(tap, c);
        const LineStates lineS = LineStates::Shuffle(tap, c);
        YFractionalDelayLine& main = tap.m_MainLines[c];
        YFractionalDelayLine* shuffle = Shuffle ? &tap.m_ShuffleLines[c] : nullptr;
        const int32_t end = start + count;
        for (int32_t i = start; i < end; ++i)
        {
            const float x = in[i];
            const double fb = v.feedback;
            const float d = Access::Read(main);
            if constexpr (Shuffle)
            {
                const float s = Access::Read(*shuffle);
                Access::Write(main, Feed<F>(stage, lineM, MainLineInput<kLineMode>(x, s, fb), d));
                Access::Write(*shuffle, Feed<F>(stage, lineS, double(d) * fb, s));
                out[i] += float(double(s + d) * v.gainSquared);
            }
            else
            {
                Access::Write(main, Feed<F>(stage, lineM, MainLineInput<kLineMode>(x, d, fb), d));
                out[i] += float(double(d) * v.gainSquared);
            }
            stage.EndSample();
            v.Advance();
        }
        tap.m_FreezeLevel = stage.FreezeLevel();
    }

    static void Run(YDelay& module, const YDelay::TapRamps& ramps, YDelay::TapEngine& engine, int32_t tapIndex,
                    float* const* inputs, float* const* outputs, int32_t start, int32_t count)
    {
        YDelay::TapEngine::Tap& tap = engine.m_Taps[tapIndex];
        const int32_t channels = engine.ChannelsOf(module);
        if (count <= 0 || channels <= 0) return;
        const bool shuffle = tap.m_ShuffleOn;
        if (channels == 2)
        {
            if (shuffle)
                Stereo<true>(ramps, engine, tap, inputs, outputs, start, count);
            else
                Stereo<false>(ramps, engine, tap, inputs, outputs, start, count);
            return;
        }
        const float entryFreezeLevel = tap.m_FreezeLevel;
        for (int32_t c = 0; c < channels; ++c)
        {
            if (shuffle)
                Channel<true>(ramps, engine, tap, entryFreezeLevel, c, inputs[c], outputs[c], start, count);
            else
                Channel<false>(ramps, engine, tap, entryFreezeLevel, c, inputs[c], outputs[c], start, count);
        }
    }
};
}  // namespace YDelayTapLoopDetail

template <int32_t V>
void YDelay::ProcessTap(YDelay& module, const TapRamps& ramps, TapEngine& engine, int32_t tap, float* const* inputs,
                        float* const* outputs, int32_t start, int32_t count)
{
    YDelayTapLoopDetail::Kernel<YDelayTapForm::Of(V)>::Run(module, ramps, engine, tap, inputs, outputs, start, count);
}
