// Construction, life cycle, set-up and latency of the plug-in instance. The audio road is in
// YAudioPluginPath.cpp.
#include "plugin/YAudioPlugin.h"

#include "core/YException.h"
#include "core/YLockWait.h"
#include "dsp/YAutoGainControl.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YDefaultOversampler.h"
#include "plugin/YInstanceMIDIHook.h"
#include "plugin/YInstanceWorker.h"
#include "plugin/YParamLock.h"
#include "plugin/YPluginModulationHost.h"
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

// The items of both oversampling menus, in the order of the factor table.
constexpr const char* kOversamplingItems[YAudioPlugin::kOversamplingIndexCount] = {
    "1x", "2x", "3x", "4x", "5x", "6x", "7x", "8x", "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};

int32_t PowerOfTwoCapacity(int32_t count)
{
    int32_t capacity = 1;
    while (capacity < count) capacity <<= 1;
    return capacity;
}

int32_t ClampIndex(int32_t index) { return std::clamp(index, 0, YAudioPlugin::kOversamplingIndexCount - 1); }
}  // namespace

void YAudioPlugin::SetPluginSleepOnSilence(bool on) { g_PluginSleepOnSilence = on; }
bool YAudioPlugin::GetPluginSleepOnSilence() { return g_PluginSleepOnSilence.load(std::memory_order_relaxed); }

YAudioPlugin::YAudioPlugin(const YAudioPluginDescriptor& descriptor)
    : YAudioPluginBase(descriptor), m_ModulationHost(std::make_unique<YPluginModulationHost>(*this))
{
    LoadPluginConfiguration();
    // The built-ins are set up here; they are not in the parameter list.
    const YString normal("Oversampling (normal)"), offline("Oversampling (offline)"), hq("HQ oversampling"),
        bypass("Bypass");
    m_OversamplingNormal.Value().SetItems(kOversamplingItems, kOversamplingIndexCount);
    m_OversamplingNormal.Register(nullptr, normal, normal, YString(), 0);
    m_OversamplingOffline.Value().SetItems(kOversamplingItems, kOversamplingIndexCount);
    m_OversamplingOffline.Register(nullptr, offline, offline, YString(), 0);
    m_HQOversampling.Register(nullptr, hq, hq, YString(), true, 0, false);
    m_Bypass.Bind(m_BypassValue);
    m_Bypass.Register(nullptr, bypass, bypass, YString(), false, 0, false);
    m_OversamplingNormal.m_ValueChangedEvent.Connect(this, &YAudioPlugin::OnOversamplingParameterChanged);
    m_OversamplingOffline.m_ValueChangedEvent.Connect(this, &YAudioPlugin::OnOfflineOversamplingParameterChanged);
    m_HQOversampling.m_ValueChangedEvent.Connect(this, &YAudioPlugin::OnOversamplingParameterChanged);
    m_Events[kEventLatencyChanged].Connect(this, &YAudioPlugin::OnLatencyChangedEvent);
    m_Events[kEventBlockSizeChanged].Connect(this, &YAudioPlugin::OnBlockSizeChangedEvent);

    SetIdentity(GetName(), YString());
    SetIdentityText(7, GetSubName());
    // An instance sleeps until its first block with signal or events.
    m_Sleeping = true;
}

YAudioPlugin::~YAudioPlugin()
{
    // No handler of this instance may run while its members go.
    DisconnectAll();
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
    if (!(m_ConfigurationBytes[1] & 0x01))
    {
        // The base parameter set-up; the table is rebuilt once, after it, with notification.
        const bool quiet = (m_StatusFlags & kStatusNoTableRebuild) != 0;
        m_StatusFlags |= kStatusNoTableRebuild;
        RebuildParameterTable(false);
        OnBaseParametersSetUp();
        if (!quiet)
        {
            m_StatusFlags &= uint8_t(~kStatusNoTableRebuild);
            RebuildParameterTable(true);
        }
    }
    const int32_t result = UpdateMaxBlockSize();
    StoreParameterNamesSignature();
    if (!m_Outer)
    {
        m_Busy.exchange(0);
        // Only the outermost instance records undo steps.
        m_UndoSuspendCount = 0;
    }
    m_ConfigurationBytes[2] |= 0x01;
    return result;
}

void YAudioPlugin::Uninitialize()
{
    StopDeferredWorker();
    ResetBasic();
    FreeParameterList();
    ClearParameters();
    DestroyPluginWindow();
    if (m_Outer) m_Outer->RemoveChild(this);
}

void YAudioPlugin::DestroyPluginWindow()
{
    YCatchConvention("YAudioPlugin::DestroyPluginWindow", [&] {
        YLock inline_(GetInlineLock(), true, kExclusive);
        DestroyEditorContents();
        m_Editor.reset();
    });
}

YPluginEditor* YAudioPlugin::CreateEditor()
{
    if (!m_Editor)
    {
        m_Editor = BuildEditor();
        if (m_Editor) UpdateEditorSize(false);
    }
    return m_Editor.get();
}

void YAudioPlugin::SetEditorOpen(bool open)
{
    GetEditorOptions()->m_EditorActive = open ? 1 : 0;
    if (!open && m_Editor) m_Editor->Detach();
}

bool YAudioPlugin::IsEditorOpen() const { return m_Editor && GetEditorOptions()->m_EditorActive; }

void YAudioPlugin::UpdateEditorSize(bool keepLarger)
{
    if (!m_Editor || m_StoredEditorSize.width < 1 || m_StoredEditorSize.height < 1) return;
    const YPluginEditorSize size = FitEditorSize(m_StoredEditorSize, m_Editor->GetScaleFactor(), m_Editor->GetWindowSize(),
                                                 m_Editor->GetWorkArea(), keepLarger);
    m_Editor->ApplyWindowSize(size);
    m_EditorSizeRefresh = false;
}

void YAudioPlugin::SetStoredEditorSize(YPluginEditorSize size)
{
    m_StoredEditorSize = size;
    m_EditorSizeRefresh = true;
}

void YAudioPlugin::RefreshEditor()
{
    if (IsEditorOpen() && m_EditorSizeRefresh) UpdateEditorSize(false);
    m_EditorSizeRefresh = false;
}

void YAudioPlugin::RegisterParameters()
{
    if (m_ObjectFlagsA & 0x80)
    {
        m_ConfigurationBytes[2] |= 0x08;
        m_ObjectFlagsA |= 0x01;
    }
    // "Bypass" is not host-visible on its own (the adapters offer it as their bypass).
    m_Bypass.SetOption(YParameterBase::kOptionAutomatable, false);
    if (m_MaximumChannelCount <= 2) m_FeatureBytes[3] &= uint8_t(~0x02);
    if (!OffersOversampling())
    {
        // The oversampling parameters are then not host-visible.
        m_FeatureBytes[1] &= uint8_t(~0x08);
        m_FeatureBytes[2] &= uint8_t(~0x01);
        m_FeatureBytes[0] &= uint8_t(~0x20);
    }
    if (!(m_ConfigurationBytes[1] & 0x01)) m_OptionBytes[0] |= 0x80;
}

YString YAudioPlugin::GetInputBusName(int32_t bus)
{
    if (m_InputBusCount == 1) return YString("In");
    if (m_InputBusCount == 2) return bus == 1 ? YString("Sidechain") : YString("In");
    YString name("In ");
    name.Append(YString::FromInteger(bus + 1));
    return name;
}

YString YAudioPlugin::GetOutputBusName(int32_t bus)
{
    if (m_OutputBusCount < 2) return YString("Out");
    YString name("Out ");
    name.Append(YString::FromInteger(bus + 1));
    return name;
}

void YAudioPlugin::SetSurroundChannelEnabled(int32_t channel, bool on)
{
    std::vector<uint8_t>& enabled = m_ChannelSelection.m_Enabled;
    if (channel >= 0 && channel < int32_t(enabled.size())) enabled[size_t(channel)] = on ? 1 : 0;
}

void YAudioPlugin::SetSurroundVolume(int32_t channel, double volume)
{
    std::vector<double>& volumes = m_ChannelSelection.m_Volumes;
    if (channel >= 0 && channel < int32_t(volumes.size())) volumes[size_t(channel)] = volume;
}

// ---- the editor side ------------------------------------------------------------------------

void YAudioPlugin::ProcessUpdate()
{
    if (HasEditor() && GetEditorOptions()->m_EditorActive && m_ProcessingSampleRate >= 1.0)
    {
        if (m_MIDIHook) m_MIDIHook->UpdateModulationSourcesEditor();
        UpdateEditorDisplays();
    }
    // A relayout absorbs a pending refresh.
    if (m_EditorRequests.load() & 0x02)
    {
        m_EditorRequests.fetch_and(uint8_t(~0x03));
        RelayoutEditor();
    }
    if (m_EditorRequests.fetch_and(uint8_t(~0x01)) & 0x01) UpdateEditorContents();
}

void YAudioPlugin::UpdateEditorIfOpen()
{
    DeliverHostReports();
    if (HasEditor() && GetEditorOptions()->m_EditorActive) ProcessUpdate();
}

void YAudioPlugin::DeliverHostReports()
{
    // What is delivered here must never happen on the audio thread.
    if (YRealTimeScope::IsCurrentThread()) return;
    YCatchConvention("YAudioPlugin::DeliverHostReports", [&] {
        std::vector<YAudioPlugin*> instances;
        CollectInstances(instances);
        for (YAudioPlugin* instance : instances)
        {
            if (YInstanceMIDIHook* hook = instance->GetMIDIHook()) hook->DeliverReports();
            // Program changes an earlier delivery had to keep.
            instance->DeliverQueuedCommands();
        }
        for (YAudioPlugin* instance : instances) instance->ReportRefusedEntries();
        if (m_HostInterface)
        {
            m_HostInterface->ReportRefusedEntries();
            m_HostInterface->DeliverPendingLatency();
        }
    });
}

void YAudioPlugin::SetupChannels()
{
    const size_t a = size_t(std::max(m_MaximumChannelCount, 0));
    m_ChannelSelection.m_Enabled.assign(a, 1);
    m_ChannelEnabledWorking = m_ChannelSelection.m_Enabled;
    m_ChannelSelection.m_Volumes.assign(a, 1.0);
}

void YAudioPlugin::AttachInner(YAudioPlugin* inner, bool forwardLatency)
{
    if (m_ObjectFlagsB & 0x01) AttachInnerLocks(inner);
    inner->m_Outer = this;
    if (inner->m_ObjectFlagsB & 0x02)
    {
        // An inner instance that shares its outer's objects reads the outer's environment too.
        inner->SetProcessingOptions(GetProcessingOptions());
        inner->m_Environment = m_Environment;
    }
    inner->SetEditorOptions(GetEditorOptions());
    inner->m_ObjectFlagsA |= 0x80;
    inner->m_Busy.exchange(1);
    // Option byte 0: bits 3, 5 and 7 from the outer; bit 4 only where the inner had it.
    uint8_t& options = inner->m_OptionBytes[0];
    const uint8_t inherited = (options & 0x10) ? 0xB8 : 0xA8;
    options = uint8_t((options & ~inherited) | (m_OptionBytes[0] & inherited));
    if ((m_ConfigurationBytes[1] & 0x80) != 0) inner->m_ConfigurationBytes[1] |= 0x80;
    // Inner instances keep a sidechain bus only when the outer asks for it.
    if (!(m_OptionBytes[1] & 0x10) && inner->m_InputBusCount >= 2) inner->m_InputBusCount = 1;
    inner->m_ChannelMode = kModeSurround;
    inner->Initialize();
    inner->OnBaseParametersSetUp();
    if (m_ObjectFlagsA & 0x40) inner->m_ObjectFlagsA |= 0x40;
    inner->m_Events[kEventParametersCleared].Connect(this, &YAudioPlugin::ForwardParametersCleared);
    inner->m_Events[kEventParameterListChanged].Connect(this, &YAudioPlugin::OnInnerParameterListChanged);
    inner->m_Events[kEventBlockSizeChanged].Connect(this, &YAudioPlugin::ForwardBlockSizeChanged);
    if (forwardLatency) inner->m_Events[kEventLatencyChanged].Connect(this, &YAudioPlugin::ForwardLatencyChanged);
    m_Inner.push_back(inner);
    if (m_OptionBytes[1] & 0x08) AddChild(inner);
}

void YAudioPlugin::OnInnerParameterListChanged(const YEventValue&)
{
    if (m_StatusFlags & kStatusNoTableRebuild) return;
    YLock processing(GetProcessingLock(), true, kExclusive);
    YLock block(GetBlockLock(), true, kExclusive);
    RebuildParameterTable(true);
}

void YAudioPlugin::AttachInnerLocks(YAudioPlugin* inner)
{
    inner->m_ObjectFlagsB |= 0x01;
    inner->UseReadWriteLocks();
}

void YAudioPlugin::ProcessBasicPlugin(float**, float**, int32_t) {}

void YAudioPlugin::PreProcessBlock(float**, float**, int32_t) {}

std::unique_ptr<YPluginOversampler> YAudioPlugin::CreateOversampler() { return std::make_unique<YDefaultOversampler>(); }

// ---- built-in parameters --------------------------------------------------------------------

void YAudioPlugin::SetMenuIndex(YParameterMenu& menu, int32_t index)
{
    index = ClampIndex(index);
    if (index == menu.Value().Get()) return;
    menu.Value().Set(index);
    menu.NotifyChanged();
}

void YAudioPlugin::SetOversamplingIndex(int32_t index) { SetMenuIndex(m_OversamplingNormal, index); }

void YAudioPlugin::SetOfflineOversamplingIndex(int32_t index) { SetMenuIndex(m_OversamplingOffline, index); }

// A set-up that changes the oversampling itself (the first set-up's choice) applies it; the
// handlers then leave it to that set-up.
void YAudioPlugin::OnOversamplingChanged()
{
    if (!IsOffline() && !(m_SetupFlags & kSetupRunning)) SetupAndUpdateLatency();
}

void YAudioPlugin::OnOfflineOversamplingChanged()
{
    if (IsOffline() && !(m_SetupFlags & kSetupRunning)) SetupAndUpdateLatency();
}

void YAudioPlugin::SetBypass(bool bypass) { m_Bypass.SetNormalized(bypass ? 1.0 : 0.0); }

bool YAudioPlugin::IsBypassed() const
{
    // Written by the editor or host thread, read by the audio thread once per block.
    return std::atomic_ref<uint8_t>(*m_BypassValue).load(std::memory_order_relaxed) != 0;
}

bool YAudioPlugin::SetOffline(bool offline)
{
    const uint8_t flags = offline ? (m_RunFlags | kOffline) : (m_RunFlags & ~kOffline);
    const bool changed = flags != m_RunFlags;
    m_RunFlags = flags;
    return changed;
}

int32_t YAudioPlugin::UpdateOversamplingFactor()
{
    int32_t index = m_OversamplingNormal.Value().Get();
    if (IsOffline()) index = std::max(index, m_OversamplingOffline.Value().Get());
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
    // The outermost instance's worker starts with its first set-up off the audio thread.
    if (!m_Outer && !m_Worker && !YRealTimeScope::IsCurrentThread())
        m_Worker = std::make_unique<YInstanceWorker>([this](uint32_t bits) { RunDeferredWork(bits); });
    YCatchConvention("YAudioPlugin::Setup", [&] {
        YLock processing(GetProcessingLock(), true, kExclusive);
        YLock block(GetBlockLock(), true, kExclusive);
        m_SetupFlags |= kSetupRunning;
        Setup_Locked();
        m_SetupFlags &= uint8_t(~kSetupRunning);
    });
    m_SetupFlags &= uint8_t(~kSetupRunning);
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
            SetMenuIndex(m_OversamplingNormal, index);
            SetMenuIndex(m_OversamplingOffline, index);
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
                    const int32_t order = std::clamp(m_ChannelSelection.m_OrderIndex, 0, 7);
                    m_ChannelsProcessed = order == 7 ? m_ChannelSelection.m_CustomCount : kAmbisonicChannels[order];
                }
                else
                    m_ChannelsProcessed = 8;
                m_ProcessingChannelCount = std::min(m_ChannelCount, m_ChannelsProcessed);
                m_ChannelStride = std::max(m_ChannelCount, 2);
            }
            m_ChannelEnabledWorking = m_ChannelSelection.m_Enabled;
            int32_t enabled = 0;
            for (int32_t i = 0; i < m_ProcessingChannelCount && i < int32_t(m_ChannelEnabledWorking.size()); ++i)
                enabled += m_ChannelEnabledWorking[size_t(i)] != 0;
            if (enabled == 0)
            {
                if (!m_ChannelEnabledWorking.empty()) m_ChannelEnabledWorking[0] = 1;
                enabled = 1;
            }
            m_ChannelsProcessed = std::min(m_ChannelsProcessed, enabled);
            m_SelectedChannels = enabled;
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

        SizeCatchUpScratch();

        // 12.
        ResetProcessing();
        ApplyParameterChanges();
        TakeParameterUpdate();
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
        // The voice the block helpers render modulated parameters for: room for every source's
        // block at the largest piece (the oversampled block when it is longer).
        m_ModulationHost->GetVoice().Prepare(m_ModulationHost->GetModulatorList()->GetCount(),
                                             std::max(m_ConfiguredMaxBlockSize, 1) * std::max(m_OversamplingFactor, 1), 0);
        SetupBase();
        if (m_MIDIHook) m_MIDIHook->SetupModulationSources();
        m_PreviousMusicalPosition = -1.0;
        m_CurrentBlockLength = 0;
        m_JustSetUp = true;

        // Buffers the audio road uses, made here so that blocks allocate nothing.
        const int32_t frames = std::max(kPreparedHostFrames, m_ConfiguredMaxBlockSize);
        const int32_t highFrames = frames * std::max(m_OversamplingFactorCopy, 1);
        const int32_t groups = std::max(m_InputBusCount, m_OutputBusCount);
        m_InputCopy.assign(size_t(frames) * size_t(std::max(m_ProcessingChannelCount, 1)) *
                               size_t(std::max(m_InputBusCount, 1)),
                           0.0f);
        m_InputCopyPointers.assign(size_t(std::max(m_InputBusCount, 1) * m_ChannelStride), nullptr);
        m_PieceInputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_PieceOutputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_HighRateInputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_HighRateOutputs.assign(size_t(groups * m_ChannelStride), nullptr);
        m_ModeInputs.assign(size_t(std::max(m_InputBusCount, 1) * m_ChannelStride), nullptr);
        m_ModeOutputs.assign(size_t(std::max(m_OutputBusCount, 1) * m_ChannelStride), nullptr);
        m_StereoScratch.clear();
        if (m_ProcessingChannelCount == 2 && mode >= kModeLeft && mode <= kModeStereoZeroMono && m_InputBusCount > 0)
            m_StereoScratch.assign(size_t(2) * size_t(m_InputBusCount) * size_t(highFrames), 0.0f);
        m_AuditionScratch.clear();
        if (!m_AuditionLines.empty()) m_AuditionScratch.assign(size_t(highFrames), 0.0f);
        if (m_SideOutputFlags & (kSideOutputA | kSideOutputB))
            PrepareSideOutputs(std::min(m_SideOutputLimit, m_ChannelCountInUse), highFrames);
        m_ParameterEdits.Reserve(16);

        // 15.
        if (TakeParameterUpdate()) ApplyParameterChanges();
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
    m_Oversampler->Configure(m_HostSampleRate, m_OversamplingFactor, m_HQOversampling.Get());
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
    // Forwarded, this makes the outer instance re-check its own latency at its next block.
    if (m_Outer) FireInstanceEvent(kEventLatencyChanged, 0);
}

bool YAudioPlugin::UpdateLatency(bool readyCheck, bool force)
{
    if (readyCheck && !IsReadyForLatencyUpdate()) return false;
    const int32_t latency = GetTotalLatency();
    if (force || latency != m_ReportedLatency)
    {
        // Called on the worker or the audio thread: the host hears of it from its UI thread, where
        // the caller's pending flag is polled (YAudioPluginInterface::DeliverPendingLatency).
        m_ReportedLatency = latency;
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

// ---- work handed off the audio thread -------------------------------------------------------

bool YAudioPlugin::RequestDeferredWork(uint32_t bits)
{
    YAudioPlugin* top = GetOutermost();
    // Offline, blocks may take their time: the work is done at once, so a bounce stays the same
    // whatever the worker's timing.
    if (!top->m_Worker || top->IsOffline()) return false;
    top->m_Worker->Request(bits);
    return true;
}

void YAudioPlugin::WaitForDeferredWork()
{
    if (YInstanceWorker* worker = GetOutermost()->m_Worker.get()) worker->WaitUntilIdle();
}

bool YAudioPlugin::IsDeferredWorkPending()
{
    YInstanceWorker* worker = GetOutermost()->m_Worker.get();
    return worker && worker->IsBusy();
}

void YAudioPlugin::StopDeferredWorker() { m_Worker.reset(); }

void YAudioPlugin::RequestSetup()
{
    if (YRealTimeScope::IsCurrentThread())
    {
        m_SetupAsked.store(true);
        if (RequestDeferredWork(kDeferredInstanceSetup)) return;
        m_SetupAsked.store(false);
    }
    RunRequestedSetup();
}

void YAudioPlugin::RunRequestedSetup()
{
    const int32_t latency = GetLatency();
    Setup();
    if (GetLatency() != latency) m_Events[kEventLatencyChanged].ExecuteImmediately(YEventValue());
}

void YAudioPlugin::RunDeferredWork(uint32_t bits)
{
    if (bits & kDeferredInstanceSetup)
        YCatchConvention("YAudioPlugin::RunDeferredWork", [&] {
            std::vector<YAudioPlugin*> instances;
            CollectInstances(instances);
            for (YAudioPlugin* instance : instances)
                if (instance->m_SetupAsked.exchange(false)) instance->RunRequestedSetup();
        });
    if (bits & kDeferredLatencyUpdate) YCatchConvention("YAudioPlugin::RunDeferredWork", [&] { ApplyLatencyChange(); });
    if (!(bits & (kDeferredCommands | kDeferredReports))) return;
    // Both concern every instance inside this one: each has its own queues.
    YCatchConvention("YAudioPlugin::RunDeferredWork", [&] {
        std::vector<YAudioPlugin*> instances;
        CollectInstances(instances);
        for (YAudioPlugin* instance : instances)
        {
            if (bits & kDeferredCommands) instance->DeliverQueuedCommands();
            if (bits & kDeferredReports) instance->ReportRefusedEntries();
        }
    });
}

void YAudioPlugin::ApplyLatencyChange()
{
    {
        // Held here, the readiness check of UpdateLatency (which only tries the processing lock)
        // always succeeds.
        YLock processing(GetProcessingLock(), true, kExclusive);
        YLock block(GetBlockLock(), true, kExclusive);
        UpdateLatency(true, false);
        CancelLatencyCheck();
    }
    if (!m_HostInterface) return;
    m_HostInterface->SetLatencyPending();
    // The host's UI thread hears of it at the next editor tick. Without an open editor nothing
    // ticks there, and the host would run with the old latency until it re-activates the
    // plug-in: misaligned audio is worse than a report from this (non-audio) thread.
    if (!IsEditorOpen() && !YRealTimeScope::IsCurrentThread()) m_HostInterface->DeliverPendingLatency();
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

    // Lines at the processing rate, as long as the instance's own latency.
    const int32_t l = GetLatency();
    auto makeOwn = [l](std::vector<LatencyLine>& lines, int32_t count) {
        lines.clear();
        if (l <= 0 || count <= 0) return;
        lines.resize(size_t(count));
        for (LatencyLine& line : lines) line.m_Ring.assign(size_t(l), 0.0f);
    };
    const int32_t n = m_ProcessingChannelCount;
    const bool stereoMode = n == 2 && m_ChannelModeInUse >= kModeLeft && m_ChannelModeInUse <= kModeStereoZeroMono;
    makeOwn(m_ChannelModeLines, m_InputBusCount > 0 && stereoMode && m_ChannelsProcessed <= 1 ? groups : 0);
    m_CompactSurround = m_ChannelModeInUse > 10 && m_SelectedChannels < n;
    makeOwn(m_SurroundLines, m_InputBusCount > 0 && m_CompactSurround ? m_OutputBusCount * n : 0);
    makeOwn(m_AuditionLines, m_AuditionDifference ? groups * n : 0);

    // The auto gain compares input and output at the same moment: its input side is delayed by
    // the latency that reaches the host.
    m_AutoGainActive = m_AutoGainOption;
    if (m_AutoGainOption)
    {
        if (!m_AutoGain) m_AutoGain = std::make_unique<YAutoGainControl>();
        m_AutoGain->SetLatency(d);
        m_AutoGain->Setup(std::max(n, 1), m_HostSampleRate);
    }
}

void YAudioPlugin::PrepareSideOutputs(int32_t channels, int32_t frames)
{
    channels = std::max(channels, 0);
    if (int32_t(m_SideOutputs.size()) != channels)
    {
        m_SideOutputs.resize(size_t(channels));
        m_SideOutputPointers.reserve(size_t(channels <= 2 ? channels : PowerOfTwoCapacity(channels)));
        m_SideOutputPointers.resize(size_t(channels));
    }
    for (int32_t i = 0; i < channels; ++i)
    {
        SideOutputBuffer& buffer = m_SideOutputs[size_t(i)];
        if (frames > buffer.m_Filled)
        {
            if (int32_t(buffer.m_Samples.size()) < frames) buffer.m_Samples.resize(size_t(PowerOfTwoCapacity(frames)));
            // Samples beyond what earlier pieces filled are silent when first exposed.
            std::fill(buffer.m_Samples.begin() + buffer.m_Filled, buffer.m_Samples.begin() + frames, 0.0f);
            buffer.m_Filled = frames;
        }
        m_SideOutputPointers[size_t(i)] = buffer.m_Samples.data();
    }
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
