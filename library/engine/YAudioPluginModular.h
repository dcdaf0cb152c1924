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
#include "engine/YAudioPluginModuleHost.h"
#include "parameters/YParameterMenu.h"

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
        uint8_t PedalState[2] = {0, 0};
    };

    class Processor : public YAudioPluginWithFX::Effect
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
        // Loads the current bank's settings into the hosted instance (with the slot settings).
        virtual void SwitchBank() {}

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

    private:
        YAudioPluginModular* m_ModularOwner = nullptr;
        // Copied from the type when the slot is made: the slot never reads the registry again.
        const YModuleType* m_Type = nullptr;
        int32_t m_TypeInputCount = 0;
        Routing m_Routing;
        int32_t m_BankCount = 1;
        int32_t m_CurrentBank = 0;
        YParameterBank m_Bank;
        std::vector<std::unique_ptr<YDataTreeNode>> m_Banks;
        YString m_BankUpdateMP;
        int32_t m_BankUpdateLevel = 0;
        uint8_t m_Active = 0;
        int32_t m_SlotLatency = 0;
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
    // Rebuilds the processing order under the root's processing and block locks.
    void RebuildChainLocked();
    // Handler of every slot's "Enabled" value change.
    void OnProcessorEnabledChanged(const YEventValue& args);

    // ---- chain state --------------------------------------------------------------------------
    int32_t GetLatency() override { return m_Latency; }
    int32_t GetChainEntryCount() const { return int32_t(m_ChainEntries.size()); }
    // Sizes the routing buffers: buses x max(channels, stride) elements; the first `channels`
    // of each bus get both buffers of at least `length` samples, the rest are freed.
    void SizeBusBuffers(int32_t buses, int32_t channels, int32_t stride, int32_t length);
    int32_t GetBusBufferCount() const { return int32_t(m_BusBuffers.size()); }
    const BusBuffer& GetBusBuffer(int32_t index) const { return *m_BusBuffers[size_t(index)]; }

    // ---- the instance's life cycle ------------------------------------------------------------
    void RegisterParameters() override;
    void Setup_Locked() override;
    void Uninitialize() override;

protected:
    enum class RebuildMode { kFull, kSetup };
    // Builds the processing order from the grid (the chain rebuild); the base keeps the chain
    // empty and the latency as it is.
    virtual void RebuildChain(RebuildMode mode);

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
    YString m_LoadMessages;
    YString m_LoadTitle;
};
