#include "dsp/YDynamicsCore.h"

#include "dsp/YLevelDetector.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
constexpr double kIdleLevel = 1e-5;
constexpr double kIdleStep = 1e-8;

// Kept when the key is absent.
template <class T>
void ReadIfPresent(YDataTreeNode& node, const char* key, T& value)
{
    if (!node.HasAttribute(YStoreAttributes::Key(key))) return;
    const YVariant& v = node.GetCachedAttribute();
    if constexpr (std::is_same_v<T, bool>)
        value = v.AsBool();
    else if constexpr (std::is_same_v<T, int32_t>)
        value = v.AsInt();
    else
        value = v.AsDouble();
}

void Square(float* destination, const float* source, float scale, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) destination[i] = scale * source[i] * source[i];
}

void AddSquare(float* destination, const float* source, float scale, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) destination[i] += scale * source[i] * source[i];
}
}  // namespace

void YDynamicsChannel::ResetWithBands(const YSideChainFilter& filter)
{
    Reset();
    filter.ResetChannel(SideChain);
    LookAhead.Clear();
}

YDynamicsCore::YDynamicsCore() = default;
YDynamicsCore::~YDynamicsCore() = default;

void YDynamicsCore::SetDefaults()
{
    m_SideChain.Initialize();
}

void YDynamicsCore::Store(const YStoreContext& context, bool withBandLimits)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        WriteDouble(node, "LinkChannels", ChannelLink);
        WriteBool(node, "SideChainPlay", SideChainPlay);
        WriteBool(node, "SideChainSecondaryChannel", SideChainSecondary);
        WriteInt(node, "LookAheadDelay", LookAheadDelay);
    }
    else
    {
        ReadIfPresent(node, "LinkChannels", ChannelLink);
        ReadIfPresent(node, "SideChainPlay", SideChainPlay);
        ReadIfPresent(node, "SideChainSecondaryChannel", SideChainSecondary);
        ReadIfPresent(node, "LookAheadDelay", LookAheadDelay);
    }
    Bool(context, "TrueRMS", TrueRMS, true, !TrueRMS);
    Bool(context, "SuperFastAttack", SuperFastAttack, false, SuperFastAttack);
    m_SideChain.Store(context, withBandLimits);
}

void YDynamicsCore::Update(YLevelDetector& settings)
{
    settings.TrueRMS = TrueRMS;
    settings.Floor = SuperFastAttack ? settings.Threshold : 0.0;
    UpdateDetector(settings);
    if (Neutral)
    {
        m_LookAheadActive = false;
        return;
    }
    m_SideChain.UpdateBandLimits(settings.SampleRate);
    m_LookAheadActive = ClampedLookAhead() > 0;
    m_SecondaryInEffect = SideChainSecondary;
}

void YDynamicsCore::SetRoom(int32_t lookAheadSamples, double rmsSeconds, double holdSeconds)
{
    m_RoomLookAhead = std::clamp(lookAheadSamples, 0, kMaxLookAhead);
    m_RoomRms = std::clamp(rmsSeconds, 0.0, kMaxDetectorWindowSeconds);
    m_RoomHold = std::clamp(holdSeconds, 0.0, kMaxDetectorWindowSeconds);
}

int32_t YDynamicsCore::ClampedLookAhead() const
{
    return std::clamp(LookAheadDelay, 0, kMaxLookAhead);
}

void YDynamicsCore::PrepareChannels(int32_t channels, double rate)
{
    m_Rate = rate;
    m_SideChain.SetSampleRate(rate);
    channels = std::max(channels, 0);
    m_Channels.Grow(channels);
    m_Channels.Resize(channels);
    const int32_t rmsRoom = int32_t(std::ceil(m_RoomRms * rate)) + 1;
    const int32_t holdRoom = int32_t(std::ceil(m_RoomHold * rate)) + 2;
    for (int32_t c = 0; c < channels; ++c)
    {
        YDynamicsChannel& channel = m_Channels[c];
        channel.Reserve(rmsRoom, holdRoom);
        channel.Scratch.assign(size_t(kDynamicsChunk), 0.0f);
        m_SideChain.PrepareChannel(channel.SideChain);
        if (m_RoomLookAhead > 0)
        {
            // A line shortened from twice the room never needs more storage to change length.
            channel.LookAhead.SetLength(2 * m_RoomLookAhead + 1);
            channel.LookAhead.SetLength(0);
        }
        channel.ResetWithBands(m_SideChain);
    }
    KeepLevelTrace = KeepGainTrace = true;
}

void YDynamicsCore::PrepareChannelWithLookAhead(YDynamicsChannel& channel)
{
    PrepareChannel(channel);
    if (Neutral) return;
    channel.LookAhead.SetLength(ClampedLookAhead());
}

void YDynamicsCore::PrepareAllChannels()
{
    for (int32_t c = 0; c < m_Channels.GetCount(); ++c) PrepareChannelWithLookAhead(m_Channels[c]);
}

void YDynamicsCore::OnLinkChanged()
{
    if (m_Channels.GetCount() == 0) return;
    YDynamicsChannel& first = m_Channels[0];
    const bool fullyLinked = std::fabs(ChannelLink - 1.0) < 1e-10;
    for (int32_t c = 1; c < m_Channels.GetCount(); ++c)
    {
        if (fullyLinked)
            m_Channels[c].ResetWithBands(m_SideChain);
        else
        {
            m_Channels[c].Level = first.Level;
            m_Channels[c].ReleaseTime = first.ReleaseTime;
        }
    }
}

void YDynamicsCore::ClearTraces(YLevelDetectorState& state, int32_t n)
{
    DetectorChannels = 1;
    n = std::clamp(n, 0, kDynamicsChunk);
    if (KeepLevelTrace) state.LevelTrace.assign(size_t(n), 0.0f);
    if (KeepGainTrace) state.GainTrace.assign(size_t(n), 1.0f);
}

void YDynamicsCore::ProcessGain(const float* const* inputs, float* const* outputs, const float* const* sideChain,
                                int32_t n, int32_t channels, bool gainOnly)
{
    channels = std::min(channels, GetChannelCount());
    if (channels <= 0 || n <= 0) return;
    if (Neutral)
    {
        const float g = float(m_Dry + m_WetGain);
        for (int32_t c = 0; c < channels; ++c)
        {
            if (gainOnly)
                ippsSet_32f(g, outputs[c], n);
            else
            {
                if (inputs[c] != outputs[c]) ippsCopy_32f(inputs[c], outputs[c], n);
                ippsMulC_32f_I(g, outputs[c], n);
            }
        }
        m_LookAheadActive = false;
        ClearTraces(m_Channels[0], n);
        return;
    }
    constexpr int32_t kMaxChannels = 64;
    channels = std::min(channels, kMaxChannels);
    const float* in[kMaxChannels];
    float* out[kMaxChannels];
    const float* side[kMaxChannels];
    for (int32_t offset = 0; offset < n; offset += kDynamicsChunk)
    {
        const int32_t m = std::min(kDynamicsChunk, n - offset);
        for (int32_t c = 0; c < channels; ++c)
        {
            in[c] = inputs[c] + offset;
            out[c] = outputs[c] + offset;
            side[c] = sideChain && sideChain[c] ? sideChain[c] + offset : in[c];
        }
        ProcessChunk(in, out, side, m, channels, gainOnly);
    }
}

void YDynamicsCore::ProcessChunk(const float* const* inputs, float* const* outputs, const float* const* sideChain,
                                 int32_t n, int32_t channels, bool gainOnly)
{
    constexpr int32_t kMaxChannels = 64;
    const float* detection[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c) detection[c] = m_SecondaryInEffect ? sideChain[c] : inputs[c];

    if (m_SideChain.IsActive() || SideChainPlay)
        for (int32_t c = 0; c < channels; ++c)
        {
            YDynamicsChannel& channel = m_Channels[c];
            m_SideChain.Process(channel.SideChain, detection[c], channel.Scratch.data(), n, !SideChainPlay);
            detection[c] = channel.Scratch.data();
        }

    for (int32_t c = 0; c < channels; ++c)
    {
        YDynamicsChannel& channel = m_Channels[c];
        if (m_LookAheadActive)
        {
            // In place without a side-chain stage the detection signal would be overwritten by the
            // delayed audio: keep it in the scratch block first.
            if (detection[c] == outputs[c])
            {
                ippsCopy_32f(detection[c], channel.Scratch.data(), n);
                detection[c] = channel.Scratch.data();
            }
            if (!gainOnly) channel.LookAhead.Process(inputs[c], outputs[c], n);
        }
        else if (!gainOnly && inputs[c] != outputs[c])
            ippsCopy_32f(inputs[c], outputs[c], n);
    }

    ApplyGains(detection, outputs, n, channels, gainOnly);

    if (!gainOnly && m_SideChain.Enabled && SideChainPlay)
        for (int32_t c = 0; c < channels; ++c)
            if (detection[c] != outputs[c]) ippsCopy_32f(detection[c], outputs[c], n);
}

void YDynamicsCore::ApplyGains(const float* const* detection, float* const* outputs, int32_t n, int32_t channels,
                               bool gainOnly)
{
    alignas(32) float r[kDynamicsChunk];
    const double g2 = m_InputGain * m_InputGain;
    const double link = std::isfinite(ChannelLink) ? std::clamp(ChannelLink, 0.0, 1.0) : 1.0;
    auto apply = [&](int32_t c) {
        if (gainOnly)
            ippsCopy_32f(r, outputs[c], n);
        else
            ippsMul_32f_I(r, outputs[c], n);
    };
    if (std::fabs(link - 1.0) < 1e-10 && channels > 1)
    {
        const float scale = float(g2 / channels);
        Square(r, detection[0], scale, n);
        for (int32_t c = 1; c < channels; ++c) AddSquare(r, detection[c], scale, n);
        ComputeGain(m_Channels[0], r, n);
        for (int32_t c = 0; c < channels; ++c) apply(c);
        DetectorChannels = 1;
        return;
    }
    const bool independent = channels == 1 || std::fabs(link) < 1e-10;
    const float own = float((1.0 - link + link / channels) * g2);
    const float other = float(link / channels * g2);
    for (int32_t i = 0; i < channels; ++i)
    {
        Square(r, detection[i], independent ? float(g2) : own, n);
        if (!independent)
            for (int32_t j = 0; j < channels; ++j)
                if (j != i) AddSquare(r, detection[j], other, n);
        ComputeGain(m_Channels[i], r, n);
        apply(i);
    }
    DetectorChannels = channels;
}

void YDynamicsCore::ProcessSilence(int32_t n, int32_t channels)
{
    if (Neutral) return;
    channels = std::min(channels, GetChannelCount());
    if (channels <= 0) return;
    if (m_SideChain.IsActive())
        for (int32_t c = 0; c < channels; ++c)
        {
            YSideChainChannelState& s = m_Channels[c].SideChain;
            if (m_SideChain.PsychoAcoustic) s.Prefilter.Clear();
            if (m_SideChain.ITU1770) s.KWeighting.Clear();
            if (m_SideChain.IsLowPassActive()) s.LowPass = YBiquadState{};
            if (m_SideChain.IsHighPassActive()) s.HighPass = YBiquadState{};
            if (m_SideChain.ThreePhase) s.PhaseNetwork.Clear();
        }
    if (std::fabs(ChannelLink - 1.0) < 1e-10)
    {
        DetectorChannels = 1;
        ProcessSilentChannel(m_Channels[0], n);
        return;
    }
    DetectorChannels = channels;
    for (int32_t c = 0; c < channels; ++c) ProcessSilentChannel(m_Channels[c], n);
}

bool YDynamicsCore::IsIdle(int32_t channels)
{
    channels = std::min(channels, GetChannelCount());
    if (Neutral || channels <= 0) return true;
    bool idle = true;
    for (int32_t c = 0; c < channels; ++c)
    {
        YDynamicsChannel& channel = m_Channels[c];
        // A reset state has no last level yet (-1): any level counts as a move.
        const double last = channel.LowestLevel < 0.0 ? std::numeric_limits<double>::infinity() : channel.LowestLevel;
        if (std::fabs(channel.Level - last) > kIdleStep || std::isinf(last))
        {
            channel.LowestLevel = channel.Level;
            if (channel.Level >= kIdleLevel) idle = false;
        }
    }
    return idle;
}
