#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Editor.h"

#include "core/YException.h"
#include "core/YLockWait.h"
#include "core/YMemoryStream.h"
#include "core/YRounding.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YHostStateChunk.h"
#include "plugin/YMuteScope.h"
#include "plugin/YParameterMenuItem.h"
#include "plugin/YParameterTouchEvent.h"
#include "hosts/YFallbackHostServices.h"
#include "hosts/YHostCall.h"
#include "hosts/vst3/YPluginContextMenuTarget.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace Steinberg;
using namespace Steinberg::Vst;
using YHostCall::Guarded;
using YHostCall::kMaxChannelPointers;

namespace
{
void CopyText(const YString& text, char16_t* destination, int32_t capacity)
{
    const int32_t n = std::min(text.GetLength(), capacity - 1);
    text.CopyChars(destination, 0, n);
    destination[n] = 0;
}

YString FromHostText(const char16_t* text, int32_t capacity)
{
    if (!text) return YString();
    int32_t n = 0;
    while (n < capacity && text[n]) ++n;
    return YString::FromUTF16(text, n);
}

YString Concat(std::initializer_list<YString> parts)
{
    YString text;
    for (const YString& part : parts) text.Append(part);
    return text;
}

uint8_t To7Bit(double v) { return uint8_t(std::clamp(YRoundToInt32(v * 127.0), 0, 127)); }

// Outgoing events and their data bytes have this much room, made once: a block's MIDI output never
// allocates, and events past it (no host reads that many in one block) are dropped.
constexpr size_t kOutgoingRoom = 4096;

// Releases a host object at the end of a scope.
template <class T>
struct Released
{
    T* m_Object = nullptr;
    ~Released()
    {
        if (m_Object) m_Object->release();
    }
};
}  // namespace

YAudioPluginVST3Adapter::YAudioPluginVST3Adapter(std::unique_ptr<YAudioPlugin> plugin)
{
    m_OutgoingEvents.reserve(kOutgoingRoom);
    m_OutgoingBytes.reserve(kOutgoingRoom);
    m_HandedBytes.reserve(kOutgoingRoom);
    m_PendingValues.reserve(kPendingRoom);
    AttachPlugin(std::move(plugin), YString("VST3"));
    m_Services = &YFallbackHostServices::Resolve(*GetPlugin(), m_DefaultServices);
}

YAudioPluginVST3Adapter::~YAudioPluginVST3Adapter()
{
    if (m_ComponentHandler) m_ComponentHandler->release();
    m_ComponentHandler = nullptr;
}

// ---- FUnknown ---------------------------------------------------------------------------------

tresult YAudioPluginVST3Adapter::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (IConnectionPoint::iid.Equals(iid)) return kNoInterface;
    void* face = nullptr;
    if (IComponent::iid.Equals(iid))
        face = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid.Equals(iid))
        face = static_cast<IAudioProcessor*>(this);
    else if (IMidiMapping::iid.Equals(iid))
        face = static_cast<IMidiMapping*>(this);
    else if (ChannelContext::IInfoListener::iid.Equals(iid))
        face = static_cast<ChannelContext::IInfoListener*>(this);
    else if (IUnitInfo::iid.Equals(iid))
        face = static_cast<IUnitInfo*>(this);
    else if (IEditController::iid.Equals(iid))
        face = static_cast<IEditController*>(this);
    else if (IEditController2::iid.Equals(iid))
        face = static_cast<IEditController2*>(this);
    else if (IPluginBase::iid.Equals(iid))
        face = static_cast<IPluginBase*>(static_cast<IEditController*>(this));
    else if (FUnknown::iid.Equals(iid))
        face = static_cast<FUnknown*>(static_cast<IEditController*>(this));
    if (!face) return kNoInterface;
    addRef();
    *object = face;
    return kResultOk;
}

uint32 YAudioPluginVST3Adapter::addRef() { return m_RefCount.fetch_add(1) + 1; }

uint32 YAudioPluginVST3Adapter::release()
{
    const uint32 count = m_RefCount.fetch_sub(1) - 1;
    // The adapter is only ever made by the factory, on the heap, and the host holds the count.
    if (count == 0) delete this;
    return count;
}

// ---- IPluginBase --------------------------------------------------------------------------------

tresult YAudioPluginVST3Adapter::initialize(FUnknown* context)
{
    if (m_Initialized) return kResultOk;
    m_Initialized = true;
    YCatchConvention("YAudioPluginVST3Adapter::initialize", [&] {
        if (context)
        {
            IHostApplication* host = nullptr;
            if (context->queryInterface(IHostApplication::iid.Data(), reinterpret_cast<void**>(&host)) == kResultOk &&
                host)
            {
                String128 name = {};
                if (host->getName(name) == kResultOk) SetHostApplicationName(FromHostText(name, 128));
                host->release();
            }
        }
        m_InputArrangement = SpeakerArr::kStereo;
        m_OutputArrangement = SpeakerArr::kStereo;
        SetChannelCounts(2, 2);
        SetupAudioBuses();
        m_EventInputs.clear();
        m_EventOutputs.clear();
        if (GetPlugin()->TakesMIDIInput())
            m_EventInputs.push_back(Bus{YString("Midi In"), kMain, kDefaultActive, 0, 16, true});
        if (GetPlugin()->SendsMIDIOutput())
            m_EventOutputs.push_back(Bus{YString("Midi Out"), kMain, kDefaultActive, 0, 16, true});
        SetupParameters();
        UpdateSetup(false);
    });
    DetectHostQuirks();
    return kResultOk;
}

tresult YAudioPluginVST3Adapter::terminate()
{
    m_Parameters.clear();
    m_ParameterIndex.clear();
    if (m_ComponentHandler) m_ComponentHandler->release();
    m_ComponentHandler = nullptr;
    m_Initialized = false;
    return kResultOk;
}

// ---- buses --------------------------------------------------------------------------------------

std::vector<YAudioPluginVST3Adapter::Bus>* YAudioPluginVST3Adapter::FindBusList(MediaType type, BusDirection direction)
{
    if (type == kAudio) return direction == kInput ? &m_AudioInputs : &m_AudioOutputs;
    if (type == kEvent) return direction == kInput ? &m_EventInputs : &m_EventOutputs;
    return nullptr;
}

void YAudioPluginVST3Adapter::SetupAudioBuses()
{
    YAudioPlugin& plugin = *GetPlugin();
    m_AudioInputs.clear();
    m_AudioOutputs.clear();
    for (int32_t i = 0; i < plugin.GetInputBusCount(); ++i)
        m_AudioInputs.push_back(
            Bus{m_Services->GetBusNameForHost(true, i), i == 1 ? kAux : kMain, kDefaultActive, m_InputArrangement, 0, true});
    for (int32_t i = 0; i < plugin.GetOutputBusCount(); ++i)
        m_AudioOutputs.push_back(
            Bus{m_Services->GetBusNameForHost(false, i), kMain, kDefaultActive, m_OutputArrangement, 0, true});
}

tresult YAudioPluginVST3Adapter::getControllerClassId(TUID) { return kNotImplemented; }
tresult YAudioPluginVST3Adapter::setIoMode(IoMode) { return kNotImplemented; }
tresult YAudioPluginVST3Adapter::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

int32 YAudioPluginVST3Adapter::getBusCount(MediaType type, BusDirection direction)
{
    const std::vector<Bus>* list = FindBusList(type, direction);
    return list ? int32(list->size()) : 0;
}

tresult YAudioPluginVST3Adapter::getBusInfo(MediaType type, BusDirection direction, int32 index, BusInfo& info)
{
    const std::vector<Bus>* list = FindBusList(type, direction);
    if (!list || index < 0 || index >= int32(list->size())) return kResultFalse;
    const Bus& bus = (*list)[size_t(index)];
    info.mediaType = type;
    info.direction = direction;
    info.channelCount = type == kAudio ? std::popcount(bus.m_Arrangement) : bus.m_EventChannels;
    CopyText(bus.m_Name, info.name, 128);
    info.busType = bus.m_Type;
    info.flags = bus.m_Flags;
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::activateBus(MediaType type, BusDirection direction, int32 index, TBool state)
{
    std::vector<Bus>* list = FindBusList(type, direction);
    if (!list || index < 0 || index >= int32(list->size())) return kResultFalse;
    (*list)[size_t(index)].m_Active = state != 0;
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
    tresult result = kResultFalse;
    YCatchConvention("YAudioPluginVST3Adapter::setBusArrangements", [&] {
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return;
        int32_t largestIn = 0, smallestIn = INT32_MAX, largestOut = 0, smallestOut = INT32_MAX;
        for (int32 i = 0; i < numIns; ++i)
        {
            const int32_t n = std::popcount(inputs[i]);
            largestIn = std::max(largestIn, n);
            smallestIn = std::min(smallestIn, n);
        }
        for (int32 i = 0; i < numOuts; ++i)
        {
            const int32_t n = std::popcount(outputs[i]);
            largestOut = std::max(largestOut, n);
            smallestOut = std::min(smallestOut, n);
        }
        YAudioPlugin& plugin = *GetPlugin();
        const int32_t maximum = plugin.GetMaximumChannelCount();
        if (largestIn > maximum || largestOut > maximum || smallestOut < 1) return;
        if (plugin.GetInputBusCount() > 0 && smallestIn < 1) return;
        if (numIns > 0) m_InputArrangement = inputs[0];
        if (numOuts > 0) m_OutputArrangement = outputs[0];
        SetupAudioBuses();
        SetChannelCounts(largestIn, largestOut);
        for (size_t i = 0; i < m_AudioInputs.size() && int32(i) < numIns; ++i) m_AudioInputs[i].m_Arrangement = inputs[i];
        for (size_t i = 0; i < m_AudioOutputs.size() && int32(i) < numOuts; ++i)
            m_AudioOutputs[i].m_Arrangement = outputs[i];
        result = kResultOk;
    });
    return result;
}

tresult YAudioPluginVST3Adapter::getBusArrangement(BusDirection direction, int32 index, SpeakerArrangement& arrangement)
{
    const std::vector<Bus>& list = direction == kInput ? m_AudioInputs : m_AudioOutputs;
    if (index < 0 || index >= int32(list.size())) return kResultFalse;
    arrangement = list[size_t(index)].m_Arrangement;
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 YAudioPluginVST3Adapter::getLatencySamples()
{
    YCatchConvention("YAudioPluginVST3Adapter::getLatencySamples",
                     [&] { m_ReportedLatency = std::max(m_Services->GetLatencyForHost(), 0); });
    return uint32(m_ReportedLatency);
}

uint32 YAudioPluginVST3Adapter::getTailSamples()
{
    YCatchConvention("YAudioPluginVST3Adapter::getTailSamples", [&] { m_ReportedTail = m_Services->GetTailForHost(); });
    return m_ReportedTail < 0 ? kInfiniteTail : uint32(m_ReportedTail);
}

// ---- activation and set-up ------------------------------------------------------------------------

void YAudioPluginVST3Adapter::ChangeRunState(bool& flag, bool state, bool onlyIfChanged)
{
    int32_t expected = 0;
    if (!m_Busy.compare_exchange_strong(expected, 1))
    {
        flag = state;
        return;
    }
    YCatchConvention(&flag == &m_Active ? "YAudioPluginVST3Adapter::setActive" : "YAudioPluginVST3Adapter::setProcessing",
                     [&] {
                         if (state && !flag) UpdateSetup(onlyIfChanged);
                     });
    flag = state;
    m_Busy.store(0);
}

tresult YAudioPluginVST3Adapter::setActive(TBool state)
{
    ChangeRunState(m_Active, state != 0, true);
    return kResultOk;
}

tresult YAudioPluginVST3Adapter::setProcessing(TBool state)
{
    ChangeRunState(m_Processing, state != 0, false);
    return kResultOk;
}

tresult YAudioPluginVST3Adapter::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    YCatchConvention("YAudioPluginVST3Adapter::setupProcessing", [&] {
        m_ProcessSetup = setup;
        m_ProcessMode = setup.processMode;
        SetOffline(setup.processMode == kOffline);
        if (!(setup.sampleRate <= 100.0))
        {
            SetSampleRate(setup.sampleRate);
            UpdateSetup(false);
        }
    });
    return kResultOk;
}

// ---- processing -----------------------------------------------------------------------------------

void YAudioPluginVST3Adapter::Schedule(int32_t offset, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t message[4] = {b0, b1, b2, b3};
    m_Services->ScheduleMIDIFromHost(offset, message);
}

void YAudioPluginVST3Adapter::ProcessParameterChange(ParamID id, int32_t sampleOffset, double value)
{
    try
    {
        if (id == kProgramChangeId)
        {
            const int32_t program = std::clamp(int32_t(std::floor(value * 128.0)), 0, kProgramCount - 1);
            m_Services->ProgramChangeFromHost(sampleOffset, program, GetTransport().m_MusicalPosition);
        }
        else if (id == kBypassId)
            m_Services->SetBypassFromHost(value > kBypassThreshold);
        else if (id >= kMIDIControllerBase)
        {
            const int32_t r = int32_t((id - kMIDIControllerBase) % kMIDIControllersPerChannel);
            const int32_t c = int32_t((id - kMIDIControllerBase) / kMIDIControllersPerChannel);
            const uint8_t channel = uint8_t(c & 0x0F);
            if (r == 128)
                Schedule(sampleOffset, uint8_t(0xD0 + channel), To7Bit(value), 0, 1);
            else if (r == 129)
            {
                const int32_t bend = std::clamp(YRoundToInt32(value * 16383.0), 0, 16383);
                Schedule(sampleOffset, uint8_t(0xE0 + channel), uint8_t(bend % 128), uint8_t(bend / 128), 1);
            }
            else
                Schedule(sampleOffset, uint8_t(0xB0 + channel), uint8_t(r), To7Bit(value), 1);
        }
        else
        {
            if (m_Services->GetHostAutomationMute().load() > 0) return;
            GetPlugin()->QueueHostAutomation(sampleOffset, int32_t(id), std::clamp(value, 0.0, 1.0));
        }
    }
    catch (const YException&)
    {
        // Only this point is lost.
    }
}

void YAudioPluginVST3Adapter::CopyTransport(const ProcessContext* context)
{
    YTransportInfo& t = GetTransport();
    const uint8_t kept = uint8_t(t.m_State & ~0x07);
    t.SetUnknown();
    t.m_State = kept;
    if (!context) return;
    const uint32 state = context->state;
    t.m_SamplePosition = context->projectTimeSamples;
    if ((state & ProcessContext::kTempoValid) && context->tempo > 1.0) t.m_Tempo = context->tempo;
    if (state & ProcessContext::kProjectTimeMusicValid) t.m_MusicalPosition = context->projectTimeMusic;
    if (state & ProcessContext::kTimeSigValid)
    {
        t.m_Numerator = context->timeSigNumerator < 2 ? 1 : context->timeSigNumerator;
        t.m_Denominator = context->timeSigDenominator < 2 ? 1 : context->timeSigDenominator;
    }
    if (state & ProcessContext::kBarPositionValid)
    {
        const int32_t denominator = (state & ProcessContext::kTimeSigValid) ? t.m_Denominator : 4;
        const int32_t q = std::max(denominator / 4, 1);
        t.m_BarStart = YRoundHalfEven(context->barPositionMusic * q) / q;
    }
    if ((state & ProcessContext::kCycleActive) && context->cycleEndMusic - 1e-10 > context->cycleStartMusic)
    {
        t.m_CycleStart = context->cycleStartMusic;
        t.m_CycleEnd = context->cycleEndMusic;
    }
    if (state & ProcessContext::kPlaying) t.m_State |= YTransportInfo::kPlaying;
}

void YAudioPluginVST3Adapter::ScheduleInputEvents(IEventList* events)
{
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event e;
        std::memset(&e, 0, sizeof(e));
        if (events->getEvent(i, e) != kResultOk) continue;
        switch (e.type)
        {
        case Event::kNoteOnEvent:
        {
            const uint8_t channel = uint8_t(e.noteOn.channel & 0x0F);
            const uint8_t velocity = To7Bit(e.noteOn.velocity);
            Schedule(e.sampleOffset, uint8_t((velocity == 0 ? 0x80 : 0x90) + channel), uint8_t(e.noteOn.pitch & 0x7F),
                     velocity, 1);
            break;
        }
        case Event::kNoteOffEvent:
            Schedule(e.sampleOffset, uint8_t(0x80 + (e.noteOff.channel & 0x0F)), uint8_t(e.noteOff.pitch & 0x7F),
                     To7Bit(e.noteOff.velocity), 1);
            break;
        case Event::kDataEvent:
        {
            uint8_t bytes[4] = {};
            if (e.data.bytes)
                for (uint32 k = 0; k < 4 && k < e.data.size; ++k) bytes[k] = e.data.bytes[k];
            Schedule(e.sampleOffset, bytes[0], bytes[1], bytes[2], bytes[3]);
            break;
        }
        case Event::kPolyPressureEvent:
            Schedule(e.sampleOffset, uint8_t(0xA0 + (e.polyPressure.channel & 0x0F)),
                     uint8_t(e.polyPressure.pitch & 0x7F), To7Bit(e.polyPressure.pressure), 1);
            break;
        default:
            break;
        }
    }
}

tresult YAudioPluginVST3Adapter::process(ProcessData& data)
{
    if (data.numSamples < 0) return kResultOk;
    // The whole call is the audio thread's: what it hands the instance ahead of the block (program
    // changes, bypass, controller values) neither waits nor allocates either.
    YRealTimeScope realTime;
    YCatchConvention("YAudioPluginVST3Adapter::process", [&] {
        // A call without samples is a host's parameter flush: its changes are applied (at offset 0)
        // and nothing else is done.
        const int32_t frames = data.numSamples;
        GetPlugin()->BeginHostAutomationBlock();
        TakeControllerValues();
        if (IParameterChanges* changes = data.inputParameterChanges)
        {
            const int32 queues = changes->getParameterCount();
            for (int32 q = 0; q < queues; ++q)
            {
                IParamValueQueue* queue = changes->getParameterData(q);
                if (!queue) continue;
                const ParamID id = queue->getParameterId();
                const int32 points = queue->getPointCount();
                for (int32 p = 0; p < points; ++p)
                {
                    int32 offset = 0;
                    ParamValue value = 0.0;
                    // Every point keeps its own sample, the block's last one too: moving it to
                    // the block's end would make where it lands depend on the host's block size.
                    if (queue->getPoint(p, offset, value) != kResultOk) continue;
                    ProcessParameterChange(id, offset, value);
                }
            }
        }
        if (frames == 0) return;
        CopyTransport(data.processContext);
        if (data.inputEvents) ScheduleInputEvents(data.inputEvents);
        if (data.numInputs <= 0 && data.numOutputs <= 0) return;

        YAudioPlugin& plugin = *GetPlugin();
        const int32_t stride = plugin.GetChannelStride();
        const int32_t bi = plugin.GetInputBusCount();
        const int32_t bo = plugin.GetOutputBusCount();
        if (stride <= 0 || stride * bi > kMaxChannelPointers || stride * bo > kMaxChannelPointers) return;
        float* inputs[kMaxChannelPointers];
        float* outputs[kMaxChannelPointers];
        std::fill_n(inputs, stride * bi, nullptr);
        std::fill_n(outputs, stride * bo, nullptr);
        for (int32_t b = 0; b < bi && b < data.numInputs && data.inputs; ++b)
        {
            const AudioBusBuffers& bus = data.inputs[b];
            if (!bus.channelBuffers32) continue;
            for (int32_t c = 0; c < bus.numChannels && c < stride; ++c) inputs[b * stride + c] = bus.channelBuffers32[c];
        }
        for (int32_t b = 0; b < bo && b < data.numOutputs && data.outputs; ++b)
        {
            AudioBusBuffers& bus = data.outputs[b];
            if (!bus.channelBuffers32) continue;
            for (int32_t c = 0; c < bus.numChannels && c < stride; ++c) outputs[b * stride + c] = bus.channelBuffers32[c];
            bus.silenceFlags = 0;
        }
        ProcessAudio(bi > 0 ? inputs : nullptr, outputs, frames);

        if (IEventList* out = data.outputEvents)
        {
            YLock guard(m_EventLock);
            // The host reads the data bytes after this call returns: they stay until the next one.
            m_HandedBytes.swap(m_OutgoingBytes);
            m_OutgoingBytes.clear();
            for (size_t i = 0; i < m_OutgoingEvents.size(); ++i)
            {
                Event& e = m_OutgoingEvents[i];
                if (e.type == Event::kDataEvent) e.data.bytes = m_HandedBytes[i].data();
                out->addEvent(e);
            }
            m_OutgoingEvents.clear();
        }
    });
    return kResultOk;
}

void YAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    YCatchConvention("YAudioPluginVST3Adapter::GenerateMIDIEvent", [&] {
        Event e;
        std::memset(&e, 0, sizeof(e));
        e.busIndex = 0;
        e.sampleOffset = sampleOffset;
        const uint8_t status = bytes[0] & 0xF0;
        const int16 channel = int16(bytes[0] & 0x0F);
        switch (status)
        {
        case 0x80:
            e.type = Event::kNoteOffEvent;
            e.noteOff.channel = channel;
            e.noteOff.pitch = bytes[1];
            e.noteOff.velocity = float(bytes[2]) * 0.007874016f;
            e.noteOff.noteId = -1;
            break;
        case 0x90:
            // A velocity of 0 stays a note-on: hosts read it as the note's end themselves.
            e.type = Event::kNoteOnEvent;
            e.noteOn.channel = channel;
            e.noteOn.pitch = bytes[1];
            e.noteOn.velocity = float(bytes[2]) * 0.007874016f;
            e.noteOn.noteId = -1;
            break;
        case 0xB0:
            e.type = Event::kLegacyMIDICCOutEvent;
            e.midiCCOut.controlNumber = bytes[1];
            e.midiCCOut.channel = int8(channel);
            e.midiCCOut.value = int8(bytes[2] & 0x7F);
            e.midiCCOut.value2 = int8(bytes[3] & 0x7F);
            break;
        case 0xE0:
            e.type = Event::kLegacyMIDICCOutEvent;
            e.midiCCOut.controlNumber = kPitchBend;
            e.midiCCOut.channel = int8(channel);
            e.midiCCOut.value = int8(bytes[1] & 0x7F);
            e.midiCCOut.value2 = int8(bytes[2] & 0x7F);
            break;
        default:
            e.type = Event::kDataEvent;
            e.data.size = 4;
            e.data.type = DataEvent::kMidiSysEx;
            break;
        }
        std::array<uint8_t, 4> data = {bytes[0], bytes[1], bytes[2], bytes[3]};
        YLock guard(m_EventLock);
        if (m_OutgoingEvents.size() >= kOutgoingRoom)
        {
            m_DroppedOutgoingEvents.Add();
            return;
        }
        m_OutgoingEvents.push_back(e);
        m_OutgoingBytes.push_back(data);
    });
}

void YAudioPluginVST3Adapter::SendBypassAutomation(bool state)
{
    if (!m_ComponentHandler) return;
    YMuteScope mute(m_Services->GetHostAutomationMute());
    YCatchConvention("YAudioPluginVST3Adapter::SendBypassAutomation",
                     [&] { m_ComponentHandler->performEdit(kBypassId, state ? 1.0 : 0.0); });
}

void YAudioPluginVST3Adapter::ReportLatency(int32_t latency)
{
    YAudioPluginInterface::ReportLatency(latency);
    if (!m_ComponentHandler) return;
    int32_t expected = 0;
    // Another call under way: the host reads the latency when it next activates the component.
    if (!m_Busy.compare_exchange_strong(expected, 1)) return;
    YCatchConvention("YAudioPluginVST3Adapter::ReportLatency", [&] { m_ComponentHandler->restartComponent(kLatencyChanged); });
    m_Busy.store(0);
}

int32_t YAudioPluginVST3Adapter::ChangeEditorSize(int32_t width, int32_t height)
{
    if (m_Resizing) return 1;
    YAudioPlugin* plugin = GetPlugin();
    if (!plugin || !plugin->HasEditor()) return 0;
    if (!TryTakeEditorSizeGuard()) return 0;
    bool result = false;
    YCatchConvention("YAudioPluginVST3Adapter::ChangeEditorSize", [&] {
        if (!m_PlugFrame) return;
        ViewRect rect{0, 0, YRoundToInt32(width * m_ContentScale), YRoundToInt32(height * m_ContentScale)};
        m_Resizing = true;
        if (m_ResizeAllowed) m_PlugFrame->resizeView(m_EditorView, &rect);
        result = true;
    });
    m_Resizing = false;
    ReleaseEditorSizeGuard();
    return result ? 1 : 0;
}

void YAudioPluginVST3Adapter::TouchAutomation(int32_t parameter, YParameterTouchEvent& event)
{
    YCatchConvention("YAudioPluginVST3Adapter::TouchAutomation", [&] {
        YAudioPlugin& plugin = *GetPlugin();
        if (!plugin.HasEditor()) return;
        int32_t count = 0;
        {
            YHostParameterTable& table = m_Services->GetHostParameterTable();
            YLock guard(table.GetLock());
            count = table.GetHostParameterCount();
        }
        if (parameter < 0 || parameter >= count || !m_ComponentHandler || !m_EditorView) return;
        // That host's own menu does not come from here.
        if (GetHostApplicationName().FindNoCase(YString("Bitwig")) >= 0) return;
        if (event.m_Kind == YParameterTouchEvent::kRightDown)
        {
            const bool plain = (event.m_Modifiers & YParameterTouchEvent::kModifierMask) == 0;
            if (plain == GetMenuModifierOption()) return;
        }
        else if (event.m_Kind != YParameterTouchEvent::kMiddleDown)
            return;
        Released<IComponentHandler3> handler;
        if (m_ComponentHandler->queryInterface(IComponentHandler3::iid.Data(), reinterpret_cast<void**>(&handler.m_Object)) !=
                kResultOk ||
            !handler.m_Object)
        {
            handler.m_Object = nullptr;
            return;
        }
        const ParamID id = ParamID(parameter);
        Released<IContextMenu> menu{handler.m_Object->createContextMenu(m_EditorView, &id)};
        if (!menu.m_Object) return;
        event.m_Kind = YParameterTouchEvent::kHandled;
        Released<YPluginContextMenuTarget> target{new YPluginContextMenuTarget(this, parameter)};
        std::vector<YParameterMenuItem> items;
        plugin.GetParameterMenuItems(parameter, items);
        for (const YParameterMenuItem& item : items)
        {
            IContextMenuItem entry;
            std::memset(&entry, 0, sizeof(entry));
            entry.tag = item.m_Tag;
            if (item.m_Tag < 0)
                entry.flags = IContextMenuItem::kIsSeparator;
            else
                CopyText(item.m_Text, entry.name, 128);
            menu.m_Object->addItem(entry, target.m_Object);
        }
        // The menu keeps its own references to the target.
        target.m_Object->release();
        target.m_Object = nullptr;
        menu.m_Object->popup(event.m_X, event.m_Y);
    });
}

// ---- edits towards the host -----------------------------------------------------------------------

void YAudioPluginVST3Adapter::BeginEdit(int32_t parameter)
{
    if (m_ComponentHandler) m_ComponentHandler->beginEdit(ParamID(parameter));
}

void YAudioPluginVST3Adapter::PerformEdit(int32_t parameter, double normalized)
{
    if (m_ComponentHandler) m_ComponentHandler->performEdit(ParamID(parameter), normalized);
}

void YAudioPluginVST3Adapter::EndEdit(int32_t parameter)
{
    if (m_ComponentHandler) m_ComponentHandler->endEdit(ParamID(parameter));
}

// ---- parameters ---------------------------------------------------------------------------------

void YAudioPluginVST3Adapter::AddParameter(ParamID id, const YString& title, int32_t stepCount, double defaultValue,
                                           int32_t flags)
{
    ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    info.id = id;
    CopyText(title, info.title, 128);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValue;
    info.unitId = kRootUnitId;
    info.flags = flags;
    m_ParameterIndex[id] = int32_t(m_Parameters.size());
    m_Parameters.push_back(info);
}

YString YAudioPluginVST3Adapter::RowTitle(int32_t row)
{
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    YString title;
    if (!table.GetLock().Lock(false)) return title;
    if (row < table.GetHostParameterCount() && row < table.GetRowCount())
    {
        if (GetPlugin()->GetHostParameterTable() == &table)
            title = m_Services->GetRowTitleForHost(row);
        else if (YParameterBase* p = table.GetParameter(row))
            title = p->GetName(false);
    }
    table.GetLock().Unlock();
    return title;
}

int32_t YAudioPluginVST3Adapter::RowStepCount(int32_t row)
{
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    int32_t steps = 0;
    if (!table.GetLock().Lock(false)) return steps;
    if (row < table.GetHostParameterCount() && row < table.GetRowCount())
        if (YParameterBase* p = table.GetParameter(row)) steps = p->GetStepCount();
    table.GetLock().Unlock();
    return steps >= 2 ? steps - 1 : 0;
}

double YAudioPluginVST3Adapter::RowDefault(int32_t row)
{
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    double value = 0.0;
    if (!table.GetLock().Lock(false)) return value;
    if (row < table.GetHostParameterCount() && row < table.GetRowCount())
        if (YParameterBase* p = table.GetParameter(row)) value = double(float(p->GetDefaultNormalized()));
    table.GetLock().Unlock();
    return value;
}

int32_t YAudioPluginVST3Adapter::RowFlags(int32_t row)
{
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    YLock guard(table.GetLock());
    const YParameterBase* p = table.GetParameter(row);
    return p && !p->HasOption(YParameterBase::kOptionAutomatable) ? 0 : int32_t(ParameterInfo::kCanAutomate);
}

void YAudioPluginVST3Adapter::SetupParameters()
{
    m_Parameters.clear();
    m_ParameterIndex.clear();
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    int32_t count = 0;
    {
        YLock guard(table.GetLock());
        count = table.GetHostParameterCount();
    }
    for (int32_t i = 0; i < count; ++i)
        AddParameter(ParamID(i), RowTitle(i), RowStepCount(i), RowDefault(i), RowFlags(i));
    AddParameter(kBypassId, YString("Bypass"), 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    for (int32_t n = 0; n < kMIDIControllersPerChannel; ++n)
    {
        if (GetPlugin()->GetInputBusCount() > 0)
            AddParameter(kMIDIControllerBase + ParamID(n), Concat({YString("MIDI CC "), YString::FromInteger(n)}), 0, 0.0, 0);
        else
            for (int32_t c = 0; c < 16; ++c)
                AddParameter(kMIDIControllerBase + ParamID(kMIDIControllersPerChannel * c + n),
                             Concat({YString("MIDI CC "), YString::FromInteger(n), YString(" channel "),
                                     YString::FromInteger(c + 1)}),
                             0, 0.0, 0);
    }
}

int32 YAudioPluginVST3Adapter::getParameterCount() { return int32(m_Parameters.size()); }

tresult YAudioPluginVST3Adapter::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= int32(m_Parameters.size())) return kResultFalse;
    info = m_Parameters[size_t(paramIndex)];
    return kResultTrue;
}

ParamValue YAudioPluginVST3Adapter::normalizedParamToPlain(ParamID, ParamValue valueNormalized)
{
    return valueNormalized;
}

ParamValue YAudioPluginVST3Adapter::plainParamToNormalized(ParamID, ParamValue plainValue) { return plainValue; }

ParamValue YAudioPluginVST3Adapter::getParamNormalized(ParamID id)
{
    return Guarded("YAudioPluginVST3Adapter::getParamNormalized", 0.0, [&]() -> double {
        if (id >= kMIDIControllerBase && id != kBypassId) return 0.0;
        // What the host set since the last block, bypass included, until the block delivers it.
        {
            YLock guard(m_ValuesLock);
            for (const PendingValue& v : m_PendingValues)
                if (v.m_Id == id) return v.m_Value;
        }
        if (id == kBypassId) return m_Services->IsBypassedForHost() ? 1.0 : 0.0;
        YHostParameterTable& table = m_Services->GetHostParameterTable();
        if (!table.GetLock().Lock(false)) return 0.0;
        double value = 0.0;
        const int32_t row = int32_t(id);
        if (row < table.GetHostParameterCount() && row < table.GetRowCount())
            if (YParameterBase* p = table.GetParameter(row)) value = p->GetNormalized();
        table.GetLock().Unlock();
        return value;
    });
}

void YAudioPluginVST3Adapter::TakeControllerValues()
{
    // Only tried: the controller thread holds the lock for a short list change, and what it
    // holds back now is taken with the next call.
    if (!m_ValuesLock.Lock(false)) return;
    YAudioPlugin& plugin = *GetPlugin();
    size_t kept = 0;
    for (const PendingValue& v : m_PendingValues)
    {
        if (v.m_Id == kBypassId)
            m_Services->SetBypassFromHost(v.m_Value > 0.5);
        else if (v.m_Id < kMIDIControllerBase && !plugin.QueueHostAutomation(0, int32_t(v.m_Id), v.m_Value))
        {
            m_PendingValues[kept++] = v;
            continue;
        }
    }
    m_PendingValues.resize(kept);
    m_ValuesLock.Unlock();
}

void YAudioPluginVST3Adapter::ApplyControllerValues()
{
    std::vector<PendingValue> values;
    {
        YLock guard(m_ValuesLock);
        values.swap(m_PendingValues);
        m_PendingValues.reserve(kPendingRoom);
    }
    YAudioPlugin& plugin = *GetPlugin();
    for (const PendingValue& v : values)
        if (v.m_Id == kBypassId)
            m_Services->SetBypassFromHost(v.m_Value > 0.5);
        else if (v.m_Id < kMIDIControllerBase)
            plugin.SetParameterFromHost(0, int32_t(v.m_Id), v.m_Value);
}

tresult YAudioPluginVST3Adapter::setParamNormalized(ParamID id, ParamValue value)
{
    const auto found = m_ParameterIndex.find(id);
    const tresult result = found == m_ParameterIndex.end() ? kResultFalse : kResultOk;
    if (result != kResultOk || (id >= kMIDIControllerBase && id != kBypassId)) return result;
    value = std::clamp(value, 0.0, 1.0);
    YLock guard(m_ValuesLock);
    for (PendingValue& v : m_PendingValues)
        if (v.m_Id == id)
        {
            v.m_Value = value;
            return result;
        }
    m_PendingValues.push_back(PendingValue{id, value});
    return result;
}

tresult YAudioPluginVST3Adapter::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    return Guarded("YAudioPluginVST3Adapter::getParamStringByValue", tresult(kResultFalse), [&]() -> tresult {
        YString text;
        // The text of the value asked about (hosts label automation lanes and menus with it),
        // read as the bypass switch reads a host's value.
        if (id == kBypassId)
            text = valueNormalized > kBypassThreshold ? YString("On") : YString("Off");
        else if (id >= kMIDIControllerBase)
            text = YString::FromDouble(valueNormalized, 4);
        else
        {
            YHostParameterTable& table = m_Services->GetHostParameterTable();
            if (table.GetLock().Lock(false))
            {
                const int32_t row = int32_t(id);
                if (row < table.GetHostParameterCount() && row < table.GetRowCount())
                    if (YParameterBase* p = table.GetParameter(row)) text = p->NormalizedToText(valueNormalized);
                table.GetLock().Unlock();
            }
        }
        if (string) CopyText(text, string, 128);
        return kResultOk;
    });
}

tresult YAudioPluginVST3Adapter::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    return Guarded("YAudioPluginVST3Adapter::getParamValueByString", tresult(kResultFalse), [&]() -> tresult {
        const YString text = FromHostText(string, 128);
        double value = 0.0;
        YHostParameterTable& table = m_Services->GetHostParameterTable();
        const int32_t row = int32_t(id);
        if (row >= 0 && row < table.GetRowCount() && table.GetLock().Lock(false))
        {
            if (YParameterBase* p = table.GetParameter(row)) value = p->TextToNormalized(text);
            table.GetLock().Unlock();
        }
        valueNormalized = value;
        return kResultOk;
    });
}

tresult YAudioPluginVST3Adapter::setComponentHandler(IComponentHandler* handler)
{
    if (handler == m_ComponentHandler) return kResultTrue;
    if (handler) handler->addRef();
    if (m_ComponentHandler) m_ComponentHandler->release();
    m_ComponentHandler = handler;
    return kResultTrue;
}

IPlugView* YAudioPluginVST3Adapter::createView(FIDString name)
{
    // One view at a time, and only the editor's.
    if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0 || m_EditorView) return nullptr;
    YAudioPlugin* plugin = GetPlugin();
    if (!plugin || !plugin->CreateEditor()) return nullptr;
    return new YEditor(this);
}

void YAudioPluginVST3Adapter::UpdateParameterNames()
{
    if (!m_ComponentHandler) return;
    const bool finished = YCatchConvention("YAudioPluginVST3Adapter::UpdateParameterNames", [&] {
        YHostParameterTable& table = m_Services->GetHostParameterTable();
        int32_t count = 0;
        {
            YLock guard(table.GetLock());
            count = table.GetHostParameterCount();
        }
        for (int32_t i = 0; i < count; ++i)
        {
            if (i >= int32_t(m_Parameters.size())) continue;
            ParameterInfo& info = m_Parameters[size_t(i)];
            CopyText(RowTitle(i), info.title, 128);
            info.stepCount = RowStepCount(i);
        }
    });
    if (finished) m_ComponentHandler->restartComponent(kParamTitlesChanged | kParamValuesChanged);
}

// ---- IEditController2 and units -------------------------------------------------------------------

tresult YAudioPluginVST3Adapter::setKnobMode(KnobMode) { return kResultTrue; }
tresult YAudioPluginVST3Adapter::openHelp(TBool) { return kResultFalse; }
tresult YAudioPluginVST3Adapter::openAboutBox(TBool) { return kResultFalse; }

int32 YAudioPluginVST3Adapter::getUnitCount() { return 1; }

tresult YAudioPluginVST3Adapter::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0) return kResultFalse;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    CopyText(YString("Root"), info.name, 128);
    info.programListId = ProgramListID(kProgramChangeId);
    return kResultTrue;
}

int32 YAudioPluginVST3Adapter::getProgramListCount() { return 1; }

tresult YAudioPluginVST3Adapter::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0) return kResultFalse;
    info.id = ProgramListID(kProgramChangeId);
    CopyText(YString("Presets"), info.name, 128);
    info.programCount = kProgramCount;
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    if (listId != ProgramListID(kProgramChangeId) || !name) return kResultFalse;
    CopyText(YString::FromInteger(programIndex), name, 128);
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::getProgramInfo(ProgramListID, int32, CString, String128) { return kResultFalse; }

tresult YAudioPluginVST3Adapter::hasProgramPitchNames(ProgramListID, int32)
{
    return Guarded("YAudioPluginVST3Adapter::hasProgramPitchNames", tresult(kResultFalse), [&]() -> tresult {
        YString text;
        return m_Services->GetPitchName(-1, -1, text) ? kResultTrue : kResultFalse;
    });
}

tresult YAudioPluginVST3Adapter::getProgramPitchName(ProgramListID, int32, int16 midiPitch, String128 name)
{
    return Guarded("YAudioPluginVST3Adapter::getProgramPitchName", tresult(kResultFalse), [&]() -> tresult {
        YString text;
        if (!name || !m_Services->GetPitchName(0, midiPitch, text)) return kResultFalse;
        CopyText(text, name, 128);
        return kResultTrue;
    });
}

UnitID YAudioPluginVST3Adapter::getSelectedUnit() { return m_SelectedUnit; }

tresult YAudioPluginVST3Adapter::selectUnit(UnitID unitId)
{
    m_SelectedUnit = unitId;
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) { return kResultFalse; }
tresult YAudioPluginVST3Adapter::setUnitProgramData(int32, int32, IBStream*) { return kResultFalse; }

tresult YAudioPluginVST3Adapter::getMidiControllerAssignment(int32, int16 channel, CtrlNumber midiControllerNumber,
                                                             ParamID& id)
{
    id = kMIDIControllerBase + ParamID(midiControllerNumber);
    if (GetPlugin()->GetInputBusCount() <= 0) id += ParamID(kMIDIControllersPerChannel * channel);
    return kResultTrue;
}

tresult YAudioPluginVST3Adapter::setChannelContextInfos(IAttributeList* list)
{
    if (!list) return kResultFalse;
    return Guarded("YAudioPluginVST3Adapter::setChannelContextInfos", tresult(kResultFalse), [&]() -> tresult {
        bool changed = false;
        char16_t name[128] = {};
        if (list->getString(ChannelContext::kChannelNameKey, name, sizeof(name)) == kResultOk)
        {
            const YString text = FromHostText(name, 128);
            if (text.CompareNoCase(m_TrackName) != 0)
            {
                m_TrackName = text;
                changed = true;
            }
        }
        int64 colour = 0;
        if (list->getInt(ChannelContext::kChannelColorKey, colour) == kResultOk && uint32_t(colour) != m_TrackColour)
        {
            m_TrackColour = uint32_t(colour);
            changed = true;
        }
        if (changed) m_Services->OnHostTrackInfoChanged();
        return kResultOk;
    });
}

// ---- state ----------------------------------------------------------------------------------------

tresult YAudioPluginVST3Adapter::setComponentState(IBStream*) { return kNotImplemented; }

tresult YAudioPluginVST3Adapter::setState(IBStream* state)
{
    if (!state) return kInvalidArgument;
    return Guarded("YAudioPluginVST3Adapter::setState", tresult(kInternalError), [&]() -> tresult {
        // Read with a bound: no stored state is larger than what a data tree may inflate to, and
        // a stream that goes on past it is refused by the load (it cannot be read whole).
        YMemoryStream memory;
        uint8_t buffer[4096];
        while (memory.GetSize() <= YDataTreeLoadLimits::kMaxInflatedBytes)
        {
            int32 read = 0;
            if (state->read(buffer, int32(sizeof(buffer)), &read) != kResultOk || read <= 0) break;
            memory.Write(buffer, std::min<int64_t>(read, int64_t(sizeof(buffer))));
        }
        return YHostStateChunk::LoadSettings(*GetPlugin(), *m_Services, memory.GetData(), memory.GetSize())
                   ? kResultOk
                   : kInternalError;
    });
}

tresult YAudioPluginVST3Adapter::getState(IBStream* state)
{
    if (!state) return kInvalidArgument;
    return Guarded("YAudioPluginVST3Adapter::getState", tresult(kResultFalse), [&]() -> tresult {
        {
            // What the host set or automated and no block has taken yet is in the state it saves.
            YAudioPlugin& plugin = *GetPlugin();
            YLock processing(plugin.GetProcessingLock(), true, YPluginObject::kExclusive);
            YLock block(plugin.GetBlockLock(), true, YPluginObject::kExclusive);
            plugin.ApplyQueuedHostAutomation();
            ApplyControllerValues();
        }
        YMemoryStream memory;
        YHostStateChunk::SaveSettings(*GetPlugin(), *m_Services, memory);
        int32 written = 0;
        return state->write(const_cast<uint8_t*>(memory.GetData()), int32(memory.GetSize()), &written);
    });
}
