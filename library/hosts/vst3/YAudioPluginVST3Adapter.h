// The one object a VST 3 host gets for an instance: audio component, audio processor, edit
// controller (with units and the program list), MIDI mapping and track-information listener at
// once, and, through its YAudioPluginInterface base, the host-facing wrapper of its instance.
// Component and controller are one object: hosts are never asked to connect them.
//
// Parameter ids: host-table rows 0 .. count-1; 32767 bypass; 32766 program change (the program
// list, no parameter of its own); from 10000 MIDI controllers, 130 per channel (128 controllers,
// channel pressure, pitch bend): one channel block when the instance has inputs, 16 otherwise.
#pragma once

#include "core/YCriticalSection.h"
#include "platform/vst3/Vst3ContextMenu.h"
#include "platform/vst3/Vst3Controller.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YRefusalCount.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class YFallbackHostServices;
class YHostInstanceServices;

class YAudioPluginVST3Adapter : public Steinberg::Vst::IComponent,
                                public Steinberg::Vst::IAudioProcessor,
                                public Steinberg::Vst::IEditController,
                                public Steinberg::Vst::IEditController2,
                                public Steinberg::Vst::IUnitInfo,
                                public Steinberg::Vst::IMidiMapping,
                                public Steinberg::Vst::ChannelContext::IInfoListener,
                                public YAudioPluginInterface
{
public:
    // The editor view createView makes (YVST3Editor.h).
    class YEditor;
    static constexpr Steinberg::Vst::ParamID kMIDIControllerBase = 10000;
    static constexpr int32_t kMIDIControllersPerChannel = 130;
    static constexpr Steinberg::Vst::ParamID kProgramChangeId = 32766;
    static constexpr Steinberg::Vst::ParamID kBypassId = 32767;
    // A host value of the bypass above this switches bypass on.
    static constexpr double kBypassThreshold = 0.5;
    static constexpr int32_t kProgramCount = 128;

    // Attaches the instance (its Initialize runs) with the host API name "VST3". The reference
    // count starts at 1.
    explicit YAudioPluginVST3Adapter(std::unique_ptr<YAudioPlugin> plugin);

    // ---- FUnknown ------------------------------------------------------------------------------
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    // ---- IPluginBase ---------------------------------------------------------------------------
    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult terminate() override;

    // ---- IComponent ----------------------------------------------------------------------------
    Steinberg::tresult getControllerClassId(Steinberg::TUID classId) override;
    Steinberg::tresult setIoMode(Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction) override;
    Steinberg::tresult getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction,
                                  Steinberg::int32 index, Steinberg::Vst::BusInfo& info) override;
    Steinberg::tresult getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction,
                                   Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult setActive(Steinberg::TBool state) override;
    // Host main. A restore waits for the instance's locks and mutes host automation meanwhile.
    Steinberg::tresult setState(Steinberg::IBStream* state) override;
    // Host main. Waits briefly for the instance's locks to take what the host set or automated
    // before (values still queued, controller values), then saves without muting anything.
    Steinberg::tresult getState(Steinberg::IBStream* state) override;

    // ---- IAudioProcessor -----------------------------------------------------------------------
    Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult getBusArrangement(Steinberg::Vst::BusDirection direction, Steinberg::int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arrangement) override;
    Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 getLatencySamples() override;
    Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;
    // Host audio. Never waits for a lock another thread holds while working, never allocates:
    // controller values and parameter points go to the instance's automation queue, events to
    // its MIDI queue, and its gate only tries the instance's locks.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 getTailSamples() override;

    // ---- IEditController -----------------------------------------------------------------------
    Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::int32 getParameterCount() override;
    Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                             Steinberg::String128 string) override;
    Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                             Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue plainValue) override;
    // Host main. The value set on the controller until the instance has taken it, else the row's.
    Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
    // Host main. Kept for getParamNormalized; the instance takes it before its next block (or
    // before the next save when no block runs).
    Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    // ---- IEditController2 ----------------------------------------------------------------------
    Steinberg::tresult setKnobMode(Steinberg::Vst::KnobMode mode) override;
    Steinberg::tresult openHelp(Steinberg::TBool onlyCheck) override;
    Steinberg::tresult openAboutBox(Steinberg::TBool onlyCheck) override;

    // ---- IUnitInfo -----------------------------------------------------------------------------
    Steinberg::int32 getUnitCount() override;
    Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 getProgramListCount() override;
    Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::String128 name) override;
    Steinberg::tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                      Steinberg::CString attributeId, Steinberg::String128 attributeValue) override;
    Steinberg::tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;
    Steinberg::tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                           Steinberg::int16 midiPitch, Steinberg::String128 name) override;
    Steinberg::Vst::UnitID getSelectedUnit() override;
    Steinberg::tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction,
                                    Steinberg::int32 busIndex, Steinberg::int32 channel,
                                    Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                          Steinberg::IBStream* data) override;

    // ---- IMidiMapping and IInfoListener ----------------------------------------------------------
    Steinberg::tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   Steinberg::Vst::ParamID& id) override;
    Steinberg::tresult setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

    // ---- YAudioPluginInterface -----------------------------------------------------------------
    // A middle click, or the right click that the menu-modifier option picks, on a parameter's
    // control opens the host's context menu for that parameter.
    void TouchAutomation(int32_t parameter, YParameterTouchEvent& event) override;
    void BeginEdit(int32_t parameter) override;
    void PerformEdit(int32_t parameter, double normalized) override;
    void EndEdit(int32_t parameter) override;
    // An edit of the bypass id without a gesture; the host's echo still takes effect.
    void SendBypassAutomation(bool state) override;
    // Host audio thread. Queued for the host until the end of the next process call, in room
    // made at construction (never allocates; past 4096 events a block drops the rest).
    void GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) override;
    // Events GenerateMIDIEvent dropped (any thread), and their report (GUI thread).
    int64_t GetDroppedMIDIEvents() const { return m_DroppedOutgoingEvents.Get(); }
    int64_t ReportRefusedEntries() override { return m_DroppedOutgoingEvents.Report("MIDI events to the VST 3 host"); }
    // Stores the latency and restarts the component (unless another call holds the busy flag).
    void ReportLatency(int32_t latency) override;
    void UpdateParameterNames() override;
    // Asks the host's frame for the size times the view's content scale; true also while a resize
    // of the adapter's own is under way (re-entry from the host's resize).
    int32_t ChangeEditorSize(int32_t width, int32_t height) override;

    // ---- what the editor view registers ---------------------------------------------------------
    // The view while it exists (its destructor clears it), the host's frame (setFrame), the
    // content scale (setContentScaleFactor) and whether resize requests may reach the host (not
    // while the host's own onSize runs). Neither the view nor the frame is referenced here.
    void SetEditorView(Steinberg::IPlugView* view) { m_EditorView = view; }
    Steinberg::IPlugView* GetEditorView() const { return m_EditorView; }
    void SetPlugFrame(Steinberg::IPlugFrame* frame) { m_PlugFrame = frame; }
    Steinberg::IPlugFrame* GetPlugFrame() const { return m_PlugFrame; }
    void SetContentScale(double scale) { m_ContentScale = scale; }
    double GetContentScale() const { return m_ContentScale; }
    void SetResizeAllowed(bool allowed) { m_ResizeAllowed = allowed; }
    void SetResizing(bool resizing) { m_Resizing = resizing; }

    // Host audio thread. One point of a host parameter queue (used by process; public for the
    // tests): host rows go to the instance's automation queue with their offset.
    void ProcessParameterChange(Steinberg::Vst::ParamID id, int32_t sampleOffset, double value);
    // The instance's host services (its own or the adapter's stand-in).
    YHostInstanceServices& GetServices() { return *m_Services; }
    const YString& GetTrackName() const { return m_TrackName; }

private:
    struct Bus
    {
        YString m_Name;
        Steinberg::Vst::BusType m_Type = Steinberg::Vst::kMain;
        Steinberg::uint32 m_Flags = Steinberg::Vst::kDefaultActive;
        Steinberg::Vst::SpeakerArrangement m_Arrangement = 0;
        int32_t m_EventChannels = 0;
        bool m_Active = true;
    };
    struct PendingValue
    {
        Steinberg::Vst::ParamID m_Id;
        double m_Value;
    };

    ~YAudioPluginVST3Adapter() override;

    std::vector<Bus>* FindBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction);
    void SetupAudioBuses();
    void SetupParameters();
    void AddParameter(Steinberg::Vst::ParamID id, const YString& title, int32_t stepCount, double defaultValue,
                      int32_t flags);
    // Title, step count and default of a host row, each read under a non-waiting try of the
    // parameter lock (a busy lock leaves it empty or 0).
    YString RowTitle(int32_t row);
    int32_t RowStepCount(int32_t row);
    double RowDefault(int32_t row);
    // Automatable unless the row's parameter says it is not (the MIDI-learn rows): hosts show
    // those but do not record automation for them.
    int32_t RowFlags(int32_t row);
    void Schedule(int32_t offset, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    void CopyTransport(const Steinberg::Vst::ProcessContext* context);
    void ScheduleInputEvents(Steinberg::Vst::IEventList* events);
    // Host audio thread, at the start of process: the values set on the controller since the
    // last call go to the instance's automation queue at offset 0 (the values lock only tried;
    // what it holds back goes with the next call).
    void TakeControllerValues();
    // Host main thread, holding the instance's locks before a save: the values set on the
    // controller go to the instance at once.
    void ApplyControllerValues();
    // Runs a flag change with the busy flag (setActive, setProcessing): the loser only stores.
    void ChangeRunState(bool& flag, bool state, bool onlyIfChanged);

    std::atomic<Steinberg::uint32> m_RefCount{1};
    std::unique_ptr<YFallbackHostServices> m_DefaultServices;
    YHostInstanceServices* m_Services = nullptr;
    bool m_Initialized = false;

    int32_t m_ProcessMode = -1;
    Steinberg::Vst::SpeakerArrangement m_InputArrangement = 0;
    Steinberg::Vst::SpeakerArrangement m_OutputArrangement = 0;
    int32_t m_ReportedLatency = 0;
    int32_t m_ReportedTail = 0;
    Steinberg::Vst::IComponentHandler* m_ComponentHandler = nullptr;  // counted
    YCriticalSection m_EventLock;
    std::vector<Steinberg::Vst::Event> m_OutgoingEvents;
    // The four bytes of each queued data event (parallel to m_OutgoingEvents), and those of the
    // events handed over in the last process call, which the host reads after it returns.
    std::vector<std::array<uint8_t, 4>> m_OutgoingBytes;
    std::vector<std::array<uint8_t, 4>> m_HandedBytes;
    Steinberg::IPlugView* m_EditorView = nullptr;
    Steinberg::IPlugFrame* m_PlugFrame = nullptr;
    double m_ContentScale = 1.0;
    bool m_ResizeAllowed = true;
    std::atomic<bool> m_Resizing{false};
    // Values the host set on the controller (setParamNormalized) that the instance has not taken
    // yet; getParamNormalized answers them meanwhile.
    static constexpr size_t kPendingRoom = 64;
    std::vector<PendingValue> m_PendingValues;
    YRefusalCount m_DroppedOutgoingEvents;
    YCriticalSection m_ValuesLock;
    bool m_Processing = false;
    bool m_Active = false;
    std::atomic<int32_t> m_Busy{0};
    Steinberg::Vst::ProcessSetup m_ProcessSetup{0, 0, 1024, 44100.0};
    std::vector<Bus> m_AudioInputs, m_AudioOutputs, m_EventInputs, m_EventOutputs;
    std::vector<Steinberg::Vst::ParameterInfo> m_Parameters;
    std::unordered_map<Steinberg::Vst::ParamID, int32_t> m_ParameterIndex;
    Steinberg::Vst::UnitID m_SelectedUnit = Steinberg::Vst::kRootUnitId;
    YString m_TrackName;
    uint32_t m_TrackColour = 0;
};
