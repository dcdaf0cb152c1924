// The delay path's delay, band-pass and vibrato slots are the real modules: with "Delay ON" the
// path bends a tone's pitch at the vibrato's built-in rate (aubio's yinfft as the tracker), the
// band-pass at its defaults passes the signal unchanged, the impulse response of "Delay 1" at its
// defaults through the slots after it equals a plain model of the two-tap delay (numpy,
// tests/modules/oracles/delay_path.py), and with its sync panel on the "Length" and "Type" banks
// set its delay to half the synchronised period. With "Delay 1"'s low-pass section in its feedback
// path the echoes lose high end repeat by repeat (scipy), and Freeze holds them at a constant level.
#include "ProductTestSupport.h"

#include "engine/YAudioPluginModular.h"
#include "modules/YBandPass.h"
#include "modules/YSaturator.h"
#include "modules/YVibrato.h"
#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapEngine.h"
#include "modules/feedback/YFeedback.h"
#include "plugin/YTransportInfo.h"
#include "support/AubioPitch.h"
#include "support/Oracle.h"
#include "support/TestPaths.h"

#include <sstream>

#include <gtest/gtest.h>

#include <algorithm>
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

// ---- the delay ------------------------------------------------------------------------------

// The path's own left output for a stereo impulse of `height` at sample 0, n samples in blocks
// as its outer hands them, at a host tempo.
inline std::vector<float> PathImpulse(YAudioPluginModular& path, int n, float height, double tempo)
{
    const int block = std::min(512, path.GetEffectiveMaxBlockSize());
    EXPECT_GT(block, 0);
    const size_t stride = size_t(std::max(path.GetChannelStride(), 2));
    const size_t inputs = stride * size_t(std::max(path.GetInputBusCount(), 1));
    const size_t outputs = stride * size_t(std::max(path.GetOutputBusCount(), 1));
    std::vector<std::vector<float>> in(inputs, std::vector<float>(size_t(block))), o(outputs, std::vector<float>(size_t(block)));
    std::vector<float*> ins(inputs), outs(outputs);
    std::vector<float> out;
    YTransportInfo transport;
    transport.m_Tempo = tempo;
    for (int at = 0; at < n; at += block)
    {
        for (size_t c = 0; c < inputs; ++c)
        {
            std::fill(in[c].begin(), in[c].end(), 0.0f);
            if (at == 0 && c < 2) in[c][0] = height;
            ins[c] = in[c].data();
        }
        for (size_t c = 0; c < outputs; ++c) outs[c] = o[c].data();
        path.ProcessAudio_Gate(ins.data(), outs.data(), block, &transport);
        out.insert(out.end(), o[0].begin(), o[0].end());
    }
    out.resize(size_t(n));
    return out;
}

// The product with "Delay ON" and the delay group's "Dry/Wet" at 100 %, and "Feedback 1" letting
// the delay's output through (its built-in input volume 0 passes none of it) without returning
// its bus, so that the path is the delay and the slots after it. The vibrato, whose swinging
// delay moves every echo by up to a millisecond, is switched off.
std::unique_ptr<CustomPlugin> DelayPathProduct()
{
    auto p = MakeProduct();
    SetMacro(*p, 18, 1.0);  // "Delay ON"
    SetMacro(*p, 19, 1.0);  // "Dry/Wet" of the delay group
    Settle(*p);
    YAudioPluginModular& path = DelayPath(*p);
    auto* feedback = dynamic_cast<YFeedback*>(Slot(path, "Feedback 1").GetPlugin());
    EXPECT_NE(feedback, nullptr);
    if (!feedback) return p;
    for (auto [parameter, value] : {std::pair{&feedback->m_InputVolume, 1.0}, {&feedback->m_Volume, 0.0}})
    {
        parameter->Value().Set(value);
        parameter->ResetTarget();
        parameter->ResetRamp();
    }
    YParameterSwitch& vibrato = Slot(path, "Vibrato 1").GetEnabled();
    if (vibrato.SetNormalized(0.0)) vibrato.SetTargetNormalized(0.0);
    p->WaitForDeferredWork();
    return p;
}

YDelay* DelayOne(YAudioPluginModular& path) { return dynamic_cast<YDelay*>(Slot(path, "Delay 1").GetPlugin()); }

TEST(ProductDelayPath, DelayOneIsTheRealDelayAtItsDefaults)
{
    auto p = MakeProduct();
    YDelay* delay = DelayOne(DelayPath(*p));
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(delay->m_Taps[0].m_TapSwitch.Get());
    EXPECT_FALSE(delay->m_Taps[1].m_TapSwitch.Get());
    EXPECT_EQ(delay->m_Taps[0].m_Mode.Value().Get(), 1);  // "Classic"
    EXPECT_EQ(delay->m_Taps[0].m_Delay.Value().Get(), 0.1);
    EXPECT_FALSE(delay->m_TapSync[0].IsEnabled());
}

// The echoes of a model's impulse response (samples above `floor`): where, and how loud.
std::vector<std::pair<size_t, double>> Echoes(const std::vector<double>& response, double floor)
{
    std::vector<std::pair<size_t, double>> echoes;
    for (size_t i = 0; i < response.size(); ++i)
        if (std::fabs(response[i]) > floor) echoes.push_back({i, response[i]});
    return echoes;
}

// The numbers an oracle script of tests/modules/oracles prints for `input`.
std::vector<double> OracleNumbers(const std::string& name, const std::string& input)
{
    const std::string script = PathFromEnvironment("SIRELO_SOURCE_DIR") + "/tests/modules/oracles/" + name;
    const OracleResult r = RunOracle("/usr/bin/python3 '" + script + "'", input);
    std::vector<double> response;
    std::istringstream in(r.out);
    for (double v; in >> v;) response.push_back(v);
    return response;
}

TEST(ProductDelayPath, TheImpulseResponseOfTheDelayPathEqualsTheModel)
{
    auto p = DelayPathProduct();
    YAudioPluginModular& path = DelayPath(*p);
    YDelay* delay = DelayOne(path);
    ASSERT_NE(delay, nullptr);
    auto* saturator = dynamic_cast<YSaturator*>(Slot(path, "Saturator 1").GetPlugin());
    ASSERT_NE(saturator, nullptr);
    // The saturator at its defaults: the curve "Soft 1" without a threshold, no compander, no
    // added harmonics (what the model knows of it).
    EXPECT_EQ(Utf8Of(U16(saturator->m_Mode.GetValueText())), "Soft 1");
    EXPECT_EQ(saturator->m_Threshold.GetTarget(), saturator->m_Threshold.Value().GetDefault());
    EXPECT_FALSE(saturator->m_Compander.Get());
    EXPECT_FALSE(saturator->m_Harmonics.Get());
    // Two seconds of silence first: what the path heard while the macros settled dies away.
    PathImpulse(path, 96000, 0.0f, 120.0);
    constexpr int n = 16800;  // 350 ms: the dry impulse and three echoes
    constexpr float height = 0.1f;
    const std::vector<float> out = PathImpulse(path, n, height, 120.0);
    // Delay 1 at its defaults (100 ms, "Classic", feedback 0.4, gain 0.707, centred, dry 1), then
    // the slots after it: "Feedback 1" passing its input, the band-pass and volume and panorama at
    // their defaults (unity), the convolution's stand-in (a copy), the saturator.
    std::ostringstream line;
    line.precision(17);
    line << "48000 " << delay->m_Taps[0].m_Delay.GetTarget() << " " << delay->m_Taps[0].m_Feedback.GetTarget() << " "
         << delay->m_Taps[0].m_Gain.GetTarget() << " " << delay->m_Dry.GetTarget() << " "
         << delay->m_Taps[0].m_Mode.Value().Get() << " " << delay->m_Taps[0].m_Panorama.GetTarget() << " " << n
         << " 0 " << height << " " << saturator->m_InputGain.GetTarget() << " " << saturator->m_OutputGain.GetTarget()
         << " " << saturator->m_DryWet.GetTarget() << "\n";
    const std::vector<double> model = OracleNumbers("delay_path.py", line.str());
    ASSERT_EQ(model.size(), size_t(n)) << "python3 with numpy did not answer";
    const auto echoes = Echoes(model, 1e-4);
    ASSERT_EQ(echoes.size(), 4u);
    EXPECT_EQ(echoes[1].first, 4800u);
    std::vector<bool> near(out.size(), false);
    for (const auto& [at, level] : echoes)
    {
        SCOPED_TRACE("echo at " + std::to_string(at));
        // The loudest sample within one sample of the model's echo, at the model's level.
        size_t loudest = at;
        for (size_t i = at > 0 ? at - 1 : 0; i <= std::min(at + 1, out.size() - 1); ++i)
        {
            near[i] = true;
            if (std::fabs(out[i]) > std::fabs(out[loudest])) loudest = i;
        }
        const double ours = std::fabs(double(out[loudest]));
        ASSERT_GT(ours, 0.0);
        EXPECT_NEAR(20.0 * std::log10(ours / std::fabs(level)), 0.0, 0.5);
    }
    // Nothing else comes out.
    double elsewhere = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
        if (!near[i]) elsewhere = std::max(elsewhere, double(std::fabs(out[i])));
    EXPECT_LT(elsewhere / height, 1e-4);
}

// The macro "Length" picks the sync panel's length, "Type" its note type; with the panel on, the
// first echo comes at half the synchronised period of the delay's own sync member.
TEST(ProductDelayPath, TheLengthAndTypeBanksSetHalfTheSyncPeriod)
{
    auto p = DelayPathProduct();
    YAudioPluginModular& path = DelayPath(*p);
    YDelay* delay = DelayOne(path);
    ASSERT_NE(delay, nullptr);
    YParameterGroup& sync = delay->m_TapSync[0].Switch();
    sync.SetNormalized(1.0);
    sync.NotifyChanged();
    constexpr double kTempo = 120.0;
    const double typeFactors[] = {1.0, 1.5, 4.0 / 3.0, 1.25};
    for (const auto& [length, type] : {std::pair{3, 0}, {0, 0}, {2, 1}, {5, 2}, {6, 0}, {4, 1}})
    {
        YMultiParameter& lengthMacro = p->GetMultiParameterAt(21);
        YMultiParameter& typeMacro = p->GetMultiParameterAt(22);
        for (auto [macro, bank, banks] : {std::tuple{&lengthMacro, length, 7}, {&typeMacro, type, 3}})
        {
            const double x = double(bank) / double(banks - 1);
            macro->m_Value.SetNormalized(x);
            macro->m_Value.SetTargetNormalized(x);
        }
        Settle(*p, 24000);
        const int32_t index = delay->m_TapSync[0].Length().Value().Get();
        const int32_t noteType = delay->m_TapSync[0].Type().Value().Get();
        SCOPED_TRACE("Length bank " + std::to_string(length) + " (" + Utf8Of(U16(delay->m_TapSync[0].Length().GetValueText())) +
                     "), Type bank " + std::to_string(type) + " (" + Utf8Of(U16(delay->m_TapSync[0].Type().GetValueText())) + ")");
        ASSERT_GE(noteType, 0);
        ASSERT_LT(noteType, 4);
        // Periods per whole note; a whole note lasts 240 / tempo seconds.
        const double perWholeNote = std::ldexp(1.0, index - 7) * typeFactors[noteType];
        const int32_t period = int32_t(48000.0 * 240.0 / (kTempo * perWholeNote));
        const int32_t expected = std::min(period / 2, 480000);
        // Silence first, so the lines hold nothing of the previous length.
        PathImpulse(path, 2 * 480000 / 512 * 512, 0.0f, kTempo);
        const std::vector<float> out = PathImpulse(path, expected + 2048, 0.1f, kTempo);
        size_t first = 0;
        for (size_t i = 8; i < out.size() && first == 0; ++i)
            if (std::fabs(out[i]) > 0.05f) first = i;
        EXPECT_NEAR(double(first), double(expected), 1.0);
    }
}

// ---- the feedback path --------------------------------------------------------------------------

// The delay path product (see DelayPathProduct: "Feedback 1" at input volume 1 and volume 0, the
// vibrato slot off, since at its built-in input volume 0 the path is silent) with "Delay 1"'s
// "Filter mode" on "Feedback filter" and its low-pass section at kCorner Hz; the high-pass stays
// "Off". At defaults the section filters the input only, which the impulse test above covers.
constexpr double kCorner = 2000.0;

void SetDelayValue(YParameterDouble& parameter, double value)
{
    parameter.Value().Set(value);
    parameter.SetTarget(value);
    parameter.SetPrevious(value);
    parameter.NotifyChanged();
}

std::unique_ptr<CustomPlugin> FeedbackFilterProduct()
{
    auto p = DelayPathProduct();
    YDelay* delay = DelayOne(DelayPath(*p));
    EXPECT_NE(delay, nullptr);
    if (!delay) return p;
    EXPECT_NE(delay->m_FilterMode.Value().Get(), int32_t(YDelay::kFeedbackFilter));
    delay->m_FilterMode.Value().Set(YDelay::kFeedbackFilter);
    delay->m_FilterMode.NotifyChanged();
    SetDelayValue(delay->m_MaxFrequency, kCorner);
    delay->RequestParameterUpdate();
    // Two seconds of silence: the macros' settling dies away and the new settings apply.
    PathImpulse(DelayPath(*p), 96000, 0.0f, 120.0);
    return p;
}

// An impulse's echoes come every 100 ms, each through one more pass of the 2 kHz low-pass: the
// share of an echo's energy above 2 kHz falls from echo to echo, as k passes of the section
// predict (scipy).
TEST(ProductDelayPath, AFeedbackFilterTakesHighEndFromEveryEcho)
{
    auto p = FeedbackFilterProduct();
    YAudioPluginModular& path = DelayPath(*p);
    YDelay* delay = DelayOne(path);
    ASSERT_NE(delay, nullptr);
    const YDelay::TapEngine& engine = delay->GetEngine();
    EXPECT_TRUE(engine.m_FeedbackFilter);
    EXPECT_TRUE(engine.m_LowPassOn);
    EXPECT_FALSE(engine.m_HighPassOn);

    constexpr int kSpacing = 4800, kEchoes = 4, kLead = 32;
    const std::vector<float> out = PathImpulse(path, (kEchoes + 1) * kSpacing, 0.1f, 120.0);
    std::ostringstream input;
    input.precision(9);
    input << kRate << " " << kSpacing << " " << kCorner << " " << YDelayFeedback::SectionQuality(delay->m_Resonance.GetTarget())
          << " " << kEchoes << " " << kLead << "\n";
    for (float v : out) input << v << "\n";
    // Per echo: the measured share above the corner and the one k passes predict, in dB.
    const std::vector<double> shares = OracleNumbers("delay_echo_spectra.py", input.str());
    ASSERT_EQ(shares.size(), size_t(2 * kEchoes)) << "python3 with numpy and scipy did not answer";
    for (size_t k = 0; k < size_t(kEchoes); ++k)
    {
        SCOPED_TRACE("echo " + std::to_string(k + 1));
        EXPECT_NEAR(shares[2 * k], shares[2 * k + 1], 0.1);
        if (k > 0)
        {
            EXPECT_LT(shares[2 * k], shares[2 * k - 2] - 2.0);
        }
    }
}

// Freeze on "Delay 1" after the first echo: after its 10 ms crossfade the line repeats what it
// holds, so the path's output keeps its level (RMS per second within 0.01 dB) where the echoes
// would otherwise fall by some 16 dB per repeat.
TEST(ProductDelayPath, FreezeHoldsTheFilteredEchoes)
{
    auto p = FeedbackFilterProduct();
    YAudioPluginModular& path = DelayPath(*p);
    YDelay* delay = DelayOne(path);
    ASSERT_NE(delay, nullptr);
    // The impulse and 150 ms: the first echo has come out, the second is on its way round.
    constexpr int kSpacing = 4800;
    const std::vector<float> before = PathImpulse(path, 7168, 0.1f, 120.0);
    double first = 0.0;
    for (size_t i = kSpacing - 32; i < before.size(); ++i) first += double(before[i]) * before[i];
    delay->m_Taps[0].m_Freeze.Set(true);
    delay->m_Taps[0].m_Freeze.NotifyChanged();
    constexpr int kSeconds = 4;
    const std::vector<float> out = PathImpulse(path, (kSeconds + 1) * int(kRate), 0.0f, 120.0);
    EXPECT_NEAR(delay->GetEngine().m_Taps[0].m_FreezeLevel, 1.0f, 1e-6f);
    // Whole seconds after the first, each ten repeats of the 100 ms line: energy per repeat.
    std::vector<double> levels;
    for (int second = 1; second <= kSeconds; ++second)
    {
        double sum = 0.0;
        for (int i = second * int(kRate); i < (second + 1) * int(kRate); ++i) sum += double(out[size_t(i)]) * out[size_t(i)];
        levels.push_back(10.0 * std::log10(sum / (kRate / kSpacing)));
    }
    // Held, not faded: the frozen repeat is the second echo, one feedback (0.16, -16 dB) and one
    // low-pass pass below the first; unfrozen, ten more repeats would have taken 160 dB off.
    const double firstDb = 10.0 * std::log10(first);
    EXPECT_LT(levels.front(), firstDb - 16.0);
    EXPECT_GT(levels.front(), firstDb - 22.0);
    for (double level : levels) EXPECT_NEAR(level, levels.front(), 0.01);
}
}  // namespace
}  // namespace product_delay_path_test
