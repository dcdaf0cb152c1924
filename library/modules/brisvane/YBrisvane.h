// The stereo double tracker "Brisvane": replaces the first two channels with two slowly
// pitch-swept, delayed copies of the input (channel 0 a little sharp, channel 1 a little flat;
// YBrisvaneCore), optionally only above "Focus", then adds saturation, the output gain, the
// dry/wet mix and the mono audition. A single channel passes unchanged.
//
// The algorithm parameters ("Focus", "Space", "Depth", "Delay", "Detune", their widths and
// "Slope") reach the doubler through ApplyParameterChanges; the voices then glide to the new
// targets, so moves do not click. "Dry/Wet", "Saturation", "Gain" and "Mono" are read per block.
//
// Threads: registration, Store and ResetProcessing on the host main thread under the
// instance's locks (the voices' rings are sized there); ApplyParameterChanges and
// ProcessBasicPlugin on the host audio thread under the instance's gate, allocating nothing
// (also when the "Sinc" option changed: the rings have room for either interpolator).
#pragma once

#include "dsp/YDoublingVoices.h"
#include "dsp/YWaveshaper.h"
#include "modules/YModuleParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBrisvane : public YAudioPlugin
{
public:
    static constexpr double kGainRange = 24.0;

    // What one process entry runs on: the doubler's voices, the saturation curve and its
    // per-channel memories.
    struct State
    {
        State();
        YWaveshaper shaper;
        std::vector<YBrisvaneVoice> voices;
        std::vector<YShaperChannelState> shaperStates;
    };

    explicit YBrisvane(const YAudioPluginDescriptor& descriptor);
    ~YBrisvane() override;

    // The module factory of the engine's registry (an inner instance only).
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // Host main thread, before Initialize: offer per-sample modulation of "Dry/Wet" and "Gain";
    // blocks then mix before the gain, so that the gain scales the whole mix.
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }

    void RegisterParameters() override;
    // Host audio thread (the pending update before a block): the parameters onto the doubler.
    void ApplyParameterChanges() override;
    // Host audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host main thread under the instance's locks: the doubler for the rate, channel count and
    // "Sinc" option, the parameters, the own state's voices and memories.
    void ResetProcessing() override;
    // The longest delay, ceil(0.2 rate) samples; 0 before the first reset.
    int32_t GetTailLength() override;

    // Host main thread: sizes a state's voices and memories for the channel count.
    void PrepareState(State& state);

    const YBrisvaneCore& GetDoubler() const { return m_Doubler; }
    const State& GetState() const { return m_State; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterPercent m_DryWet;
    YParameterFrequencyMinText m_Focus;
    YParameterPercent m_Space;
    YParameterPercent m_Saturation;
    YParameterDoubleRamped m_Gain;
    YParameterGroup m_Algorithm;
    YParameterPercent m_Depth;
    YParameterPercentBipolar m_DepthWidth;
    YParameterPercent m_Delay;
    YParameterPercentBipolar m_DelayWidth;
    YParameterPercent m_Detune;
    YParameterPercentBipolar m_DetuneWidth;
    YParameterMenu m_Slope;
    YParameterSwitch m_Mono;

private:
    // The saturation amount ramps from the previous block's value; held at 0 it is skipped.
    void Saturate(State& state, float** outputs, int32_t channels, int32_t count);
    // Channel 0 becomes (L + R) / 2 and channel 1 a copy of it.
    void FoldToMono(float** outputs, int32_t count);

    YBrisvaneCore m_Doubler;
    State m_State;
    double m_PreviousSaturation = 0.0;
    bool m_SetUp = false;
    bool m_ParameterModulation = false;
};
