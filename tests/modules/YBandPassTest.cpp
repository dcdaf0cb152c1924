// The band-pass module: responses against scipy's Butterworth designs, the slope menu's steepness,
// the resonance rule, the cut-off limit, gain and mix, the cut-off glide, the per-channel state
// arrays, registry creation and allocation-free blocks.
#include "modules/YBandPass.h"

#include "ModuleTestHost.h"
#include "engine/YQuintorEngine.h"
#include "modules/YBuiltModules.h"
#include "modules/eq/YButterworthTable.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>

namespace band_pass_test
{
namespace
{
using namespace module_test_host;
using BandPass = ModuleInstance<YBandPass>;

double Log(double hz) { return std::log10(hz); }

void SetLogFrequency(YParameterLogFrequency& p, double hz) { SetNormalized(p, p.Value().ValueToNormalized(Log(hz))); }

void SetSlope(YParameterMenu& p, int32_t item) { SetNormalized(p, p.Value().NormalizedOf(item)); }

void SetSwitch(YParameterGroup& p, bool on) { SetNormalized(p, on ? 1.0 : 0.0); }

void SetValue(YParameterDouble& p, double v) { SetNormalized(p, p.Value().ValueToNormalized(v)); }

// The designed cascade's magnitude in dB at a frequency, in double precision.
double CascadeDb(const YFilterCascade& cascade, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    std::complex<double> h = 1.0;
    for (int32_t s = 0; s < cascade.count; ++s)
    {
        const YBiquadDesign& d = cascade.sections[s];
        h *= (d.b0 + d.b1 * z1 + d.b2 * z1 * z1) / (1.0 - d.a1n * z1 - d.a2n * z1 * z1);
    }
    return 20.0 * std::log10(std::abs(h));
}

// scipy's Butterworth response in dB at the frequencies (one number a line).
std::vector<double> ScipyButterworthDb(int order, double cutoff, const char* kind, double rate,
                                       const std::vector<double>& hz)
{
    std::ostringstream list;
    for (double f : hz) list << f << ",";
    std::ostringstream script;
    // The distribution's interpreter, which has numpy and scipy, even where another comes first.
    script << "/usr/bin/python3 -c \"import numpy as np; from scipy import signal; "
           << "sos = signal.butter(" << order << ", " << cutoff << ", btype='" << kind << "', fs=" << rate
           << ", output='sos'); w, h = signal.sosfreqz(sos, worN=np.array([" << list.str() << "]), fs=" << rate
           << "); print('\\n'.join(repr(float(v)) for v in 20*np.log10(np.abs(h))))\"";
    const OracleResult r = RunOracle(script.str());
    std::vector<double> db;
    if (r.status != 0) return db;
    std::istringstream in(r.out);
    for (double v; in >> v;) db.push_back(v);
    return db;
}

TEST(YBandPass, RegistersItsParametersWithTheirDefaults)
{
    BandPass k;
    YBandPass& m = *k.module;
    struct Row
    {
        YParameterDouble* p;
        const char* id;
        const char* name;
        double min, max, defaultValue;
    };
    const Row rows[] = {
        {&m.m_DryWet, "depth", "Dry/Wet", 0.0, 1.0, 1.0},
        {&m.m_Gain, "gain", "Gain", -24.0, 24.0, 0.0},
        {&m.m_HighPass.frequency, "HPF", "Frequency", Log(20.0), Log(20000.0), Log(20.0)},
        {&m.m_HighPass.q, "HPQ", "Q", 0.05, 100.0, 0.7071067811865476},
        {&m.m_LowPass.frequency, "LPF", "Frequency", Log(20.0), Log(20000.0), Log(20000.0)},
        {&m.m_LowPass.q, "LPQ", "Q", 0.05, 100.0, 0.7071067811865476},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Utf8(YString(r.p->GetId())), r.id);
        EXPECT_EQ(Utf8(r.p->GetName(false)), r.name);
        EXPECT_NEAR(r.p->Value().GetMin(), r.min, 1e-12);
        EXPECT_NEAR(r.p->Value().GetMax(), r.max, 1e-12);
        EXPECT_NEAR(r.p->Value().GetDefault(), r.defaultValue, 1e-12);
        EXPECT_NEAR(r.p->GetTarget(), r.defaultValue, 1e-12);
        EXPECT_EQ(Utf8(r.p->GetHelpText()).rfind("<name>", 0), 0u);
    }
    // The mix is read by the block process directly: its changes mark nothing.
    EXPECT_FALSE(m.m_DryWet.HasOption(YParameterBase::kOptionMarksOwner));
    EXPECT_EQ(Utf8(m.m_Gain.GetName(true)), "Output");
    // Q's travel lies mostly at low values: x^4 over 0.05..100.
    EXPECT_NEAR(m.m_HighPass.q.Value().NormalizedToValue(0.5), 0.05 + 0.0625 * 99.95, 1e-9);

    EXPECT_EQ(Utf8(YString(m.m_HighPass.enable.GetId())), "HPEnable");
    EXPECT_EQ(Utf8(m.m_LowPass.enable.GetName(false)), "Low-pass filter");
    EXPECT_FALSE(m.m_HighPass.enable.Get());
    EXPECT_EQ(m.m_HighPass.slope.Value().GetCount(), 12);
    EXPECT_EQ(m.m_HighPass.slope.Value().Get(), 2);
    EXPECT_EQ(Utf8(m.m_HighPass.slope.GetValueText()), "HP 12");
    EXPECT_EQ(Utf8(m.m_LowPass.slope.NormalizedToText(1.0)), "LP 120");
    EXPECT_EQ(m.GetTailLength(), 16384);
    EXPECT_EQ(Utf8(m.GetIdentityText(1)), "YBandPass");
}

TEST(YBandPass, ResponsesEqualScipysButterworthDesigns)
{
    struct Case
    {
        bool highPass;
        int32_t slope;
        int order;
    };
    const Case cases[] = {{true, 3, 4}, {false, 5, 8}};  // "HP 24", "LP 48"
    const double rate = 48000.0;
    const std::vector<double> hz = {62.5, 125.0, 250.0, 500.0, 700.0, 900.0, 1000.0, 1100.0, 1400.0, 2000.0, 4000.0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        const std::vector<double> expected = ScipyButterworthDb(c.order, 1000.0, c.highPass ? "highpass" : "lowpass",
                                                                rate, hz);
        ASSERT_EQ(expected.size(), hz.size()) << "scipy did not run";
        BandPass k(rate, 1);
        YBandPass::FilterParameters& f = c.highPass ? k.module->m_HighPass : k.module->m_LowPass;
        SetSwitch(f.enable, true);
        SetSlope(f.slope, c.slope);
        SetLogFrequency(f.frequency, 1000.0);
        k.Run({Signal(512, 0.0f)});  // the cut-off's glide ends before the impulse
        const Signal h = k.Run({Impulse(1 << 15)})[0];
        for (size_t i = 0; i < hz.size(); ++i)
        {
            if (expected[i] < -100.0) continue;  // below the float response's floor
            EXPECT_NEAR(ResponseDb(h, hz[i], rate), expected[i], 0.1) << hz[i] << " Hz";
        }
    }
}

TEST(YBandPass, EverySlopeMeasuresItsDecibelsPerOctave)
{
    const double rate = 192000.0;
    for (int32_t slope = 1; slope < YBandPass::kSlopeCount; ++slope)
    {
        // The nominal 6 dB per order is 20 log10(2) = 6.02 dB per octave.
        const int order = slope == 1 ? 1 : 2 * (slope - 1);
        const double perOctave = order * 6.020599913279624;
        SCOPED_TRACE(order);
        YFilterCascade high, low;
        YBandPass::DesignCascade(high, true, Log(4000.0), rate, 0.7071067811865476, slope, false);
        YBandPass::DesignCascade(low, false, Log(100.0), rate, 0.7071067811865476, slope, false);
        // An octave four octaves inside each stop band, at a rate where the bilinear warp is small.
        EXPECT_NEAR(CascadeDb(high, 500.0, rate) - CascadeDb(high, 250.0, rate), perOctave, 0.15);
        EXPECT_NEAR(CascadeDb(low, 1600.0, rate) - CascadeDb(low, 3200.0, rate), perOctave, 0.15);
        // The pass band is flat.
        EXPECT_NEAR(CascadeDb(high, 40000.0, rate), 0.0, 0.05);
        EXPECT_NEAR(CascadeDb(low, 5.0, rate), 0.0, 0.05);
    }
    YFilterCascade off;
    YBandPass::DesignCascade(off, true, Log(1000.0), rate, 0.7071067811865476, 0, false);
    EXPECT_EQ(off.count, 0);
}

TEST(YBandPass, QScalesTheSharpestSectionOnly)
{
    struct Case
    {
        int32_t slope;
        double q;
        std::vector<double> expected;
    };
    const double r2 = 1.4142135623730951;
    const Case cases[] = {
        {3, 0.7071067811865476, {1.306563, 0.541196}},
        {3, 1.0, {1.306563 * r2, 0.541196}},
        {4, 2.0, {1.931852 * 2.0 * r2, 0.707107, 0.517638}},
        {2, 3.0, {3.0}},
        {1, 5.0, {0.7071067811865476}},  // 6 dB per octave ignores Q
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slope);
        BandPass k(48000.0, 2);
        SetSwitch(k.module->m_HighPass.enable, true);
        SetSlope(k.module->m_HighPass.slope, c.slope);
        SetValue(k.module->m_HighPass.q, c.q);
        k.Run({Signal(64), Signal(64)});
        const YFilterCascade& cascade = k.module->GetCascade(true);
        ASSERT_EQ(cascade.count, int32_t(c.expected.size()));
        for (size_t s = 0; s < c.expected.size(); ++s) EXPECT_NEAR(cascade.sections[s].Q, c.expected[s], 2e-6) << s;
        EXPECT_EQ(cascade.sections[0].Type, c.slope == 1 ? YBiquadDesign::kHighPass6 : YBiquadDesign::kHighPass);
    }
}

TEST(YBandPass, TheCutOffStopsBelowHalfTheRate)
{
    BandPass k(32000.0, 1);
    SetSwitch(k.module->m_HighPass.enable, true);
    SetLogFrequency(k.module->m_HighPass.frequency, 20000.0);
    k.Run({Signal(1024)});
    EXPECT_NEAR(k.module->GetCascade(true).sections[0].Frequency, 15968.0, 1e-6);
}

TEST(YBandPass, AChangedRateRedesignsTheFilters)
{
    BandPass k(48000.0, 1);
    SetSwitch(k.module->m_LowPass.enable, true);
    SetLogFrequency(k.module->m_LowPass.frequency, 1000.0);
    k.Run({Signal(1024)});
    k.host.SetSampleRate(96000.0);
    k.host.UpdateSetup(false);
    EXPECT_DOUBLE_EQ(k.module->GetCascade(false).sections[0].SampleRate, 96000.0);
}

TEST(YBandPass, GainAndMixFollowTheSwitches)
{
    const Signal tone = Sine(300.0, 48000.0, 4096);
    const double sixDb = std::pow(10.0, 6.0 / 20.0);
    {
        // Both filters off: input times the gain, whatever the mix says.
        BandPass k(48000.0, 1);
        SetValue(k.module->m_Gain, 6.0);
        SetValue(k.module->m_DryWet, 0.3);
        k.Run({Signal(512)});
        const Signal out = k.Run({tone})[0];
        for (size_t i = 0; i < out.size(); i += 97) EXPECT_NEAR(out[i], tone[i] * sixDb, 1e-5) << i;
    }
    {
        // Filters on and the mix at 0: the input itself, without the gain.
        BandPass k(48000.0, 1);
        SetSwitch(k.module->m_HighPass.enable, true);
        SetSwitch(k.module->m_LowPass.enable, true);
        SetLogFrequency(k.module->m_HighPass.frequency, 2000.0);
        SetValue(k.module->m_Gain, 6.0);
        SetValue(k.module->m_DryWet, 0.0);
        k.Run({Signal(512)});
        const Signal out = k.Run({tone})[0];
        for (size_t i = 0; i < out.size(); i += 97) EXPECT_FLOAT_EQ(out[i], tone[i]) << i;
    }
    {
        // A slope "Off" with its switch on passes the signal; the gain still applies to it.
        BandPass k(48000.0, 1);
        SetSwitch(k.module->m_HighPass.enable, true);
        SetSlope(k.module->m_HighPass.slope, 0);
        SetValue(k.module->m_Gain, 6.0);
        k.Run({Signal(512)});
        const Signal out = k.Run({tone})[0];
        for (size_t i = 0; i < out.size(); i += 97) EXPECT_NEAR(out[i], tone[i] * sixDb, 1e-5) << i;
    }
}

// The block a cut-off glides over, run through sections designed per sample at the given log10
// frequencies (a model of the glide, from the designer's own sections).
Signal GlideModel(const Signal& in, const std::vector<double>& logFrequency, double rate)
{
    YFilterCascade cascade;
    YBiquadState states[10] = {};
    Signal out(in.size());
    for (size_t m = 0; m < in.size(); ++m)
    {
        YBandPass::DesignCascade(cascade, true, logFrequency[m], rate, 0.7071067811865476, 2, true);
        const YBiquadDesign& d = cascade.sections[0];
        YBiquadState& z = states[0];
        const double y = d.b0 * in[m] + d.b1 * z.x1 + d.b2 * z.x2 + d.a1n * z.y1 + d.a2n * z.y2;
        z = {y, double(in[m]), z.y1, z.x1};
        out[m] = float(y);
    }
    return out;
}

TEST(YBandPass, AFrequencyChangeGlidesInLog10)
{
    const double rate = 48000.0;
    const int n = 256;
    BandPass k(rate, 1);
    SetSwitch(k.module->m_HighPass.enable, true);
    SetLogFrequency(k.module->m_HighPass.frequency, 100.0);
    k.Run({Signal(size_t(4 * n))}, n);
    // From rest, so that the model starts from the same memory.
    k.host.UpdateSetup(false);
    SetLogFrequency(k.module->m_HighPass.frequency, 1000.0);
    const Signal tone = Sine(150.0, rate, size_t(2 * n));
    const Signal out = k.Run({tone}, n)[0];

    std::vector<double> logLine(size_t(2 * n), 3.0), hertzLine(size_t(2 * n), 3.0);
    for (int m = 0; m < n; ++m)
    {
        logLine[size_t(m)] = 2.0 + m / double(n);
        hertzLine[size_t(m)] = std::log10(100.0 + 900.0 * m / double(n));
    }
    const Signal logModel = GlideModel(tone, logLine, rate);
    const Signal hertzModel = GlideModel(tone, hertzLine, rate);
    double logError = 0.0, hertzError = 0.0;
    for (size_t m = 0; m < out.size(); ++m)
    {
        logError = std::max(logError, double(std::fabs(out[m] - logModel[m])));
        hertzError = std::max(hertzError, double(std::fabs(out[m] - hertzModel[m])));
    }
    EXPECT_LT(logError, 1e-5);
    EXPECT_GT(hertzError, 1e-3);
    // The block after the glide runs at the new cut-off itself.
    EXPECT_NEAR(k.module->GetCascade(true).sections[0].Frequency, 1000.0, 1e-6);
}

TEST(YBandPass, BlocksWithMovingFiltersAllocateNothing)
{
    BandPass k(48000.0, 2);
    SetSwitch(k.module->m_HighPass.enable, true);
    SetSwitch(k.module->m_LowPass.enable, true);
    SetSlope(k.module->m_LowPass.slope, 11);
    const Signal tone = Sine(440.0, 48000.0, 512);
    k.Run({tone, tone});
    std::vector<float> l(tone), r(tone), ol(512), orr(512);
    float* ip[2] = {l.data(), r.data()};
    float* op[2] = {ol.data(), orr.data()};
    AllocationCounter counter;
    for (int i = 0; i < 8; ++i)
    {
        SetLogFrequency(k.module->m_HighPass.frequency, 50.0 + 20.0 * i);
        SetLogFrequency(k.module->m_LowPass.frequency, 8000.0 - 300.0 * i);
        SetValue(k.module->m_LowPass.q, 0.5 + 0.1 * i);
        SetValue(k.module->m_DryWet, 0.5 + 0.05 * i);
        k.host.ProcessAudio(ip, op, 512);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YBandPass, TheEngineCreatesItUnderItsTypeName)
{
    const RegistryMade made = MakeFromRegistry("BandPass");
    EXPECT_EQ(Utf8(made.category), "EQ & filters");
    EXPECT_NE(dynamic_cast<YBandPass*>(made.module.get()), nullptr);
}

// ---- the per-channel state arrays ------------------------------------------------------------

struct Entry
{
    double v[4];
};

TEST(YFilterStateArray, GrowsOutOfItsInlineRoomKeepingTheEntries)
{
    YFilterStateArrayT<Entry> a;
    a.SizeForChannels(2);
    EXPECT_TRUE(a.IsInline());
    a[0].v[0] = 1.0;
    a[1].v[3] = 2.0;
    a.SizeForChannels(3);
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 32, 0u);
    EXPECT_EQ(a[0].v[0], 1.0);
    EXPECT_EQ(a[1].v[3], 2.0);
}

TEST(YFilterStateArray, ShrinksBackInsideAndFollowsTheCapacityRule)
{
    struct Step
    {
        int32_t channels, count, capacity;
        bool inlineRoom;
    };
    const Step steps[] = {{5, 5, 8, false}, {2, 2, 2, true}, {1, 1, 1, true}, {9, 9, 16, false}, {4, 4, 4, false}, {0, 0, 0, false}};
    YFilterStateArrayT<Entry> a;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.channels);
        if (a.GetCount() > 0) a[0].v[1] = 7.0;
        const bool hadFirst = a.GetCount() > 0;
        a.SizeForChannels(s.channels);
        EXPECT_EQ(a.GetCount(), s.count);
        EXPECT_EQ(a.GetCapacity(), s.capacity);
        EXPECT_EQ(a.IsInline(), s.inlineRoom);
        if (hadFirst && s.count > 0)
        {
            EXPECT_EQ(a[0].v[1], 7.0);
        }
    }
}

TEST(YFilterStateArray, ResizingToTheSameCountAllocatesNothing)
{
    YFilterStateArrayT<Entry> a;
    a.SizeForChannels(6);
    AllocationCounter counter;
    a.SizeForChannels(6);
    a.ZeroInUse();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(a.GetCapacity(), 8);
}

TEST(YChannelBufferArray, ClearingTwiceIsHarmless)
{
    YChannelBufferArray a;
    a.Resize(3, 100);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[2].length, 100);
    a[1].runningValue = 5;
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    a.Resize(1, 10);
    EXPECT_EQ(a[0].runningValue, 0);
}

TEST(YButterworthTable, RowsHoldTheSectionQualities)
{
    EXPECT_NEAR(YButterworthTable::Q(0, 0), 0.7071067811865476, 1e-15);
    EXPECT_NEAR(YButterworthTable::Q(1, 0), 1.306563, 1e-6);
    EXPECT_NEAR(YButterworthTable::Q(1, 1), 0.541196, 1e-6);
    EXPECT_NEAR(YButterworthTable::Q(2, 0), 1.931852, 1e-6);
    EXPECT_NEAR(YButterworthTable::Q(2, 2), 0.517638, 1e-6);
    // Each row's qualities multiply to the order's pole product: the last row is order 20.
    EXPECT_EQ(YButterworthTable::SectionCount(9), 10);
    EXPECT_NEAR(YButterworthTable::Q(9, 0), 6.3727474216, 1e-9);
}
}  // namespace
}  // namespace band_pass_test

namespace band_pass_test
{
namespace
{
TEST(YBandPass, ForeignStoredValuesLoadClampedAndTheFiltersStayFinite)
{
    BandPass k(48000.0, 2);
    YDataTreeNode node;
    auto number = [&](const char* key, double value) { SetNumberAttribute(node, key, value); };
    SetParameterMarker(node);
    number("#HPEnable", 7.0);
    number("#LPEnable", -3.0);
    number("#HPF", 1e300);
    number("#HPQ", 1e9);
    number("#HPSlope", 1e6);
    number("#LPSlope", -20.0);
    number("#gain", -1e308);
    SetTextAttribute(node, "#depth", "loud");
    k.module->Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    YBandPass& m = *k.module;
    YParameterDouble* const checked[] = {&m.m_HighPass.frequency, &m.m_HighPass.q, &m.m_Gain, &m.m_DryWet};
    for (YParameterDouble* p : checked)
    {
        EXPECT_GE(p->GetTarget(), p->Value().GetMin()) << Utf8(YString(p->GetId()));
        EXPECT_LE(p->GetTarget(), p->Value().GetMax()) << Utf8(YString(p->GetId()));
    }
    EXPECT_GE(m.m_HighPass.slope.Value().Get(), 0);
    EXPECT_LT(m.m_HighPass.slope.Value().Get(), YBandPass::kSlopeCount);
    EXPECT_LT(m.m_LowPass.slope.Value().Get(), YBandPass::kSlopeCount);
    const Signals out = k.Run({Sine(440.0, 48000.0, 4096), Sine(440.0, 48000.0, 4096)});
    for (const Signal& s : out)
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
}
}  // namespace
}  // namespace band_pass_test
