// The multichannel dynamics processor: picks the detection source (main or side-chain input),
// runs it through the side-chain filter, delays the audio by a look-ahead, combines the channels'
// detection signals by the channel link, computes one gain per sample and channel with the gain
// stage and applies it (or hands it out). It also stores its settings, lets detectors decay in
// silence and tells whether a release is still running.
//
// Life cycle: SetDefaults; SetRoom and PrepareChannels on a new rate or channel count; after every
// parameter change a scratch YLevelDetector filled by the owner goes through Update, then
// PrepareAllChannels; per block ProcessGain, or ProcessSilence for silent input.
//
// Threads: everything but the block calls runs where the owner applies parameters and state,
// serialised with processing. ProcessGain, ProcessSilence and IsIdle run on the audio thread and
// allocate nothing; neither does PrepareAllChannels while the look-ahead, RMS length and peak hold
// stay within the room given to SetRoom.
#pragma once

#include "dsp/YBandStateArray.h"
#include "dsp/YDelayBuffer.h"
#include "dsp/YDynamicsGainStage.h"
#include "dsp/YSideChainFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

// One channel: its detector state, side-chain memories, a scratch block and the look-ahead line.
class YDynamicsChannel : public YLevelDetectorState
{
public:
    // Reset, side-chain memories zeroed, look-ahead line emptied.
    void ResetWithBands(const YSideChainFilter& filter);

    YSideChainChannelState SideChain;
    std::vector<float> Scratch;  // kDynamicsChunk samples
    YDelayBuffer LookAhead;
};

class YDynamicsCore : public YDynamicsGainStage
{
public:
    // The longest look-ahead accepted, in samples.
    static constexpr int32_t kMaxLookAhead = 1 << 20;

    YDynamicsCore();
    ~YDynamicsCore() override;

    // The side-chain filter to its initial state with its six-band equaliser.
    void SetDefaults();
    // "LinkChannels", "SideChainPlay", "SideChainSecondaryChannel", "LookAheadDelay" (kept when
    // absent), "TrueRMS", "SuperFastAttack", then the side-chain filter's keys.
    void Store(const YStoreContext& context, bool withBandLimits);
    // Applies the settings (a scratch copy) and the side-chain band limits.
    void Update(YLevelDetector& settings);
    // The largest look-ahead (samples), RMS length and peak hold (seconds) that later preparations
    // must handle without allocating. Before PrepareChannels.
    void SetRoom(int32_t lookAheadSamples, double rmsSeconds, double holdSeconds);
    // Set-up for a rate and a channel count: side-chain design, channel records with their room,
    // every record reset; traces kept.
    void PrepareChannels(int32_t channels, double rate);
    void PrepareChannelWithLookAhead(YDynamicsChannel& channel);
    void PrepareAllChannels();
    // When the link moves to or away from exactly 1.
    void OnLinkChanged();

    // Audio thread: one block. sideChain may be null when no secondary input is used.
    void ProcessGain(const float* const* inputs, float* const* outputs, const float* const* sideChain, int32_t n,
                     int32_t channels, bool gainOnly);
    void ProcessSilence(int32_t n, int32_t channels);
    void ClearTraces(YLevelDetectorState& state, int32_t n);
    // True once no channel's level is still falling (or rising) above 1e-5.
    bool IsIdle(int32_t channels);

    int32_t GetChannelCount() const { return m_Channels.GetCount(); }
    YDynamicsChannel& Channel(int32_t i) { return m_Channels[i]; }
    YSideChainFilter& SideChain() { return m_SideChain; }
    bool IsLookAheadActive() const { return m_LookAheadActive; }

    bool Neutral = false;
    double ChannelLink = 1.0;
    int32_t LookAheadDelay = 0;
    bool TrueRMS = true;
    bool SuperFastAttack = false;
    bool SideChainPlay = false;
    bool SideChainSecondary = false;

private:
    void ProcessChunk(const float* const* inputs, float* const* outputs, const float* const* sideChain, int32_t n,
                      int32_t channels, bool gainOnly);
    void ApplyGains(const float* const* detection, float* const* outputs, int32_t n, int32_t channels, bool gainOnly);
    int32_t ClampedLookAhead() const;

    YSideChainFilter m_SideChain;
    bool m_SecondaryInEffect = false;
    bool m_LookAheadActive = false;
    double m_LastLink = 1.0;
    int32_t m_RoomLookAhead = 0;
    double m_RoomRms = 1.0;
    double m_RoomHold = 1.0;
    double m_Rate = 0.0;
    YBandStateArrayT<YDynamicsChannel> m_Channels;
};
