// The delay's block process and tap loop: impulse responses against an independent numpy model
// (oracles/delay_taps.py) for the three modes over channel counts, panorama, Shuffle, offsets,
// tap order and dry level; the input filter against scipy; Tape glides and Modern crossfades on a
// change of delay; ramps; the form table.
#include "YDelayTestRig.h"

#include "ModuleTestSupport.h"

#include "dsp/YFractionalDelayLine.h"
#include "modules/delay/YDelayTapForm.h"
#include "simd/YBiquadDesign.h"
#include "support/AubioPitch.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace YDelayTapLoopTest
{
using namespace delay_test_rig;

constexpr double kRate = 48000.0;
constexpr int32_t kSamples = 4800;

struct ResponseCase
{
    const char* name;
    int32_t channels;
    float dry;
    bool serial;
    TapSettings taps[2];
};

// Offsets in samples at 48 kHz for the oracle.
int32_t OffsetSamples(double seconds) { return int32_t(std::nearbyint(seconds * kRate)); }

std::string OracleLine(const ResponseCase& c, const std::vector<float>& heights)
{
    std::ostringstream s;
    s.precision(17);
    s << "ch=" << c.channels << " n=" << kSamples << " dry=" << c.dry << " serial=" << (c.serial ? 1 : 0) << " in=";
    for (size_t i = 0; i < heights.size(); ++i) s << (i ? "," : "") << heights[i];
    for (int k = 0; k < 2; ++k)
    {
        const TapSettings& t = c.taps[k];
        if (!t.on) continue;
        int32_t left = 0, right = 0;
        if (c.channels == 2)
        {
            const int32_t lo = OffsetSamples(t.leftOffset), ro = OffsetSamples(t.rightOffset);
            left = std::max(0, lo + std::max(0, -ro));
            right = std::max(0, ro + std::max(0, -lo));
        }
        s << " t" << k << "=1 m" << k << "=" << t.mode << " d" << k << "=" << t.delay << " s" << k << "=" << t.shuffle
          << " f" << k << "=" << t.feedback << " g" << k << "=" << t.gain << " p" << k << "=" << t.panorama << " l" << k
          << "=" << left << " r" << k << "=" << right;
    }
    return s.str() + "\n";
}

TapSettings Tap(int32_t mode, int32_t delay, double panorama = 0.0, double shuffle = 0.0, double feedback = 0.6,
                double gain = 0.8)
{
    TapSettings t;
    t.mode = mode;
    t.delay = delay;
    t.panorama = panorama;
    t.shuffle = shuffle;
    t.feedback = feedback;
    t.gain = gain;
    return t;
}

TapSettings Off() { return TapSettings{.on = false}; }

TapSettings WithOffsets(TapSettings t, double left, double right)
{
    t.leftOffset = left;
    t.rightOffset = right;
    return t;
}

TapSettings Modern(TapSettings t)
{
    t.algorithm = 1;
    return t;
}

const ResponseCase kResponseCases[] = {
    {"stereo Default centre", 2, 0.0f, false, {Tap(0, 1000), Off()}},
    {"stereo Classic centre", 2, 0.0f, false, {Tap(1, 1000), Off()}},
    {"stereo PingPong centre", 2, 0.0f, false, {Tap(2, 1000), Off()}},
    {"stereo Default right half", 2, 0.0f, false, {Tap(0, 700, 0.5), Off()}},
    {"stereo Classic left half", 2, 0.0f, false, {Tap(1, 700, -0.5), Off()}},
    {"stereo PingPong right", 2, 0.0f, false, {Tap(2, 700, 1.0), Off()}},
    {"stereo PingPong left half", 2, 0.0f, false, {Tap(2, 700, -0.5), Off()}},
    {"stereo Classic left", 2, 0.0f, false, {Tap(1, 900, -1.0), Off()}},
    {"stereo Default right, Modern", 2, 0.0f, false, {Modern(Tap(0, 900, 1.0)), Off()}},
    {"stereo Default Shuffle 1", 2, 0.0f, false, {Tap(0, 1000, 0.0, 1.0), Off()}},
    {"stereo Classic Shuffle -1", 2, 0.0f, false, {Tap(1, 1000, 0.0, -1.0), Off()}},
    {"stereo PingPong Shuffle 1 right half", 2, 0.0f, false, {Tap(2, 1000, 0.5, 1.0), Off()}},
    {"stereo Classic offsets 480/240", 2, 0.0f, false, {WithOffsets(Tap(1, 800), 0.01, 0.005), Off()}},
    {"stereo Default offset -0.01 (right 480)", 2, 0.0f, false, {WithOffsets(Tap(0, 800), -0.01, 0.0), Off()}},
    {"stereo PingPong offsets, panned", 2, 0.0f, false, {WithOffsets(Tap(2, 600, 0.5), 0.01, -0.005), Off()}},
    {"stereo Classic left offset, Modern", 2, 0.0f, false, {Modern(WithOffsets(Tap(1, 600), 0.005, 0.0)), Off()}},
    {"stereo two taps parallel, dry 1", 2, 1.0f, false, {Tap(1, 1000), Tap(0, 300, -0.5)}},
    {"stereo two taps serial", 2, 0.0f, true, {Tap(1, 1000, 0.0, 0.0, 0.3), Tap(2, 300, 0.5, 0.0, 0.5)}},
    {"stereo serial, dry 1", 2, 1.0f, true, {Tap(0, 500), Tap(1, 700, -1.0)}},
    {"stereo serial, first tap off", 2, 0.5f, true, {Off(), Tap(1, 700)}},
    {"mono Default", 1, 0.0f, false, {Tap(0, 1000), Off()}},
    {"mono Classic Shuffle 1", 1, 0.0f, false, {Tap(1, 1000, 0.0, 1.0), Off()}},
    {"mono PingPong (as Classic), offsets ignored", 1, 0.0f, false, {WithOffsets(Tap(2, 1000, 1.0), 0.01, 0.0), Off()}},
    {"mono two taps serial, dry 1", 1, 1.0f, true, {Tap(1, 400), Tap(0, 900, 0.0, -1.0)}},
    {"three channels Classic", 3, 0.0f, false, {Tap(1, 800), Off()}},
    {"three channels PingPong Shuffle, Modern", 3, 0.0f, false, {Modern(Tap(2, 800, -1.0, 1.0)), Off()}},
    {"three channels two taps parallel, dry 1", 3, 1.0f, false, {Tap(0, 500), Tap(1, 1100)}},
};

double RmsOf(const Signal& s, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, s.size() - from)));
}

std::vector<float> Heights(int32_t channels)
{
    // Different heights per channel, so that a channel mixed into another shows.
    const float all[] = {1.0f, 0.5f, -0.75f};
    return std::vector<float>(all, all + channels);
}

TEST(YDelayTapLoop, ImpulseResponsesEqualTheNumpyModel)
{
    std::string lines;
    for (const ResponseCase& c : kResponseCases) lines += OracleLine(c, Heights(c.channels));
    const auto expected = module_test::Oracle("delay_taps.py", lines);
    size_t rows = 0;
    for (const ResponseCase& c : kResponseCases) rows += size_t(c.channels);
    ASSERT_EQ(expected.size(), rows) << "python3 with numpy did not answer";
    size_t row = 0;
    for (const ResponseCase& c : kResponseCases)
    {
        DelayRig rig(c.channels, kRate);
        Hold(rig.module.m_Dry, c.dry);
        rig.module.m_DelayMode.Value().Set(c.serial ? YDelay::kSerial : YDelay::kParallel);
        rig.Set(0, c.taps[0]);
        rig.Set(1, c.taps[1]);
        const Signals out = rig.Run(Impulses(Heights(c.channels), kSamples));
        for (int32_t ch = 0; ch < c.channels; ++ch, ++row)
        {
            ASSERT_EQ(expected[row].size(), size_t(kSamples));
            double worst = 0.0, energy = 0.0;
            size_t at = 0;
            for (size_t i = 0; i < size_t(kSamples); ++i)
            {
                energy += expected[row][i] * expected[row][i];
                const double e = std::fabs(double(out[size_t(ch)][i]) - expected[row][i]);
                if (e > worst) worst = e, at = i;
            }
            EXPECT_LT(worst, 1e-6) << c.name << ", channel " << ch << ", sample " << at;
            // Every case shows something on some channel; a silent row is only allowed where the
            // model says so.
            if (energy == 0.0)
            {
                EXPECT_EQ(RmsOf(out[size_t(ch)]), 0.0) << c.name;
            }
        }
    }
}

// A Mode outside the menu runs no form: the tap adds nothing (the dry path still runs).
TEST(YDelayTapLoop, AnUnknownModeAddsNothing)
{
    DelayRig rig(2, kRate);
    Hold(rig.module.m_Dry, 1.0);
    TapSettings t = Tap(1, 100);
    t.mode = 3;
    rig.Set(0, t);
    const Signals out = rig.Run(Impulses({1.0f, 1.0f}, 1000));
    EXPECT_FLOAT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(RmsOf(out[0], 1), 0.0);
    EXPECT_EQ(RmsOf(out[1], 1), 0.0);
}

// The input filter: the taps read the input through the low-pass and then the high-pass
// section (the dry path unfiltered); compared with scipy's sosfilt on the same coefficients.
TEST(YDelayTapLoop, InputFilterRunsLowPassThenHighPassBeforeTheTaps)
{
    DelayRig rig(2, kRate);
    Hold(rig.module.m_Dry, 1.0);
    rig.Set(0, Tap(1, 64, 0.0, 0.0, 0.0, 0.707106781186));
    YDelay::TapEngine& e = rig.Engine();
    e.m_LowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, 2000.0, kRate, 0.9);
    e.m_HighPass.SetFilter(YBiquadDesign::kHighPass, 0.0, 300.0, kRate, 0.6);
    e.m_LowPassOn = e.m_HighPassOn = true;
    e.m_FeedbackFilter = false;
    const int32_t n = 2048;
    const Signals out = rig.Run(Impulses({1.0f, -0.5f}, size_t(n)), 100);

    std::ostringstream cmd;
    cmd.precision(17);
    auto section = [&](const YBiquadDesign& d) {
        cmd << d.b0 << " " << d.b1 << " " << d.b2 << " 1 " << -d.a1n << " " << -d.a2n << " ";
    };
    section(e.m_LowPass);
    section(e.m_HighPass);
    const auto expected =
        module_test::Oracle("delay_sosfilt.py", cmd.str() + "\n", std::to_string(n));
    ASSERT_EQ(expected.size(), 1u) << "python3 with scipy did not answer";
    ASSERT_EQ(expected[0].size(), size_t(n));
    const float heights[] = {1.0f, -0.5f};
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        // Dry impulse at 0, then the filtered impulse 64 samples late at unit gain (Classic,
        // Feedback 0, centre: 2 x 0.5).
        EXPECT_NEAR(out[size_t(ch)][0], heights[ch], 1e-6);
        for (int32_t i = 1; i < 64; ++i) ASSERT_EQ(out[size_t(ch)][size_t(i)], 0.0f) << i;
        double worst = 0.0;
        for (int32_t i = 64; i < n; ++i)
            worst = std::max(worst, std::fabs(double(out[size_t(ch)][size_t(i)]) - heights[ch] * expected[0][size_t(i - 64)]));
        EXPECT_LT(worst, 1e-6) << "channel " << ch;
    }
}

// Tape: halving the delay plays the line at double speed for the new length (an octave up),
// then the new delay; Modern: a 50 ms crossfade of both positions at normal speed.
TEST(YDelayTapLoop, DelayChangeGlidesOnTapeAndCrossfadesOnModern)
{
    for (int32_t algorithm : {0, 1})
    {
        DelayRig rig(2, kRate);
        TapSettings t = Tap(1, 24000, 0.0, 0.0, 0.0, 0.707106781186);
        t.algorithm = algorithm;
        rig.Set(0, t);
        // A signal whose every sample differs: a slow sweep.
        const size_t n = 72000;
        Signal x(n);
        for (size_t i = 0; i < n; ++i) x[i] = float(0.5 * std::sin(1e-7 * double(i) * double(i) + 0.001 * double(i)));
        const size_t change = 30000;
        const Signals first = rig.Run({Signal(x.begin(), x.begin() + change), Signal(x.begin(), x.begin() + change)});
        for (size_t i = 24000; i < change; i += 997) ASSERT_FLOAT_EQ(first[0][i], x[i - 24000]);
        t.delay = 12000;
        rig.Set(0, t);
        const Signals second = rig.Run({Signal(x.begin() + change, x.end()), Signal(x.begin() + change, x.end())});
        const Signal& out = second[1];
        if (algorithm == 0)
        {
            // Read at positions 2k behind the old delay: exactly the stored samples.
            for (size_t k = 0; k < 12000; ++k)
                ASSERT_FLOAT_EQ(out[k], x[change - 24000 + 2 * k]) << "glide sample " << k;
        }
        else
        {
            for (size_t k = 0; k < 2400; ++k)
            {
                const double w = double(2400 - k) / 2400.0;
                const double expect = w * x[change + k - 24000] + (1.0 - w) * x[change + k - 12000];
                ASSERT_NEAR(out[k], expect, 1e-6) << "crossfade sample " << k;
            }
            for (size_t k = 2400; k < 12000; ++k) ASSERT_FLOAT_EQ(out[k], x[change + k - 12000]) << k;
        }
        for (size_t k = 12000; k < out.size(); ++k) ASSERT_FLOAT_EQ(out[k], x[change + k - 12000]) << k;
    }
}

// Heard through aubio: a 300 Hz tone through the tap plays at 600 Hz while a Tape delay halves,
// and stays at 300 Hz through a Modern change.
TEST(YDelayTapLoop, TapePitchDoublesWhileTheDelayHalvesAndModernKeepsIt)
{
    for (int32_t algorithm : {0, 1})
    {
        DelayRig rig(2, kRate);
        TapSettings t = Tap(1, 24000, 0.0, 0.0, 0.0, 0.707106781186);
        t.algorithm = algorithm;
        rig.Set(0, t);
        const size_t change = 36000, n = 72000;
        Signal x(n);
        for (size_t i = 0; i < n; ++i) x[i] = float(0.5 * std::sin(2.0 * M_PI * 300.0 * double(i) / kRate));
        const Signals first = rig.Run({Signal(x.begin(), x.begin() + change), Signal(x.begin(), x.begin() + change)});
        t.delay = 12000;
        rig.Set(0, t);
        const Signals second = rig.Run({Signal(x.begin() + change, x.end()), Signal(x.begin() + change, x.end())});
        Signal out = first[0];
        out.insert(out.end(), second[0].begin(), second[0].end());
        const std::string path = TempPath("delay_pitch") + ".wav";
        ASSERT_TRUE(WriteMonoWav16(path, out, int(kRate)));
        const std::vector<AubioReading> track = AubioPitchTrack(path, 2048, 256);
        std::remove(path.c_str());
        ASSERT_FALSE(track.empty()) << "aubiopitch did not run";
        // The median reading of a window of the output, in seconds.
        auto median = [&](double from, double to) {
            std::vector<double> hz;
            for (const AubioReading& r : track)
                if (r.time >= from && r.time + 2048.0 / kRate <= to) hz.push_back(r.hz);
            if (hz.empty()) return 0.0;
            std::nth_element(hz.begin(), hz.begin() + hz.size() / 2, hz.end());
            return hz[hz.size() / 2];
        };
        const double at = double(change) / kRate;
        EXPECT_NEAR(median(0.6, at), 300.0, 3.0) << algorithm;
        EXPECT_NEAR(median(at + 0.06, at + 0.24), algorithm == 0 ? 600.0 : 300.0, 6.0) << algorithm;
        EXPECT_NEAR(median(at + 0.3, double(n) / kRate), 300.0, 3.0) << algorithm;
    }
}

// Ramped forms take start + k x step of each ramp at sample k: the panorama and gain at the
// output (stereo), the feedback at the line write (mono).
TEST(YDelayTapLoop, RampedFormsStepEveryRampPerSample)
{
    DelayRig rig(2, kRate);
    TapSettings t = Tap(1, 1, 0.0, 0.0, 0.0, 0.707106781186);
    rig.Set(0, t);
    // A constant input fills the one-sample lines with 1.
    rig.Run({Signal(16, 1.0f), Signal(16, 1.0f)});
    YDelay::TapRamps ramps;
    ramps.Panorama = 0.0;
    ramps.PanoramaStep = 0.25;
    ramps.GainSquared = 0.5;
    ramps.GainSquaredStep = 0.1;
    ramps.FeedbackSquared = 0.0;
    YDelayTapForm form;
    form.Ramped = true;
    form.TapMode = YDelayTapForm::Mode::kClassic;
    Signals in{Signal(4, 1.0f), Signal(4, 1.0f)}, out{Signal(4, 0.0f), Signal(4, 0.0f)};
    float* ip[] = {in[0].data(), in[1].data()};
    float* op[] = {out[0].data(), out[1].data()};
    YDelay::GetTapLoop(form.Variant())(rig.module, ramps, rig.Engine(), 0, ip, op, 0, 4);
    for (int k = 0; k < 4; ++k)
    {
        // Both lines hold 1: left = (1 - p) g2, right = g2 + p g2.
        const double p = 0.25 * k, g2 = 2.0 * (0.5 + 0.1 * k);
        EXPECT_FLOAT_EQ(out[0][size_t(k)], float((1.0 - p) * g2)) << k;
        EXPECT_FLOAT_EQ(out[1][size_t(k)], float(g2) + float(p * g2)) << k;
    }

    DelayRig mono(1, kRate);
    mono.Set(0, Tap(0, 1, 0.0, 0.0, 0.0, 1.0));
    mono.Run({Signal(16, 1.0f)});  // Default with Feedback 0: the line holds 0
    ramps = YDelay::TapRamps();
    ramps.GainSquared = 1.0;
    ramps.FeedbackSquared = 0.5;
    ramps.FeedbackSquaredStep = 0.1;
    form.TapMode = YDelayTapForm::Mode::kDefault;
    Signal one(5, 1.0f), o(5, 0.0f);
    float* mi[] = {one.data()};
    float* mo[] = {o.data()};
    YDelay::GetTapLoop(form.Variant())(mono.module, ramps, mono.Engine(), 0, mi, mo, 0, 5);
    // w[k] = (1 + w[k - 1]) F_k with F_k = 0.5 + 0.1 k; the output reads w[k - 1].
    double w = 0.0;
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(o[size_t(k)], w, 1e-6) << k;
        w = float((1.0f + float(w)) * (0.5 + 0.1 * k));
    }
}

// Between blocks the block process ramps the square of Gain (and Panorama linearly) over the
// block from its previous value, and holds the new value after it.
TEST(YDelayTapLoop, BlockProcessRampsChangedParametersOverTheBlock)
{
    DelayRig rig(2, kRate);
    rig.Set(0, Tap(1, 1, 0.0, 0.0, 0.0, 0.5));
    rig.Run({Signal(64, 1.0f), Signal(64, 1.0f)}, 64);
    Move(rig.module.m_Taps[0].m_Gain, 0.9);
    Move(rig.module.m_Taps[0].m_Panorama, 0.4);
    const Signals out = rig.Run({Signal(128, 1.0f), Signal(128, 1.0f)}, 64);
    for (int k = 0; k < 128; ++k)
    {
        // Lines hold 1: left = (1 - p) g2, right = (1 + p) g2 with g2 = 2 Gain^2.
        const double t = k < 64 ? k / 64.0 : 1.0;
        const double g2 = 2.0 * (0.25 + t * (0.81 - 0.25)), p = 0.4 * t;
        EXPECT_NEAR(out[0][size_t(k)], (1.0 - p) * g2, 1e-5) << k;
        EXPECT_NEAR(out[1][size_t(k)], (1.0 + p) * g2, 1e-5) << k;
    }
    EXPECT_DOUBLE_EQ(rig.module.m_Taps[0].m_Gain.GetPrevious(), 0.9);
}

// The worked example of the variant number: Classic, right offset, low-pass section,
// saturation, Normal, Modern.
TEST(YDelayTapLoop, TheVariantNumberOrdersTheSwitches)
{
    YDelayTapForm f = YDelayTapForm::Of(259);
    EXPECT_EQ(f.TapMode, YDelayTapForm::Mode::kClassic);
    EXPECT_TRUE(f.RightOffset && !f.LeftOffset && f.LowPass && !f.HighPass && f.Saturation && !f.Ramped);
    EXPECT_EQ(f.LineAlgorithm, YDelayTapForm::Algorithm::kModern);
    EXPECT_EQ(f.Variant(), 259);
}
}  // namespace YDelayTapLoopTest
