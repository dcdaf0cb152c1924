// The plug-in instance: the base class of the product, of the modular engine and of every
// processor module. It runs the common audio road around the instance's own processing
// (ProcessBasicPlugin):
//
//   ProcessAudio_Gate      sleep on silence, the processing lock tried without waiting
//                          (pass-through or silence when busy), outputs clamped to ±100000
//   ProcessAudioPath       transport, bypass and its crossfade, surplus channels, auto gain,
//                          oversampling, output ceiling, safety limiter, latency-aligned dry
//                          lines
//   ProcessEventSplit      the channel-mode conversion, the block cut at queued MIDI events and
//                          automation ramp points, the conversion back and the audition of the
//                          difference
//   ProcessAudio           one piece: prepare (side outputs, block accumulators, modulation
//                          sources), pending parameter changes, ProcessBasicPlugin, finish
//
// The four built-in parameters ("Oversampling (normal)", "Oversampling (offline)", "HQ
// oversampling", "Bypass") are members; they are not in the parameter list (the host table and
// the options store reach them on their own).
//
// and its set-up (channels, oversampling factor, latency) under the instance's locks.
//
// Channel pointer arrays are grouped by bus: channel k of bus g is entry g × stride + k.
#pragma once

#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YAudioPluginEnvironment.h"
#include "plugin/YChannelHelpers.h"
#include "plugin/YChannelSelection.h"
#include "plugin/YPluginEditor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAutoGainControl;
class YDataTreeNode;
class YInstanceMIDIHook;
class YInstanceWorker;
class YParameterDouble;
class YParamLock;
class YPluginOversampler;
class YPluginModulationHost;
struct YStoreContext;
class YPluginSettingsSections;

// The argument of the instance's parameter-changed event.
struct YParameterChangedArgs : YEventArgs
{
    int64_t m_Row = 0;
    double m_Value = 0.0;
};

class YAudioPlugin : public YAudioPluginBase
{
public:
    // Oversampling factors by menu index ("1x" to "1024x").
    static constexpr int32_t kOversamplingIndexCount = 15;
    static constexpr int32_t kOversamplingFactors[kOversamplingIndexCount] = {1, 2, 3, 4, 5, 6, 7, 8,
                                                                               16, 32, 64, 128, 256, 512, 1024};
    static constexpr int32_t kChannelModeCount = 13;
    // Outputs are clamped to this magnitude after every processed block (a non-finite output
    // sample becomes 0).
    static constexpr float kOutputClamp = 100000.0f;
    // The safety limiter's threshold: the single-precision value of -0.05 dBFS.
    static constexpr double kLimiterThreshold = 0.9942600727081299;
    // The silence threshold of sleep on silence.
    static constexpr float kSilenceThreshold = 1e-8f;
    // The sleep countdown's asleep marker.
    static constexpr int32_t kAsleepMarker = -100000000;
    // Side outputs cover at most this many channels unless a class changes the limit.
    static constexpr int32_t kDefaultSideOutputLimit = 8;
    // Channel modes (the "ChannelMode" option's menu).
    enum ChannelMode : int32_t
    {
        kModeLeftRight = 0,
        kModeLeft = 1,
        kModeRight = 2,
        kModeMono = 3,
        kModeStereo = 4,
        kModeMonoStereo = 5,
        kModeLeftRightNegated = 6,
        kModeLeftZeroRight = 7,
        kModeRightZeroLeft = 8,
        kModeMonoZeroStereo = 9,
        kModeStereoZeroMono = 10,
        kModeSurround = 11,
        kModeAmbisonics = 12,
    };

    explicit YAudioPlugin(const YAudioPluginDescriptor& descriptor);
    ~YAudioPlugin() override;

    // ---- life cycle ---------------------------------------------------------------------------
    // Registers parameters, sets the channels up and bounds the block size; returns the result
    // of UpdateMaxBlockSize.
    virtual int32_t Initialize();
    virtual void Uninitialize();
    // Attaches an inner instance to this (outer) one and initialises it; the inner's instance
    // events 0 and 2 (and 3 with forwardLatency) then run the outer's, and its event 1 rebuilds
    // the outer's parameter table.
    void AttachInner(YAudioPlugin* inner, bool forwardLatency);
    // Gives an inner instance reader/writer locks.
    static void AttachInnerLocks(YAudioPlugin* inner);
    void SetIdentity(const YString& identifier, const YString& group);

    // ---- the instance's own work (derived classes) ----------------------------------------------
    // Recomputes processing state from the parameters.
    virtual void ApplyParameterChanges() {}
    // Processes one piece in place of the outputs; inputs may be null.
    virtual void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count);
    // Latency and tail in processing samples (tail -1: none).
    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetTailLength() { return -1; }
    // The number of samples after which processing silence leaves the instance's state as it was
    // (a frame processor's frame grid): a sleeping instance skips blocks of silence, and on waking
    // it processes the skipped count modulo this period of silence, so that its grid stays where
    // continuous processing would have it whatever the host's block size. 1: no grid. Audio
    // thread, under the block lock.
    virtual int32_t GetProcessingPeriod() { return 1; }
    virtual void RegisterParameters();
    virtual void SetupChannels();
    // Hook after the base parameter set-up of Initialize.
    virtual void OnBaseParametersSetUp() {}
    // Resets the processing state (modules override and call ResetBasic first). Not named Reset:
    // that name is the MIDI processor's all-notes reset, which this must not replace.
    virtual void ResetProcessing() { ResetBasic(); }
    // Whether a latency update may run now (the modular engine overrides).
    virtual bool IsReadyForLatencyUpdate() { return true; }
    // Processing while bypassed: after the audio path of a one-channel mode, with the buffer of
    // the channel that passed the instance's processing by (flag 1). The multiband container
    // overrides it.
    virtual void ProcessBypassed(float* /*channel*/, int32_t /*count*/, int32_t /*flag*/) {}
    // Side outputs of an inner instance, handed to its outer after each piece.
    virtual void SendSideOutput(int32_t /*channels*/, int32_t /*count*/) {}
    // Receives side outputs (the outer instance's end of SendSideOutput, and the bypassed path).
    virtual void ForwardSidechainOutput(float** /*channels*/, int32_t /*count*/, int32_t /*channelCount*/) {}
    // Bus names for hosts: "In", "Sidechain", "In 1" ...
    virtual YString GetInputBusName(int32_t bus);
    virtual YString GetOutputBusName(int32_t bus);
    // Appends this instance to the list (containers add their inner instances too).
    virtual void CollectInstances(std::vector<YAudioPlugin*>& list) { list.push_back(this); }
    // Destroys the editor's controls (the editor classes override it).
    virtual void DestroyEditorContents() {}
    // Editor side, every timer tick while an editor is shown: the editor's displays and the
    // pending refresh and relayout requests.
    virtual void ProcessUpdate();
    // The editor's timer tick (editor thread): DeliverHostReports, then ProcessUpdate while an
    // active editor is shown.
    void UpdateEditorIfOpen();
    // The instance's worker thread: does the deferred work of the bits. The base does the latency
    // update (new latency buffers under the instance's locks; the report to the host is left
    // pending for the UI thread, DeliverHostReports); an override
    // does its own bits and hands the rest on. Waits for the instance's locks; may allocate.
    virtual void RunDeferredWork(uint32_t bits);
    // Host main: stops the worker (a running handler finishes first). Uninitialize does it; a class
    // that overrides RunDeferredWork does it first in its destructor.
    void StopDeferredWorker();
    // Whether an editor exists (the editor classes override it).
    virtual bool HasEditor() const { return m_Editor != nullptr; }

    // ---- the editor in a host's window (host GUI thread) ----------------------------------------
    // Makes the editor once (BuildEditor) and sizes it from the stored size; null when the
    // instance has none.
    YPluginEditor* CreateEditor();
    YPluginEditor* GetEditor() const { return m_Editor.get(); }
    // Sets the editor-active option; closing detaches the editor from the host's window (it stays
    // for the next open).
    void SetEditorOpen(bool open);
    bool IsEditorOpen() const;
    // Sizes the editor window from the stored size, scaled for its screen and kept inside the
    // work area; keepLarger keeps a larger current width or height. Nothing without an editor or
    // without a stored size (a side below 1).
    void UpdateEditorSize(bool keepLarger);
    // The editor size the settings store (unscaled units); the next RefreshEditor applies it.
    void SetStoredEditorSize(YPluginEditorSize size);
    YPluginEditorSize GetStoredEditorSize() const { return m_StoredEditorSize; }
    // After a restore: applies a newly stored size to the open editor.
    void RefreshEditor() override;
    // Requests that ProcessUpdate runs: refresh (bit 0), lay out again (bit 1, absorbs a refresh).
    void RequestEditorRefresh() { m_EditorRequests.fetch_or(0x01); }
    void RequestEditorRelayout() { m_EditorRequests.fetch_or(0x02); }
    // Called once per block before the channel-mode conversion.
    virtual void PreProcessBlock(float** inputs, float** outputs, int32_t count);
    // Sleep hooks: samples of tail to wait before sleeping, and whether sleeping is allowed now.
    virtual int32_t GetSleepTail() { return 0; }
    virtual bool CanSleep() { return true; }
    // The oversampler the instance uses when its factor is 2 or more (the DSP area's); null
    // leaves the factor at 1.
    virtual std::unique_ptr<YPluginOversampler> CreateOversampler();
    // The editor of the instance (its main control), made once by CreateEditor; null: no editor.
    virtual std::unique_ptr<YPluginEditor> BuildEditor() { return nullptr; }

    // ---- stored settings ----------------------------------------------------------------------
    // The entry through which the instance's store paths reach Store.
    virtual void StoreState(const YStoreContext& context) { Store(context); }
    // Stores into, or restores from, the context's node as an instance nested in another's
    // settings: a restore holds this instance's inline, processing and block locks (waiting), so
    // that none of its blocks runs meanwhile. The flags of the node's tree root are kept.
    void StoreNested(const YStoreContext& context);

    // ---- set-up and latency -------------------------------------------------------------------
    virtual void Setup();
    virtual void Setup_Locked();
    void LockAndSetup() override;
    // Destroys the editor window's contents under the inline lock.
    void DestroyPluginWindow();
    virtual int32_t UpdateOversamplingFactor();
    virtual int32_t ClampChannelCount(int32_t count);
    virtual int32_t UpdateMaxBlockSize();
    virtual void CancelLatencyCheck() { m_LatencyCheckCountdown = -1; }
    virtual void UpdateSleepState();
    virtual void SetBypass(bool bypass);
    virtual double GetOutputCeiling();
    virtual void UpdateModulationBlockSize(int32_t count);

    void SetOversamplingFactor(int32_t factor);
    void SetupAndUpdateLatency();
    // Worker or audio thread: takes the new total latency (and, readyCheck set, its buffers); it
    // does not tell the host: the caller sets the host interface's latency pending.
    bool UpdateLatency(bool readyCheck, bool force);
    int32_t GetTotalLatency();
    // Stores the total latency as the instance's reported latency and returns it.
    int32_t StoreTotalLatency() { return m_ReportedLatency = GetTotalLatency(); }
    int32_t GetReportedLatency();
    int32_t GetTotalTailLength();
    // The name other parts use for the latency that reaches the host.
    int32_t GetHostLatency() { return GetReportedLatency(); }
    void SetupOversampler(bool setUp);
    void AllocateLatencyBuffers();
    // Hands this instance's set-up to a child instance; with runSetup, runs the child's Setup.
    void CopySetupTo(YAudioPlugin* child, bool runSetup);
    // The outer instance's latency re-check: at the next block (flag clear) or after 0.25 s.
    void OnLatencyChanged(bool delayed);

    // ---- work handed off the audio thread ------------------------------------------------------
    // What the host's audio thread finds and must not do itself: it asks the outermost instance's
    // worker thread (YInstanceWorker) for it with one of these bits.
    static constexpr uint32_t kDeferredChainRebuild = 0x01;  // a module was switched on or off
    static constexpr uint32_t kDeferredLatencyUpdate = 0x02; // the latency changed
    static constexpr uint32_t kDeferredCommands = 0x04;      // program changes for the editor's queue
    static constexpr uint32_t kDeferredReports = 0x08;       // a full queue refused entries
    static constexpr uint32_t kDeferredInstanceSetup = 0x10; // instances asked for their set-up
    // Any thread (on the host's audio thread it neither waits nor allocates): hands the work to
    // the outermost instance's worker. False when that instance has no worker (before its first
    // set-up, offline, or after Uninitialize): the caller then does the work itself.
    bool RequestDeferredWork(uint32_t bits);
    // Host main (and tests): returns once the outermost instance's worker has done everything
    // asked of it so far.
    void WaitForDeferredWork();
    // Host main: whether the outermost instance's worker has work asked for or running.
    bool IsDeferredWorkPending();
    // Not on the host's audio thread: takes a changed latency at once (the readiness check, new
    // latency buffers under the instance's locks, which it waits for, and the report to the host).
    void ApplyLatencyChange();
    // Host audio thread: the worker queues the program changes of this instance (and of every
    // instance inside the outermost) for the editor's thread.
    bool RequestCommandDelivery() override { return RequestDeferredWork(kDeferredCommands); }
    // Host audio thread: the worker logs what the full queue refused (ReportRefusedEntries).
    bool RequestRefusalReport() override { return RequestDeferredWork(kDeferredReports); }
    // Any thread: runs this instance's Setup (for a setting that resizes its buffers or frames)
    // and, when that changed its latency, its latency-changed event. On the host's audio thread,
    // where Setup would allocate and wait for locks, the outermost instance's worker does both
    // later, while the blocks run on with the old set-up; elsewhere, and without a worker, they
    // run at once.
    void RequestSetup();
    // Host main or editor thread (the editor's tick, the adapter's timer), never the audio thread:
    // hands to the host and the undo history what this instance and every instance inside it
    // left for this thread (the MIDI hook's values, YInstanceMIDIHook::DeliverReports; program
    // changes still in their ring), then logs what full queues refused (its host adapter's too)
    // and reports a latency change the worker or the audio thread left pending.
    // May wait for the table locks and the event lock, and allocate.
    void DeliverHostReports();

    // ---- the audio road -----------------------------------------------------------------------
    // The block entry of any instance; returns the frame count, 0 when the block was skipped.
    int32_t ProcessAudio_Gate(float** inputs, float** outputs, int32_t frames, const YTransportInfo* transport);
    // The name the modular engine uses for the gate.
    int32_t ProcessAudioGate(float** inputs, float** outputs, int32_t frames, const YTransportInfo* transport)
    {
        return ProcessAudio_Gate(inputs, outputs, frames, transport);
    }
    void ProcessAudioPath(float** inputs, float** outputs, int32_t count, const YTransportInfo* transport);
    void UpdateTransport(const YTransportInfo* transport);
    void ProcessBypass(float** inputs, float** outputs, int32_t count, bool useDryLines);
    bool TrackSilence(float** inputs, float** outputs, int32_t count);
    void WakeUp();
    void ProcessEventSplit(float** inputs, float** outputs, int32_t count);
    int32_t DispatchDueMIDIEvents(int32_t length, bool limitToRamps);
    void ProcessAudio(float** inputs, float** outputs, int32_t count);
    void ProcessAudio_Prepare(float** inputs, int32_t count);
    void ProcessAudio_Finish(int32_t count);

    // ---- reports of inner instances and the modulated entry (YAudioPluginModulated.cpp) ---------
    // An inner instance hands its outer its gain signal (linear, 1 = no reduction) or its level
    // detector's signal after a block; containers show them on meters. Audio thread; nothing by
    // default.
    virtual void ReportGainReduction(YAudioPlugin* /*reporter*/, float** /*channels*/, int32_t /*count*/,
                                     int32_t /*channelCount*/) {}
    virtual void ReportLevelDetector(YAudioPlugin* /*reporter*/, float** /*channels*/, int32_t /*count*/,
                                     int32_t /*channelCount*/) {}
    // Whether the instance reports to a gain-reduction or a level-detector meter.
    virtual bool HasGainReductionMeter() const { return false; }
    virtual bool HasLevelDetectorMeter() const { return false; }
    // The second process entry, for modules whose parameters are modulated per sample: values
    // holds their per-sample values; returns the frames written. Nothing by default.
    virtual int32_t ProcessModulated(int32_t a, int32_t b, int32_t c, const double* values, float** outputs,
                                     int32_t count, bool countUse);
    // ProcessModulated under the instance's locks, as the modular engine calls it (audio thread).
    // The processing lock is only tried: while the editor, a set-up or a state load holds it the
    // outputs are silenced and 0 returned, without waiting. With countUse the modulated-call
    // counter is raised while the call runs. A YException from the call gives 0.
    int32_t ProcessModulatedLocked(int32_t a, int32_t b, int32_t c, const double* values, float** outputs,
                                   int32_t count, bool countUse);
    // Modulated calls under way (see ProcessModulatedLocked).
    int32_t GetModulatedCallCount() const { return m_ModulatedCalls.load(); }
    // Runs when the instance takes a new name (a module renamed by its user); the slot that
    // hosts it marks itself renamed. Main thread.
    YEventOfValue& GetNameChangedEvent() { return m_NameChangedEvent; }
    void NotifyNameChanged()
    {
        YEventValue args;
        args.m_Sender = this;
        m_NameChangedEvent.ExecuteImmediately(args);
    }

    // The channel block helpers with which modules end their blocks (gain, balance, dry/wet,
    // width, and their per-sample modulated forms). Audio thread, like the blocks that call them.
    YChannelHelpers& GetChannelHelpers() { return m_ChannelHelpers; }

    // The outgoing MIDI path: the offset is made absolute by the piece offset and handed to the
    // host interface.
    void SendMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) override;

    // ---- MIDI handling added by the layers above (YAudioPluginMIDI.cpp) -------------------------
    // The instance owns the hook (set on the set-up thread, before blocks run); null: none.
    void SetMIDIHook(std::unique_ptr<YInstanceMIDIHook> hook);
    YInstanceMIDIHook* GetMIDIHook() const { return m_MIDIHook.get(); }
    // The MIDI operations: the hook routes played notes and the sustain pedal; notes, pressure,
    // bend and controllers reach it after the base handling.
    void ProcessNotePerform(YMIDINoteEvent& event, bool perform) override;
    void ProcessNote(YMIDINoteEvent& event) override;
    void ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed, double value) override;
    void ProcessAftertouch(YMIDINoteEvent& event) override;
    void ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value) override;
    bool ProcessMIDIController(int32_t sampleOffset, double time, int32_t channel, int8_t controller,
                               double value) override;
    void ResetBasic() override;
    // The instance's own pedal state alone, without forwarding (for a hook that routes the pedal).
    void ProcessSustainState(int32_t sampleOffset, double time, int32_t channel, bool pressed)
    {
        ProcessSustain(sampleOffset, time, channel, pressed);
    }

    // ---- built-in parameters ------------------------------------------------------------------
    // The setters below change the parameters' values and announce the change: a change of the
    // oversampling that is in effect runs SetupAndUpdateLatency.
    void SetOversamplingIndex(int32_t index);
    void SetOfflineOversamplingIndex(int32_t index);
    void SetHQOversampling(bool on) { m_HQOversampling.SetNormalized(on ? 1.0 : 0.0); }
    int32_t GetOversamplingIndex() const { return m_OversamplingNormal.Value().Get(); }
    int32_t GetOfflineOversamplingIndex() const { return m_OversamplingOffline.Value().Get(); }
    bool IsHQOversampling() const { return m_HQOversampling.Get(); }
    // The "Bypass" value as the audio path reads it.
    bool IsBypassed() const;
    int32_t GetOversamplingFactor() const { return m_OversamplingFactor; }
    YParameterMenu& GetOversamplingParameter() { return m_OversamplingNormal; }
    YParameterMenu& GetOfflineOversamplingParameter() { return m_OversamplingOffline; }
    YParameterSwitch& GetHQOversamplingParameter() { return m_HQOversampling; }
    YParameterSwitch& GetBypassParameter() { return m_Bypass; }

    // Options (stored with the instance's settings by the options code).
    void SetSmartBypass(bool on) { m_SmartBypass = on; }
    void SetLimiterEnabled(bool on) { m_LimiterOption = on; }
    void SetLatencyReporting(bool on) { m_LatencyReporting = on; }
    void SetSleepOnSilence(bool on) { m_SleepOnSilence = on; }
    // "AGC": the output loudness follows the input's; takes effect at the next set-up.
    void SetAutoGainEnabled(bool on) { m_AutoGainOption = on; }
    bool IsAutoGainActive() const { return m_AutoGainActive; }
    const YAutoGainControl* GetAutoGain() const { return m_AutoGain.get(); }
    // "AuditionDifference": the output becomes output minus input; lines at the next set-up.
    void SetAuditionDifference(bool on) { m_AuditionDifference = on; }
    // Surround selection ("SurroundChannelsEnable") and volumes ("SurroundVolume") of channel k
    // (below the maximum channel count, after SetupChannels); the selection counts at the next
    // set-up, the volumes at the next block.
    void SetSurroundChannelEnabled(int32_t channel, bool on);
    void SetSurroundVolume(int32_t channel, double volume);

    // ---- settings tree (YAudioPluginSettings.cpp) and options (YAudioPluginOptions.cpp) ---------
    static constexpr int32_t kSettingsVersion = 67328;
    static constexpr int32_t kControllerAliasCount = 16;
    // Writes the instance into the context's node, or restores it from the node.
    void Store(const YStoreContext& context) override;
    // After a restore through the store step of an initialised instance: set-up, values to the
    // host.
    virtual void OnSettingsRestored();
    // The options that travel with states but not with presets, and those of every tree.
    virtual void StoreGlobal(const YStoreContext& context);
    void StorePerTreeOptions(const YStoreContext& context);
    void StoreControllerAliases(const YStoreContext& context);
    // Joins the instance's phase group (group 0 with "SynchronizePhase"); see
    // YPluginGlobalOptions::JoinPhaseGroup. A follower's differing rate is written into the rate
    // parameter (in hertz) when one is given.
    bool SyncModulatorPhase(double& phase, double& rate, int32_t pieceLength, YParameterDouble* rateParameter);
    void SetSettingsSections(YPluginSettingsSections* sections) { m_SettingsSections = sections; }
    void SetParamLock(std::unique_ptr<YParamLock> lock);
    YParamLock* GetParamLock() const { return m_ParamLock.get(); }
    // What the modulation blocks of this instance's parameters read: its sources and the drift
    // settings. Parameters are given it when modulation is enabled for them.
    YPluginModulationHost& GetModulationHost() { return *m_ModulationHost; }
    // The environment record this instance reads (any thread, no lock): the default record from
    // the end of construction; an inner instance that shares its outer's objects takes the
    // outer's pointer when attached.
    const YAudioPluginEnvironment& GetEnvironment() const { return *m_Environment; }
    // The instance at the top of the chain of outer instances (this one without an outer).
    YAudioPlugin* GetOutermost();
    bool IsInner() const { return (m_ObjectFlagsA & 0x80) != 0; }
    // "Version" of the tree last restored (0 when it had none).
    int32_t GetRestoredVersion() const { return m_RestoredVersion; }
    // A modular engine inside another instance stores only its marker, parameters and options.
    void SetSubEngine(bool on) { m_SubEngine = on; }
    YChannelSelection& GetChannelSelection() { return m_ChannelSelection; }
    bool IsSmartBypass() const { return m_SmartBypass; }
    bool IsLimiterEnabled() const { return m_LimiterOption; }
    bool IsLatencyReporting() const { return m_LatencyReporting; }
    bool IsSleepOnSilence() const { return m_SleepOnSilence; }
    bool IsAutoGainEnabled() const { return m_AutoGainOption; }
    bool IsAuditionDifference() const { return m_AuditionDifference; }
    bool IsRandomizerCompensation() const { return m_RandomizerCompensation; }
    void SetRandomizerCompensation(bool on) { m_RandomizerCompensation = on; }
    bool IsParallelization() const { return m_Parallelization; }
    void SetParallelization(bool on) { m_Parallelization = on; }
    // Controller aliases 1 to 16 and their flags.
    int32_t GetControllerAlias(int32_t number) const { return m_ControllerAliases[number - 1]; }
    void SetControllerAlias(int32_t number, int32_t controller) { m_ControllerAliases[number - 1] = controller; }
    bool GetAliasFlag(int32_t number) const { return m_AliasFlags[number - 1] != 0; }
    void SetAliasFlag(int32_t number, bool on) { m_AliasFlags[number - 1] = on ? 1 : 0; }

    // ---- editor edits and the parameter menu (YAudioPluginParameterMenu.cpp) --------------------
    // Editor thread: the editor changed a row's parameter to a normalized value. With a host
    // interface and host automation not muted, a change of 1e-8 or more from the row's last sent
    // value is sent to the host (host-visible rows only) and recorded for undo with the old value;
    // the parameter-changed event runs in every case.
    virtual void SetParameter(int32_t row, double value);
    // Runs the parameter-changed event at once with the row and the value.
    void OnParameterChanged(int32_t row, double value) override;
    // "Default value", then "Help" unless the row's parameter has no help text.
    void GetParameterMenuItems(int32_t row, std::vector<YParameterMenuItem>& items) override;
    // Editor thread (or the host's menu): "Default value" resets the row's parameter and every
    // parameter of its ring of linked parameters (each once) and sends them as edits; "Help"
    // shows the parameter's help text behind the help tag-set header (ShowParameterHelp).
    void ExecuteParameterMenuItem(int32_t row, int32_t tag, int32_t flags) override;
    // Shows the collected parameter replacement log when asked and an editor is there
    // (ShowParameterReplacementLog), then empties it. A preset load asks to show it; a host-state
    // restore only empties it.
    void WriteParameterReplacementLog(bool show);
    // The markup that every help text is shown behind.
    static YString GetHelpTagSetHeader();
    // The editor's side of the two texts above (the editor classes override them; without an
    // editor nothing is shown and nothing waits). True when shown.
    virtual bool ShowParameterHelp(const YString& /*markup*/) { return false; }
    virtual bool ShowParameterReplacementLog(const YString& /*text*/) { return false; }
    // Run by OnParameterChanged (args: row, normalized value). Editor thread.
    YEventT<YParameterChangedArgs> m_ParameterChangedEvent;

    // ---- configuration files (YPluginConfiguration.cpp) ----------------------------------------
    // "YPluginConfiguration.xml" of the user's application-data folder into the tree; a missing,
    // locked or empty file gives an empty "Configuration" root, a file in no readable form an
    // empty tree. Host main thread.
    static void LoadPluginConfigurationFile(YDataTreeNode& tree);
    // Reads the process-wide switches (YPluginConfiguration) unless a construction before did.
    static void LoadPluginConfiguration();
    // The product's "GlobalConfiguration.xml" (the editor layout "GUI", and whatever else the
    // file holds), read the same way. Editor thread.
    void LoadGlobalConfiguration(YDataTreeNode& tree) const;
    // Writes the tree back as "GlobalConfiguration.xml" (root "Configuration", without its
    // "BandPluginDefaultSettings" children), compressed YBX unless the framework writes text;
    // the file's errors pass. Editor thread.
    void SaveGlobalConfiguration(YDataTreeNode& tree) const;
    YString GetGlobalConfigurationPath() const;

    // ---- configuration bytes read by the adapters and the engine --------------------------------
    uint8_t GetConfigurationByte(int32_t i) const { return m_ConfigurationBytes[i]; }
    void SetConfigurationByte(int32_t i, uint8_t value) { m_ConfigurationBytes[i] = value; }
    uint8_t GetOptionByte(int32_t i) const { return m_OptionBytes[i]; }
    void SetOptionByte(int32_t i, uint8_t value) { m_OptionBytes[i] = value; }
    uint8_t GetFeatureByte(int32_t i) const { return m_FeatureBytes[i]; }
    void SetFeatureByte(int32_t i, uint8_t value) { m_FeatureBytes[i] = value; }
    // Whether the instance takes MIDI input and sends MIDI output.
    // Whether the instance takes MIDI input or sends MIDI output (the host adapters announce
    // event buses for them).
    bool TakesMIDIInput() const { return (m_ConfigurationBytes[0] & kTakesMIDIInput) != 0; }
    bool SendsMIDIOutput() const { return (m_ConfigurationBytes[0] & kSendsMIDIOutput) != 0; }
    void SetTakesMIDIInput(bool on)
    {
        m_ConfigurationBytes[0] = uint8_t(on ? m_ConfigurationBytes[0] | kTakesMIDIInput : m_ConfigurationBytes[0] & ~kTakesMIDIInput);
    }
    // Whether the instance offers the oversampling parameters (clear: RegisterParameters hides
    // them from the host). Constructors set it.
    bool OffersOversampling() const { return (m_FeatureBytes[2] & kOffersOversampling) != 0; }
    void SetOversamplingOffered(bool on)
    {
        m_FeatureBytes[2] = uint8_t(on ? m_FeatureBytes[2] | kOffersOversampling : m_FeatureBytes[2] & ~kOffersOversampling);
    }

    // ---- side outputs (modules that feed them set a switch bit in their constructor) ------------
    static constexpr uint8_t kSideOutputA = 0x01;
    static constexpr uint8_t kSideOutputB = 0x02;
    // The bypassed path forwards the side outputs too.
    static constexpr uint8_t kSideOutputForward = 0x04;
    void SetSideOutputFlags(uint8_t flags) { m_SideOutputFlags = flags; }
    void SetSideOutputLimit(int32_t channels) { m_SideOutputLimit = channels; }
    // The side-output buffers of the current piece (min(limit, active channels) of them).
    float** GetSideOutputs() { return m_SideOutputPointers.data(); }
    int32_t GetSideOutputCount() const { return int32_t(m_SideOutputPointers.size()); }
    // Some module classes reset the block accumulators after every piece.
    void SetAccumulatorReset(bool on) { m_AccumulatorReset = on; }
    // The process-wide switch "PluginSleepOnSilence" (on by default).
    static void SetPluginSleepOnSilence(bool on);
    static bool GetPluginSleepOnSilence();

    // ---- channels and rates -------------------------------------------------------------------
    void SetSampleRate(double rate) { m_HostSampleRate = rate; }
    double GetSampleRate() const { return m_HostSampleRate; }
    void SetChannelCount(int32_t count) { m_ChannelCount = count; }
    int32_t GetChannelCount() const { return m_ChannelCount; }
    int32_t GetProcessingChannelCount() const { return m_ProcessingChannelCount; }
    int32_t GetMaximumChannelCount() const { return m_MaximumChannelCount; }
    int32_t GetMinimumChannelCount() const { return m_MinimumChannelCount; }
    void SetMinimumChannelCount(int32_t count) { m_MinimumChannelCount = count; }
    void SetMaximumChannelCount(int32_t count) { m_MaximumChannelCount = count; }
    void SetChannelMode(int32_t mode) { m_ChannelMode = mode; }
    int32_t GetChannelMode() const { return m_ChannelMode; }
    // Ambisonics order index 0 to 6 (4 to 64 channels), or 7 for the custom channel count.
    void SetAmbisonicOrder(int32_t index, int32_t customCount)
    {
        m_ChannelSelection.m_OrderIndex = index;
        m_ChannelSelection.m_CustomCount = customCount;
    }
    int32_t GetChannelModeInUse() const { return m_ChannelModeInUse; }
    int32_t GetChannelsProcessed() const { return m_ChannelsProcessed; }
    bool IsOffline() const { return (m_RunFlags & kOffline) != 0; }
    // Sets the offline bit; true when it changed.
    bool SetOffline(bool offline);
    void SetConfiguredMaxBlockSize(int32_t size) { m_ConfiguredMaxBlockSize = size; }
    int32_t GetEffectiveMaxBlockSize() const { return m_EffectiveMaxBlockSize; }
    int32_t GetConfiguredMaxBlockSize() const { return m_ConfiguredMaxBlockSize; }
    // Whether sleep on silence is in force (the result of UpdateSleepState).
    bool IsSleepEnabled() const { return (m_SleepAndCeilingFlags & kSleepEnabled) != 0; }
    int32_t GetMaxPieceLength() const { return m_MaxPieceLength; }
    int32_t GetModulationPieceLength() const { return m_ModulationPieceLength; }
    int32_t GetPieceOffset() const { return m_PieceOffset; }
    int32_t GetStoredLatency() const { return m_ReportedLatency; }
    int32_t GetLatencyCheckCountdown() const { return m_LatencyCheckCountdown; }
    YAudioPlugin* GetOuter() const { return m_Outer; }
    void SetHostAPIName(const YString* name) { m_HostAPIName = name; }
    // Sets the output ceiling (linear; the ceiling bit on), or switches it off with a negative.
    void SetOutputCeiling(double ceiling);
    // The processing state asks for ApplyParameterChanges before the next piece.
    void RequestParameterUpdate() { SetPendingUpdate(); }

protected:
    bool IsFreshSetup() const override { return m_JustSetUp; }
    // Containers lower the block limit to what their inner instances accept (UpdateMaxBlockSize
    // overrides, after the base operation).
    void SetEffectiveMaxBlockSize(int32_t size) { m_EffectiveMaxBlockSize = size < 1 ? 1 : size; }
    // Modulation sources that run ahead of the audio (audio-following LFOs, multiparameters, the
    // arpeggiator): whether one moves this block (pieces then stay within the modulation piece
    // length), and their work before each piece. The instance's MIDI hook runs its modulators
    // here; the modulation classes may override these.
    virtual bool UpdateModulationSources(int32_t count);
    virtual void ProcessModulationSources(float** inputs, int32_t count);
    // Empties the display taps into the analysers (the display classes override it), and the
    // editor's display refresh.
    virtual void FeedDisplayTaps() {}
    virtual void UpdateEditorDisplays() {}
    // The editor's own update (refresh) and relayout.
    virtual void UpdateEditorContents() {}
    virtual void RelayoutEditor() {}

    // Sleep and ceiling flags.
    static constexpr uint8_t kSleepAllowed = 0x04;
    static constexpr uint8_t kSleepEnabled = 0x08;
    static constexpr uint8_t kSleepWhenInner = 0x10;
    static constexpr uint8_t kCeilingSet = 0x20;
    static constexpr uint8_t kChooseOversamplingAtFirstSetup = 0x40;
    static constexpr uint8_t kOversamplingChosen = 0x80;
    // Run flags.
    static constexpr uint8_t kOffline = 0x01;
    static constexpr uint8_t kWokeFromSleep = 0x02;

    uint8_t m_SleepAndCeilingFlags = 0x0E;
    // Set-up flags: bit 3 while Setup runs Setup_Locked.
    static constexpr uint8_t kSetupRunning = 0x08;

private:
    // A delay line of the latency-aligned paths: a ring whose slot at the position holds the
    // sample from `length` samples ago.
    struct LatencyLine
    {
        std::vector<float> m_Ring;
        int32_t m_Position = 0;

        int32_t GetLength() const { return int32_t(m_Ring.size()); }
        // One sample in, the sample from `length` ago out.
        float Exchange(float x)
        {
            const float y = m_Ring[size_t(m_Position)];
            m_Ring[size_t(m_Position)] = x;
            if (++m_Position == GetLength()) m_Position = 0;
            return y;
        }
        // destination = source delayed; the two may be the same buffer.
        void Delay(const float* source, float* destination, int32_t count);
        // Feeds a block without reading it out.
        void Feed(const float* source, int32_t count);
    };
    struct LimiterChannel
    {
        double m_Power = 0.0;
        double m_Envelope = 0.0;
    };

    void OnOversamplingChanged();
    void OnOfflineOversamplingChanged();
    void OnOversamplingParameterChanged(const YEventValue&) { OnOversamplingChanged(); }
    void OnOfflineOversamplingParameterChanged(const YEventValue&) { OnOfflineOversamplingChanged(); }
    void OnLatencyChangedEvent(const YEventValue& args) { OnLatencyChanged(args.m_Value != 0); }
    void OnBlockSizeChangedEvent(const YEventValue&) { UpdateMaxBlockSize(); }
    // The outer's ends of an inner's forwarded events.
    void ForwardParametersCleared(const YEventValue& args) { m_Events[kEventParametersCleared].ExecuteImmediately(args); }
    void ForwardBlockSizeChanged(const YEventValue& args) { m_Events[kEventBlockSizeChanged].ExecuteImmediately(args); }
    void ForwardLatencyChanged(const YEventValue& args) { m_Events[kEventLatencyChanged].ExecuteImmediately(args); }
    void OnInnerParameterListChanged(const YEventValue& args);
    // Sets a menu's index through its value object and announces a change.
    static void SetMenuIndex(YParameterMenu& menu, int32_t index);
    // The channel-mode steps of the event split: conversion before the pieces (returns the
    // arrays the pieces use) and back after them.
    void ConvertChannelsIn(float** inputs, float** outputs, int32_t count, float* stereoScratch, float*** pieceInputs,
                           float*** pieceOutputs);
    void ConvertChannelsOut(float** inputs, float** outputs, float** pieceInputs, float** pieceOutputs, int32_t count);
    void AuditionDifference(float** originalInputs, float** outputs, int32_t count, float* scratch);
    void ResetAccumulators(int32_t count);
    // Sizes side-output buffers for pieces up to `frames` (grows only).
    void PrepareSideOutputs(int32_t channels, int32_t frames);
    bool IsSleepActive() const;
    // Output channels to clear or clamp: groups × channels, null entries skipped.
    void ZeroOutputs(float** outputs, int32_t groups, int32_t channels, int32_t frames);
    // The number of channel entries of a group that the arrays hold.
    int32_t ArrayChannels() const;
    void RunLimiter(float** outputs, int32_t count, int32_t channels);
    void ProcessOversampled(float** inputs, float** outputs, int32_t count);

    // Configuration.
    int32_t m_MinimumChannelCount = 1;
    int32_t m_MaximumChannelCount = 8;
    // Bits of the first configuration byte.
    static constexpr uint8_t kTakesMIDIInput = 0x02;
    static constexpr uint8_t kSendsMIDIOutput = 0x04;
    // Bit of the third feature byte.
    static constexpr uint8_t kOffersOversampling = 0x08;
    uint8_t m_ConfigurationBytes[4] = {0x08, 0x30, 0x30, 0x05};
    uint8_t m_OptionBytes[4] = {0x14, 0x1E, 0x28, 0x15};
    uint8_t m_FeatureBytes[4] = {0x78, 0x9D, 0x0B, 0x37};

    // Built-in parameters. "Bypass" keeps its value in m_BypassByte, which the audio path reads
    // through m_BypassValue.
    int32_t m_OversamplingFactor = 1;
    YParameterMenu m_OversamplingNormal;
    YParameterMenu m_OversamplingOffline;
    YParameterSwitch m_HQOversampling;
    YParameterSwitch m_Bypass;
    uint8_t m_BypassByte = 0;
    uint8_t* m_BypassValue = &m_BypassByte;

    // Options.
    bool m_SmartBypass = true;
    bool m_LimiterOption = false;
    bool m_LatencyReporting = true;
    bool m_SleepOnSilence = true;
    bool m_AutoGainOption = false;
    bool m_AutoGainActive = false;
    bool m_AuditionDifference = false;
    bool m_RandomizerCompensation = true;
    bool m_Parallelization = true;
    std::unique_ptr<YAutoGainControl> m_AutoGain;
    int32_t m_ControllerAliases[kControllerAliasCount] = {1, 2, 11, 135, 135, 135, 135, 135,
                                                          135, 135, 135, 135, 135, 135, 135, 135};
    uint8_t m_AliasFlags[kControllerAliasCount] = {};

    // Settings.
    YPluginSettingsSections* m_SettingsSections = nullptr;
    std::unique_ptr<YParamLock> m_ParamLock;
    std::unique_ptr<YPluginModulationHost> m_ModulationHost;
    YChannelHelpers m_ChannelHelpers{*this};
    const YAudioPluginEnvironment* m_Environment = &YAudioPluginEnvironment::Default;
    int32_t m_RestoredVersion = 0;
    bool m_SubEngine = false;

    // Channels and rates.
    YChannelSelection m_ChannelSelection;
    std::vector<uint8_t> m_ChannelEnabledWorking;
    const YString* m_HostAPIName = nullptr;
    YAudioPlugin* m_Outer = nullptr;
    std::vector<YAudioPlugin*> m_Inner;
    double m_HostSampleRate = 0.0;
    int32_t m_ChannelCount = 2;
    int32_t m_ProcessingChannelCount = 2;
    int32_t m_ChannelMode = 0;
    int32_t m_ChannelModeInUse = 0;
    int32_t m_ChannelsProcessed = 2;
    uint8_t m_RunFlags = 0;
    double m_OutputCeiling = -1.0;

    // Block sizes: configured and effective maximum, maximum piece and modulation piece length.
    int32_t m_ConfiguredMaxBlockSize = 1024;
    int32_t m_EffectiveMaxBlockSize = 1024;
    int32_t m_MaxPieceLength = 1024;
    int32_t m_ModulationPieceLength = 256;
    int32_t m_PieceOffset = 0;

    // Latency.
    std::vector<LatencyLine> m_SurplusLines;
    std::vector<LatencyLine> m_DryLines;
    // In processing samples: the passed-through channel of a one-channel mode (per group), the
    // unselected surround channels (output group × channel) and the audition of the difference
    // (group × channel).
    std::vector<LatencyLine> m_ChannelModeLines;
    std::vector<LatencyLine> m_SurroundLines;
    std::vector<LatencyLine> m_AuditionLines;
    int32_t m_ReportedLatency = 0;
    std::atomic<int32_t> m_LatencyCheckCountdown{-1};
    // Setup, then the latency-changed event when the latency moved (RequestSetup's work).
    void RunRequestedSetup();
    // Set by RequestSetup on the audio thread until the worker has run the set-up.
    std::atomic<bool> m_SetupAsked{false};
    // The outermost instance's worker thread, started by its first set-up on a thread that is not
    // the host's audio thread.
    std::unique_ptr<YInstanceWorker> m_Worker;
    uint8_t m_SetupFlags = 0;

    // Oversampling.
    std::unique_ptr<YPluginOversampler> m_Oversampler;
    int32_t m_OversamplerChannels = 0;
    std::vector<float*> m_HighRateInputs;
    std::vector<float*> m_HighRateOutputs;

    // Path state.
    int32_t m_CurrentBlockLength = 0;
    double m_PreviousMusicalPosition = -1.0;
    bool m_PreviousPlaying = false;
    bool m_BypassState = false;
    float m_CrossfadePosition = 1.0f;
    std::vector<float> m_InputCopy;
    std::vector<float*> m_InputCopyPointers;
    bool m_LimiterActive = false;
    double m_LimiterC0 = 1.0, m_LimiterC1 = 0.0, m_LimiterAttack = 0.0, m_LimiterRelease = 0.0,
           m_LimiterDecay = 0.0;
    std::vector<LimiterChannel> m_LimiterChannels;

    // Sleep. While asleep the skipped samples are counted; the wake-up catch-up processes silence
    // from the scratch below (made at set-up) in pieces of kCatchUpPiece.
    static constexpr int32_t kCatchUpPiece = 256;
    bool m_SleepChanged = false;
    int32_t m_SilenceCountdown = kAsleepMarker;
    bool m_TailWait = false;
    int64_t m_AsleepSamples = 0;
    std::vector<float> m_CatchUpScratch;
    std::vector<float*> m_CatchUpInputs;
    std::vector<float*> m_CatchUpOutputs;
    void CatchUpAfterSleep();
    void SizeCatchUpScratch();

    // Channel modes: the converted pointer arrays, the stereo input scratch, the surround
    // selection in use and the audition scratch (all sized at set-up; longer blocks borrow from
    // the scratch pool).
    std::vector<float*> m_ModeInputs;
    std::vector<float*> m_ModeOutputs;
    std::vector<float> m_StereoScratch;
    std::vector<float> m_AuditionScratch;
    int32_t m_SelectedChannels = 0;
    bool m_CompactSurround = false;

    // Pieces.
    bool m_JustSetUp = false;
    std::vector<float*> m_PieceInputs;
    std::vector<float*> m_PieceOutputs;

    // Side outputs and block accumulators.
    struct SideOutputBuffer
    {
        std::vector<float> m_Samples;  // capacity = size
        int32_t m_Filled = 0;
    };
    uint8_t m_SideOutputFlags = 0;
    int32_t m_SideOutputLimit = kDefaultSideOutputLimit;
    std::vector<SideOutputBuffer> m_SideOutputs;
    std::vector<float*> m_SideOutputPointers;
    bool m_AccumulatorReset = false;

    // Editor requests: bit 0 refresh, bit 1 relayout.
    std::atomic<uint8_t> m_EditorRequests{0};
    std::unique_ptr<YPluginEditor> m_Editor;
    YPluginEditorSize m_StoredEditorSize;
    bool m_EditorSizeRefresh = false;

    std::unique_ptr<YInstanceMIDIHook> m_MIDIHook;
    std::atomic<int32_t> m_ModulatedCalls{0};
    YEventOfValue m_NameChangedEvent;
};
