// The delay's feedback path, piece by piece: the sections against scipy (impulse responses) and
// against a numpy run of the limited recursion (oracles/delay_feedback.py), their switches at the
// frequency thresholds and their quality from "Resonance"; the saturator's writes against the
// numbers the delay's saturator must give and a float32 numpy model; the saturation ramp; the
// Silence fade's length; the Freeze crossfade's level stepping; the whole stage of a form with its write rule
// (Normal, Silence, Freeze); and that no per-sample piece allocates.
#include "modules/delay/YDelayFeedback.h"

#include "ModuleTestSupport.h"
#include "YDelayTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace delay_feedback_test
{
namespace
{
using namespace YDelayFeedback;
using module_test::Oracle;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Number(double v)
{
    std::ostringstream s;
    s << std::setprecision(17) << v;
    return s.str();
}

// The delay's saturator as its engine's reset sets it up (one engine for the whole file).
YWaveshaper& Saturator()
{
    static delay_test_rig::DelayRig rig(2);
    return rig.Engine().m_Saturator;
}

// The sections of one case, designed as the delay designs them; hp or lp 0 leaves it off.
struct Sections
{
    YBiquadDesign highPass, lowPass;
    SectionSwitches on;
    Sections(double hp, double lp, double rate, double resonance)
    {
        on = DesignSections(highPass, lowPass, hp > 0.0 ? hp : 20.0, lp > 0.0 ? lp : 20000.0, resonance, rate, true);
    }
};

// Runs the input through the path form that the switches pick, as the tap loop would per line.
std::vector<double> RunSections(const Sections& s, const std::vector<double>& input)
{
    YWaveshaper saturator;
    YBiquadState hp, lp;
    YShaperChannelState shaper;
    std::vector<double> out;
    auto run = [&](auto path) {
        for (double x : input)
        {
            out.push_back(path.Line(x, hp, lp, shaper));
            path.EndSample();
        }
    };
    if (s.on.HighPassOn && s.on.LowPassOn)
        run(Path<true, true, false>(s.highPass, s.lowPass, saturator, 0.0, 0.0));
    else if (s.on.HighPassOn)
        run(Path<true, false, false>(s.highPass, s.lowPass, saturator, 0.0, 0.0));
    else
        run(Path<false, true, false>(s.highPass, s.lowPass, saturator, 0.0, 0.0));
    return out;
}

TEST(YDelayFeedback, ResonanceGivesTheSectionsQualityPointOneToPointNine)
{
    const struct
    {
        double resonance, q;
    } rows[] = {
        {0.0, double(0.1f)}, {0.5, 0.5}, {1.0, double(0.9f)}, {0.25, double(0.3f)},
        {-1.0, double(0.1f)}, {2.0, double(0.9f)}, {kNaN, double(0.1f)},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(SectionQuality(r.resonance), r.q) << "resonance " << r.resonance;
        YBiquadDesign hp, lp;
        DesignSections(hp, lp, 100.0, 5000.0, r.resonance, 48000.0, true);
        EXPECT_EQ(hp.Q, r.q);
        EXPECT_EQ(lp.Q, r.q);
    }
    EXPECT_NEAR(SectionQuality(1.0), 0.899999976158142, 1e-15);
}

TEST(YDelayFeedback, SectionsRunWithinTheirFrequencyRangeAndOnlyAsFeedbackFilter)
{
    const struct
    {
        double rate, minimum, maximum;
        bool feedbackMode, highPass, lowPass, feedback;
    } rows[] = {
        {48000, 20, 20000, true, false, false, false},    // both at their "Off" ends
        {48000, 20.9, 20000, true, false, false, false},
        {48000, 21, 20000, true, true, false, true},
        {48000, 20, 19999, true, false, true, true},
        {48000, 20, 19999.5, true, false, false, false},
        {48000, 21, 19999, false, true, true, false},     // input filter: designed, not in the loop
        {48000, 23952, 20000, true, true, false, true},   // 0.499 x rate
        {48000, 23953, 20000, true, false, false, false},
        {32000, 15968, 15968, true, true, true, true},
        {32000, 15969, 16000, true, false, false, false},
        {44100, 100, 19999, true, true, true, true},
        {0, 100, 1000, true, false, false, false},
        {48000, kNaN, kNaN, true, false, false, false},
    };
    for (const auto& r : rows)
    {
        YBiquadDesign hp, lp;
        const SectionSwitches on = DesignSections(hp, lp, r.minimum, r.maximum, 0.5, r.rate, r.feedbackMode);
        EXPECT_EQ(on.HighPassOn, r.highPass) << r.rate << " Hz, min " << r.minimum;
        EXPECT_EQ(on.LowPassOn, r.lowPass) << r.rate << " Hz, max " << r.maximum;
        EXPECT_EQ(on.FeedbackFilter, r.feedback) << r.rate << " Hz, " << r.minimum << ".." << r.maximum;
        if (r.highPass)
        {
            EXPECT_EQ(hp.Type, YBiquadDesign::kHighPass);
        }
        if (r.lowPass)
        {
            EXPECT_EQ(lp.Type, YBiquadDesign::kLowPass);
        }
    }
}

TEST(YDelayFeedback, ASectionThatIsOffKeepsItsLastDesign)
{
    YBiquadDesign hp, lp;
    DesignSections(hp, lp, 300.0, 2000.0, 0.5, 48000.0, true);
    const double b0 = lp.b0;
    const SectionSwitches on = DesignSections(hp, lp, 400.0, 20000.0, 1.0, 48000.0, true);
    EXPECT_FALSE(on.LowPassOn);
    EXPECT_EQ(lp.Frequency, 2000.0);
    EXPECT_EQ(lp.b0, b0);
    EXPECT_EQ(hp.Frequency, 400.0);
}

// High-pass then low-pass, each alone, at Q 0.1, 0.5 and 0.9, at the thresholds and inside.
TEST(YDelayFeedback, SectionImpulseResponsesEqualScipys)
{
    const struct
    {
        double rate, hp, lp;
    } bands[] = {
        {48000, 21, 19999}, {44100, 200, 3000}, {48000, 1000, 0}, {48000, 0, 500},
        {32000, 15968, 0},  {32000, 0, 15968}, {96000, 40, 12000},
    };
    const double resonances[] = {0.0, 0.5, 1.0};
    constexpr int32_t kLength = 2048;
    std::string lines;
    for (const auto& b : bands)
        for (double r : resonances)
            lines += Number(b.hp) + " " + Number(b.lp) + " " + Number(b.rate) + " " + Number(r) + " " +
                     std::to_string(kLength) + "\n";
    const auto expected = Oracle("delay_feedback.py", lines, "sections");
    ASSERT_EQ(expected.size(), std::size(bands) * std::size(resonances)) << "python3 with scipy did not answer";
    std::vector<double> impulse(kLength, 0.0);
    impulse[0] = 1.0;
    size_t row = 0;
    for (const auto& b : bands)
        for (double r : resonances)
        {
            const Sections s(b.hp, b.lp, b.rate, r);
            ASSERT_EQ(s.on.HighPassOn, b.hp > 0.0);
            ASSERT_EQ(s.on.LowPassOn, b.lp > 0.0);
            const std::vector<double> got = RunSections(s, impulse);
            ASSERT_EQ(expected[row].size(), size_t(kLength));
            double worst = 0.0;
            for (int32_t i = 0; i < kLength; ++i) worst = std::max(worst, std::fabs(got[i] - expected[row][i]));
            EXPECT_LT(worst, 1e-6) << b.hp << ".." << b.lp << " Hz at " << b.rate << ", resonance " << r;
            ++row;
        }
}

// Loud input that drives both sections into their limits: only the high-pass-first order with
// every output limited matches the numpy run; a NaN and infinities pass as +-10.
TEST(YDelayFeedback, BothSectionsLimitInSeriesHighPassFirst)
{
    std::vector<double> input;
    for (int i = 0; i < 64; ++i) input.push_back(40.0);
    for (int i = 0; i < 64; ++i) input.push_back(i % 2 ? 35.0 : -35.0);
    input.push_back(kNaN);
    for (int i = 0; i < 8; ++i) input.push_back(0.0);
    input.push_back(kInf);
    for (int i = 0; i < 8; ++i) input.push_back(0.0);
    input.push_back(-kInf);
    for (int i = 0; i < 64; ++i) input.push_back(0.5 * std::sin(0.3 * i));
    const struct
    {
        double hp, lp, resonance;
    } cases[] = {{200, 2000, 1.0}, {5000, 6000, 1.0}, {21, 19999, 0.5}};
    std::string lines;
    for (const auto& c : cases)
    {
        lines += Number(c.hp) + " " + Number(c.lp) + " 48000 " + Number(c.resonance);
        for (double x : input) lines += " " + Number(x);
        lines += "\n";
    }
    const auto expected = Oracle("delay_feedback.py", lines, "limited");
    ASSERT_EQ(expected.size(), std::size(cases)) << "python3 with numpy did not answer";
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Sections s(cases[k].hp, cases[k].lp, 48000.0, cases[k].resonance);
        const std::vector<double> got = RunSections(s, input);
        ASSERT_EQ(expected[k].size(), input.size());
        double worst = 0.0, reversed = 0.0;
        YBiquadState lowFirst, highSecond;
        for (size_t i = 0; i < input.size(); ++i)
        {
            EXPECT_LE(std::fabs(got[i]), kSectionLimit) << "sample " << i;
            worst = std::max(worst, std::fabs(got[i] - expected[k][i]));
            const double other = SectionStep(s.highPass, highSecond, SectionStep(s.lowPass, lowFirst, input[i]));
            if (std::isfinite(other)) reversed = std::max(reversed, std::fabs(other - expected[k][i]));
        }
        EXPECT_LT(worst, 1e-6) << cases[k].hp << ".." << cases[k].lp << " Hz";
        // The fixture tells the orders apart.
        EXPECT_GT(reversed, 1e-3) << cases[k].hp << ".." << cases[k].lp << " Hz";
    }
}

TEST(YDelayFeedback, ASectionKeepsWithinTenAndTurnsNaNIntoTen)
{
    YBiquadDesign hp, lp;
    DesignSections(hp, lp, 100.0, 1000.0, 0.5, 48000.0, true);

    // Settling at a constant: within the limit at its value (unity gain at 0 Hz), beyond it at 10.
    const struct
    {
        double x, settles;
    } constants[] = {{3.0, 3.0}, {-9.5, -9.5}, {20.0, 10.0}, {-20.0, -10.0}};
    for (const auto& c : constants)
    {
        YBiquadState s;
        double y = 0.0;
        for (int i = 0; i < 20000; ++i) y = SectionStep(lp, s, c.x);
        EXPECT_NEAR(y, c.settles, 1e-9) << c.x;
        EXPECT_EQ(s.y1, y);
        EXPECT_EQ(s.x1, c.x);
    }

    // A NaN comes out as 10, and stays in the inputs for two more steps.
    for (const YBiquadDesign* d : {&hp, &lp})
    {
        YBiquadState s;
        SectionStep(*d, s, 0.25);
        EXPECT_EQ(SectionStep(*d, s, kNaN), 10.0);
        EXPECT_EQ(s.y1, 10.0);
        EXPECT_TRUE(std::isnan(s.x1));
        EXPECT_EQ(SectionStep(*d, s, 0.0), 10.0);
        EXPECT_EQ(SectionStep(*d, s, 0.0), 10.0);
        const double after = SectionStep(*d, s, 0.0);
        EXPECT_TRUE(std::isfinite(after));
        EXPECT_LE(std::fabs(after), 10.0);
        YBiquadState t;
        EXPECT_EQ(SectionStep(*d, t, kInf), 10.0);
        YBiquadState u;
        EXPECT_EQ(SectionStep(*d, u, -kInf), -10.0);
    }

    // An unstable section in a loop that would grow without end.
    YBiquadDesign unstable;
    unstable.b0 = 1.0;
    unstable.a1n = 2.5;
    unstable.a2n = -0.3;
    YBiquadState s;
    std::mt19937 rng(55);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double feedback = 0.0;
    for (int i = 0; i < 10000; ++i)
    {
        feedback = SectionStep(unstable, s, noise(rng) + 0.9 * feedback);
        ASSERT_LE(std::fabs(feedback), 10.0) << "sample " << i;
        ASSERT_LE(std::fabs(s.y1), 10.0);
    }
}

// ---- saturation ------------------------------------------------------------------------------

// What the line receives after the stage at a fixed amount.
float SaturatedWrite(double amount, double v)
{
    YWaveshaper& saturator = Saturator();
    YBiquadDesign unused;
    YBiquadState a, b;
    YShaperChannelState state;
    Path<false, false, true> path(unused, unused, saturator, amount, 0.0);
    return NormalWrite(path.Line(v, a, b, state));
}

TEST(YDelayFeedback, FullSaturationWritesTheCurvesValues)
{
    const struct
    {
        double amount, v, written;
    } rows[] = {
        {1.0, 0.5, 1.044408}, {1.0, -0.5, -0.79676}, {1.0, 2.0, 1.7},   {1.0, -2.0, -0.3},
        {1.0, 3.0, 1.7},      {1.0, -3.0, -0.3},     {1.0, 1.0, 1.0},   {1.0, -1.0, -1.0},
        {1.0, 0.1, 0.334874}, {1.0, -0.1, -0.275835}, {0.5, 0.5, 0.772204}, {0.0, 0.7, 0.7},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(SaturatedWrite(r.amount, r.v), r.written, 1e-6) << "amount " << r.amount << ", " << r.v;
    EXPECT_EQ(SaturatedWrite(0.0, 0.123), 0.123f);
}

TEST(YDelayFeedback, SaturationFollowsItsCurveOverTheWholeRange)
{
    const double amounts[] = {0.25, 1.0};
    std::string lines;
    std::vector<double> xs;
    for (int i = -300; i <= 300; i += 3) xs.push_back(i / 100.0);
    for (double m : amounts)
        for (double x : xs) lines += Number(m) + " " + Number(x) + "\n";
    const auto expected = Oracle("delay_feedback.py", lines, "shape");
    ASSERT_EQ(expected.size(), std::size(amounts) * xs.size()) << "python3 with numpy did not answer";
    size_t row = 0;
    for (double m : amounts)
        for (double x : xs)
        {
            EXPECT_NEAR(SaturatedWrite(m, x), expected[row][0], 1e-6) << "amount " << m << ", " << x;
            ++row;
        }
}

// Saturation rising from 0 over a block: the stage runs, its first sample is written unchanged,
// every line of a sample sees the same amount, and each channel's pass starts again from 0.
TEST(YDelayFeedback, ASaturationRampStartsUnshaped)
{
    constexpr int32_t kCount = 64;
    const double step = 0.5 / kCount;
    EXPECT_TRUE(SaturationStageRuns(0.0, true));
    YWaveshaper& saturator = Saturator();
    YBiquadDesign unused;
    YBiquadState a, b;
    YShaperChannelState left, right;
    Path<false, false, true> path(unused, unused, saturator, 0.0, step);
    std::string lines;
    std::vector<float> written;
    for (int32_t i = 0; i < kCount; ++i)
    {
        const float l = NormalWrite(path.Line(0.5, a, b, left));
        const float r = NormalWrite(path.Line(0.5, a, b, right));
        EXPECT_EQ(l, r) << "sample " << i;
        written.push_back(l);
        lines += Number(double(float(i * step))) + " 0.5\n";
        path.EndSample();
    }
    EXPECT_EQ(written[0], 0.5f);
    EXPECT_NEAR(path.SaturationAmount(), 0.5, 1e-12);
    const auto expected = Oracle("delay_feedback.py", lines, "shape");
    ASSERT_EQ(expected.size(), size_t(kCount)) << "python3 with numpy did not answer";
    for (int32_t i = 0; i < kCount; ++i) EXPECT_NEAR(written[i], expected[i][0], 1e-6) << "sample " << i;
    // The next pass (another channel) starts from the block's value again.
    Path<false, false, true> next(unused, unused, saturator, 0.0, step);
    EXPECT_EQ(NormalWrite(next.Line(0.5, a, b, left)), 0.5f);
}

TEST(YDelayFeedback, SaturationAtRestNearZeroRunsNoStage)
{
    const struct
    {
        double start;
        bool ramping, runs;
    } rows[] = {
        {0.0, false, false}, {1e-9, false, false}, {1e-8, false, false}, {-0.5, false, false},
        {1.1e-8, false, true}, {0.3, false, true}, {0.0, true, true},    {1e-9, true, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SaturationStageRuns(r.start, r.ramping), r.runs) << r.start << (r.ramping ? " ramping" : "");
}

// ---- Silence ---------------------------------------------------------------------------------

TEST(YDelayFeedback, SilenceFadesTenMillisecondsOrTheBlock)
{
    const struct
    {
        double rate;
        int32_t count, fade;
    } rows[] = {
        {48000, 512, 480}, {48000, 480, 480}, {48000, 64, 64},  {44100, 4096, 441}, {96000, 4096, 960},
        {44150, 4096, 442}, {44050, 4096, 440}, {48000, 0, 0},  {48000, -3, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(SilenceFadeLength(r.rate, r.count), r.fade) << r.rate << ", " << r.count;
}

// ---- Freeze ----------------------------------------------------------------------------------

struct FreezeTap
{
    bool fading = false;
    float level = 0.0f, step = 0.0f;
    // One block of `count` samples: the state update, then the per-sample stepping.
    void Block(bool on, double rate, int32_t count)
    {
        UpdateFreezeState(on, rate, fading, level, step);
        if (fading)
            for (int32_t i = 0; i < count; ++i) StepFreezeLevel(level, step);
    }
};

TEST(YDelayFeedback, FreezeCrossfadesOverAHundredthOfASecond)
{
    for (double rate : {48000.0, 44100.0, 32000.0})
    {
        const int32_t samples = int32_t(rate / 100.0);
        FreezeTap tap;
        tap.level = 0.6f;  // left from an earlier freeze: a new one starts from 0
        UpdateFreezeState(true, rate, tap.fading, tap.level, tap.step);
        ASSERT_TRUE(tap.fading);
        EXPECT_EQ(tap.level, 0.0f);
        EXPECT_EQ(tap.step, float(100.0 / rate));
        // The write moves linearly from the normal value over to the line's own sample.
        const double v = 0.25;
        const float own = -0.5f;
        for (int32_t i = 0; i < samples; ++i)
        {
            const float w = FreezeWrite(v, own, tap.level);
            if (i == 0)
            {
                EXPECT_EQ(w, float(v));
            }
            EXPECT_NEAR(w, v + (own - v) * i / samples, 1e-5) << rate << " Hz, sample " << i;
            EXPECT_LT(tap.level, 1.0f) << rate << " Hz, sample " << i;
            StepFreezeLevel(tap.level, tap.step);
        }
        EXPECT_EQ(tap.level, 1.0f) << rate << " Hz";
        StepFreezeLevel(tap.level, tap.step);
        EXPECT_EQ(tap.level, 1.0f);
        // Fully frozen: the line re-writes exactly what it delivered, whatever comes in.
        EXPECT_EQ(FreezeWrite(7.5, own, tap.level), own);
        EXPECT_EQ(FreezeWrite(0.0, 0.3f, tap.level), 0.3f);
    }
}

TEST(YDelayFeedback, FreezeOnDuringItsReleaseRisesFromTheLevelReached)
{
    const double rate = 48000.0;
    FreezeTap tap;
    tap.Block(true, rate, 480);
    ASSERT_EQ(tap.level, 1.0f);
    tap.Block(false, rate, 120);
    EXPECT_TRUE(tap.fading);
    EXPECT_EQ(tap.step, float(-100.0 / rate));
    EXPECT_NEAR(tap.level, 0.75, 1e-5);
    // On again within the release: no restart from 0, the level turns round.
    UpdateFreezeState(true, rate, tap.fading, tap.level, tap.step);
    EXPECT_TRUE(tap.fading);
    EXPECT_NEAR(tap.level, 0.75, 1e-5);
    EXPECT_EQ(tap.step, float(100.0 / rate));
    for (int i = 0; i < 60; ++i) StepFreezeLevel(tap.level, tap.step);
    EXPECT_NEAR(tap.level, 0.875, 1e-5);
    tap.Block(true, rate, 61);
    EXPECT_EQ(tap.level, 1.0f);
    // Off for good: the level runs down within 10 ms, stays at 0, and the next block ends it.
    tap.Block(false, rate, 481);
    EXPECT_TRUE(tap.fading);
    EXPECT_EQ(tap.level, 0.0f);
    tap.Block(false, rate, 16);
    EXPECT_FALSE(tap.fading);
    tap.Block(false, rate, 16);
    EXPECT_FALSE(tap.fading);
}

TEST(YDelayFeedback, FreezeReleaseEndsOnlyAtOrBelowItsIdleLevel)
{
    const struct
    {
        float level;
        bool stillFading;
    } rows[] = {{1e-9f, true}, {2e-10f, true}, {9e-11f, false}, {0.0f, false}, {0.5f, true}};
    for (const auto& r : rows)
    {
        bool fading = true;
        float level = r.level, step = 0.01f;
        UpdateFreezeState(false, 48000.0, fading, level, step);
        EXPECT_EQ(fading, r.stillFading) << r.level;
        EXPECT_EQ(level, r.level);
        if (r.stillFading)
        {
            EXPECT_EQ(step, float(-100.0 / 48000.0));
        }
    }
    bool fading = false;
    float level = 0.3f, step = 0.5f;
    UpdateFreezeState(false, 48000.0, fading, level, step);
    EXPECT_FALSE(fading);
    EXPECT_EQ(level, 0.3f);
    EXPECT_EQ(step, 0.5f);
}

// ---- the whole stage -------------------------------------------------------------------------

// One form's stage over two lines for a few samples: what it wrote, and the states it left.
struct StageRun
{
    std::vector<float> written;
    YBiquadState hp[2], lp[2];
    YShaperChannelState shaper[2];
    float level = 0.0f;
    double saturation = 0.0;
};

template <bool HighPass, bool LowPass, bool Saturation, int32_t Buffer>
StageRun RunStage(float level, float step, double saturation, double saturationStep)
{
    YBiquadDesign hp, lp;
    DesignSections(hp, lp, 300.0, 3000.0, 0.5, 48000.0, true);
    YWaveshaper& saturator = Saturator();
    StageRun run;
    Stage<HighPass, LowPass, Saturation, Buffer> stage(hp, lp, saturator, saturation, saturationStep, level, step);
    for (int32_t i = 0; i < 32; ++i)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            const double v = 0.5 * std::sin(0.2 * i + c) + 0.1;
            const float own = 0.25f * float(c + 1);
            run.written.push_back(stage.Write(v, own, run.hp[c], run.lp[c], run.shaper[c]));
        }
        stage.EndSample();
    }
    run.level = stage.FreezeLevel();
    run.saturation = stage.SaturationAmount();
    return run;
}

bool SameState(const YBiquadState& a, const YBiquadState& b)
{
    return a.y1 == b.y1 && a.x1 == b.x1 && a.y2 == b.y2 && a.x2 == b.x2;
}

TEST(YDelayFeedback, NormalStageWithoutOptionsWritesTheLineInput)
{
    const StageRun run = RunStage<false, false, false, kNormal>(0.3f, 0.1f, 0.0, 0.0);
    size_t k = 0;
    for (int32_t i = 0; i < 32; ++i)
        for (int32_t c = 0; c < 2; ++c) EXPECT_EQ(run.written[k++], float(0.5 * std::sin(0.2 * i + c) + 0.1));
    EXPECT_EQ(run.level, 0.3f);
    YBiquadState rest;
    EXPECT_TRUE(SameState(run.hp[0], rest));
    EXPECT_TRUE(SameState(run.lp[1], rest));
}

// Silence writes zeros while the sections and the saturator run on exactly as in the Normal form.
TEST(YDelayFeedback, SilenceStageWritesZerosAndKeepsItsSectionsRunning)
{
    const StageRun normal = RunStage<true, true, true, kNormal>(0.4f, 0.01f, 0.2, 0.01);
    const StageRun silence = RunStage<true, true, true, kSilence>(0.4f, 0.01f, 0.2, 0.01);
    for (float w : silence.written) EXPECT_EQ(w, 0.0f);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(SameState(silence.hp[c], normal.hp[c])) << c;
        EXPECT_TRUE(SameState(silence.lp[c], normal.lp[c])) << c;
        EXPECT_NE(silence.lp[c].y1, 0.0);
    }
    EXPECT_EQ(silence.saturation, normal.saturation);
    EXPECT_EQ(silence.level, 0.4f);
    EXPECT_EQ(normal.level, 0.4f);
}

TEST(YDelayFeedback, FreezeStageBlendsTheShapedValueWithTheLinesOwnRead)
{
    // From level 0: the first sample writes what the Normal form writes; the level then climbs.
    const float step = float(100.0 / 48000.0);
    const StageRun normal = RunStage<true, true, true, kNormal>(0.0f, step, 0.5, 0.0);
    const StageRun rising = RunStage<true, true, true, kFreeze>(0.0f, step, 0.5, 0.0);
    EXPECT_EQ(rising.written[0], normal.written[0]);
    EXPECT_EQ(rising.written[1], normal.written[1]);
    EXPECT_NE(rising.written[63], normal.written[63]);
    EXPECT_NEAR(rising.level, 32 * step, 1e-6);
    // Fully frozen: each line re-writes its own read, unshaped and unfiltered; the sections run on.
    const StageRun frozen = RunStage<true, true, true, kFreeze>(1.0f, step, 1.0, 0.0);
    for (size_t k = 0; k < frozen.written.size(); ++k) EXPECT_EQ(frozen.written[k], k % 2 ? 0.5f : 0.25f) << k;
    EXPECT_EQ(frozen.level, 1.0f);
    EXPECT_TRUE(SameState(frozen.lp[1], normal.lp[1]));

    // Half way at full saturation: 0.5 shapes to 1.044408, blended half and half with 0.2.
    YBiquadDesign unused;
    YWaveshaper& saturator = Saturator();
    YBiquadState a, b;
    YShaperChannelState state;
    Stage<false, false, true, kFreeze> half(unused, unused, saturator, 1.0, 0.0, 0.5f, 0.0f);
    EXPECT_NEAR(half.Write(0.5, 0.2f, a, b, state), 0.5 * 1.044408 + 0.5 * 0.2, 1e-6);
}

// ---- real time -------------------------------------------------------------------------------

TEST(YDelayFeedback, NoPieceAllocates)
{
    YBiquadDesign hp, lp;
    YWaveshaper& saturator = Saturator();
    std::vector<YBiquadState> hpStates(4), lpStates(4);
    std::vector<YShaperChannelState> shaperStates(4);
    std::vector<float> reads(512, 0.25f);
    bool fading = false;
    float level = 0.0f, step = 0.0f;
    float sum = 0.0f;
    AllocationCounter counter;
    const SectionSwitches on = DesignSections(hp, lp, 150.0, 4000.0, 0.7, 48000.0, true);
    UpdateFreezeState(true, 48000.0, fading, level, step);
    const int32_t fade = SilenceFadeLength(48000.0, 256);
    Path<true, true, true> path(hp, lp, saturator, 0.0, 1e-3);
    Stage<true, true, true, kFreeze> stage(hp, lp, saturator, 0.0, 1e-3, level, step);
    for (int32_t i = 0; i < 512; ++i)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            const size_t k = size_t(c);
            const double v = path.Line(0.8 * std::sin(0.01 * (i + c)), hpStates[k], lpStates[k], shaperStates[k]);
            sum += FreezeWrite(v, reads[size_t(i)], level) + NormalWrite(v) + SilenceWrite(v);
            sum += stage.Write(v, reads[size_t(i)], hpStates[k], lpStates[k], shaperStates[k]);
        }
        path.EndSample();
        stage.EndSample();
        StepFreezeLevel(level, step);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(fade, 256);
    EXPECT_TRUE(on.FeedbackFilter);
    EXPECT_TRUE(std::isfinite(sum));
}
}  // namespace
}  // namespace delay_feedback_test
