// The channel block helpers that modules end their blocks with, and the locked modulated entry.
#include "PluginTestFixtures.h"

#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <unistd.h>

namespace YAudioPluginChannelHelpersTest
{
using namespace plugin_test;

// Runs a numpy script that prints numbers; returns them.
std::vector<double> Numpy(const std::string& script)
{
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const OracleResult r = RunOracle(python + " -c \"" + script + "\"");
    EXPECT_EQ(r.status, 0) << "python3 with numpy (scripts/install-deps) is needed";
    std::vector<double> values;
    std::istringstream in(r.out);
    for (double v; in >> v;) values.push_back(v);
    return values;
}

double RmsDb(const float* x, int32_t n)
{
    double e = 0.0;
    for (int32_t i = 0; i < n; ++i) e += double(x[i]) * x[i];
    return 10.0 * std::log10(e / n);
}

class Helpers : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        Start();
        p.Value().SetRange(-1.0, 1.0);
    }
    void Hold(double v)
    {
        p.SetTarget(v);
        p.SetPrevious(v);
    }
    void Move(double from, double to)
    {
        p.SetPrevious(from);
        p.SetTarget(to);
    }
    YParameterDouble p;
};

TEST_F(Helpers, MixDryWetRampsItsWeightsAcrossTheBlock)
{
    ASSERT_EQ(plugin->GetChannelCountInUse(), 2);
    float dry[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}}, wet[2][4] = {};
    float* d[2] = {dry[0], dry[1]};
    float* w[2] = {wet[0], wet[1]};
    Move(0.0, 1.0);
    AllocationCounter allocations;
    plugin->MixDryWet(p, d, w, 4, false);
    EXPECT_EQ(allocations.Count(), 0);
    // Wet weights 0, 0.25, 0.5, 0.75: the new value arrives with the next block.
    const auto weights = Numpy("import numpy as np; print(*np.linspace(0, 1, 4, endpoint=False))");
    ASSERT_EQ(weights.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(wet[0][i], 1.0 - weights[size_t(i)], 1e-7) << i;
    EXPECT_DOUBLE_EQ(p.GetPrevious(), 1.0);
    // Held at 1 the wet signal stays untouched.
    wet[0][0] = 0.123f;
    plugin->MixDryWet(p, d, w, 4, false);
    EXPECT_FLOAT_EQ(wet[0][0], 0.123f);
}

TEST_F(Helpers, EqualPowerMixAtHalfWeighsBothSidesAtOneOverRootTwo)
{
    float dry[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}}, wet[2][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    float* d[2] = {dry[0], dry[1]};
    float* w[2] = {wet[0], wet[1]};
    Hold(0.5);
    plugin->MixDryWet(p, d, w, 4, true);
    const auto expected = Numpy("import numpy as np; print(np.cos(np.pi / 4), np.sin(np.pi / 4))");
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(wet[0][2], expected[0], 1e-6);  // the dry weight
    EXPECT_NEAR(wet[1][2], expected[1], 1e-6);  // the wet weight
    EXPECT_NEAR(wet[0][2], 0.7071, 1e-4);
}

TEST_F(Helpers, ModulatedWidthAtTheEndsChangesTheLevel)
{
    // A centred signal keeps its shape; only the width's level law acts on it.
    const auto expected = Numpy("import numpy as np; w = np.array([1.0, -1.0]); "
                                "print(*np.where(w >= 0, 0.55 * w * w - 4.85 * w, -2.3 * w))");
    ASSERT_EQ(expected.size(), 2u);
    int32_t k = 0;
    for (double width : {1.0, -1.0})
    {
        std::vector<float> l(256), r(256);
        for (int32_t i = 0; i < 256; ++i) l[size_t(i)] = r[size_t(i)] = float(0.5 * std::sin(0.1 * i));
        const double before = RmsDb(l.data(), 256);
        float* ch[2] = {l.data(), r.data()};
        Hold(width);
        plugin->ApplyModulatedWidth(p, ch, 256);
        EXPECT_NEAR(RmsDb(l.data(), 256) - before, expected[size_t(k)], 1e-4) << width;
        EXPECT_NEAR(RmsDb(r.data(), 256) - before, expected[size_t(k)], 1e-4) << width;
        ++k;
    }
    EXPECT_NEAR(expected[0], -4.3, 1e-9);
    EXPECT_NEAR(expected[1], 2.3, 1e-9);
}

TEST_F(Helpers, BalanceAndWidthAtTheirEnds)
{
    struct Case
    {
        const char* what;
        double value;
        float left, right;  // outputs for L = 1, R = 0.5
    };
    const Case cases[] = {{"balance right", 1.0, 0.0f, 1.5f}, {"balance left", -1.0, 1.5f, 0.0f}, {"balance centre", 0.0, 1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        float in[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}}, out[2][4] = {};
        float* i2[2] = {in[0], in[1]};
        float* o2[2] = {out[0], out[1]};
        Hold(c.value);
        plugin->ApplyBalanceTo(p, i2, o2, 4, false);
        EXPECT_FLOAT_EQ(out[0][3], c.left) << c.what;
        EXPECT_FLOAT_EQ(out[1][3], c.right) << c.what;
    }
    float ch[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    float* c2[2] = {ch[0], ch[1]};
    Hold(-1.0);  // width 0: both channels become the mid signal
    plugin->ApplyStereoWidth(p, c2, 4, false);
    EXPECT_FLOAT_EQ(ch[0][0], 0.75f);
    EXPECT_FLOAT_EQ(ch[1][0], 0.75f);
}

TEST_F(Helpers, AGainHoldingUnityLeavesTheSamples)
{
    YParameterDoubleRamped gain;
    gain.SetTarget(0.0);
    gain.SetPrevious(0.0);
    float x[2][3] = {{0.1f, -0.2f, 0.3f}, {1e-30f, 5.0f, -7.0f}};
    float* ch[2] = {x[0], x[1]};
    plugin->ApplyGain(gain, ch, 3);
    EXPECT_EQ(x[1][0], 1e-30f);
    EXPECT_EQ(x[1][2], -7.0f);
    gain.SetTarget(-6.0);
    plugin->ApplyGain(gain, ch, 3);  // ramps from 0 dB to -6 dB across the block
    EXPECT_FLOAT_EQ(x[1][1], float(5.0 * (1.0 + (std::pow(10.0, -6.0 / 20.0) - 1.0) / 3.0)));
}

TEST_F(Helpers, LevelFoldAtSixDecibelsIsPlainBalanceAndWideMixUsesTwoHalves)
{
    YParameterDouble level;
    level.Value().SetRange(-24.0, 24.0);
    level.SetTarget(6.0);
    float in[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}}, a[2][4] = {}, b[2][4] = {};
    float* i2[2] = {in[0], in[1]};
    float* a2[2] = {a[0], a[1]};
    float* b2[2] = {b[0], b[1]};
    Hold(0.4);
    plugin->MixDryWetLevel(p, level, i2, a2, 4, false);
    Hold(0.4);
    plugin->ApplyBalanceTo(p, i2, b2, 4, false);
    for (int32_t c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(a[c][1], b[c][1]);
    // The wide mix: v = 0.5 keeps dst and adds half of src; v = 1.5 keeps half of dst, adds src.
    p.Value().SetRange(0.0, 2.0);
    for (auto [v, expected] : {std::pair{0.5, 1.0f + 0.5f * 4.0f}, std::pair{1.5, 0.5f + 4.0f}})
    {
        float dst[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}}, src[2][4] = {{4, 4, 4, 4}, {4, 4, 4, 4}};
        float* d2[2] = {dst[0], dst[1]};
        float* s2[2] = {src[0], src[1]};
        Hold(v);
        plugin->MixDryWetWide(p, s2, d2, 4, false);
        EXPECT_FLOAT_EQ(dst[0][2], expected) << v;
    }
}

// A module with a modulated entry that counts its calls.
class ModulatedPlugin : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    int32_t calls = 0;
    int32_t ProcessModulated(int32_t, int32_t, int32_t, const double*, float** outputs, int32_t count, bool) override
    {
        ++calls;
        for (int32_t i = 0; i < count; ++i) outputs[0][i] = 1.0f;
        return count;
    }
};

TEST(ModulatedEntry, ABusyProcessingLockGivesSilenceWithoutWaiting)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Modulated");
    ModulatedPlugin m(d);
    m.Initialize();
    m.SetSampleRate(48000.0);
    m.SetChannelCount(2);
    m.Setup();
    std::vector<float> l(64, 0.5f), r(64, 0.5f);
    float* out[2] = {l.data(), r.data()};
    EXPECT_EQ(m.ProcessModulatedLocked(0, 0, 0, nullptr, out, 64, true), 64);
    EXPECT_EQ(m.calls, 1);
    EXPECT_EQ(m.GetModulatedCallCount(), 0);
    {
        HeldElsewhere editor(m.GetProcessingLock());
        std::fill(l.begin(), l.end(), 0.5f);
        std::fill(r.begin(), r.end(), 0.5f);
        LockWaitCounter waits;
        EXPECT_EQ(m.ProcessModulatedLocked(0, 0, 0, nullptr, out, 64, true), 0);
        EXPECT_EQ(waits.Count(), 0);
    }
    EXPECT_EQ(m.calls, 1);
    for (float v : l) ASSERT_EQ(v, 0.0f);
    for (float v : r) ASSERT_EQ(v, 0.0f);
}
}  // namespace YAudioPluginChannelHelpersTest
