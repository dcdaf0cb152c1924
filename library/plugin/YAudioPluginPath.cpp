// The audio road of the plug-in instance: the gate, the path around the instance's own
// processing, the event split and the pieces. Everything here runs on the host's audio thread.
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "core/YScratchPool.h"
#include "dsp/YAutoGainControl.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YInstanceMIDIHook.h"
#include "plugin/YPluginClock.h"
#include "plugin/YPluginModulationHost.h"
#include "plugin/YPluginOversampler.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdBlockMeasures.h"
#include "simd/YSimdMixKernels.h"
#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// The crossfade position from which bypass counts as settled.
constexpr double kCrossfadeDone = 0.9999999999;

// The most recent tempo of any instance; a plain value that readers take as a hint.
double g_LastTempo = 120.0;

bool AnyAbsAtLeast(const float* x, int32_t n, float threshold)
{
    for (int32_t i = 0; i < n; ++i)
        if (std::fabs(x[i]) >= threshold) return true;  // NaN never counts
    return false;
}

void Copy(float* destination, const float* source, int32_t count)
{
    if (destination != source) std::memmove(destination, source, sizeof(float) * size_t(count));
}

// Tries a lockable once, without waiting, and releases it at scope end when it got it.
class YTryLock
{
public:
    YTryLock(YLockable* lockable, int32_t mode) : m_Lockable(lockable), m_Mode(mode)
    {
        m_Held = m_Lockable->Lock(false, mode, false);
    }
    ~YTryLock()
    {
        if (m_Held) m_Lockable->Unlock(m_Mode);
    }
    YTryLock(const YTryLock&) = delete;
    YTryLock& operator=(const YTryLock&) = delete;
    bool IsHeld() const { return m_Held; }

private:
    YLockable* m_Lockable;
    int32_t m_Mode;
    bool m_Held = false;
};
}  // namespace

bool YAudioPlugin::IsSleepActive() const
{
    return GetPluginSleepOnSilence() && m_SleepOnSilence && (m_SleepAndCeilingFlags & kSleepEnabled) &&
           ((m_SleepAndCeilingFlags & kSleepWhenInner) || !m_Outer);
}

void YAudioPlugin::ZeroOutputs(float** outputs, int32_t groups, int32_t channels, int32_t frames)
{
    if (!outputs || frames <= 0) return;
    channels = std::min(channels, m_ChannelStride);
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t k = 0; k < channels; ++k)
            if (float* out = outputs[g * m_ChannelStride + k]) std::memset(out, 0, sizeof(float) * size_t(frames));
}

// ---- the gate -------------------------------------------------------------------------------

int32_t YAudioPlugin::ProcessAudio_Gate(float** inputs, float** outputs, int32_t frames, const YTransportInfo* transport)
{
    bool skipped = false;
    // Events and editor updates on this thread only try the event lock while the block runs.
    YRealTimeScope realTime;
    YCatchConvention("YAudioPlugin::ProcessAudio_Gate", [&] {
        if (frames < 0) frames = 0;
        const int32_t stride = m_ChannelStride;
        const bool sleepActive = IsSleepActive();
        // 1, 2. A sleeping instance stays asleep through silent input.
        if (sleepActive && IsSleeping() && m_MIDIQueueCount == 0)
        {
            bool signal = false;
            if (inputs)
                for (int32_t g = 0; g < m_InputBusCount && !signal; ++g)
                    for (int32_t k = 0; k < ArrayChannels() && !signal; ++k)
                        if (const float* in = inputs[g * stride + k]) signal = AnyAbsAtLeast(in, frames, kSilenceThreshold);
            if (!signal)
            {
                ZeroOutputs(outputs, m_OutputBusCount, std::max(stride, m_ProcessingChannelCount), frames);
                YTryLock processing(GetProcessingLock(), kShared);
                if (processing.IsHeld())
                {
                    m_AsleepSamples += frames;
                    YTryLock block(GetBlockLock(), kShared);
                    if (block.IsHeld()) ApplyQueuedHostAutomation();
                    UpdateTransport(transport);
                    UpdateModulationBlockSize(frames * m_OversamplingFactorCopy);
                    // The arpeggiator keeps running while the instance sleeps.
                    if (m_MIDIHook) m_MIDIHook->ProcessBlock(frames * m_OversamplingFactorCopy);
                }
                return;
            }
        }
        // 3. Wake up.
        if (IsSleeping())
        {
            m_Sleeping = false;
            m_RunFlags |= kWokeFromSleep;
            m_SilenceCountdown = int32_t(std::lround(2.0 * m_HostSampleRate));
            m_TailWait = false;
            m_SetupFlags &= uint8_t(~0x01);
        }
        // 4. A set-up, editor or state load holding the processing or the block lock makes the
        // block pass: the audio thread never waits for another thread's work. Queued host
        // automation then waits for the next block that gets both.
        YTryLock processing(GetProcessingLock(), kShared);
        std::optional<YTryLock> block;
        if (processing.IsHeld()) block.emplace(GetBlockLock(), kShared);
        if (block && block->IsHeld())
        {
            // The silence that puts the frame grid back comes before this block's automation,
            // whose points count from the block's first sample.
            if (m_AsleepSamples > 0) CatchUpAfterSleep();
            // Handlers this thread skipped while the event lock was busy run now, inside the
            // locks they would have run in, before this block's own changes.
            if (!m_Outer) YEvent::RunMissedCalls();
            ApplyQueuedHostAutomation();
            ProcessAudioPath(inputs, outputs, frames, transport);
            const int32_t n = m_ProcessingChannelCount;
            for (int32_t g = 0; g < m_OutputBusCount; ++g)
                for (int32_t k = 0; k < n; ++k)
                    if (float* out = outputs[g * stride + k]) YSimdBlock::ClampFinite(out, frames, kOutputClamp);
            if (sleepActive) TrackSilence(inputs, outputs, frames);
        }
        else
        {
            if (!outputs || !outputs[0])
            {
                skipped = true;
                return;
            }
            if (m_InputBusCount == 0 || !inputs)
                ZeroOutputs(outputs, m_OutputBusCount, m_ProcessingChannelCount, frames);
            else
                ProcessBypass(inputs, outputs, frames, false);
        }
    });
    if (skipped) return 0;
    // 6. The deferred latency re-check. The outermost instance hands it to its worker: new latency
    // buffers and a rebuilt plan are not made on the audio thread.
    int32_t countdown = m_LatencyCheckCountdown.load();
    if (countdown >= 0)
    {
        countdown -= frames;
        m_LatencyCheckCountdown = countdown;
        if (countdown >= 0) return frames;
        if (!m_Outer && RequestDeferredWork(kDeferredLatencyUpdate))
            m_LatencyCheckCountdown = -1;
        else if (UpdateLatency(true, false))
        {
            if (m_HostInterface) m_HostInterface->SetLatencyPending();
        }
        else
            m_LatencyCheckCountdown = 0;
    }
    return frames;
}

void YAudioPlugin::SizeCatchUpScratch()
{
    const int32_t stride = std::max(m_ChannelStride, 1);
    const size_t inputs = size_t(std::max(m_InputBusCount, 0)) * size_t(stride);
    const size_t outputs = size_t(std::max(m_OutputBusCount, 0)) * size_t(stride);
    // One silent input piece that every input channel reads, one piece per output channel.
    m_CatchUpScratch.assign(size_t(kCatchUpPiece) * (1 + outputs), 0.0f);
    m_CatchUpInputs.assign(inputs, m_CatchUpScratch.data());
    m_CatchUpOutputs.resize(outputs);
    for (size_t i = 0; i < outputs; ++i) m_CatchUpOutputs[i] = m_CatchUpScratch.data() + kCatchUpPiece * (1 + i);
    m_AsleepSamples = 0;
}

void YAudioPlugin::CatchUpAfterSleep()
{
    const int64_t skipped = m_AsleepSamples;
    m_AsleepSamples = 0;
    // Queued MIDI counts from the block about to be processed: silence processed first would
    // move it. Such a block keeps the grid where sleep left it.
    if (m_MIDIQueueCount != 0) return;
    const int32_t period = std::max(GetProcessingPeriod(), 1);
    int32_t remaining = int32_t(skipped % period);
    if (m_CatchUpOutputs.empty()) return;
    float** inputs = m_CatchUpInputs.empty() ? nullptr : m_CatchUpInputs.data();
    while (remaining > 0)
    {
        const int32_t n = std::min(remaining, kCatchUpPiece);
        // Processing may write its input in place (channel modes); the piece is silence again.
        std::memset(m_CatchUpScratch.data(), 0, sizeof(float) * size_t(kCatchUpPiece));
        ProcessAudioPath(inputs, m_CatchUpOutputs.data(), n, nullptr);
        remaining -= n;
    }
}

// ---- the path -------------------------------------------------------------------------------

void YAudioPlugin::UpdateTransport(const YTransportInfo* transport)
{
    const YTransportInfo host = transport ? *transport : YTransportInfo();
    YTransportInfo& t = m_Transport;
    t.m_Tempo = host.m_Tempo >= 0.0 ? host.m_Tempo : t.m_Tempo >= 0.0 ? t.m_Tempo : 120.0;
    t.m_SamplePosition = host.m_SamplePosition >= 0 ? host.m_SamplePosition
                                                    : std::max<int64_t>(t.m_SamplePosition, 0) + m_CurrentBlockLength;
    if (host.m_MusicalPosition >= 0.0)
        t.m_MusicalPosition = host.m_MusicalPosition;
    else
    {
        const double advance = m_HostSampleRate > 0.0 ? t.m_Tempo * m_CurrentBlockLength / (m_HostSampleRate * 60.0) : 0.0;
        t.m_MusicalPosition = std::max(t.m_MusicalPosition, 0.0) + advance;
    }
    if (host.m_Numerator > 0) t.m_Numerator = host.m_Numerator;
    if (host.m_Denominator > 0) t.m_Denominator = host.m_Denominator;
    if (host.m_BarStart >= 0.0)
        t.m_BarStart = host.m_BarStart;
    else
    {
        const int64_t n = t.m_Numerator <= 0 ? 4 : t.m_Numerator;
        const int64_t whole = int64_t(t.m_MusicalPosition);
        t.m_BarStart = double(whole - whole % n);
    }
    t.m_CycleStart = host.m_CycleStart;
    t.m_CycleEnd = host.m_CycleEnd;
    const bool playing = (host.m_State & YTransportInfo::kPlaying) != 0;
    uint8_t state = playing ? YTransportInfo::kPlaying : 0;
    if ((host.m_State & YTransportInfo::kPlayStateChanged) || playing != m_PreviousPlaying)
        state |= YTransportInfo::kPlayStateChanged;
    if ((host.m_State & YTransportInfo::kPositionJumped) || std::fabs(m_PreviousMusicalPosition - t.m_MusicalPosition) > 2.0)
        state |= YTransportInfo::kPositionJumped;
    t.m_State = state;
    m_PreviousMusicalPosition = t.m_MusicalPosition;
    m_PreviousPlaying = playing;
    // The MIDI processor time-stamps messages from the same values.
    m_Tempo = t.m_Tempo;
    m_Position = t.m_MusicalPosition;
    m_BarPosition = t.m_BarStart;
    m_SamplePosition = t.m_SamplePosition;
    m_Numerator = t.m_Numerator;
    m_Denominator = t.m_Denominator;
    m_CycleStart = t.m_CycleStart;
    m_CycleEnd = t.m_CycleEnd;
    m_TransportFlags = t.m_State;
    if (m_ProcessingSampleRate > 0.0) YMIDIProcessor::m_SampleRate = m_ProcessingSampleRate;
}

void YAudioPlugin::ProcessAudioPath(float** inputs, float** outputs, int32_t count, const YTransportInfo* transport)
{
    UpdateTransport(transport);
    m_CurrentBlockLength = count;
    // 3. Bypass follows the parameter; without smart bypass it switches at once.
    const bool bypass = IsBypassed();
    if (bypass != m_BypassState)
    {
        m_BypassState = bypass;
        m_CrossfadePosition = 0.0f;
    }
    if (!m_SmartBypass) m_CrossfadePosition = 1.0f;

    const int32_t stride = m_ChannelStride;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t t = ArrayChannels();
    const int32_t shared = std::min(c, d);

    // 4. Surplus channels pass through, aligned to the latency when there is one.
    if (t > n)
    {
        for (int32_t g = 0; g < shared; ++g)
            for (int32_t k = n; k < t; ++k)
            {
                const float* in = inputs[g * stride + k];
                float* out = outputs[g * stride + k];
                if (!in || !out) continue;
                const size_t line = size_t(g * (t - n) + (k - n));
                if (line < m_SurplusLines.size())
                    m_SurplusLines[line].Delay(in, out, count);
                else
                    Copy(out, in, count);
            }
        for (int32_t g = c; g < d; ++g)
            for (int32_t k = n; k < t; ++k)
                if (float* out = outputs[g * stride + k]) std::memset(out, 0, sizeof(float) * size_t(count));
    }

    // 5. Settled bypass without dry lines: the instance does not process.
    if (m_BypassState && (!m_SmartBypass || (m_DryLines.empty() && m_CrossfadePosition >= kCrossfadeDone)))
    {
        ProcessBypass(inputs, outputs, count, true);
        return;
    }

    // 6.
    UpdateModulationBlockSize(count);

    // 7. The auto gain measures the input before anything changes it.
    if (m_AutoGainActive)
    {
        if (c > 0)
            m_AutoGain->MeasureInput(inputs, count, n);
        else
            m_AutoGain->SetFixedInputLevel();
    }

    // 8. An in-place host overwrites the input while the instance processes: keep a copy for the
    // dry signal. The copy lives in buffers made at set-up; a longer block borrows from the pool.
    float** in = inputs;
    std::optional<YScratchHolder> borrowed;
    if (c > 0 && (inputs[0] == outputs[0] || m_ChannelModeInUse != 0))
    {
        const size_t needed = size_t(count) * size_t(n) * size_t(c);
        float* base = m_InputCopy.data();
        if (needed > m_InputCopy.size())
        {
            borrowed.emplace(int32_t(needed * sizeof(float)));
            base = borrowed->Get<float>();
        }
        for (int32_t g = 0; g < c; ++g)
            for (int32_t k = 0; k < stride; ++k)
            {
                float* source = inputs[g * stride + k];
                float*& target = m_InputCopyPointers[size_t(g * stride + k)];
                target = source;
                if (k < n && source)
                {
                    target = base + size_t(g * n + k) * size_t(count);
                    std::memcpy(target, source, sizeof(float) * size_t(count));
                }
            }
        in = m_InputCopyPointers.data();
    }

    // 9. Processing, at the host rate or oversampled.
    if (m_OversamplingFactorCopy >= 2 && m_Oversampler)
        ProcessOversampled(c > 0 ? in : nullptr, outputs, count);
    else
        ProcessEventSplit(c > 0 ? in : nullptr, outputs, count);

    // 10.
    if (m_AutoGainActive) m_AutoGain->ProcessOutput(outputs, count, n);

    // 11. Safety limiter.
    if (m_LimiterActive && n > 0 && count > 0) RunLimiter(outputs, count, n);

    // 12. Bypass crossfade, or keep the dry lines fed so that a later bypass needs no warm-up.
    if (m_BypassState || m_CrossfadePosition < kCrossfadeDone)
        ProcessBypass(c > 0 ? in : nullptr, outputs, count, true);
    else if (!m_DryLines.empty())
        for (int32_t g = 0; g < shared; ++g)
            for (int32_t k = 0; k < n; ++k)
                if (const float* source = in[g * stride + k]) m_DryLines[size_t(g * n + k)].Feed(source, count);
}

void YAudioPlugin::ProcessOversampled(float** inputs, float** outputs, int32_t count)
{
    const int32_t stride = m_ChannelStride;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t f = m_OversamplingFactorCopy;
    const int32_t groups = std::max(c, d);
    YPluginOversampler& oversampler = *m_Oversampler;
    std::fill(m_HighRateInputs.begin(), m_HighRateInputs.end(), nullptr);
    std::fill(m_HighRateOutputs.begin(), m_HighRateOutputs.end(), nullptr);
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t state = g * n + k;
            const size_t slot = size_t(g * stride + k);
            if (c > 0)
            {
                oversampler.Upsample(state, g < c ? inputs[slot] : nullptr, count);
                m_HighRateInputs[slot] = oversampler.GetHighRateInput(state);
            }
            else
                oversampler.UpsampleSilence(state, count);
            m_HighRateOutputs[slot] = oversampler.GetHighRateOutput(state);
        }
    ProcessEventSplit(c > 0 ? m_HighRateInputs.data() : nullptr, m_HighRateOutputs.data(), f * count);
    for (int32_t g = 0; g < d; ++g)
        for (int32_t k = 0; k < n; ++k)
            if (float* out = outputs[g * stride + k]) oversampler.Downsample(g * n + k, out, count);
    // The output ceiling holds after downsampling.
    const float ceiling = float(GetOutputCeiling());
    if (ceiling >= 0.0f)
        for (int32_t g = 0; g < d; ++g)
            for (int32_t k = 0; k < n; ++k)
                if (float* out = outputs[g * stride + k]) YSimdKernelTable::VecClamp(out, out, count, -ceiling, ceiling);
}

void YAudioPlugin::RunLimiter(float** outputs, int32_t count, int32_t channels)
{
    channels = std::min(channels, int32_t(m_LimiterChannels.size()));
    for (int32_t k = 0; k < channels; ++k)
    {
        float* x = outputs[k];
        if (!x) continue;
        LimiterChannel& s = m_LimiterChannels[size_t(k)];
        double p = s.m_Power, e = s.m_Envelope;
        for (int32_t i = 0; i < count; ++i)
        {
            const double v = x[i];
            p = std::max(p * m_LimiterDecay, v * v * m_LimiterC0 + p * m_LimiterC1);
            const double r = std::sqrt(p);
            e = r + (e - r) * (r > e ? m_LimiterAttack : m_LimiterRelease);
            const double gain = e >= kLimiterThreshold ? kLimiterThreshold / e : 1.0;
            x[i] = float(v * gain);
        }
        s.m_Power = p;
        s.m_Envelope = e;
    }
}

void YAudioPlugin::ProcessBypass(float** inputs, float** outputs, int32_t count, bool useDryLines)
{
    const int32_t stride = m_ChannelStride;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t shared = std::min(c, d);
    const bool lines = useDryLines && !m_DryLines.empty();
    if (m_CrossfadePosition >= kCrossfadeDone)
    {
        for (int32_t g = 0; g < shared; ++g)
            for (int32_t k = 0; k < n; ++k)
            {
                const float* in = inputs[g * stride + k];
                float* out = outputs[g * stride + k];
                if (!in || !out) continue;
                if (lines)
                    m_DryLines[size_t(g * n + k)].Delay(in, out, count);
                else
                    Copy(out, in, count);
            }
    }
    else if (shared > 0 && n > 0)
    {
        // A crossfade of 50 ms: the wet weight moves by 20 / rate per sample.
        float step = m_HostSampleRate > 0.0 ? float(20.0 / m_HostSampleRate) : 1.0f;
        float start = m_CrossfadePosition;
        if (m_BypassState)
        {
            start = 1.0f - m_CrossfadePosition;
            step = -step;
        }
        float w = start;
        for (int32_t g = 0; g < shared; ++g)
            for (int32_t k = 0; k < n; ++k)
            {
                const float* in = inputs[g * stride + k];
                float* out = outputs[g * stride + k];
                if (!in || !out) continue;
                LatencyLine* line = lines ? &m_DryLines[size_t(g * n + k)] : nullptr;
                w = start;
                for (int32_t i = 0; i < count; ++i)
                {
                    const float dry = line ? line->Exchange(in[i]) : in[i];
                    out[i] = (out[i] - dry) * w + dry;
                    w = std::clamp(w + step, 0.0f, 1.0f);
                }
            }
        m_CrossfadePosition = m_BypassState ? 1.0f - w : w;
    }
    for (int32_t g = shared; g < d; ++g)
        for (int32_t k = 0; k < n; ++k)
            if (float* out = outputs[g * stride + k]) std::memset(out, 0, sizeof(float) * size_t(count));
    // 4. Side outputs go on to the outer instance while the instance is passed by.
    if ((m_SideOutputFlags & kSideOutputForward) && !m_SideOutputPointers.empty() &&
        int32_t(m_SideOutputs[0].m_Samples.size()) >= count)
        ForwardSidechainOutput(m_SideOutputPointers.data(), count,
                               std::min({m_SideOutputLimit, m_ChannelCountInUse, int32_t(m_SideOutputPointers.size())}));
}

// ---- sleep on silence -----------------------------------------------------------------------

bool YAudioPlugin::TrackSilence(float** inputs, float** outputs, int32_t count)
{
    const int32_t stride = m_ChannelStride;
    const int32_t n = m_ProcessingChannelCount;
    bool signal = false;
    for (int32_t g = 0; g < m_OutputBusCount && !signal; ++g)
        for (int32_t k = 0; k < n && !signal; ++k)
            if (const float* out = outputs[g * stride + k]) signal = AnyAbsAtLeast(out, count, kSilenceThreshold);
    if (inputs)
        for (int32_t g = 0; g < m_InputBusCount && !signal; ++g)
            for (int32_t k = 0; k < n && !signal; ++k)
                if (const float* in = inputs[g * stride + k]) signal = AnyAbsAtLeast(in, count, kSilenceThreshold);
    if (signal)
    {
        m_Sleeping = false;
        m_SleepChanged = true;
        m_SilenceCountdown = 2 * int32_t(std::lround(m_HostSampleRate));
        m_TailWait = false;
        return false;
    }
    if (m_SilenceCountdown > 0) m_SilenceCountdown -= count;
    if (!m_TailWait && m_SilenceCountdown <= 0)
    {
        m_TailWait = true;
        m_SilenceCountdown = GetSleepTail();
    }
    if (m_TailWait && m_SilenceCountdown <= 0 && CanSleep()) m_SilenceCountdown = kAsleepMarker;
    if (m_SilenceCountdown != kAsleepMarker) return false;
    if (!IsSleeping())
    {
        m_Sleeping = true;
        m_SleepChanged = true;
    }
    return true;
}

void YAudioPlugin::WakeUp()
{
    for (YAudioPlugin* p = this; p; p = p->m_Outer)
    {
        p->m_Sleeping = false;
        p->m_SleepChanged = true;
        p->m_SilenceCountdown = 2 * int32_t(std::lround(p->m_HostSampleRate));
        p->m_TailWait = false;
    }
}

// ---- event split and pieces -----------------------------------------------------------------

void YAudioPlugin::UpdateModulationBlockSize(int32_t count)
{
    // While a modulation source moves, pieces stay within the modulation piece length.
    const bool active = UpdateModulationSources(count);
    const YPluginGlobalOptions& options = *GetProcessingOptions();
    int32_t b = options.m_ModulationBlockSize;
    if (IsOffline()) b = std::min(b, options.m_OfflineModulationBlockSize);
    m_ModulationPieceLength = std::max(std::min(m_EffectiveMaxBlockSize, b), 1);
    m_MaxPieceLength = active ? m_ModulationPieceLength : m_EffectiveMaxBlockSize;
}

int32_t YAudioPlugin::DispatchDueMIDIEvents(int32_t length, bool limitToRamps)
{
    if (m_MIDIQueueCount == 0) return length;
    int32_t result = length;
    int32_t dispatched = 0;
    if (m_MIDIQueue[0].m_Offset > 0)
        result = std::min(length, m_MIDIQueue[0].m_Offset);
    else
    {
        // Handlers may queue further events, or drop an overfull queue: re-read the count.
        while (dispatched < m_MIDIQueueCount && m_MIDIQueue[dispatched].m_Offset <= 0)
        {
            const YScheduledMIDIEvent event = m_MIDIQueue[dispatched];
            ProcessMIDIEvent(0, event.m_Bytes);
            ++dispatched;
        }
        dispatched = std::min(dispatched, m_MIDIQueueCount);
        if (dispatched < m_MIDIQueueCount) result = std::min(length, m_MIDIQueue[dispatched].m_Offset);
        if (limitToRamps)
        {
            // The handlers may have made or moved ramps: the piece ends at their next point.
            int32_t nextRamp = INT32_MAX;
            for (YParameterEdit* e = m_ParameterEdits.GetHead(); e; e = YParameterEditList::GetNext(e))
                nextRamp = std::min(nextRamp, e->GetNextPointOffset());
            result = std::min(result, nextRamp);
        }
        // A piece is never empty.
        result = std::max(result, 1);
    }
    if (dispatched > 0)
    {
        std::memmove(m_MIDIQueue.get(), m_MIDIQueue.get() + dispatched,
                     sizeof(YScheduledMIDIEvent) * size_t(m_MIDIQueueCount - dispatched));
        m_MIDIQueueCount -= dispatched;
    }
    for (int32_t i = 0; i < m_MIDIQueueCount; ++i) m_MIDIQueue[i].m_Offset -= result;
    return result;
}

void YAudioPlugin::ProcessEventSplit(float** blockInputs, float** blockOutputs, int32_t count)
{
    g_LastTempo = m_Transport.m_Tempo;
    m_LastBlockTime = YPluginClock::Milliseconds();
    m_JustSetUp = false;

    // 2. The stereo input scratch (a block from set-up, or from the pool for a longer one), the
    // block hook and the conversion into the channel mode.
    const bool stereoScratch = !m_StereoScratch.empty() && blockInputs && m_InputBusCount > 0;
    std::optional<YScratchHolder> borrowed;
    float* scratch = nullptr;
    if (stereoScratch)
    {
        const size_t needed = size_t(2) * size_t(m_InputBusCount) * size_t(count);
        scratch = m_StereoScratch.data();
        if (needed > m_StereoScratch.size())
        {
            borrowed.emplace(int32_t(needed * sizeof(float)));
            scratch = borrowed->Get<float>();
        }
    }
    float** inputs = blockInputs;
    float** outputs = blockOutputs;
    ConvertChannelsIn(blockInputs, blockOutputs, count, scratch, &inputs, &outputs);

    int32_t maximumPiece = m_MaxPieceLength;
    const int32_t first = InterpolationPrepare(count, &maximumPiece, m_ModulationPieceLength);
    int32_t next = first >= 2 ? first : 1;
    if (!m_MIDIQueueOff && m_MIDIQueueCount > 0)
    {
        // Stable insertion sort by offset: events at one offset keep their queue order.
        YScheduledMIDIEvent* q = m_MIDIQueue.get();
        for (int32_t i = 1; i < m_MIDIQueueCount; ++i)
        {
            const YScheduledMIDIEvent e = q[i];
            int32_t j = i;
            for (; j > 0 && q[j - 1].m_Offset > e.m_Offset; --j) q[j] = q[j - 1];
            q[j] = e;
        }
        for (int32_t i = 0; i < m_MIDIQueueCount; ++i)
            if (q[i].m_Offset > 0)
            {
                next = std::min(next, q[i].m_Offset);
                break;
            }
    }
    m_PieceOffset = 0;
    const int32_t stride = m_ChannelStride;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    if (next >= count)
    {
        if (!m_MIDIQueueOff) DispatchDueMIDIEvents(count, false);
        InterpolationProcess(count, count);
        m_ModulationHost->GetVoice().StartBlock();
        ProcessAudio(c > 0 ? inputs : nullptr, outputs, count);
    }
    else
    {
        float** pieceInputs = c > 0 ? m_PieceInputs.data() : nullptr;
        float** pieceOutputs = m_PieceOutputs.data();
        std::fill(m_PieceInputs.begin(), m_PieceInputs.end(), nullptr);
        std::fill(m_PieceOutputs.begin(), m_PieceOutputs.end(), nullptr);
        for (int32_t g = 0; g < c; ++g)
            for (int32_t k = 0; k < n; ++k) pieceInputs[g * stride + k] = inputs[g * stride + k];
        for (int32_t g = 0; g < d; ++g)
            for (int32_t k = 0; k < n; ++k) pieceOutputs[g * stride + k] = outputs[g * stride + k];
        int32_t remaining = count;
        while (remaining > 0)
        {
            int32_t length = std::min(next, remaining);
            if (length < 2) length = 1;
            if (!m_MIDIQueueOff) length = std::min(DispatchDueMIDIEvents(length, true), remaining);
            next = InterpolationProcess(length, maximumPiece);
            // Every piece renders its modulation sources afresh.
            m_ModulationHost->GetVoice().StartBlock();
            ProcessAudio(pieceInputs, pieceOutputs, length);
            remaining -= length;
            if (remaining <= 0) break;
            m_Transport.m_SamplePosition += length;
            m_PieceOffset += length;
            if (m_ProcessingSampleRate > 0.0)
                m_Transport.m_MusicalPosition += length * m_Transport.m_Tempo / 60.0 / m_ProcessingSampleRate;
            m_Position = m_Transport.m_MusicalPosition;
            m_SamplePosition = m_Transport.m_SamplePosition;
            for (int32_t g = 0; g < c; ++g)
                for (int32_t k = 0; k < n; ++k)
                    if (pieceInputs[g * stride + k]) pieceInputs[g * stride + k] += length;
            for (int32_t g = 0; g < d; ++g)
                for (int32_t k = 0; k < n; ++k)
                    if (pieceOutputs[g * stride + k]) pieceOutputs[g * stride + k] += length;
        }
    }
    InterpolationFinish();
    m_PieceOffset = 0;

    // 9. The conversion back and the audition of the difference.
    ConvertChannelsOut(blockInputs, blockOutputs, inputs, outputs, count);
    if (m_AuditionDifference && blockInputs) AuditionDifference(blockInputs, blockOutputs, count, nullptr);
}

void YAudioPlugin::ConvertChannelsIn(float** inputs, float** outputs, int32_t count, float* stereoScratch,
                                     float*** pieceInputs, float*** pieceOutputs)
{
    const int32_t stride = m_ChannelStride;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    const int32_t mode = m_ChannelModeInUse;
    const bool stereoMode = n == 2 && mode >= kModeLeft && mode <= kModeStereoZeroMono;

    // 1. Channels 0 and 1 of every input group are converted in the scratch, never in the
    // caller's buffers, so the audition can subtract the unconverted input.
    if (stereoMode && c > 0 && stereoScratch)
    {
        for (int32_t g = 0; g < c; ++g)
            for (int32_t k = 0; k < stride; ++k)
            {
                float* source = inputs[g * stride + k];
                float*& target = m_ModeInputs[size_t(g * stride + k)];
                target = source;
                if (k < 2 && source)
                {
                    target = stereoScratch + size_t(2 * g + k) * size_t(count);
                    std::memcpy(target, source, sizeof(float) * size_t(count));
                }
            }
        *pieceInputs = m_ModeInputs.data();
    }

    // 2.
    PreProcessBlock(*pieceInputs, *pieceOutputs, count);

    // 3. Conversion of the inputs.
    if (stereoMode)
    {
        const bool swap = mode == kModeRight || mode == kModeStereo || mode == kModeRightZeroLeft || mode == kModeStereoZeroMono;
        const bool midSide = mode == kModeMono || mode == kModeStereo || mode == kModeMonoStereo ||
                             mode == kModeMonoZeroStereo || mode == kModeStereoZeroMono;
        if (c > 0 && *pieceInputs == m_ModeInputs.data())
            for (int32_t g = 0; g < c; ++g)
            {
                float** pair = m_ModeInputs.data() + g * stride;
                if (!pair[0] || !pair[1]) continue;
                if (midSide) YSimdKernelTable::VecLRToMidSide(pair[0], pair[1], pair[0], pair[1], count);
                if (mode == kModeLeftRightNegated) YSimdKernelTable::VecNegate(pair[1], count);
                if (swap) std::swap(pair[0], pair[1]);
                if (mode == kModeLeftZeroRight || mode == kModeRightZeroLeft)
                    std::memset(pair[1], 0, sizeof(float) * size_t(count));
            }
        if (swap)
        {
            // The processed channel 0 lands in the buffer of the channel it came from.
            std::copy(outputs, outputs + size_t(d * stride), m_ModeOutputs.begin());
            for (int32_t g = 0; g < d; ++g) std::swap(m_ModeOutputs[size_t(g * stride)], m_ModeOutputs[size_t(g * stride + 1)]);
            *pieceOutputs = m_ModeOutputs.data();
        }
    }
    else if (m_CompactSurround && mode > 10)
    {
        // The selected channels first, in channel order; the others follow, so that every entry
        // stays a real buffer (they are overwritten by the pass-through after the pieces).
        auto compact = [&](float** source, std::vector<float*>& target, int32_t groups) {
            for (int32_t g = 0; g < groups; ++g)
            {
                int32_t next = 0;
                for (int32_t pass = 0; pass < 2; ++pass)
                    for (int32_t k = 0; k < n; ++k)
                    {
                        const bool selected = k < int32_t(m_ChannelEnabledWorking.size()) && m_ChannelEnabledWorking[size_t(k)];
                        if (selected == (pass == 0)) target[size_t(g * stride + next++)] = source[g * stride + k];
                    }
                for (int32_t k = n; k < stride; ++k) target[size_t(g * stride + k)] = source[g * stride + k];
            }
        };
        if (c > 0)
        {
            compact(inputs, m_ModeInputs, c);
            *pieceInputs = m_ModeInputs.data();
        }
        compact(outputs, m_ModeOutputs, d);
        *pieceOutputs = m_ModeOutputs.data();
    }
}

void YAudioPlugin::ConvertChannelsOut(float** inputs, float** outputs, float** pieceInputs, float** pieceOutputs,
                                      int32_t count)
{
    const int32_t stride = m_ChannelStride;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t c = inputs ? m_InputBusCount : 0;
    const int32_t d = m_OutputBusCount;
    const int32_t mode = m_ChannelModeInUse;
    const bool stereoMode = n == 2 && mode >= kModeLeft && mode <= kModeStereoZeroMono;
    if (stereoMode)
    {
        const bool passThrough = mode == kModeLeft || mode == kModeRight || mode == kModeMono || mode == kModeStereo ||
                                 mode == kModeLeftZeroRight || mode == kModeRightZeroLeft;
        const bool cleared = mode == kModeMonoZeroStereo || mode == kModeStereoZeroMono;
        const bool midSide = mode == kModeMono || mode == kModeStereo || mode == kModeMonoStereo ||
                             mode == kModeMonoZeroStereo || mode == kModeStereoZeroMono;
        for (int32_t g = 0; g < d; ++g)
        {
            float* bypassed = pieceOutputs[g * stride + 1];
            if ((passThrough || cleared) && bypassed)
            {
                const float* source = g < c ? pieceInputs[g * stride + 1] : nullptr;
                if (passThrough && source)
                {
                    if (size_t(g) < m_ChannelModeLines.size())
                        m_ChannelModeLines[size_t(g)].Delay(source, bypassed, count);
                    else
                        Copy(bypassed, source, count);
                }
                else
                    std::memset(bypassed, 0, sizeof(float) * size_t(count));
                ProcessBypassed(bypassed, count, 1);
            }
            // Back in the caller's order (the swap only ever touched the copies).
            float* left = outputs[g * stride];
            float* right = outputs[g * stride + 1];
            if (midSide && left && right) YSimdKernelTable::VecMidSideToLR(left, right, left, right, count);
        }
    }
    else if (mode > 10 && m_CompactSurround)
    {
        // The unselected channels pass through, aligned to the latency when there is one. An
        // output group without an input group has nothing to pass: its unselected channels are
        // silent.
        for (int32_t g = 0; g < d; ++g)
            for (int32_t k = 0; k < n; ++k)
            {
                if (k < int32_t(m_ChannelEnabledWorking.size()) && m_ChannelEnabledWorking[size_t(k)]) continue;
                float* out = outputs[g * stride + k];
                if (!out) continue;
                const float* in = g < c ? inputs[g * stride + k] : nullptr;
                const size_t line = size_t(g * n + k);
                if (!in)
                    std::memset(out, 0, sizeof(float) * size_t(count));
                else if (line < m_SurroundLines.size())
                    m_SurroundLines[line].Delay(in, out, count);
                else
                    Copy(out, in, count);
            }
    }
    else if (mode > 10)
    {
        for (int32_t g = 0; g < d; ++g)
            for (int32_t k = 0; k < n && k < int32_t(m_ChannelSelection.m_Volumes.size()); ++k)
            {
                const float volume = float(m_ChannelSelection.m_Volumes[size_t(k)]);
                float* out = outputs[g * stride + k];
                if (!out || volume == 1.0f) continue;
                for (int32_t i = 0; i < count; ++i) out[i] *= volume;
            }
    }
}

void YAudioPlugin::AuditionDifference(float** inputs, float** outputs, int32_t count, float*)
{
    const int32_t stride = m_ChannelStride;
    const int32_t n = m_ProcessingChannelCount;
    const int32_t groups = std::min(m_InputBusCount, m_OutputBusCount);
    std::optional<YScratchHolder> borrowed;
    float* delayed = m_AuditionScratch.data();
    if (!m_AuditionLines.empty() && size_t(count) > m_AuditionScratch.size())
    {
        borrowed.emplace(int32_t(size_t(count) * sizeof(float)));
        delayed = borrowed->Get<float>();
    }
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t k = 0; k < n; ++k)
        {
            const float* in = inputs[g * stride + k];
            float* out = outputs[g * stride + k];
            if (!in || !out) continue;
            const size_t line = size_t(g * n + k);
            if (line < m_AuditionLines.size())
            {
                m_AuditionLines[line].Delay(in, delayed, count);
                in = delayed;
            }
            for (int32_t i = 0; i < count; ++i) out[i] -= in[i];
        }
}

void YAudioPlugin::ProcessAudio(float** inputs, float** outputs, int32_t count)
{
    ProcessAudio_Prepare(inputs, count);
    YCatchConvention("YAudioPlugin::ProcessAudio", [&] {
        if (TakeParameterUpdate()) ApplyParameterChanges();
        ProcessBasicPlugin(inputs, outputs, count);
        ProcessAudio_Finish(count);
    });
}

void YAudioPlugin::ResetAccumulators(int32_t count)
{
    for (YPluginGlobalOptions::PhaseGroup& group : GetProcessingOptions()->m_PhaseGroups)
    {
        if (count < group.m_Limit) group.m_Reached = false;
        group.m_Value = group.m_StartValue;
        group.m_Rate = 0.0;
        group.m_Count = 0;
    }
}

void YAudioPlugin::ProcessAudio_Prepare(float** inputs, int32_t count)
{
    YCatchConvention("YAudioPlugin::ProcessAudio_Prepare", [&] {
        // 1. Side-output buffers: made at set-up for the usual piece lengths, grown only by a
        // longer piece.
        if (m_SideOutputFlags & (kSideOutputA | kSideOutputB))
            PrepareSideOutputs(std::min(m_SideOutputLimit, m_ChannelCountInUse), count);
        // 2. An outer instance that shares the options record resets them itself.
        if (!(m_Outer && m_Outer->GetProcessingOptions() == GetProcessingOptions())) ResetAccumulators(count);
        // 3 to 5.
        ProcessModulationSources(inputs, count);
        // The arpeggiator and the other block work of the MIDI layer run after the modulators.
        if (m_MIDIHook) m_MIDIHook->ProcessBlock(count);
    });
}

void YAudioPlugin::ProcessAudio_Finish(int32_t count)
{
    YCatchConvention("YAudioPlugin::ProcessAudio_Finish", [&] {
        if (m_AccumulatorReset) ResetAccumulators(count);
        // An inner instance hands its side outputs on, unless the editor holds its inline lock.
        if (m_ObjectFlagsA & 0x80)
        {
            YTryLock inline_(&GetInlineLock(), kExclusive);
            if (inline_.IsHeld() && (m_SideOutputFlags & (kSideOutputA | kSideOutputB)))
                SendSideOutput(std::min(m_SideOutputLimit, m_ChannelCountInUse), count);
        }
        FeedDisplayTaps();
    });
}

void YAudioPlugin::SendMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    if (!m_HostInterface) return;
    // Offsets inside a block count at the processing rate; the host counts host samples.
    const int32_t factor = std::max(m_OversamplingFactorCopy, 1);
    m_HostInterface->GenerateMIDIEvent((sampleOffset + m_PieceOffset) / factor, bytes);
}
