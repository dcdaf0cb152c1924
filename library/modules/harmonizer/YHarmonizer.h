// The harmonizer "Harmonizer": the input shifted to one voice per enabled key of a five-octave
// keyboard (key k is MIDI note 36 + k; key 24, middle C, is the unison), the whole harmony moved
// by a global pitch, and mixed with the dry signal. Ten modes pick the engine: two granular ones
// (YHarmonizerGrains.h) and eight spectral ones on the pitch library's shifter, four that
// transpose by each key's interval ("Vocoder") and four that detect the input's pitch and put
// every voice on its key's note ("Harmonizer").
//
// Keys come from the editor's key switches, from MIDI notes (36..95) and from the stored
// "Harmony" text; pitch bend moves the global pitch by up to "PitchBendRange" semitones. With
// "ADSREnabled" (stored settings only) every key's voice follows the stored "ADSR" envelope from
// its note on to the end of its release.
//
// A product whose name contains "YPallowin" (any case) gets the drum variant for the instance's
// life: "Vocoder (low latency)" and 5 ms grains by default, smaller spectral frames, no keys, no
// pitch bend, no envelopes, and the dry signal bypasses the spectral path.
//
// Threads: construction, RegisterParameters, Store and ResetProcessing on the set-up thread (the
// last two under the instance's locks; the reset sizes every buffer for the longest grain, strum
// and frame); ApplyParameterChanges, ProcessBasicPlugin and the MIDI handlers on the host audio
// thread, which neither allocates nor waits. Parameter and key changes from the editor only set
// values and mark the instance pending.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "modules/harmonizer/YHarmonizerGrains.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YValueDryWet.h"
#include "plugin/YAudioPlugin.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YADSR;
class YADSRVoice;
class YPitchTracker;
class YSpectrumBuffer;

class YHarmonizer : public YAudioPlugin
{
public:
    static constexpr int32_t kKeyCount = 60;
    // Key k sounds MIDI note kFirstNote + k; kUnisonKey is middle C.
    static constexpr int32_t kFirstNote = 36;
    static constexpr int32_t kUnisonKey = 24;
    static constexpr int32_t kTailLength = 4096;
    static constexpr int32_t kModeCount = 10;
    enum Mode : int32_t
    {
        kGranularAdaptive = 0,
        kGranular = 1,
        kVocoderMinLatency = 2,
        kVocoderLowLatency = 3,
        kVocoder = 4,
        kVocoderHighQuality = 5,
        kHarmonizerMinLatency = 6,
        kHarmonizerLowLatency = 7,
        kHarmonizerMode = 8,
        kHarmonizerHighQuality = 9,
    };
    // The longest "GrainSize" and "Strumming" (seconds): the buffers are sized for them.
    static constexpr double kLongestGrainSeconds = 1.0;
    static constexpr double kLongestStrumSeconds = 0.1;
    // The spectral modes' frames never exceed this many samples.
    static constexpr int32_t kMaxFrameSize = 4096;
    // The spectral path runs in pieces of at most this many samples (its work buffers).
    static constexpr int32_t kSpectralPiece = 1024;

    // A key switch: its change starts or releases the key's envelope.
    class NoteKeySwitch : public YParameterSwitch
    {
    public:
        NoteKeySwitch();
        void Attach(YHarmonizer* owner, int32_t key);

    private:
        void OnChanged(const YEventValue&);
        YHarmonizer* m_Harmonizer = nullptr;
        int32_t m_Key = 0;
    };

    class SpectralProcessor;

    explicit YHarmonizer(const YAudioPluginDescriptor& descriptor);
    ~YHarmonizer() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    void Store(const YStoreContext& context) override;
    // Host audio thread: mode and engine set-up, the voice list, ratios, strum delays and the
    // normalisation target.
    void ApplyParameterChanges() override;
    // Host audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // The spectral frame size in the spectral modes, else 0. Any thread (the instance's worker asks
    // without the instance's locks): a number kept by the parameter pass, no state read.
    int32_t GetLatency() override { return m_Latency.load(std::memory_order_relaxed); }
    int32_t GetTailLength() override { return kTailLength; }
    // Set-up thread under the instance's locks.
    void ResetProcessing() override;
    // Host audio thread: notes 36..95 switch keys; the others go to the base.
    void ProcessNote(YMIDINoteEvent& event) override;
    void ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value) override;

    // ---- what tests and the container read ----------------------------------------------------
    bool IsDrumVariant() const { return m_DrumVariant; }
    bool IsKeyEnabled(int32_t key) const { return m_KeyFlags[size_t(key)] != 0; }
    // Editor or set-up thread: switches a key as its switch does.
    void SetKeyEnabled(int32_t key, bool on);
    int32_t GetActiveVoiceCount() const { return m_ActiveCount; }
    int32_t GetActiveVoice(int32_t i) const { return m_ActiveKeys[size_t(i)]; }
    double GetRatio(int32_t key, int32_t channel) const { return m_Ratios[size_t(key)][size_t(channel)]; }
    // The strum delay a voice asked for (samples; the line delays by at least one).
    int32_t GetStrumDelay(int32_t key) const { return m_StrumDelays[size_t(key)]; }
    double GetNormalizationTarget() const { return m_NormTarget; }
    double GetNormalizationGain() const { return m_NormGain; }
    double GetPitchBendOffset() const { return m_PitchBendOffset; }
    int32_t GetSetupMode() const { return m_SetupMode; }
    int32_t GetChordType() const { return m_ChordType; }
    bool IsEnvelopeEnabled() const { return m_EnvelopeEnabled; }
    void SetEnvelopeEnabled(bool on) { m_EnvelopeEnabled = on; }
    YADSR& GetEnvelope() { return *m_Envelope; }
    const YADSRVoice& GetEnvelopeVoice(int32_t key) const;
    // The processors of the current spectral mode, one per channel (none before a reset).
    int32_t GetSpectralProcessorCount() const { return m_ConfigCount > 0 ? m_SpectralChannels : 0; }
    SpectralProcessor& GetSpectralProcessor(int32_t channel) { return *ActiveProcessor(channel); }
    // The distinct frame settings of the spectral modes at the current rate (one processor set
    // each, made by the reset).
    int32_t GetSpectralConfigurationCount() const { return m_ConfigCount; }
    const YHarmonizerGrainRing& GetGrainRing(int32_t channel) const { return m_Grains[size_t(channel)]->ring; }
    const YHarmonizerGrainCapture& GetGrainCapture(int32_t channel) const { return m_Grains[size_t(channel)]->capture; }
    const YHarmonizerAdaptiveHead& GetAdaptiveHead(int32_t channel, int32_t key) const
    {
        return m_Grains[size_t(channel)]->adaptiveHeads[size_t(key)];
    }
    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }
    // The frame size and overlap ratio of a spectral mode at a rate (normal or drum variant).
    static int32_t SpectralFrameSize(int32_t mode, double sampleRate, bool drumVariant);
    static double SpectralOverlap(int32_t mode);

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterGroup m_SoundSettings;
    YParameterSwitch m_KeepBelowPitch;
    YParameterSwitch m_KillBelowPitch;
    YParameterDryWet m_DryWet;
    YParameterMenu m_Mode;
    YParameterTime m_GrainSize;
    YParameterTime m_Strumming;
    YParameterPercent m_KeepPhase;
    YParameterPercent m_Sharpness;
    YParameterPercent m_Tune;
    YParameterDouble m_PitchBendRange;
    YParameterGroup m_GlobalPitch;
    YParameterInt m_Octaves;
    YParameterInt m_Semitones;
    YParameterDouble m_Cents;
    YParameterDouble m_Pitch;
    YParameterDouble m_Width;
    YParameterPercent m_KeepFormants;
    YParameterDouble m_FormantShift;
    YParameterGroup m_KeyPanel;
    std::array<NoteKeySwitch, kKeyCount> m_Keys;

private:
    friend class SpectralProcessor;
    friend class NoteKeySwitch;

    // The below-pitch switches exclude each other.
    void OnKeepBelowPitchChanged(const YEventValue&);
    void OnKillBelowPitchChanged(const YEventValue&);
    void ExcludeOther(YParameterSwitch& other);
    void OnModeChanged(const YEventValue&);
    // A key's envelope follows its switch (normal variant with envelopes on).
    void FollowKeyEnvelope(int32_t key);
    // Keys that are on restart their envelope at its beginning, the others fall silent.
    void RestartEnvelopes();
    // The envelope of a key, or null when it is finished (marked so on the way).
    YADSRVoice* LiveEnvelope(int32_t key);
    bool UsesEnvelopes() const { return !m_DrumVariant && m_EnvelopeLatched; }

    // ---- set-up parts of ApplyParameterChanges ----
    void SetupGrains(int32_t mode);
    void SetupSpectralMode(int32_t mode);
    // Set-up thread or audio thread: phase states and spectral frames for the current frame sizes,
    // under the block lock.
    void UpdateSpectralFrames();

    // ---- block process ----
    struct BlockRamps
    {
        double mix = 0.0, mixStep = 0.0;
        double norm = 0.0, normStep = 0.0, normTarget = 0.0;
    };
    BlockRamps TakeBlockRamps(int32_t count);
    void RefreshEnvelope();
    template <class Voices>
    void RunGranular(Voices& voices, float** inputs, float** outputs, int32_t channels, int32_t count,
                     BlockRamps& ramps);
    void ProcessGranular(float** inputs, float** outputs, int32_t channels, int32_t count, BlockRamps& ramps);
    void ProcessAdaptive(float** inputs, float** outputs, int32_t channels, int32_t count, BlockRamps& ramps);
    void ProcessSpectral(float** inputs, float** outputs, int32_t channels, int32_t count, double mix);
    void TrackPitch(const float* input, int32_t count);
    // Per-frame envelope levels shared by the channels' processors.
    double FrameEnvelopeLevel(int32_t channel, int32_t frame, int32_t key, int32_t hop);

    // ---- engine state (sized by ResetProcessing) ----
    // One channel's granular state.
    struct GrainChannel
    {
        YHarmonizerGrainRing ring;
        std::array<YHarmonizerGrainHead, kKeyCount> heads;
        YHarmonizerGrainCapture capture;
        std::array<YHarmonizerAdaptiveHead, kKeyCount> adaptiveHeads;
        YHarmonizerStrumMixer strum;
    };
    std::vector<std::unique_ptr<GrainChannel>> m_Grains;
    std::unique_ptr<YPitchTracker> m_Tracker;
    // Every spectral mode's processors are made by the reset, one set per distinct frame size and
    // overlap, so that a mode change only restarts a set (no allocation, no transform plan):
    // processor of set s and channel c at s x channels + c.
    std::vector<std::unique_ptr<SpectralProcessor>> m_Spectral;
    int32_t m_SpectralChannels = 0;
    int32_t m_ConfigCount = 0;
    std::array<int32_t, kModeCount> m_ModeConfig{};
    int32_t m_ActiveConfig = 0;
    SpectralProcessor* ActiveProcessor(int32_t channel) const
    {
        return m_Spectral[size_t(m_ActiveConfig * m_SpectralChannels + channel)].get();
    }
    // Set-up thread: the processor sets for the rate and the channels.
    void BuildSpectralSets(int32_t channels, double sampleRate);
    std::vector<std::unique_ptr<std::array<YSpectrumBuffer, kKeyCount>>> m_PhaseStates;
    // Work buffers of the spectral path: the input copy, mid and side.
    YAlignedArrayT<float> m_SpectralWork;
    double m_SpectralDryGain = 0.0;
    double m_SpectralWetGain = 1.0;
    // Envelope levels of the frames in flight, [frame % m_FrameLevelRing][key]: the first channel's
    // processor runs a whole piece before the next channel's, so the ring holds a piece's frames.
    int32_t m_FrameLevelRing = 1;
    std::vector<double> m_FrameLevels;

    // ---- envelopes ----
    std::unique_ptr<YADSR> m_Envelope;
    std::unique_ptr<std::array<YADSRVoice, kKeyCount>> m_EnvelopeVoices;
    bool m_EnvelopeEnabled = false;
    bool m_EnvelopeLatched = false;
    std::array<double, kKeyCount> m_Levels{};

    // ---- voice model ----
    std::array<uint8_t, kKeyCount> m_VoiceOn{};
    // The keys that were voices in the last pass: a key that joins sets its read heads up, so
    // that a unison voice reads at the write position rather than where it stopped.
    std::array<uint8_t, kKeyCount> m_WasActive{};
    int32_t m_ActiveCount = 0;
    std::array<int32_t, kKeyCount> m_ActiveKeys{};
    double m_NormTarget = 1.0;
    double m_NormGain = 0.0;
    std::array<uint8_t, kKeyCount> m_KeyFlags{};
    std::array<uint8_t, kKeyCount> m_ReportedFlags{};
    std::array<std::vector<double>, kKeyCount> m_Ratios;
    std::array<int32_t, kKeyCount> m_StrumDelays{};
    int32_t m_SetupMode = -1;
    double m_Mix = 2.0;
    double m_MixStart = 2.0;

    // ---- stored chord-builder values ----
    int32_t m_ChordType = 0;
    int32_t m_ChordSpread = 0;
    bool m_Enable9 = false;
    bool m_Enable11 = false;
    bool m_Enable13 = false;

    double m_PitchBendOffset = 0.0;
    bool m_DrumVariant = false;
    std::atomic<int32_t> m_BelowPitchGuard{0};
    std::atomic<int32_t> m_Latency{0};
    int32_t m_FirstOwnParameter = 0;
};
