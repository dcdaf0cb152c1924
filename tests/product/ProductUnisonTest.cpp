// The product's second voice "Unison 1" as a host plays it: a real spectral unison, addressed by
// exact parameter paths; "Key" moves its harmonizer type and scale as the built-in links say; it
// stays off until "Second voice ON" (with "Key follow" on, as built in) switches it on, which
// adds its frame to the product's latency, and a new frame size reaches that latency.
#include "ProductHost.h"
#include "ProductTestSupport.h"

#include "modules/unison/YSpectralUnison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ProductUnisonTest
{
using namespace product_test;

constexpr Steinberg::Vst::ParamID kKey = 9, kSecondVoiceOn = 10;

YSpectralUnison* UnisonOne(CustomPlugin& p) { return dynamic_cast<YSpectralUnison*>(Slot(p, "Unison 1").GetPlugin()); }

TEST(ProductUnison, UnisonOneIsTheSpectralVariantAndItsPathsAreExact)
{
    auto p = MakeProduct();
    ASSERT_TRUE(p);
    YSpectralUnison* unison = UnisonOne(*p);
    ASSERT_NE(unison, nullptr);
    EXPECT_EQ(unison->GetLatency(), 2048);
    // The built-in links find the harmonizer's own parameters, not look-alikes.
    YUnisonHarmonizer& h = unison->GetHarmonizer();
    EXPECT_EQ(Row(*p, "Unison 1 - Harmonizer - Type"), &h.m_Type);
    EXPECT_EQ(Row(*p, "Unison 1 - Harmonizer - Scale"), &h.m_Scale);
    EXPECT_EQ(Row(*p, "Unison 1 - Voicing 1 - Interval 1"), &h.GetSet(0).intervals[0]);
}

// "Second voice transpose" reaches "Voicing 1 - Interval 1" through the exact path (above); its
// value there follows the macro's first parameter, the harmonizer "Harmonizer 2", which is not
// built yet, so only the key's links are measured here.
TEST(ProductUnison, KeyBanksSetTheHarmonizerTypeAndScale)
{
    struct Case
    {
        double key;          // macro position
        double type, scale;  // normalized targets the links give
    };
    // "Key" banks: 0 Chromatic, 1 C Maj, 2 C min; their links set type 0 / 0.6667 / 0.6667 and
    // scale 0 / 0 / 0.1818.
    const Case cases[] = {{0.0, 0.0, 0.0}, {1.0 / 24.0, 0.6667, 0.0}, {2.0 / 24.0, 0.6667, 0.1818}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        auto p = MakeProduct();
        ASSERT_TRUE(p);
        p->QueueHostAutomation(0, kKey, c.key);
        Settle(*p, 24000);
        YSpectralUnison* unison = UnisonOne(*p);
        ASSERT_NE(unison, nullptr);
        YUnisonHarmonizer& h = unison->GetHarmonizer();
        // Menus land on their nearest item.
        EXPECT_NEAR(h.m_Type.GetNormalized(), c.type, 0.01);
        EXPECT_NEAR(h.m_Scale.GetNormalized(), c.scale, 0.05);
    }
}

TEST(ProductUnison, SecondVoiceOnSwitchesItOnWithItsLatency)
{
    ProductHost host;
    const std::vector<float> tone = SungTone(48000.0, 0.5);
    host.Render(tone, tone);
    EXPECT_FALSE(Slot(host.Product(), "Unison 1").GetEnabled().Get());
    const int32_t off = host.Latency();
    host.Set(kSecondVoiceOn, 1.0);
    host.Render(tone, tone);
    host.Product().WaitForDeferredWork();
    host.Render(tone, tone);
    EXPECT_TRUE(Slot(host.Product(), "Unison 1").GetEnabled().Get());
    // The second voice's slots add their frames (the unison's among them).
    const int32_t on = host.Latency();
    EXPECT_GE(on, off + 2048);

    // The unison's larger frame (4096 samples) reaches the host's latency through the engine's
    // re-check.
    YSpectralUnison* unison = UnisonOne(host.Product());
    ASSERT_NE(unison, nullptr);
    unison->m_BufferSize.Value().Set(12);
    unison->m_BufferSize.NotifyChanged();
    EXPECT_EQ(unison->GetLatency(), 4096);
    host.Render(tone, tone);
    host.Product().WaitForDeferredWork();
    host.Render(tone, tone);
    EXPECT_EQ(host.Latency(), on + 2048);
}
}  // namespace ProductUnisonTest
