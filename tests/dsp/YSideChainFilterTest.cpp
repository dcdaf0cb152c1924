// The side-chain filter: band limits, prefilter at low rates, the stage chain, the phase-network
// envelope, K-weighting against the published coefficients of ITU-R BS.1770 (scipy's freqz as the
// outside measure) and the stored keys.
#include "dsp/YSideChainFilter.h"

#include "PythonOracle.h"
#include "StoreContexts.h"
#include "io/YDataTreeNode.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

namespace side_chain_filter_test
{
namespace
{
constexpr double kPi = 3.141592653589793;

double MagnitudeDb(const YBiquadDesign& d, double f, double rate)
{
    const double w = 2.0 * kPi * f / rate;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((d.b0 + d.b1 * z1 + d.b2 * z2) / (1.0 - d.a1n * z1 - d.a2n * z2)));
}

std::vector<float> Sine(double f, double rate, int32_t n, double amplitude = 1.0)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[size_t(i)] = float(amplitude * std::sin(2.0 * kPi * f * i / rate));
    return x;
}
}  // namespace

TEST(YSideChainFilter, BandLimitsTurnOnOnlyInsideTheBand)
{
    struct Case
    {
        double maxF, minF, rate;
        bool lowPass, highPass;
    } cases[] = {
        {20000.5, 20.0, 44100.0, false, false},  // within 1 Hz of the defaults
        {19000.0, 20.0, 44100.0, true, false},
        {30000.0, 20.0, 44100.0, false, false},  // above 0.499 x rate
        {20000.0, 100.0, 44100.0, false, true},
        {20000.0, 30000.0, 44100.0, false, false},
    };
    for (const Case& c : cases)
    {
        YSideChainFilter f;
        f.Enabled = true;
        f.MaxFrequency = c.maxF;
        f.MinFrequency = c.minF;
        f.SetSampleRate(c.rate);
        EXPECT_EQ(f.IsLowPassActive(), c.lowPass) << c.maxF;
        EXPECT_EQ(f.IsHighPassActive(), c.highPass) << c.minF;
        f.Enabled = false;
        f.UpdateBandLimits(c.rate);
        EXPECT_FALSE(f.IsLowPassActive() || f.IsHighPassActive());
    }
}

TEST(YSideChainFilter, HighShelfSectionPassesAboveHalfTheRate)
{
    YSideChainFilter f;
    f.SetSampleRate(44100.0);
    EXPECT_NE(f.Prefilter(3).b0, 1.0);
    f.SetSampleRate(8000.0);  // 6396.5 Hz lies above 4000 Hz
    const YBiquadDesign& s = f.Prefilter(3);
    EXPECT_EQ(s.b0, 1.0);
    EXPECT_EQ(s.b1, 0.0);
    EXPECT_EQ(s.b2, 0.0);
    EXPECT_EQ(s.a1n, 0.0);
    EXPECT_EQ(s.a2n, 0.0);
    EXPECT_NE(f.Prefilter(2).b0, 1.0);
}

TEST(YSideChainFilter, StagesOffCopyExactlyAndTheGainScales)
{
    YSideChainFilter f;
    f.SetSampleRate(48000.0);
    EXPECT_TRUE(f.IsActive());  // gain 1 counts
    YSideChainChannelState state;
    f.PrepareChannel(state);
    const std::vector<float> in = Sine(997.0, 48000.0, 700);
    std::vector<float> out(in.size(), -1.0f);
    f.Process(state, in.data(), out.data(), 700, true);
    EXPECT_EQ(out, in);
    f.Gain = 0.5;
    f.Process(state, in.data(), out.data(), 700, true);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i] * 0.5f);
    f.Gain = 0.0;
    EXPECT_FALSE(f.IsActive());
    f.ThreePhase = true;
    EXPECT_TRUE(f.IsActive());
}

TEST(YSideChainFilter, PhaseNetworkEnvelopeIsNearlyFlat)
{
    YSideChainFilter f;
    f.ThreePhase = true;
    f.SetSampleRate(44100.0);
    YSideChainChannelState state;
    f.PrepareChannel(state);
    for (double hz : {100.0, 1000.0, 8000.0})
    {
        const int32_t n = 44100;
        const std::vector<float> in = Sine(hz, 44100.0, n, 0.5);
        std::vector<float> out(static_cast<size_t>(n));
        f.ResetChannel(state);
        f.Process(state, in.data(), out.data(), n, true);
        float lo = 1e9f, hi = 0.0f;
        for (int32_t i = n / 2; i < n; ++i) lo = std::min(lo, out[size_t(i)]), hi = std::max(hi, out[size_t(i)]);
        // 0.854 .. 0.924 for exact quadrature; the network's chains are up to 1.5 degrees off it,
        // which widens the range by under 0.01.
        EXPECT_GE(lo, (0.854f - 0.01f) * 0.5f) << hz;
        EXPECT_LE(hi, (0.924f + 0.01f) * 0.5f) << hz;
        EXPECT_LT(hi - lo, 0.1f * 0.5f) << hz;
        // Not allowed: the network is skipped.
        f.Process(state, in.data(), out.data(), n, false);
        EXPECT_EQ(out, in);
    }
}

TEST(YSideChainFilter, KWeightingMatchesThePublishedFilter)
{
    // The two stages of ITU-R BS.1770 as published for 48 kHz.
    const char* script = R"(
import sys
import numpy as np
from scipy.signal import freqz
b1 = [1.53512485958697, -2.69169618940638, 1.19839281085285]
a1 = [1.0, -1.69065929318241, 0.73248077421585]
b2 = [1.0, -2.0, 1.0]
a2 = [1.0, -1.99004745483398, 0.99007225036621]
f = np.array([float(v) for v in sys.stdin.read().split()])
w = 2 * np.pi * f / 48000.0
_, h1 = freqz(b1, a1, worN=w)
_, h2 = freqz(b2, a2, worN=w)
print(' '.join(repr(float(x)) for x in 20 * np.log10(np.abs(h1 * h2))))
)";
    const std::vector<double> freqs = {20.0, 40.0, 100.0, 500.0, 1000.0, 1500.0, 3000.0, 8000.0, 16000.0};
    std::ostringstream input;
    for (double f : freqs) input << f << ' ';
    const PythonResult r = RunPython(script, input.str());
    ASSERT_EQ(r.status, 0) << "python3 with numpy and scipy (scripts/install-deps) is needed";
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), 1u);
    YSideChainFilter filter;
    filter.SetSampleRate(48000.0);
    double worst = 0.0;
    for (size_t k = 0; k < freqs.size(); ++k)
    {
        const double ours = MagnitudeDb(filter.KWeighting(0), freqs[k], 48000.0) +
                            MagnitudeDb(filter.KWeighting(1), freqs[k], 48000.0);
        worst = std::max(worst, std::fabs(ours - rows[0][k]));
        EXPECT_NEAR(ours, rows[0][k], 0.1) << freqs[k] << " Hz";
    }
    RecordProperty("KWeightingWorstDifferenceDb", std::to_string(worst));
    std::printf("K-weighting: largest difference from the published filter %.4f dB\n", worst);
}

TEST(YSideChainFilter, StoredKeys)
{
    YSideChainFilter f;
    f.Initialize();
    YDataTreeNode empty(YString("Dyn"));
    f.Store(Writing(empty), true);
    EXPECT_EQ(empty.m_Attributes.m_First, nullptr);
    EXPECT_EQ(empty.m_SubItems.m_First, nullptr);

    f.Enabled = true;
    f.MaxFrequency = 8000.0;
    f.EqEnabled = true;
    f.Equaliser().Bands()[1].Enabled = 1;
    YDataTreeNode node(YString("Dyn"));
    f.Store(Writing(node), true);
    const std::string xml = SavedXML(node);
    EXPECT_NE(xml.find("SideChainMaxF"), std::string::npos);
    EXPECT_NE(xml.find("<SideChainEq"), std::string::npos);
    YDataTreeNode noLimits(YString("Dyn"));
    f.Store(Writing(noLimits), false);
    EXPECT_EQ(SavedXML(noLimits).find("SideChainMaxF"), std::string::npos);

    YSideChainFilter back;
    back.Initialize();
    back.Store(Reading(node), true);
    EXPECT_TRUE(back.Enabled);
    EXPECT_EQ(back.MaxFrequency, 8000.0);
    EXPECT_TRUE(back.Equaliser().Bands()[1].Enabled);
    YDataTreeNode none(YString("Dyn"));
    back.Store(Reading(none), true);
    EXPECT_FALSE(back.Enabled);
    EXPECT_EQ(back.MaxFrequency, 20000.0);
    EXPECT_FALSE(back.EqEnabled);
}

TEST(YSideChainFilter, EqualiserStageRunsTheSideChainBands)
{
    YSideChainFilter f;
    f.Initialize();
    f.EqEnabled = true;
    f.SetSampleRate(48000.0);
    YEqShapeData& band = f.Equaliser().Bands()[3];
    band.Y = 12.0;  // a peak of 12 dB at about 1036 Hz
    f.Equaliser().NeedsUpdate = true;
    YSideChainChannelState state;
    f.PrepareChannel(state);
    const double hz = std::pow(10.0, band.X);
    const int32_t n = 48000;
    const std::vector<float> in = Sine(hz, 48000.0, n, 0.1);
    std::vector<float> out(static_cast<size_t>(n));
    f.Process(state, in.data(), out.data(), n, true);
    float peak = 0.0f;
    for (int32_t i = n / 2; i < n; ++i) peak = std::max(peak, std::fabs(out[size_t(i)]));
    EXPECT_NEAR(20.0 * std::log10(peak / 0.1), 12.0, 0.05);
}
}  // namespace side_chain_filter_test
