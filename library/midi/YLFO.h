// A modulator of an instance: one object that holds the settings of all five kinds (oscillator
// shape, level follower, triggered envelope, randomizer, pitch follower), of which Mode is in
// force; switching the kind keeps the others' settings. It drives a list of targets (parameter
// links of its instance) as a parameter controller does, and it is a MIDI processor (its note
// restart settings) that the instance hands every note.
//
// Its parameters are registered without an owner (ResetSettings gives their ids, ranges, defaults and
// help texts) and published to the instance's automation list by RegisterParameters; the
// modulator's own store saves them.
//
// Process is the per-block run: one value per block piece from the kind in force (a table of kind
// runs), written into every target through its range mode. The kinds' own state and computation
// live in small classes the modulator owns: the follower core, the envelope voice
// (YModulatorEnvelope), the randomizer (YModulatorRandomizer) and the pitch tracker
// (YModulatorPitch). What allocates (the follower core, the pitch tracker, the envelope voice's
// storage) is made by Setup, SetMode and ProcessUpdate on the set-up or editor thread, never by
// the run: a run that finds no core or tracker analyses nothing. Times run at the instance's
// processing rate (the host rate times the oversampling factor), as the block pieces count.
//
// The editor's time graphs and shape view are reached through hooks only (AttachGraphs, the shape
// generator's settings-changed event).
// The settings store is YModulatorStore.
//
// Threads: construction, Initialize, ResetSettings and RegisterParameters on the host main thread while the
// instance builds its parameters. Setup on the set-up thread with the instance's locks held.
// Process on the host audio thread inside the instance's block lock; it takes the target lock
// (waiting) around the target writes and allocates nothing. PrepareAnalysis, SetMode,
// ProcessUpdate and AttachGraphs on the set-up or editor thread: they make what they need outside
// every lock and hand it over under the block lock. OnEnabledChanged runs on the thread that changes "Enabled" (host
// automation on the audio thread, the editor on the GUI thread); it takes the target lock, waiting,
// and allocates nothing. ProcessNote on the host audio thread under the instance's MIDI lock.
#pragma once

#include "dsp/generator/YGeneratorShapeParameters.h"
#include "dsp/generator/YSignalGenerator.h"
#include "midi/YMIDITrigger.h"
#include "midi/YModulatorEnvelope.h"
#include "midi/YModulatorParameterSets.h"
#include "midi/YModulatorPitch.h"
#include "midi/YModulatorRandomizer.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YTempoSync.h"

#include <cstdint>
#include <memory>

class YDataTreeNode;
class YFollowerCore;
class YLockable;
class YModulatorGraph;
class YParameterAutomationList;
class YPitchTracker;
struct YStoreContext;
struct YParameterRangeRecord;

// The kind in force.
enum class YLFOMode : int32_t
{
    Shape = 0,
    Follower = 1,
    Envelope = 2,
    Randomizer = 3,
    Pitch = 4,
};

// A channel list that modulators may analyse instead of the input (audio sent back by the
// instance's chain): its channels and how many samples wait in them since the last reader.
struct YModulatorFeedbackChannel
{
    float* const* m_Channels = nullptr;
    int32_t m_ChannelCount = 0;
    int32_t m_Pending = 0;
    int32_t m_Consumed = 0;
};

// What a modulator needs of its instance beyond the parameter links.
class YModulatorOwner : public YMultiParameterHost
{
public:
    // The phase-sync groups modulators may join (1-based in the modulator, 0 = none).
    static constexpr int32_t kPhaseSyncGroups = 4;

    // Audio thread: the host transport of the block as tempo sync reads it.
    virtual YTempoSync::Transport GetModulatorTransport() const { return {}; }
    // Audio thread: joins phase-sync group `index` (0-based, below kPhaseSyncGroups) with the
    // modulator's phase and increment for a piece of n samples; the group may replace both.
    virtual void JoinPhaseGroup(int32_t /*index*/, double& /*phase*/, double& /*increment*/, int32_t /*n*/) {}
    // Where the side-chain channels start in the block's channel array.
    virtual int32_t GetSideChainChannelOffset() const { return 0; }
    // Feedback channel `index` (0-based), or null when the instance has none at that index (an
    // instance without feedback channels has none at all).
    virtual YModulatorFeedbackChannel* GetFeedbackChannel(int32_t /*index*/) { return nullptr; }
    // Channels of the instance's channel mode (what the analysis cores are sized for).
    virtual int32_t GetAnalysedChannelCount() const { return 1; }
    // The lock the editor's time graphs guard their histories with (null: none).
    virtual YLockable* GetGraphLock() { return nullptr; }

    // 0 no audio input, 1 a main input, 2 a main input and a side-chain.
    virtual int32_t GetInputKind() const = 0;
    // Whether the instance has an arpeggiator (modulators then store "ArpReset") and whether its
    // class lets modulators analyse a feedback channel (they then store "FeedbackChannel").
    virtual bool HasArpeggiator() const { return false; }
    virtual bool HasFeedbackOption() const { return false; }
    // Recomputes whether some modulator is enabled and has a target (the instance's
    // modulators-active flag).
    virtual void UpdateModulatorsActive() = 0;
    // The instance's parameter-replacement log around a target load: cleared before, written
    // after.
    virtual void ClearReplacementLog() {}
    virtual void WriteReplacementLog() {}

protected:
    ~YModulatorOwner() = default;
};

class YLFO final : public YParameterController, public YMIDITrigger
{
public:
    static constexpr int32_t kPitchDetectionModeTag = 160500;

    explicit YLFO(YModulatorOwner& owner);
    ~YLFO() override;

    YModulatorOwner& GetModulatorOwner() const { return m_ModulatorOwner; }

    // Binds the shape and envelope parameter sets to the generator and the envelope.
    void Initialize(const YGeneratorAutomationOptions& options);
    // Every parameter's id, help text, range and default, and the options' reset values; every
    // target removed.
    //
    // Named apart from the MIDI processor's Reset (pedals and note counts), which the instance's
    // set-up runs on every MIDI child: a set-up must not wipe the modulator's settings and targets.
    void ResetSettings();
    // Lists the parameters for host automation under "Modulators - Mod <index + 1>" and its
    // kind groups, each with its version tag.
    void RegisterParameters(YParameterAutomationList& list);

    // ---- range parameters of the first eight targets ------------------------------------------
    // Creates the records while ParameterRangesEnabled or the process-wide "ACM" option is on,
    // deletes them otherwise; true when something changed.
    bool CreateRangeParameters();
    YParameterRangeRecord* GetRangeRecords() const { return m_RangeRecords.get(); }

    // ---- stored settings (YModulatorStore) ------------------------------------------------------
    // The thread that stores or restores the instance. Store: the settings node "LFO<k>" (every
    // kind's block, the shape, the tempo sync). StoreParameters: the same node's "Enabled" and
    // target list, the instance's second pass.
    void Store(const YStoreContext& context);
    void StoreParameters(const YStoreContext& context);

    // ---- presets of the target list ----------------------------------------------------------
    // Loads the targets from a preset node under the instance's block lock. Never throws: a
    // failure is logged and the answer is still true.
    bool LoadPreset(YDataTreeNode& preset);
    // The target list alone as "Parameter" sub-items (each link with its value backup), in list
    // order; loading replaces the whole list under the target lock.
    void StoreLinks(const YStoreContext& context);

    // ---- MIDI ----------------------------------------------------------------------------------
    // A note passed the restart settings: while enabled, the phase restarts at their Phase.
    void Trigger() override;
    // Every note the instance receives: the restart settings, then the randomizer's note mode and
    // the envelope's note actions (MIDI trigger source).
    void ProcessNote(YMIDINoteEvent& event) override;

    // ---- "Enabled" -------------------------------------------------------------------------------
    // The handler of the switch's value-changed event: the owner's active flag, then (with
    // RestoreWhenDisabled) the targets' values saved when switched on and put back when off.
    void OnEnabledChanged(const YEventValue& args);
    bool IsEnabledOn() const { return m_Enabled.Get(); }

    // Mode that runs: an instance without audio input runs the follower and pitch kinds as the
    // shape.
    YLFOMode GetEffectiveMode() const;

    // ---- per-block run ---------------------------------------------------------------------------
    // The longest channel list the run analyses (the local pointer array lives on the stack).
    static constexpr int32_t kMaxAnalysedChannels = 64;
    // Distinct per-target outputs (randomizer with different values per target).
    static constexpr int32_t kPerTargetValues = 64;

    // Host audio thread, once per block piece (and once at set-up with no channels and 0 samples):
    // computes the block's value and writes the targets. channels may be null when sampleCount is 0.
    void Process(float** channels, int32_t sampleCount, int32_t channelCount);
    // The shape table read at position pos (0..1; 1 reads entry 0) with linear interpolation.
    double ReadShape(double pos) const;
    // Set-up or editor thread, never while the run may use the core: makes what the kind in force
    // analyses with (the follower core for the follower, envelope and pitch kinds, the pitch
    // tracker for the follower and pitch kinds, on an instance with audio input) and sets it up
    // for the instance's processing rate and channel count.
    void PrepareAnalysis();
    // Editor or set-up thread: switches the kind, making its analysis core and tracker first.
    void SetMode(YLFOMode mode);
    YFollowerCore* GetFollowerCore() const;

    // ---- set-up and editor side ----------------------------------------------------------------------
    // Set-up thread, the instance's locks held: the generator and the ADSR lock the block lock;
    // phase 1 and zero outputs; the analysis made or re-made for the rate; the graphs prepared;
    // the envelope voice reset (a pressed Trigger does not fire); the randomizer's clock and seeds.
    void Setup();
    // Editor thread, periodically while the editor is open: the graphs' active state, the shape
    // view's change event (one pending call at most), and the analysis re-made where a setting
    // outgrew what set-up prepared (a longer hold or delay, another frame size or overlap).
    void ProcessUpdate();
    // Editor thread: the time graphs the run feeds (null: none); handed over under the block lock.
    void AttachGraphs(YModulatorGraph* follower, YModulatorGraph* envelope);
    // Whether the analysis must be re-made for the current settings (what ProcessUpdate checks).
    bool AnalysisOutgrown() const;
    // The kinds' settings as their classes take them, read from the parameters.
    YModulatorPitch::Settings GetPitchSettings() const;
    YModulatorRandomizer::Settings GetRandomizerSettings() const;
    YModulatorEnvelope::NoteFilter GetEnvelopeNoteFilter() const;
    YModulatorEnvelope& GetEnvelopeKind() { return m_EnvelopeKind; }
    YModulatorPitch& GetPitchKind() { return m_PitchKind; }
    YModulatorRandomizer& GetRandomizerKind() { return m_RandomKind; }

    // ---- follower kind ----------------------------------------------------------------------------
    // The block's value from the level the previous block left; then the detector runs over a
    // samples and the new level is mapped through the level window.
    double RunFollower(double s, float** src, int32_t a, int32_t channelCount);
    // The level v mapped from LevelMin..LevelMax (at least 1 dB wide) to 0..1 by FollowerMode.
    double MapFollowerLevel(double v) const;
    // Receives each chunk of detected levels as the detector run makes them.
    using LevelSink = void (YLFO::*)(float* levels, int32_t n);
    // Runs the detector chain over a samples; leaves the last detected level in m_FollowerLevel,
    // hands every chunk of detected levels to sink (when given), and returns the last chunk (null
    // in signal mode or without samples).
    const float* RunDetector(float** src, int32_t a, int32_t channelCount, bool signalMode, double bandPassMin,
                             double bandPassMax, double bandPassQ, bool maximize, LevelSink sink = nullptr);
    // Blends the pitch detector (on n samples of pitchSource, the first analysed channel; may be
    // null) and the transient detector into the power signal p in place; true when the transient
    // path ran.
    bool ApplyPitchAndTransient(float* p, int32_t n, const float* pitchSource);
    // The pitch of n samples of x mapped to 0..1 (linear) or -1..1, the previous value while
    // nothing is detected.
    double DetectPitch(const float* x, int32_t n, bool linear);
    // Gives the core the detector settings of the kind in force.
    void UpdateDetector();

    YParameterSwitch m_Enabled;
    bool m_PreviousEnabled = false;
    YSignalGenerator m_Generator;
    YGeneratorShapeParameters m_ShapeParameters;
    YParameterFrequency m_Frequency;
    YParameterSwitch m_SideChain;
    int32_t m_FeedbackChannel = 0;  // 1-based into the instance's feedback channels; 0 off
    YLFOMode m_Mode = YLFOMode::Shape;
    YLFOFollowerParameters m_Follower;
    YLFOEnvelopeParameters m_Envelope;
    YLFORandomParameters m_Random;
    YLFOPitchParameters m_Pitch;
    YParameterPercent m_PitchModulation;
    YParameterPercent m_TransientModulation;
    int32_t m_TransientMode = 0;
    std::unique_ptr<YFollowerCore> m_FollowerCore;
    YModulatorEnvelope m_EnvelopeKind{m_Envelope.m_ADSR};
    YModulatorPitch m_PitchKind;
    YModulatorRandomizer m_RandomKind;
    bool m_RestoreWhenDisabled = false;
    double m_Phase = 1.0;
    double m_FollowerLevel = 0.0;
    int32_t m_PhaseSyncGroup = 0;
    YTempoSync m_TempoSync;
    double m_PhaseIncrement = 0.0;
    YParameterSwitch m_MIDIReset;
    bool m_PreviousMIDIReset = false;
    bool m_ArpReset = false;
    int32_t m_Index = 0;
    int32_t m_VersionBase = 0;
    bool m_FollowerDirty = false;
    bool m_EnvelopeDirty = false;

private:
    void OnFollowerTimingChanged(const YEventValue&) { m_FollowerDirty = true; }
    void OnEnvelopeTimingChanged(const YEventValue&) { m_EnvelopeDirty = true; }
    void ResetFollower(int32_t inputKind);
    void ResetEnvelope(int32_t inputKind);
    void ResetRandomizer();
    void ResetPitch();
    YLockable& GetBlockLock();
    // The analysed channels of a block (side-chain or a feedback channel instead of the input);
    // returns the analysed sample count and points src at the channels.
    int32_t ChooseAnalysedChannels(float** channels, int32_t sampleCount, int32_t channelCount, float** local,
                                   float**& src);
    // One block as the kinds see it: the shape value s, a analysed samples of src over
    // channelCount channels, the block's n samples, and the per-target values a kind may fill.
    struct Block
    {
        double s;
        float** src;
        int32_t a, n, channelCount;
        double* perTarget;
        const YTempoSync::Transport* transport;
    };
    using KindRun = double (YLFO::*)(const Block& block);
    static const KindRun kKindRuns[];
    // The kind's value for the block; 0 for a kind outside the list.
    double RunMode(const Block& block);
    double RunShape(const Block& block) { return block.s; }
    double RunFollowerKind(const Block& block);
    double RunEnvelope(const Block& block);
    double RunRandomizer(const Block& block);
    double RunPitch(const Block& block);
    // A kind's own signal t mapped through the shape window or to -1..1, then blended with the
    // oscillator value s by the kind's LFO modulation.
    double ProjectAndBlend(double v, double s, bool project, const YModulatorWindow& window, double modulation) const;
    void SetupCore(YFollowerCore& core) const;
    // What the kind in force needs made, per the instance's input.
    bool NeedsFollowerCore(YLFOMode mode) const;
    bool NeedsPitchTracker(YLFOMode mode) const;
    int32_t PitchFrameSize() const;
    double PitchOverlap() const;
    double HoldRoom() const;
    // Whether mode needs a core or tracker that is missing or was made for other settings.
    bool CoreOutgrown(YLFOMode mode) const;
    bool TrackerOutgrown(YLFOMode mode) const;
    // Makes what mode needs and lacks (or outgrew) for the current settings; nothing when it fits.
    void MakeAnalysis(YLFOMode mode, std::unique_ptr<YFollowerCore>& core,
                      std::unique_ptr<YPitchTracker>& tracker) const;
    // Swaps the made parts in (the caller holds the block lock); the previous ones come back in
    // the arguments, to be freed after the lock.
    void InstallAnalysis(std::unique_ptr<YFollowerCore>& core, std::unique_ptr<YPitchTracker>& tracker);
    // The level sink of the envelope's detector run: the gate scan and the level feed per chunk.
    void ScanEnvelopeLevels(float* levels, int32_t n);
    // The follower's graph feeds for a analysed samples.
    void FeedFollowerGraph(double l, float** src, int32_t a);
    // Writes l into every enabled target (perTarget: value i mod 64 of the list instead).
    void WriteTargets(double l, const double* perTarget);

    YModulatorOwner& m_ModulatorOwner;
    std::unique_ptr<YParameterRangeRecord[]> m_RangeRecords;
    // The editor's graphs (not owned), set under the block lock.
    YModulatorGraph* m_FollowerGraph = nullptr;
    YModulatorGraph* m_EnvelopeGraph = nullptr;
};
