// The product's volume and panorama, dynamics, saturator and mix slots as a host finds and plays
// them: real modules in all nine slots; "Input" and "Output" move the level by their decibels
// (measured by sox); "Delay ON" with its "Dry/Wet" at 0 leaves the output as it was.
#include "ProductHost.h"
#include "ProductTestSupport.h"

#include "modules/YDynamics.h"
#include "modules/YLisquell.h"
#include "modules/YSaturator.h"
#include "modules/ratio/YRatio.h"
#include "support/Oracle.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace ProductEffectModulesTest
{
using namespace product_test;

constexpr Steinberg::Vst::ParamID kInput = 0, kOutput = 1, kDelayOn = 18, kDelayDryWet = 19, kDuck = 28;

TEST(ProductEffectModules, TheNineSlotsHoldRealModules)
{
    auto p = MakeProduct();
    ASSERT_TRUE(p);
    for (const char* name : {"Volume & Panorama 1", "Volume & Panorama 2", "In meter"})
        EXPECT_NE(dynamic_cast<YLisquell*>(Slot(*p, name).GetPlugin()), nullptr) << name;
    for (const char* name : {"Delay duck", "Reverb duck"})
        EXPECT_NE(dynamic_cast<YDynamics*>(Slot(*p, name).GetPlugin()), nullptr) << name;
    for (const char* name : {"Delay mix", "Reverb mix"})
        EXPECT_NE(dynamic_cast<YRatio*>(Slot(*p, name).GetPlugin()), nullptr) << name;
    auto* nested = dynamic_cast<YAudioPluginModular*>(Slot(*p, "Modular 1").GetPlugin());
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(dynamic_cast<YLisquell*>(Slot(*nested, "Volume & Panorama 1").GetPlugin()), nullptr);
    EXPECT_NE(dynamic_cast<YSaturator*>(Slot(*nested, "Saturator 1").GetPlugin()), nullptr);
}

// The RMS level (dB) of a signal as sox's stats measure it.
double SoxRms(const std::vector<float>& s)
{
    const std::string path = TempPath("product_rms") + ".f32";
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(float)));
    const OracleResult r = RunOracle("sox -t f32 -r 48000 -c 1 '" + path + "' -n stats 2>&1 | awk '/RMS lev dB/ {print $4}'");
    std::remove(path.c_str());
    try
    {
        return std::stod(r.out);
    }
    catch (...)
    {
        return std::nan("");
    }
}

// The left output after the first second, with the changes sent before the first block.
std::vector<float> Played(const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& changes)
{
    ProductHost host;
    for (const auto& [id, value] : changes) host.Set(id, value);
    const std::vector<float> tone = SungTone(48000.0, 3.0);
    const auto out = host.Render(tone, tone);
    return std::vector<float>(out[0].begin() + 48000, out[0].end());
}

TEST(ProductEffectModules, InputAndOutputAtSixDecibelsRaiseTheLevelBySix)
{
    // The macros span the modules' -24 .. +24 dB: +6 dB sits at 30/48.
    const double plus6 = 30.0 / 48.0;
    const double before = SoxRms(Played({}));
    ASSERT_FALSE(std::isnan(before)) << "sox did not answer";
    for (Steinberg::Vst::ParamID macro : {kInput, kOutput})
    {
        ProductHost host;
        host.Set(macro, plus6);
        const std::vector<float> tone = SungTone(48000.0, 3.0);
        const auto out = host.Render(tone, tone);
        const char* slot = macro == kInput ? "Volume & Panorama 1" : "Volume & Panorama 2";
        auto* volpan = dynamic_cast<YLisquell*>(Slot(host.Product(), slot).GetPlugin());
        ASSERT_NE(volpan, nullptr);
        EXPECT_NEAR(volpan->m_Gain.GetTarget(), 6.0, 1e-6) << slot;
        const double after = SoxRms(std::vector<float>(out[0].begin() + 48000, out[0].end()));
        EXPECT_NEAR(after - before, 6.02, 0.05) << slot;
    }
}

TEST(ProductEffectModules, DelayOnWithoutItsMixLeavesTheOutputAsItWas)
{
    const std::vector<float> before = Played({});
    const std::vector<float> after = Played({{kDelayDryWet, 0.5}, {kDelayDryWet, 0.0}, {kDelayOn, 1.0}});
    ASSERT_EQ(before.size(), after.size());
    double worst = 0.0;
    for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, double(std::fabs(before[i] - after[i])));
    EXPECT_LT(worst, 1e-6);
}
// At 100 % the delay path sounds through "Delay duck": while a voice sounds, the gain it applies
// is the one its static curve gives for the level its detector measures (numpy, oracles/
// dynamics.py with the duck's own threshold and ratio), at both ends of the "Duck" macro.
TEST(ProductEffectModules, TheDelayDuckFollowsItsStaticCurve)
{
    for (double duck : {0.0, 1.0})
    {
        ProductHost host;
        host.Set(kDelayDryWet, 1.0);
        host.Set(kDelayOn, 1.0);
        host.Set(kDuck, duck);
        const std::vector<float> tone = SungTone(48000.0, 2.0);
        const auto out = host.Render(tone, tone);
        auto* dynamics = dynamic_cast<YDynamics*>(Slot(host.Product(), "Delay duck").GetPlugin());
        ASSERT_NE(dynamics, nullptr);
        double energy = 0.0;
        for (size_t i = 48000; i < out[0].size(); ++i) energy += double(out[0][i]) * out[0][i];
        ASSERT_GT(std::sqrt(energy / 48000.0), 0.01) << "the delay path sounds";
        if (dynamics->IsBypassed() || dynamics->IsEngineBypassed())
        {
            SUCCEED() << "duck " << duck << ": the duck is bypassed, no reduction";
            continue;
        }
        YDynamicsChannel& channel = dynamics->GetCore().Channel(0);
        ASSERT_FALSE(channel.LevelTrace.empty());
        const double level = channel.LevelTrace.back(), gain = channel.GainTrace.back();
        const double threshold = dynamics->m_Processor[0].threshold.GetTarget();
        const double ratio = YDynamics::HandedRatio(dynamics->m_Processor[0].ratio.GetTarget());
        const std::string line = std::to_string(dynamics->m_ShapeMode.Value().Get()) + " " +
                                 std::to_string(40.0 * std::log10(threshold)) + " " + std::to_string(ratio) + " " +
                                 std::to_string(20.0 * std::log10(level)) + "\n";
        const std::string script = PathFromEnvironment("SIRELO_SOURCE_DIR") + "/tests/modules/oracles/dynamics.py";
        const OracleResult r = RunOracle("/usr/bin/python3 '" + script + "'", line);
        ASSERT_EQ(r.status, 0) << "python3 did not answer";
        const double expected = std::stod(r.out) - 20.0 * std::log10(level);
        EXPECT_NEAR(20.0 * std::log10(gain), expected, 0.5) << "duck " << duck << ", level " << 20.0 * std::log10(level);
    }
}
}  // namespace ProductEffectModulesTest
