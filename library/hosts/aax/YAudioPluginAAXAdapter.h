// The effect-parameters object an AAX host makes for one instance, and through its
// YAudioPluginInterface base the host-facing wrapper of that instance. Parameter ids: the master
// bypass "MasterBypassID"; host parameter i the decimal text of i (digits only: any other text
// addresses nothing). Chunks: the parameter chunk 'elck' of the library base and 'Talv', the
// instance's settings.
//
// MIDI out goes through a fixed queue made at construction: the instance fills it during a block,
// the block's end posts it to the host; past its room events are dropped and counted.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YMemoryStream.h"
#include "hosts/aax/YAAXEffectParameters.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YRefusalCount.h"

#include <atomic>
#include <memory>

class YFallbackHostServices;
class YHostInstanceServices;

class YAudioPluginAAXAdapter final : public YAAXEffectParameters, public YAudioPluginInterface
{
public:
    static constexpr const char* kBypassId = "MasterBypassID";
    static constexpr Aax::TypeID kStateChunkID = Aax::FourCC('T', 'a', 'l', 'v');
    static constexpr int32_t kMIDIQueueRoom = 1024;
    // A parameter change from the host has no position in the block.
    static constexpr int32_t kNoSampleOffset = 0x7fffffff;
    // Context fields this adapter reads.
    static constexpr int32_t kFieldAudioInput = 0;
    static constexpr int32_t kFieldSideChain = 1;
    static constexpr int32_t kFieldAudioOutput = 2;
    static constexpr int32_t kFieldBufferLength = 3;
    static constexpr int32_t kFieldBypassPort = 4;
    static constexpr int32_t kFieldMIDIInput = 5;
    static constexpr int32_t kFieldMIDIOutput = 6;
    static constexpr int32_t kFieldPrivateData = 7;

    // Host main thread. Attaches the instance with the format name "AAX" and sets it up at
    // 44100 Hz; the host's rate and stems come with EffectInit.
    explicit YAudioPluginAAXAdapter(std::unique_ptr<YAudioPlugin> plugin);

    // ---- the AAX side (host main thread unless marked) ---------------------------------------------
    Aax::Result NotificationReceived(Aax::TypeID type, const void* data, uint32_t size) override;
    Aax::Result GetParameterName(const char* id, Aax::Text* name) override;
    Aax::Result GetParameterNameOfLength(const char* id, Aax::Text* name, int32_t length) override;
    Aax::Result GetParameterDefaultNormalizedValue(const char* id, double* value) override;
    Aax::Result GetParameterStringFromValue(const char* id, double value, Aax::Text* text, int32_t length) override;
    Aax::Result GetParameterNormalizedValue(const char* id, double* value) override;
    Aax::Result SetParameterNormalizedValue(const char* id, double value) override;
    Aax::Result SetParameterNormalizedRelative(const char* id, double delta) override;
    // Any thread. Ignored by the instance while it mutes host automation (its own echo).
    Aax::Result UpdateParameterNormalizedValue(const char* id, double value, Aax::UpdateSource source) override;
    Aax::Result ResetFieldData(int32_t field, void* data, uint32_t size) override;
    Aax::Result GetNumberOfChunks(int32_t* count) override;
    Aax::Result GetChunkIDFromIndex(int32_t index, Aax::TypeID* id) override;
    Aax::Result GetChunkSize(Aax::TypeID id, uint32_t* size) override;
    Aax::Result GetChunk(Aax::TypeID id, Aax::PlugInChunk* chunk) override;
    Aax::Result SetChunk(Aax::TypeID id, const Aax::PlugInChunk* chunk) override;
    Aax::Result EffectInit() override;
    // Reads the host's stems, sets the instance up for them and reports its latency.
    virtual Aax::Result PreparePlugin();

    // ---- the audio road (host audio thread) ---------------------------------------------------------
    // One block of this instance. Never allocates and never waits for a lock another thread holds
    // while working (the MIDI queue's lock is held only to post or append).
    void Process(Aax::ProcessContext& context);
    void GetPlaybackInfo();
    // Host audio thread. The instance's input groups (main, side chain; `stride` entries each) from
    // the host's array of inputChannels main channels followed, when sideChain is given, by the
    // side-chain channel that *sideChain indexes.
    static void ArrangeInputs(float* const* host, int32_t inputChannels, const int32_t* sideChain, int32_t groups,
                              int32_t stride, float** arranged);

    // ---- YAudioPluginInterface --------------------------------------------------------------------
    // Editor thread. Touches of a host row's control reach the host's view container (presses and
    // releases, a right or middle button marked) and then begin or end the gesture; without a
    // bound view and an editor nothing happens at all.
    void TouchAutomation(int32_t parameter, YParameterTouchEvent& event) override;
    // Editor thread. Asks the view container for the size (never waits: a resize under way
    // refuses); always answers false, the host's resize reaching the editor by its own way.
    int32_t ChangeEditorSize(int32_t width, int32_t height) override;
    void BeginEdit(int32_t parameter) override;
    void PerformEdit(int32_t parameter, double normalized) override;
    void EndEdit(int32_t parameter) override;
    void SendBypassAutomation(bool on) override;
    // Host audio thread, inside a block.
    // Any thread. On the host audio thread (inside a block) the queue's lock is only tried: an
    // event that would have to wait is refused and counted (ReportRefusedEntries); other threads
    // wait for the lock, which is only ever held for a copy.
    void GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) override;
    void ReportLatency(int32_t latency) override;

    // The host parameter an id addresses, or -1 ("MasterBypassID" too).
    int32_t ParameterIndex(const char* id);
    int64_t GetDroppedMIDIEvents() const { return m_DroppedMIDI.Get(); }
    int64_t ReportRefusedEntries() override { return m_DroppedMIDI.Report("MIDI events to the AAX host"); }
    const YString& GetTrackName() const { return m_TrackName; }
    const YString& GetSessionPath() const { return m_SessionPath; }
    int32_t GetInputChannels() const { return m_InputChannels; }
    int32_t GetOutputChannels() const { return m_OutputChannels; }
    // Adapters alive in the process (the library may be unloaded at 0).
    static int32_t GetLiveCount() { return s_Live.load(); }
    // The view the editor binds (the editor work sets it); null without one.
    void SetViewContainer(Aax::IViewContainer* container) { m_ViewContainer = container; }

private:
    ~YAudioPluginAAXAdapter() override;

    template <class Read>
    bool ReadRow(int32_t index, Read&& read);
    void ScheduleIncomingMIDI(Aax::ProcessContext& context);
    void PostOutgoingMIDI(Aax::ProcessContext& context);
    bool IsBypassId(const char* id) const;

    std::unique_ptr<YFallbackHostServices> m_FallbackServices;
    YHostInstanceServices* m_Services = nullptr;
    int32_t m_BaseChunkCount = 1;
    YMemoryStream m_ChunkStream;
    // What the last GetChunkSize of 'Talv' answered: GetChunk writes no more.
    int64_t m_ReportedChunkSize = -1;
    int32_t m_InputChannels = 0;
    int32_t m_OutputChannels = 0;
    bool m_Ready = false;
    YCriticalSection m_MIDILock;
    std::unique_ptr<Aax::MidiPacket[]> m_MIDIQueue;
    int32_t m_MIDICount = 0;
    YRefusalCount m_DroppedMIDI;
    Aax::IViewContainer* m_ViewContainer = nullptr;
    YString m_TrackName;
    YString m_SessionPath;
    static std::atomic<int32_t> s_Live;
};
