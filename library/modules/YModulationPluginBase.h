// The base of the modulation effects (the vibrato): a low-frequency oscillator whose waveform is
// a signal generator's table, with a free rate ("rate") or one that follows the host tempo, an
// optional MIDI note trigger that resets its phase ("MIDIReset"), a direct override of its value
// ("LFOOverride"), the stored shape ("shape") and the renderers that turn it into one block of
// values per channel. The running phase lives in a voice state, so that an effect can run once per
// voice; the module's own voice state serves the single-instance process.
//
// Threads: construction, registration and Store on the host main thread; Reset, the renderers,
// the phase advance and the MIDI trigger's phase reset on the host audio thread inside the
// instance's block gate (notes are dispatched there, so the reset takes no lock of its own).
// Nothing on the audio thread allocates.
#pragma once

#include "dsp/generator/YGeneratorShapeParameters.h"
#include "dsp/generator/YSignalGenerator.h"
#include "midi/YMIDITrigger.h"
#include "modules/YModulationParameters.h"
#include "parameters/YParameterLogScale.h"
#include "parameters/YTempoSync.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <vector>

class YModulationPluginBase;

// Fades a jump of the LFO (a shape change) out over one second instead of letting it through.
struct YShapeTransitionSmoother
{
    float previous2 = 0.0f;
    float previous = 0.0f;
    float correction = 0.0f;
    float step = 0.0f;
    bool restart = false;
    int32_t remaining = 0;
    double inverseLength = 0.0;
    int32_t length = 0;

    // Audio thread: smooths n >= 1 values in place.
    void Process(float* values, int32_t n);
};

// The LFO state of one voice: phase (cycles), increment per sample, and a smoother per channel.
struct YModulationEffectVoice
{
    double phase = 0.0;
    double increment = 0.0;
    std::vector<YShapeTransitionSmoother> smoothers;

    // Set-up: phase and increment 0, one smoother per channel for the rate.
    void ResetLFO(int32_t channels, double sampleRate);
};

// The note trigger of a modulation effect: a passing note resets its owner's LFO phase.
class YModulationMIDITrigger : public YMIDITrigger
{
public:
    void SetOwner(YModulationPluginBase* owner) { m_Owner = owner; }
    void Trigger() override;

private:
    YModulationPluginBase* m_Owner = nullptr;
};

class YModulationPluginBase : public YAudioPlugin
{
public:
    // Option bit 0x08 of the instance's option byte 0: its parameters get modulation blocks
    // (inner instances take it from their outer).
    static constexpr uint8_t kParameterModulationOption = 0x08;
    // The override is off below this.
    static constexpr double kOverrideOffBelow = YValueLFOOverride::kOffBelow;

    explicit YModulationPluginBase(const YAudioPluginDescriptor& descriptor);
    ~YModulationPluginBase() override;

    // The voice state of the single-instance process.
    virtual YModulationEffectVoice& GetModuleVoiceState() = 0;
    // The derived module's hook when its shape mode changes.
    virtual void OnModeChanged() {}

    // The tempo sync's length update.
    void ApplyParameterChanges() override;
    // The instance's settings, then "MIDIReset" (when the reset is used) and the shape ("shape").
    void Store(const YStoreContext& context) override;

    // Audio thread: advances the module's LFO over n samples without audio; returns the whole
    // cycles passed (the single shot holds at its end).
    int32_t ProcessSilence(int32_t n);
    // Audio thread (the MIDI path): the module's phase to the trigger's "Phase".
    void ResetLFOPhase();

    bool OffersParameterModulation() const { return (GetOptionByte(0) & kParameterModulationOption) != 0; }
    bool UsesMIDIReset() const { return m_MIDIResetAvailable && !m_DrumProduct; }
    bool IsOverrideActive() const { return m_OverrideActive; }
    bool WasGeneratorUpdated() const { return m_GeneratorUpdated; }
    double GetInverseSampleRate() const { return m_InverseSampleRate; }
    YSignalGenerator& GetGenerator() { return m_Generator; }
    YSignalGenerator& GetActiveGenerator() { return *m_ActiveGenerator; }
    YModulationMIDITrigger& GetTrigger() { return m_Trigger; }
    YTempoSync& GetTempoSync() { return m_TempoSync; }
    YGeneratorShapeParameters& GetShapeParameters() { return m_ShapeParameters; }

    YParameterLogScale m_Rate;
    YParameterLFOOverride m_LFOOverride;

protected:
    // ---- registration helpers (the derived module's RegisterParameters) ------------------------
    void RegisterRate(double a, double b, double defaultValue);
    void RegisterLFOOverride();
    void RegisterMIDITrigger();
    void RegisterShape();

    // Set-up (Reset): one over the sample rate, the generator's lock, a pending re-render.
    void ResetLFO();
    void BindGeneratorLock(YSignalGenerator& generator);

    // ---- block operations (audio thread) --------------------------------------------------------
    // The override's ramp (with stepOverride a step to its new value at the block start, as the
    // single-instance process has it) and a pending re-render of the LFO table.
    void PrepareLFO(int32_t n, bool stepOverride = false);
    // The voice's increment from the rate, the phase group and the tempo sync.
    void UpdateLFOIncrement(YModulationEffectVoice& voice, int32_t n);
    // n LFO values for a channel from a start phase and increment (or the override ramp); first
    // is the block offset of the first value when a block is rendered in pieces.
    void RenderLFO(YModulationEffectVoice& voice, int32_t channel, double startPhase, double increment, float* out,
                   int32_t n, int32_t first = 0);
    // phase + n x increment, wrapped, or held at the single-shot end.
    double AdvancePhase(double phase, double increment, int32_t n) const;
    bool IsSingleShot() const { return m_Trigger.Enabled && m_Trigger.SingleShot; }
    void SetActiveGenerator(YSignalGenerator& generator) { m_ActiveGenerator = &generator; }
    double GetOverrideStart() const { return m_OverrideStart; }
    double GetOverrideSlope() const { return m_OverrideSlope; }

private:
    // Holds a loaded shape selector to the shapes there are.
    void HoldShapeSelector();
    // The table renderer for one channel (wrapping or single shot).
    void RenderTable(double startPhase, double increment, float* out, int32_t n, bool displayChannel);

    YTempoSync m_TempoSync;
    YModulationMIDITrigger m_Trigger;
    bool m_MIDIResetAvailable = true;
    bool m_DrumProduct = false;
    bool m_TriggerRegistered = false;
    double m_InverseSampleRate = 0.0;

    YSignalGenerator m_Generator;
    YGeneratorShapeParameters m_ShapeParameters;
    YSignalGenerator* m_ActiveGenerator = &m_Generator;
    bool m_GeneratorUpdated = false;

    bool m_OverrideRegistered = false;
    bool m_OverrideActive = false;
    double m_OverrideStart = -1.1;
    double m_OverrideSlope = 0.0;
    double m_OverridePrevious = -1.1;
};
