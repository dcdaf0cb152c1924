// The channel block helpers that modules end their blocks with, and the locked modulated entry.
#include "PluginTestFixtures.h"

#include "parameters/YModulator.h"
#include "parameters/YParameterModulation.h"
#include "plugin/YPluginModulationHost.h"

#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace YChannelHelpersTest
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
    plugin->GetChannelHelpers().MixDryWet(p, d, w, 4, false);
    EXPECT_EQ(allocations.Count(), 0);
    // Wet weights 0, 0.25, 0.5, 0.75: the new value arrives with the next block.
    const auto weights = Numpy("import numpy as np; print(*np.linspace(0, 1, 4, endpoint=False))");
    ASSERT_EQ(weights.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(wet[0][i], 1.0 - weights[size_t(i)], 1e-7) << i;
    EXPECT_DOUBLE_EQ(p.GetPrevious(), 1.0);
    // Held at 1 the wet signal stays untouched.
    wet[0][0] = 0.123f;
    plugin->GetChannelHelpers().MixDryWet(p, d, w, 4, false);
    EXPECT_FLOAT_EQ(wet[0][0], 0.123f);
}

TEST_F(Helpers, EqualPowerMixAtHalfWeighsBothSidesAtOneOverRootTwo)
{
    float dry[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}}, wet[2][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    float* d[2] = {dry[0], dry[1]};
    float* w[2] = {wet[0], wet[1]};
    Hold(0.5);
    plugin->GetChannelHelpers().MixDryWet(p, d, w, 4, true);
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
        plugin->GetChannelHelpers().ApplyModulatedWidth(p, ch, 256);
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
        plugin->GetChannelHelpers().ApplyBalanceTo(p, i2, o2, 4, false);
        EXPECT_FLOAT_EQ(out[0][3], c.left) << c.what;
        EXPECT_FLOAT_EQ(out[1][3], c.right) << c.what;
    }
    float ch[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    float* c2[2] = {ch[0], ch[1]};
    Hold(-1.0);  // width 0: both channels become the mid signal
    plugin->GetChannelHelpers().ApplyStereoWidth(p, c2, 4, false);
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
    plugin->GetChannelHelpers().ApplyGain(gain, ch, 3);
    EXPECT_EQ(x[1][0], 1e-30f);
    EXPECT_EQ(x[1][2], -7.0f);
    gain.SetTarget(-6.0);
    plugin->GetChannelHelpers().ApplyGain(gain, ch, 3);  // ramps from 0 dB to -6 dB across the block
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
    plugin->GetChannelHelpers().MixDryWetLevel(p, level, i2, a2, 4, false);
    Hold(0.4);
    plugin->GetChannelHelpers().ApplyBalanceTo(p, i2, b2, 4, false);
    for (int32_t c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(a[c][1], b[c][1]);
    // The wide mix: v = 0.5 keeps dst and adds half of src; v = 1.5 keeps half of dst, adds src.
    p.Value().SetRange(0.0, 2.0);
    for (auto [v, expected] : {std::pair{0.5, 1.0f + 0.5f * 4.0f}, std::pair{1.5, 0.5f + 4.0f}})
    {
        float dst[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}}, src[2][4] = {{4, 4, 4, 4}, {4, 4, 4, 4}};
        float* d2[2] = {dst[0], dst[1]};
        float* s2[2] = {src[0], src[1]};
        Hold(v);
        plugin->GetChannelHelpers().MixDryWetWide(p, s2, d2, 4, false);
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
// ---- modulated parameters -------------------------------------------------------------------

// A source whose value at each sample offset the test gives.
class ScriptedSource : public YModulator
{
public:
    ScriptedSource() { SetName(YString("Scripted")); }
    bool IsConstantForBlock(YModulationVoice*, void*, int32_t) override { return false; }
    double GetValue(YModulationVoice*, void*, YParameter*, int32_t offset, bool) override { return function(offset); }
    void RenderBlock(YModulationVoice*, void*, YParameter*, float* buffer, int32_t n) override
    {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(function(i));
    }
    std::function<double(int32_t)> function = [](int32_t) { return 0.0; };
};

// The instance's modulation host holds one scripted source; each parameter made here is
// modulated by it at depth and amount 1, so its normalized value moves by the source's value.
class ModulatedHelpers : public PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        Start();
        YPluginModulationHost& host = plugin->GetModulationHost();
        const int32_t index = host.GetModulatorList()->Add(&source);
        host.GetVoice().Prepare(index + 1, 4096, 0);
        host.GetVoice().SetSourceActive(index, true);
    }
    // A plain parameter over min..max holding value; modulated unless told otherwise.
    YParameterDouble& Make(double min, double max, double value, bool modulated = true)
    {
        auto p = std::make_unique<YParameterDouble>();
        p->Value().SetRange(min, max);
        p->Register(plugin, YString::FromCString(("P" + std::to_string(parameters.size())).c_str()), YString("P"), YString());
        p->SetTarget(value);
        p->SetPrevious(value);
        if (modulated)
        {
            p->EnableModulation(&plugin->GetModulationHost());
            YParameterModulation& block = *p->GetModulationBlock();
            block.Matrix().m_Depth.Value().Set(1.0);
            block.SetRowCount(1);
            block.SetSlotCount(0, 1);
            block.Matrix().Slot(0, 0).SetSource(0);
            block.Matrix().Slot(0, 0).Amount().Value().Set(1.0);
            p->SetModulationActive(true);
        }
        parameters.push_back(std::move(p));
        return *parameters.back();
    }
    // A new piece: the source renders afresh.
    void Piece() { plugin->GetModulationHost().GetVoice().StartBlock(); }

    ScriptedSource source;
    YParameterDouble p_;
    std::vector<std::unique_ptr<YParameterDouble>> parameters;
};

TEST_F(ModulatedHelpers, PerSampleGainInDecibelsFollowsTheSource)
{
    // 0 dB held (normalized 0.5 of -24..24), the source adds 0.25 i / 8: 1.5 i dB at sample i.
    YParameterDouble& gain = Make(-24.0, 24.0, 0.0);
    source.function = [](int32_t i) { return 0.25 * i / 8.0; };
    const auto expected = Numpy("import numpy as np; i = np.arange(8); "
                                "print(*(2 * 10 ** ((48 * (0.5 + 0.25 * i / 8) - 24) / 20)))");
    ASSERT_EQ(expected.size(), 8u);
    float in[2][8], out[2][8] = {};
    for (auto& ch : in) std::fill(ch, ch + 8, 1.0f);
    float* i2[2] = {in[0], in[1]};
    float* o2[2] = {out[0], out[1]};
    Piece();
    plugin->GetChannelHelpers().ApplyModulatedGain(gain, i2, o2, 8, 2.0);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(out[c][i], expected[size_t(i)], 1e-5 * expected[size_t(i)]) << i;
}

TEST_F(ModulatedHelpers, PerSampleVolumeIsSquaredAndCanBeAdded)
{
    YParameterDouble& volume = Make(0.0, 1.0, 0.5);
    source.function = [](int32_t i) { return 0.1 * i; };
    float in[2][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}}, out[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    float* i2[2] = {in[0], in[1]};
    float* o2[2] = {out[0], out[1]};
    Piece();
    plugin->GetChannelHelpers().ApplyModulatedGainTo(volume, i2, o2, 4, true);
    for (int32_t i = 0; i < 4; ++i)
    {
        const double v = 0.5 + 0.1 * i;
        EXPECT_NEAR(out[0][i], 1.0 + v * v, 1e-6) << i;
        EXPECT_NEAR(out[1][i], 1.0 + 2.0 * v * v, 1e-6) << i;
    }
}

TEST_F(ModulatedHelpers, PerSampleBalanceWithTheSquaredVolume)
{
    // Balance 0 held (normalized 0.5 of -1..1), the source adds i / 16: b = i / 8.
    YParameterDouble& balance = Make(-1.0, 1.0, 0.0);
    YParameterDouble& volume = Make(0.0, 1.0, 0.5, false);
    source.function = [](int32_t i) { return i / 16.0; };
    const auto expected = Numpy("import numpy as np; b = np.arange(8) / 8; "
                                "print(*((1 - b) * 0.25), *((0.5 + b) * 0.25))");
    ASSERT_EQ(expected.size(), 16u);
    float in[2][8], out[2][8] = {};
    std::fill(in[0], in[0] + 8, 1.0f);
    std::fill(in[1], in[1] + 8, 0.5f);
    float* i2[2] = {in[0], in[1]};
    float* o2[2] = {out[0], out[1]};
    Piece();
    plugin->GetChannelHelpers().ApplyModulatedGainAndBalanceTo(volume, balance, i2, o2, 8, false);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(out[0][i], expected[size_t(i)], 1e-6) << i;
        EXPECT_NEAR(out[1][i], expected[size_t(8 + i)], 1e-6) << i;
    }
}

TEST_F(ModulatedHelpers, PerSampleMixWeights)
{
    // Mix 0 held, the source adds i / 4: wet weights 0, 0.25, 0.5, 0.75 (or their sines).
    const auto linear = Numpy("import numpy as np; print(*(np.arange(4) / 4))");
    const auto power = Numpy("import numpy as np; w = np.arange(4) / 4 * np.pi / 2; print(*np.sin(w), *np.cos(w))");
    ASSERT_EQ(linear.size(), 4u);
    ASSERT_EQ(power.size(), 8u);
    source.function = [](int32_t i) { return i / 4.0; };
    for (bool equalPower : {false, true})
    {
        YParameterDouble& mix = Make(0.0, 1.0, 0.0);
        // dry 1 on the left, wet 1 on the right: each channel shows one weight.
        float dry[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}}, wet[2][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
        float* d2[2] = {dry[0], dry[1]};
        float* w2[2] = {wet[0], wet[1]};
        Piece();
        plugin->GetChannelHelpers().ApplyModulatedStereo(mix, d2, w2, 4, equalPower);
        for (int32_t i = 0; i < 4; ++i)
        {
            const double w = equalPower ? power[size_t(i)] : linear[size_t(i)];
            const double v = equalPower ? power[size_t(4 + i)] : 1.0 - linear[size_t(i)];
            EXPECT_NEAR(wet[1][i], w, 1e-6) << equalPower << i;
            EXPECT_NEAR(wet[0][i], v, 1e-6) << equalPower << i;
        }
    }
}

TEST_F(ModulatedHelpers, PerSampleLevelFoldsTheBalance)
{
    // Level 6 dB held (unity) on -24..24, the source lowers it by 0.125 (6 dB) from sample 2 on:
    // level factor 10^(-6 / 20) there; balance 1 (all into the right) held.
    YParameterDouble& balance = Make(-1.0, 1.0, 1.0, false);
    YParameterDouble& level = Make(-24.0, 24.0, 6.0);
    source.function = [](int32_t i) { return i >= 2 ? -0.125 : 0.0; };
    float in[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}}, out[2][4] = {};
    float* i2[2] = {in[0], in[1]};
    float* o2[2] = {out[0], out[1]};
    Piece();
    plugin->GetChannelHelpers().MixModulatedDryWet(balance, level, i2, o2, 4, false);
    const double half = std::pow(10.0, -6.0 / 20.0);
    const double right[4] = {1.5, 1.5, 1.5 * half, 1.5 * half};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(out[0][i], 0.0f, 1e-7) << i;
        EXPECT_NEAR(out[1][i], right[i], 1e-6) << i;
    }
}

TEST_F(ModulatedHelpers, PerSampleWidthStepsOncePerModulationPiece)
{
    // A centred signal keeps its shape under any width, so only the level law shows: one level
    // per modulation piece, from the width at the piece's first sample.
    const int32_t piece = plugin->GetModulationPieceLength();
    ASSERT_GT(piece, 1);
    const int32_t count = 2 * piece + piece / 2;
    YParameterDouble& width = Make(-1.0, 1.0, 0.0);
    source.function = [count](int32_t i) { return 0.5 * i / count - 0.2; };  // w = 2 m
    std::ostringstream script;
    script << "import numpy as np; n = " << count << "; p = " << piece << "; "
           << "w = 2 * (0.5 * (np.arange(n) // p * p) / n - 0.2); "
           << "g = np.where(w >= 0, 0.55 * w * w - 4.85 * w, -2.3 * w); print(*(10 ** (g / 20)))";
    const auto expected = Numpy(script.str());
    ASSERT_EQ(expected.size(), size_t(count));
    std::vector<float> l(size_t(count), 1.0f), r(size_t(count), 1.0f);
    float* ch[2] = {l.data(), r.data()};
    Piece();
    plugin->GetChannelHelpers().ApplyModulatedWidth(width, ch, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ASSERT_NEAR(l[size_t(i)], expected[size_t(i)], 1e-5) << i;
        ASSERT_NEAR(r[size_t(i)], expected[size_t(i)], 1e-5) << i;
    }
}

TEST_F(ModulatedHelpers, WithoutModulationTheMembersApplyTheTarget)
{
    float in[2][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}}, a[2][4] = {}, b[2][4] = {};
    float* i2[2] = {in[0], in[1]};
    float* a2[2] = {a[0], a[1]};
    float* b2[2] = {b[0], b[1]};
    // -6 dB times 2.
    YParameterDouble& gain = Make(-24.0, 24.0, -6.0, false);
    plugin->GetChannelHelpers().ApplyModulatedGain(gain, i2, a2, 4, 2.0);
    EXPECT_NEAR(a[1][3], 0.5 * 2.0 * std::pow(10.0, -6.0 / 20.0), 1e-6);
    // A modulation block that is present but not active changes nothing: the target applies.
    YParameterDouble& inactive = Make(-24.0, 24.0, 0.0);
    inactive.SetModulationActive(false);
    source.function = [](int32_t) { return 0.3; };
    Piece();
    in[0][0] = 1e-30f;
    plugin->GetChannelHelpers().ApplyModulatedGain(inactive, i2, a2, 4, 1.0);
    EXPECT_EQ(a[0][0], 1e-30f);
    // The modulated fold at 6 dB is the plain balance.
    YParameterDouble& balance = Make(-1.0, 1.0, 0.4, false);
    YParameterDouble& level = Make(-24.0, 24.0, 6.0, false);
    plugin->GetChannelHelpers().MixModulatedDryWet(balance, level, i2, a2, 4, false);
    p_.Value().SetRange(-1.0, 1.0);
    p_.SetTarget(0.4);
    p_.SetPrevious(0.4);
    plugin->GetChannelHelpers().ApplyBalanceTo(p_, i2, b2, 4, false);
    for (int32_t c = 0; c < 2; ++c) EXPECT_FLOAT_EQ(a[c][2], b[c][2]);
}

TEST_F(ModulatedHelpers, ValuesOfTheBlockInValueUnits)
{
    // A ramp from 0.2 to 0.6 over four samples plus a modulation of 0.1, on 10..20.
    YParameterDouble& p = Make(10.0, 20.0, 16.0);
    p.SetPrevious(12.0);
    source.function = [](int32_t) { return 0.1; };
    double values[4];
    Piece();
    plugin->GetChannelHelpers().GetModulatedValue(p, values, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(values[i], 10.0 + 10.0 * (0.3 + 0.1 * i), 1e-6) << i;
    EXPECT_EQ(p.GetPrevious(), 16.0);
    // Held: a constant.
    Piece();
    plugin->GetChannelHelpers().GetModulatedValue(p, values, 4);
    for (double v : values) EXPECT_NEAR(v, 17.0, 1e-6);
}

TEST_F(ModulatedHelpers, ParameterValueWithModulationWrapsLimitsOrMovesInHertz)
{
    struct Case
    {
        const char* what;
        double value;       // on 0..1
        double modulation;  // the source's value
        bool circular, frequency, active;
        double expected;
    };
    const double ln1000 = std::log(1000.0), ln20 = std::log(20.0);
    const double x1000 = (std::log(1000.0) - ln20) / ln1000;
    const Case cases[] = {
        {"inactive: the plain value", 0.3, 0.5, false, false, false, 0.3},
        {"added", 0.3, 0.25, false, false, true, 0.55},
        {"limited to 1", 0.7, 0.5, false, false, true, 1.0},
        {"limited to 0", 0.2, -0.5, false, false, true, 0.0},
        {"wrapped", 0.7, 0.5, true, false, true, 0.2},
        {"1000 Hz + 0.1 x 10000 Hz", x1000, 0.1, false, true, true, (std::log(2000.0) - ln20) / ln1000},
        {"hertz limited to 20 kHz", x1000, 5.0, false, true, true, 1.0},
    };
    for (const Case& c : cases)
    {
        YParameterDouble& p = Make(0.0, 1.0, c.value);
        p.GetModulationBlock()->SetCircular(c.circular);
        p.GetModulationBlock()->SetDomain(c.frequency ? YParameterModulation::kDomainLinearFrequency
                                                      : YParameterModulation::kDomainOff);
        p.SetModulationActive(c.active);
        source.function = [m = c.modulation](int32_t) { return m; };
        Piece();
        EXPECT_NEAR(plugin->GetChannelHelpers().GetModulatedParameterValue(p), c.expected, 1e-6) << c.what;
    }
}

TEST_F(ModulatedHelpers, ModulatedMembersAllocateNothing)
{
    YParameterDouble& gain = Make(-24.0, 24.0, 0.0);
    YParameterDouble& volume = Make(0.0, 1.0, 0.5);
    YParameterDouble& balance = Make(-1.0, 1.0, 0.0);
    YParameterDouble& level = Make(-24.0, 24.0, 6.0);
    YParameterDouble& mix = Make(0.0, 1.0, 0.5);
    YParameterDouble& width = Make(-1.0, 1.0, 0.0);
    source.function = [](int32_t i) { return 0.001 * (i % 100); };
    std::vector<double> values(4096);
    // Blocks on the stack (512) and from the scratch pool (4096).
    for (int32_t count : {512, 4096})
    {
        std::vector<float> l(size_t(count), 0.5f), r(size_t(count), -0.25f), x(size_t(count), 0.0f), y(size_t(count), 0.0f);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {x.data(), y.data()};
        auto all = [&] {
            Piece();
            plugin->GetChannelHelpers().ApplyModulatedGain(gain, in, out, count, 0.5);
            plugin->GetChannelHelpers().ApplyModulatedGainTo(volume, in, out, count, true);
            plugin->GetChannelHelpers().ApplyModulatedGainAndBalanceTo(volume, balance, in, out, count, true);
            plugin->GetChannelHelpers().MixModulatedDryWet(balance, level, in, out, count, false);
            plugin->GetChannelHelpers().ApplyModulatedStereo(mix, in, out, count, true);
            plugin->GetChannelHelpers().ApplyModulatedWidth(width, out, count);
            plugin->GetChannelHelpers().GetModulatedValue(mix, values.data(), count);
            EXPECT_GE(plugin->GetChannelHelpers().GetModulatedParameterValue(mix), 0.0);
        };
        all();  // the scratch pool gets its blocks
        AllocationCounter allocations;
        all();
        EXPECT_EQ(allocations.Count(), 0) << count;
    }
}
}  // namespace YChannelHelpersTest
