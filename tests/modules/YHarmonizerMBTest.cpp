// The multiband harmonizer "HarmMB": its registry row and identity, six harmonizer bands with the
// harmonizer's default harmony and one active band, one band sounding as a lone harmonizer does,
// and a band's "Mode" change reaching the container as a latency change.
#include "ModuleTestHost.h"
#include "ModuleTestSupport.h"

#include "modules/harmonizer/YHarmonizer.h"
#include "modules/harmonizer/YHarmonizerMB.h"

#include <gtest/gtest.h>

#include <memory>

namespace YHarmonizerMBTest
{
using namespace module_test;

constexpr double kRate = 48000.0;

TEST(YHarmonizerMB, RegistryRowAndIdentity)
{
    for (const char* name : {"HarmMB", "HarmonizerMB"})
    {
        module_test_host::RegistryMade made = module_test_host::MakeFromRegistry(name);
        ASSERT_NE(dynamic_cast<YHarmonizerMB*>(made.module.get()), nullptr) << name;
        EXPECT_EQ(made.category, Text("Spectral"));
    }
    YHarmonizerMB container(Descriptor());
    EXPECT_EQ(container.GetIdentityText(1), Text("YHarmonizerMB"));
    EXPECT_EQ(container.GetIdentityText(2), Text("YMultiBandHarmonizer"));
    EXPECT_EQ(container.GetIdentityText(3), Text("YMultiBandHarmonizer"));
    EXPECT_EQ(container.GetIdentityText(7), Text("Pitch Shift"));
}

TEST(YHarmonizerMB, SixHarmonizerBandsWithTheDefaultHarmonyAndOneActive)
{
    for (const char* product : {"Sirelo", "YPallowin Drums"})
    {
        SCOPED_TRACE(product);
        Rig<YHarmonizerMB> rig(std::make_unique<YHarmonizerMB>(Descriptor(product)), 2, kRate);
        YHarmonizerMB& m = rig.module;
        ASSERT_EQ(m.GetBandProcessorCount(), 6);
        EXPECT_EQ(m.GetActiveBandCount(), 1);
        for (int32_t b = 0; b < m.GetBandProcessorCount(); ++b)
        {
            auto* band = dynamic_cast<YHarmonizer*>(&m.GetBandProcessor(b));
            ASSERT_NE(band, nullptr) << b;
            EXPECT_EQ(band->GetOuter(), &m) << "the container is the band's outer instance";
            EXPECT_EQ(band->IsDrumVariant(), std::string(product) != "Sirelo") << "the container's product";
            if (band->IsDrumVariant()) continue;
            for (int32_t key = 0; key < YHarmonizer::kKeyCount; ++key)
                EXPECT_EQ(band->IsKeyEnabled(key), key == YHarmonizer::kUnisonKey) << "band " << b << " key " << key;
        }
    }
}

TEST(YHarmonizerMB, OneBandSoundsAsALoneHarmonizer)
{
    const size_t n = 24000;
    const Signal l = Sine(n, 220.0, 0.4, kRate), r = Sine(n, 330.0, 0.3, kRate);
    Rig<YHarmonizer> lone(std::make_unique<YHarmonizer>(Descriptor()), 2, kRate);
    Rig<YHarmonizerMB> container(std::make_unique<YHarmonizerMB>(Descriptor()), 2, kRate);
    // A fifth up as well as the unison, in both.
    lone.module.SetKeyEnabled(YHarmonizer::kUnisonKey + 7, true);
    static_cast<YHarmonizer&>(container.module.GetBandProcessor(0)).SetKeyEnabled(YHarmonizer::kUnisonKey + 7, true);
    EXPECT_EQ(container.module.GetLatency(), lone.module.GetLatency());
    const Signals a = lone.Run({l, r}), b = container.Run({l, r});
    double largest = 0.0, difference = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < n; ++i)
        {
            largest = std::max(largest, double(std::fabs(a[c][i])));
            difference = std::max(difference, double(std::fabs(a[c][i] - b[c][i])));
        }
    EXPECT_GT(largest, 0.1);
    EXPECT_LT(difference, 1e-4);
}

TEST(YHarmonizerMB, ABandsModeChangeReachesTheContainerAsALatencyChange)
{
    struct Listener : YEventListener
    {
        int32_t calls = 0;
        void OnChanged(const YEventValue&) { ++calls; }
    } listener;
    Rig<YHarmonizerMB> rig(std::make_unique<YHarmonizerMB>(Descriptor()), 2, kRate);
    YHarmonizerMB& m = rig.module;
    m.GetInstanceEvent(YAudioPluginBase::kEventLatencyChanged).Connect(&listener, &Listener::OnChanged);
    auto& band = static_cast<YHarmonizer&>(m.GetBandProcessor(3));
    // As an edit sets it: the value, then the change announced.
    module_test_host::SetNormalized(band.m_Mode, double(YHarmonizer::kGranular) / (YHarmonizer::kModeCount - 1));
    EXPECT_EQ(band.m_Mode.Value().Get(), YHarmonizer::kGranular);
    EXPECT_GE(listener.calls, 1);
    // The active band (band 0) sets the container's latency: its spectral frame, then none.
    const int32_t spectral = m.GetLatency();
    EXPECT_GT(spectral, 0);
    auto& first = static_cast<YHarmonizer&>(m.GetBandProcessor(0));
    module_test_host::SetNormalized(first.m_Mode, double(YHarmonizer::kGranular) / (YHarmonizer::kModeCount - 1));
    rig.Run({Sine(512, 220.0, 0.3, kRate), Sine(512, 220.0, 0.3, kRate)});
    m.Setup();
    EXPECT_EQ(first.GetLatency(), 0);
    EXPECT_EQ(m.GetLatency(), 0);
}
}  // namespace YHarmonizerMBTest
