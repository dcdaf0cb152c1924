// The delay's block process: the dry path, the input filter, and per tap that is on the line
// lengths, ramps, Freeze and Silence state and one form of the tap loop.
#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapChoice.h"
#include "modules/delay/YDelayTapEngine.h"
#include "modules/delay/YDelayTapForm.h"
#include "plugin/YChannelHelpers.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// A change below this gives no ramp.
constexpr double kDelayRampThreshold = 1e-10;
// A parameter's block ramp: its start and per-sample step, and whether it moves in this block
// (then its previous block value becomes the current one). The squared form ramps the square
// linearly. A block of no samples takes the new value with no step.
struct DelayBlockRamp
{
    double value = 0.0;
    double step = 0.0;
    bool ramped = false;
};

DelayBlockRamp TakeBlockRamp(YParameterDouble& parameter, int32_t count, bool squared)
{
    const double current = parameter.GetTarget();
    const double previous = parameter.GetPrevious();
    DelayBlockRamp r;
    double start = current, change = 0.0;
    if (std::fabs(current - previous) >= kDelayRampThreshold)
    {
        start = previous;
        change = current - previous;
        parameter.SetPrevious(current);
        r.ramped = true;
    }
    const double end = start + change;
    r.value = squared ? start * start : start;
    const double total = squared ? end * end - start * start : change;
    r.step = count > 0 ? total / double(count) : 0.0;
    return r;
}

}  // namespace

void YDelay::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    if (!inputs || !outputs) return;
    TapEngine& engine = *m_Engine;
    const int32_t piece = engine.m_FilterScratchLength;
    if (count <= piece || piece <= 0)
    {
        ProcessBlock(inputs, outputs, count);
        return;
    }
    // Longer blocks than the reset prepared for run in pieces.
    const int32_t channels = engine.ChannelsOf(*this);
    float** pieceInputs = engine.m_PieceInputs.data();
    float** pieceOutputs = engine.m_PieceOutputs.data();
    for (int32_t done = 0; done < count; done += piece)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            pieceInputs[c] = inputs[c] + done;
            pieceOutputs[c] = outputs[c] + done;
        }
        ProcessBlock(pieceInputs, pieceOutputs, std::min(piece, count - done));
    }
}

void YDelay::ProcessBlock(float** inputs, float** outputs, int32_t count)
{
    TapEngine& engine = *m_Engine;
    const int32_t channels = engine.ChannelsOf(*this);
    const double fs = GetProcessingSampleRate();

    // 1. The dry path writes the outputs; every tap adds to them.
    GetChannelHelpers().ApplyGainTo(m_Dry, inputs, outputs, count, false);
    if (channels <= 0) return;

    // 2. Saturation, shared by both taps.
    const DelayBlockRamp saturation = TakeBlockRamp(m_Saturation, count, false);
    const bool saturationRuns = YDelayFeedback::SaturationStageRuns(saturation.value, saturation.ramped);

    // 3.-4. The taps' input: the input, or its band-passed copy in input-filter mode.
    float* const* tapInput = inputs;
    if (!engine.m_FeedbackFilter && (engine.m_HighPassOn || engine.m_LowPassOn))
    {
        float** filtered = engine.m_TapInputs.data();
        for (int32_t c = 0; c < channels; ++c)
        {
            float* copy = engine.m_FilterScratch.GetData() + size_t(c) * size_t(engine.m_FilterScratchLength);
            filtered[c] = copy;
            if (engine.m_LowPassOn)
                YSimdKernelTable::VecBiquadFilter(&engine.m_LowPass, &engine.m_InputLowPassState[size_t(c)], inputs[c],
                                                  copy, count);
            if (engine.m_HighPassOn)
                YSimdKernelTable::VecBiquadFilter(&engine.m_HighPass, &engine.m_InputHighPassState[size_t(c)],
                                                  engine.m_LowPassOn ? copy : inputs[c], copy, count);
        }
        tapInput = filtered;
    }

    // 5. The taps, in order.
    const double tempo = GetTransport().m_Tempo;
    int32_t processed = 0;
    for (int32_t t = 0; t < kTapCount; ++t)
    {
        TapEngine::Tap& tap = engine.m_Taps[t];
        if (!tap.m_TapOn) continue;
        TapParameters& p = m_Taps[t];
        const int32_t algorithm = p.m_Algorithm.Value().Get();
        engine.SetTapLineLengths(*this, algorithm, t, GetTapLength(t, fs, tempo));

        const DelayBlockRamp feedback = TakeBlockRamp(p.m_Feedback, count, true);
        const DelayBlockRamp panorama = TakeBlockRamp(p.m_Panorama, count, false);
        const DelayBlockRamp gain = TakeBlockRamp(p.m_Gain, count, true);
        TapRamps ramps;
        ramps.Panorama = panorama.value;
        ramps.PanoramaStep = panorama.step;
        ramps.GainSquared = gain.value;
        ramps.GainSquaredStep = gain.step;
        ramps.SaturationValue = saturation.value;
        ramps.SaturationStep = saturation.step;
        ramps.FeedbackSquared = feedback.value;
        ramps.FeedbackSquaredStep = feedback.step;

        // In serial order a later tap reads the dry signal plus the earlier tap's echoes.
        float* const* input = (processed > 0 && m_DelayMode.Value().Get() == kSerial) ? outputs : tapInput;

        YDelayFeedback::UpdateFreezeState(p.m_Freeze.Get(), fs, tap.m_FreezeFading, tap.m_FreezeLevel,
                                          tap.m_FreezeStep);
        const bool silence = p.m_Silence.Get();
        if (silence && !tap.m_SilencePrevious)
        {
            const int32_t faded = YDelayFeedback::SilenceFadeLength(fs, count);
            for (int32_t c = 0; c < channels; ++c) tap.m_MainLines[c].FadeOutFromRead(faded);
        }
        tap.m_SilencePrevious = silence;

        YDelayTapChoice choice;
        choice.Ramped = feedback.ramped || panorama.ramped || gain.ramped;
        choice.Mode = p.m_Mode.Value().Get();
        choice.LeftOffsetLength = tap.m_LeftOffsetLine.GetLength();
        choice.RightOffsetLength = tap.m_RightOffsetLine.GetLength();
        choice.FeedbackFilter = engine.m_FeedbackFilter;
        choice.HighPassOn = engine.m_HighPassOn;
        choice.LowPassOn = engine.m_LowPassOn;
        choice.SaturationRuns = saturationRuns;
        choice.Silence = silence;
        choice.FreezeFading = tap.m_FreezeFading;
        choice.Algorithm = algorithm;
        const int32_t variant = choice.Variant();
        if (variant != YDelayTapChoice::kNoForm) GetTapLoop(variant)(*this, ramps, engine, t, input, outputs, 0, count);
        ++processed;
    }
}

int32_t YDelayTapChoice::Variant() const
{
    if (Mode < 0 || Mode > int32_t(YDelayTapForm::Mode::kPingPong)) return kNoForm;
    YDelayTapForm form;
    form.Ramped = Ramped;
    form.TapMode = YDelayTapForm::Mode(Mode);
    form.LeftOffset = LeftOffsetLength > 0;
    form.RightOffset = RightOffsetLength > 0;
    form.HighPass = FeedbackFilter && HighPassOn;
    form.LowPass = FeedbackFilter && LowPassOn;
    form.Saturation = SaturationRuns;
    form.Buffer = Silence        ? YDelayTapForm::BufferState::kSilence
                  : FreezeFading ? YDelayTapForm::BufferState::kFreeze
                                 : YDelayTapForm::BufferState::kNormal;
    form.LineAlgorithm = Algorithm != 0 ? YDelayTapForm::Algorithm::kModern : YDelayTapForm::Algorithm::kTape;
    return form.Variant();
}
