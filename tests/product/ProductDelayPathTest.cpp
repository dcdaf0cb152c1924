// The delay path's band-pass and vibrato slots are the real modules: with "Delay ON" the path
// bends a tone's pitch at the vibrato's built-in rate (aubio's yinfft as the tracker), and the
// band-pass at its defaults passes the signal unchanged.
#include "ProductTestSupport.h"

#include "engine/YAudioPluginModular.h"
#include "modules/YBandPass.h"
#include "modules/YVibrato.h"
#include "modules/feedback/YFeedback.h"
#include "support/AubioPitch.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace product_delay_path_test
{
namespace
{
using namespace product_test;

constexpr double kRate = 48000.0;

std::vector<float> Tone(size_t n)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kRate));
    return s;
}

YAudioPluginModular& DelayPath(CustomPlugin& p)
{
    auto* nested = dynamic_cast<YAudioPluginModular*>(Slot(p, "Modular 1").GetPlugin());
    EXPECT_NE(nested, nullptr);
    return *nested;
}

void SetMacro(CustomPlugin& p, int32_t index, double x)
{
    YParameterBase& value = p.GetMultiParameterAt(index).m_Value;
    value.SetNormalized(x);
    value.SetTargetNormalized(x);
}

TEST(ProductDelayPath, BandPassAndVibratoAreTheRealModules)
{
    auto p = MakeProduct();
    YAudioPluginModular& path = DelayPath(*p);
    auto* bandPass = dynamic_cast<YBandPass*>(Slot(path, "BandPass 1").GetPlugin());
    auto* vibrato = dynamic_cast<YVibrato*>(Slot(path, "Vibrato 1").GetPlugin());
    ASSERT_NE(bandPass, nullptr);
    ASSERT_NE(vibrato, nullptr);
    // Inside the product the vibrato runs in fixed-product mode (its time depth).
    EXPECT_TRUE(vibrato->IsFixedProductMode());
    EXPECT_EQ(vibrato->GetLatency(), vibrato->IsHighQuality() ? 20 : 0);
    EXPECT_FALSE(bandPass->m_HighPass.enable.Get());
    EXPECT_FALSE(bandPass->m_LowPass.enable.Get());
}

TEST(ProductDelayPath, TheDelayPathCarriesTheVibratosPitchModulation)
{
    auto p = MakeProduct();
    SetMacro(*p, 18, 1.0);  // "Delay ON"
    SetMacro(*p, 19, 1.0);  // "Dry/Wet" of the delay group
    Settle(*p);  // the macro controls glide for about 0.2 s
    ASSERT_TRUE(Slot(*p, "Modular 1").GetEnabled().Get());
    YAudioPluginModular& path = DelayPath(*p);
    // "Feedback 1" passes none of the delay's output at its built-in input volume 0; this
    // instance lets it through, so that the vibrato after it has a tone to bend.
    auto* feedback = dynamic_cast<YFeedback*>(Slot(path, "Feedback 1").GetPlugin());
    ASSERT_NE(feedback, nullptr);
    feedback->m_InputVolume.Value().Set(1.0);
    feedback->m_InputVolume.ResetTarget();
    feedback->m_InputVolume.ResetRamp();

    // The path's own output: the band-pass passes the tone, the vibrato bends it. The path is an
    // inner instance: it takes blocks no longer than the block size its outer set it up for.
    const int block = std::min(512, path.GetEffectiveMaxBlockSize());
    ASSERT_GT(block, 0);
    const int n = 96000 / block * block;
    const std::vector<float> tone = Tone(size_t(n));

    // Channel arrays as its outer hands them: every bus's channels at the stride.
    const size_t stride = size_t(std::max(path.GetChannelStride(), 2));
    const size_t inputs = stride * size_t(std::max(path.GetInputBusCount(), 1));
    const size_t outputs = stride * size_t(std::max(path.GetOutputBusCount(), 1));
    std::vector<std::vector<float>> in(inputs, std::vector<float>(size_t(block))), o(outputs, std::vector<float>(size_t(block)));
    std::vector<float*> ins(inputs), outs(outputs);
    std::vector<float> out(tone.size());
    for (int at = 0; at < n; at += block)
    {
        for (size_t c = 0; c < inputs; ++c)
        {
            if (c < 2)
                std::copy_n(tone.begin() + at, block, in[c].begin());
            else
                std::fill(in[c].begin(), in[c].end(), 0.0f);
            ins[c] = in[c].data();
        }
        for (size_t c = 0; c < outputs; ++c) outs[c] = o[c].data();
        path.ProcessAudio_Gate(ins.data(), outs.data(), block, nullptr);
        std::copy(o[0].begin(), o[0].end(), out.begin() + at);
    }
    const std::string wav = TempPath("product_delay_path.wav");
    ASSERT_TRUE(WriteMonoWav16(wav, out, int(kRate)));
    const std::vector<AubioReading> track = AubioPitchTrack(wav, 1024, 256);
    std::remove(wav.c_str());
    ASSERT_FALSE(track.empty()) << "aubiopitch did not run";
    // Cents against 440 Hz over the second half; the vibrato's built-in 4 Hz at 1 ms swings by
    // about 2 pi x 4 x 48 / 48000 (43 cents).
    std::vector<double> cents;
    for (const AubioReading& r : track)
        if (r.time > 0.5 && r.time < 1.9 && r.hz > 0.0) cents.push_back(CentsBetween(r.hz, 440.0));
    ASSERT_GT(cents.size(), 200u);
    // The swing around the track's middle: yinfft with a short buffer reads a steady 440 Hz tone
    // some 14 cents high, so the middle, not 440 Hz, is the unbent pitch.
    const auto [lo, hi] = std::minmax_element(cents.begin(), cents.end());
    const double middle = MedianOf(cents);
    EXPECT_NEAR(*hi - middle, 43.0, 6.0);
    EXPECT_NEAR(middle - *lo, 43.0, 6.0);
    // The swing's rate: upward crossings of the middle per second.
    int crossings = 0;
    for (size_t i = 1; i < cents.size(); ++i) crossings += cents[i - 1] < middle && cents[i] >= middle;
    const double seconds = double(cents.size()) * 256.0 / kRate;
    EXPECT_NEAR(crossings / seconds, 4.0, 0.8);
}
}  // namespace
}  // namespace product_delay_path_test
