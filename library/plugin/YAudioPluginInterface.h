// The host-facing wrapper that every host adapter contains. The adapter attaches the product
// instance, sets rate, channel counts and offline mode, and hands each audio block to
// ProcessAudio; the instance talks back to the host through the virtual operations, which each
// adapter implements. OnTimer is called every 100 ms on the GUI thread by the adapter's timer.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "plugin/YTransportInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
class YAudioPluginBase;
struct YParameterTouchEvent;

class YAudioPluginInterface : public YEventListener
{
public:
    // Magnitude of a first input sample that silences its channel for the block; any input sample
    // beyond it, or not finite, counts as silence.
    static constexpr float kInputLimit = 100000.0f;
    // Open gestures older than this are ended by the timer.
    static constexpr uint64_t kGestureTimeout = 1000;

    YAudioPluginInterface();
    // Uninitialises and destroys the instance and releases the module reference.
    ~YAudioPluginInterface() override;
    YAudioPluginInterface(const YAudioPluginInterface&) = delete;
    YAudioPluginInterface& operator=(const YAudioPluginInterface&) = delete;

    // ---- what the adapters implement --------------------------------------------------------
    // A gesture of the editor on a row's control: kind 0 begins a gesture, 3 ends it.
    virtual void TouchAutomation(int32_t parameter, YParameterTouchEvent& event);
    // The same with only a kind.
    void TouchAutomationKind(int32_t parameter, int32_t kind);
    virtual void BeginEdit(int32_t parameter) = 0;
    virtual void PerformEdit(int32_t parameter, double normalized) = 0;
    virtual void SendParameterValue(int32_t parameter, double normalized) { PerformEdit(parameter, normalized); }
    virtual void EndEdit(int32_t parameter) = 0;
    virtual void SendBypassAutomation(bool) {}
    // bytes: four message bytes at an offset from the block start.
    virtual void GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) = 0;
    virtual void ReportLatency(int32_t latency);
    virtual void UpdateParameterNames() {}
    virtual void NotifyPresetChanged() {}
    virtual int32_t ChangeEditorSize(int32_t, int32_t) { return 0; }
    // GUI thread (the instance's DeliverHostReports): logs what the adapter's own fixed queues
    // (MIDI to and from the host) refused since the last report, once (YRefusalCount::Report);
    // returns how many.
    virtual int64_t ReportRefusedEntries() { return 0; }

    // ---- automation to the host ----------------------------------------------------------------
    // One changed value inside a gesture (opened here, ended by the editor, EndAllTouches or the
    // timer); host automation is muted meanwhile so the host's echo is not a new change.
    void SendAutomation(int32_t parameter, double normalized);
    // Host main or editor thread (VST 3 wants edits on its UI thread): one change that no gesture
    // of the editor made (a learnt MIDI controller's value), as a complete edit: begin, perform,
    // end; only the perform inside a gesture that is open on the row. The caller checks that the
    // row is host-visible. Muted against the host's echo like SendAutomation; takes the short
    // gesture lock.
    void SendParameterChange(int32_t parameter, double normalized);
    // Every host-candidate row whose value changed since it was last sent (then all gestures
    // end); without a host interface every row's value-changed event runs instead.
    static void SendAllAutomation(YAudioPluginBase& instance);
    // Ends every open gesture in the order they began.
    void EndAllTouches();
    // The process-wide menu-modifier option: when set, a right-click with a modifier key asks
    // for a parameter's menu instead of a plain one.
    static void SetMenuModifierOption(bool on);
    static bool GetMenuModifierOption();
    // The editor-size guard: taken (0 to 1) by a resize request or an attach, never waited for.
    bool TryTakeEditorSizeGuard()
    {
        int32_t expected = 0;
        return m_EditorSizeGuard.compare_exchange_strong(expected, 1);
    }
    void ReleaseEditorSizeGuard()
    {
        int32_t expected = 1;
        m_EditorSizeGuard.compare_exchange_strong(expected, 0);
    }

    // ---- what the adapters call ---------------------------------------------------------------
    // Takes ownership of the instance and initialises it (a YException from Initialize is
    // passed over: the instance stays).
    void AttachPlugin(std::unique_ptr<YAudioPlugin> plugin, const YString& hostAPIName);
    // Sets the process-wide Bitwig flag when the host application name begins with "Bitwig".
    void DetectHostQuirks();
    static bool IsHostBitwig();
    // Host main thread (set-up; they wait for the instance's locks).
    bool SetSampleRate(double rate);
    bool SetChannelCounts(int32_t inputs, int32_t outputs);
    bool SetOffline(bool offline);
    void SetOfflineAndUpdate(bool offline);
    void UpdateSetup(bool onlyIfChanged);
    // Host audio thread: one host block. Never waits for a lock another thread holds and never
    // allocates: the instance's gate only tries its locks and passes the block through while
    // another thread works under them.
    void ProcessAudio(float** inputs, float** outputs, int32_t frames);
    // Editor or host main thread (they take the short gesture lock).
    void BeginTouch(int32_t parameter);
    void EndTouch(int32_t parameter);
    // GUI thread, every 100 ms: ends stale gestures and delivers what the instance left for this
    // thread (YAudioPlugin::DeliverHostReports, a pending latency included).
    void OnTimer();
    // Host main or editor thread only (VST 3 wants restartComponent on its UI thread): when a
    // latency change is pending, reports the instance's latency unless the host has it already.
    void DeliverPendingLatency();

    YAudioPlugin* GetPlugin() const { return m_Plugin.get(); }
    YTransportInfo& GetTransport() { return m_Transport; }
    void SetHostApplicationName(const YString& name) { m_HostApplicationName = name; }
    const YString& GetHostApplicationName() const { return m_HostApplicationName; }
    int32_t GetLatency() const { return m_Latency; }
    bool IsLatencyReported() const { return m_LatencyReported; }
    bool IsLatencyPending() const { return m_LatencyPending.load(); }
    void SetLatencyPending() { m_LatencyPending = true; }
    int32_t GetHostInputChannels() const { return m_HostInputChannels; }
    int32_t GetHostOutputChannels() const { return m_HostOutputChannels; }
    int32_t GetOpenGestureCount();

private:
    struct Gesture
    {
        int32_t m_Parameter;
        uint64_t m_Start;
    };

    // Fills null and missing channel pointers of a host array for the instance's layout.
    void AdaptChannels(float** channels, int32_t hostChannels, int32_t busCount, bool inputSide, int32_t frames);
    // Makes both scratch channels hold at least frames samples (the input one silent).
    void ReserveScratch(int32_t frames);

    std::vector<Gesture> m_Gestures;
    YCriticalSection m_GestureLock;
    std::vector<float> m_InputScratch;
    std::vector<float> m_OutputScratch;
    int32_t m_HostInputChannels = 1;
    int32_t m_HostOutputChannels = 1;
    int32_t m_Latency = 0;
    std::atomic<bool> m_LatencyPending{false};
    std::atomic<int32_t> m_EditorSizeGuard{0};
    bool m_LatencyReported = false;
    YString m_HostAPIName;
    YString m_HostApplicationName;
    std::unique_ptr<YAudioPlugin> m_Plugin;
    YTransportInfo m_Transport;
};
