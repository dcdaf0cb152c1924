// The delay's block process: the dry path, the input filter, and per tap that is on the line
// lengths, ramps, Freeze and Silence state and one form of the tap loop.
#include "modules/delay/YDelay.h"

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
// Saturation at or below this, holding still, switches the saturation off.
constexpr double kDelaySaturationOffLevel = 1e-8;
// FreezeLevel at or below this ends a fade-out.
constexpr double kDelayFreezeEndLevel = 1e-10;
// The Freeze crossfade moves by this many full scales per second (10 ms).
constexpr double kDelayFreezeRate = 100.0;
// The Silence fade-out of the lines, in seconds.
constexpr double kDelaySilenceFadeSeconds = 0.01;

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

// The Freeze crossfade's state at the start of a tap's block.
void UpdateDelayFreeze(YDelay::TapEngine::Tap& tap, bool freeze, double sampleRate)
{
    // Switched on again while fading out, the rise restarts from the level reached.
    if (freeze)
    {
        if (!tap.m_FreezeFading)
        {
            tap.m_FreezeFading = true;
            tap.m_FreezeLevel = 0.0f;
        }
        tap.m_FreezeStep = float(kDelayFreezeRate / sampleRate);
        return;
    }
    if (!tap.m_FreezeFading) return;
    if (double(tap.m_FreezeLevel) - kDelayFreezeEndLevel > 0.0)
        tap.m_FreezeStep = float(-kDelayFreezeRate / sampleRate);
    else
        tap.m_FreezeFading = false;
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
    const bool saturationOff = saturation.value <= kDelaySaturationOffLevel && !saturation.ramped;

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

        UpdateDelayFreeze(tap, p.m_Freeze.Get(), fs);
        const bool silence = p.m_Silence.Get();
        if (silence && !tap.m_SilencePrevious)
        {
            const double fade = std::nearbyint(fs * kDelaySilenceFadeSeconds);
            const int32_t faded = std::min(int32_t(std::clamp(fade, 0.0, 2147483647.0)), count);
            for (int32_t c = 0; c < channels; ++c) tap.m_MainLines[c].FadeOutFromRead(faded);
        }
        tap.m_SilencePrevious = silence;

        const int32_t mode = p.m_Mode.Value().Get();
        if (mode >= 0 && mode <= int32_t(YDelayTapForm::Mode::kPingPong))
        {
            YDelayTapForm form;
            form.Ramped = feedback.ramped || panorama.ramped || gain.ramped;
            form.TapMode = YDelayTapForm::Mode(mode);
            form.LeftOffset = tap.m_LeftOffsetLine.GetLength() > 0;
            form.RightOffset = tap.m_RightOffsetLine.GetLength() > 0;
            form.HighPass = engine.m_FeedbackFilter && engine.m_HighPassOn;
            form.LowPass = engine.m_FeedbackFilter && engine.m_LowPassOn;
            form.Saturation = !saturationOff;
            form.Buffer = silence              ? YDelayTapForm::BufferState::kSilence
                          : tap.m_FreezeFading ? YDelayTapForm::BufferState::kFreeze
                                               : YDelayTapForm::BufferState::kNormal;
            form.LineAlgorithm = algorithm != 0 ? YDelayTapForm::Algorithm::kModern : YDelayTapForm::Algorithm::kTape;
            GetTapLoop(form.Variant())(*this, ramps, engine, t, input, outputs, 0, count);
        }
        ++processed;
    }
}
