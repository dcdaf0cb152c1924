// The product's second voice "Unison 1" as a host plays it: a real spectral unison, addressed by
// exact parameter paths; "Key" moves its harmonizer type and scale as the built-in links say;
// "Second voice transpose" moves its first interval while "Key follow" is off and leaves it at
// 0 semitones while "Key follow" holds the link's range there; it stays off until "Second voice
// ON" (with "Key follow" on, as built in) switches it on, which adds its frame to the product's
// latency, and a new frame size reaches that latency; running, it spreads the second voice's bus
// across the channels (numpy correlation).
#include "ProductHost.h"
#include "ProductTestSupport.h"

#include "../dsp/PythonOracle.h"
#include "modules/unison/YSpectralUnison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ProductUnisonTest
{
using namespace product_test;

constexpr Steinberg::Vst::ParamID kKey = 9, kSecondVoiceOn = 10, kSecondVoiceTranspose = 11, kKeyFollow = 31;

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

// "Second voice transpose" (25 steps) moves "Harmonizer 2 - Global pitch - Semitones", "Value -
// Shift" and the unison's "Voicing 1 - Interval 1" (-12..12) from each link's base value to its
// high value. "Key follow" rewrites the second and third links' ranges: on (as built in) the
// interval's range is 0.5 to 0.5, so the interval stays at 0 semitones (the unison snaps
// the transposed voice to the key) and "Value - Shift" spans 0..1; off, the interval spans
// -12..12 and "Value - Shift" stays at 0. The position is set before "Key follow" moves, in the
// same block or later, so the ranges reach the targets without the macro moving again.
TEST(ProductUnison, SecondVoiceTransposeMovesIntervalOneWhereKeyFollowLetsIt)
{
    struct Case
    {
        bool keyFollow;
        bool later;  // "Key follow" changed blocks after the position was set
        int step;    // of the macro's 25
        int interval;
        double shift;
    };
    const Case cases[] = {
        {true, false, 0, 0, 0.0},    {true, false, 5, 0, 5.0 / 24.0}, {true, false, 12, 0, 0.5},
        {true, false, 24, 0, 1.0},   {false, false, 0, -12, 0.0},     {false, false, 5, -7, 0.0},
        {false, false, 12, 0, 0.0},  {false, false, 19, 7, 0.0},      {false, false, 24, 12, 0.0},
        {false, true, 17, 5, 0.0},   {true, true, 17, 0, 17.0 / 24.0},
    };
    const std::vector<float> quiet(12000, 1e-3f);
    for (const Case& c : cases)
    {
        const double position = c.step / 24.0;
        SCOPED_TRACE(testing::Message() << "key follow " << c.keyFollow << (c.later ? " later" : "") << ", step "
                                        << c.step);
        ProductHost host;
        host.Set(kSecondVoiceTranspose, position);
        if (c.later)
        {
            // The other way first, so that the change under test moves the ranges.
            host.Set(kKeyFollow, c.keyFollow ? 0.0 : 1.0);
            host.Render(quiet, quiet);
        }
        host.Set(kKeyFollow, c.keyFollow ? 1.0 : 0.0);
        host.Render(quiet, quiet);
        CustomPlugin& p = host.Product();
        YSpectralUnison* unison = UnisonOne(p);
        ASSERT_NE(unison, nullptr);
        YParameterInt& interval = unison->GetHarmonizer().GetSet(0).intervals[0];
        YParameterBase* semitones = Row(p, "Harmonizer 2 - Global pitch - Semitones");
        YParameterBase* shift = Row(p, "Value - Shift");
        ASSERT_NE(semitones, nullptr);
        ASSERT_NE(shift, nullptr);

        // Each target sits where its link's base and high values put it at the position.
        YMultiParameter& macro = p.GetMultiParameterAt(int32_t(kSecondVoiceTranspose));
        ASSERT_EQ(macro.GetTargetCount(), 3);
        const YParameterBase* expected[] = {semitones, shift, &interval};
        for (int32_t k = 0; k < 3; ++k)
        {
            const YMultiParameterTarget& target = *macro.GetTarget(k);
            ASSERT_TRUE(target.HasValidTarget()) << "target " << k;
            EXPECT_EQ(p.GetControls().GetParameter(target.GetTargetIndex()), expected[k]) << "target " << k;
            const double mapped = target.GetLow() + (target.GetHigh() - target.GetLow()) * position;
            // The interval's 25 steps are 1/24 apart.
            EXPECT_NEAR(expected[k]->GetNormalized(), mapped, k == 2 ? 0.5 / 24.0 : 1e-6) << "target " << k;
        }
        EXPECT_NEAR(semitones->GetNormalized(), position, 1e-6);
        EXPECT_NEAR(shift->GetNormalized(), c.shift, 1e-6);
        EXPECT_EQ(interval.Value().Get(), c.interval);
    }
}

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

// With "Second voice ON" the second voice's bus is "Mixer 1"'s second input, heard alone here. On
// a sung tone its two channels stay one (correlation 1) while "Key follow" is off and the unison
// is off; with "Key follow" on the unison's voices (4 at the built-in settings), spread across the
// stereo field, take the correlation below 0.9. The whole output (the main voice mixed in) is
// printed too.
TEST(ProductUnison, RunningUnisonWidensTheSecondVoicesBus)
{
    constexpr double kRate = 48000.0;
    const std::vector<float> tone = SungTone(kRate, 2.5);
    std::vector<std::vector<std::vector<float>>> outputs;
    for (const bool keyFollow : {false, true})
        for (const bool solo : {true, false})
        {
            ProductHost host;
            host.Set(kKeyFollow, keyFollow ? 1.0 : 0.0);
            host.Set(kSecondVoiceOn, 1.0);
            if (solo)
            {
                YParameterBase* row = Row(host.Product(), "Mixer 1 - Input 2 - Solo");
                ASSERT_NE(row, nullptr);
                row->SetNormalized(1.0);
            }
            const std::vector<std::vector<float>> out = host.Render(tone, tone, {512});
            EXPECT_EQ(Slot(host.Product(), "Unison 1").GetEnabled().Get(), keyFollow);
            if (keyFollow)
            {
                YSpectralUnison* unison = UnisonOne(host.Product());
                ASSERT_NE(unison, nullptr);
                EXPECT_NEAR(unison->m_Voices.Value().Get(), 4.0, 1e-9);
            }
            outputs.push_back(out);
        }
    // From 1 s on: the unison's frame and the switched slots have settled.
    const std::vector<double> figures = ChannelCorrelations(outputs, size_t(kRate));
    ASSERT_EQ(figures.size(), 4u);
    std::printf("Correlation of the channels: key follow off, second voice's bus %.4f, output %.4f; key follow on, "
                "second voice's bus %.4f, output %.4f\n",
                figures[0], figures[1], figures[2], figures[3]);
    EXPECT_GT(figures[0], 0.9999) << "key follow off: the harmonizer alone is mono";
    EXPECT_LT(figures[2], 0.9) << "key follow on: the unison widens the bus";
    EXPECT_LT(figures[3], figures[1]) << "and the output";
}
}  // namespace ProductUnisonTest
