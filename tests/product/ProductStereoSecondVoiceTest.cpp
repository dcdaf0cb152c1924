// The product's double tracker "Brisvane 1" and mixer "Mixer 1" are the real modules: "Stereo
// Voice On" turns a mono voice into two channels that no longer agree (numpy correlation), and
// "Level Of Second Voice" sets the mixer's second input so that at 0 the second voice adds
// nothing and at full level it raises the output.
#include "ProductHost.h"

#include "../dsp/PythonOracle.h"
#include "modules/brisvane/YBrisvane.h"
#include "modules/mixer/YMixer.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ProductStereoSecondVoiceTest
{
using namespace product_test;

constexpr Steinberg::Vst::ParamID kSecondVoiceOn = 10, kSecondVoiceLevel = 13, kStereoVoiceOn = 14;
constexpr double kRate = 48000.0;
constexpr double kTone = 987.7666;  // B5: a note the corrector leaves where it is

std::vector<float> Tone(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = float(0.25 * std::sin(2.0 * M_PI * kTone * double(i) / kRate));
    return v;
}

// Both output channels of a mono tone, from 0.5 s on (the switched modules have settled).
std::vector<std::vector<float>> SteadyOutput(ProductHost& host, double seconds = 2.0)
{
    const std::vector<float> tone = Tone(size_t(seconds * kRate));
    std::vector<std::vector<float>> out = host.Render(tone, tone, {512});
    for (auto& channel : out) channel.erase(channel.begin(), channel.begin() + long(kRate / 2));
    return out;
}

double RmsOf(const std::vector<float>& s)
{
    double sum = 0.0;
    for (float v : s) sum += double(v) * v;
    return std::sqrt(sum / double(std::max<size_t>(s.size(), 1)));
}

TEST(ProductStereoSecondVoice, TheDoublerAndTheMixerSlotsAreTheRealModules)
{
    auto p = MakeProduct();
    EXPECT_NE(dynamic_cast<YBrisvane*>(Slot(*p, "Brisvane 1").GetPlugin()), nullptr);
    EXPECT_NE(dynamic_cast<YMixer*>(Slot(*p, "Mixer 1").GetPlugin()), nullptr);
    EXPECT_FALSE(Slot(*p, "Brisvane 1").GetEnabled().Get()) << "off at the defaults";
    EXPECT_FALSE(Slot(*p, "Mixer 1").GetEnabled().Get()) << "off at the defaults";
    // Every stored path of the built-in settings resolves on the real mixer.
    EXPECT_NE(Row(*p, "Mixer 1 - Input 2 - Volume"), nullptr);
}

TEST(ProductStereoSecondVoice, StereoVoiceOnDecorrelatesTheChannelsAndOffLeavesThemIdentical)
{
    std::vector<double> identical;
    std::vector<std::vector<std::vector<float>>> outputs;
    for (const bool on : {false, true})
    {
        ProductHost host;
        if (on) host.Set(kStereoVoiceOn, 1.0);
        const auto out = SteadyOutput(host);
        double largest = 0.0;
        for (size_t i = 0; i < out[0].size(); ++i) largest = std::max(largest, double(std::fabs(out[0][i] - out[1][i])));
        identical.push_back(largest);
        outputs.push_back(out);
    }
    EXPECT_EQ(identical[0], 0.0) << "off: identical channels";
    const std::vector<double> figures = ChannelCorrelations(outputs);
    ASSERT_EQ(figures.size(), 2u);
    std::printf("Correlation of the channels, stereo voice off %.4f, on %.4f\n", figures[0], figures[1]);
    EXPECT_GT(figures[0], 0.9999);
    EXPECT_LT(figures[1], 0.9);
}

// The second voice is what a level adds to the output at level 0; between two levels it moves by
// the difference of the decibels its mixer input shows (the square of the level is the gain).
TEST(ProductStereoSecondVoice, LevelOfSecondVoiceScalesTheSecondVoiceByItsDecibels)
{
    struct Run
    {
        double level;
        std::vector<float> left;
        double volume;
    };
    std::vector<Run> runs = {{0.0, {}, 0.0}, {1.0, {}, 0.0}, {0.5, {}, 0.0}};
    for (Run& run : runs)
    {
        ProductHost host;
        host.Set(kSecondVoiceOn, 1.0);
        host.Set(kSecondVoiceLevel, run.level);
        run.left = SteadyOutput(host)[0];
        auto* mixer = dynamic_cast<YMixer*>(Slot(host.Product(), "Mixer 1").GetPlugin());
        ASSERT_NE(mixer, nullptr);
        EXPECT_TRUE(Slot(host.Product(), "Mixer 1").GetEnabled().Get());
        run.volume = mixer->GetInput(2).volume.Value().Get();
    }
    // The link runs up to 0.7071 of the square-law level's control: full level is unity gain.
    EXPECT_NEAR(runs[0].volume, 0.0, 1e-9);
    EXPECT_NEAR(runs[1].volume, 1.0, 1e-3);
    EXPECT_NEAR(runs[2].volume, 0.25, 1e-3);
    ProductHost off;
    const double main = RmsOf(SteadyOutput(off)[0]);
    EXPECT_NEAR(20.0 * std::log10(RmsOf(runs[0].left) / main), 0.0, 0.01) << "level 0 adds nothing";
    auto added = [&](const Run& run) {
        std::vector<float> d(run.left.size());
        for (size_t i = 0; i < d.size(); ++i) d[i] = run.left[i] - runs[0].left[i];
        return RmsOf(d);
    };
    const double full = added(runs[1]), half = added(runs[2]);
    ASSERT_GT(full, 0.01);
    const double shown = 40.0 * std::log10(runs[1].volume / runs[2].volume);
    std::printf("Second voice at full level %+.2f dB of the main voice; at half level %.2f dB lower (the mixer shows "
                "%.2f dB)\n", 20.0 * std::log10(full / main), 20.0 * std::log10(full / half), shown);
    EXPECT_NEAR(20.0 * std::log10(full / half), shown, 0.05);
}
}  // namespace ProductStereoSecondVoiceTest
