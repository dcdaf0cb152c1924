// The pitch-correction module "Velmora": detects the pitch of a monophonic voice, glides it
// towards the nearest enabled note of the active scale with set speed and depth, and shifts it
// with optional formant preservation; Detune moves the whole result, Width spreads the channels
// apart, Dry/Wet mixes the corrected and the unprocessed signal. Incoming MIDI notes switch pitch
// classes on and off. The output is delayed by the correctors' frame size, reported as latency.
//
// The processing core (correctors, quantizer, block process) is YPitchCorrection; this class
// owns the parameters and the scale state and feeds the core once per block.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLogScale.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YValueDryWet.h"
#include "pitch/YPitchCorrection.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YVelmora : public YAudioPlugin
{
public:
    using Corrector = YPitchCorrection::Corrector;

    static constexpr int32_t kTailLength = 4096;
    static constexpr int32_t kNoteClassCount = 12;

    explicit YVelmora(const YAudioPluginDescriptor& descriptor);
    ~YVelmora() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // ---- the instance's work ----------------------------------------------------------------
    void RegisterParameters() override;
    void ApplyParameterChanges() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    int32_t GetLatency() override { return m_Core.GetLatency(); }
    // The frame size: every hop of the correctors and the detector divides it.
    int32_t GetProcessingPeriod() override { return m_Core.GetLatency(); }
    int32_t GetTailLength() override { return kTailLength; }
    // Rebuilds the correctors for the processing channels and rate (under the block lock).
    void ResetProcessing() override;
    // Note on enables the note's pitch class, note off disables it unless another key still
    // holds the note.
    void ProcessNote(YMIDINoteEvent& event) override;

    // The instance's common settings (its parameters among them), then the scale ("Scale",
    // "ScaleType", "ScaleNote").
    void Store(const YStoreContext& context) override;

    // ---- the module's own parameters (after the instance's built-in ones) -------------------
    int32_t GetOwnParameterCount() const { return GetParameterCount() - m_FirstOwnParameter; }
    YParameter& GetOwnParameter(int32_t index) const { return *GetParameter(m_FirstOwnParameter + index); }

    // ---- state ------------------------------------------------------------------------------
    bool IsVariant() const { return m_VariantFlag; }
    bool IsNoteEnabled(int32_t noteClass) const { return m_Core.quantizer.noteEnabled[noteClass] != 0; }
    void SetNoteEnabled(int32_t noteClass, bool on) { m_NoteSwitches[size_t(noteClass)].Set(on); }
    const uint8_t* GetStoredScale() const { return m_StoredScale; }
    int32_t GetScaleType() const { return m_ScaleType; }
    int32_t GetScaleNote() const { return m_ScaleNote; }
    void SetScaleType(int32_t type) { m_ScaleType = type; }
    void SetScaleNote(int32_t note) { m_ScaleNote = note; }
    YPitchCorrection& GetCore() { return m_Core; }
    double GetDisplayInputNote() const { return m_Core.displayInputNote; }
    double GetDisplayOutputNote() const { return m_Core.displayOutputNote; }
    int32_t GetDisplayTargetNote() const { return m_Core.displayTargetNote; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterGroup m_AutoTune;
    YParameterPercent m_Depth;
    YParameterPercent m_Speed;
    YParameterDouble m_Detune;
    YParameterDouble m_Base;
    YParameterGroup m_Effects;
    YParameterDryWet m_DryWet;
    YParameterDouble m_Width;
    YParameterPercent m_KeepFormants;
    YParameterDouble m_FormantShift;
    YParameterGroup m_Detector;
    YParameterMenu m_PitchDetectionMode;
    YParameterVolumeRamped m_Threshold;
    YParameterTime m_Stabilization;
    YParameterLogScale m_MinFrequency;
    YParameterLogScale m_MaxFrequency;
    YParameterGroup m_HiddenGroup;
    YParameterSwitch m_NoteSwitches[kNoteClassCount];

private:
    // The DryWet value of this block: a target that an automation write moved away from the
    // value counts for this block, then the target follows the value again.
    double TakeDryWet();

    YPitchCorrection m_Core;
    bool m_VariantFlag = false;
    uint8_t m_StoredScale[kNoteClassCount];
    int32_t m_ScaleType = 0;
    int32_t m_ScaleNote = 0;
    int32_t m_FirstOwnParameter = 0;
};
