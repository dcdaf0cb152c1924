// The audio road of the plug-in instance: the gate, the path around the instance's own
// processing, the event split and the pieces. Everything here runs on the host's audio thread.
#include "core/YException.h"
#include "core/YScratchPool.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YPluginClock.h"
#include "plugin/YPluginOversampler.h"
#include "simd/YSimdArithmeticKernels.h"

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
                    UpdateTransport(transport);
                    UpdateModulationBlockSize(frames * m_OversamplingFactorCopy);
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
        // 4. A set-up, editor or state load holding the processing lock makes the block pass.
        YTryLock processing(GetProcessingLock(), kShared);
        if (processing.IsHeld())
        {
            YLock block(GetBlockLock(), true, kShared);
            ProcessAudioPath(inputs, outputs, frames, transport);
            const int32_t n = m_ProcessingChannelCount;
            for (int32_t g = 0; g < m_OutputBusCount; ++g)
                for (int32_t k = 0; k < n; ++k)
                    if (float* out = outputs[g * stride + k])
                        YSimdKernelTable::VecClamp(out, out, frames, -kOutputClamp, kOutputClamp);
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
    // 6. The deferred latency re-check.
    int32_t countdown = m_LatencyCheckCountdown.load();
    if (countdown >= 0)
    {
        countdown -= frames;
        m_LatencyCheckCountdown = countdown;
        if (countdown >= 0) return frames;
        if (UpdateLatency(true, false))
        {
            if (m_HostInterface) m_HostInterface->SetLatencyPending();
        }
        else
            m_LatencyCheckCountdown = 0;
    }
    return frames;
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

void YAudioPlugin::UpdateModulationBlockSize(int32_t)
{
    // No modulation source runs per piece in this instance, so pieces are cut only by events.
    const bool active = false;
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

void YAudioPlugin::ProcessEventSplit(float** inputs, float** outputs, int32_t count)
{
    g_LastTempo = m_Transport.m_Tempo;
    m_LastBlockTime = YPluginClock::Milliseconds();
    m_JustSetUp = false;
    PreProcessBlock(inputs, outputs, count);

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
}

void YAudioPlugin::ProcessAudio(float** inputs, float** outputs, int32_t count)
{
    ProcessAudio_Prepare(inputs, count);
    YCatchConvention("YAudioPlugin::ProcessAudio", [&] {
        if (m_ParameterUpdatePending.exchange(false)) ApplyParameterChanges();
        ProcessBasicPlugin(inputs, outputs, count);
        ProcessAudio_Finish(count);
    });
}

// The modulation sources that run ahead of a piece (audio-following LFOs, multiparameters, the
// arpeggiator) and the side outputs and display taps after it attach here.
void YAudioPlugin::ProcessAudio_Prepare(float**, int32_t) {}

void YAudioPlugin::ProcessAudio_Finish(int32_t) {}

void YAudioPlugin::SendMIDIEvent(int32_t sampleOffset, const uint8_t* bytes)
{
    if (!m_HostInterface) return;
    // Offsets inside a block count at the processing rate; the host counts host samples.
    const int32_t factor = std::max(m_OversamplingFactorCopy, 1);
    m_HostInterface->GenerateMIDIEvent((sampleOffset + m_PieceOffset) / factor, bytes);
}
