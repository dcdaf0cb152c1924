// Modulated values for processing: one value at a sample offset (GetModulatedValue) and per-sample
// log-frequency ramps (YFrequencyRamp::Render), against plain formulas and a numpy model.
#include "parameters/YFrequencyRamp.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLogScale.h"
#include "parameters/YParameterModulation.h"

#include "ModulationFakes.h"
#include "ParameterFakes.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace modulated_value_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }

// A parameter with one modulation row fed by a constant source: the modulation amount is
// source value x amount (depth 1).
template <class P>
struct ModulatedRig
{
    FakeOwner owner;
    FakeModulationHost host;
    FakeModulator source{"LFO 1", 0.0};
    P parameter;
    YModulationVoice voice;

    template <class... A>
    explicit ModulatedRig(A... args) : parameter(args...)
    {
        host.m_List.Add(&source);
        parameter.Register(&owner, S("P"), S("P"), S(""));
        parameter.EnableModulation(&host);
        voice.SetSourceActive(0, true);
        voice.Prepare(1, 4096, 4);
        Block().Matrix().m_Depth.Value().Set(1.0);
        Block().SetRowCount(1);
        Block().SetSlotCount(0, 1);
        Block().Matrix().Slot(0, 0).SetSource(0);
        parameter.SetModulationActive(true);
    }
    YParameterModulation& Block() { return *parameter.GetModulationBlock(); }
    // Modulation amount m = value x amount.
    void SetAmount(double value, double amount)
    {
        source.m_Function = [value](int32_t) { return value; };
        Block().Matrix().Slot(0, 0).Amount().Value().Set(amount);
    }
};

double FrequencyDomain(double n, double m)
{
    const double hz = std::clamp(std::exp(n * std::log(1000.0) + std::log(20.0)) + 10000.0 * m, 20.0, 20000.0);
    return (std::log(hz) - std::log(20.0)) / std::log(1000.0);
}
}  // namespace

TEST(YModulatedValue, WithoutModulationTheTargetIsReturnedUntouched)
{
    FakeOwner owner;
    YParameterPercent plain;
    plain.Register(&owner, S("P"), S("P"), S(""));
    plain.SetTarget(1.7);  // out of range: still untouched, no clamping or mapping
    EXPECT_EQ(plain.GetModulatedValue(nullptr, 0), 1.7);

    ModulatedRig<YParameterPercent> rig;
    rig.SetAmount(0.5, 1.0);
    rig.parameter.SetTarget(0.3);
    rig.parameter.SetBlockValues(0.1, 0.3);
    rig.parameter.SetModulationActive(false);
    EXPECT_EQ(rig.parameter.GetModulatedValue(&rig.voice, 0), 0.3);
}

TEST(YModulatedValue, ModulationFromTheBlockStartInItsDomain)
{
    struct Case
    {
        bool wrap;
        int32_t domain;
        double start, value, amount, want;
        const char* what;
    } cases[] = {
        {true, 0, 0.75, 0.5, 1.0, 0.25, "wrap 1.25 -> 0.25"},
        {true, 0, 0.25, 0.5, -1.0, 0.75, "wrap -0.25 -> 0.75"},
        {false, 0, 0.75, 0.5, 1.0, 1.0, "limit at 1"},
        {false, 0, 0.25, 0.5, -1.0, 0.0, "limit at 0"},
        {false, 0, 0.25, 0.5, 0.5, 0.5, "plain sum"},
        {false, 1, 1.0, 0.5, 1.0, 1.0, "20 kHz plus more stays at 20 kHz"},
        {false, 1, 0.0, 1.0, -1.0, 0.0, "20 Hz minus 10 kHz stays at 20 Hz"},
        {false, 1, 0.5, 0.5, 0.25, FrequencyDomain(0.5, 0.125), "1250 Hz added at 632 Hz"},
    };
    for (const Case& c : cases)
    {
        ModulatedRig<YParameterPercent> rig;
        rig.Block().SetCircular(c.wrap);
        rig.Block().SetDomain(c.domain);
        rig.SetAmount(c.value, c.amount);
        rig.parameter.SetTarget(0.9);  // the modulated value starts from the block start, not here
        rig.parameter.SetBlockValues(c.start, 0.9);
        EXPECT_NEAR(rig.parameter.GetModulatedValue(&rig.voice, 0), c.want, 1e-12) << c.what;
    }
    // Through a curve (quartic) and a range: the block start is normalized by the inverse curve first.
    ModulatedRig<YParameterTime> timed(0.0, 4.0);
    timed.SetAmount(0.5, 0.25);
    timed.parameter.SetBlockValues(1.0, 1.0);
    const YValueDouble& v = timed.parameter.Value();
    EXPECT_NEAR(timed.parameter.GetModulatedValue(&timed.voice, 0), 4.0 * v.Curve(v.InverseCurve(0.25) + 0.125), 1e-12);
}

namespace
{
// numpy's log-frequency ramp of n samples from a to b (floored at lo), with a constant modulation
// m in the linear-frequency domain when given.
std::vector<double> NumpyRamp(double lo, double hi, double a, double b, int n, bool ramp, double m, bool modulated)
{
    std::ostringstream script;
    script.precision(17);
    script << "import numpy as np\n"
           << "lo,hi,a,b,n,m=" << lo << "," << hi << "," << a << "," << b << "," << n << "," << m << "\n"
           << "l0,l1=np.log(lo),np.log(hi)\n"
           << "s=(np.log(max(a,lo))-l0)/(l1-l0); e=(np.log(max(b,lo))-l0)/(l1-l0)\n"
           << "v=" << (ramp ? "s+np.arange(n)*((e-s)/n)" : "np.full(n,s)") << "\n";
    if (modulated)
        script << "hz=np.clip(np.exp(v*np.log(1000.0)+np.log(20.0))+10000.0*np.float32(m),20.0,20000.0)\n"
               << "v=np.clip((np.log(hz)-np.log(20.0))/np.log(1000.0),0.0,1.0)\n";
    script << "print(' '.join(repr(float(x)) for x in np.exp(l0+(l1-l0)*v)))\n";
    const OracleResult r = RunOracle("/usr/bin/python3 -", script.str());
    std::vector<double> out;
    std::istringstream in(r.out);
    for (double x; in >> x;) out.push_back(x);
    return out;
}
}  // namespace

TEST(YFrequencyRamp, RenderMatchesANumpyLogRamp)
{
    if (RunOracle("/usr/bin/python3 -c 'import numpy'").status != 0) GTEST_SKIP() << "numpy is not installed";
    constexpr int n = 64;
    struct Case
    {
        double a, b;
        bool modulated, smooth;
        double value;  // source value (amount 0.25)
        bool ramp;     // what numpy models
        const char* what;
    } cases[] = {
        {10.0, 5000.0, false, false, 0.0, true, "ramp up from below the minimum (floored)"},
        {8000.0, 300.0, false, false, 0.0, true, "ramp down"},
        {440.0, 440.0, false, false, 0.0, false, "constant"},
        {100.0, 5000.0, true, false, 0.5, false, "modulated, not smoothed: constant start"},
        {100.0, 5000.0, true, true, 0.5, true, "modulated and smoothed: ramp"},
        {1000.0, 1000.0, true, true, -1.0, false, "modulated down to the floor"},
    };
    for (const Case& c : cases)
    {
        ModulatedRig<YParameterLogScale> rig(20.0, 20000.0, 1000.0);
        rig.Block().SetDomain(YParameterModulation::kDomainLinearFrequency);
        rig.SetAmount(c.value, 0.25);
        rig.parameter.SetModulationActive(c.modulated);
        rig.parameter.SetSmoothUnderModulation(c.smooth);
        rig.parameter.SetBlockValues(c.a, c.b);
        std::vector<double> got(n, -1.0);
        rig.voice.StartBlock();
        YFrequencyRamp::Render(rig.parameter, &rig.voice, n, got.data());
        const std::vector<double> want = NumpyRamp(20.0, 20000.0, c.a, c.b, n, c.ramp, c.value * 0.25, c.modulated);
        ASSERT_EQ(want.size(), size_t(n)) << c.what;
        for (int k = 0; k < n; ++k) ASSERT_NEAR(got[k], want[k], 1e-9) << c.what << " at " << k;
        for (double hz : got) EXPECT_GE(hz, 20.0 - 1e-9) << c.what;
    }
}

TEST(YFrequencyRamp, AudioPathAllocatesNothing)
{
    ModulatedRig<YParameterLogScale> rig(20.0, 20000.0, 1000.0);
    rig.Block().SetDomain(YParameterModulation::kDomainLinearFrequency);
    rig.SetAmount(0.5, 0.25);
    rig.source.m_Constant = false;
    rig.parameter.SetSmoothUnderModulation(true);
    rig.parameter.SetBlockValues(100.0, 2000.0);
    std::vector<double> values(1024);
    double sum = 0.0;
    rig.voice.StartBlock();
    YFrequencyRamp::Render(rig.parameter, &rig.voice, 1024, values.data());  // first use sizes scratch
    AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        rig.voice.StartBlock();
        YFrequencyRamp::Render(rig.parameter, &rig.voice, 1024, values.data());
        for (int32_t k = 0; k < 64; ++k) sum += rig.parameter.GetModulatedValue(&rig.voice, k);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(sum, 0.0);
}
}  // namespace modulated_value_test
