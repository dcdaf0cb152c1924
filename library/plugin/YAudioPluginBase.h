// The middle level of every plug-in instance: its MIDI processor, the transport copy, the
// channel configuration, the host-interface pointer, the bank of instance events, the queue of
// scheduled MIDI events and the pending automation ramps with their interpolation through a
// block.
//
// Instance events (handlers connected at construction; an inner instance forwards 0, 2 and, when
// asked, 3 to its outer instance, and its event 1 rebuilds the outer's parameter table):
//   0 the parameter set was cleared: ClearParameters, then ResetBasic, under both heap locks
//   1 the parameter list changed: RebuildParameterTable under both heap locks (not while
//     Initialize runs)
//   2 the block-size settings changed: UpdateMaxBlockSize
//   3 the latency changed: the latency re-check (value non-zero: after a quarter second)
//   4 SetupGUI, 5 OnInstanceEvent5, 6 LockAndSetup, 8 OnInstanceCommand(low byte, rest >> 8);
//   7 and 9 have no handler of their own.
#pragma once

#include "dsp/YMIDIProcessor.h"
#include "plugin/YParameterEdit.h"
#include "plugin/YPluginObject.h"
#include "plugin/YTransportInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAudioPluginInterface;
class YHostAutomationQueue;
class YHostParameterTable;
class YParameter;
class YParameterDouble;
class YParameterControl;
class YSharedBufferStore;
class YUndoEntry;
class YUndoHistory;
struct YParameterMenuItem;
struct YParameterTouchEvent;
struct YStoreContext;

// One queued MIDI message: its offset in samples from the start of the current piece and its
// four bytes.
struct YScheduledMIDIEvent
{
    int32_t m_Offset = 0;
    uint8_t m_Bytes[4] = {};
};

class YAudioPluginBase : public YPluginObject, public YMIDIProcessor
{
public:
    enum InstanceEvent : int32_t
    {
        kEventParametersCleared = 0,
        kEventParameterListChanged = 1,
        kEventBlockSizeChanged = 2,
        kEventLatencyChanged = 3,
        kEventSetupGUI = 4,
        kEventSetupDone = 6,
        kEventCommand = 8,
        kInstanceEventCount = 10,
    };

    // A queue that the audio road has not drained by this count is thrown away, not grown.
    static constexpr int32_t kMIDIQueueLimit = 1025;

    explicit YAudioPluginBase(const YAudioPluginDescriptor& descriptor);
    ~YAudioPluginBase() override;

    // The instance's creation name (the MIDI processor's own name is reached as such).
    using YPluginObject::GetName;

    // ---- instance events ------------------------------------------------------------------------
    YEventOfValue& GetInstanceEvent(int32_t index) { return m_Events[index]; }
    // Runs an instance event at once with this instance as sender; true when a handler ran.
    bool FireInstanceEvent(int32_t index, int64_t value = 0);

    // ---- what the events run (the instance classes override) ----------------------------------
    // Empties the host parameter table (the table itself belongs to the parameter-table code).
    virtual void ClearParameters() {}
    // Rebuilds the host parameter table; with notify, hosts are told.
    virtual void RebuildParameterTable(bool /*notify*/) {}
    // The base part of a reset.
    virtual void ResetBasic() {}
    // Refreshes the editor: every parameter's control.
    virtual void SetupGUI();
    virtual void OnInstanceEvent5() {}
    virtual void LockAndSetup() {}
    virtual void OnInstanceCommand(int32_t /*low*/, int32_t /*high*/) {}

    // ---- MIDI in ------------------------------------------------------------------------------
    // Queues one message (four bytes) at an offset in host samples for the coming block. Takes
    // no lock and allocates nothing: the queue's room is made at construction.
    void ScheduleMIDIEvent(int32_t offset, const uint8_t* message);
    int32_t GetScheduledMIDIEventCount() const { return m_MIDIQueueCount; }
    const YScheduledMIDIEvent& GetScheduledMIDIEvent(int32_t i) const { return m_MIDIQueue[i]; }
    void SetMIDIQueueOff(bool off) { m_MIDIQueueOff = off; }
    void SetMIDIThru(bool on) { m_MIDIThru = on; }

    // ---- host parameters and automation (YAudioPluginBaseAutomation.cpp) ------------------------
    // The table whose rows hosts address (owned by the instance class that fills it; null: none).
    void SetHostParameterTable(YHostParameterTable* table) { m_HostParameterTable = table; }
    YHostParameterTable* GetHostParameterTable() const { return m_HostParameterTable; }
    // Rows from this count up are absent for hosts.
    virtual int32_t GetHostParameterCount();
    // Above 0 while a store or restore runs or values go to the host: host automation of
    // ordinary parameters is dropped meanwhile.
    std::atomic<int32_t>& HostAutomationMute() { return m_HostAutomationMute; }
    // Host audio thread (a host adapter, ahead of the block): one automated point of a row at a
    // sample offset of the coming block, normalized 0..1. Never waits, never allocates: the point
    // goes into the instance's queue, made at construction, and the gate applies it at the start
    // of the instance's next block through SetParameterFromHost's steps. While a restore, a
    // set-up, the editor or a table rebuild holds a lock the gate needs, the points wait there and
    // arrive with the first block that gets the locks; false only when the queue is full.
    bool QueueHostAutomation(int32_t offset, int32_t row, double value);
    // Host audio thread, at the start of every host call that may queue points: points queued
    // before it that are still waiting apply at the start of the next block, not at their offset.
    void BeginHostAutomationBlock();
    // Records the edits the audio thread handed off (SetParameterEdited), then applies the queued
    // points. Called by the gate inside the instance's locks and by a host thread that holds the
    // processing and block locks (before a save or a restore); never waits.
    void ApplyQueuedHostAutomation();
    bool HasQueuedHostAutomation() const;
    YHostAutomationQueue& GetHostAutomationQueue() { return *m_HostAutomation; }
    // One automated change from the host at a sample offset of the coming block. Never waits
    // for the inline or processing lock: a change that finds either busy is dropped. (Host
    // adapters use QueueHostAutomation, which never drops.)
    void SetParameterFromHost(int32_t offset, int32_t row, double value);
    // Records a change as a pending, sample-accurate edit under the block lock (or applies it
    // at once at offset 0, without sample-accurate events, or while asleep).
    // Host main and editor threads wait for the block lock. The host audio thread (a thread marked
    // real-time) never waits and allocates nothing: it only tries the lock, and while another
    // thread holds it, or earlier edits still wait, the edit waits in a fixed hand-off ring that
    // the next block (or a save) records first, at the edit's offset in that block.
    void SetParameterEdited(int32_t offset, int32_t row, double value);
    // A MIDI-learn controller's value: 20 ms into a coming block while audio runs, else at once.
    // Any thread; on the host audio thread (where audio runs by definition) it never waits, as
    // SetParameterEdited.
    void SetParameterByController(int32_t row, double value);
    // Drops the row's pending edit. Host main and editor threads wait for the block lock; on the
    // host audio thread a busy lock hands the cancel to the next block, like an edit.
    void CancelParameterEdit(int32_t row);
    // Edits of the audio thread waiting for the block lock (tests and diagnostics).
    YHostAutomationQueue& GetDeferredEdits() { return *m_DeferredEdits; }
    // What the instance's fixed queues of the audio thread refused because they were full, each
    // since the instance was made: host automation points, edits handed to the next block,
    // program changes on their way to the editor. Any thread.
    struct RefusedEntries
    {
        int64_t m_HostAutomation = 0;
        int64_t m_HandedEdits = 0;
        int64_t m_ProgramChanges = 0;
    };
    RefusedEntries GetRefusedEntries() const;
    // Not on the host audio thread: logs what each queue refused since the last report, one line
    // per queue (YRefusalCount::Report); returns the number of new refusals. The instance's worker
    // runs it soon after a refusal on the audio thread; the editor's tick and the adapter's timer
    // run it too (YAudioPlugin::DeliverHostReports).
    int64_t ReportRefusedEntries();
    // A gesture of the editor on a row's control: begin, end or menu.
    void TouchAutomation(int32_t row, YParameterTouchEvent& event);
    // Editor gesture hooks: a gesture begins and ends on a row; the row's menu is asked for
    // (true when shown); the parameter menu's entries and the pick of one.
    virtual void OnParameterChanged(int32_t /*row*/, double /*value*/) {}
    // The base body ends the current undo group: the next edit, even of the same row, starts
    // a new entry. Overrides call it.
    virtual void OnParameterReleased(int32_t row, double value);
    virtual bool ShowParameterMenu(int32_t /*row*/, void* /*payload*/) { return false; }
    virtual void GetParameterMenuItems(int32_t /*row*/, std::vector<YParameterMenuItem>& /*items*/) {}
    virtual void ExecuteParameterMenuItem(int32_t /*row*/, int32_t /*tag*/, int32_t /*flags*/) {}

    // ---- host parameter names (YAudioPluginBaseNames.cpp) ---------------------------------------
    // The name hosts see: short "Id (Group - Sub)" or the full path; empty outside the table.
    YString GetHostParameterName(int32_t row, bool full);
    // MD5 over the host-visible full names, 32 upper-case hex digits; empty for an inner instance
    // and without a host interface.
    YString GetParameterNamesSignature();
    // Takes the current signature as the one hosts know (after initialisation, without telling).
    void StoreParameterNamesSignature() { m_NamesSignature = GetParameterNamesSignature(); }
    // Tells the host when the names changed (or always, with force).
    void CheckParameterNames(bool force);
    // Resolves a stored parameter reference to a row, rewriting older forms and logging every
    // rewrite; result (when given) becomes the row's path when a rewrite found it.
    int32_t ResolveParameterReference(const YString& reference, YString* result);
    const YString& GetParameterReplacementLog() const { return m_ReplacementLog; }
    void ClearParameterReplacementLog() { m_ReplacementLog.Clear(); }
    // A stored reference that no row has (the editor shows a warning).
    virtual void OnMissingParameterReference(const YString& /*reference*/) {}
    // Forgets the similarity search's word cache (with every clear of the table).
    void ClearReferenceWordCache() { m_ReferenceWords.clear(); }

    // ---- set-up hooks and meters (YAudioPluginBaseMeters.cpp) ------------------------------------
    // Meter falloff: the per-sample factor of a one-second decay, and the dB fall per sample (40
    // dB a second); both follow the processing rate at every set-up.
    double GetMeterDecayFactor() const { return m_MeterDecayFactor; }
    double GetMeterFallPerSample() const { return m_MeterFallPerSample; }
    // Once per block: the meter shows max(decayed reading, x) within its range.
    static void UpdateMeterLinear(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n);
    static void UpdateMeterDecibel(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n);
    // A gain-reduction meter in dB for a linear gain x.
    static void UpdateMeterReduction(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n);
    // Sets the bit "set-up done".
    virtual void MarkSetupDone() { m_StatusFlags |= kStatusSetupDone; }
    bool IsSetupDone() const { return (m_StatusFlags & kStatusSetupDone) != 0; }
    // A MIDI program change: the inner MIDI processors, then (with MIDI activity) instance event 8
    // with (channel << 8) | program for the event queue's thread.
    // Any thread, one at a time (the host audio thread while blocks run). On the host audio
    // thread (a thread marked real-time) it neither waits nor allocates: the command goes into a
    // fixed ring and the instance's worker queues the event (RequestCommandDelivery); without a
    // worker it is queued at once, as on other threads, when the event lock is free at once.
    void ProcessProgramChange(int32_t sampleOffset, double time, int32_t channel, uint8_t program) override;
    // Queues instance event 8 for every command in the ring, in order (the event's record may
    // allocate). Waits for the event lock, except on the host audio thread (only an instance
    // without a worker delivers there, offline): a busy lock there keeps the commands in the ring
    // for the next delivery (the next program change, the editor's tick, the adapter's timer).
    void DeliverQueuedCommands();
    void SetMIDIActivity(bool on) { m_MIDIActivity = on; }
    // The shared buffer store of the instance tree, made once.
    void CreateSharedSettings();
    YSharedBufferStore* GetSharedBufferStore() const { return m_SharedBuffers.get(); }

    // ---- automation ramps ---------------------------------------------------------------------
    YParameterEditList& GetParameterEdits() { return m_ParameterEdits; }
    // The next block jumps every ramp to its last point.
    void SetFlushRamps() { m_FlushRamps = true; }
    // A point at the end of the block was added (such points become points at the block length).
    void SetNewRamp() { m_NewRamp = true; }
    int32_t GetPendingSplitLength() const { return m_PendingSplitLength; }

    // Moves the ramps through a block: the first piece length; maximumPiece may be lowered to
    // the modulation piece length when a smooth ramp runs.
    int32_t InterpolationPrepare(int32_t count, int32_t* maximumPiece, int32_t modulationPiece);
    // After a piece of pieceLength: every ramp's target takes its value at the piece end; the
    // returned limit is the next ramp point (or maximumPiece).
    int32_t InterpolationProcess(int32_t pieceLength, int32_t maximumPiece);
    void InterpolationFinish();

    // ---- the parameter list stored (YAudioPluginBaseParameters.cpp) -----------------------------
    // Host main thread under the instance's locks. The parameter marker, then every parameter
    // with the stored flag in list order; on reading, the marker decides the key form that
    // context carries on to what follows.
    void StoreParameters(YStoreContext& context);
    // One panel on its own: the marker, then the header and the parameters after it up to the
    // next panel start (a tab set marked as a panel start, or a group switch that ends a run).
    // Keys are generic where both the header and the parameter ask for generic keys in panels.
    // False when the header is not listed (only the marker is written or read then).
    virtual bool StorePanel(YParameter& header, const YStoreContext& context);
    // Sets or clears the mark-the-owner-changed option of every listed parameter.
    void SetMarkOwnerOnChange(bool on);

    // ---- settings and undo (YAudioPluginBaseUndo.cpp) ------------------------------------------
    // The settings tree of the instance (the instance class writes it).
    virtual void Store(const YStoreContext& /*context*/) {}
    // Brings the editor up to date after the settings changed under it.
    virtual void RefreshEditor() {}
    // Records one edit of a host-parameter row with the row's value before it (normalized);
    // edits that follow each other closely are grouped into one entry.
    void UndoStore(int32_t row, double oldValue);
    // Records a snapshot of the settings tree; without noMerge a snapshot equal to the last entry
    // is not added.
    void UndoStoreSettings(bool noMerge);
    void Undo();
    void Redo();
    void ApplyUndoEntry(YUndoEntry& entry);
    // The next edit starts a new entry (a control was released).
    void EndUndoGroup();
    // A restored state starts a new history.
    void ClearUndoHistory();
    YUndoHistory& GetUndoHistory() { return *m_UndoHistory; }
    // The editor's undo and redo buttons (null: no editor).
    void SetUndoButtons(YParameterControl* undo, YParameterControl* redo);
    // Recording and applying are refused while either counter is above 0; an instance starts
    // suspended until the outermost's Initialize lifts it.
    std::atomic<int32_t>& GetUndoSuspendCount() { return m_UndoSuspendCount; }
    static std::atomic<int32_t>& GetGlobalUndoSuspendCount();

    // ---- options of the base ------------------------------------------------------------------
    bool IsSampleAccurateEvents() const { return m_SampleAccurateEvents; }
    void SetSampleAccurateEvents(bool on) { m_SampleAccurateEvents = on; }
    bool IsMIDIThru() const { return m_MIDIThru; }
    // The phase group this instance's modulators join (-1: none).
    int32_t GetPhaseGroupIndex() const { return m_PhaseGroupIndex; }
    void SetPhaseGroupIndex(int32_t index) { m_PhaseGroupIndex = index; }

    // ---- state --------------------------------------------------------------------------------
    const YTransportInfo& GetTransport() const { return m_Transport; }
    double GetProcessingSampleRate() const { return m_ProcessingSampleRate; }
    YAudioPluginInterface* GetHostInterface() const { return m_HostInterface; }
    void SetHostInterface(YAudioPluginInterface* host) { m_HostInterface = host; }
    int32_t GetChannelStride() const { return m_ChannelStride; }
    int32_t GetInputBusCount() const { return m_InputBusCount; }
    int32_t GetOutputBusCount() const { return m_OutputBusCount; }
    void SetBusCounts(int32_t inputs, int32_t outputs)
    {
        m_InputBusCount = inputs;
        m_OutputBusCount = outputs;
    }
    int32_t GetChannelCountInUse() const { return m_ChannelCountInUse; }
    bool IsSleeping() const { return m_Sleeping.load(std::memory_order_relaxed); }
    uint64_t GetLastBlockTime() const { return m_LastBlockTime.load(std::memory_order_relaxed); }
    int32_t GetHostAutomationMute() const { return m_HostAutomationMute.load(); }
    int32_t GetBusy() const { return m_Busy.load(); }

protected:
    // Status flags: set-up done, and no table rebuild while Initialize runs.
    static constexpr uint8_t kStatusSetupDone = 0x04;
    static constexpr uint8_t kStatusNoTableRebuild = 0x08;

    // Base part of a set-up: transport unknown, the block state reset for the processing rate,
    // meter coefficients, parameter ramps and pending edits reset, the editor told.
    void SetupBase();
    // Whether no block has run since the last set-up (host changes then apply at once).
    virtual bool IsFreshSetup() const { return false; }
    // Host audio thread, never waits: asks a thread that may allocate to run DeliverQueuedCommands
    // soon. False when none can (the caller then delivers the commands itself).
    virtual bool RequestCommandDelivery() { return false; }
    // Host audio thread, never waits: asks a thread that may allocate to run ReportRefusedEntries
    // soon. False when none can (the count then waits for the next editor tick or timer).
    virtual bool RequestRefusalReport() { return false; }
    // A queue refused an entry: reported at once off the audio thread, asked for on it.
    void OnQueueRefused();
    // The undo history's position and entry count.
    virtual void GetUndoState(int32_t& position, int32_t& count) const;
    // Ramp bookkeeping shared by the interpolation steps: ends a ramp that reached its end.
    void EndRamp(YParameterEdit* edit);

private:
    void ScheduleAutomationEvent(int32_t offset, int32_t row, double value);
    // Under the block lock: the steps of SetParameterEdited (a NaN value cancels the row's edit).
    void RecordParameterEdit(int32_t offset, int32_t row, double value);
    // Under the block lock (the caller holds it, or it is tried): records the edits the audio
    // thread handed off, in order. Never waits.
    void RecordDeferredEdits();
    // Steps 2 to 5 of a host change, for a caller that holds the processing lock.
    void ApplyHostAutomation(int32_t offset, int32_t row, double value);
    void OnParametersClearedEvent(const YEventValue&);
    void OnParameterListChangedEvent(const YEventValue&);
    void OnSetupGUIEvent(const YEventValue&) { SetupGUI(); }
    void OnEvent5(const YEventValue&) { OnInstanceEvent5(); }
    void OnSetupDoneEvent(const YEventValue&) { LockAndSetup(); }
    void OnCommandEvent(const YEventValue& args)
    {
        OnInstanceCommand(int32_t(args.m_Value & 0xFF), int32_t(args.m_Value >> 8));
    }

protected:

    YTransportInfo m_Transport;
    double m_ProcessingSampleRate = 0.0;
    YAudioPluginInterface* m_HostInterface = nullptr;
    uint8_t m_BaseFlags = 2;
    int32_t m_ChannelStride = 2;
    int32_t m_InputBusCount = 1;
    int32_t m_OutputBusCount = 1;
    int32_t m_ChannelCountInUse = 1;
    std::atomic<int32_t> m_HostAutomationMute{0};
    int32_t m_TwentyMilliseconds = 0;
    // Bit 2: set-up done; bit 3: suppress the parameter-table rebuild while Initialize runs.
    uint8_t m_StatusFlags = 3;
    std::atomic<bool> m_Sleeping{false};
    int32_t m_OversamplingFactorCopy = 1;
    int32_t m_OversamplerLatency = 0;
    std::atomic<uint64_t> m_LastBlockTime{0};
    std::atomic<int32_t> m_Busy{1};

    YEventOfValue m_Events[kInstanceEventCount];

    std::unique_ptr<YScheduledMIDIEvent[]> m_MIDIQueue;
    int32_t m_MIDIQueueCount = 0;
    bool m_MIDIQueueOff = false;
    bool m_MIDIThru = false;

    YHostParameterTable* m_HostParameterTable = nullptr;
    bool m_SampleAccurateEvents = true;
    bool m_MIDIActivity = false;
    int32_t m_PhaseGroupIndex = -1;
    YString m_NamesSignature;
    YString m_ReplacementLog;
    std::vector<std::vector<YString>> m_ReferenceWords;
    double m_MeterDecayFactor = 0.0;
    double m_MeterFallPerSample = 0.0;
    std::shared_ptr<YSharedBufferStore> m_SharedBuffers;

    // Undo: the history, the entry that collects the current gesture, the time of the last
    // recorded edit, the editor's buttons.
    std::unique_ptr<YUndoHistory> m_UndoHistory;
    YUndoEntry* m_UndoGroup = nullptr;
    uint64_t m_LastUndoEditTime = 0;
    YParameterControl* m_UndoButton = nullptr;
    YParameterControl* m_RedoButton = nullptr;
    std::atomic<int32_t> m_UndoSuspendCount{1};

    YParameterEditList m_ParameterEdits;
    std::unique_ptr<YHostAutomationQueue> m_HostAutomation;
    std::unique_ptr<YHostAutomationQueue> m_DeferredEdits;
    // Program changes of the audio thread on their way to the event queue (row: channel, offset:
    // program).
    std::unique_ptr<YHostAutomationQueue> m_ProgramCommands;
    bool m_FlushRamps = false;
    bool m_NewRamp = false;
    int32_t m_PendingSplitLength = 0;
};
