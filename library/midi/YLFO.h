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
// Process is the per-block run: one value per block piece from the kind in force, written into every
// target through its range mode. The analysis cores (the follower core, later the pitch tracker and
// the detector's channel records) are made by PrepareAnalysis and SetMode on the set-up or editor
// thread, never by the run: a run that finds no core analyses nothing.
//
// Left to the processing that follows: the envelope, randomizer and pitch kinds' own computations
// (they run as the shape until then). The settings store is YModulatorStore. The editor-side
// members (meter displays, feeds, graph objects) come with the editor.
//
// Threads: construction, Initialize, ResetSettings and RegisterParameters on the host main thread while the
// instance builds its parameters. Process on the host audio thread inside the instance's block lock;
// it takes the target lock (waiting) around the target writes and allocates nothing.
// PrepareAnalysis and SetMode on the set-up or editor thread. OnEnabledChanged runs on the thread that changes "Enabled" (host
// automation on the audio thread, the editor on the GUI thread); it takes the target lock, waiting,
// and allocates nothing. ProcessNote on the host audio thread under the instance's MIDI lock.
#pragma once

#include "dsp/generator/YGeneratorShapeParameters.h"
#include "dsp/generator/YSignalGenerator.h"
#include "midi/YMIDITrigger.h"
#include "midi/YModulatorParameterSets.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YTempoSync.h"

#include <cstdint>
#include <memory>

class YDataTreeNode;
class YFollowerCore;
class YLockable;
class YParameterAutomationList;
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
    // analyses with (the follower core for the follower, envelope and pitch kinds on an instance
    // with audio input) and sets it up for the instance's rate and channel count.
    void PrepareAnalysis();
    // Editor or set-up thread: switches the kind, making its analysis core first.
    void SetMode(YLFOMode mode);
    YFollowerCore* GetFollowerCore() const;

    // ---- follower kind ----------------------------------------------------------------------------
    // The block's value from the level the previous block left; then the detector runs over a
    // samples and the new level is mapped through the level window.
    double RunFollower(double s, float** src, int32_t a, int32_t channelCount);
    // The level v mapped from LevelMin..LevelMax (at least 1 dB wide) to 0..1 by FollowerMode.
    double MapFollowerLevel(double v) const;
    // Runs the detector chain over a samples; leaves the last detected level in m_FollowerLevel and
    // returns the last chunk of detected levels (null in signal mode or without samples).
    const float* RunDetector(float** src, int32_t a, int32_t channelCount, bool signalMode, double bandPassMin,
                             double bandPassMax, double bandPassQ, bool maximize);
    // Blends the pitch detector and the transient detector into the power signal p in place; true
    // when the transient path ran.
    bool ApplyPitchAndTransient(float* p, int32_t n);
    // The pitch value in 0..1 for the blend (the previous value while nothing is detected).
    double DetectPitch(const float* p, int32_t n);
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
    bool m_RestoreWhenDisabled = false;
    double m_Phase = 1.0;
    double m_FollowerLevel = 0.0;
    double m_EnvelopeOutput = 0.0;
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
    // The kind's value for the block from the shape value s and a analysed samples of src; 0 for a
    // kind outside the list.
    double RunMode(double s, float** src, int32_t a, int32_t channelCount);
    void SetupCore(YFollowerCore& core) const;
    // Writes l into every enabled target (perTarget: value i mod 64 of the list instead).
    void WriteTargets(double l, const double* perTarget);

    YModulatorOwner& m_ModulatorOwner;
    std::unique_ptr<YParameterRangeRecord[]> m_RangeRecords;
};
