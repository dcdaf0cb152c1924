// Transfer curves, the gain stage and the multichannel dynamics processor: linking, look-ahead,
// a steady compressed sine measured by an independent Python computation, idling after release,
// no allocation while detector times and the look-ahead are automated, stored keys, hostile trees.
#include "dsp/YDynamicsCore.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YTransferCurve.h"

#include "PythonOracle.h"
#include "StoreContexts.h"
#include "io/YDataTreeNode.h"
#include "support/AllocationCounter.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace dynamics_core_test
{
namespace
{
constexpr double kPi = 3.141592653589793;

double Level(double db) { return std::pow(10.0, db / 20.0); }

struct Point
{
    double x, y;
};

std::vector<Point> Points(const YEnvelope& e)
{
    std::vector<Point> p;
    for (int32_t i = 0; i < e.GetPointCount(); ++i) p.push_back({e.GetPoint(i).m_X, e.GetPoint(i).m_Y});
    return p;
}

void ExpectPoints(const YEnvelope& e, const std::vector<Point>& expected, const char* what)
{
    const std::vector<Point> got = Points(e);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-6 + 1e-6 * expected[i].x) << what << " point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-6 + 1e-6 * expected[i].y) << what << " point " << i;
    }
}

// Detector settings with instant attack and release in peak mode.
void InstantSettings(YLevelDetector& s, double rate)
{
    s.SetDefaults();
    s.SampleRate = rate;
    s.Attack = 0.0;
    s.Release = 0.0;
    s.ReleaseMode = YLevelDetectorModes::kSlow;
    s.CurveDomain = 0;
}
}  // namespace

TEST(YTransferCurve, BuildsTheSegmentCurves)
{
    {
        YEnvelope e;
        EXPECT_EQ(YTransferCurve::Build(nullptr, 0, nullptr, e, 0.0, false), 1.7e308);
        ExpectPoints(e, {{0, 0}, {1, 1}}, "no segments");
    }
    {
        YEnvelope e;
        const YTransferSegment s{0.5, 4.0, 0.0, 96.0, true};
        EXPECT_EQ(YTransferCurve::Build(&s, 1, nullptr, e, 0.0, false), 0.5);
        ExpectPoints(e, {{0, 0}, {0.5, 0.5}, {1, Level(-6.0206 + 6.0206 / 4.0)}}, "ratio 4");
        EXPECT_NEAR(e.GetPoint(2).m_Y, 0.5946, 1e-4);
    }
    {
        YEnvelope e;
        const YTransferSegment s{0.25, 20.0, 0.0, 96.0, true};
        YTransferCurve::Build(&s, 1, nullptr, e, 0.0, false);
        ExpectPoints(e, {{0, 0}, {0.25, 0.25}, {1, 0.25}}, "limit");
    }
    {
        YEnvelope e;
        const YTransferSegment s{0.01, 2.0, 0.0, 96.0, false};
        YTransferCurve::Build(&s, 1, nullptr, e, 0.0, false);
        ExpectPoints(e, {{0, 0}, {Level(-90.0), 0}, {0.01, 0.01}, {1, 1}}, "expander");
    }
    {
        YEnvelope e;
        const YTransferGate g{0.01, 0.0, 24.0, 0.0};
        YTransferCurve::Build(nullptr, 0, &g, e, 0.0, false);
        ExpectPoints(e, {{0, 0}, {Level(-64.0), 0}, {0.01, 0.01}, {1, 1}}, "gate");
    }
    {
        YEnvelope e;
        const YTransferSegment s{0.5, 4.0, 0.0, 96.0, true};
        YTransferCurve::Build(&s, 1, nullptr, e, 0.0, true);
        ASSERT_EQ(e.GetPointCount(), 4);
        EXPECT_NEAR(e.GetPoint(3).m_X, 1584.893192461113, 1e-9);
        EXPECT_NEAR(20.0 * std::log10(e.GetPoint(3).m_Y), -4.515 + 64.0 / 4.0, 1e-3);
    }
}

TEST(YDynamicsGainStage, MakeUpInvertAndDomains)
{
    auto stage = [](double makeUp, double mix, bool invert, int32_t domain, double curveAtOne) {
        auto core = std::make_unique<YDynamicsGainStage>();
        YLevelDetector s;
        InstantSettings(s, 48000.0);
        s.AutoMakeUp = makeUp;
        s.Mix = mix;
        s.Invert = invert;
        s.CurveDomain = domain;
        s.TransferCurve.AppendPoint(0.0, 0.0);
        s.TransferCurve.AppendPoint(1.0, curveAtOne);
        core->UpdateDetector(s);
        return core;
    };
    EXPECT_NEAR(stage(1.0, 1.0, false, 1, 0.5)->GetOutputGain(), 2.0, 1e-12);
    EXPECT_NEAR(stage(0.5, 1.0, false, 1, 0.5)->GetOutputGain(), 1.5, 1e-12);
    EXPECT_EQ(stage(1e-8, 1.0, false, 1, 0.5)->GetOutputGain(), 1.0);
    EXPECT_EQ(stage(0.0, 1.0, true, 1, 1.0)->GetWetGain(), -1.0);
    auto half = stage(0.0, 0.5, true, 1, 1.0);
    EXPECT_EQ(half->GetWetGain(), -0.5);
    EXPECT_EQ(half->GetDry(), 0.5);

    // A straight curve through (0, 0) and (1, 1) gives gain 1 in every domain.
    for (int32_t domain : {0, 1, 2})
    {
        auto core = stage(0.0, 1.0, false, domain, 1.0);
        YLevelDetectorState state;
        core->PrepareChannel(state);
        std::vector<float> v = {0.01f, 0.25f, 0.81f, 0.5f};
        core->ComputeGain(state, v.data(), 4);
        for (float g : v) EXPECT_NEAR(g, 1.0f, 1e-4f) << domain;
        EXPECT_NEAR(core->GainAtLevel(0.3), 1.0, 1e-9) << domain;
    }
    // The logarithmic transform moves a point at 0 to ln 1e-30; an empty second curve copies the first.
    YDynamicsGainStage core;
    YLevelDetector s;
    InstantSettings(s, 48000.0);
    s.CurveDomain = 2;
    s.SecondCurve = true;
    s.TransferCurve.AppendPoint(0.0, 0.0);
    s.TransferCurve.AppendPoint(1.0, 1.0);
    core.UpdateDetector(s);
    EXPECT_NEAR(s.TransferCurve.GetPoint(0).m_X, -69.0775527898, 1e-9);
    ASSERT_EQ(s.SecondTransferCurve.GetPointCount(), 2);
    EXPECT_EQ(s.SecondTransferCurve.GetPoint(0).m_X, s.TransferCurve.GetPoint(0).m_X);
}

namespace
{
// A stereo processor at 48 kHz whose gain is 1 / level (curve through (0, 1) and (1, 1), linear
// domain), so that the gain shows the detected power: r = 1 / g^2.
struct InverseLevelProcessor
{
    explicit InverseLevelProcessor(double link)
    {
        core.SetDefaults();
        core.ChannelLink = link;
        core.PrepareChannels(2, 48000.0);
        YLevelDetector s;
        InstantSettings(s, 48000.0);
        s.TransferCurve.AppendPoint(0.0, 1.0);
        s.TransferCurve.AppendPoint(1.0, 1.0);
        core.SideChain().Gain = 1.0;
        core.Update(s);
        core.PrepareAllChannels();
    }
    YDynamicsCore core;
};
}  // namespace

TEST(YDynamicsCore, LinkWeightsTheChannelsPower)
{
    struct Case
    {
        double link, power0, power1;
    } cases[] = {
        {1.0, (0.36 + 0.04) / 2, (0.36 + 0.04) / 2},
        {0.5, 0.75 * 0.36 + 0.25 * 0.04, 0.75 * 0.04 + 0.25 * 0.36},
        {0.0, 0.36, 0.04},
    };
    for (const Case& c : cases)
    {
        InverseLevelProcessor p(c.link);
        const int32_t n = 64;
        std::vector<float> in0(n, 0.6f), in1(n, -0.2f), g0(n), g1(n);
        const float* in[2] = {in0.data(), in1.data()};
        float* out[2] = {g0.data(), g1.data()};
        p.core.ProcessGain(in, out, nullptr, n, 2, true);
        EXPECT_NEAR(1.0 / (g0[n - 1] * g0[n - 1]), c.power0, 1e-5) << c.link;
        EXPECT_NEAR(1.0 / (g1[n - 1] * g1[n - 1]), c.power1, 1e-5) << c.link;
        if (c.link == 1.0) EXPECT_EQ(g0, g1);
    }
}

TEST(YDynamicsCore, LookAheadDelaysByExactlyItsLength)
{
    for (int32_t lookAhead : {1, 37, 256})
    {
        YDynamicsCore core;
        core.SetDefaults();
        core.SetRoom(512, 0.1, 0.1);
        core.LookAheadDelay = lookAhead;
        core.PrepareChannels(1, 48000.0);
        YLevelDetector s;
        InstantSettings(s, 48000.0);
        s.TransferCurve.AppendPoint(0.0, 0.0);
        s.TransferCurve.AppendPoint(1.0, 1.0);
        core.Update(s);
        core.PrepareAllChannels();
        ASSERT_TRUE(core.IsLookAheadActive());
        const int32_t n = 600;
        std::vector<float> x(n, 0.0f), y(n, 9.0f);
        x[10] = 0.5f;
        const float* in[1] = {x.data()};
        float* out[1] = {y.data()};
        core.ProcessGain(in, out, nullptr, n, 1, false);
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(y[size_t(i)], i == 10 + lookAhead ? 0.5f : 0.0f, 1e-6f) << i;
    }
}

TEST(YDynamicsCore, SteadySineComesOutAtTheCurvesLevel)
{
    // -10 dBFS peak sine, threshold -20 dB, ratio 4, true RMS over ten periods, log domain.
    const double rate = 48000.0;
    YDynamicsCore core;
    core.SetDefaults();
    core.SetRoom(0, 0.05, 0.0);
    core.PrepareChannels(1, rate);
    YLevelDetector s;
    s.SetDefaults();
    s.SampleRate = rate;
    s.Attack = 0.01;
    s.Release = 0.1;
    s.RMSLength = 0.01;
    s.CurveDomain = 2;
    const YTransferSegment segment{Level(-20.0), 4.0, 0.0, 96.0, true};
    YTransferCurve::Build(&segment, 1, nullptr, s.TransferCurve, 0.0, true);
    core.Update(s);
    core.PrepareAllChannels();
    const int32_t n = 96000;
    std::vector<float> x(n), y(n);
    for (int32_t i = 0; i < n; ++i) x[size_t(i)] = float(Level(-10.0) * std::sin(2.0 * kPi * 1000.0 * i / rate));
    for (int32_t offset = 0; offset < n; offset += 256)
    {
        const float* in[1] = {x.data() + offset};
        float* out[1] = {y.data() + offset};
        core.ProcessGain(in, out, nullptr, 256, 1, false);
    }
    const char* script = R"(
import sys
import numpy as np
v = np.array([float(t) for t in sys.stdin.read().split()])
n = len(v) // 2
x, y = v[:n], v[n:]
db = lambda s: 20 * np.log10(np.sqrt(np.mean(s.astype(np.float64) ** 2)))
level_in = db(x[n // 2:])
expected = -20 + (level_in - -20) / 4
print(repr(float(db(y[n // 2:]))), repr(float(expected)))
)";
    std::ostringstream input;
    input.precision(9);
    for (int32_t i = 0; i < n; i += 1) input << x[size_t(i)] << ' ';
    for (int32_t i = 0; i < n; i += 1) input << y[size_t(i)] << ' ';
    const PythonResult r = RunPython(script, input.str());
    ASSERT_EQ(r.status, 0) << "python3 with numpy and scipy (scripts/install-deps) is needed";
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0][0], rows[0][1], 0.1) << "output RMS " << rows[0][0] << " dB, curve " << rows[0][1] << " dB";
    std::printf("Compressed sine: output RMS %.4f dB, curve level %.4f dB\n", rows[0][0], rows[0][1]);
}

TEST(YDynamicsCore, ReleasedProcessorReportsIdle)
{
    YDynamicsCore core;
    core.SetDefaults();
    core.PrepareChannels(2, 48000.0);
    YLevelDetector s;
    s.SetDefaults();
    s.SampleRate = 48000.0;
    s.Release = 0.05;
    s.ReleaseMode = YLevelDetectorModes::kSlow;
    s.TransferCurve.AppendPoint(0.0, 0.0);
    s.TransferCurve.AppendPoint(1.0, 1.0);
    core.Update(s);
    core.PrepareAllChannels();
    std::vector<float> a(512, 0.8f), b(512, 0.8f);
    const float* in[2] = {a.data(), b.data()};
    float* out[2] = {a.data(), b.data()};
    core.ProcessGain(in, out, nullptr, 512, 2, false);
    EXPECT_FALSE(core.IsIdle(2));
    // The owner asks once per silent block.
    int32_t blocks = 0;
    do
    {
        core.ProcessSilence(512, 2);
        ++blocks;
    } while (!core.IsIdle(2) && blocks < 1000);
    EXPECT_LT(blocks, 1000);
    EXPECT_LT(core.Channel(0).Level, 1e-5);
    EXPECT_GT(blocks, 10);  // about 0.05 s x ln(0.8 / 1e-5) / 512 samples
    core.Neutral = true;
    EXPECT_TRUE(core.IsIdle(2));
}

TEST(YDynamicsCore, NeutralAppliesAConstantGain)
{
    YDynamicsCore core;
    core.SetDefaults();
    core.PrepareChannels(1, 48000.0);
    core.Neutral = true;
    YLevelDetector s;
    InstantSettings(s, 48000.0);
    s.OutputGain = 2.0;
    s.TransferCurve.AppendPoint(0.0, 0.0);
    s.TransferCurve.AppendPoint(1.0, 1.0);
    core.Update(s);
    std::vector<float> x = {0.1f, -0.2f, 0.3f};
    const float* in[1] = {x.data()};
    float* out[1] = {x.data()};
    core.ProcessGain(in, out, nullptr, 3, 1, false);
    EXPECT_EQ(x, (std::vector<float>{0.2f, -0.4f, 0.6f}));
    EXPECT_EQ(core.Channel(0).GainTrace, std::vector<float>(3, 1.0f));
}

TEST(YDynamicsCore, AutomationAllocatesNothing)
{
    YDynamicsCore core;
    core.SetDefaults();
    core.SideChain().EqEnabled = true;
    core.SideChain().PsychoAcoustic = true;
    core.SetRoom(4800, 0.2, 0.2);
    core.PrepareChannels(2, 48000.0);
    const int32_t n = 256;
    std::vector<float> l(n), r(n);
    for (int32_t block = 0; block < 40; ++block)
    {
        YLevelDetector s;  // the owner's scratch copy, filled before the block
        s.SetDefaults();
        s.SampleRate = 48000.0;
        s.Attack = 0.001 * (1 + block % 7);
        s.Release = 0.01 * (1 + block % 5);
        s.RMSLength = 0.2 * (block % 4) / 3.0;
        s.PeakHold = 0.2 * (block % 3) / 2.0;
        s.TrueHold = block % 2 == 0;
        s.CurveDomain = 1;
        const YTransferSegment segment{0.1, 3.0, 0.0, 96.0, true};
        YTransferCurve::Build(&segment, 1, nullptr, s.TransferCurve, 0.0, false);
        for (int32_t i = 0; i < n; ++i)
            l[size_t(i)] = float(0.5 * std::sin(0.03 * (block * n + i))), r[size_t(i)] = -l[size_t(i)];
        const float* in[2] = {l.data(), r.data()};
        float* out[2] = {l.data(), r.data()};
        AllocationCounter counter;
        core.LookAheadDelay = 4800 * (block % 5) / 4;
        core.Update(s);
        core.PrepareAllChannels();
        core.ProcessGain(in, out, nullptr, n, 2, false);
        core.ProcessSilence(n, 2);
        EXPECT_EQ(counter.Count(), 0) << "block " << block;
    }
}

TEST(YDynamicsCore, StoredKeysAndHostileTrees)
{
    YDynamicsCore core;
    core.SetDefaults();
    core.ChannelLink = 0.25;
    core.LookAheadDelay = 64;
    core.TrueRMS = false;
    YDataTreeNode node(YString("Dyn"));
    core.Store(Writing(node), true);
    const std::string xml = SavedXML(node);
    for (const char* key : {"LinkChannels", "SideChainPlay", "SideChainSecondaryChannel", "LookAheadDelay", "TrueRMS"})
        EXPECT_NE(xml.find(key), std::string::npos) << key;
    EXPECT_EQ(xml.find("SuperFastAttack"), std::string::npos);

    YDynamicsCore back;
    back.SetDefaults();
    back.ChannelLink = 0.75;
    YDataTreeNode empty(YString("Dyn"));
    back.TrueRMS = false;
    back.Store(Reading(empty), true);
    EXPECT_EQ(back.ChannelLink, 0.75);  // absent: kept
    EXPECT_TRUE(back.TrueRMS);          // absent: on

    // Out-of-range and unknown values load and process without harm.
    YDataTreeNode hostile(YString("Dyn"));
    LoadXML(hostile, R"(<Dyn LinkChannels="nan" LookAheadDelay="-5" EnabledSideChain="1" SideChainMinF="-100" SideChainMaxF="1e300" SideChainGain="1e30" SideChainEqEnabled="1"><SideChainEq><Graph><point type="??" Order="99999" q="-4"/></Graph></SideChainEq></Dyn>)");
    back.Store(Reading(hostile), true);
    YLevelDetector settings;
    YDataTreeNode detector(YString("D"));
    LoadXML(detector, R"(<D Attack="-1" Release="1e308" RMSLength="1e9" PeakHold="-3" AttackMode="x" ReleaseTimeMode="9"/>)");
    settings.Store(Reading(detector));
    settings.SampleRate = 48000.0;
    settings.TransferCurve.AppendPoint(0.0, 0.0);
    settings.TransferCurve.AppendPoint(1.0, 1.0);
    back.PrepareChannels(2, 48000.0);
    back.Update(settings);
    back.PrepareAllChannels();
    std::vector<float> l(300, 0.5f), r(300, 0.25f);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {l.data(), r.data()};
    back.ProcessGain(in, out, nullptr, 300, 2, false);
    back.ProcessSilence(300, 2);
    EXPECT_EQ(back.Channel(0).GetRMSLength() <= int32_t(kMaxDetectorWindowSeconds * 48000.0), true);
}
}  // namespace dynamics_core_test
