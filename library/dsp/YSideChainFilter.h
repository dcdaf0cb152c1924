// The settings and filters that shape the detector signal of a dynamics processor before its
// level is measured: band limits (a high-pass and a low-pass), a psycho-acoustic prefilter, the
// K-weighting of ITU-R BS.1770, a six-band side-chain equaliser, a 90-degree phase network whose
// envelope evens out the level of low notes ("three-phase filtering") and a gain. Stages that are
// off cost nothing; Process runs the ones that are on, in a fixed order.
//
// Threads: settings, Store and SetSampleRate run on the thread that configures the owner, which
// serialises them with processing. Process and ResetChannel run on the audio thread and allocate
// nothing (the per-channel equaliser memory is made by PrepareChannel).
#pragma once

#include "dsp/YDspStorage.h"
#include "dsp/YEqGraphModel.h"

#include <cstdint>
#include <memory>

// The memories of one channel's side-chain stages.
struct YSideChainChannelState
{
    YBiquadState LowPass;
    YBiquadState HighPass;
    std::unique_ptr<YEqChannelState> Equaliser;  // made by YSideChainFilter::PrepareChannel
    YCascadeStateT<4> Prefilter;
    YCascadeStateT<2> KWeighting;
    YCascadeStateT<8> PhaseNetwork;
};

class YSideChainFilter
{
public:
    static constexpr int32_t kEqualiserBands = 6;

    // Defaults, an equaliser without bands and rate 0; Initialize gives it its bands.
    YSideChainFilter();
    ~YSideChainFilter();
    YSideChainFilter(const YSideChainFilter&) = delete;
    YSideChainFilter& operator=(const YSideChainFilter&) = delete;

    void SetDefaults();
    // Defaults, then the six-band equaliser with its band parameters (registered without owner,
    // hidden) and its bands; rate 0.
    void Initialize();
    // Every key written only when it differs from its default; the band limits only when
    // withBandLimits; the equaliser under "SideChainEq" only while it is enabled.
    void Store(const YStoreContext& context, bool withBandLimits);
    // Designs every stage for the rate (nothing below 1 Hz).
    void SetSampleRate(double rate);
    // Redesigns the band limits only (after a change of the limits or their qualities).
    void UpdateBandLimits(double rate);
    void UpdateEq() { m_Equaliser.UpdateResponse(); }
    bool IsActive() const;
    // Set-up: gives the channel its equaliser memory. Audio thread: never.
    void PrepareChannel(YSideChainChannelState& state) const;
    // Audio thread: zeroes every memory of the channel.
    void ResetChannel(YSideChainChannelState& state) const;
    // Audio thread: the stages that are on, source to destination (which may be the source).
    void Process(YSideChainChannelState& state, const float* source, float* destination, int32_t n,
                 bool phaseNetworkAllowed);

    YEqGraphModel& Equaliser() { return m_Equaliser; }
    const YBiquadDesign& Prefilter(int32_t i) const { return m_Prefilter.sections[i]; }
    const YBiquadDesign& KWeighting(int32_t i) const { return m_KWeighting.sections[i]; }
    bool IsLowPassActive() const { return m_LowPassActive; }
    bool IsHighPassActive() const { return m_HighPassActive; }
    double GetSampleRate() const { return m_SampleRate; }

    bool Enabled = false;
    double MinFrequency = 20.0;
    double MaxFrequency = 20000.0;
    double Resonance = 0.7071067811865476;
    double MaxQ = 0.5;
    double Gain = 1.0;
    bool PsychoAcoustic = false;
    bool ITU1770 = false;
    bool ThreePhase = false;
    bool EqEnabled = false;

private:
    void PhaseEnvelope(YSideChainChannelState& state, float* signal, int32_t n);

    YEqGraphModel m_Equaliser;
    double m_SampleRate = 0.0;
    YBiquadDesign m_LowPass;
    YBiquadDesign m_HighPass;
    bool m_LowPassActive = false;
    bool m_HighPassActive = false;
    YFilterCascadeT<4> m_Prefilter;
    YFilterCascadeT<2> m_KWeighting;
    YFilterCascade8 m_PhaseNetwork;
};
