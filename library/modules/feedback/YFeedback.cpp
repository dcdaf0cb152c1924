#include "modules/feedback/YFeedback.h"

#include "engine/YAudioPluginModular.h"
#include "modules/YModuleParameters.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "simd/YSimdArithmeticKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
YString FeedbackText(const char* text) { return YString::FromCString(text); }

// Silence written into the rings of channels the sending slot did not fill.
constexpr int32_t kSilencePiece = 256;
const float kFeedbackSilence[kSilencePiece] = {};

// Delays below two samples become one.
int32_t FeedbackAtLeastOne(double samples) { return samples < 2.0 ? 1 : int32_t(samples); }
}  // namespace

// ---- value classes ------------------------------------------------------------------------------

YString YValueTimeSamples::WithSamples(YString text, double seconds) const
{
    if (!m_SampleRate || !(*m_SampleRate > 0.0)) return text;
    const double samples = *m_SampleRate * seconds;
    text.Append(FeedbackText(" ("));
    text.Append(YString::FromInteger(FeedbackAtLeastOne(std::min(samples, 2147483647.0))));
    text.Append(FeedbackText(" samples)"));
    return text;
}

YString YValueTimeSamples::FormatValue() const { return WithSamples(YValueTime::FormatValue(), Get()); }

YString YValueTimeSamples::NormalizedToText(double x) const
{
    return WithSamples(YValueTime::NormalizedToText(x), NormalizedToValue(x));
}

YParameterTimeSamples::YParameterTimeSamples(double min, double max)
    : YParameterDouble(std::make_unique<YValueTimeSamples>(BindValue(nullptr, min), min, max))
{
    ResetTarget();
}

YString YParameterIntOneBased::GetValueText() const { return YString::FromInteger(int64_t(Value().Get()) + 1); }

YString YParameterIntOneBased::NormalizedToText(double x) const { return YString::FromInteger(int64_t(ValueOf(x)) + 1); }

double YParameterIntOneBased::TextToNormalized(const YString& text) const
{
    const YValueInt& v = Value();
    const double shown = text.ToDouble() - 1.0;
    if (v.m_Max <= v.m_Min) return 0.0;
    return std::clamp((shown - v.m_Min) / double(v.m_Max - v.m_Min), 0.0, 1.0);
}

// ---- the module ---------------------------------------------------------------------------------

YFeedback::YFeedback(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Delay(0.0, kLongestSeconds),
      m_Volume(0.0, 1.0),
      m_InputVolume(0.0, 1.0)
{
    SetIdentity(FeedbackText("YFeedback"), FeedbackText("Tools"));
    m_TempoSync.SetOptions(YTempoSync::kOptionCountAlt | YTempoSync::kOptionModify | YTempoSync::kOptionLongLengths);
}

YFeedback::~YFeedback() = default;

std::unique_ptr<YAudioPlugin> YFeedback::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YFeedback>(descriptor);
}

void YFeedback::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();

    using YModuleParameter::SetRange;
    auto setIntRange = [](YParameterInt& p, int32_t min, int32_t max) {
        p.Value().SetRange(min, max);
        p.Value().UpdateSteps();
    };

    setIntRange(m_Channel, 0, kBusCount - 1);
    m_Channel.Register(this, FeedbackText("Channel"), FeedbackText("Channel"),
        FeedbackText("<name>Channel</name> selects the feedback channel whose audio this module plays back."), 0);
    SetRange(m_Delay, 0.0, kLongestSeconds, 0.01);
    m_Delay.Register(this, FeedbackText("Delay"), FeedbackText("Delay"),
        FeedbackText("<name>Delay</name> defines the time after which the feedback returns."));
    m_Delay.TimeSamples().SetSampleRate(&m_TextSampleRate);
    SetRange(m_Volume, 0.0, 1.0, 0.7071067811865476);
    m_Volume.Register(this, FeedbackText("Volume"), FeedbackText("Volume"),
        FeedbackText("<name>Volume</name> defines the level of the returned feedback."));
    SetRange(m_InputVolume, 0.0, 1.0, 0.0);
    m_InputVolume.Register(this, FeedbackText("InputVolume"), FeedbackText("Input volume"),
        FeedbackText("<name>Input volume</name> defines the level at which the module's own input is added."));
    m_Clip.Register(this, FeedbackText("Clip"), FeedbackText("Perform clipping"),
        FeedbackText("<name>Perform clipping</name> limits the returned feedback to the range -1..1, so that a loop "
                     "cannot grow without bound."),
        true, 0, false);
    m_TempoSync.RegisterParameters(this);
    setIntRange(m_SyncMul, 1, kSyncMulMax);
    m_SyncMul.Register(this, FeedbackText("SyncMul"), FeedbackText("Sync mul"),
        FeedbackText("<name>Sync mul</name> defines the multiple of the synchronised unit."), 1);
    m_TempoSync.UpdateLength();
}

int32_t YFeedback::GetLongestLength(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return 1;
    return FeedbackAtLeastOne(std::min(kLongestSeconds * sampleRate, 1073741823.0));
}

int32_t YFeedback::ComputeDelayLength(double sampleRate, double tempo) const
{
    const int32_t longest = GetLongestLength(sampleRate);
    if (m_TempoSync.IsEnabled())
    {
        const int32_t period = m_TempoSync.GetPeriodSamples(tempo, sampleRate);
        const int64_t multiple = std::clamp(m_SyncMul.Value().Get(), int32_t(1), kSyncMulMax);
        const int64_t length = int64_t(period / 2) * multiple;
        if (length >= 1) return int32_t(std::min(length, int64_t(longest)));
    }
    double seconds = m_Delay.Value().Get();
    if (!std::isfinite(seconds)) seconds = 0.0;
    seconds = std::clamp(seconds, 0.0, kLongestSeconds);
    return std::min(FeedbackAtLeastOne(sampleRate > 0.0 ? sampleRate * seconds : 0.0), longest);
}

void YFeedback::SetDelayLength(int32_t length)
{
    m_DelayLength = length;
    const int32_t limit = std::min(length, kLongestBlock);
    if (limit == GetConfiguredMaxBlockSize()) return;
    SetConfiguredMaxBlockSize(limit);
    // Runs UpdateMaxBlockSize here and on every outer instance.
    GetInstanceEvent(kEventBlockSizeChanged).ExecuteImmediately(YEventValue());
}

void YFeedback::ApplyParameterChanges()
{
    m_TempoSync.UpdateLength();
    // Before the first reset there is no rate: the reset computes the length.
    if (m_TempoSync.IsEnabled() || !(GetProcessingSampleRate() > 0.0)) return;
    SetDelayLength(ComputeDelayLength(GetProcessingSampleRate(), -1.0));
}

bool YFeedback::TakeFeedback()
{
    auto* engine = dynamic_cast<YAudioPluginModular*>(GetOuter());
    YAudioPluginModular::YBusFeedbackBuffer* records = engine ? engine->GetFeedbackBuffers() : nullptr;
    if (!records) return false;
    const int32_t bus = std::clamp(m_Channel.Value().Get(), int32_t(0), kBusCount - 1);
    YAudioPluginModular::YBusFeedbackBuffer& record = records[bus];
    const int32_t pending = std::min(record.sampleCount, m_LongestLength);
    bool taken = false;
    if (pending >= 1 && !m_Rings.empty())
    {
        if (m_Rings[0].GetLength() < pending)
            for (YRingDelay& ring : m_Rings) ring.SetLength(pending);
        for (size_t c = 0; c < m_Rings.size(); ++c)
        {
            YRingDelay& ring = m_Rings[c];
            const bool sent = int32_t(c) < record.channelCount && c < record.channels.size() &&
                              int32_t(record.channels[c].size()) >= pending;
            if (sent)
            {
                ring.Write(record.channels[c].data(), pending);
                continue;
            }
            // A channel the sender did not fill returns silence, in step with the others.
            for (int32_t done = 0; done < pending; done += kSilencePiece)
                ring.Write(kFeedbackSilence, std::min(kSilencePiece, pending - done));
        }
        taken = true;
    }
    record.sampleCount = 0;
    record.channelCount = 0;
    return taken;
}

void YFeedback::ClipOutputs(float** outputs, int32_t channels, int32_t count)
{
    for (int32_t c = 0; c < channels; ++c)
        if (outputs[c]) YSimdKernelTable::VecClamp(outputs[c], outputs[c], count, -1.0f, 1.0f);
}

void YFeedback::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min(GetChannelCountInUse(), GetChannelStride());
    if (channels <= 0 || !outputs || count <= 0) return;
    YChannelHelpers& helpers = GetChannelHelpers();

    // 1. The delay of this block (sync follows the tempo, which may change any block).
    m_TempoSync.UpdateLength();
    SetDelayLength(ComputeDelayLength(GetProcessingSampleRate(), GetTransport().m_Tempo));
    // 2. What the senders left on the bus.
    const bool feedback = TakeFeedback();
    // 3. The rings follow the delay (bending what they hold); never longer than their room.
    if (m_DelayLength >= count)
        for (YRingDelay& ring : m_Rings) ring.SetLength(m_DelayLength);
    // 4. Play the oldest samples.
    const int32_t rings = std::min(channels, int32_t(m_Rings.size()));
    if (!feedback || rings == 0 || m_Rings[0].GetLength() < count)
        helpers.ClearChannels(outputs, count);
    else
        for (int32_t c = 0; c < channels; ++c)
        {
            if (!outputs[c]) continue;
            if (c >= rings)
            {
                std::fill_n(outputs[c], count, 0.0f);
                continue;
            }
            YRingDelay& ring = m_Rings[size_t(c)];
            ring.SetReadToWrite();
            ring.Read(outputs[c], count);
        }
    // 5.-7. Level, clip of the returned signal, then the dry input added.
    helpers.ApplyGain(m_Volume, outputs, count);
    if (m_Clip.Get()) ClipOutputs(outputs, channels, count);
    if (inputs) helpers.ApplyGainTo(m_InputVolume, inputs, outputs, count, true);
}

void YFeedback::ResetProcessing()
{
    ResetBasic();
    const double rate = GetProcessingSampleRate();
    m_TextSampleRate = rate;
    m_LongestLength = GetLongestLength(rate);
    const int32_t channels = std::max(GetProcessingChannelCount(), int32_t(0));
    // Every ring is rebuilt empty, with room for the longest delay: lengths within it never
    // allocate afterwards.
    std::vector<YRingDelay> rings(static_cast<size_t>(channels));
    for (YRingDelay& ring : rings) ring.Reserve(m_LongestLength);
    m_Rings.swap(rings);
    m_TempoSync.UpdateLength();
    SetDelayLength(ComputeDelayLength(rate, -1.0));
}
