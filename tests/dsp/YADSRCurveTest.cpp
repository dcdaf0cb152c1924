// The ADSR object and its stage curve: defaults, boundaries and points of the standard and the
// drawn shape, the stage-time grids, tremolo rates, the tempo-change notice, randomising, and what
// happens without a sample rate or a host tempo.
#include "dsp/generator/YADSR.h"

#include "core/YRandom48.h"
#include "dsp/generator/YSignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace adsr_curve_test
{
namespace
{
struct Point
{
    double x, y;
};

std::vector<Point> Points(const YEnvelope& e)
{
    std::vector<Point> out;
    for (int32_t i = 0; i < e.GetPointCount(); ++i) out.push_back({e.GetPoint(i).m_X, e.GetPoint(i).m_Y});
    return out;
}

// An ADSR at 48 kHz, prepared.
struct Prepared
{
    YADSR adsr;
    explicit Prepared(double rate = 48000.0)
    {
        adsr.SampleRate = rate;
        adsr.Update();
    }
    void Set(void (*edit)(YADSRSettings&))
    {
        edit(adsr.ActiveSettings);
        adsr.Update();
    }
    const YADSRVoice& T() const { return adsr.TemplateVoice; }
};

class Listener : public YEventListener
{
public:
    void On(const YEventArgs&) { ++calls; }
    int calls = 0;
};
}  // namespace

TEST(YADSR, NewObjectDefaults)
{
    YADSR adsr;
    const YADSRSettings& s = adsr.PendingSettings;
    EXPECT_EQ(s.Attack, 0.01);
    EXPECT_EQ(s.Decay, 0.01);
    EXPECT_EQ(s.Sustain, 0.5);
    EXPECT_EQ(s.Release, 0.05);
    EXPECT_EQ(s.HoldLevel, 1.0);
    EXPECT_EQ(s.Tremolo, 0.0);
    EXPECT_NEAR(std::pow(10.0, s.TremoloRate), 6.0, 1e-12);
    EXPECT_TRUE(adsr.ImmediateRelease);
    EXPECT_EQ(adsr.TemplateVoice.DecayEnd, -1e50);  // not prepared
    EXPECT_EQ(adsr.GetTremoloShape(), nullptr);
    // The drawn curves: attack (0, 0) (0.5, 1) (1, 0.5), release (0, 1) (1, 0).
    const std::vector<Point> attack = Points(adsr.EnvelopeAttack), release = Points(adsr.EnvelopeRelease);
    ASSERT_EQ(attack.size(), 3u);
    EXPECT_EQ(attack[1].x, 0.5);
    EXPECT_EQ(attack[1].y, 1.0);
    EXPECT_EQ(attack[2].y, 0.5);
    ASSERT_EQ(release.size(), 2u);
    EXPECT_EQ(release[0].y, 1.0);
    EXPECT_EQ(release[1].y, 0.0);
}

TEST(YADSR, DefaultStandardCurveAt48kHz)
{
    Prepared p;
    const YADSRVoice& v = p.T();
    EXPECT_DOUBLE_EQ(v.DelayEnd, 0.0);
    EXPECT_DOUBLE_EQ(v.AttackEnd, 480.0);
    EXPECT_DOUBLE_EQ(v.HoldEnd, 480.0);
    EXPECT_DOUBLE_EQ(v.DecayEnd, 960.0);
    EXPECT_DOUBLE_EQ(v.ReleaseStart, 3360.0);
    EXPECT_DOUBLE_EQ(v.ReleaseEnd, 5760.0);
    EXPECT_FALSE(v.TremoloOn);
    const std::vector<Point> want = {{0, 0}, {480, 1}, {960, 0.5}, {3360 - 1e-10, 0.5}, {5760, 0}};
    const std::vector<Point> got = Points(p.adsr.TemplateCurve);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(p.adsr.TemplateCurve.GetPoint(int32_t(i)).m_Flags & 0x0C, 0u) << i;
    }
    EXPECT_EQ(p.adsr.TemplateCurve.GetMaxX(), 5760.0);
    // The template's evaluator follows the curve: half way up the attack, the sustain plateau.
    YADSRVoice& t = p.adsr.TemplateVoice;
    EXPECT_NEAR(t.Evaluator.Value(240.0), 0.5, 1e-12);
    EXPECT_NEAR(t.Evaluator.Value(2000.0), 0.5, 1e-12);
}

TEST(YADSR, StandardCurveEdges)
{
    struct Case
    {
        void (*edit)(YADSRSettings&);
        std::vector<Point> points;
        double holdEnd, decayEnd;
        const char* what;
    } cases[] = {
        {[](YADSRSettings& s) { s.Attack = 0.0; }, {{0, 0}, {0, 1}, {480, 0.5}, {2880 - 1e-10, 0.5}, {5280, 0}}, 0, 480,
         "attack 0: the peak on top of the first point"},
        {[](YADSRSettings& s) { s.Attack = 0.0, s.Decay = 0.0; }, {{0, 0}, {0, 1}, {1, 0.5}, {2401 - 1e-10, 0.5}, {4801, 0}},
         0, 1, "decay end never below one sample"},
        {[](YADSRSettings& s) { s.Hold = 1e-11; }, {{0, 0}, {480, 1}, {960, 0.5}, {3360 - 1e-10, 0.5}, {5760, 0}}, 480, 960,
         "hold 1e-11 s is no hold"},
        {[](YADSRSettings& s) { s.Hold = 1e-6, s.Attack = 2.0, s.HoldLevel = 0.8; },
         {{0, 0}, {96000, 1}, {96096, 0.8}, {96576, 0.5}, {98976 - 1e-10, 0.5}, {101376, 0}}, 96096, 96576,
         "a short hold lasts at least 0.001 of the attack"},
        {[](YADSRSettings& s) { s.Sustain = 1.0; }, {{0, 0}, {480, 1}, {3360 - 1e-10, 1}, {5760, 0}}, 480, 960,
         "sustain 1 and hold level 1: no decay-end point"},
        {[](YADSRSettings& s) { s.Sustain = 0.0; }, {{0, 0}, {480, 1}, {960, 0}, {3360 - 1e-10, 0}, {3360, 0.5}, {5760, 0}},
         480, 960, "sustain 0: the release runs from 0.5"},
        {[](YADSRSettings& s) { s.Delay = 0.005; }, {{0, 0}, {240, 0}, {720, 1}, {1200, 0.5}, {3600 - 1e-10, 0.5}, {6000, 0}},
         720, 1200, "a delay adds a point at its end"},
    };
    for (const Case& c : cases)
    {
        Prepared p;
        p.Set(c.edit);
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(p.T().HoldEnd, c.holdEnd);
        EXPECT_DOUBLE_EQ(p.T().DecayEnd, c.decayEnd);
        const std::vector<Point> got = Points(p.adsr.TemplateCurve);
        ASSERT_EQ(got.size(), c.points.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].x, c.points[i].x, 1e-9) << i;
            EXPECT_DOUBLE_EQ(got[i].y, c.points[i].y) << i;
        }
    }
    // Shapes and smoothing land on the points: the attack by the negated attack shape.
    Prepared shaped;
    shaped.Set([](YADSRSettings& s) { s.AttackShape = 0.4, s.DecayShape = -0.3, s.ReleaseShape = 0.2, s.Smoothing = 0.1; });
    const YEnvelope& e = shaped.adsr.TemplateCurve;
    EXPECT_EQ(e.GetPoint(0).m_Curvature, -0.4);
    EXPECT_EQ(e.GetPoint(1).m_Curvature, -0.3);
    EXPECT_EQ(e.GetPoint(1).m_SmoothX1, 0.1);
    EXPECT_EQ(e.GetPoint(2).m_SmoothX2, 0.0);  // the decay end smooths only towards the decay
    EXPECT_EQ(e.GetPoint(3).m_Curvature, 0.2);
}

TEST(YADSR, StageTimeGridsAt120Bpm)
{
    const double b = 0.5;
    struct Case
    {
        int32_t mode;
        double t, want;
    } cases[] = {
        {YADSR::kSyncStraight, 0.3, 0.5},       {YADSR::kSyncStraight, 0.2, 0.25},
        {YADSR::kSyncStraight, 0.5, 0.5},       {YADSR::kSyncStraight, 0.7, 1.0},
        {YADSR::kSyncStraight, 0.0, 0.0},       {YADSR::kSyncTriplets8, 0.3, 1.0 / 3.0},
        {YADSR::kSyncTriplets8, 0.2, 1.0 / 3.0}, {YADSR::kSyncTriplets8, 0.15, 1.0 / 6.0},
        {YADSR::kSyncTriplets8, 0.4, 0.5},      {YADSR::kSyncTriplets4, 0.5, 2.0 / 3.0},
        {YADSR::kSyncTriplets16, 0.1, 1.0 / 6.0}, {YADSR::kSyncTriplets16, 0.05, 1.0 / 12.0},
        {YADSR::kSyncSixteenths, 0.3, 0.375},
        {YADSR::kSyncSixteenths, 0.0, 0.0},     {YADSR::kSyncEighths, 0.3, 0.5},
        {YADSR::kSyncQuarters, 0.3, 0.5},       {YADSR::kSyncOff, 0.3, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(YADSR::SnapStageTime(c.t, c.mode, b), c.want, 1e-12) << YADSR::StageSyncName(c.mode) << " " << c.t;

    // The grid applies to the stage times and to the plateau in the standard shape.
    Prepared p;
    p.adsr.ADSRTempoSync = YADSR::kSyncSixteenths;
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    p.Set([](YADSRSettings& s) { s.Attack = 0.3; });
    EXPECT_DOUBLE_EQ(p.T().AttackEnd, 0.375 * 48000.0);
    EXPECT_DOUBLE_EQ(p.T().ReleaseStart - p.T().DecayEnd, 0.125 * 48000.0);
}

TEST(YADSR, NoHostTempoLeavesStageTimesUnsnapped)
{
    // With stage sync on and a tempo of 0 or below, the grids have no beat: the times stay and
    // preparation ends (it used to search for a grid step forever).
    for (double tempo : {0.0, -1.0})
    {
        Prepared p;
        p.adsr.ADSRTempoSync = YADSR::kSyncStraight;
        p.adsr.ActiveSettings.Attack = 0.3;
        p.adsr.NotifyChanged(p.adsr.TemplateVoice, tempo);
        EXPECT_DOUBLE_EQ(p.T().AttackEnd, 0.3 * 48000.0) << tempo;
        EXPECT_EQ(YADSR::SnapStageTime(0.3, YADSR::kSyncTriplets8, 0.0), 0.3);
    }
}

TEST(YADSR, TremoloRatesAndFadeIn)
{
    struct Case
    {
        const char* name;
        int32_t index;
        double hz;
    } cases[] = {{"1", 11, 0.5}, {"1 T", 12, 0.75}, {"1/4", 15, 2.0}, {"32", 1, 1.0 / 64.0}, {"1/64 T", 24, 48.0}};
    for (const Case& c : cases)
    {
        Prepared p;
        p.Set([](YADSRSettings& s) { s.Tremolo = 0.5; });
        ASSERT_STREQ(YADSR::TempoSyncName(c.index), c.name);
        p.adsr.TempoSync = c.index;
        p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
        EXPECT_NEAR(p.T().TremoloIncrement * 48000.0, c.hz, 1e-12) << c.name;
        // Without a host tempo the free rate (6 Hz) applies.
        p.adsr.NotifyChanged(p.adsr.TemplateVoice, -1.0);
        EXPECT_NEAR(p.T().TremoloIncrement * 48000.0, 6.0, 1e-9) << c.name;
    }
    Prepared p;
    p.Set([](YADSRSettings& s) { s.Tremolo = 0.5, s.Sustain = 0.4; });
    p.adsr.TremoloBySustain = true;
    p.adsr.TremoloRandomPhase = true;
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    EXPECT_DOUBLE_EQ(p.T().TremoloAmount, 0.2);
    EXPECT_DOUBLE_EQ(p.T().FadeOutStep, 1.0 / 2400.0);  // over the release
    EXPECT_DOUBLE_EQ(p.T().FadeInStep, 1.0 / 960.0);  // a random phase fades in over 20 ms
    p.adsr.TremoloRandomPhase = false;
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    EXPECT_DOUBLE_EQ(p.T().FadeInStep, 1.0);
    // Tremolo off: no steps.
    p.Set([](YADSRSettings& s) { s.Tremolo = 1e-5; });
    EXPECT_FALSE(p.T().TremoloOn);
    EXPECT_EQ(p.T().TremoloIncrement, 0.0);
    EXPECT_EQ(p.T().FadeOutStep, 1.0);
}

TEST(YADSR, ATempoChangeNotifiesOnceAndRebuildsOnlyUnderStageSync)
{
    YEventQueue queue;
    Prepared p;
    Listener listener;
    p.adsr.SetEventQueue(&queue);
    p.adsr.Event(YADSR::kTempoChangedEvent).Connect(&listener, &Listener::On);
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0 + 1e-11);  // within 1e-10: nothing
    EXPECT_EQ(p.adsr.Event(YADSR::kTempoChangedEvent).GetPendingCount(), 0);
    p.adsr.ActiveSettings.Attack = 0.3;  // not prepared yet: a rebuild would show it
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 100.0);
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 90.0);
    EXPECT_EQ(p.adsr.Event(YADSR::kTempoChangedEvent).GetPendingCount(), 1);
    EXPECT_DOUBLE_EQ(p.T().AttackEnd, 480.0);  // sync off: no rebuild
    queue.ExecutePending();
    EXPECT_EQ(listener.calls, 1);
    p.adsr.ADSRTempoSync = YADSR::kSyncQuarters;
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    EXPECT_DOUBLE_EQ(p.T().AttackEnd, 0.5 * 48000.0);
}

TEST(YADSR, RandomizeSwitchesTheTremoloOffInTwoCasesOfThree)
{
    int kept = 0, off = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed)
    {
        Prepared p;
        p.Set([](YADSRSettings& s) { s.Tremolo = 0.5; });
        p.adsr.PendingSettings.Tremolo = 0.5;
        YRandom48::SetState(seed * 7919);
        const bool keep = YRandom48::Next() % 3 == 0;
        YRandom48::SetState(seed * 7919);
        p.adsr.Randomize();
        EXPECT_EQ(p.adsr.PendingSettings.Tremolo, keep ? 0.5 : 0.0) << seed;
        EXPECT_EQ(p.adsr.ActiveSettings.Tremolo, keep ? 0.5 : 0.0) << seed;
        EXPECT_EQ(p.T().TremoloOn, keep) << seed;
        (keep ? kept : off)++;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(off, kept);
}

TEST(YADSR, DrawnCurveReleaseStartsWhereTheAttackEnds)
{
    Prepared p;
    p.adsr.CustomShape = true;
    // Attack curve ending at 0.6; the drawn release starts at 1.0 and falls to 0.
    p.adsr.EnvelopeAttack.GetPoint(2).m_Y = 0.6;
    p.adsr.Update();
    const YADSRVoice& v = p.T();
    EXPECT_DOUBLE_EQ(v.DelayEnd, 0.0);
    EXPECT_DOUBLE_EQ(v.AttackEnd, 480.0);
    EXPECT_DOUBLE_EQ(v.DecayEnd, 480.0);
    EXPECT_DOUBLE_EQ(v.ReleaseStart, 480.0 + 2400.0);
    EXPECT_DOUBLE_EQ(v.ReleaseEnd, 480.0 + 2400.0 + 2400.0);
    const std::vector<Point> got = Points(p.adsr.TemplateCurve);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_DOUBLE_EQ(got[1].x, 240.0);  // the drawn attack stretched over 480 samples
    EXPECT_DOUBLE_EQ(got[2].y, 0.6);
    EXPECT_DOUBLE_EQ(got[3].x, 2880.0);
    EXPECT_NEAR(got[3].y, 0.6, 1e-12);  // scaled to start at the attack's end
    EXPECT_DOUBLE_EQ(got[4].x, 5280.0);
    EXPECT_DOUBLE_EQ(got[4].y, 0.0);
    // The drawn curves themselves are left as drawn.
    EXPECT_EQ(p.adsr.EnvelopeRelease.GetPoint(0).m_Y, 1.0);
    EXPECT_EQ(p.adsr.EnvelopeAttack.GetPoint(1).m_X, 0.5);
}

TEST(YADSR, WithoutASampleRateNothingDividesByZero)
{
    YADSR adsr;  // the owner has not set the rate
    adsr.ActiveSettings.Tremolo = 0.5;
    adsr.Update();
    EXPECT_EQ(adsr.TemplateVoice.TremoloIncrement, 0.0);
    EXPECT_TRUE(std::isfinite(adsr.TemplateVoice.FadeInStep));
    YADSRVoice voice;
    voice.MakeIdle();
    adsr.StartVoice(voice, 0.0, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(adsr.ProcessSample(voice, 1.0), 0.0);
    adsr.ReleaseVoice(voice, 0.0, true, nullptr);
    EXPECT_EQ(adsr.ProcessSample(voice, 1.0), 0.0);
}
}  // namespace adsr_curve_test
