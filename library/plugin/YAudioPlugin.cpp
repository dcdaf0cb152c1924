// Construction, life cycle, set-up and latency of the plug-in instance. The audio road is in
// YAudioPluginPath.cpp.
#include "plugin/YAudioPlugin.h"

#include "core/YException.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YDefaultOversampler.h"
#include "plugin/YPluginOversampler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Channel modes 0 to 12: channels processed, channels carried at most, and the mode flag.
constexpr int32_t kChannelsProcessed[YAudioPlugin::kChannelModeCount] = {2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 8, 64};
constexpr int32_t kChannelsCarried[YAudioPlugin::kChannelModeCount] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 64};
constexpr uint8_t kModeFlag[YAudioPlugin::kChannelModeCount] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0};
// Ambisonics channel counts by order index 0 to 6 (7: the custom count).
constexpr int32_t kAmbisonicChannels[7] = {4, 9, 16, 25, 36, 49, 64};
// Host blocks up to this length (or the configured maximum block size, when larger) find their
// buffers ready after a set-up.
constexpr int32_t kPreparedHostFrames = 4096;

std::atomic<bool> g_PluginSleepOnSilence{true};

int32_t ClampIndex(int32_t index) { return std::clamp(index, 0, YAudioPlugin::kOversamplingIndexCount - 1); }
}  // namespace

void YAudioPlugin::SetPluginSleepOnSilence(bool on) { g_PluginSleepOnSilence = on; }
bool YAudioPlugin::GetPluginSleepOnSilence() { return g_PluginSleepOnSilence.load(std::memory_order_relaxed); }

YAudioPlugin::YAudioPlugin(const YAudioPluginDescriptor& descriptor) : YAudioPluginBase(descriptor)
{
    SetIdentity(GetName(), YString());
    SetIdentityText(7, GetSubName());
    // An instance sleeps until its first block with signal or events.
    m_Sleeping = true;
}

YAudioPlugin::~YAudioPlugin()
{
    // The outer instance keeps no pointer to a destroyed inner one.
    if (m_Outer)
    {
        m_Outer->RemoveChild(this);
        auto& inner = m_Outer->m_Inner;
        inner.erase(std::remove(inner.begin(), inner.end(), this), inner.end());
    }
}

void YAudioPlugin::SetIdentity(const YString& identifier, const YString& group)
{
    for (int32_t number : {6, 4, 3, 2, 1}) SetIdentityText(number, identifier);
    SetIdentityText(7, group);
}

// ---- life cycle -----------------------------------------------------------------------------

int32_t YAudioPlugin::Initialize()
{
    RegisterParameters();
    SetupChannels();
    const int32_t result = UpdateMaxBlockSize();
    if (!m_Outer) m_Busy.exchange(0);
    m_ConfigurationBytes[2] |= 0x01;
    return result;
}

void YAudioPlugin::Uninitialize()
{
    ResetBasic();
    if (m_Outer) m_Outer->RemoveChild(this);
}

void YAudioPlugin::RegisterParameters()
{
    if (m_ObjectFlagsA & 0x80)
    {
        m_ConfigurationBytes[2] |= 0x08;
        m_ObjectFlagsA |= 0x01;
    }
}

void YAudioPlugin::SetupChannels()
{
    const size_t a = size_t(std::max(m_MaximumChannelCount, 0));
    m_ChannelEnabled.assign(a, 1);
    m_ChannelEnabledWorking = m_ChannelEnabled;
    m_ChannelGains.assign(a, 1.0);
}

void YAudioPlugin::AttachInner(YAudioPlugin* inner, bool forwardLatency)
{
    if (m_ObjectFlagsB & 0x01) AttachInnerLocks(inner);
    inner->m_Outer = this;
    if (inner->m_ObjectFlagsB & 0x02) inner->SetProcessingOptions(GetProcessingOptions());
    inner->SetEditorOptions(GetEditorOptions());
    inner->m_ObjectFlagsA |= 0x80;
    inner->m_Busy.exchange(1);
    if ((m_ConfigurationBytes[1] & 0x80) != 0) inner->m_ConfigurationBytes[1] |= 0x80;
    if (inner->m_InputBusCount >= 2) inner->m_InputBusCount = 1;
    inner->m_ChannelMode = 11;
    inner->Initialize();
    if (m_ObjectFlagsA & 0x40) inner->m_ObjectFlagsA |= 0x40;
    inner->m_ForwardLatencyToOuter = forwardLatency;
    m_Inner.push_back(inner);
    AddChild(inner);
}

void YAudioPlugin::AttachInnerLocks(YAudioPlugin* inner)
{
    inner->m_ObjectFlagsB |= 0x01;
    inner->UseReadWriteLocks();
}

void YAudioPlugin::ProcessBasicPlugin(float**, float**, int32_t) {}

void YAudioPlugin::PreProcessBlock(float**, float**, int32_t) {}

std::unique_ptr<YPluginOversampler> YAudioPlugin::CreateOversampler() { return std::make_unique<YDefaultOversampler>(); }

// ---- built-in settings ----------------------------------------------------------------------

void YAudioPlugin::SetOversamplingIndex(int32_t index)
{
    index = ClampIndex(index);
    if (index == m_OversamplingNormal) return;
    m_OversamplingNormal = index;
    OnOversamplingChanged();
}

void YAudioPlugin::SetOfflineOversamplingIndex(int32_t index)
{
    index = ClampIndex(index);
    if (index == m_OversamplingOffline) return;
    m_OversamplingOffline = index;
    OnOfflineOversamplingChanged();
}

void YAudioPlugin::SetHQOversampling(bool on)
{
    if (on == m_HQOversampling) return;
    m_HQOversampling = on;
    OnOversamplingChanged();
}

void YAudioPlugin::OnOversamplingChanged()
{
    if (!IsOffline()) SetupAndUpdateLatency();
}

void YAudioPlugin::OnOfflineOversamplingChanged()
{
    if (IsOffline()) SetupAndUpdateLatency();
}

void YAudioPlugin::SetBypass(bool bypass) { m_Bypass.store(bypass, std::memory_order_relaxed); }

bool YAudioPlugin::SetOffline(bool offline)
{
    const uint8_t flags = offline ? (m_RunFlags | kOffline) : (m_RunFlags & ~kOffline);
    const bool changed = flags != m_RunFlags;
    m_RunFlags = flags;
    return changed;
}

int32_t YAudioPlugin::UpdateOversamplingFactor()
{
    int32_t index = m_OversamplingNormal;
    if (IsOffline()) index = std::max(index, m_OversamplingOffline);
    m_OversamplingFactor = kOversamplingFactors[ClampIndex(index)];
    return m_OversamplingFactor;
}

void YAudioPlugin::SetOversamplingFactor(int32_t factor)
{
    int32_t index = 0;
    if (factor < 2 || factor > 1024)
        index = 0;
    else if (factor <= 8)
        index = factor - 1;
    else if (factor <= 16)
        index = 8;
    else if (factor <= 32)
        index = 9;
    else if (factor <= 64)
        index = 10;
    else if (factor <= 128)
        index = 11;
    else if (factor <= 256)
        index = 12;
    else if (factor <= 512)
        index = 13;
    else
        index = 14;
    SetOversamplingIndex(index);
}

double YAudioPlugin::GetOutputCeiling() { return (m_SleepAndCeilingFlags & kCeilingSet) ? m_OutputCeiling : -1.0; }

void YAudioPlugin::SetOutputCeiling(double ceiling)
{
    m_OutputCeiling = ceiling;
    if (ceiling >= 0.0)
        m_SleepAndCeilingFlags |= kCeilingSet;
    else
        m_SleepAndCeilingFlags &= uint8_t(~kCeilingSet);
}

void YAudioPlugin::UpdateSleepState()
{
    if (m_SleepAndCeilingFlags & kSleepAllowed)
        m_SleepAndCeilingFlags |= kSleepEnabled;
    else
    {
        m_SleepAndCeilingFlags &= uint8_t(~kSleepEnabled);
        m_Sleeping = false;
    }
}

// ---- limits ---------------------------------------------------------------------------------

int32_t YAudioPlugin::UpdateMaxBlockSize()
{
    const int32_t b = m_ConfiguredMaxBlockSize < 2 ? 1 : m_ConfiguredMaxBlockSize;
    m_EffectiveMaxBlockSize = b;
    const int32_t channels = m_ChannelCountInUse;
    if (channels >= 8)
    {
        const int32_t cap = channels >= 32 ? 128 : channels >= 16 ? 256 : 512;
        m_EffectiveMaxBlockSize = std::min(b, cap);
    }
    return m_EffectiveMaxBlockSize;
}

int32_t YAudioPlugin::ClampChannelCount(int32_t count) { return std::max(count, m_MinimumChannelCount); }

// ---- set-up ---------------------------------------------------------------------------------

void YAudioPlugin::Setup()
{
    if (m_HostSampleRate < 1.0) return;
    YCatchConvention("YAudioPlugin::Setup", [&] {
        YLock processing(GetProcessingLock(), true, kExclusive);
        YLock block(GetBlockLock(), true, kExclusive);
        m_SetupFlags |= 0x08;
        Setup_Locked();
        m_SetupFlags &= uint8_t(~0x08);
    });
    m_SetupFlags &= uint8_t(~0x08);
}

void YAudioPlugin::Setup_Locked()
{
    YCatchConvention("YAudioPlugin::Setup_Locked", [&] {
        const double sr = m_HostSampleRate;
        // 1. The first set-up may choose the oversampling for high host rates.
        if ((m_SleepAndCeilingFlags & kChooseOversamplingAtFirstSetup) && !(m_SleepAndCeilingFlags & kOversamplingChosen))
        {
            m_SleepAndCeilingFlags |= kOversamplingChosen;
            const int32_t index = m_ProcessingSampleRate > 80000.0 ? 1 : 0;
            m_OversamplingNormal = index;
            m_OversamplingOffline = index;
        }
        // 2, 3. Factor and rates.
        UpdateOversamplingFactor();
        m_ProcessingSampleRate = m_OversamplingFactor * sr;
        SetLock(GetBlockLock());
        m_BaseFlags |= 0x02;
        m_TwentyMilliseconds = int32_t(m_ProcessingSampleRate * 0.02);

        // 4 to 7. Channel mode and channel counts.
        int32_t mode = std::clamp(m_ChannelMode, 0, kChannelModeCount - 1);
        if (mode > 10 && m_MaximumChannelCount < 3) mode = 0;
        m_ChannelModeInUse = mode;
        m_ChannelsProcessed = kChannelsProcessed[mode];
        m_ProcessingChannelCount = std::min(m_ChannelCount, kChannelsCarried[mode]);
        if (mode >= 11)
        {
            if (m_Outer)
            {
                m_ProcessingChannelCount = m_ChannelCount;
                m_ChannelsProcessed = m_ChannelCount;
            }
            else
            {
                if (mode == 12)
                {
                    const int32_t order = std::clamp(m_AmbisonicOrderIndex, 0, 7);
                    m_ChannelsProcessed = order == 7 ? m_CustomChannelCount : kAmbisonicChannels[order];
                }
                else
                    m_ChannelsProcessed = 8;
                m_ProcessingChannelCount = std::min(m_ChannelCount, m_ChannelsProcessed);
                m_ChannelStride = std::max(m_ChannelCount, 2);
            }
            m_ChannelEnabledWorking = m_ChannelEnabled;
            int32_t enabled = 0;
            for (int32_t i = 0; i < m_ProcessingChannelCount && i < int32_t(m_ChannelEnabledWorking.size()); ++i)
                enabled += m_ChannelEnabledWorking[size_t(i)] != 0;
            if (enabled == 0)
            {
                if (!m_ChannelEnabledWorking.empty()) m_ChannelEnabledWorking[0] = 1;
                enabled = 1;
            }
            m_ChannelsProcessed = std::min(m_ChannelsProcessed, enabled);
        }
        // The channel pointer arrays hold `stride` entries per bus.
        m_ProcessingChannelCount = std::clamp(m_ProcessingChannelCount, 0, m_ChannelStride);
        m_ChannelCountInUse = std::min(m_ProcessingChannelCount, m_ChannelsProcessed);
        if (!m_Outer) GetOptions().m_ChannelModeFlag = kModeFlag[mode];

        // 9. Oversampler.
        SetupOversampler(true);

        // 10. Safety limiter.
        m_LimiterActive = m_LimiterOption;
        if (m_LimiterActive)
        {
            m_LimiterC0 = 1.0;
            m_LimiterC1 = 0.0;
            m_LimiterAttack = 0.0;
            m_LimiterDecay = 0.0;
            m_LimiterRelease = std::fabs(0.01 * sr) < 1e-10 ? 0.0 : std::exp(-100.0 / sr);
            m_LimiterChannels.assign(size_t(m_ProcessingChannelCount), LimiterChannel{});
        }

        // 11. MIDI state and queue.
        YMIDIProcessorBase::Reset();
        m_MIDIQueueCount = 0;

        // 12.
        ResetProcessing();
        ApplyParameterChanges();
        m_ParameterUpdatePending = false;
        AllocateLatencyBuffers();
        if ((m_SleepAndCeilingFlags & kSleepWhenInner) || !m_Outer) UpdateSleepState();

        // 13. The sleep countdown starts at the asleep marker.
        m_SilenceCountdown = kAsleepMarker;
        m_TailWait = false;
        m_SetupFlags |= 0x01;
        m_SetupFlags &= uint8_t(~0x06);

        // 14. Block sizes and the base part; the path's block state.
        UpdateMaxBlockSize();
        UpdateModulationBlockSize(0);
        SetupBase();
        m_PreviousMusicalPosition = -1.0;
        m_CurrentBlockLength = 0;
        m_JustSetUp = true;

        // Buffers the audio road uses, made here so that blocks allocate nothing.
        const int32_t frames = std::max(kPreparedHostFrames, m_ConfiguredMaxBlockSize);
        const int32_t groups = std::max(m_InputBusCount, m_OutputBusCount);
        m_InputCopy.assign(size_t(frames) * size_t(std::max(m_ProcessingChannelCount, 1)) *
                               size_t(std::max(m_InputBusCount, 1)),
                           0.0f);
        m_InputCopyPointers.assign(size_t(std::max(m_InputBusCount, 1) * m_ChannelStride), nullptr);
        m_PieceInputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_PieceOutputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_HighRateInputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_HighRateOutputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_ParameterEdits.Reserve(16);

        // 15.
        if (m_ParameterUpdatePending.exchange(false)) ApplyParameterChanges();
    });
}

void YAudioPlugin::SetupOversampler(bool setUp)
{
    if (m_OversamplingFactor <= 1)
    {
        m_OversamplingFactorCopy = 1;
        m_OversamplerLatency = 0;
        return;
    }
    if (!m_Oversampler) m_Oversampler = CreateOversampler();
    if (!m_Oversampler)
    {
        // Without an oversampler the instance runs at the host rate.
        m_OversamplingFactor = 1;
        m_OversamplingFactorCopy = 1;
        m_OversamplerLatency = 0;
        m_ProcessingSampleRate = m_HostSampleRate;
        return;
    }
    if (!setUp) return;
    YLock block(GetBlockLock(), true, kExclusive);
    m_Oversampler->Configure(m_HostSampleRate, m_OversamplingFactor, m_HQOversampling);
    m_OversamplingFactorCopy = m_OversamplingFactor;
    m_OversamplerLatency = m_Oversampler->GetLatency();
    m_OversamplerChannels = std::max(m_InputBusCount, m_OutputBusCount) * m_ProcessingChannelCount;
    m_Oversampler->PrepareChannels(m_OversamplerChannels, std::max(kPreparedHostFrames, m_ConfiguredMaxBlockSize));
}

void YAudioPlugin::LockAndSetup()
{
    {
        YLock processing(GetProcessingLock(), true, kExclusive);
        YLock block(GetBlockLock(), true, kExclusive);
        Setup();
        m_ReportedLatency = GetTotalLatency();
        if (m_HostInterface) m_HostInterface->ReportLatency(GetReportedLatency());
        CancelLatencyCheck();
    }
    m_StatusFlags |= 0x04;
}

void YAudioPlugin::CopySetupTo(YAudioPlugin* child, bool runSetup)
{
    child->m_MaximumChannelCount = std::min(child->m_MaximumChannelCount, m_MaximumChannelCount);
    child->m_ChannelStride = m_ChannelStride;
    const int32_t channels = std::max(m_ChannelCountInUse, child->m_MinimumChannelCount);
    child->m_ChannelCount = channels;
    child->m_ProcessingChannelCount = channels;
    child->m_ChannelCountInUse = channels;
    child->m_HostSampleRate = m_ProcessingSampleRate;
    child->m_ProcessingSampleRate = m_ProcessingSampleRate;
    child->SetOffline(IsOffline());
    if (runSetup) child->Setup();
}

// ---- latency --------------------------------------------------------------------------------

int32_t YAudioPlugin::GetTotalLatency()
{
    const int32_t f = std::max(m_OversamplingFactorCopy, 1);
    int32_t latency = GetLatency() / f;
    if (f >= 2 && m_Oversampler) latency += m_Oversampler->GetLatency();
    return latency;
}

int32_t YAudioPlugin::GetReportedLatency() { return m_LatencyReporting ? GetTotalLatency() : 0; }

int32_t YAudioPlugin::GetTotalTailLength()
{
    const int32_t t = GetTailLength();
    if (t < 0) return -1;
    const int32_t f = m_OversamplingFactorCopy;
    if (f < 2 || !m_Oversampler) return t;
    return (t == 0 ? 0 : t / f) + m_Oversampler->GetTailLength();
}

void YAudioPlugin::SetupAndUpdateLatency()
{
    Setup();
    m_ReportedLatency = GetTotalLatency();
    if (m_HostInterface)
    {
        m_HostInterface->ReportLatency(GetReportedLatency());
        m_HostInterface->SetLatencyPending();
    }
    CancelLatencyCheck();
    // The outer instance re-checks its own latency at its next block.
    if (m_Outer && m_ForwardLatencyToOuter) m_Outer->OnLatencyChanged(false);
}

bool YAudioPlugin::UpdateLatency(bool readyCheck, bool force)
{
    if (readyCheck && !IsReadyForLatencyUpdate()) return false;
    const int32_t latency = GetTotalLatency();
    if (force || latency != m_ReportedLatency)
    {
        m_ReportedLatency = latency;
        if (m_HostInterface) m_HostInterface->ReportLatency(GetReportedLatency());
        if (readyCheck)
        {
            YLock processing(GetProcessingLock(), true, kExclusive);
            YLock block(GetBlockLock(), true, kExclusive);
            AllocateLatencyBuffers();
        }
    }
    return true;
}

void YAudioPlugin::OnLatencyChanged(bool delayed)
{
    m_LatencyCheckCountdown = delayed ? int32_t(std::lround(m_HostSampleRate * 0.25)) : 0;
}

void YAudioPlugin::AllocateLatencyBuffers()
{
    const int32_t d = GetTotalLatency();
    const int32_t groups = std::min(m_InputBusCount, m_OutputBusCount);
    const int32_t surplus = std::max(ArrayChannels() - m_ProcessingChannelCount, 0);
    auto make = [d](std::vector<LatencyLine>& lines, int32_t count) {
        lines.clear();
        if (d <= 0 || count <= 0) return;
        lines.resize(size_t(count));
        for (LatencyLine& line : lines) line.m_Ring.assign(size_t(d), 0.0f);
    };
    make(m_SurplusLines, surplus * groups);
    make(m_DryLines, m_ProcessingChannelCount * groups);
}

int32_t YAudioPlugin::ArrayChannels() const { return std::clamp(m_ChannelCount, 0, m_ChannelStride); }

void YAudioPlugin::LatencyLine::Delay(const float* source, float* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) destination[i] = Exchange(source[i]);
}

void YAudioPlugin::LatencyLine::Feed(const float* source, int32_t count)
{
    const int32_t length = GetLength();
    if (length > count)
    {
        const int32_t first = std::min(count, length - m_Position);
        std::copy(source, source + first, m_Ring.begin() + m_Position);
        std::copy(source + first, source + count, m_Ring.begin());
        m_Position = (m_Position + count) % length;
    }
    else
    {
        std::copy(source + count - length, source + count, m_Ring.begin());
        m_Position = 0;
    }
}
