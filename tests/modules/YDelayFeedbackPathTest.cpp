// The delay's feedback path through the block process: Silence (a 10 ms fade, then silence,
// shuffle lines playing out once, sections and the right offset line still running, winning over
// Freeze), Freeze (the crossfade, then the content circulating at constant level, also with
// Feedback 0), the right offset line's predelay and glide, the k-th echo filtered k times (scipy),
// and blocks through every switch value allocating nothing.
#include "YDelayTestRig.h"

#include "ModuleTestSupport.h"

#include "modules/delay/YDelayFeedback.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace YDelayFeedbackPathTest
{
using namespace delay_test_rig;

constexpr double kRate = 48000.0;
constexpr int32_t kFade = 480;  // 10 ms at 48 kHz

TapSettings Classic(int32_t delay, double feedback, double shuffle = 0.0)
{
    TapSettings t;
    t.mode = 1;
    t.delay = delay;
    t.feedback = feedback;
    t.shuffle = shuffle;
    return t;
}

// Feedback-filter sections at `low` and `high` Hz (0: that section off).
void FeedbackSections(DelayRig& rig, double low, double high, double resonance = 0.5)
{
    YDelay::TapEngine& e = rig.Engine();
    const YDelayFeedback::SectionSwitches on = YDelayFeedback::DesignSections(
        e.m_HighPass, e.m_LowPass, low > 0.0 ? low : 1.0, high > 0.0 ? high : 30000.0, resonance, rig.rate, true);
    e.m_HighPassOn = on.HighPassOn;
    e.m_LowPassOn = on.LowPassOn;
    e.m_FeedbackFilter = on.FeedbackFilter;
}

bool SilentFrom(const Signals& out, size_t from)
{
    for (const Signal& s : out)
        for (size_t i = from; i < s.size(); ++i)
            if (s[i] != 0.0f) return false;
    return true;
}

double Rms(const Signal& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Silence: the main lines fade out over 10 ms and the tap falls silent whatever the input; with
// Shuffle the shuffle lines play out what they hold once; Freeze on as well changes nothing.
TEST(YDelayFeedbackPath, SilenceFadesTenMillisecondsThenTheTapIsSilent)
{
    struct Case
    {
        const char* name;
        double shuffle;
        bool freeze;
    };
    const Case cases[] = {{"plain", 0.0, false}, {"with Freeze on", 0.0, true}, {"with Shuffle", 1.0, false}};
    for (const Case& c : cases)
    {
        DelayRig rig(2, kRate);
        rig.Set(0, Classic(2000, 0.9, c.shuffle));
        FeedbackSections(rig, 100.0, 8000.0);
        rig.Run(Noise(2, 12000, 1));
        // Freeze fully on over lines that are full.
        rig.module.m_Taps[0].m_Freeze.Set(c.freeze);
        rig.Run(Noise(2, 1024, 3));
        YDelay::TapEngine::Tap& tap = rig.Engine().m_Taps[0];
        const YBiquadState before = tap.m_HighPassState[0];
        rig.module.m_Taps[0].m_Silence.Set(true);
        const Signals out = rig.Run(Noise(2, 12000, 2), 1024);
        if (c.shuffle == 0.0)
        {
            // The fade: nonzero, and falling towards its end.
            EXPECT_GT(Rms(out[0], 0, 48), 10.0 * Rms(out[0], kFade - 48, kFade)) << c.name;
            EXPECT_TRUE(SilentFrom(out, kFade)) << c.name;
        }
        else
        {
            // Shuffle 1 gives the shuffle line its share of twice the length; it plays out once.
            const size_t shuffleLength = size_t(tap.m_ShuffleLines[0].GetLength());
            ASSERT_GT(shuffleLength, size_t(kFade)) << c.name;
            EXPECT_GT(Rms(out[0], size_t(kFade), shuffleLength), 0.01) << c.name;
            EXPECT_TRUE(SilentFrom(out, shuffleLength)) << c.name;
        }
        // The sections kept following the would-be feedback.
        EXPECT_NE(before.y1, tap.m_HighPassState[0].y1) << c.name;
        EXPECT_EQ(tap.m_FreezeLevel, c.freeze ? 1.0f : 0.0f) << c.name;
    }
}

// The right offset line keeps running through Silence: after it, the right input that enters the
// tap is the input of 480 samples before (here the silent stretch's zeros), not what the line
// held when Silence began.
TEST(YDelayFeedbackPath, TheRightOffsetLineRunsThroughSilence)
{
    DelayRig rig(2, kRate);
    TapSettings t = Classic(100, 0.0);
    t.gain = 0.707106781186;  // centre, unit gain
    t.rightOffset = 0.01;
    rig.Set(0, t);
    rig.Run({Signal(3000, 1.0f), Signal(3000, 1.0f)}, 500);
    rig.module.m_Taps[0].m_Silence.Set(true);
    rig.Run({Signal(1500, 0.0f), Signal(1500, 0.0f)}, 500);
    rig.module.m_Taps[0].m_Silence.Set(false);
    const Signals out = rig.Run({Signal(3000, 1.0f), Signal(3000, 1.0f)}, 500);
    for (size_t i = 0; i < 3000; ++i)
    {
        ASSERT_NEAR(out[0][i], i >= 100 ? 1.0f : 0.0f, 1e-6) << i;
        ASSERT_NEAR(out[1][i], i >= 580 ? 1.0f : 0.0f, 1e-6) << i;
    }
}

// Freeze: the level rises over fs / 100 samples, then the lines circulate their content: the
// output repeats with the tap's period and its RMS over ten seconds stays within 0.01 dB,
// whatever the input and also with Feedback 0.
TEST(YDelayFeedbackPath, FreezeCrossfadesThenHoldsTheContentAtConstantLevel)
{
    for (double feedback : {0.6, 0.0})
    {
        DelayRig rig(2, kRate);
        const int32_t delay = 4000;
        rig.Set(0, Classic(delay, feedback));
        rig.Run(Noise(2, 24000, 3));
        rig.module.m_Taps[0].m_Freeze.Set(true);
        rig.Run(Noise(2, kFade - 1, 4), kFade - 1);
        EXPECT_LT(rig.Engine().m_Taps[0].m_FreezeLevel, 1.0f);
        rig.Run(Noise(2, 1, 5), 1);
        EXPECT_NEAR(rig.Engine().m_Taps[0].m_FreezeLevel, 1.0f, 1e-5);
        rig.Run(Noise(2, size_t(delay), 6));
        const size_t n = size_t(10 * kRate);
        const Signals out = rig.Run(Noise(2, n, 7));
        for (size_t i = size_t(delay); i < n; i += 7)
            ASSERT_EQ(out[0][i], out[0][i - size_t(delay)]) << feedback << " " << i;
        const double first = Rms(out[0], 0, size_t(kRate)), last = Rms(out[0], n - size_t(kRate), n);
        EXPECT_GT(first, 0.01) << feedback;
        EXPECT_LT(std::fabs(20.0 * std::log10(last / first)), 0.01) << feedback;
        EXPECT_LT(std::fabs(20.0 * std::log10(Rms(out[1], 0, n) / Rms(out[1], 0, size_t(kRate)))), 0.01) << feedback;
    }
}

// A right offset of 0.01 s at 48 kHz delays every right echo by 480 samples and leaves the left
// ones as they were.
TEST(YDelayFeedbackPath, RightOffsetPredelaysTheRightEchoes)
{
    auto run = [](double offset) {
        DelayRig rig(2, kRate);
        TapSettings t = Classic(1000, 0.5);
        t.rightOffset = offset;
        rig.Set(0, t);
        return rig.Run(Impulses({1.0f, 0.5f}, 6000));
    };
    const Signals plain = run(0.0), offset = run(0.01);
    for (size_t i = 0; i < 6000; ++i) ASSERT_EQ(offset[0][i], plain[0][i]) << i;
    for (size_t i = 0; i < 6000; ++i)
        ASSERT_NEAR(offset[1][i], i >= size_t(kFade) ? plain[1][i - size_t(kFade)] : 0.0f, 1e-7) << i;
    EXPECT_GT(Rms(offset[1], 0, 6000), 0.0);
}

// A change of the right offset from 10 to 20 samples reads the offset line at 0.5 per sample for
// 20 samples, then in whole steps: a ramp input comes out with slope 0.5, then 1.
TEST(YDelayFeedbackPath, RightOffsetChangeGlidesAtHalfASamplePerSample)
{
    DelayRig rig(2, kRate);
    TapSettings t = Classic(1, 0.0);
    t.gain = 0.707106781186;
    t.rightOffset = 10.0 / kRate;
    rig.Set(0, t);
    Signal ramp(400);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i);
    rig.Run({Signal(200, 0.0f), Signal(ramp.begin(), ramp.begin() + 200)}, 200);
    t.rightOffset = 20.0 / kRate;
    rig.Set(0, t);
    const Signals out = rig.Run({Signal(200, 0.0f), Signal(ramp.begin() + 200, ramp.end())}, 200);
    // Output k is the offset line's read of sample k - 1 (the one-sample tap line).
    for (size_t k = 2; k <= 20; ++k) EXPECT_NEAR(out[1][k] - out[1][k - 1], 0.5f, 1e-4) << k;
    for (size_t k = 23; k < 200; ++k) EXPECT_NEAR(out[1][k] - out[1][k - 1], 1.0f, 1e-4) << k;
    EXPECT_NEAR(out[1][100], float(200 + 99 - 20), 1e-3);
}

// The k-th echo of an impulse through the feedback filter is the impulse passed k times through
// the high-pass and then the low-pass section, scaled by the k-th power of the squared Feedback:
// compared with scipy's sosfilt over k copies of both sections, for Q 0.1, 0.5 and 0.9.
TEST(YDelayFeedbackPath, TheKthEchoPassesTheSectionsKTimes)
{
    const int32_t delay = 4800, echoes = 3;
    for (double resonance : {0.0, 0.5, 1.0})
    {
        DelayRig rig(1, kRate);
        TapSettings t;
        t.mode = 0;
        t.delay = delay;
        t.feedback = 0.9;
        t.gain = 1.0;
        rig.Set(0, t);
        FeedbackSections(rig, 200.0, 2000.0, resonance);
        const Signals out = rig.Run(Impulses({1.0f}, size_t(delay * (echoes + 1))));
        const YDelay::TapEngine& e = rig.Engine();
        for (int32_t k = 1; k <= echoes; ++k)
        {
            std::ostringstream cmd;
            cmd.precision(17);
            for (int32_t pass = 0; pass < k; ++pass)
                for (const YBiquadDesign* d : {&e.m_HighPass, &e.m_LowPass})
                    cmd << d->b0 << " " << d->b1 << " " << d->b2 << " 1 " << -d->a1n << " " << -d->a2n << "\n";
            const auto expected = module_test::Oracle("delay_sosfilt.py", cmd.str(), std::to_string(delay));
            ASSERT_EQ(expected.size(), 1u) << "python3 with scipy did not answer";
            const double scale = std::pow(0.81, k);
            double worst = 0.0, peak = 0.0;
            for (int32_t i = 0; i < delay; ++i)
            {
                const double want = scale * expected[0][size_t(i)];
                peak = std::max(peak, std::fabs(want));
                worst = std::max(worst, std::fabs(double(out[0][size_t(k * delay + i)]) - want));
            }
            EXPECT_LT(worst, 1e-5 * std::max(1.0, peak)) << "echo " << k << ", resonance " << resonance;
        }
    }
}

// Blocks that step through every switch value (ramps, modes, offsets, sections, saturation,
// Silence, Freeze, both algorithms with Modern lengths pending) allocate nothing.
TEST(YDelayFeedbackPath, BlocksThroughEverySwitchValueAllocateNothing)
{
    DelayRig rig(2, kRate);
    rig.Set(0, Classic(3000, 0.5, 0.5));
    rig.Set(1, Classic(2000, 0.4));
    Signals in = Noise(2, 256, 9);
    std::vector<float*> ip = {in[0].data(), in[1].data()};
    Signals out(2, Signal(256, 0.0f));
    std::vector<float*> op = {out[0].data(), out[1].data()};
    rig.module.ProcessBasicPlugin(ip.data(), op.data(), 256);
    AllocationCounter counter;
    for (int32_t step = 0; step < 96; ++step)
    {
        for (int32_t tap = 0; tap < YDelay::kTapCount; ++tap)
        {
            YDelay::TapParameters& p = rig.module.m_Taps[tap];
            p.m_Mode.Value().Set((step + tap) % 4 == 3 ? 7 : (step + tap) % 3);
            p.m_Algorithm.Value().Set((step / 2 + tap) % 2);
            p.m_Silence.Set(step % 5 == 1);
            p.m_Freeze.Set(step % 7 >= 3);
            Move(p.m_Feedback, 0.3 + 0.05 * (step % 4));
            // Delay changes every block: Modern keeps a longer length pending during its crossfade.
            Move(p.m_Delay, SecondsFor(1000 + 37 * ((step * 5 + tap) % 11), kRate));
            Move(p.m_LeftOffset, step % 3 == 1 ? 0.002 : 0.0);
            Move(p.m_RightOffset, step % 4 == 2 ? 0.003 : 0.0);
        }
        rig.Apply();
        FeedbackSections(rig, step % 4 >= 2 ? 150.0 : 0.0, step % 2 ? 5000.0 : 0.0);
        Move(rig.module.m_Saturation, step % 6 < 3 ? 0.0 : 0.5);
        rig.module.ProcessBasicPlugin(ip.data(), op.data(), 256);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace YDelayFeedbackPathTest
