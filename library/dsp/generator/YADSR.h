// The envelope generator of the envelope modulator and the harmonizer's note voices: delay,
// attack, hold, decay, sustain and release stages with curvature and corner smoothing (or a
// user-drawn attack and release curve), a tremolo read from a signal generator's cycle, and tempo
// sync of the stage times and of the tremolo rate.
//
// Settings exist twice: editors, presets and the owner's parameters keep PendingSettings; the
// owner's commit copies them into ActiveSettings, which preparation and voice starts read.
// Update turns ActiveSettings into the template voice (stage boundaries in samples, the curve in
// segment form); a voice start copies the template, or, with a modulation context and the
// owner's parameter group, builds a curve of its own from modulated settings into storage that
// PrepareVoice made.
//
// Calling order of an owner: construct; set the sample rate, the lock (and the parameter group);
// Update; PrepareVoice for each voice; then per block: Update when UpdatePending (clearing it),
// NotifyChanged with the template and the host tempo, then StartVoice, ReleaseVoice and
// ProcessSample on the voices (YADSRVoice.cpp).
#pragma once

#include "core/YEvent.h"
#include "dsp/generator/YADSRVoice.h"
#include "envelope/YEnvelope.h"
#include "parameters/YADSRParameters.h"
#include "parameters/YSettingsOwner.h"

#include <array>
#include <cstdint>
#include <memory>

class YDataTreeNode;
class YGeneratorPresetStore;
class YLockable;
class YModulationVoice;
class YParameterDouble;
class YSignalGenerator;
struct YStoreContext;

// The envelope's parameter set binds its member k to setting k.
static_assert(YADSRSettings::kCount == YADSRParameters::kCount &&
              int32_t(YADSRSettings::kTremoloFadeIn) == int32_t(YADSRParameters::kTremoloFadeIn) &&
              int32_t(YADSRSettings::kSustain) == int32_t(YADSRParameters::kSustain) &&
              int32_t(YADSRSettings::kSmoothing) == int32_t(YADSRParameters::kSmoothing) &&
              int32_t(YADSRSettings::kHoldLevel) == int32_t(YADSRParameters::kHoldLevel) &&
              int32_t(YADSRSettings::kTremoloRate) == int32_t(YADSRParameters::kTremoloRate));

class YADSR final : public YSettingsOwner
{
public:
    using Settings = YADSRSettings;

    // Tremolo-rate sync: 0 free rate, 1 .. 24 the note values "32" .. "1/64 T".
    static constexpr int32_t kTempoSyncCount = 25;
    // Stage-time sync modes ("Off", "Straight", three straight-and-triplet grids, "1/16", "1/8",
    // "1/4").
    enum StageSync : int32_t
    {
        kSyncOff = 0,
        kSyncStraight = 1,
        kSyncTriplets4 = 2,
        kSyncTriplets8 = 3,
        kSyncTriplets16 = 4,
        kSyncSixteenths = 5,
        kSyncEighths = 6,
        kSyncQuarters = 7,
        kStageSyncCount = 8,
    };
    // Event k (0..13) is setting k's change event, 14 the parameter group's, 15 the change
    // event that NotifyChanged queues when the tempo moves.
    static constexpr int32_t kEventCount = 16;
    static constexpr int32_t kParameterGroupEvent = 14;
    static constexpr int32_t kTempoChangedEvent = 15;
    // Levels (and the tremolo amount) at or below this count as none.
    static constexpr double kLevelEpsilon = 1e-5;

    YADSR();
    ~YADSR();
    YADSR(const YADSR&) = delete;
    YADSR& operator=(const YADSR&) = delete;

    // ---- preparation (the owner's thread that holds Lock, or its audio side) -------------------
    // Under Lock (waiting, exclusive; "Could not acquire lock." when refused): builds the
    // template voice and curve from ActiveSettings, rebuilds its evaluator when the curve
    // changed, makes the tremolo shape when there is none yet, and refreshes the template's
    // tremolo steps for the current tempo.
    void Update();
    // The same without waiting, for the audio thread: false, with UpdatePending set, when another
    // thread holds Lock.
    bool TryUpdate();
    // Gives a voice the storage a modulated start or release builds its curve into, sized for the
    // current drawn curves. Set-up thread, before the voice runs; allocates.
    void PrepareVoice(YADSRVoice& voice);

    // Host audio thread, once per block with the template and the host tempo (below 0: none).
    // A tempo change queues event 15 once (and rebuilds the template under stage-time sync, when
    // the lock is free at once; else it sets UpdatePending); then the voice's tremolo increment,
    // amount and fade steps follow the rate (or the synced note value) and the sample rate.
    void NotifyChanged(YADSRVoice& voice, double bpm);

    // ---- voices (host audio thread; no allocation, no waiting lock) -----------------------------
    // Note on (also a legato retrigger): offset in samples before the curve starts; context
    // (may be null) the voice's modulation context.
    void StartVoice(YADSRVoice& voice, double offset, YModulationVoice* context);
    // Note off: offset added to the countdown; immediate asks not to wait for the sustain stage.
    void ReleaseVoice(YADSRVoice& voice, double offset, bool immediate, YModulationVoice* context);
    // The level at the voice's position, then the voice advances by step samples.
    double ProcessSample(YADSRVoice& voice, double step);

    // ---- editing (the thread that owns the settings) --------------------------------------------
    // Two cases in three switch the tremolo off (pending and active), the third leaves it.
    void Randomize();
    // Saves into or loads from the context's node (YADSRStore.cpp). Loading ends prepared (runs
    // Update) and sets UpdatePending.
    void Store(const YStoreContext& context);
    // Preset operations through the owner's preset store (none set: nothing to do, false).
    bool StorePreset(YDataTreeNode& preset);
    bool ApplyPreset(YDataTreeNode& preset);
    void SetPresetStore(YGeneratorPresetStore* store) { m_PresetStore = store; }

    // The owner's lockable (null: none), lent to the tremolo shape and the three envelopes too.
    void SetLock(YLockable* lock);
    YLockable* GetLock() const { return m_Lock; }
    // The owner's fourteen parameters, in the order of Settings (null: none). Read by modulated
    // voice starts and releases.
    void SetParameterGroup(const std::array<YParameterDouble*, YADSRSettings::kCount>* parameters);
    void SetEventQueue(YEventQueue* queue) { m_EventQueue = queue; }
    YEventT<YEventArgs>& Event(int32_t k) { return m_Events[k]; }

    // ---- the settings owner of the envelope's parameters: the value block is PendingSettings,
    // the target block ActiveSettings, the settings-changed flag UpdatePending ----
    double* SettingValue(int32_t k) override { return &PendingSettings.At(k); }
    double* SettingTarget(int32_t k) override { return &ActiveSettings.At(k); }
    YEventT<YEventArgs>* SettingEvent(int32_t k) override { return &m_Events[k]; }
    YEventT<YEventArgs>& SettingsChangedEvent() override { return m_Events[kParameterGroupEvent]; }
    void MarkSettingsChanged() override { UpdatePending = true; }
    void CopyValuesToTargets() override { ActiveSettings = PendingSettings; }

    // The stage-time grid of a mode for one beat of b seconds (Off: T itself).
    static double SnapStageTime(double seconds, int32_t mode, double beat);
    // The tremolo cycles per second of a sync index at a tempo.
    static double SyncedTremoloRate(int32_t index, double bpm);
    // Stored names of the two sync settings (a tremolo-rate name ending in T is a triplet).
    static const char* const kTempoSyncNames[kTempoSyncCount];
    static const char* const kStageSyncNames[kStageSyncCount];
    static const char* TempoSyncName(int32_t index) { return kTempoSyncNames[index]; }
    static const char* StageSyncName(int32_t mode) { return kStageSyncNames[mode]; }

    // Writes the parameter part of voice (boundaries, tremolo switch, fade-out step) and the
    // whole curve into envelope from settings. Reuses the envelope's point records where it has
    // them; takes no lock (callers hold Lock).
    void BuildStageCurve(YADSRVoice& voice, YEnvelope& envelope, const Settings& settings);

    Settings ActiveSettings;
    Settings PendingSettings;
    YADSRVoice TemplateVoice;
    double SampleRate = 0.0;
    double Tempo = 120.0;
    int32_t TempoSync = 0;
    YEnvelope TemplateCurve;
    bool CustomShape = false;
    YEnvelope EnvelopeAttack;
    YEnvelope EnvelopeRelease;
    bool ImmediateRelease = true;
    bool TremoloInDecayStage = false;
    bool TremoloInReleaseStage = false;
    bool TremoloRandomPhase = false;
    bool TremoloBySustain = false;
    int32_t ADSRTempoSync = kSyncOff;
    bool UpdatePending = false;

    YSignalGenerator* GetTremoloShape() const { return m_TremoloShape.get(); }
    // Makes the tremolo shape when there is none (set-up, store and load).
    YSignalGenerator& TremoloShape();

    // Resets the drawn curves to their defaults: attack (0, 0) (0.5, 1) (1, 0.5), release
    // (0, 1) (1, 0).
    void ResetDrawnCurves();

private:
    // Update's work, for a caller that holds Lock.
    void UpdateLocked();
    // The value of setting k of a modulated voice: ActiveSettings' value moved by the
    // parameter's modulation, or unchanged when its modulation is not in use.
    double Modulated(int32_t k, YModulationVoice* context) const;
    bool ModulationInUse(int32_t k) const;
    // Builds the voice's own curve from its Settings into its prepared storage. False (nothing
    // changed) when the voice has no storage or another thread holds Lock.
    bool BuildVoiceCurve(YADSRVoice& voice);
    void QueueTempoChanged();
    double Wave(double phase) const;
    void StandardCurve(YADSRVoice& voice, YEnvelope& envelope, const Settings& settings, double beat);
    void CustomCurve(YADSRVoice& voice, YEnvelope& envelope, YEnvelope& releaseCopy, const Settings& settings,
                     double beat);

    std::unique_ptr<YSignalGenerator> m_TremoloShape;
    YLockable* m_Lock = nullptr;
    std::array<YParameterDouble*, YADSRSettings::kCount> m_Parameters{};
    bool m_HasParameters = false;
    YEnvelope m_ReleaseCopy;  // the template's working copy of the drawn release
    YGeneratorPresetStore* m_PresetStore = nullptr;
    YEventQueue* m_EventQueue = nullptr;
    YEventT<YEventArgs> m_Events[kEventCount];
};
