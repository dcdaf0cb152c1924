#include "plugin/YAudioPluginInterface.h"

#include "core/YException.h"
#include "platform/ipp/IppCore.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YMuteScope.h"
#include "plugin/YParameterTouchEvent.h"
#include "plugin/YPluginClock.h"
#include "runtime/YModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
std::atomic<bool> g_HostIsBitwig{false};
std::atomic<bool> g_MenuModifierOption{false};
// The host parameter table's bit of parameters that hosts may see.
constexpr uint32_t kHostCandidate = 1u << 3;
// Values closer than this to the last sent one are not sent again.
constexpr double kSendEpsilon = 1e-8;
// The gesture list keeps this much room; a longer one gives its storage back when it empties.
constexpr size_t kGestureRoom = 16;

size_t ScratchCapacity(int32_t frames)
{
    return frames < 3 ? size_t(frames) : std::bit_ceil(uint32_t(frames));
}

// Host blocks up to this length find the scratch channels ready after a set-up.
constexpr int32_t kReservedFrames = 4096;

// Whether a sample is one an instance can process: finite and not beyond the input limit.
// (NaN fails the comparison.)
inline bool Usable(float x, float limit) { return std::fabs(x) <= limit; }

// Sets every unusable sample to 0. The first pass only reads, so that a clean block (the usual
// case) costs one vectorised scan and writes nothing.
void SilenceUnusable(float* x, int32_t n, float limit)
{
    bool bad = false;
    for (int32_t i = 0; i < n; ++i) bad |= !Usable(x[i], limit);
    if (!bad) return;
    for (int32_t i = 0; i < n; ++i)
        if (!Usable(x[i], limit)) x[i] = 0.0f;
}
}  // namespace

YAudioPluginInterface::YAudioPluginInterface() { m_Gestures.reserve(kGestureRoom); }

YAudioPluginInterface::~YAudioPluginInterface()
{
    YModule* module = nullptr;
    YCatchConvention("YAudioPluginInterface::~YAudioPluginInterface", [&] {
        if (!m_Plugin) return;
        module = m_Plugin->GetModule();
        m_Plugin->Uninitialize();
    });
    YCatchConvention("YAudioPluginInterface::~YAudioPluginInterface", [&] { m_Plugin.reset(); });
    // The module goes only after the instance that used it.
    if (module) YModuleDecRef(module);
    DisconnectAll();
}

void YAudioPluginInterface::TouchAutomation(int32_t parameter, YParameterTouchEvent& event)
{
    if (event.m_Kind == YParameterTouchEvent::kLeftDown)
        BeginTouch(parameter);
    else if (event.m_Kind == YParameterTouchEvent::kLeftUp)
        EndTouch(parameter);
}

void YAudioPluginInterface::TouchAutomationKind(int32_t parameter, int32_t kind)
{
    YParameterTouchEvent event;
    event.m_Kind = kind;
    TouchAutomation(parameter, event);
}

void YAudioPluginInterface::SetMenuModifierOption(bool on) { g_MenuModifierOption = on; }
bool YAudioPluginInterface::GetMenuModifierOption() { return g_MenuModifierOption.load(); }

// ---- automation to the host -------------------------------------------------------------------

void YAudioPluginInterface::SendAutomation(int32_t parameter, double normalized)
{
    if (!m_Plugin || parameter < 0 || parameter >= m_Plugin->GetHostParameterCount()) return;
    YMuteScope mute(m_Plugin->HostAutomationMute());
    YCatchConvention("YAudioPluginInterface::SendAutomation", [&] {
        BeginTouch(parameter);
        PerformEdit(parameter, normalized);
    });
}

void YAudioPluginInterface::SendParameterChange(int32_t parameter, double normalized)
{
    std::optional<YMuteScope> mute;
    if (m_Plugin) mute.emplace(m_Plugin->HostAutomationMute());
    YCatchConvention("YAudioPluginInterface::SendParameterChange", [&] {
        YLock guard(m_GestureLock);
        const bool inGesture = std::any_of(m_Gestures.begin(), m_Gestures.end(),
                                           [&](const Gesture& g) { return g.m_Parameter == parameter; });
        if (!inGesture) BeginEdit(parameter);
        PerformEdit(parameter, normalized);
        if (!inGesture) EndEdit(parameter);
    });
}

void YAudioPluginInterface::SendAllAutomation(YAudioPluginBase& instance)
{
    YMuteScope mute(instance.HostAutomationMute());
    YCatchConvention("YAudioPluginInterface::SendAllAutomation", [&] {
        YHostParameterTable* table = instance.GetHostParameterTable();
        if (!table) return;
        const int32_t n = instance.GetHostParameterCount();
        YAudioPluginInterface* host = instance.GetHostInterface();
        if (!host)
        {
            for (int32_t row = 0; row < n && row < table->GetRowCount(); ++row)
                if (YParameterBase* p = table->GetParameter(row))
                {
                    YEventValue args;
                    args.m_Sender = p;
                    p->m_ValueChangedEvent.ExecuteImmediately(args);
                }
            return;
        }
        {
            YLock guard(table->GetLock());
            for (int32_t row = 0; row < n && row < table->GetRowCount(); ++row)
            {
                YParameterBase* p = table->GetParameter(row);
                if (!p || !p->HasOption(kHostCandidate)) continue;
                const double value = p->GetNormalized();
                YHostParameterTable::Row& entry = table->GetRow(row);
                if (std::fabs(value - entry.m_LastSentValue) < kSendEpsilon) continue;
                host->SendParameterValue(row, value);
                entry.m_LastSentValue = value;
            }
        }
        host->EndAllTouches();
    });
}

void YAudioPluginInterface::EndAllTouches()
{
    YLock guard(m_GestureLock);
    for (const Gesture& g : m_Gestures) EndEdit(g.m_Parameter);
    const bool grown = m_Gestures.capacity() > kGestureRoom;
    m_Gestures.clear();
    if (grown)
    {
        m_Gestures.shrink_to_fit();
        m_Gestures.reserve(kGestureRoom);
    }
}

void YAudioPluginInterface::ReportLatency(int32_t latency)
{
    m_Latency = latency;
    if (latency != 0) m_LatencyReported = true;
}

void YAudioPluginInterface::AttachPlugin(std::unique_ptr<YAudioPlugin> plugin, const YString& hostAPIName)
{
    if (plugin->GetModule()) plugin->GetModule()->AddRef();
    m_Plugin = std::move(plugin);
    m_Plugin->SetHostInterface(this);
    m_HostAPIName = hostAPIName;
    m_Plugin->SetHostAPIName(&m_HostAPIName);
    YCatchConvention("YAudioPluginInterface::AttachPlugin", [&] { m_Plugin->Initialize(); });
    const int32_t channels = m_Plugin->GetMaximumChannelCount();
    m_HostInputChannels = channels;
    m_HostOutputChannels = channels;
    m_Plugin->SetChannelCount(channels);
    ReserveScratch(kReservedFrames);
}

void YAudioPluginInterface::DetectHostQuirks()
{
    static const YString bitwig("Bitwig");
    if (m_HostApplicationName.GetLength() >= 6 && m_HostApplicationName.CompareNoCase(0, bitwig, 0, 6) == 0)
        g_HostIsBitwig = true;
}

bool YAudioPluginInterface::IsHostBitwig() { return g_HostIsBitwig.load(); }

bool YAudioPluginInterface::SetSampleRate(double rate)
{
    if (std::fabs(rate - m_Plugin->GetSampleRate()) < 1e-10) return false;
    m_Plugin->SetSampleRate(rate);
    return true;
}

bool YAudioPluginInterface::SetChannelCounts(int32_t inputs, int32_t outputs)
{
    const bool changed = inputs != m_HostInputChannels || outputs != m_HostOutputChannels;
    m_HostInputChannels = inputs;
    m_HostOutputChannels = outputs;
    return changed;
}

bool YAudioPluginInterface::SetOffline(bool offline) { return m_Plugin->SetOffline(offline); }

void YAudioPluginInterface::SetOfflineAndUpdate(bool offline)
{
    if (SetOffline(offline)) UpdateSetup(false);
}

void YAudioPluginInterface::UpdateSetup(bool onlyIfChanged)
{
    const int32_t channels = m_Plugin->ClampChannelCount(std::max(m_HostInputChannels, m_HostOutputChannels));
    if (onlyIfChanged && channels == m_Plugin->GetChannelCount()) return;
    m_Plugin->SetChannelCount(channels);
    m_Plugin->Setup();
    // The scratch channels are made here, not on the audio thread.
    ReserveScratch(kReservedFrames);
    m_Plugin->StoreTotalLatency();
    ReportLatency(m_Plugin->GetReportedLatency());
    m_Plugin->CancelLatencyCheck();
    m_LatencyPending = true;
}

void YAudioPluginInterface::ReserveScratch(int32_t frames)
{
    const size_t capacity = ScratchCapacity(frames);
    if (m_InputScratch.size() < capacity) m_InputScratch.resize(capacity, 0.0f);
    if (m_OutputScratch.size() < capacity) m_OutputScratch.resize(capacity, 0.0f);
}

void YAudioPluginInterface::AdaptChannels(float** channels, int32_t h, int32_t busCount, bool inputSide, int32_t frames)
{
    if (h <= 0) return;
    const int32_t stride = m_Plugin->GetChannelStride();
    // The arrays hold `stride` entries per bus; a larger channel count must not reach past them.
    const int32_t n = std::min(m_Plugin->GetChannelCount(), stride);
    std::vector<float>& scratch = inputSide ? m_InputScratch : m_OutputScratch;
    if (scratch.size() < size_t(frames)) scratch.resize(ScratchCapacity(frames), 0.0f);  // longer than any before
    float* s = scratch.data();
    for (int32_t b = 0; b < busCount; ++b)
    {
        float** bus = channels + size_t(b) * size_t(stride);
        if (h < n)
        {
            if (!bus[0])
                for (int32_t c = 0; c < n; ++c) bus[c] = s;
            else
            {
                for (int32_t c = 1; c < h; ++c)
                    if (!bus[c]) bus[c] = bus[c - 1];
                for (int32_t c = h; c < n; ++c) bus[c] = s;
                // A mono input feeds both channels.
                if (inputSide && n == 2 && h == 1) bus[1] = bus[0];
            }
        }
        else if (n == 1)
        {
            if (!bus[0]) bus[0] = s;
        }
        else if (n >= 2)
        {
            if (!bus[0])
                for (int32_t c = 0; c < n; ++c) bus[c] = s;
            else
                for (int32_t c = 1; c < n; ++c)
                    if (!bus[c]) bus[c] = bus[c - 1];
        }
    }
}

void YAudioPluginInterface::ProcessAudio(float** inputs, float** outputs, int32_t frames)
{
    ippSetFlushToZero(1, nullptr);
    ippSetDenormAreZeros(1);
    YCatchConvention("YAudioPluginInterface::ProcessAudio", [&] {
        if (!outputs || !outputs[0] || frames < 0 || !m_Plugin) return;
        YAudioPlugin& plugin = *m_Plugin;
        const int32_t stride = plugin.GetChannelStride();
        const bool hasInputs = plugin.GetInputBusCount() >= 1 && inputs;
        if (hasInputs) AdaptChannels(inputs, m_HostInputChannels, plugin.GetInputBusCount(), true, frames);
        AdaptChannels(outputs, m_HostOutputChannels, plugin.GetOutputBusCount(), false, frames);
        if (hasInputs && frames > 0)
        {
            const int32_t channels = std::min(m_HostInputChannels, stride);
            for (int32_t b = 0; b < plugin.GetInputBusCount(); ++b)
                for (int32_t c = 0; c < channels; ++c)
                {
                    float* channel = inputs[b * stride + c];
                    if (channel && std::fabs(channel[0]) > kInputLimit) std::memset(channel, 0, sizeof(float) * size_t(frames));
                }
            // The host's input may also hold NaN, infinities or absurd levels further on: they
            // count as silence before the gate (sleep test, processing, bypass) reads them, so that
            // no filter, detector or shifter state is poisoned. Modules inside the instance read
            // buffers made from these, which every gate's output clamp keeps finite.
            const int32_t adapted = std::min(plugin.GetChannelCount(), stride);
            for (int32_t b = 0; b < plugin.GetInputBusCount(); ++b)
                for (int32_t c = 0; c < adapted; ++c)
                    if (float* channel = inputs[b * stride + c]) SilenceUnusable(channel, frames, kInputLimit);
        }
        // The instance hears the musical position of the sound it outputs now.
        YTransportInfo transport = m_Transport;
        const int32_t latency = plugin.GetStoredLatency();
        if (latency > 0 && transport.m_MusicalPosition >= 0.0 && plugin.GetSampleRate() > 0.0)
        {
            transport.m_MusicalPosition -= latency * transport.m_Tempo / (60.0 * plugin.GetSampleRate());
            if (transport.m_Numerator <= 0) transport.m_Numerator = 4;
            const int64_t whole = int64_t(transport.m_MusicalPosition);
            transport.m_BarStart = double(whole - whole % transport.m_Numerator);
        }
        plugin.ProcessAudio_Gate(hasInputs ? inputs : nullptr, outputs, frames, &transport);
    });
}

// ---- gestures and the timer -----------------------------------------------------------------

void YAudioPluginInterface::BeginTouch(int32_t parameter)
{
    YLock guard(m_GestureLock);
    const uint64_t now = YPluginClock::Milliseconds();
    for (Gesture& g : m_Gestures)
        if (g.m_Parameter == parameter)
        {
            g.m_Start = now;
            return;
        }
    m_Gestures.push_back(Gesture{parameter, now});
    BeginEdit(parameter);
}

void YAudioPluginInterface::EndTouch(int32_t parameter)
{
    YLock guard(m_GestureLock);
    for (size_t i = 0; i < m_Gestures.size(); ++i)
        if (m_Gestures[i].m_Parameter == parameter)
        {
            EndEdit(parameter);
            m_Gestures.erase(m_Gestures.begin() + std::ptrdiff_t(i));
            return;
        }
}

int32_t YAudioPluginInterface::GetOpenGestureCount()
{
    YLock guard(m_GestureLock);
    return int32_t(m_Gestures.size());
}

void YAudioPluginInterface::OnTimer()
{
    YCatchConvention("YAudioPluginInterface::OnTimer", [&] {
        {
            YLock guard(m_GestureLock);
            const uint64_t now = YPluginClock::Milliseconds();
            for (size_t i = 0; i < m_Gestures.size();)
            {
                const uint64_t start = m_Gestures[i].m_Start;
                const uint64_t age = now >= start ? now - start : start - now;
                if (age > kGestureTimeout)
                {
                    EndEdit(m_Gestures[i].m_Parameter);
                    m_Gestures.erase(m_Gestures.begin() + std::ptrdiff_t(i));
                }
                else
                    ++i;
            }
        }
        if (m_Plugin) m_Plugin->DeliverHostReports();
    });
}

void YAudioPluginInterface::DeliverPendingLatency()
{
    // Cleared before the latency is read: a change flagged meanwhile comes at the next tick.
    if (!m_Plugin || !m_LatencyPending.exchange(false)) return;
    m_Plugin->StoreTotalLatency();
    const int32_t latency = m_Plugin->GetReportedLatency();
    m_Plugin->CancelLatencyCheck();
    if (latency != m_Latency) ReportLatency(latency);
}
