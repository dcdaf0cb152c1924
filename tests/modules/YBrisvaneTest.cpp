// The double tracker "Brisvane": its registry row and parameters, the detune of its two voices
// (aubio), the band below "Focus" passing unprocessed (scipy spectral peaks), the gain and
// dry/wet order of both entries, "Mono", a single channel, the tail, and blocks that allocate
// nothing while every parameter moves.
#include "ModuleTestHost.h"
#include "ModuleTestSupport.h"

#include "modules/brisvane/YBrisvane.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include "engine/YQuintorEngine.h"
#include "modules/YBuiltModules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace YBrisvaneTest
{
using namespace module_test;

constexpr double kRate = 44100.0;

std::unique_ptr<YBrisvane> Make(bool modulation = false)
{
    auto m = std::make_unique<YBrisvane>(Descriptor());
    m->SetParameterModulation(modulation);
    return m;
}

// The pitch tracker's median over the steady part of a signal (aubio's yinfft).
double MedianHz(const Signal& s, double from, double to, double rate = kRate)
{
    TempFolder folder;
    const std::string path = folder / "voice.wav";
    if (!WriteMonoWav16(path, s, int(rate))) return -1.0;
    return MedianOf(ReadingsBetween(AubioPitchTrack(path), from, to, 4096.0 / rate));
}

// Peak frequencies and levels near the given frequencies, from `from` seconds on (scipy).
std::vector<std::vector<double>> Peaks(const Signal& s, size_t from, const std::vector<double>& near)
{
    const std::string file = FloatFile(Signal(s.begin() + long(from), s.end()), "brisvane_peaks");
    std::string args = "'" + file + "' " + std::to_string(kRate);
    for (double f : near) args += " " + std::to_string(f);
    auto rows = Oracle("peak_frequencies.py", "", args);
    std::remove(file.c_str());
    return rows;
}

TEST(YBrisvane, RegistryRowIdentityAndParameters)
{
    for (const char* name : {"Brisvane", "Brisvn"})
    {
        module_test_host::RegistryMade made = module_test_host::MakeFromRegistry(name);
        ASSERT_NE(dynamic_cast<YBrisvane*>(made.module.get()), nullptr) << name;
        EXPECT_EQ(made.category, Text("Stereo"));
    }
    Rig<YBrisvane> rig(Make(), 2, kRate);
    YBrisvane& m = rig.module;
    EXPECT_EQ(m.GetIdentityText(1), Text("YBrisvane"));
    const struct
    {
        YParameter* p;
        const char* id;
        const char* name;
        double value;
    } rows[] = {
        {&m.m_DryWet, "DryWet", "Dry/Wet", 1.0},   {&m.m_Focus, "Focus", "Focus", 20.0},
        {&m.m_Space, "Space", "Space", 0.5},        {&m.m_Saturation, "Saturation", "Saturation", 0.0},
        {&m.m_Gain, "Gain", "Gain", 0.0},           {&m.m_Algorithm, "Algorithm", "Algorithm", 0.0},
        {&m.m_Depth, "Depth", "Depth", 0.5},        {&m.m_DepthWidth, "DepthWidth", "Depth width", 0.0},
        {&m.m_Delay, "Delay", "Delay", 0.25},       {&m.m_DelayWidth, "DelayWidth", "Delay width", 0.0},
        {&m.m_Detune, "Detune", "Detune", 0.25},    {&m.m_DetuneWidth, "DetuneWidth", "Detune width", 0.0},
        {&m.m_Slope, "Slope", "Slope", 0.0},        {&m.m_Mono, "Mono", "Mono", 0.0},
    };
    // Registered in this order, right after the base's own parameters.
    const int32_t first = m.GetParameterCount() - int32_t(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(m.GetParameter(first + int32_t(i)), rows[i].p);
        EXPECT_EQ(YString(rows[i].p->GetId()), Text(rows[i].id));
        EXPECT_EQ(YString(rows[i].p->GetDisplayNameText()), Text(rows[i].name));
        if (auto* d = dynamic_cast<YParameterDouble*>(rows[i].p))
            EXPECT_DOUBLE_EQ(d->Value().Get(), rows[i].value);
        else
            EXPECT_DOUBLE_EQ(rows[i].p->GetNormalized(), rows[i].value);
    }
    EXPECT_EQ(m.m_Focus.GetValueText(), Text("Off"));
    EXPECT_EQ(m.m_Slope.GetValueText(), Text("6dB/oct A"));
    EXPECT_EQ(m.m_Slope.GetStepCount(), 8);
    // The widths are finer near the middle: a quarter of the control from the middle is 25 %.
    EXPECT_NEAR(m.m_DepthWidth.Value().NormalizedToValue(0.75), 0.25, 1e-12);
    EXPECT_NEAR(m.m_DepthWidth.Value().NormalizedToValue(0.25), -0.25, 1e-12);
    EXPECT_NEAR(m.m_DepthWidth.Value().ValueToNormalized(-0.25), 0.25, 1e-12);
    EXPECT_NEAR(m.m_Focus.Value().NormalizedToValue(0.5), 20.0 * std::sqrt(1000.0), 1e-6);
}

TEST(YBrisvane, TheTailIsTheLongestDelay)
{
    EXPECT_EQ(Rig<YBrisvane>(Make(), 2, 44100.0, 1, false).module.GetTailLength(), 0) << "before the first reset";
    for (const auto& [rate, tail] : {std::pair{44100.0, 8820}, std::pair{48000.0, 9600}})
        EXPECT_EQ(Rig<YBrisvane>(Make(), 2, rate).module.GetTailLength(), tail) << rate;
}

TEST(YBrisvane, DefaultsDetuneChannelZeroUpAndChannelOneDownByAboutFourCents)
{
    Rig<YBrisvane> rig(Make(), 2, kRate);
    const Signal tone = Sine(size_t(4.0 * kRate), 220.0, 0.5, kRate);
    const Signals out = rig.Run({tone, tone});
    // Against the tracker's reading of the input itself, so that its own bias cancels.
    const double input = MedianHz(tone, 0.5, 4.0);
    const double left = MedianHz(out[0], 0.5, 4.0), right = MedianHz(out[1], 0.5, 4.0);
    if (input <= 0.0 || left <= 0.0 || right <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
    const double up = CentsBetween(left, input), down = CentsBetween(right, input);
    std::printf("Brisvane defaults: input %.3f Hz, channel 0 %+.2f cents, channel 1 %+.2f cents\n", input, up, down);
    // The sweep moves the read position by 0.0021875 samples per sample: 3.78 cents.
    EXPECT_NEAR(up, 3.8, 1.0);
    EXPECT_NEAR(down, -3.8, 1.0);
}

TEST(YBrisvane, BelowFocusTheBandPassesUnprocessed)
{
    // 100 Hz and 5 kHz: with "Focus" at 1 kHz (24 dB/oct) only the upper tone is detuned (by
    // 3.78 cents, 11 Hz at 5 kHz); with "Focus" off both are (0.22 Hz at 100 Hz).
    const size_t n = size_t(5.0 * kRate), from = size_t(kRate);
    Signal mix(n);
    const Signal low = Sine(n, 100.0, 0.4, kRate), high = Sine(n, 5000.0, 0.2, kRate);
    for (size_t i = 0; i < n; ++i) mix[i] = low[i] + high[i];
    const double shift = std::exp2(3.78 / 1200.0);
    for (const double focus : {20.0, 1000.0})
    {
        SCOPED_TRACE(focus);
        Rig<YBrisvane> rig(Make(), 2, kRate);
        SetValue(rig.module.m_Focus, focus);
        rig.module.m_Slope.SetNormalized(3.0 / 7.0);  // "24dB/oct"
        const Signals out = rig.Run({mix, mix});
        const auto in = Peaks(mix, from, {100.0, 5000.0});
        const auto left = Peaks(out[0], from, {100.0, 5000.0});
        const auto right = Peaks(out[1], from, {100.0, 5000.0});
        ASSERT_EQ(left.size(), 2u);
        ASSERT_EQ(right.size(), 2u);
        ASSERT_EQ(in.size(), 2u);
        std::printf("Focus %.0f Hz: channel 0 %.3f Hz %.2f dB, %.2f Hz; channel 1 %.3f Hz, %.2f Hz\n", focus,
                    left[0][0], left[0][1], left[1][0], right[0][0], right[1][0]);
        EXPECT_NEAR(left[1][0], 5000.0 * shift, 1.0);
        EXPECT_NEAR(right[1][0], 5000.0 / shift, 1.0);
        if (focus > 20.0)
        {
            EXPECT_NEAR(left[0][0], 100.0, 0.03);
            EXPECT_NEAR(right[0][0], 100.0, 0.03);
            EXPECT_NEAR(left[0][1], in[0][1], 0.1) << "the low band at its level";
        }
        else
        {
            EXPECT_NEAR(left[0][0], 100.0 * shift, 0.05);
            EXPECT_NEAR(right[0][0], 100.0 / shift, 0.05);
        }
    }
}

// The wet signal (Dry/Wet 100 %, 0 dB) of a fresh instance, then the same input with the gain
// and the mix set: both entries against the law out = dry (1 - m) + wet m g (block process) and
// (dry (1 - m) + wet m) g (modulated entry).
TEST(YBrisvane, GainScalesTheWetSignalInTheBlockProcessAndTheWholeMixInTheModulatedEntry)
{
    const size_t n = 8192;
    const Signal l = Sine(n, 330.0, 0.4, kRate), r = Sine(n, 440.0, 0.3, kRate);
    const Signals wet = Rig<YBrisvane>(Make(), 2, kRate).Run({l, r});
    const struct
    {
        bool modulated;
        double mix, gainDb;
    } cases[] = {{false, 0.5, 6.0}, {false, 0.0, 6.0}, {false, 1.0, -12.0}, {true, 0.5, 6.0}, {true, 0.25, -6.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "modulated " << c.modulated << " mix " << c.mix << " gain " << c.gainDb);
        Rig<YBrisvane> rig(Make(c.modulated), 2, kRate);
        SetValue(rig.module.m_DryWet, c.mix);
        SetValue(rig.module.m_Gain, c.gainDb);
        const Signals out = rig.Run({l, r});
        const double g = std::pow(10.0, c.gainDb / 20.0);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const Signal& dry = ch == 0 ? l : r;
            for (size_t i = 0; i < n; i += 7)
            {
                const double expected = c.modulated ? (dry[i] * (1.0 - c.mix) + wet[ch][i] * c.mix) * g
                                                    : dry[i] * (1.0 - c.mix) + wet[ch][i] * c.mix * g;
                ASSERT_NEAR(out[ch][i], expected, 2e-5) << ch << " " << i;
            }
        }
    }
}

TEST(YBrisvane, MonoGivesTheMeanOfBothChannelsAndLeavesAThirdAlone)
{
    const size_t n = 8192;
    const Signal l = Sine(n, 330.0, 0.4, kRate), r = Sine(n, 523.0, 0.3, kRate), third = Sine(n, 97.0, 0.2, kRate);
    const Signals stereo = Rig<YBrisvane>(Make(), 3, kRate).Run({l, r, third});
    Rig<YBrisvane> rig(Make(), 3, kRate);
    rig.module.m_Mono.SetNormalized(1.0);
    const Signals mono = rig.Run({l, r, third});
    for (size_t i = 0; i < n; ++i)
    {
        const float mean = (stereo[0][i] + stereo[1][i]) * 0.5f;
        ASSERT_NEAR(mono[0][i], mean, 1e-6) << i;
        ASSERT_EQ(mono[1][i], mono[0][i]) << i;
        ASSERT_EQ(mono[2][i], third[i]) << "a third channel carries its input " << i;
    }
    // Not trivially: the doubled channels differ.
    double difference = 0.0;
    for (size_t i = n / 2; i < n; ++i) difference = std::max(difference, double(std::fabs(stereo[0][i] - stereo[1][i])));
    EXPECT_GT(difference, 0.1);
}

TEST(YBrisvane, ASingleChannelPassesUnchanged)
{
    for (const bool modulated : {false, true})
    {
        Rig<YBrisvane> rig(Make(modulated), 1, kRate);
        SetValue(rig.module.m_Saturation, 1.0);
        SetValue(rig.module.m_Gain, 12.0);
        rig.module.m_Mono.SetNormalized(1.0);
        const Signal tone = Sine(4096, 440.0, 0.5, kRate);
        // The instance runs with at least two channels: the doubler then writes both, so the
        // single-channel case is the module's own (an outer instance raised to two is not).
        const int32_t channels = rig.module.GetChannelCountInUse();
        if (channels >= 2) GTEST_SKIP() << "the base raises the channel count to " << channels;
        const Signals out = rig.Run({tone});
        for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(out[0][i], tone[i]) << i;
    }
}

TEST(YBrisvane, SaturationHeldAtZeroIsSkippedAndAFallToZeroStillShapesItsBlock)
{
    // The voices sound from about 50 ms on (the left one reads 2117 samples back at first).
    const size_t n = 16384, head = 8192;
    const Signal tone = Sine(n, 440.0, 0.9, kRate);
    const Signals plain = Rig<YBrisvane>(Make(), 2, kRate).Run({tone, tone}, {}, 256);
    Rig<YBrisvane> rig(Make(), 2, kRate);
    // Saturated up to sample 8192, then a fall to 0 across the next block, then none.
    const Signal first(tone.begin(), tone.begin() + long(head)), rest(tone.begin() + long(head), tone.end());
    SetValue(rig.module.m_Saturation, 1.0);
    const Signals a = rig.Run({first, first}, {}, 256);
    SetValue(rig.module.m_Saturation, 0.0, true);
    const Signals b = rig.Run({rest, rest}, {}, 256);
    auto deviation = [&](const Signal& s, size_t offset, size_t from, size_t to) {
        double d = 0.0;
        for (size_t i = from; i < to; ++i) d = std::max(d, double(std::fabs(s[i] - plain[0][offset + i])));
        return d;
    };
    EXPECT_GT(deviation(a[0], 0, 4096, head), 0.01) << "saturated";
    EXPECT_GT(deviation(b[0], head, 0, 128), 1e-4) << "the falling block is still shaped";
    EXPECT_EQ(deviation(b[0], head, 256, n - head), 0.0) << "held at 0: untouched";
}

TEST(YBrisvane, BlocksAllocateNothingWhileEveryParameterMoves)
{
    for (const bool modulated : {false, true})
    {
        Rig<YBrisvane> rig(Make(modulated), 2, kRate);
        YBrisvane& m = rig.module;
        const int32_t block = 256;
        Signals in(2, Sine(size_t(block), 440.0, 0.5, kRate)), out(2, Signal(size_t(block)));
        float* ip[2] = {in[0].data(), in[1].data()};
        float* op[2] = {out[0].data(), out[1].data()};
        m.ProcessAudio_Gate(ip, op, block, nullptr);
        AllocationCounter counter;
        for (int32_t b = 0; b < 200; ++b)
        {
            AutomateEveryParameter(m, b);
            m.ProcessAudio_Gate(ip, op, block, nullptr);
            for (const Signal& s : out)
                for (float v : s) ASSERT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(counter.Count(), 0) << "modulated " << modulated;
    }
}
}  // namespace YBrisvaneTest
