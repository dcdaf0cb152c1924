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

#include <gtest/gtest.h>

#include <string>

namespace ProductEffectModulesTest
{
using namespace product_test;

constexpr Steinberg::Vst::ParamID kInput = 0, kOutput = 1, kDelayOn = 18, kDelayDryWet = 19;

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
}  // namespace ProductEffectModulesTest
