// The multiband dynamics: six dynamics bands, the identity texts by creation name, and the rule
// that a temporary-gain boost is taken back only as far as the bands' mean ratio lets it through.
#include "modules/YDynamicsMB.h"

#include "ModuleTestHost.h"
#include "modules/YDynamics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dynamics_mb_test
{
namespace
{
using namespace module_test_host;
using DynamicsMB = ModuleInstance<YDynamicsMB>;

void SetValue(YParameterDouble& p, double v) { SetNormalized(p, p.Value().ValueToNormalized(v)); }

TEST(YDynamicsMB, SixDynamicsBandsAndTheIdentityByCreationName)
{
    struct Case
    {
        const char* name;
        const char* first;
    };
    const Case cases[] = {{"YDynamicsMB", "YDynamicsMB"}, {"YDynamicsMBLarge", "YDynamicsMBLarge"},
                          {"Sirelo", "YDynamicsMB"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicsMB k(48000.0, 2, c.name);
        YDynamicsMB& mb = *k.module;
        EXPECT_EQ(Utf8(mb.GetIdentityText(1)), c.first);
        EXPECT_EQ(Utf8(mb.GetIdentityText(2)), "YDynamicsMB");
        EXPECT_EQ(Utf8(mb.GetIdentityText(4)), "YMultiBandDynamics");
        EXPECT_EQ(Utf8(mb.GetIdentityText(7)), "Dynamics");
        ASSERT_EQ(mb.GetBandProcessorCount(), 6);
        for (int32_t b = 0; b < 6; ++b)
        {
            auto* band = dynamic_cast<YDynamics*>(&mb.GetBandProcessor(b));
            ASSERT_NE(band, nullptr) << b;
            EXPECT_EQ(band->GetOutermost(), &mb) << b;
        }
    }
    EXPECT_NE(dynamic_cast<YDynamicsMB*>(MakeFromRegistry("DynamicsMB").module.get()), nullptr);
}

TEST(YDynamicsMB, ABoostIsTakenBackAtTheBandsMeanRatio)
{
    struct Case
    {
        double tempGain;
        bool on[2];
        double exponent, gainDb;
    };
    const Case cases[] = {
        {6.0, {true, true}, 1.0 / 3.0, 4.0},  // ratios 2 and 4: 2 dB taken back
        {6.0, {false, false}, 1.0, 0.0},
        {-6.0, {true, true}, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tempGain + c.on[0]);
        DynamicsMB k(48000.0, 2);
        YDynamicsMB& mb = *k.module;
        const double ratios[2] = {2.0, 4.0};
        for (int32_t b = 0; b < mb.GetBandProcessorCount(); ++b)
        {
            YDynamics::Processor& p = static_cast<YDynamics&>(mb.GetBandProcessor(b)).m_Processor[0];
            SetNormalized(p.group, b < 2 && c.on[b] ? 1.0 : 0.0);
            if (b < 2) SetValue(p.ratio, ratios[b]);
            // The threshold at full scale: a quiet tone is not compressed.
            SetValue(p.threshold, p.threshold.Value().GetMax());
        }
        SetValue(mb.TempGainParameter, c.tempGain);
        const Signal tone = Sine(1000.0, 48000.0, 24000, 0.01);
        k.Run({tone, tone});
        EXPECT_NEAR(mb.UpdateTempGainReversal(), c.exponent, 1e-9);
        const Signals out = k.Run({tone, tone});
        EXPECT_NEAR(20.0 * std::log10(Rms(out[0], 4000) / Rms(tone, 4000)), c.gainDb, 0.2);
    }
}
}  // namespace
}  // namespace dynamics_mb_test
