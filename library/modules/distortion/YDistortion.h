// The distortion "Distortion": an amp-style distortion with a gate before and an output gain and
// dry/wet mix after three switchable sections:
// - the amp simulator: drive, one of 15 amp styles (a fixed filter curve each), a feedback
//   waveshaper with harshness, bias, colour, character and a slowly wandering imperfection;
// - the Destroyer: four fixed waveshapers, a sample-rate Reducer, a sample-and-hold and a bit
//   crusher;
// - a four-band equaliser with a fixed cabinet-like treble roll-off.
// "DistoMB" (YDistortionMB.h) runs six of them in the multiband container.
//
// Threads: construction, RegisterParameters and ResetProcessing on the set-up thread (reset
// under the instance's locks: it sizes the state and the scratch); ApplyParameterChanges and
// ProcessBasicPlugin on the host audio thread, which allocate nothing.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "modules/distortion/YDistortionGate.h"
#include "modules/distortion/YDistortionParameters.h"
#include "modules/distortion/YDistortionState.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"
#include "simd/YBiquadDesign.h"

#include <cstdint>
#include <memory>
#include <vector>

class YDistortion : public YAudioPlugin
{
public:
    using Gate = YDistortionGate;
    using State = YDistortionState;

    static constexpr int32_t kTailLength = 6144;
    // The fixed filter sections, in their order.
    enum FixedFilter : int32_t
    {
        kAntiAlias,
        kColour,
        kFeedbackHighPass,
        kBass,
        kMiddle,
        kPresence,
        kTreble,
        kLowCut,
        kTrebleLowPass,
        kFixedFilterCount
    };

    explicit YDistortion(const YAudioPluginDescriptor& descriptor);
    ~YDistortion() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    // Gate curve, filter designs and (when it changed) the style.
    void ApplyParameterChanges() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    int32_t GetTailLength() override { return kTailLength; }
    void ResetProcessing() override;

    bool IsVariant() const { return m_VariantFlag; }
    const Gate& GetGate() const { return m_Gate; }
    State& GetState() { return m_State; }
    int32_t GetStyleSectionCount() const { return m_StyleCount; }
    float GetStyleGain() const { return m_StyleGain; }
    int32_t GetStyleLoads() const { return m_StyleLoads; }
    const YBiquadDesign& GetFixedFilter(FixedFilter f) const { return m_Filters[f]; }
    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterPercent m_DryWet;  // "depth"
    YParameterDoubleRamped m_OutputGain;
    YParameterDecibelMinText m_GateThreshold;
    YParameterGroup m_AmpSimulator;
    YParameterMenu m_Style;
    YParameterDoubleRamped m_Drive;
    YParameterWholePercent m_AmpDryWet;
    YParameterWholePercent m_Color;
    YParameterWholePercent m_Feedback;
    YParameterWholePercent m_Character;
    YParameterBiasPercent m_Bias;
    YParameterWholePercent m_Harshness;
    YParameterWholePercent m_Imperfection;
    YParameterGroup m_Destroyer;
    YParameterWholePercent m_Devastator;
    YParameterWholePercent m_Fatalizer;
    YParameterWholePercent m_Annihilator;
    YParameterWholePercent m_Demolisher;
    YParameterFrequencyMaxTextLog m_Reducer;
    YParameterWholePercent m_SampleHold;
    YParameterWholePercent m_SampleHoldCharacter;
    YParameterWholePercent m_Crusher;
    YParameterDouble m_CrusherBits;
    YParameterGroup m_Equalizer;
    YParameterDoubleRamped m_Bass;
    YParameterDoubleRamped m_Middle;
    YParameterDoubleRamped m_Presence;
    YParameterDoubleRamped m_Treble;

private:
    // One run of the chain on at most the scratch length.
    void ProcessPiece(float** inputs, float** outputs, int32_t channels, int32_t count);
    void ProcessAmp(float** channels, int32_t channelCount, int32_t count);
    void ProcessDestroyer(float** channels, int32_t channelCount, int32_t count);
    void DesignFilters();
    void LoadStyle();
    // The design pointer the filter kernels take.
    YBiquadDesign* Section(int32_t index) { return &m_Filters[index]; }

    Gate m_Gate;
    YBiquadDesign m_Filters[kFixedFilterCount];
    int32_t m_StyleCount = 0;
    int32_t m_CachedStyle = -1;
    YBiquadDesign m_StyleFilters[YDistortionState::kStyleSections];
    float m_StyleGain = 1.0f;
    int32_t m_StyleLoads = 0;
    State m_State;
    // The unprocessed input of a piece (the dry side of the mix), sized at reset.
    YAlignedArrayT<float> m_Dry;
    int32_t m_DryLength = 0;
    std::vector<float*> m_DryChannels;
    std::vector<float*> m_PieceInputs;
    std::vector<float*> m_PieceOutputs;
    bool m_VariantFlag = false;
    int32_t m_FirstOwnParameter = 0;
};
