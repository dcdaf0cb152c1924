// The modular plug-in: processor modules in a grid of slots whose rows are the plug-in's buses
// and whose columns are positions. Each slot (Processor) hosts a complete module instance made
// by a module type's factory, and carries its names, "Enabled" and "Bank" parameters, the buses
// it reads and writes, a feedback send, mute, MIDI settings and banks of module settings.
//
// The grid does not own its slots: YAudioPluginWithFX::Effects does. The grid, the bus buffers
// and the chain are released by this level's destructor, before the registry and the slots.
//
// Chain edits (creating a slot, the rebuild after "Enabled" changes) hold the root instance's
// automation, processing and block locks, so the audio thread never sees a half-built grid.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YMIDIEventFilter.h"
#include "engine/YAudioPluginModuleHost.h"
#include "parameters/YParameterMenu.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YDataTreeNode;

// The "Bank" parameter: a zero-based bank index shown one-based.
class YParameterBank : public YParameterInt
{
public:
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    // v reads as v + 1, through the format when there is one.
    YString NormalizedToText(double x) const override;
    // A signed decimal number, less one.
    double TextToNormalized(const YString& text) const override;
};

class YAudioPluginModular : public YAudioPluginModuleHost
{
public:
    static constexpr int32_t kDefaultColumnCount = 16;
    static constexpr int32_t kDefaultBusCount = 6;
    // Bus masks have one bit per bus.
    static constexpr int32_t kMaxBusCount = 64;

    struct Cell
    {
        int32_t row = 0;
        int32_t column = 0;
    };

    // The routing of a slot: buses read and written, feedback, mute and the MIDI filter settings.
    struct Routing
    {
        int32_t InputCount = 0;
        int32_t ActiveInputCount = 0;
        std::vector<int32_t> InputIndex;
        std::vector<uint8_t> InputSteal;
        uint64_t MaskIn = 0;
        uint64_t MaskInSteal = 0;
        int32_t OutputCount = 0;
        int32_t ActiveOutputCount = 0;
        std::vector<int32_t> OutputIndex;
        uint64_t MaskOut = 0;
        int32_t FeedbackChannel = -1;
        double FeedbackGain = 1.0;
        uint8_t Mute = 0;
        uint8_t DWB = 0;
        uint8_t EnableMIDIInput = 0;
        int32_t MIDIChannel = 0;
        int32_t NoteMin = 0;
        int32_t NoteMax = 127;
        YString Notes;
        uint8_t TNoteOn = 1;
        uint8_t TNoteOff = 0, TSustainOn = 0, TSustainOff = 0, TCCOn = 0, TCCOff = 0, TVOOverride = 0;
        int32_t TVOBy = 0;
        int32_t TCC = 66;
        double TProbability = 1.0;
        double TVOIncPerSec = -0.1;
        // The last sustain state and the last state of the TCC pedal that the MIDI filter saw.
        uint8_t PedalState[2] = {0, 0};
        // The hosted module's index into the outer instance's phase-synchronisation table
        // (-1: none); kept and stored with the slot.
        int32_t SynchronizePhaseIndex = -1;
    };

    // Velocity rules of a note-off turned into a note-on ("TVOBy").
    enum VelocityRule : int32_t { kVelocityNoteOn = 0, kVelocityConstant = 1, kVelocityLength = 2 };
    static constexpr int32_t kVelocityRuleCount = 3;
    static const char* const kVelocityRuleNames[kVelocityRuleCount];
    static constexpr int32_t kMaxBankCount = 64;

    struct ChainEntry;

    // What one block hands every chain entry.
    struct BlockContext
    {
        YAudioPluginModular* plugin = nullptr;
        float** inputs = nullptr;
        float** outputs = nullptr;
        int32_t count = 0;
        int32_t channels = 0;
        int32_t stride = 0;
    };

    // Delays chosen buses of the routing buffers so that parallel paths of different latency
    // line up; attached to the last chain entry of a column and run after it.
    class LatencyStage
    {
    public:
        struct DelayLine
        {
            std::vector<float> ring;
            int32_t capacity = 0;
            int32_t length = 0;
            int32_t delay = 0;
            int32_t requestedDelay = 0;
            int32_t position = 0;
        };

        // Sizes the per-bus lists and the channel-buffer table (new pointers null).
        void Resize(int32_t buses, int32_t channels);
        void SetBus(int32_t bus, int32_t delay, int32_t source);
        void SetChannelBuffer(int32_t bus, int32_t channel, float* buffer) { m_Buffers[size_t(bus)][size_t(channel)] = buffer; }
        // Sizes the delay-line table: rows per bus, lines per channel.
        void EnsureDelayLines(int32_t buses, int32_t channels);
        // Takes over the delay lines of the stage it replaces, so that a rebuild that keeps a
        // bus delay keeps the delayed audio too.
        void TakeDelayLines(LatencyStage& previous) { m_Lines = std::move(previous.m_Lines); }
        int32_t GetColumn() const { return m_Column; }
        void SetColumn(int32_t column) { m_Column = column; }
        // Makes every line ready for its bus delay, so that the first block allocates nothing.
        void Prepare(int32_t channels);
        void Process(const BlockContext& context);

        int32_t GetBusCount() const { return int32_t(m_Delays.size()); }
        int32_t GetDelay(int32_t bus) const { return m_Delays[size_t(bus)]; }
        int32_t GetSource(int32_t bus) const { return m_Sources[size_t(bus)]; }
        const DelayLine* GetLine(int32_t bus, int32_t channel) const;

    private:
        // Restarts the line with silence when its delay is not d yet.
        static void ResetLine(DelayLine& line, int32_t d);
        static void Delay(DelayLine& line, float* buffer, int32_t count);

        std::vector<int32_t> m_Delays;
        std::vector<int32_t> m_Sources;
        std::vector<std::vector<float*>> m_Buffers;
        std::vector<std::vector<DelayLine>> m_Lines;
        int32_t m_Column = -1;
    };

    // One feedback bus: what slots sent in the last block, read by the feedback module and the
    // editor's analysers, which then set the counts to 0.
    struct YBusFeedbackBuffer
    {
        int32_t sampleCount = 0;
        int32_t channelCount = 0;
        std::vector<std::vector<float>> channels;
        // Audio thread. Readies the record for a block: true when the writer overwrites, false
        // when it adds. Allocates nothing within the room Reserve made.
        static bool Prepare(YBusFeedbackBuffer& record, int32_t count, int32_t channelCount);
        // Set-up: room for blocks of `count` samples on `channelCount` channels.
        static void Reserve(YBusFeedbackBuffer& record, int32_t count, int32_t channelCount);
    };
    static constexpr int32_t kFeedbackBusCount = 16;

    // A slot is also the MIDI filter of its hosted module: the engine's MIDI dispatch asks it
    // about every event before the module gets it, and it carries out the slot's note
    // transforms.
    class Processor : public YAudioPluginWithFX::Effect, public YMIDIEventFilter
    {
    public:
        // Builds a slot of the type in the owner: the hosted instance from the type's factory,
        // meters, routing defaults, "Enabled" and "Bank". The owner lists it afterwards.
        Processor(YAudioPluginModular& owner, const YModuleType& type, const YString& fullName);
        ~Processor() override;

        // Also requires "Enabled" to be on.
        bool IsActive() const override { return GetEnabled().Get(); }
        // The meters, then "Enabled" and "Bank", under the prefix.
        void RegisterParameters(YAutomationList& list, const YString& prefix) override;

        // Derives the bus masks and the output buses from the inputs (or the inputs from the masks
        // for a variable input count); outputs are consecutive buses from the default bus.
        void AssignBuses(int32_t defaultBus);
        // Makes the bank list and the "Bank" parameter agree with the bank count.
        void EnsureBanks(bool truncate);
        // Removes the bank nodes from index count on (only forgets them with detachOnly).
        void TruncateBanks(int32_t count, bool detachOnly);
        // Handler of the "Bank" parameter's value change.
        void OnBankParameterChanged(const YEventValue& args);
        // Loads the current bank's settings into the hosted instance, then re-applies the
        // multiparameters that "BankUpdateMP" lists.
        virtual void SwitchBank();

        // The slot's settings in its "Plugin" element, both directions. The slot exists already
        // on restore (made from the element's "Name"); restored parameter values are set
        // without change events, so a restore neither rebuilds the chain nor switches banks.
        void Store(const YStoreContext& context) override;
        // Sets Renamed and has the owner refresh its editor.
        void OnRenamed(const YEventArgs& args) override;
        // Hands the MIDI input settings to the hosted module's MIDI input: enabled, channel mask
        // and note range.
        void ApplyMIDIInput();

        // ---- the MIDI filter (audio thread, inside the dispatcher's MIDI lock) -------------------
        // Probability, note-on hold-back, note-off to note-on.
        bool FilterNote(const YMIDINoteEvent& event) override;
        // The TCC pedal plays note 60; the controller is always delivered.
        bool FilterController(int32_t sampleOffset, double time, int32_t channel, int32_t controller,
                              double value) override;
        // The sustain pedal plays note 60; the pedal is always delivered.
        bool FilterSustain(int32_t sampleOffset, double time, int32_t channel, bool down) override;

        YAudioPluginModular* GetModularOwner() const { return m_ModularOwner; }
        // The registry entry the slot was made from; valid while the owner's registry lives.
        const YModuleType* GetType() const { return m_Type; }
        Routing& GetRouting() { return m_Routing; }
        const Routing& GetRouting() const { return m_Routing; }
        YParameterBank& GetBankParameter() { return m_Bank; }
        int32_t GetBankCount() const { return m_BankCount; }
        void SetBankCount(int32_t count) { m_BankCount = count < 1 ? 1 : count; }
        int32_t GetCurrentBank() const { return m_CurrentBank; }
        int32_t GetBankNodeCount() const { return int32_t(m_Banks.size()); }
        YDataTreeNode& GetBankNode(int32_t index) const { return *m_Banks[size_t(index)]; }
        const YString& GetBankUpdateMP() const { return m_BankUpdateMP; }
        int32_t GetBankUpdateLevel() const { return m_BankUpdateLevel; }
        // The input count of the type: negative for a variable count.
        int32_t GetTypeInputCount() const { return m_TypeInputCount; }
        // Whether the last rebuild took the slot into the plan's consideration ("Enabled" then).
        bool IsActiveInPlan() const { return m_Active != 0; }
        // The hosted module's latency at the last rebuild.
        int32_t GetSlotLatency() const { return m_SlotLatency; }
        // The block peaks of the last metered block: 0 inputs, 1 outputs.
        float GetMeterPeak(int32_t which) const { return m_MeterPeaks[which]; }
        // Whether something reads the input (0) or output (1) peak: only those are measured, so
        // that the slots nobody watches cost no level scans. Host main thread or editor; the
        // audio thread reads it at every block.
        void SetMeterWatched(int32_t which, bool on);
        bool IsMeterWatched(int32_t which) const { return (m_WatchedMeters.load(std::memory_order_relaxed) >> which) & 1; }
        // Whether the hosted module is a stand-in whose path leaves every sample as it is (at the
        // host rate, without a channel mode, auto gain, limiter or audition of the difference):
        // the plan then copies its buses instead of running the module. Host main thread.
        bool PassesThroughUnchanged() const;

        // One block of the slot: routing, the hosted instance behind its gate, mute, feedback
        // and the entry's latency stage.
        void Process(ChainEntry& entry, const BlockContext& context);

    private:
        friend class YAudioPluginModular;
        // Plays note 60 on the hosted module (on: note-on, else note-off), velocity 1.
        void PlayPedalNote(int32_t sampleOffset, double time, int32_t channel, bool on);
        // Re-applies the listed multiparameters of the instance BankUpdateLevel levels out.
        void ReapplyBankMultiParameters();
        void ProcessSteps(ChainEntry& entry, const BlockContext& context, bool bypassed);
        // The stand-in's block without its instance: each output bus is its input bus, or
        // silence where there is none.
        void CopyThrough(ChainEntry& entry, const BlockContext& context);
        void UpdateMeters(Meter linear, float peak);

        YAudioPluginModular* m_ModularOwner = nullptr;
        // Copied from the type when the slot is made: the slot never reads the registry again.
        const YModuleType* m_Type = nullptr;
        int32_t m_TypeInputCount = 0;
        int32_t m_TypeOutputCount = 0;
        Routing m_Routing;
        int32_t m_BankCount = 1;
        int32_t m_CurrentBank = 0;
        YParameterBank m_Bank;
        std::vector<std::unique_ptr<YDataTreeNode>> m_Banks;
        YString m_BankUpdateMP;
        int32_t m_BankUpdateLevel = 0;
        uint8_t m_Active = 0;
        int32_t m_SlotLatency = 0;
        float m_MeterPeaks[2] = {0.0f, 0.0f};
        std::atomic<uint8_t> m_WatchedMeters{0};
    };

    // One slot of the processing order (filled by the chain rebuild).
    struct ChainEntry
    {
        YAudioPluginModular* plugin = nullptr;
        Processor* slot = nullptr;
        std::vector<float*> inputs;
        int32_t inputCountPassed = 0;
        std::vector<float*> outputs;
        std::vector<int32_t> inputBufferPositions, inputBufferSelectors;
        std::vector<int32_t> outputBufferPositions, outputBufferSelectors;
        std::vector<int32_t> InputRoute, OutputRoute;
        std::unique_ptr<LatencyStage> latencyStage;
        // The slot's stand-in is passed by: its buses are copied (see PassesThroughUnchanged).
        bool copyThrough = false;
    };

    struct Send
    {
        int32_t bus = 0;
        int32_t buffer = 0;
        int32_t outputBus = 0;
    };

    // The two routing buffers of one bus and channel.
    struct BusBuffer
    {
        YAlignedArrayT<float> a;
        YAlignedArrayT<float> b;
    };

    explicit YAudioPluginModular(const YAudioPluginDescriptor& descriptor);
    ~YAudioPluginModular() override;

    // ---- grid ---------------------------------------------------------------------------------
    int32_t GetBusCount() const { return m_BusCount; }
    // Rows of the grid; takes effect at the next RegisterParameters. 1 to 64.
    void SetBusCount(int32_t count);
    int32_t GetColumnCount() const { return m_ColumnCount; }
    int32_t GetRowCount() const { return int32_t(m_Slots.size()); }
    // The slot in a cell, or null (also for a cell outside the grid).
    Processor* GetSlot(Cell cell) const;
    bool IsOutputEnabled(int32_t row) const { return m_OutputEnabled[size_t(row)] != 0; }
    int32_t GetOutputEnabledCount() const { return int32_t(m_OutputEnabled.size()); }
    const std::vector<YString>& GetInputBusNames() const { return m_InputBusNames; }

    // ---- slots --------------------------------------------------------------------------------
    // "<base> <n>" with the smallest n from 1 that no slot's full name equals (case ignored).
    YString MakeUniqueName(const YString& base) const;
    // Replaces the cell's slot by a new slot of the type, under the root's locks. The caller
    // rebuilds the chain afterwards. Throws YException for a cell outside the grid.
    Processor& CreateProcessor(Cell cell, const YModuleType& type);
    // The first slot whose full name equals the text (case ignored); throws "Module with id {0}
    // has not been found." when there is none.
    Processor& FindProcessor(const YString& fullName) const;
    // Collects a load message for the user: messages are separated by an empty line, the title
    // is that of the first.
    void AddLoadMessage(const YString& message, const YString& title);
    const YString& GetLoadMessages() const { return m_LoadMessages; }
    const YString& GetLoadTitle() const { return m_LoadTitle; }
    // Deletes the chain, the sends, every slot, and empties every cell.
    void ClearChain();
    // kFull: after a restore or a new slot: the plug-in's set-up and every taken slot's set-up.
    // kSetup: from the plug-in's own set-up: no set-ups. kSwitch: a slot was switched on or off:
    // only slots that were not in the plan before are set up, so that the modules already
    // running (and their frame buffers and tails) go on without a gap.
    enum class RebuildMode { kFull, kSetup, kSwitch };
    // Not on the host's audio thread: rebuilds the processing order under the root's processing
    // and block locks (waiting for them). When the outermost instance's latency changes, it takes
    // the new latency at once (ApplyLatencyChange) instead of setting every module up again, so
    // that a switch never empties the buffers of modules that keep running.
    void RebuildChainLocked(RebuildMode mode = RebuildMode::kFull);
    // Handler of every slot's "Enabled" value change. On the host's audio thread (a macro control
    // or host automation switching a module) it only marks the switch and asks the outermost
    // instance's worker for the rebuild: the block goes on with the plan it has, and the worker's
    // rebuild takes over from a later block. Elsewhere, and offline, it rebuilds at once.
    void OnProcessorEnabledChanged(const YEventValue& args);
    // Any thread: whether a switch of this engine waits for the worker's rebuild.
    bool IsSwitchPending() const { return m_SwitchPending.load(); }
    // The worker: the rebuilds that switches asked for, then the base's work.
    void RunDeferredWork(uint32_t bits) override;

    // ---- settings -----------------------------------------------------------------------------
    // The modular plug-in's settings: the per-row output switches, the grid of slots (one
    // "Plugin" element per occupied cell under "Plugins"), then the base's settings. A restore
    // clears the chain, recreates every slot from its stored name, makes slot names unique and
    // rebuilds the chain once; a tree that is no modular tree is converted into a one-slot chain
    // where it names a known module type. Restore failures are shown to the user, not thrown.
    void Store(const YStoreContext& context) override;
    // One row's "Enabled" key in its "Output" element: written only as 0, missing reads as 1.
    static void StoreOutputEnabled(uint8_t& flag, const YStoreContext& context);

    // The velocity and the time (ms) of the last note-on that any slot's filter let through,
    // per note.
    float GetNoteOnVelocity(int32_t note) const { return m_NoteOnVelocity[note & 127]; }
    uint64_t GetNoteOnTime(int32_t note) const { return m_NoteOnTime[note & 127]; }

    // ---- chain state --------------------------------------------------------------------------
    int32_t GetLatency() override { return m_Latency; }
    // The least common multiple of the periods of the modules in the plan (at most 65536).
    int32_t GetProcessingPeriod() override;
    int32_t GetChainEntryCount() const { return int32_t(m_ChainEntries.size()); }
    const ChainEntry& GetChainEntry(int32_t index) const { return *m_ChainEntries[size_t(index)]; }
    int32_t GetSendCount() const { return int32_t(m_Sends.size()); }
    const Send& GetSend(int32_t index) const { return m_Sends[size_t(index)]; }
    bool IsDirectThrough(int32_t bus) const { return size_t(bus) < m_DirectThrough.size() && m_DirectThrough[size_t(bus)] != 0; }
    bool GetClearOutputs() const { return m_ClearOutputs != 0; }
    void SetLatencyCompensation(bool on) { m_LatencyCompensation = on ? 1 : 0; }
    // Whether the plan copies the buses of stand-ins that pass through unchanged instead of
    // running their instances (on by default). Off is the reference the copies are measured and
    // checked against. Takes effect at the next rebuild.
    void SetCopyThroughStandIns(bool on) { m_CopyThroughStandIns = on ? 1 : 0; }
    void SetOutputEnabled(int32_t row, bool on) { m_OutputEnabled[size_t(row)] = on ? 1 : 0; }
    // The feedback buses of the plug-in tree (kept by the outermost modular plug-in).
    // The 16 feedback records of the outermost modular instance (null before its first set-up).
    YBusFeedbackBuffer* GetFeedbackBuffers();
    // Set-up (instance locks held): makes the records and their room, so that no block allocates.
    void ReserveFeedbackBuffers(int32_t count, int32_t channelCount);
    // Bus masks of the last rebuild, per column (element ColumnCount: the outputs).
    uint64_t GetNeededBuses(int32_t column) const { return m_NeededBuses[size_t(column)]; }
    // The routing buffer (0 = A, 1 = B) of a bus and channel.
    float* GetBusBufferData(int32_t bus, int32_t channel, int32_t selector);
    // Sizes the routing buffers: buses x max(channels, stride) elements; the first `channels`
    // of each bus get both buffers of at least `length` samples, the rest are freed.
    void SizeBusBuffers(int32_t buses, int32_t channels, int32_t stride, int32_t length);
    int32_t GetBusBufferCount() const { return int32_t(m_BusBuffers.size()); }
    const BusBuffer& GetBusBuffer(int32_t index) const { return *m_BusBuffers[size_t(index)]; }

    // ---- the instance's life cycle ------------------------------------------------------------
    void RegisterParameters() override;
    void Setup_Locked() override;
    void Uninitialize() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // The editor-side update of the base; it never lets an exception out: a YException is
    // dropped, anything else is reported to the debug log.
    void ProcessUpdate() override;
    // The latency refresh before a latency update: rebuilds the plan (set-up mode) unless the
    // processing lock is held elsewhere, in which case the update is put off.
    bool IsReadyForLatencyUpdate() override { return RefreshLatency(); }
    bool RefreshLatency();

protected:
    // Builds the processing order from the grid (the chain rebuild); the base keeps the chain
    // empty and the latency as it is.
    virtual void RebuildChain(RebuildMode mode);

    // The plug-in input bus that a source row stands for.
    int32_t InputBusOfRow(int32_t row) const;
    // The bus masks needed per column, from the outputs backwards, starting from `top`.
    void BackwardPass(uint64_t top);

    std::vector<YString>& InputBusNames() { return m_InputBusNames; }

private:
    int32_t m_BusCount = kDefaultBusCount;
    int32_t m_ColumnCount = kDefaultColumnCount;
    std::vector<std::vector<Processor*>> m_Slots;
    std::vector<uint8_t> m_OutputEnabled;
    std::vector<YString> m_InputBusNames;
    int32_t m_Latency = 0;
    std::vector<std::unique_ptr<ChainEntry>> m_ChainEntries;
    uint8_t m_ClearOutputs = 0;
    std::vector<uint8_t> m_DirectThrough;
    std::vector<Send> m_Sends;
    std::vector<std::unique_ptr<BusBuffer>> m_BusBuffers;
    int32_t m_BusBufferStride = 0;
    std::atomic<int32_t> m_RebuildGuard{0};
    // Set on the audio thread by a switch, taken by the worker's rebuild.
    std::atomic<bool> m_SwitchPending{false};
    uint8_t m_LatencyCompensation = 1;
    uint8_t m_CopyThroughStandIns = 1;
    std::vector<uint64_t> m_NeededBuses, m_StolenBuses, m_ProducedBuses;
    // The mono host's throw-away right channel, sized at set-up.
    std::vector<float> m_Scratch;
    std::unique_ptr<YBusFeedbackBuffer[]> m_FeedbackBuffers;
    YString m_LoadMessages;
    YString m_LoadTitle;
    float m_NoteOnVelocity[128] = {};
    uint64_t m_NoteOnTime[128] = {};

    // The conversion of a tree that is no modular settings tree into a one-slot chain.
    void ConvertForeignSettings(YDataTreeNode& settings, YDataTreeNode& root);
    // Restores the grid from a modular tree's "Plugins".
    void RestoreSlots(YDataTreeNode& settings);
    // The worker: rebuilds this engine and the engines inside its slots where a switch asked.
    void RebuildSwitched();
};
