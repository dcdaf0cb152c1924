// Level detector settings and their stored keys; the detector's measures, hold, floor, time
// constants (measured on step responses) and smoothing shapes.
#include "dsp/YBandStateArray.h"
#include "dsp/YDynamicsDetector.h"
#include "dsp/YLevelDetector.h"

#include "StoreContexts.h"
#include "io/YDataTreeNode.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace level_detector_test
{
namespace
{
std::string Stored(YLevelDetector& settings)
{
    YDataTreeNode node(YString("D"));
    settings.Store(Writing(node));
    return SavedXML(node);
}

void Load(YLevelDetector& settings, const std::string& xml)
{
    YDataTreeNode node(YString("D"));
    LoadXML(node, xml);
    settings.Store(Reading(node));
}

// A detector prepared from settings at 48 kHz with one channel.
struct Detector
{
    explicit Detector(YLevelDetector& settings)
    {
        settings.SampleRate = 48000.0;
        core.ApplyDetectorSettings(settings);
        core.PrepareChannel(state);
    }
    // Squares of the given amplitudes through the detector.
    std::vector<float> Run(const std::vector<float>& amplitudes)
    {
        std::vector<float> v(amplitudes);
        for (float& x : v) x *= x;
        core.DetectLevel(state, v.data(), int32_t(v.size()));
        return v;
    }
    YDynamicsDetector core;
    YLevelDetectorState state;
};

// Instant attack and release: the smoothing passes what the first stages made.
void Instant(YLevelDetector& s)
{
    s.Attack = 0.0;
    s.Release = 0.0;
    s.AttackMode = YLevelDetectorModes::kFast;
    s.ReleaseMode = YLevelDetectorModes::kSlow;
}
}  // namespace

TEST(YLevelDetector, DefaultsWriteOnlyTrueHold)
{
    YLevelDetector s;
    s.SetDefaults();
    const std::string xml = Stored(s);
    EXPECT_NE(xml.find("TrueHold=\"1\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("TrueRMS"), std::string::npos);
    EXPECT_EQ(xml.find("Attack"), std::string::npos);
    YLevelDetector back;
    Load(back, "<D/>");
    EXPECT_FALSE(back.TrueHold);
    EXPECT_TRUE(back.TrueRMS);
    EXPECT_EQ(back.Attack, 0.001);
    Load(back, xml);
    EXPECT_TRUE(back.TrueHold);

    s.Attack = 0.0010000000001;
    s.TrueRMS = false;
    const std::string changed = Stored(s);
    EXPECT_EQ(changed.find("Attack"), std::string::npos);
    EXPECT_NE(changed.find("TrueRMS=\"0\""), std::string::npos);
}

TEST(YLevelDetector, ModeNamesInAnyCase)
{
    struct Case
    {
        const char* xml;
        int32_t releaseTime, attack, release;
    } cases[] = {
        {R"(<D ReleaseTimeMode="lInEaR 2"/>)", 4, 3, 3},
        {R"(<D ReleaseTimeMode="Medium"/>)", 0, 3, 3},
        {R"x(<D ReleaseTimeMode="Manual" AttackMode="CUSTOM (LOGARITHMIC)"/>)x", 0, 7, 3},
        {R"(<D AttackMode="Loud" ReleaseMode="slowest"/>)", 0, 3, 0},
        {R"(<D AttackMode="" ReleaseMode="Opto"/>)", 0, 3, 3},
    };
    for (const Case& c : cases)
    {
        YLevelDetector s;
        s.ReleaseTimeMode = 5, s.AttackMode = 1, s.ReleaseMode = 1;
        Load(s, c.xml);
        EXPECT_EQ(s.ReleaseTimeMode, c.releaseTime) << c.xml;
        EXPECT_EQ(s.AttackMode, c.attack) << c.xml;
        EXPECT_EQ(s.ReleaseMode, c.release) << c.xml;
    }
    YLevelDetector s;
    s.ReleaseTimeMode = 5;
    s.AttackMode = 7;
    EXPECT_NE(Stored(s).find("ReleaseTimeMode=\"Opto\""), std::string::npos);
    EXPECT_NE(Stored(s).find("AttackMode=\"Custom (logarithmic)\""), std::string::npos);
}

TEST(YLevelDetector, ZeroAttackJumpsAndZeroRMSLengthIsPeak)
{
    YLevelDetector s;
    s.SetDefaults();
    s.Attack = 0.0;
    s.RMSLength = 0.0;
    s.TrueRMS = true;
    Detector d(s);
    EXPECT_TRUE(d.core.IsPeakMode());
    EXPECT_EQ(d.core.GetAttackCoefficient(), 0.0);
    const std::vector<float> out = d.Run({0.0f, -0.7f, 0.25f});
    EXPECT_NEAR(out[1], 0.7f, 1e-6f);  // |x| at once
}

TEST(YLevelDetector, TrueHoldSpikeHoldsElevenSamples)
{
    YLevelDetector s;
    s.SetDefaults();
    Instant(s);
    s.TrueHold = true;
    s.PeakHold = 10.0 / 48000.0;
    Detector d(s);
    ASSERT_TRUE(d.core.IsHoldActive());
    std::vector<float> in(30, 0.0f);
    in[5] = 1.0f;
    const std::vector<float> out = d.Run(in);
    for (int32_t i = 0; i < 30; ++i) EXPECT_NEAR(out[size_t(i)], (i >= 5 && i <= 15) ? 1.0f : 0.0f, 1e-6f) << i;

    // A hold of one sample uses the decaying hold instead of the window.
    s.PeakHold = 1.0 / 48000.0;
    Detector one(s);
    EXPECT_FALSE(one.core.IsHoldActive());
    EXPECT_EQ(one.core.GetHoldLength(), 1);
}

TEST(YLevelDetector, FloorKeepsTheLevelUpAndOverridesTheLimit)
{
    YLevelDetector s;
    s.SetDefaults();
    Instant(s);
    s.Floor = 0.3;
    s.LimitLevel = true;
    Detector d(s);
    for (float v : d.Run({0.0f, 0.1f, 2.0f, 0.0f})) EXPECT_GE(v, 0.3f);
    EXPECT_NEAR(d.Run({2.0f})[0], 2.0f, 1e-6f);  // no limit at 1 while the floor is on
    s.Floor = 0.0;
    Detector limited(s);
    EXPECT_NEAR(limited.Run({2.0f})[0], 1.0f, 1e-6f);
}

TEST(YLevelDetector, StepRisesAndFallsWithTheTimeConstants)
{
    // Linear attack ("Fast") and linear release ("Slow"): after exactly attack x rate samples a
    // rising step has covered 1 - 1/e, after release x rate a fall has 1/e left.
    YLevelDetector s;
    s.SetDefaults();
    s.Attack = 0.010;
    s.Release = 0.100;
    s.AttackMode = YLevelDetectorModes::kFast;
    s.ReleaseMode = YLevelDetectorModes::kSlow;
    Detector d(s);
    std::vector<float> step(48000, 1.0f);
    const std::vector<float> up = d.Run(step);
    auto crossing = [](const std::vector<float>& v, float level, bool rising) {
        for (size_t i = 0; i < v.size(); ++i)
            if (rising ? v[i] >= level : v[i] <= level) return int32_t(i) + 1;  // samples taken
        return -1;
    };
    EXPECT_NEAR(crossing(up, float(1.0 - std::exp(-1.0)), true), 480, 1);
    const std::vector<float> down = d.Run(std::vector<float>(48000, 0.0f));
    EXPECT_NEAR(crossing(down, float(std::exp(-1.0)), false), 4800, 1);
}

TEST(YLevelDetector, AutomaticReleaseTimeMovesBetweenItsBounds)
{
    YLevelDetector s;
    s.SetDefaults();
    s.Attack = 0.002;
    s.Release = 0.2;
    s.ReleaseMin = 0.005;
    s.Threshold = 0.5;
    s.AutoReleaseSpeed = 1000.0;
    s.ReleaseTimeMode = YLevelDetectorModes::kAutomatic;
    Detector d(s);
    d.Run(std::vector<float>(4800, 0.9f));  // above the threshold: lengthens up to the release
    EXPECT_NEAR(d.state.ReleaseTime, 0.2 * 48000.0, 1e-6);
    d.Run(std::vector<float>(48000, 0.1f));  // below: shortens down to the minimum
    EXPECT_NEAR(d.state.ReleaseTime, 0.005 * 48000.0, 1e-6);
}

TEST(YLevelDetector, ResetStateWithoutPreparationFollowsAtOnce)
{
    YLevelDetector s;
    s.SetDefaults();
    s.Attack = 0.5;
    s.Release = 0.5;
    Detector d(s);
    d.state.Reset();
    const std::vector<float> out = d.Run({0.8f, 0.2f});
    EXPECT_NEAR(out[0], 0.8f, 1e-6f);
    EXPECT_NEAR(out[1], 0.2f, 1e-6f);
}

TEST(YLevelDetector, ShapesNeverOvershoot)
{
    YDynamicsDetector core;
    core.CustomAttackShape().ResetToLine(3.0, 3.0);  // steep custom shapes: the step is limited to 1
    core.CustomReleaseShape().ResetToLine(0.5, 0.5);
    YLevelDetector s;
    s.SetDefaults();
    s.AttackMode = YLevelDetectorModes::kCustom;
    s.ReleaseMode = YLevelDetectorModes::kCustomLog;
    core.ApplyDetectorSettings(s);
    using Rule = YDynamicsDetector::ShapeRule;
    const Rule attacks[] = {&YDynamicsDetector::ShapeLinearOnePole,   &YDynamicsDetector::ShapeSqrtOnePole,
                            &YDynamicsDetector::ShapePowerOnePole,    &YDynamicsDetector::ShapeLogOnePole,
                            &YDynamicsDetector::ShapeLogMediumAttack, &YDynamicsDetector::ShapeLogExtremeAttack,
                            &YDynamicsDetector::ShapeCustomAttack,    &YDynamicsDetector::ShapeCustomAttackLog};
    const Rule releases[] = {&YDynamicsDetector::ShapeLinearOnePole,     &YDynamicsDetector::ShapeSqrtOnePole,
                             &YDynamicsDetector::ShapePowerOnePole,      &YDynamicsDetector::ShapeLogOnePole,
                             &YDynamicsDetector::ShapeLogFastestRelease, &YDynamicsDetector::ShapeLogExtremeRelease,
                             &YDynamicsDetector::ShapeCustomRelease,     &YDynamicsDetector::ShapeCustomReleaseLog};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> level(0.0, 1.0), coefficient(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial)
    {
        double a = level(rng), b = level(rng);
        const double lo = std::min(a, b), hi = std::max(a, b), c = trial % 10 == 0 ? 0.0 : coefficient(rng);
        for (const Rule rule : attacks)
        {
            double lnY = std::log(lo + 1e-15);
            const double y = rule(core, lo, hi, c, std::log(hi + 1e-15), &lnY);
            EXPECT_GE(y, lo - 1e-12);
            EXPECT_LE(y, hi + 1e-12);
        }
        for (const Rule rule : releases)
        {
            double lnY = std::log(hi + 1e-15);
            const double y = rule(core, hi, lo, c, std::log(lo + 1e-15), &lnY);
            EXPECT_GE(y, lo - 1e-12);
            EXPECT_LE(y, hi + 1e-12);
        }
    }
    // Coefficient 0 jumps, coefficient 1 holds, in the linear-domain shapes.
    for (const Rule rule : {attacks[0], attacks[1], attacks[2]})
    {
        EXPECT_NEAR(rule(core, 0.2, 0.7, 0.0, 0.0, nullptr), 0.7, 1e-12);
        EXPECT_NEAR(rule(core, 0.2, 0.7, 1.0, 0.0, nullptr), 0.2, 1e-12);
    }
}

TEST(YBandStateArray, StatesKeepTheirPlaceAndOnlyShrinkOnResize)
{
    YBandStateArray states;
    states.Clear();  // empty: harmless
    states.Grow(2);
    YLevelDetectorState* first = &states[0];
    states[0].SetRMSLength(5);  // a short window
    states.Grow(40);            // the array's storage moves; the states do not
    EXPECT_EQ(&states[0], first);
    EXPECT_EQ(states[0].GetRMSLength(), 5);
    states.Resize(100);
    EXPECT_EQ(states.GetCount(), 40);
    states.Resize(1);
    EXPECT_EQ(states.GetCount(), 1);
    EXPECT_EQ(&states[0], first);
    states.Clear();
    EXPECT_EQ(states.GetCount(), 0);
}
}  // namespace level_detector_test
