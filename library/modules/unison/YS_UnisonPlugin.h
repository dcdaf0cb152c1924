// The unison module: turns one voice into up to 50 artificial voices, each pitch-shifted,
// formant-shifted, placed in the stereo field and delayed by a fixed per-voice amount plus a
// slowly wandering random variation; the harmonizer (YUnisonHarmonizer) can move the voices onto
// intervals of a scale instead, and the automatic tuner snaps them (and the dry part, on request)
// to the nearest note.
//
// It works on spectra: ProcessFrame takes the analysis spectra of every channel (packed real FFT
// layout: floats 0 and 1 the DC and Nyquist values, 2k and 2k + 1 bin k) and writes the synthesis
// spectra, one frame per hop. The class is never used alone: the spectral variant frames,
// transforms and overlap-adds around it, sets the frame layout (SetFrameLayout) before it runs
// ResetProcessing, and calls ProcessFrame from its frame callback.
//
// Threads: construction, RegisterParameters, Store, SetupGUI and ProcessUpdate run on the host
// main (editor) thread, Store and ResetProcessing under the instance's locks; ProcessFrame and
// ProcessNote on the host audio thread, which never allocates or waits here. The two
// "below pitch" switches exclude each other through an atomic re-entry flag.
#pragma once

#include "dsp/YOwnedArrayT.h"
#include "modules/unison/YUnisonHarmonizer.h"
#include "modules/unison/YUnisonValues.h"
#include "modules/unison/YUnisonVoice.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMinText.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "pitch/YPitchQuantizer.h"
#include "pitch/YSpectralFrame.h"
#include "plugin/YAudioPlugin.h"

#include <atomic>
#include <cstdint>

class YParameterAutomationList;

// The frame grid the spectral variant runs the unison process on.
struct YUnisonFrameLayout
{
    int32_t frameSize = 2048;  // N: floats per spectrum, N / 2 complex bins
    int32_t hop = 512;         // samples between frames
    double overlap = 0.75;     // 1 - hop / N, as the frame processor was set up
};

class YS_UnisonPlugin : public YAudioPlugin
{
public:
    static constexpr int32_t kVoiceCount = 50;
    // Instance settings: macro controls and LFOs of a top-level instance ("UnisonEx"); an inner
    // instance ("Unison", inside the engine) has none.
    static constexpr int32_t kTopLevelMacroControlCount = 64;
    static constexpr int32_t kLFOCount = 4;
    // Pitches are searched from here up (the top stays at the detector's default, 1000 Hz); a
    // pitch below it harmonizes and tunes nothing.
    static constexpr double kLowestPitch = 20.0;
    // The widest detuning and formant spread of a voice, in semitones (formant: quarter octaves).
    static constexpr double kDetuneLimit = 1.0;
    // The most memory the voices' delay queues take (sized at reset for the longest "DelayTime";
    // about 56 MiB for stereo at 48 kHz on the default grid, twice that at twice the rate, touched
    // only as far as the delays in use reach).
    static constexpr int64_t kQueueBudgetBytes = int64_t(256) << 20;

    explicit YS_UnisonPlugin(const YAudioPluginDescriptor& descriptor);
    ~YS_UnisonPlugin() override;

    // ---- the instance's work ------------------------------------------------------------------
    void RegisterParameters() override;
    // The frame process on spectra (the spectral variant overrides this entry with its block
    // process and calls ProcessFrame itself).
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host audio thread, once per hop: reads analysis[c], overwrites synthesis[c] (N floats each,
    // c below the processing channel count). Requires ResetProcessing for the current layout.
    void ProcessFrame(float** analysis, float** synthesis, int32_t N);
    // Under the instance's locks: detectors, dry and voice phases and the voices' delay queues
    // sized for the channel count, the frame layout and the longest "DelayTime"; variation
    // reseeded; the tuner's rates for the sample rate.
    void ResetProcessing() override;
    // The grid of the next ResetProcessing. Set-up only.
    void SetFrameLayout(const YUnisonFrameLayout& layout) { m_Layout = layout; }
    const YUnisonFrameLayout& GetFrameLayout() const { return m_Layout; }

    // Host audio thread: the harmonizer takes the notes it controls; the rest go on to the instance.
    void ProcessNote(YMIDINoteEvent& event) override;
    // Editor thread: the harmonizer's panel bound to the selected voicing set and scale type.
    void SetupGUI() override;
    // Editor thread: a scale edited over MIDI repaints the editor; exceptions stay inside.
    void ProcessUpdate() override;
    // Host main thread under the instance's locks: the instance's settings (its parameters among
    // them), then the harmonizer's own keys.
    void Store(const YStoreContext& context) override;

    // Macro controls and LFOs this instance sets up (none when inner).
    int32_t GetMacroControlCount() const { return IsInner() ? 0 : kTopLevelMacroControlCount; }
    int32_t GetLFOCount() const { return IsInner() ? 0 : kLFOCount; }
    // Host main thread: the module's automation list of a top-level instance, every own parameter
    // that is automatable, panels excepted.
    void AddAutomationParameters(YParameterAutomationList& list, const YString& group);

    YUnisonHarmonizer& GetHarmonizer() { return m_Harmonizer; }
    const YUnisonVoice& GetVoice(int32_t index) const { return m_VoiceStates[index]; }
    const YPitchQuantizer& GetTuner() const { return m_Tuner; }
    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }
    // Spectra the longest voice queue holds (its longest whole-hop delay plus one), from the last
    // reset.
    int32_t GetQueueCapacity() const { return m_QueueCapacity; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterGroup m_Globals;
    YParameterSwitch m_KeepBelowPitch;
    YParameterSwitch m_KillBelowPitch;
    YParameterSwitch m_ProcessDry;
    YParameterDoubleSquareLaw m_Voices;
    YParameterPercent m_KeepFormants;
    YParameterSigned m_FormantShift;
    YParameterMinText m_AutoSpeed;
    YParameterDouble m_FollowVoices;
    YParameterPercent m_DryWet;
    YParameterVolumeRamped m_Threshold;
    YParameterDoubleRamped m_Gain;
    YUnisonHarmonizer m_Harmonizer;
    YParameterGroup m_PitchPanel;
    YParameterDoubleSquareLaw m_PitchDepth;
    YUnisonVariation m_Pitch;
    YParameterGroup m_StereoPanel;
    YParameterPercent m_StereoDepth;
    YUnisonVariation m_Stereo;
    YParameterGroup m_FormantsPanel;
    YParameterPercentSquareLaw m_FormantDepth;
    YUnisonVariation m_Formant;
    YParameterGroup m_DelayPanel;
    YParameterTimeSquareLaw m_DelayTime;
    YUnisonVariation m_Delay;
    YParameterGroup m_EndPanel;

private:
    struct FrameSettings;
    void OnKeepBelowPitchChanged(const YEventValue& args);
    void OnKillBelowPitchChanged(const YEventValue& args);
    // Clears the other switch of the pair when this handler is the first to run.
    void ExcludeOther(YParameterSwitch& other);
    void RegisterGlobals();
    void RegisterVariationPanels();

    FrameSettings ComputeFrameSettings(int32_t N) const;
    // Steps 2 and 3 of a frame: analysis of every channel; false when the gate closes it.
    bool AnalyseChannels(float** analysis, float** synthesis, int32_t N, const FrameSettings& s);
    double UpdateTuner(const FrameSettings& s);
    void ProcessDryPath(float** synthesis, const FrameSettings& s, double tuningRatio);
    void RenderVoice(int32_t w, float** synthesis, int32_t N, const FrameSettings& s, double tuningRatio);
    // The ratio and gain of voice w in channel c under the harmonizer; false leaves them.
    bool Harmonize(int32_t w, double pitch, bool autoTuning, double& ratio, double& gain) const;

    YOwnedArrayT<YSpectralFrame> m_Detectors;
    YUnisonVoice m_VoiceStates[kVoiceCount];
    YOwnedArrayT<YSpectrumBuffer> m_DryStates;
    YPitchQuantizer m_Tuner;
    std::atomic<int32_t> m_Interlock{0};

    YUnisonFrameLayout m_Layout;
    int32_t m_Channels = 0;
    int32_t m_QueueCapacity = 0;
    // The frame's loudest bin per channel, the voice spectra (channel c at c * N) and the
    // rotation of the sub-hop delay; sized at reset.
    YAlignedArrayT<float> m_ChannelPeaks;
    YAlignedArrayT<float> m_Scratch;
    // The tuning table of the frame (own or the environment's), copied at its start.
    YTuningTable m_FrameTuning;
    int32_t m_FirstOwnParameter = 0;
};
