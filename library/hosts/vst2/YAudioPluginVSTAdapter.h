// The object a VST 2 host drives for one instance: our VST 2 effect (the record the host holds) and,
// through its YAudioPluginInterface base, the host-facing wrapper of the instance. Host parameter
// numbers are rows of the instance's host parameter table; one program; the state chunk is the
// instance's settings, the same bytes for a bank and a program.
//
// Channels: C channels per bus (two unless a global "Surround" or "Ambisonics" option is on), C ×
// buses pins on each side; the host may connect fewer with setSpeakerArrangement. Each pin is
// named after its bus ("In 1", "Sidechain 2", "In 1 ch 1" with three buses).
//
// MIDI both ways goes through fixed queues made at construction: the host's events between blocks,
// the instance's during a block. Neither side ever allocates; events past a queue's room are
// dropped and counted.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YMemoryStream.h"
#include "hosts/vst2/YVST2Effect.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YRefusalCount.h"

#include <atomic>
#include <memory>
#include <vector>

class YFallbackHostServices;
class YHostInstanceServices;

class YAudioPluginVSTAdapter final : public YVST2Effect, public YAudioPluginInterface
{
public:
    // Events each MIDI queue holds between two hand-overs.
    static constexpr int32_t kMIDIQueueRoom = 1024;
    // The filter of the time info asked for every block: transport, automation, musical position,
    // tempo, bars, cycle and time signature.
    static constexpr int32_t kTimeInfoFilter = 16071;
    // A parameter change from the host has no position in the block.
    static constexpr int32_t kNoSampleOffset = 0x7fffffff;
    static constexpr int32_t kVendorVersion = 67328;
    // Set by default in the instance's option byte 1: the instance may offer more than two channels.
    static constexpr uint8_t kOptionWideChannels = 0x02;

    // Host main thread (the entry point). Attaches the instance with the host API name "VST",
    // declares channels, pins, flags, the unique id and the latency, and asks the host its
    // version and product name. A YException from the set-up is shown in a warning box and
    // leaves the adapter partly set up.
    YAudioPluginVSTAdapter(Vst2::HostCallback host, std::unique_ptr<YAudioPlugin> plugin, int32_t uniqueId);
    ~YAudioPluginVSTAdapter() override;

    // ---- host requests (host main thread unless marked) ------------------------------------------
    void resume() override;
    void setSampleRate(float rate) override;
    // Host audio thread. Never allocates and never waits for a lock another thread holds while
    // working; the channel pointer arrays live on the stack.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    // Host audio thread (before the block): MIDI notes and messages into the incoming queue; other
    // event types are dropped. Always 1.
    int32_t processEvents(Vst2::VstEvents* events) override;
    // Any thread: ignored while the instance mutes host automation.
    void setParameter(int32_t index, float value) override;
    // Any thread; they only try the host-parameter-table lock and answer 0 or empty when busy.
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    // One program: changing it does nothing.
    void setProgram(int32_t) override {}
    void getProgramName(char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    bool getInputProperties(int32_t index, Vst2::VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, Vst2::VstPinProperties* properties) override;
    bool setSpeakerArrangement(Vst2::VstSpeakerArrangement* inputs, Vst2::VstSpeakerArrangement* outputs) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t canDo(const char* text) override;
    int32_t getMidiKeyName(int32_t channel, Vst2::MidiKeyName* key) override;
    intptr_t EditorRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // ---- YAudioPluginInterface -----------------------------------------------------------------
    void BeginEdit(int32_t parameter) override;
    void PerformEdit(int32_t parameter, double normalized) override;
    void SendParameterValue(int32_t parameter, double normalized) override { PerformEdit(parameter, normalized); }
    void EndEdit(int32_t parameter) override;
    // Host audio thread, inside a block: appended to the outgoing queue (dropped and counted past
    // its room), sent to the host at the block's end.
    // Any thread. On the host audio thread (inside a block) the queue's lock is only tried: an
    // event that would have to wait is refused and counted (ReportRefusedEntries); other threads
    // wait for the lock, which is only ever held for a copy.
    void GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) override;
    void ReportLatency(int32_t latency) override;
    void UpdateParameterNames() override;
    void NotifyPresetChanged() override;
    // Editor thread. With the editor attached, asks the host to size its window (true when it
    // agrees); a host that refuses leaves every window but ours alone (false).
    int32_t ChangeEditorSize(int32_t width, int32_t height) override;

    // ---- what the tests and the probe read ---------------------------------------------------------
    int32_t GetChannelsPerBus() const { return m_ChannelsPerBus; }
    bool IsFullLayout() const { return m_FullLayout; }
    int64_t GetDroppedMIDIEvents() const { return m_DroppedIn.Get() + m_DroppedOut.Get(); }
    int64_t ReportRefusedEntries() override;
    // The program name a host sees for the instance's name of its current program: everything up to
    // its last "~" removed, cut to 23 characters.
    static YString HostProgramName(const YString& name);

private:
    // A fixed array of MIDI events with its count.
    struct MIDIQueue
    {
        std::unique_ptr<Vst2::VstMidiEvent[]> m_Events;
        int32_t m_Count = 0;
    };
    class YEditor;

    void Construct(int32_t uniqueId);
    bool IsOffline();
    void CopyTransport(bool offline);
    void DeliverIncomingMIDI();
    void SendOutgoingMIDI();
    bool GetPinProperties(int32_t index, Vst2::VstPinProperties* properties, bool input);
    // Reads one host row under a try of the table lock; false when busy or not a host row.
    template <class Read>
    bool ReadRow(int32_t index, Read&& read);

    std::unique_ptr<YFallbackHostServices> m_FallbackServices;
    YHostInstanceServices* m_Services = nullptr;
    std::unique_ptr<YEditor> m_Editor;
    YMemoryStream m_ChunkStream;
    YCriticalSection m_OutLock;
    MIDIQueue m_OutFill;  // filled by the instance during a block
    MIDIQueue m_OutSend;  // handed to the host at the block's end
    std::unique_ptr<uint8_t[]> m_OutBlock;  // the VstEvents block with room for every pointer
    YCriticalSection m_InLock;
    MIDIQueue m_InFill;     // filled by processEvents
    MIDIQueue m_InDeliver;  // taken out at the block's start
    YRefusalCount m_DroppedIn;
    YRefusalCount m_DroppedOut;
    int32_t m_HostInputChannels = 0;
    int32_t m_HostOutputChannels = 0;
    int32_t m_ChannelsPerBus = 2;
    bool m_FullLayout = true;
    bool m_HostIsNotDreamII = true;
    std::vector<YString> m_InputPinNames;
    std::vector<YString> m_OutputPinNames;
};
