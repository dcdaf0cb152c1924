#include "hosts/vst2/YAudioPluginVSTAdapter.h"

#include "core/YException.h"
#include "core/YLockWait.h"
#include "core/YRounding.h"
#include "hosts/YFallbackHostServices.h"
#include "hosts/YHostEditor.h"
#include "hosts/YHostCall.h"
#include "hosts/YHostText.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YHostStateChunk.h"
#include "plugin/YMuteScope.h"
#include "plugin/YPluginConfiguration.h"
#include "platform/win32/Win32User.h"
#include "runtime/YModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Vst2;
using YHostCall::Guarded;
using YHostCall::kMaxChannelPointers;

namespace
{
// Host versions below these get two channels per bus, and two declared inputs.
constexpr int32_t kWideChannelsVersion = 2300;
constexpr int32_t kTwoInputsVersion = 100;
// Characters the host's parameter texts get (with a terminating zero after them): hosts give
// more than the format's old eight, and nothing is written past this.
constexpr int32_t kParameterTextChars = 24;
constexpr int32_t kProgramNameChars = kVstMaxProgNameLen - 1;
constexpr int32_t kKeyNameChars = 63;
constexpr int32_t kPinLabelRoom = 64;
constexpr int32_t kHostProductRoom = 256;
// Positions closer to 0 than this count as none while rendering offline.
constexpr double kOfflineZero = 1e-10;
constexpr double kSlowestTempo = 1.0;

const char* const kVendor = "Brackenfold";

// The texts canDo answers, by answer kind.
const char* const kReceiveTexts[] = {"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents",
                                     "receiveVstMidiEvent"};
const char* const kSendTexts[] = {"sendVstEvents", "sendVstEvent", "sendVstMidiEvents", "sendVstMidiEvent"};
const char* const kYesTexts[] = {"midiProgramNames", "plugAsChannelInsert", "canMono", "plugAsSend",
                                 "receiveVstTimeInfo"};

template <size_t N>
bool IsOneOf(const char* text, const char* const (&list)[N])
{
    for (const char* item : list)
        if (std::strcmp(text, item) == 0) return true;
    return false;
}

bool IsDreamII(const char* product)
{
    static const YString dream("Dream II");
    return YHostText::FromNarrow(product, kHostProductRoom).CompareNoCase(dream) == 0;
}

}  // namespace

// The editor object the host's editor opcodes reach: the rectangle, opening in the host's window
// (an X window id in ptr), closing, idle (the instance's periodic update; the host's idle calls
// are where our windows' messages are pumped) and keys (character in index, virtual key in value).
// Without an editor it answers as an effect without one.
class YAudioPluginVSTAdapter::YEditor
{
public:
    explicit YEditor(YAudioPluginVSTAdapter& adapter) : m_Adapter(adapter) {}

    intptr_t Request(int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
    {
        switch (opcode)
        {
        case effEditGetRect:
            return GetRect(static_cast<ERect**>(ptr));
        case effEditOpen:
        {
            bool opened = false;
            YCatchConvention("YAudioPluginVSTAdapter::YEditor::open",
                             [&] { opened = AttachHostEditor(m_Adapter, reinterpret_cast<uintptr_t>(ptr)); });
            return opened ? 1 : 0;
        }
        case effEditClose:
            YCatchConvention("YAudioPluginVSTAdapter::YEditor::close", [&] { DetachHostEditor(m_Adapter); });
            return 0;
        case effEditIdle:
            YCatchConvention("YAudioPluginVSTAdapter::YEditor::idle", [&] {
                // The host's GUI thread: where the host wants ioChanged (a latency change the
                // worker left pending) and the learnt values the audio thread left.
                m_Adapter.GetPlugin()->DeliverHostReports();
                m_Adapter.GetPlugin()->ProcessUpdate();
                PumpEditorMessages();
            });
            return 0;
        case effEditKeyDown:
        case effEditKeyUp:
        {
            const bool down = opcode == effEditKeyDown;
            bool handled = false;
            YCatchConvention(down ? "YAudioPluginVSTAdapter::YEditor::onKeyDown" : "YAudioPluginVSTAdapter::YEditor::onKeyUp",
                             [&] { handled = SendHostEditorKey(m_Adapter, index, int32_t(value), down); });
            return handled ? 1 : 0;
        }
        default:
            return 0;
        }
    }

private:
    intptr_t GetRect(ERect** out)
    {
        if (out) *out = nullptr;
        YPluginEditorSize size;
        bool made = false;
        YCatchConvention("YAudioPluginVSTAdapter::YEditor::getRect", [&] { made = GetHostEditorSize(m_Adapter, size); });
        if (!made || !out) return 0;
        // One rectangle for the process, as hosts keep the pointer until the next request.
        static ERect rect;
        rect = {0, 0, int16_t(size.height), int16_t(size.width)};
        *out = &rect;
        return 1;
    }

    // Hosts on Windows pump our windows for free; here the host's idle calls do it.
    static void PumpEditorMessages() { Win32::PlatformPumpMessages(kIdlePumpBudgetMs); }

    static constexpr uint32_t kIdlePumpBudgetMs = 5;
    YAudioPluginVSTAdapter& m_Adapter;
};

YAudioPluginVSTAdapter::YAudioPluginVSTAdapter(HostCallback host, std::unique_ptr<YAudioPlugin> plugin,
                                               int32_t uniqueId)
    : YVST2Effect(host, 1, 0)
{
    for (MIDIQueue* q : {&m_OutFill, &m_OutSend, &m_InFill, &m_InDeliver})
        q->m_Events = std::make_unique<VstMidiEvent[]>(size_t(kMIDIQueueRoom));
    m_OutBlock = std::make_unique<uint8_t[]>(offsetof(VstEvents, events) + sizeof(VstEvent*) * size_t(kMIDIQueueRoom));
    AttachPlugin(std::move(plugin), YString("VST"));
    m_Services = &YFallbackHostServices::Resolve(*GetPlugin(), m_FallbackServices);
    try
    {
        Construct(uniqueId);
    }
    catch (const YException& e)
    {
        ShowWarningBox(e.GetMessage());
    }
    catch (...)
    {
        YLogForeignException("YAudioPluginVSTAdapter::YAudioPluginVSTAdapter");
    }
    DetectHostQuirks();
}

YAudioPluginVSTAdapter::~YAudioPluginVSTAdapter() = default;

void YAudioPluginVSTAdapter::Construct(int32_t uniqueId)
{
    YAudioPlugin& plugin = *GetPlugin();
    setNumParams(plugin.GetHostParameterCount());
    const int32_t version = getMasterVersion();
    char product[kHostProductRoom];
    getHostProductString(product);
    product[kHostProductRoom - 1] = 0;
    SetHostApplicationName(YHostText::FromNarrow(product, kHostProductRoom));
    m_HostIsNotDreamII = !IsDreamII(product);

    const int32_t inputBuses = plugin.GetInputBusCount();
    const int32_t outputBuses = plugin.GetOutputBusCount();
    if (version < kWideChannelsVersion && inputBuses >= 1) plugin.SetMaximumChannelCount(2);
    const bool wideOption = YPluginConfiguration::Get(YPluginConfiguration::kSurround) != 0 ||
                            YPluginConfiguration::Get(YPluginConfiguration::kAmbisonics) != 0;
    if (!wideOption && !(plugin.GetOptionByte(1) & kOptionWideChannels)) plugin.SetMaximumChannelCount(2);
    const int32_t c = plugin.GetMaximumChannelCount();
    m_ChannelsPerBus = c;

    auto addPins = [c](std::vector<YString>& names, const YString& bus) {
        YString prefix = bus;
        const char16_t last = bus.Last();
        prefix.Append(last >= u'0' && last <= u'9' ? YString(" ch ") : YString(" "));
        for (int32_t k = 1; k <= c; ++k)
        {
            YString name = prefix;
            name.Append(YString::FromInteger(k));
            names.push_back(name);
        }
    };
    for (int32_t b = 0; b < inputBuses; ++b) addPins(m_InputPinNames, plugin.GetInputBusName(b));
    for (int32_t b = 0; b < outputBuses; ++b) addPins(m_OutputPinNames, plugin.GetOutputBusName(b));

    m_HostInputChannels = c * inputBuses;
    m_HostOutputChannels = c * outputBuses;
    m_FullLayout = true;
    SetChannelCounts(c, c);
    plugin.SetChannelCount(c);
    setNumInputs(version < kTwoInputsVersion ? std::max(c * inputBuses, 2) : c * inputBuses);
    setNumOutputs(c * outputBuses);

    setUniqueID(uniqueId);
    canProcessReplacing(true);
    programsAreChunks(true);
    isSynth(plugin.TakesMIDIInput() && (inputBuses == 0 || c == 0));
    ReportLatency(plugin.GetReportedLatency());
    m_Editor = std::make_unique<YEditor>(*this);
    hasEditor(true);
}

// ---- set-up -----------------------------------------------------------------------------------------

bool YAudioPluginVSTAdapter::IsOffline()
{
    return m_HostIsNotDreamII && getCurrentProcessLevel() == kVstProcessLevelOffline;
}

void YAudioPluginVSTAdapter::setSampleRate(float rate)
{
    YVST2Effect::setSampleRate(rate);
    YCatchConvention("YAudioPluginVSTAdapter::setSampleRate", [&] {
        SetOffline(IsOffline());
        if (rate > 100.0f)
        {
            SetSampleRate(rate);
            UpdateSetup(false);
        }
    });
}

void YAudioPluginVSTAdapter::resume()
{
    YCatchConvention("YAudioPluginVSTAdapter::resume", [&] {
        YVST2Effect::resume();
        SetOffline(IsOffline());
        UpdateSetup(false);
    });
}

bool YAudioPluginVSTAdapter::setSpeakerArrangement(VstSpeakerArrangement* inputs, VstSpeakerArrangement* outputs)
{
    return Guarded("YAudioPluginVSTAdapter::setSpeakerArrangement", false, [&] {
        YAudioPlugin& plugin = *GetPlugin();
        const int32_t inputBuses = plugin.GetInputBusCount();
        const int32_t outputBuses = plugin.GetOutputBusCount();
        // A side the instance has but the host does not describe is refused.
        if (!outputs || (inputBuses > 0 && !inputs)) return false;
        const int32_t in = inputBuses > 0 ? inputs->numChannels : 0;
        const int32_t out = outputs->numChannels;
        if (in < 0 || out < 0 || in > m_ChannelsPerBus * inputBuses || out > m_ChannelsPerBus * outputBuses) return false;
        m_HostInputChannels = in;
        m_HostOutputChannels = out;
        m_FullLayout = in == m_ChannelsPerBus * inputBuses && out == m_ChannelsPerBus * outputBuses;
        SetChannelCounts(inputBuses > 0 ? std::min(in, m_ChannelsPerBus) : 0, std::max(std::min(out, m_ChannelsPerBus), 1));
        return true;
    });
}

bool YAudioPluginVSTAdapter::GetPinProperties(int32_t index, VstPinProperties* properties, bool input)
{
    const char* label = input ? "YAudioPluginVSTAdapter::getInputProperties" : "YAudioPluginVSTAdapter::getOutputProperties";
    return Guarded(label, false, [&] {
        YAudioPlugin& plugin = *GetPlugin();
        const int32_t buses = input ? plugin.GetInputBusCount() : plugin.GetOutputBusCount();
        const std::vector<YString>& names = input ? m_InputPinNames : m_OutputPinNames;
        // A set-up stopped early may have named fewer pins than declared: those are refused too.
        if (!properties || index < 0 || index >= m_ChannelsPerBus * buses || index >= int32_t(names.size())) return false;
        YHostText::CopyNarrow(names[size_t(index)], properties->label, kPinLabelRoom);
        switch (m_ChannelsPerBus)
        {
        case 1:
            properties->flags = kVstPinIsActive;
            properties->arrangementType = kSpeakerArrMono;
            break;
        case 2:
            properties->flags = kVstPinIsActive | kVstPinIsStereo;
            properties->arrangementType = kSpeakerArrStereo;
            break;
        case 8:
            properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
            properties->arrangementType = kSpeakerArr80Music;
            break;
        default:
            properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
            properties->arrangementType = kSpeakerArrUserDefined;
            break;
        }
        return true;
    });
}

bool YAudioPluginVSTAdapter::getInputProperties(int32_t index, VstPinProperties* properties)
{
    return GetPinProperties(index, properties, true);
}

bool YAudioPluginVSTAdapter::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    return GetPinProperties(index, properties, false);
}

bool YAudioPluginVSTAdapter::getEffectName(char* text)
{
    return Guarded("YAudioPluginVSTAdapter::getEffectName", false, [&] {
        YHostText::CopyNarrow(GetPlugin()->GetName(), text, kVstMaxEffectNameLen);
        return text != nullptr;
    });
}

bool YAudioPluginVSTAdapter::getProductString(char* text)
{
    return Guarded("YAudioPluginVSTAdapter::getProductString", false, [&] {
        YHostText::CopyNarrow(GetPlugin()->GetName(), text, kVstMaxProductStrLen);
        return text != nullptr;
    });
}

bool YAudioPluginVSTAdapter::getVendorString(char* text)
{
    YHostText::CopyNarrow(YString::FromCString(kVendor), text, kVstMaxVendorStrLen);
    return text != nullptr;
}

int32_t YAudioPluginVSTAdapter::canDo(const char* text)
{
    return Guarded("YAudioPluginVSTAdapter::canDo", 0, [&]() -> int32_t {
        if (!text) return 0;
        if (IsOneOf(text, kReceiveTexts)) return GetPlugin()->TakesMIDIInput() ? 1 : -1;
        if (IsOneOf(text, kSendTexts)) return GetPlugin()->SendsMIDIOutput() ? 1 : -1;
        if (IsOneOf(text, kYesTexts)) return 1;
        if (std::strcmp(text, "bypass") == 0) return -1;
        return 0;
    });
}

intptr_t YAudioPluginVSTAdapter::EditorRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_Editor ? m_Editor->Request(opcode, index, value, ptr, opt) : 0;
}

// ---- audio ------------------------------------------------------------------------------------------

void YAudioPluginVSTAdapter::CopyTransport(bool offline)
{
    YTransportInfo& t = GetTransport();
    const uint8_t kept = uint8_t(t.m_State & ~0x07);
    t.SetUnknown();
    t.m_State = kept;
    const VstTimeInfo* info = getTimeInfo(kTimeInfoFilter);
    if (!info) return;
    if (!(offline && info->samplePos <= kOfflineZero)) t.m_SamplePosition = int64_t(std::llround(info->samplePos));
    if ((info->flags & kVstTempoValid) && info->tempo > kSlowestTempo) t.m_Tempo = info->tempo;
    if ((info->flags & kVstPpqPosValid) && !(offline && info->ppqPos <= kOfflineZero)) t.m_MusicalPosition = info->ppqPos;
    if ((info->flags & kVstTimeSigValid) && info->timeSigNumerator != 0)
    {
        t.m_Numerator = info->timeSigNumerator;
        t.m_Denominator = info->timeSigDenominator;
    }
    if (info->flags & kVstBarsValid)
    {
        const int32_t q = std::max(t.m_Denominator / 4, 1);
        t.m_BarStart = YRoundHalfEven(info->barStartPos * q) / q;
    }
    if (info->cycleEndPos - kOfflineZero > info->cycleStartPos)
    {
        t.m_CycleStart = info->cycleStartPos;
        t.m_CycleEnd = info->cycleEndPos;
    }
    if (offline || (info->flags & kVstTransportPlaying)) t.m_State |= YTransportInfo::kPlaying;
}

void YAudioPluginVSTAdapter::DeliverIncomingMIDI()
{
    // Only tried: while processEvents fills the queue on another thread, its events wait for the
    // next block instead of this block waiting for them.
    if (m_InLock.Lock(false))
    {
        std::swap(m_InFill, m_InDeliver);
        m_InFill.m_Count = 0;
        m_InLock.Unlock();
    }
    for (int32_t i = 0; i < m_InDeliver.m_Count; ++i)
    {
        const VstMidiEvent& e = m_InDeliver.m_Events[size_t(i)];
        m_Services->ScheduleMIDIFromHost(e.deltaFrames, e.midiData);
    }
    m_InDeliver.m_Count = 0;
}

void YAudioPluginVSTAdapter::SendOutgoingMIDI()
{
    // Only tried: while another thread adds an event, the queue goes to the host with the next
    // block; nothing is lost.
    if (!m_OutLock.Lock(false)) return;
    std::swap(m_OutFill, m_OutSend);
    m_OutFill.m_Count = 0;
    m_OutLock.Unlock();
    if (m_OutSend.m_Count == 0) return;
    auto* block = reinterpret_cast<VstEvents*>(m_OutBlock.get());
    block->numEvents = m_OutSend.m_Count;
    block->reserved = 0;
    VstEvent** list = VstEventList(block);
    for (int32_t i = 0; i < m_OutSend.m_Count; ++i)
        list[i] = reinterpret_cast<VstEvent*>(&m_OutSend.m_Events[size_t(i)]);
    if (HasHostCallback()) sendVstEventsToHost(block);
    m_OutSend.m_Count = 0;
}

void YAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (!outputs || frames <= 0) return;
    YRealTimeScope realTime;
    YCatchConvention("YAudioPluginVSTAdapter::processReplacing", [&] {
        const bool offline = IsOffline();
        SetOfflineAndUpdate(offline);
        CopyTransport(offline);
        DeliverIncomingMIDI();

        // The instance's arrays are always our own: the interface fills missing channels in them,
        // and the host's arrays are not ours to write.
        YAudioPlugin& plugin = *GetPlugin();
        const int32_t stride = plugin.GetChannelStride();
        const int32_t inputBuses = plugin.GetInputBusCount();
        const int32_t outputBuses = plugin.GetOutputBusCount();
        if (stride <= 0 || stride * inputBuses > kMaxChannelPointers || stride * outputBuses > kMaxChannelPointers) return;
        const int32_t h = std::clamp(plugin.GetChannelCount(), 1, stride);
        float* in[kMaxChannelPointers];
        float* out[kMaxChannelPointers];
        // Buses past the host's channels, or whose first channel is missing, reach the instance as
        // null channels; a host with fewer channels than a bus has repeats its last one.
        auto arrange = [&](float** host, int32_t hostChannels, int32_t buses, float** arranged, bool boundBuses) {
            int32_t index = 0;
            for (int32_t b = 0; b < buses; ++b)
            {
                float** bus = arranged + size_t(b) * size_t(stride);
                const int32_t first = std::min(index, hostChannels - 1);
                if (!host || hostChannels <= 0 || (boundBuses && index >= hostChannels) || !host[first])
                {
                    std::fill_n(bus, stride, nullptr);
                    index += h;
                    continue;
                }
                for (int32_t c = 0; c < h; ++c, ++index) bus[c] = host[std::min(index, hostChannels - 1)];
                std::fill(bus + h, bus + stride, bus[h - 1]);
            }
        };
        arrange(inputs, m_HostInputChannels, inputBuses, in, true);
        arrange(outputs, m_HostOutputChannels, outputBuses, out, false);
        ProcessAudio(inputBuses > 0 ? in : nullptr, out, frames);
        SendOutgoingMIDI();
    });
}

int32_t YAudioPluginVSTAdapter::processEvents(VstEvents* events)
{
    YCatchConvention("YAudioPluginVSTAdapter::processEvents", [&] {
        if (!events || events->numEvents <= 0) return;
        YLock guard(m_InLock);
        VstEvent* const* list = VstEventList(events);
        for (int32_t i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* e = list[i];
            if (!e || e->type != kVstMidiType) continue;
            if (m_InFill.m_Count >= kMIDIQueueRoom)
            {
                m_DroppedIn.Add();
                continue;
            }
            std::memcpy(&m_InFill.m_Events[size_t(m_InFill.m_Count++)], e, sizeof(VstMidiEvent));
        }
    });
    return 1;
}

int64_t YAudioPluginVSTAdapter::ReportRefusedEntries()
{
    return m_DroppedIn.Report("MIDI events from the VST 2 host") + m_DroppedOut.Report("MIDI events to the VST 2 host");
}

void YAudioPluginVSTAdapter::GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    // The audio thread only tries the queue's lock: an event it cannot add at once is refused
    // and counted like one that finds the queue full. Other threads wait for it.
    if (!m_OutLock.Lock(!YRealTimeScope::IsCurrentThread()))
    {
        m_DroppedOut.Add();
        return;
    }
    if (m_OutFill.m_Count >= kMIDIQueueRoom)
        m_DroppedOut.Add();
    else
    {
        VstMidiEvent& e = m_OutFill.m_Events[size_t(m_OutFill.m_Count++)];
        std::memset(&e, 0, sizeof(e));
        e.type = kVstMidiType;
        e.byteSize = int32_t(sizeof(VstMidiEvent));
        e.deltaFrames = sampleOffset;
        std::memcpy(e.midiData, bytes, 4);
    }
    m_OutLock.Unlock();
}

// ---- parameters --------------------------------------------------------------------------------------

template <class Read>
bool YAudioPluginVSTAdapter::ReadRow(int32_t index, Read&& read)
{
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    if (!table.GetLock().Lock(false)) return false;
    bool found = false;
    try
    {
        if (index >= 0 && index < GetPlugin()->GetHostParameterCount() && index < table.GetRowCount())
            if (YParameterBase* p = table.GetParameter(index))
            {
                read(*p);
                found = true;
            }
    }
    catch (...)
    {
        table.GetLock().Unlock();
        throw;
    }
    table.GetLock().Unlock();
    return found;
}

void YAudioPluginVSTAdapter::setParameter(int32_t index, float value)
{
    YCatchConvention("YAudioPluginVSTAdapter::setParameter", [&] {
        if (m_Services->GetHostAutomationMute().load() > 0) return;
        GetPlugin()->SetParameterFromHost(kNoSampleOffset, index, std::clamp(double(value), 0.0, 1.0));
    });
}

float YAudioPluginVSTAdapter::getParameter(int32_t index)
{
    return Guarded("YAudioPluginVSTAdapter::getParameter", 0.0f, [&] {
        float value = 0.0f;
        ReadRow(index, [&](YParameterBase& p) { value = float(p.GetNormalized()); });
        return value;
    });
}

void YAudioPluginVSTAdapter::getParameterName(int32_t index, char* text)
{
    YString name;
    YCatchConvention("YAudioPluginVSTAdapter::getParameterName", [&] {
        // The name is read from the table: under its lock.
        YString title;
        if (ReadRow(index, [&](YParameterBase&) { title = m_Services->GetRowTitleForHost(index); }))
            name = YHostText::Abbreviate(title, kParameterTextChars);
    });
    YHostText::CopyNarrow(name, text, kParameterTextChars + 1);
}

void YAudioPluginVSTAdapter::getParameterDisplay(int32_t index, char* text)
{
    YString display;
    YCatchConvention("YAudioPluginVSTAdapter::getParameterDisplay",
                     [&] { ReadRow(index, [&](YParameterBase& p) { display = p.GetValueText(); }); });
    YHostText::CopyNarrow(display, text, kParameterTextChars + 1);
}

void YAudioPluginVSTAdapter::getParameterLabel(int32_t, char* text)
{
    // Our parameters carry their unit in their value text: the label stays empty.
    YHostText::CopyNarrow(YString(), text, kParameterTextChars + 1);
}

YString YAudioPluginVSTAdapter::HostProgramName(const YString& name)
{
    int32_t start = 0;
    for (int32_t i = 0; i < name.GetLength(); ++i)
        if (name[i] == u'~') start = i + 1;
    return name.Mid(start, kProgramNameChars);
}

void YAudioPluginVSTAdapter::getProgramName(char* text)
{
    // The instance names no programs of its own.
    YHostText::CopyNarrow(HostProgramName(YString()), text, kVstMaxProgNameLen);
}

int32_t YAudioPluginVSTAdapter::getMidiKeyName(int32_t channel, MidiKeyName* key)
{
    return Guarded("YAudioPluginVSTAdapter::getMidiKeyName", 0, [&] {
        YStringT<60> name;
        if (!key || !m_Services->GetPitchName(channel, key->thisKeyNumber, name)) return 0;
        YHostText::CopyNarrow(YHostText::Abbreviate(YString(name), kKeyNameChars), key->keyName, kVstMaxNameLen);
        return 1;
    });
}

// ---- state --------------------------------------------------------------------------------------------

int32_t YAudioPluginVSTAdapter::getChunk(void** data, bool)
{
    if (!data) return 0;
    *data = nullptr;
    return Guarded("YAudioPluginVSTAdapter::getChunk", 0, [&] {
        m_ChunkStream.Clear();
        YHostStateChunk::SaveSettings(*GetPlugin(), *m_Services, m_ChunkStream);
        *data = const_cast<uint8_t*>(m_ChunkStream.GetData());
        return int32_t(m_ChunkStream.GetSize());
    });
}

int32_t YAudioPluginVSTAdapter::setChunk(void* data, int32_t size, bool)
{
    if (!data || size <= 0) return 0;
    return Guarded("YAudioPluginVSTAdapter::setChunk", 0, [&] {
        return YHostStateChunk::LoadSettings(*GetPlugin(), *m_Services, data, size) ? 1 : 0;
    });
}

// ---- towards the host ----------------------------------------------------------------------------------

void YAudioPluginVSTAdapter::BeginEdit(int32_t parameter) { beginEdit(parameter); }
void YAudioPluginVSTAdapter::EndEdit(int32_t parameter) { endEdit(parameter); }

void YAudioPluginVSTAdapter::PerformEdit(int32_t parameter, double normalized)
{
    // A host that calls setParameter back from inside audioMasterAutomate does not feed it in again.
    YMuteScope mute(m_Services->GetHostAutomationMute());
    setParameterAutomated(parameter, float(normalized));
}

void YAudioPluginVSTAdapter::ReportLatency(int32_t latency)
{
    YAudioPluginInterface::ReportLatency(latency);
    YCatchConvention("YAudioPluginVSTAdapter::ReportLatency", [&] {
        setInitialDelay(latency);
        ioChanged();
    });
}

int32_t YAudioPluginVSTAdapter::ChangeEditorSize(int32_t width, int32_t height)
{
    YAudioPlugin* plugin = GetPlugin();
    if (!plugin || !plugin->HasEditor() || !plugin->GetOptions().m_EditorActive) return 0;
    // Never waits: an attach or another resize under way refuses this one.
    if (!TryTakeEditorSizeGuard()) return 0;
    bool agreed = false;
    YCatchConvention("YAudioPluginVSTAdapter::ChangeEditorSize", [&] { agreed = sizeWindow(width, height); });
    // A host that refuses keeps its windows: only our own window may change, which the editor does.
    ReleaseEditorSizeGuard();
    return agreed ? 1 : 0;
}

void YAudioPluginVSTAdapter::UpdateParameterNames()
{
    YCatchConvention("YAudioPluginVSTAdapter::UpdateParameterNames", [&] { updateDisplay(); });
}

void YAudioPluginVSTAdapter::NotifyPresetChanged()
{
    YCatchConvention("YAudioPluginVSTAdapter::NotifyPresetChanged", [&] { updateDisplay(); });
}
