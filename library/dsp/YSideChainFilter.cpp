#include "dsp/YSideChainFilter.h"

#include "core/YString.h"
#include "dsp/YQuadratureNetwork.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kChunk = 256;
constexpr double kBandLimitShare = 0.499;  // a band limit above this share of the rate is off

// The psycho-acoustic prefilter: type, log10 of the frequency, gain (dB) and quality per section.
struct PrefilterRow
{
    int32_t type;
    double logFrequency;
    double gain;
    double q;
};
constexpr PrefilterRow kPrefilter[4] = {
    {YBiquadDesign::kHighPass, 1.973123, 0.0, 0.273167},
    {YBiquadDesign::kLowShelf, 1.347759, -17.494531, 0.457839},
    {YBiquadDesign::kPeak, 3.137128, -3.0, 2.248291},
    {YBiquadDesign::kHighShelf, 3.805944, 13.152, 0.41},
};
// The K-weighting's high-pass numerator scale that brings its pass band to unity.
constexpr double kKWeightingScale = 1.0049859725991726;

void PassThrough(YBiquadDesign& section)
{
    section.b0 = 1.0;
    section.b1 = section.b2 = section.a1n = section.a2n = 0.0;
    section.Changed = 1;
}
}  // namespace

YSideChainFilter::YSideChainFilter()
{
    SetDefaults();
}

YSideChainFilter::~YSideChainFilter()
{
    m_PhaseNetwork.FreePairTables();
    m_KWeighting.FreePairTables();
    m_Prefilter.FreePairTables();
}

void YSideChainFilter::SetDefaults()
{
    Enabled = false;
    MinFrequency = 20.0;
    MaxFrequency = 20000.0;
    Resonance = 0.7071067811865476;
    MaxQ = 0.5;
    Gain = 1.0;
    PsychoAcoustic = ITU1770 = ThreePhase = EqEnabled = false;
}

void YSideChainFilter::Initialize()
{
    SetDefaults();
    if (m_Equaliser.GetParameterBlockCount() == 0)
    {
        m_Equaliser.SetBandCount(kEqualiserBands);
        m_Equaliser.RegisterBandParameters(YString());
    }
    m_Equaliser.UpdateBands(false);
    m_SampleRate = 0.0;
}

void YSideChainFilter::Store(const YStoreContext& context, bool withBandLimits)
{
    using namespace YStoreAttributes;
    Bool(context, "EnabledSideChain", Enabled, false, Enabled);
    if (withBandLimits)
    {
        Double(context, "SideChainMinF", MinFrequency, 20.0);
        Double(context, "SideChainMaxF", MaxFrequency, 20000.0);
        Double(context, "SideChainResonance", Resonance, 0.7071067811865476);
        Double(context, "SideChainMaxQ", MaxQ, 0.5);
        Double(context, "SideChainGain", Gain, 1.0);
    }
    Bool(context, "DynamicsPsychoAcousticPrefiltering", PsychoAcoustic, false, PsychoAcoustic);
    Bool(context, "DynamicsPsychoAcousticPrefilteringITU1770", ITU1770, false, ITU1770);
    Bool(context, "ThreePhaseFiltering", ThreePhase, false, ThreePhase);
    Bool(context, "SideChainEqEnabled", EqEnabled, false, EqEnabled);
    if (EqEnabled)
    {
        if (m_Equaliser.GetBandCount() == 0) Initialize();
        m_Equaliser.Store(context.On(context.m_Node->GetOrAddSubItem(YString("SideChainEq"))));
    }
}

void YSideChainFilter::SetSampleRate(double rate)
{
    m_SampleRate = rate;
    if (rate < 1.0) return;
    for (int32_t i = 0; i < 4; ++i)
    {
        const PrefilterRow& row = kPrefilter[i];
        const double f = std::pow(10.0, row.logFrequency);
        if (f > 0.5 * rate)
            PassThrough(m_Prefilter.sections[i]);
        else
            m_Prefilter.sections[i].SetFilter(row.type, row.gain, f, rate, row.q);
    }
    m_Prefilter.count = 4;
    m_KWeighting.sections[0].SetFilter(YBiquadDesign::kHighShelf, 4.0, 1501.5, rate, 0.7072);
    YBiquadDesign& highPass = m_KWeighting.sections[1];
    highPass.SetFilter(YBiquadDesign::kHighPass, 0.0, 38.05, rate, 0.5);
    highPass.b0 *= kKWeightingScale;
    highPass.b1 *= kKWeightingScale;
    highPass.b2 *= kKWeightingScale;
    m_KWeighting.count = 2;
    YQuadratureNetwork::Design(m_PhaseNetwork, 0);
    if (m_Equaliser.GetBandCount() > 0)
    {
        m_Equaliser.SetSampleRate(1, rate);
        m_Equaliser.UpdateResponse();
        m_Equaliser.UpdateFilters();
    }
    UpdateBandLimits(rate);
}

void YSideChainFilter::UpdateBandLimits(double rate)
{
    m_SampleRate = rate;
    m_LowPassActive = m_HighPassActive = false;
    if (!Enabled) return;
    if (std::fabs(MaxFrequency - 20000.0) >= 1.0)
    {
        m_LowPassActive = MaxFrequency <= kBandLimitShare * rate;
        if (m_LowPassActive) m_LowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, MaxFrequency, rate, Resonance);
    }
    if (std::fabs(20.0 - MinFrequency) >= 1.0)
    {
        m_HighPassActive = MinFrequency <= kBandLimitShare * rate && MinFrequency > 0.0;
        if (m_HighPassActive) m_HighPass.SetFilter(YBiquadDesign::kHighPass, 0.0, MinFrequency, rate, MaxQ);
    }
}

bool YSideChainFilter::IsActive() const
{
    return PsychoAcoustic || ITU1770 || ThreePhase || m_LowPassActive || m_HighPassActive || EqEnabled ||
           std::fabs(Gain) >= 1e-10;
}

void YSideChainFilter::PrepareChannel(YSideChainChannelState& state) const
{
    if (!state.Equaliser) state.Equaliser = std::make_unique<YEqChannelState>();
}

void YSideChainFilter::ResetChannel(YSideChainChannelState& state) const
{
    state.LowPass = YBiquadState{};
    state.HighPass = YBiquadState{};
    if (state.Equaliser) state.Equaliser->Clear();
    state.Prefilter.Clear();
    state.KWeighting.Clear();
    state.PhaseNetwork.Clear();
}

void YSideChainFilter::Process(YSideChainChannelState& state, const float* source, float* destination, int32_t n,
                               bool phaseNetworkAllowed)
{
    using namespace YSimdKernelTable;
    if (n <= 0) return;
    const float* current = source;
    bool written = false;
    auto advance = [&] {
        current = destination;
        written = true;
    };
    if (PsychoAcoustic)
    {
        VecBiquadCascade(m_Prefilter.sections, state.Prefilter.sections, m_Prefilter.count, current, destination, n,
                         true);
        advance();
    }
    if (ITU1770)
    {
        VecBiquadCascade(m_KWeighting.sections, state.KWeighting.sections, m_KWeighting.count, current, destination,
                         n, true);
        advance();
    }
    if (m_LowPassActive)
    {
        VecBiquadFilter(&m_LowPass, &state.LowPass, current, destination, n);
        advance();
    }
    if (m_HighPassActive)
    {
        VecBiquadFilter(&m_HighPass, &state.HighPass, current, destination, n);
        advance();
    }
    if (EqEnabled && state.Equaliser && m_Equaliser.GetBandCount() > 0)
    {
        if (m_Equaliser.NeedsUpdate) m_Equaliser.UpdateFilters();
        m_Equaliser.Process(0, *state.Equaliser, current, destination, n);
        advance();
    }
    if (ThreePhase && phaseNetworkAllowed)
    {
        if (!written) ippsCopy_32f(source, destination, n);
        PhaseEnvelope(state, destination, n);
        advance();
    }
    if (std::fabs(Gain - 1.0) >= 1e-10)
    {
        if (written)
            ippsMulC_32f_I(float(Gain), destination, n);
        else
        {
            ippsCopy_32f(source, destination, n);
            ippsMulC_32f_I(float(Gain), destination, n);
        }
    }
    else if (!written && source != destination)
        ippsCopy_32f(source, destination, n);
}

void YSideChainFilter::PhaseEnvelope(YSideChainChannelState& state, float* signal, int32_t n)
{
    using YSimdKernelTable::VecBiquadFilter;
    alignas(32) float u[kChunk];
    alignas(32) float t[kChunk];
    for (int32_t offset = 0; offset < n; offset += kChunk)
    {
        const int32_t m = std::min(kChunk, n - offset);
        float* x = signal + offset;
        VecBiquadFilter(&m_PhaseNetwork.sections[0], &state.PhaseNetwork.sections[0], x, u, m);
        VecBiquadFilter(&m_PhaseNetwork.sections[1], &state.PhaseNetwork.sections[1], x, t, m);
        for (int32_t s = 2; s < 8; s += 2)
        {
            VecBiquadFilter(&m_PhaseNetwork.sections[s], &state.PhaseNetwork.sections[s], u, u, m);
            VecBiquadFilter(&m_PhaseNetwork.sections[s + 1], &state.PhaseNetwork.sections[s + 1], t, t, m);
        }
        // 0.35355339 (|u| + |t| + |u + t| / sqrt 2 + |u - t| / sqrt 2), in this order in floats.
        const float r = 0.70710677f;
        for (int32_t i = 0; i < m; ++i)
        {
            float d = std::fabs(r * u[i] + r * t[i]);
            d += std::fabs(r * u[i] - r * t[i]);
            d += std::fabs(u[i]);
            d += std::fabs(t[i]);
            x[i] = d * 0.35355339f;
        }
    }
}
