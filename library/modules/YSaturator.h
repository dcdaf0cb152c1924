// The saturator module ("Saturator", legacy name "Limiter"; "SatMB" runs one per band): input
// gain, a waveshaping curve chosen by "Mode" with a threshold, a depth and added even harmonics,
// optional clipping, a generator of the 2nd to 5th harmonics, a compander around the
// saturation, and an output gain. Inside the maker's limiter containers the same class is the
// limiter: no input gain, harmonics or compander, "Ceiling" instead of the output gain, and an
// output ceiling reported to the base. The variant is fixed when the parameters register.
//
// Threads: registration, Store and ResetProcessing on the host's main thread (under the
// instance's locks in the engine); ApplyParameterChanges before a block on the audio thread
// when a parameter other than the output gain and Dry/Wet changed (the compander's transfer
// shape is rebuilt there in place, in point records and evaluator room that ResetProcessing
// reserves, so it allocates nothing); ProcessBasicPlugin on the audio thread under the
// instance's gate, allocating nothing (per-block scratch in fixed stack chunks).
#pragma once

#include "dsp/YDynamicsGainStage.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YWaveshaper.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>
#include <vector>

// The harmonics generator: the fundamental k1 v (v = k0 x, not limited) plus the Chebyshev
// polynomials of u = v limited to -1..1 weighted by k2 .. k5, the even ones shifted so that
// silence stays silence (P2 = T2 + 1, P4 = T4 - 1). Audio thread; no allocation.
struct YSaturatorHarmonics
{
    double inputGain = 1.0;  // k0
    double fundamental = 1.0;  // k1
    double amounts[4] = {0.0, 0.0, 0.0, 0.0};  // k2 .. k5
    void Process(float* samples, int32_t n) const;
};

class YSaturator : public YAudioPlugin
{
public:
    static constexpr int32_t kModeCount = 10;
    static constexpr int32_t kLimiterModeCount = 9;

    explicit YSaturator(const YAudioPluginDescriptor& descriptor);
    ~YSaturator() override;

    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // Host main thread, before Initialize: offer per-sample modulation of the input gain, the
    // output gain and Dry/Wet (the outer instance's choice); blocks then run the modulated entry,
    // in which Dry/Wet mixes the unprocessed input with the whole chain's output instead of
    // scaling the curve.
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }

    void RegisterParameters() override;
    void ApplyParameterChanges() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host audio thread: the entry for per-sample modulated parameters (scratch sized at reset
    // for the longest piece; a longer block runs the plain path).
    void ProcessModulatedBlock(float** inputs, float** outputs, int32_t count);
    // Sizes the shaper and compander channel states for the channel count, then applies the
    // parameters.
    void ResetProcessing() override;
    // The parameters; in the drum product also the input gain's old half-scale ("halfgain").
    void Store(const YStoreContext& context) override;

    // ---- variant, fixed at registration --------------------------------------------------------
    bool IsLimiterForm() const { return m_LimiterForm; }
    bool HasClippingSection() const { return m_ClippingSection; }
    bool HasCompanderSection() const { return m_CompanderSection; }
    bool IsDrumProduct() const { return m_DrumProduct; }
    bool IsSaturationOn() const { return m_SaturationOn; }
    bool IsCompanderOn() const { return m_CompanderOn; }
    const YWaveshaper& GetWaveshaper() const { return m_Shaper; }

    // ---- parameters (registered by variant, see RegisterParameters) ------------------------------
    YParameterDoubleRamped m_InputGain;
    YParameterDoubleRamped m_OutputGain;
    YParameterPercent m_DryWet;
    YParameterVolumeRamped m_Threshold;
    YParameterPercent m_EvenHarmonics;
    YParameterMenu m_Mode;
    YParameterSwitch m_Clip;
    YParameterSwitch m_ClipAtEnd;
    YParameterSwitch m_Antialiasing;
    YParameterGroup m_Harmonics;
    YParameterDoubleRamped m_HarmonicsGain;
    YParameterPercent m_Harmonic[4];
    YParameterGroup m_Compander;
    YParameterPercent m_CompanderDryWet;
    YParameterDoubleRamped m_CompanderOutput;
    YParameterVolumeRamped m_CompanderThreshold;
    YParameterRatio m_CompanderRatio;
    YParameterTime m_CompanderAttack;
    YParameterTime m_CompanderRelease;

private:
    void DecideVariant();
    void UpdateCompander();
    // The signal path from x into y on C channels, in place allowed; unitGainAndDepth: the
    // modulated entry applies the input gain and the mix itself.
    void ProcessSignal(float** x, float** y, int32_t n, int32_t channels, bool unitGainAndDepth);
    void ProcessChunk(float** x, float** y, int32_t at, int32_t n, int32_t channels, double gainStart, double gainStep,
                      double depthStart, double depthStep, double evenStart, double evenStep);
    bool IsOuter(const char* identifier) const;

    YWaveshaper m_Shaper;
    std::vector<YShaperChannelState> m_ShaperStates;
    YDynamicsGainStage m_CompanderStage;
    std::vector<std::unique_ptr<YLevelDetectorState>> m_CompanderStates;
    YLevelDetector m_CompanderSettings;
    bool m_DrumProduct = false;
    bool m_LimiterForm = false;
    bool m_StandardIdentifiers = true;
    bool m_ClippingSection = true;
    bool m_CompanderSection = true;
    bool m_SaturationOn = true;
    bool m_CompanderOn = false;
    bool m_ParameterModulation = false;
    // The modulated entry's dry copy and gained input: 2 x channels x m_ScratchLength samples.
    std::vector<float> m_ModulatedScratch;
    int32_t m_ScratchLength = 0;
};
