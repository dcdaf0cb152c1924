#include "hosts/aax/YAudioPluginAAXAdapter.h"

#include "core/YException.h"
#include "core/YLockWait.h"
#include "hosts/YFallbackHostServices.h"
#include "hosts/YHostCall.h"
#include "hosts/YHostText.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YHostStateChunk.h"
#include "plugin/YMuteScope.h"
#include "plugin/YParameterTouchEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using YHostCall::Guarded;
using YHostCall::kMaxChannelPointers;

namespace
{
constexpr double kStartRate = 44100.0;
// A host value of the bypass from this up switches it on.
constexpr double kBypassOnFrom = 0.5;
constexpr int32_t kHostNameChars = 32;
constexpr int32_t kIdentifierChars = 32;
// Host parameter ids are decimal texts of at most this many digits (all below 2^31).
constexpr int32_t kLongestIndexText = 9;
constexpr int32_t kNumberDecimals = 3;
constexpr int32_t kBypassSteps = 2;
// The groups of input channels the instance gets: the main input and the side chain.
constexpr int32_t kMaxInputGroups = 2;
constexpr int32_t kQuartersPerWhole = 4;
// The touch kind of a released middle button.
constexpr int32_t kMiddleUp = 5;

// The bypass's names by the room the host gives.
struct LengthName
{
    int32_t m_Shortest;
    const char* m_Name;
};
constexpr LengthName kBypassNames[] = {{13, "Master Bypass"}, {8, "Mast Byp"}, {6, "MstByp"}, {0, "MByp"}};

void CopyYString(const YString& text, Aax::Text* out, int32_t length)
{
    if (!out) return;
    YHostText::CopyNarrow(text, out->chars, Aax::Text::kRoom, length);
}

}  // namespace

std::atomic<int32_t> YAudioPluginAAXAdapter::s_Live{0};

YAudioPluginAAXAdapter::YAudioPluginAAXAdapter(std::unique_ptr<YAudioPlugin> plugin)
{
    s_Live.fetch_add(1);
    m_MIDIQueue = std::make_unique<Aax::MidiPacket[]>(size_t(kMIDIQueueRoom));
    AttachPlugin(std::move(plugin), YString("AAX"));
    m_Services = &YFallbackHostServices::Resolve(*GetPlugin(), m_FallbackServices);
    YCatchConvention("YAudioPluginAAXAdapter::YAudioPluginAAXAdapter", [&] {
        YAAXEffectParameters::GetNumberOfChunks(&m_BaseChunkCount);
        SetHostApplicationName(YString("ProTools"));
        SetSampleRate(kStartRate);
        UpdateSetup(false);
        m_Ready = true;
        DetectHostQuirks();
    });
}

YAudioPluginAAXAdapter::~YAudioPluginAAXAdapter() { s_Live.fetch_sub(1); }

// ---- identifiers and rows ----------------------------------------------------------------------------

bool YAudioPluginAAXAdapter::IsBypassId(const char* id) const { return id && std::strcmp(id, kBypassId) == 0; }

int32_t YAudioPluginAAXAdapter::ParameterIndex(const char* id)
{
    // Only a decimal text addresses a row: text that merely begins with digits, or none, does not.
    if (!id || IsBypassId(id)) return -1;
    const size_t n = std::strlen(id);
    if (n == 0 || n > size_t(kLongestIndexText)) return -1;
    int32_t index = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (id[i] < '0' || id[i] > '9') return -1;
        index = index * 10 + (id[i] - '0');
    }
    return index < GetPlugin()->GetHostParameterCount() ? index : -1;
}

template <class Read>
bool YAudioPluginAAXAdapter::ReadRow(int32_t index, Read&& read)
{
    if (index < 0) return false;
    YHostParameterTable& table = m_Services->GetHostParameterTable();
    YLock guard(table.GetLock());
    if (index >= GetPlugin()->GetHostParameterCount() || index >= table.GetRowCount()) return false;
    YParameterBase* p = table.GetParameter(index);
    if (!p) return false;
    read(*p);
    return true;
}

// ---- set-up --------------------------------------------------------------------------------------------

Aax::Result YAudioPluginAAXAdapter::EffectInit()
{
    return Guarded("YAudioPluginAAXAdapter::EffectInit", Aax::kSuccess, [&] {
        float rate = 0.0f;
        if (Controller() && Controller()->GetSampleRate(&rate) == Aax::kSuccess && rate > 0.0f)
        {
            SetSampleRate(rate);
            UpdateSetup(false);
        }
        auto bypass = std::make_unique<YAAXParameter>();
        bypass->m_Id = kBypassId;
        bypass->m_Name = "Master Bypass";
        bypass->m_Switch = true;
        bypass->m_OffText = "bypass";
        bypass->m_OnText = "on";
        bypass->m_Steps = kBypassSteps;
        bypass->m_Discrete = true;
        AddParameter(std::move(bypass));

        int32_t count = 0;
        {
            YHostParameterTable& table = m_Services->GetHostParameterTable();
            YLock guard(table.GetLock());
            count = GetPlugin()->GetHostParameterCount();
        }
        for (int32_t i = 0; i < count; ++i)
        {
            auto p = std::make_unique<YAAXParameter>();
            p->m_Id = std::to_string(i);
            p->m_Decimals = kNumberDecimals;
            ReadRow(i, [&](YParameterBase& row) {
                const YString name = row.GetName(false).Left(kIdentifierChars);
                for (int32_t k = 0; k < name.GetLength(); ++k) p->m_Name += name[k] < 128 ? char(name[k]) : '?';
                p->m_Default = row.GetDefaultNormalized();
                p->m_Value = row.GetNormalized();
                const int32_t steps = row.GetStepCount();
                if (steps > 0)
                {
                    p->m_Steps = steps;
                    p->m_Discrete = true;
                }
            });
            AddParameter(std::move(p));
        }
        RegisterPacket(kBypassId, kFieldBypassPort);
        return PreparePlugin();
    });
}

Aax::Result YAudioPluginAAXAdapter::PreparePlugin()
{
    return Guarded("YAudioPluginAAXAdapter::PreparePlugin", Aax::kSuccess, [&]() -> Aax::Result {
        int32_t input = Aax::kStemFormatNone, output = Aax::kStemFormatNone;
        if (Controller())
        {
            Controller()->GetInputStemFormat(&input);
            Controller()->GetOutputStemFormat(&output);
        }
        m_InputChannels = Aax::StemChannelCount(input);
        m_OutputChannels = Aax::StemChannelCount(output);
        SetChannelCounts(m_InputChannels, m_OutputChannels);
        UpdateSetup(false);
        const int32_t latency = GetPlugin()->GetReportedLatency();
        return Controller() ? Controller()->SetSignalLatency(latency) : Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::NotificationReceived(Aax::TypeID type, const void* data, uint32_t size)
{
    YCatchConvention("YAudioPluginAAXAdapter::NotificationReceived", [&] {
        if (type == Aax::kNotificationEnteringOfflineMode || type == Aax::kNotificationExitingOfflineMode)
            SetOfflineAndUpdate(type == Aax::kNotificationEnteringOfflineMode);
        else if ((type == Aax::kNotificationTrackNameChanged || type == Aax::kNotificationSessionPathChanged) && data)
        {
            YString& current = type == Aax::kNotificationTrackNameChanged ? m_TrackName : m_SessionPath;
            const YString text = YHostText::FromNarrow(static_cast<const char*>(data), int32_t(std::min<uint32_t>(size, INT32_MAX)));
            if (!(text == current))
            {
                current = text;
                m_Services->OnHostTrackInfoChanged();
            }
        }
    });
    return YAAXEffectParameters::NotificationReceived(type, data, size);
}

// ---- parameters ------------------------------------------------------------------------------------------

Aax::Result YAudioPluginAAXAdapter::GetParameterName(const char* id, Aax::Text* name)
{
    return Guarded("YAudioPluginAAXAdapter::GetParameterName", Aax::kErrorNullObject, [&] {
        if (IsBypassId(id))
        {
            CopyText("Master Bypass", name, Aax::Text::kRoom);
            return Aax::kSuccess;
        }
        YString text;
        const int32_t i = ParameterIndex(id);
        YString title;
        if (ReadRow(i, [&](YParameterBase&) { title = m_Services->GetRowTitleForHost(i); }))
            text = YHostText::Abbreviate(title, kHostNameChars);
        CopyYString(text, name, Aax::Text::kRoom);
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::GetParameterNameOfLength(const char* id, Aax::Text* name, int32_t length)
{
    return Guarded("YAudioPluginAAXAdapter::GetParameterNameOfLength", Aax::kErrorNullObject, [&] {
        if (IsBypassId(id))
        {
            for (const LengthName& n : kBypassNames)
                if (length >= n.m_Shortest)
                {
                    CopyText(n.m_Name, name, Aax::Text::kRoom);
                    break;
                }
            return Aax::kSuccess;
        }
        YString text;
        const int32_t i = ParameterIndex(id);
        YString title;
        if (ReadRow(i, [&](YParameterBase&) { title = m_Services->GetRowTitleForHost(i); }))
            text = YHostText::Abbreviate(title, length);
        CopyYString(text, name, length);
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue(const char* id, double* value)
{
    return Guarded("YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue", Aax::kErrorNullObject, [&] {
        if (!value) return Aax::kErrorNullObject;
        *value = 0.0;
        if (!IsBypassId(id)) ReadRow(ParameterIndex(id), [&](YParameterBase& p) { *value = p.GetDefaultNormalized(); });
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::GetParameterStringFromValue(const char* id, double value, Aax::Text* text,
                                                                int32_t length)
{
    return Guarded("YAudioPluginAAXAdapter::GetParameterStringFromValue", Aax::kErrorNullObject, [&] {
        if (IsBypassId(id))
        {
            CopyText(value != 0.0 ? (length > 7 ? "Bypassed" : "Byp") : "Off", text, Aax::Text::kRoom);
            return Aax::kSuccess;
        }
        YString display;
        ReadRow(ParameterIndex(id), [&](YParameterBase& p) { display = p.NormalizedToText(value); });
        CopyYString(display, text, length);
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::GetParameterNormalizedValue(const char* id, double* value)
{
    return Guarded("YAudioPluginAAXAdapter::GetParameterNormalizedValue", Aax::kErrorNullObject, [&] {
        if (!value) return Aax::kErrorNullObject;
        if (IsBypassId(id)) return YAAXEffectParameters::GetParameterNormalizedValue(id, value);
        *value = 0.0;
        ReadRow(ParameterIndex(id), [&](YParameterBase& p) { *value = p.GetNormalized(); });
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::SetParameterNormalizedValue(const char* id, double value)
{
    return Guarded("YAudioPluginAAXAdapter::SetParameterNormalizedValue", Aax::kErrorNullObject, [&] {
        if (IsBypassId(id))
        {
            m_Services->SetBypassFromHost(value >= kBypassOnFrom);
            return YAAXEffectParameters::SetParameterNormalizedValue(id, value);
        }
        const int32_t i = ParameterIndex(id);
        if (i < 0) return Aax::kSuccess;
        Aax::Result result = Aax::kSuccess;
        if (FindParameter(id)) result = YAAXEffectParameters::SetParameterNormalizedValue(id, value);
        GetPlugin()->SetParameterFromHost(kNoSampleOffset, i, std::clamp(value, 0.0, 1.0));
        return result;
    });
}

Aax::Result YAudioPluginAAXAdapter::SetParameterNormalizedRelative(const char* id, double delta)
{
    return Guarded("YAudioPluginAAXAdapter::SetParameterNormalizedRelative", Aax::kErrorNullObject, [&] {
        const int32_t i = ParameterIndex(id);
        if (IsBypassId(id) || i < 0) return Aax::kSuccess;
        double current = 0.0;
        if (!ReadRow(i, [&](YParameterBase& p) { current = p.GetNormalized(); })) return Aax::kSuccess;
        const double value = std::clamp(current + delta, 0.0, 1.0);
        GetPlugin()->SetParameterFromHost(kNoSampleOffset, i, value);
        if (FindParameter(id)) return YAAXEffectParameters::SetParameterNormalizedValue(id, value);
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::UpdateParameterNormalizedValue(const char* id, double value, Aax::UpdateSource source)
{
    const Aax::Result base = YAAXEffectParameters::UpdateParameterNormalizedValue(id, value, source);
    YCatchConvention("YAudioPluginAAXAdapter::UpdateParameterNormalizedValue", [&] {
        // The instance's own sends (and restores) come back from the host: not fed in again.
        if (m_Services->GetHostAutomationMute().load() >= 1) return;
        if (IsBypassId(id))
            m_Services->SetBypassFromHost(value >= kBypassOnFrom);
        else if (const int32_t i = ParameterIndex(id); i >= 0)
            GetPlugin()->SetParameterFromHost(kNoSampleOffset, i, std::clamp(value, 0.0, 1.0));
    });
    return base;
}

Aax::Result YAudioPluginAAXAdapter::ResetFieldData(int32_t field, void* data, uint32_t size)
{
    if (field == kFieldPrivateData && data && size >= sizeof(YAudioPluginAAXAdapter*))
    {
        std::memset(data, 0, size);
        YAudioPluginAAXAdapter* self = this;
        std::memcpy(data, &self, sizeof(self));
    }
    return Aax::kSuccess;
}

// ---- chunks -------------------------------------------------------------------------------------------------

Aax::Result YAudioPluginAAXAdapter::GetNumberOfChunks(int32_t* count)
{
    if (!count) return Aax::kErrorNullObject;
    *count = m_BaseChunkCount + 1;
    return Aax::kSuccess;
}

Aax::Result YAudioPluginAAXAdapter::GetChunkIDFromIndex(int32_t index, Aax::TypeID* id)
{
    if (!id) return Aax::kErrorNullObject;
    if (index == m_BaseChunkCount)
    {
        *id = kStateChunkID;
        return Aax::kSuccess;
    }
    return YAAXEffectParameters::GetChunkIDFromIndex(index, id);
}

Aax::Result YAudioPluginAAXAdapter::GetChunkSize(Aax::TypeID id, uint32_t* size)
{
    if (id != kStateChunkID) return YAAXEffectParameters::GetChunkSize(id, size);
    if (!size) return Aax::kErrorNullObject;
    return Guarded("YAudioPluginAAXAdapter::GetChunkSize", Aax::kErrorNullObject, [&] {
        m_ChunkStream.Clear();
        YHostStateChunk::SaveSettings(*GetPlugin(), *m_Services, m_ChunkStream);
        m_ReportedChunkSize = m_ChunkStream.GetSize();
        *size = uint32_t(m_ReportedChunkSize);
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::GetChunk(Aax::TypeID id, Aax::PlugInChunk* chunk)
{
    if (id != kStateChunkID) return YAAXEffectParameters::GetChunk(id, chunk);
    if (!chunk) return Aax::kErrorNullObject;
    return Guarded("YAudioPluginAAXAdapter::GetChunk", Aax::kErrorNullObject, [&] {
        if (m_ChunkStream.GetSize() == 0) YHostStateChunk::SaveSettings(*GetPlugin(), *m_Services, m_ChunkStream);
        const int64_t size = m_ChunkStream.GetSize();
        // The host made room for what GetChunkSize answered: a state that grew since is refused.
        if (size > m_ReportedChunkSize)
        {
            m_ChunkStream.Clear();
            return Aax::kErrorIncorrectChunkSize;
        }
        chunk->fSize = int32_t(size);
        if (size > 0) std::memcpy(chunk->fData, m_ChunkStream.GetData(), size_t(size));
        m_ChunkStream.Clear();
        return Aax::kSuccess;
    });
}

Aax::Result YAudioPluginAAXAdapter::SetChunk(Aax::TypeID id, const Aax::PlugInChunk* chunk)
{
    if (id != kStateChunkID) return YAAXEffectParameters::SetChunk(id, chunk);
    if (!chunk || chunk->fSize <= 0) return Aax::kErrorIncorrectChunkSize;
    return Guarded("YAudioPluginAAXAdapter::SetChunk", Aax::kErrorIncorrectChunkSize, [&] {
        return YHostStateChunk::LoadSettings(*GetPlugin(), *m_Services, chunk->fData, chunk->fSize)
                   ? Aax::kSuccess
                   : Aax::kErrorIncorrectChunkSize;
    });
}

// ---- towards the host ---------------------------------------------------------------------------------------

void YAudioPluginAAXAdapter::TouchAutomation(int32_t parameter, YParameterTouchEvent& event)
{
    YCatchConvention("YAudioPluginAAXAdapter::TouchAutomation", [&] {
        if (!m_ViewContainer || !GetPlugin()->HasEditor()) return;
        int32_t count = 0;
        {
            YHostParameterTable& table = m_Services->GetHostParameterTable();
            YLock guard(table.GetLock());
            count = GetPlugin()->GetHostParameterCount();
        }
        if (parameter < 0 || parameter >= count) return;
        uint32_t modifiers = 0;
        m_ViewContainer->GetModifiers(&modifiers);
        const std::string id = std::to_string(parameter);
        const uint32_t secondary = modifiers | Aax::IViewContainer::kModifierSecondaryButton;
        switch (event.m_Kind)
        {
        case YParameterTouchEvent::kLeftDown: m_ViewContainer->HandleParameterMouseDown(id.c_str(), modifiers); break;
        case YParameterTouchEvent::kRightDown:
        case YParameterTouchEvent::kMiddleDown: m_ViewContainer->HandleParameterMouseDown(id.c_str(), secondary); break;
        case YParameterTouchEvent::kLeftUp: m_ViewContainer->HandleParameterMouseUp(id.c_str(), modifiers); break;
        case YParameterTouchEvent::kRightUp:
        case kMiddleUp: m_ViewContainer->HandleParameterMouseUp(id.c_str(), secondary); break;
        default: break;
        }
        YAudioPluginInterface::TouchAutomation(parameter, event);
    });
}

int32_t YAudioPluginAAXAdapter::ChangeEditorSize(int32_t width, int32_t height)
{
    if (!m_ViewContainer || !GetPlugin()->HasEditor()) return 0;
    // A resize that the host's own resize causes does not go back to it.
    if (!TryTakeEditorSizeGuard()) return 0;
    YCatchConvention("YAudioPluginAAXAdapter::ChangeEditorSize",
                     [&] { m_ViewContainer->SetViewSize(float(height), float(width)); });
    ReleaseEditorSizeGuard();
    return 0;
}

void YAudioPluginAAXAdapter::BeginEdit(int32_t parameter) { TouchParameter(std::to_string(parameter).c_str()); }
void YAudioPluginAAXAdapter::EndEdit(int32_t parameter) { ReleaseParameter(std::to_string(parameter).c_str()); }

void YAudioPluginAAXAdapter::PerformEdit(int32_t parameter, double normalized)
{
    YAAXEffectParameters::SetParameterNormalizedValue(std::to_string(parameter).c_str(), normalized);
}

void YAudioPluginAAXAdapter::SendBypassAutomation(bool on)
{
    YMuteScope mute(m_Services->GetHostAutomationMute());
    YCatchConvention("YAudioPluginAAXAdapter::SendBypassAutomation",
                     [&] { YAAXEffectParameters::SetParameterNormalizedValue(kBypassId, on ? 1.0 : 0.0); });
}

void YAudioPluginAAXAdapter::GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    // The audio thread only tries the queue's lock: an event it cannot add at once is refused
    // and counted like one that finds the queue full. Other threads wait for it.
    if (!m_MIDILock.Lock(!YRealTimeScope::IsCurrentThread()))
    {
        m_DroppedMIDI.Add();
        return;
    }
    if (m_MIDICount >= kMIDIQueueRoom)
    {
        m_DroppedMIDI.Add();
        m_MIDILock.Unlock();
        return;
    }
    Aax::MidiPacket& packet = m_MIDIQueue[size_t(m_MIDICount++)];
    packet.mTimestamp = uint32_t(std::max(sampleOffset, 0));
    packet.mLength = 4;
    std::memcpy(packet.mData, bytes, 4);
    packet.mIsImmediate = 0;
    m_MIDILock.Unlock();
}

void YAudioPluginAAXAdapter::ReportLatency(int32_t latency)
{
    YAudioPluginInterface::ReportLatency(latency);
    YCatchConvention("YAudioPluginAAXAdapter::ReportLatency", [&] {
        if (m_Ready && Controller()) Controller()->SetSignalLatency(latency);
    });
}

// ---- the audio road -----------------------------------------------------------------------------------------

void YAudioPluginAAXAdapter::GetPlaybackInfo()
{
    YTransportInfo& t = GetTransport();
    const uint8_t kept = uint8_t(t.m_State & ~0x07);
    t.SetUnknown();
    t.m_State = kept;
    YCatchConvention("YAudioPluginAAXAdapter::GetPlaybackInfo", [&] {
        Aax::ITransport* transport = Transport();
        if (!transport) return;
        int64_t sample = 0;
        if (transport->GetCurrentNativeSampleLocation(&sample) == Aax::kSuccess) t.m_SamplePosition = sample;
        double tempo = -1.0;
        if (transport->GetCurrentTempo(&tempo) == Aax::kSuccess) t.m_Tempo = tempo;
        int64_t ticks = 0;
        if (transport->GetCurrentTickPosition(&ticks) == Aax::kSuccess)
            t.m_MusicalPosition = double(ticks) / double(Aax::kTicksPerQuarter);
        int32_t numerator = 4, denominator = 4;
        transport->GetCurrentMeter(&numerator, &denominator);
        if (numerator <= 0 || denominator <= 0) numerator = denominator = 4;
        t.m_Numerator = numerator;
        t.m_Denominator = denominator;
        // A bar holds numerator × 4 / denominator quarter notes.
        if (t.m_MusicalPosition >= 0.0)
        {
            const double bar = double(numerator) * kQuartersPerWhole / double(denominator);
            t.m_BarStart = std::floor(t.m_MusicalPosition / bar + 1e-9) * bar;
        }
        bool looping = false;
        int64_t start = 0, end = 0;
        if (transport->GetCurrentLoopPosition(&looping, &start, &end) == Aax::kSuccess && looping)
        {
            t.m_CycleStart = double(start) / double(Aax::kTicksPerQuarter);
            t.m_CycleEnd = double(end) / double(Aax::kTicksPerQuarter);
        }
        bool playing = false;
        if (transport->IsTransportPlaying(&playing) == Aax::kSuccess && playing) t.m_State |= YTransportInfo::kPlaying;
    });
}

void YAudioPluginAAXAdapter::ScheduleIncomingMIDI(Aax::ProcessContext& context)
{
    auto* node = static_cast<Aax::IMidiNode*>(context.fields[kFieldMIDIInput]);
    const Aax::MidiStream* stream = node ? node->GetNodeBuffer() : nullptr;
    if (!stream || !stream->mBuffer) return;
    for (uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const Aax::MidiPacket& packet = stream->mBuffer[i];
        m_Services->ScheduleMIDIFromHost(int32_t(std::min<uint32_t>(packet.mTimestamp, INT32_MAX)), packet.mData);
    }
}

void YAudioPluginAAXAdapter::PostOutgoingMIDI(Aax::ProcessContext& context)
{
    auto* node = static_cast<Aax::IMidiNode*>(context.fields[kFieldMIDIOutput]);
    // Only tried: while another thread adds an event, the queue goes with the next block.
    if (!m_MIDILock.Lock(false)) return;
    if (node)
        for (int32_t i = 0; i < m_MIDICount; ++i) node->PostMIDIPacket(&m_MIDIQueue[size_t(i)]);
    m_MIDICount = 0;
    m_MIDILock.Unlock();
}

void YAudioPluginAAXAdapter::ArrangeInputs(float* const* host, int32_t inputChannels, const int32_t* sideChain,
                                           int32_t groups, int32_t stride, float** arranged)
{
    std::fill_n(arranged, groups * stride, nullptr);
    if (!host) return;
    const int32_t mainChannels = std::min(inputChannels, stride);
    if (groups >= 1)
        for (int32_t c = 0; c < mainChannels; ++c) arranged[c] = host[c];
    // The host's array holds the main channels and then the one side-chain channel; an index
    // outside it leaves the side-chain group null.
    const int32_t hostLength = inputChannels + (sideChain ? 1 : 0);
    if (groups >= 2 && sideChain && *sideChain >= 0 && *sideChain < hostLength)
        for (int32_t c = 0; c < mainChannels && *sideChain + c < hostLength; ++c)
            arranged[stride + c] = host[*sideChain + c];
}

void YAudioPluginAAXAdapter::Process(Aax::ProcessContext& context)
{
    YRealTimeScope realTime;
    YCatchConvention("YAudioPluginAAXAdapter::Process", [&] {
        const auto* lengthField = static_cast<const int32_t*>(context.fields[kFieldBufferLength]);
        const int32_t frames = lengthField ? std::max(*lengthField, 0) : 0;
        GetPlaybackInfo();
        YAudioPlugin& plugin = *GetPlugin();
        if (plugin.TakesMIDIInput()) ScheduleIncomingMIDI(context);

        const int32_t groups = std::min(plugin.GetInputBusCount(), kMaxInputGroups);
        const int32_t stride = plugin.GetChannelStride();
        if (stride <= 0 || groups * stride > kMaxChannelPointers) return;
        float* inputs[kMaxChannelPointers];
        ArrangeInputs(static_cast<float* const*>(context.fields[kFieldAudioInput]), m_InputChannels,
                      static_cast<const int32_t*>(context.fields[kFieldSideChain]), groups, stride, inputs);
        // The instance's output array is our own too: the interface fills missing channels in it.
        const int32_t outputBuses = plugin.GetOutputBusCount();
        auto* hostOutputs = static_cast<float* const*>(context.fields[kFieldAudioOutput]);
        if (!hostOutputs || outputBuses * stride > kMaxChannelPointers) return;
        float* outputs[kMaxChannelPointers];
        std::fill_n(outputs, outputBuses * stride, nullptr);
        for (int32_t c = 0; c < std::min(m_OutputChannels, stride); ++c) outputs[c] = hostOutputs[c];
        ProcessAudio(groups > 0 ? inputs : nullptr, outputs, frames);
        if (plugin.SendsMIDIOutput()) PostOutgoingMIDI(context);
    });
}
