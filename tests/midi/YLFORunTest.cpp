#include "ModulatorRig.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"

#include "midi/YFollowerCore.h"
#include "midi/YInstanceModulators.h"
#include "midi/YLFO.h"
#include "plugin/YPluginGlobalOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace lfo_run_test
{
using modulator_rig::kRate;
constexpr int32_t kLevelRow = 0, kMixRow = 1;

// The rig's instance has parameters P0 ("Level" here) and P1 ("Mix"); its first modulator drives
// P0, so that the target reads 0.5 x + 0.5.
using modulator_rig::Rig;

// The shape as the definition states it: the table at pos * 8192, linear between an entry and the
// next (the guard entry after the last).
double TableAt(const YLFO& lfo, double pos)
{
    const double x = pos * 8192.0;
    const int32_t i = int32_t(x) % 8192;
    const double f = x - std::trunc(x);
    const float* t = lfo.m_Generator.GetTable();
    return t[i] + f * (t[i + 1] - t[i]);
}

// Each value against the oracle's line of the same number.
void ExpectOracleValues(const OracleResult& r, const std::vector<double>& got)
{
    ASSERT_EQ(r.status, 0);
    std::istringstream expected(r.out);
    for (size_t i = 0; i < got.size(); ++i)
    {
        double e = -1.0;
        expected >> e;
        EXPECT_NEAR(got[i], e, 1e-12) << "case " << i;
    }
}

TEST(ModulatorRun, OneSecondAtOneHertzAdvancesOneCycleInPiecesOf256)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    lfo.m_Frequency.Value().Set(1.0);
    lfo.m_Phase = 7.0;
    rig.instance.Setup();
    // The instance's set-up resets its MIDI children's note state, not the modulator's settings.
    EXPECT_EQ(lfo.GetTargetCount(), 1);
    EXPECT_TRUE(lfo.IsEnabledOn());
    lfo.m_Phase = 1.0;  // where the modulator's own set-up starts it
    EXPECT_NEAR(rig.Level(), 0.5 * TableAt(lfo, 0.0) + 0.5, 1e-6);
    for (int32_t block = 0; block < 46; ++block)
    {
        const double start = lfo.m_Phase;
        rig.Block(1024);
        // The last piece of the block started 768 samples in: pieces are cut at 256.
        const double pos = start + 768.0 / kRate;
        ASSERT_NEAR(rig.Level(), 0.5 * TableAt(lfo, pos - std::floor(pos)) + 0.5, 1e-6) << block;
    }
    rig.Block(48000 - 46 * 1024);
    EXPECT_NEAR(lfo.m_Phase, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(lfo.m_PhaseIncrement, 1.0 / kRate);
}

TEST(ModulatorRun, EmptyBlockWritesTheTargetsAndAdvancesNothing)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    lfo.m_Phase = 1.25;
    lfo.Process(nullptr, 0, 2);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 1.25);
    EXPECT_NEAR(rig.Level(), 0.5 * TableAt(lfo, 0.25) + 0.5, 1e-7);
    EXPECT_DOUBLE_EQ(lfo.m_Generator.HighlightPosition, 0.25);
}

TEST(ModulatorRun, ShapePositionsAtTheEndsAndInSingleShot)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    const float* t = lfo.m_Generator.GetTable();
    struct Case
    {
        double phase;
        bool singleShot, singleShotReset;
        double expected;
    } cases[] = {
        {3.0, false, false, t[0]},
        {2.99999, false, false, t[8191] + float(0.99999 * 8192 - 8191) * (t[8192] - t[8191])},
        {5.3, true, false, t[8191]},  // stops at its end instead of repeating
        {5.3, true, true, t[0]},      // the end is the full cycle
        {-0.7, true, false, t[0]},
    };
    for (const Case& c : cases)
    {
        lfo.YMIDITrigger::Enabled = c.singleShot;
        lfo.SingleShot = c.singleShot;
        lfo.SingleShotReset = c.singleShotReset;
        lfo.m_Phase = c.phase;
        lfo.Process(nullptr, 0, 1);
        EXPECT_NEAR(rig.Level(), 0.5 * c.expected + 0.5, 1e-6) << c.phase << " " << c.singleShotReset;
    }
}

// The five range modes, inversion and the first link's range, against an independent computation.
TEST(ModulatorRun, RangeModesMatchAnIndependentComputation)
{
    struct Case
    {
        int32_t mode;
        double value, range, max, phase;
        bool invert;
    } cases[] = {
        {0, 0.3, 0.8, 1.0, 0.1, false}, {0, 0.7, 0.4, 1.0, 0.6, true},  {1, 0.9, 0.5, 1.0, 0.2, false},
        {1, 0.1, 0.6, 1.0, 0.7, false}, {1, 0.5, 1.0, 1.0, 0.3, true},  {2, 0.2, 0.5, 1.0, 0.15, false},
        {2, 0.8, 0.5, 1.0, 0.4, false}, {3, 0.6, 0.3, 1.0, 0.9, false}, {3, 0.2, 0.9, 1.0, 0.05, true},
        {4, 0.8, 1.0, 0.2, 0.2, false},  // ValueToMax downwards
        {4, 0.1, 1.0, 0.9, 0.8, true},  {7, 0.35, 1.0, 1.0, 0.3, false},
    };
    Rig rig;
    YLFO& lfo = rig.Lfo();
    YMultiParameterTarget& link = *lfo.GetTarget(0);
    std::ostringstream input;
    input.precision(17);
    std::vector<double> got;
    for (const Case& c : cases)
    {
        link.SetRangeMode(c.mode);
        link.SetLow(c.value);
        link.SetWidth(c.range);
        link.SetHigh(c.max);
        link.SetInverted(c.invert);
        lfo.m_Phase = c.phase;
        lfo.Process(nullptr, 0, 1);
        got.push_back(rig.Level());
        input << c.mode << ' ' << c.value << ' ' << c.range << ' ' << c.max << ' ' << lfo.ReadShape(c.phase) << ' '
              << int(c.invert) << '\n';
    }
    const OracleResult r = RunOracle("/usr/bin/python3 -c '"
                                     "import sys, numpy as np\n"
                                     "for line in sys.stdin:\n"
                                     "    f = line.split()\n"
                                     "    mode = int(f[0]); b, r, m, s = map(float, f[1:5])\n"
                                     "    x = -s if int(f[5]) else s\n"
                                     "    u = 0.5 * x + 0.5\n"
                                     "    v = {0: b + x * min(b, 1 - b, r / 2), 1: max(r / 2, min(1 - r / 2, b)) + x * r / 2,"
                                     " 2: b + u * min(r, 1 - b), 3: b - u * min(r, b), 4: b + u * (m - b)}.get(mode, b)\n"
                                     "    print(repr(float(np.clip(v, 0.0, 1.0))))\n'",
                                     input.str());
    ExpectOracleValues(r, got);
}

TEST(ModulatorRun, LaterLinksTakeTheFirstRangeButKeepTheirInversion)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    YMultiParameterTarget& first = *lfo.GetTarget(0);
    first.SetRangeMode(YParameterLink::kSymmetric);
    first.SetLow(0.4);
    first.SetWidth(0.5);
    YMultiParameterTarget& second = rig.Target(lfo, kMixRow);
    second.SetUseFirstRange(true);
    second.SetInverted(true);
    second.SetRangeMode(YParameterLink::kDownwards);  // not used
    second.SetLow(0.9);
    lfo.m_Phase = 0.2;
    lfo.Process(nullptr, 0, 1);
    const double x = lfo.ReadShape(0.2);
    EXPECT_NEAR(rig.Level(), 0.4 + x * 0.25, 1e-12);
    EXPECT_NEAR(rig.Level(kMixRow), 0.4 - x * 0.25, 1e-12);
}

TEST(ModulatorRun, FollowerWithoutAudioInputRunsAsTheShapeFromThenOn)
{
    Rig rig(1, 0);
    YLFO& lfo = rig.Lfo();
    lfo.m_Mode = YLFOMode::Follower;
    lfo.m_Phase = 0.3;
    lfo.Process(nullptr, 0, 1);
    EXPECT_EQ(lfo.m_Mode, YLFOMode::Shape);
    EXPECT_NEAR(rig.Level(), 0.5 * TableAt(lfo, 0.3) + 0.5, 1e-6);
    EXPECT_EQ(lfo.GetFollowerCore(), nullptr);
}

TEST(ModulatorRun, TempoSyncTakesThePhaseFromTheHostPosition)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    lfo.m_TempoSync.Switch().SetNormalized(1.0);  // a quarter note per cycle
    rig.instance.Setup();
    YTransportInfo t;
    t.m_Tempo = 120.0;
    t.m_MusicalPosition = 10.5;
    rig.Block(256, t);
    const double inc = 2.0 / kRate;  // two quarter notes a second
    EXPECT_NEAR(lfo.m_PhaseIncrement, inc, 1e-15);
    EXPECT_NEAR(lfo.m_Phase, 10.5 + lfo.m_TempoSync.GetPhaseOffset() + 256 * inc, 1e-9);
    // With the note trigger on, the host position gives the rate only.
    lfo.YMIDITrigger::Enabled = true;
    lfo.m_Phase = 0.125;
    rig.Block(256, t);
    EXPECT_NEAR(lfo.m_Phase, 0.125 + 256 * inc, 1e-12);
}

TEST(ModulatorRun, MIDIResetParameterResetsOnceOnItsRisingEdgeWithTheTriggerOn)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    lfo.Phase = 0.5;
    lfo.m_Phase = 0.1;
    lfo.m_MIDIReset.SetNormalized(1.0);
    lfo.Process(nullptr, 0, 1);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.1);  // trigger disabled: not looked at
    lfo.YMIDITrigger::Enabled = true;
    lfo.m_MIDIReset.SetNormalized(0.0);
    lfo.Process(nullptr, 0, 1);
    lfo.m_MIDIReset.SetNormalized(1.0);
    lfo.Process(nullptr, 0, 1);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.5);
    lfo.m_Phase = 0.2;
    lfo.Process(nullptr, 0, 1);  // still on: no second reset
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.2);
}

TEST(ModulatorRun, PhaseSyncGroupMembersShareOnePhase)
{
    Rig rig(3);
    YLFO& a = rig.Lfo(0);
    YLFO& b = rig.Lfo(1);
    YLFO& c = rig.Lfo(2);
    for (YLFO* lfo : {&b, &c})
    {
        rig.Target(*lfo, kMixRow);
        lfo->m_Enabled.SetNormalized(1.0);
        lfo->m_Enabled.NotifyChanged();
    }
    a.m_PhaseSyncGroup = b.m_PhaseSyncGroup = 2;
    c.m_PhaseSyncGroup = 9;  // outside the table: joins none
    a.m_Frequency.Value().Set(3.0);
    b.m_Frequency.Value().Set(0.5);
    c.m_Frequency.Value().Set(0.5);
    rig.instance.Setup();
    b.m_Phase = 0.7;
    for (int32_t i = 0; i < 8; ++i) rig.Block(512);
    EXPECT_DOUBLE_EQ(a.m_PhaseIncrement, b.m_PhaseIncrement);
    EXPECT_NEAR(a.m_Phase - std::floor(a.m_Phase), b.m_Phase - std::floor(b.m_Phase), 1e-9);
    EXPECT_DOUBLE_EQ(c.m_PhaseIncrement, 0.5 / kRate);
}

TEST(ModulatorRun, BlocksAllocateNothingAndTheFollowerCoreComesFromTheModeChange)
{
    Rig rig(2, 2);
    YLFO& follower = rig.Lfo(1);
    follower.SetMode(YLFOMode::Follower);  // editor thread: the core is made here
    ASSERT_NE(follower.GetFollowerCore(), nullptr);
    rig.Target(follower, kMixRow);
    follower.m_Enabled.SetNormalized(1.0);
    follower.m_Enabled.NotifyChanged();
    follower.m_SideChain.SetNormalized(1.0);
    rig.instance.Setup();
    rig.Block(1024);
    AllocationCounter counter;
    for (int32_t i = 0; i < 16; ++i)
    {
        rig.Lfo(0).GetTarget(0)->SetRangeMode(i % 5);
        rig.Block(700);
    }
    EXPECT_EQ(counter.Count(), 0);
}
// ---- follower ----------------------------------------------------------------------------------

// A follower on "Level" of an instance with a stereo input: the target reads the mapped level.
struct FollowerRig : Rig
{
    explicit FollowerRig(int32_t inputs = 1) : Rig(1, inputs)
    {
        instance.Setup();
        Lfo().SetMode(YLFOMode::Follower);
    }
    void Sine(double amplitude, int32_t blocks, int32_t n = 256, bool sideChain = false)
    {
        Rig::Sine(amplitude, 440.0, blocks, n, sideChain);
    }
};

TEST(FollowerModulator, SilenceGivesZeroAndTheValueRisesWithTheLevel)
{
    FollowerRig rig;
    ASSERT_NE(rig.Lfo().GetFollowerCore(), nullptr);
    rig.Sine(0.0, 20);
    EXPECT_NEAR(rig.Level(), 0.0, 1e-12);
    double previous = 0.0;
    for (double amplitude : {0.01, 0.05, 0.2, 0.7})
    {
        rig.Sine(amplitude, 40);
        EXPECT_GT(rig.Level(), previous + 0.05) << amplitude;
        previous = rig.Level();
    }
    // Decibel mapping of a settled sine: (20 log10(level) + 50) / 50, the detector's level near the
    // sine's RMS.
    const double expected = (20.0 * std::log10(0.7 / std::sqrt(2.0)) + 50.0) / 50.0;
    EXPECT_NEAR(previous, expected, 0.03);
}

TEST(FollowerModulator, SideChainSwitchAnalysesTheSideChainInput)
{
    FollowerRig rig(2);
    rig.Sine(0.5, 30, 256, true);  // the main input stays silent
    EXPECT_NEAR(rig.Level(), 0.0, 1e-12);
    rig.Lfo().m_SideChain.SetNormalized(1.0);
    rig.Sine(0.5, 30, 256, true);
    EXPECT_GT(rig.Level(), 0.8);
}

TEST(FollowerModulator, LevelMappingsMatchAnIndependentComputation)
{
    Rig rig(1, 1);
    YLFO& lfo = rig.Lfo();
    struct Case
    {
        int32_t mode;
        double low, high, v;
    } cases[] = {
        {0, -50, 0, 0.1},   {0, -50, 0, 2.0},    {0, -20, -6, 0.05}, {1, -50, 0, 0.1},    {1, -40, -10, 0.01},
        {2, -50, 0, 0.0},   {2, -50, 0, 0.03},   {2, -30, -60, 0.03}, {2, -30, -29.5, 0.0317}, {3, -50, 0, 0.5},
        {3, -20, -40, -0.4}, {0, -30, -60, 0.0316}, {1, -10, -10, 0.5},
    };
    std::ostringstream input;
    input.precision(17);
    std::vector<double> got;
    for (const Case& c : cases)
    {
        lfo.m_Follower.m_FollowerMode = c.mode;
        lfo.m_Follower.m_LevelMin.Value().Set(c.low);
        lfo.m_Follower.m_LevelMax.Value().Set(c.high);
        got.push_back(lfo.MapFollowerLevel(c.v));
        input << c.mode << ' ' << c.low << ' ' << c.high << ' ' << c.v << '\n';
    }
    const OracleResult r = RunOracle("/usr/bin/python3 -c '"
                                     "import sys, numpy as np\n"
                                     "for line in sys.stdin:\n"
                                     "    f = line.split(); mode = int(f[0]); lo, hi, v = map(float, f[1:])\n"
                                     "    top = max(lo + 1.0, hi); a = 10.0 ** (lo / 20.0); b = 10.0 ** (top / 20.0)\n"
                                     "    lin = np.clip((v - a) / (b - a), 0.0, 1.0)\n"
                                     "    out = [lin, np.sqrt(lin), np.clip((20.0 * np.log10(np.clip(v, a, b)) - lo) / (top - lo), 0.0, 1.0),"
                                     " np.clip((v + a) / (b + a), 0.0, 1.0)][mode]\n"
                                     "    print(repr(float(out)))\n'",
                                     input.str());
    ExpectOracleValues(r, got);
}

TEST(FollowerModulator, DetectorEdgeCases)
{
    FollowerRig rig;
    YLFO& lfo = rig.Lfo();
    std::vector<float> a(300, 0.5f), b(300, 0.5f);
    float* channels[2] = {a.data(), b.data()};
    // Signal mode: the middle of the extremes, no smoothing.
    lfo.RunDetector(channels, 300, 2, true, 20.0, 20000.0, 0.7071067811865476, false);
    EXPECT_DOUBLE_EQ(lfo.m_FollowerLevel, 0.5);
    // Maximize with a threshold of 0: every sample is 1 / channel count before the detector, which
    // settles there (peak detection, no delay).
    lfo.m_Follower.m_Threshold.Value().Set(0.0);
    lfo.m_Follower.m_RMSLength.Value().Set(0.0);
    lfo.m_Follower.m_Attack.Value().Set(0.0);
    lfo.UpdateDetector();
    std::fill(a.begin(), a.end(), 0.0f);
    std::fill(b.begin(), b.end(), 0.0f);
    lfo.RunDetector(channels, 300, 2, false, 20.0, 20000.0, 0.7071067811865476, true);
    EXPECT_NEAR(lfo.m_FollowerLevel, std::sqrt(0.5), 1e-3);
    // Pitch modulation 1 before any pitch: the power becomes the previous pitch value squared (0).
    lfo.m_PitchModulation.Value().Set(1.0);
    std::vector<float> p(64, 0.3f);
    EXPECT_FALSE(lfo.ApplyPitchAndTransient(p.data(), 64, nullptr));
    EXPECT_EQ(p[10], 0.0f);
    // Transient modulation on: the transient path runs.
    lfo.m_PitchModulation.Value().Set(0.0);
    lfo.m_TransientModulation.Value().Set(0.5);
    EXPECT_TRUE(lfo.ApplyPitchAndTransient(p.data(), 64, nullptr));
    lfo.m_TransientMode = 9;
    EXPECT_FALSE(lfo.ApplyPitchAndTransient(p.data(), 64, nullptr));
}

TEST(FollowerModulator, BlocksWithSettingChangesAllocateNothing)
{
    FollowerRig rig;
    YLFO& lfo = rig.Lfo();
    lfo.m_TransientModulation.Value().Set(0.5);
    lfo.m_Follower.m_Bandpass.m_Min.Value().Set(200.0);
    rig.Sine(0.3, 4);
    AllocationCounter counter;
    for (int32_t i = 0; i < 12; ++i)
    {
        lfo.m_Follower.m_Attack.SetNormalized(0.1 * (i % 4));
        lfo.m_Follower.m_Attack.NotifyChanged();  // as automation does: the next block re-applies
        lfo.m_Follower.m_Hold.Value().Set(0.5 * (i % 3));
        lfo.m_Follower.m_Delay.Value().Set(0.01 * (i % 3));
        lfo.m_Follower.m_Hold.NotifyChanged();
        ASSERT_TRUE(lfo.m_FollowerDirty);
        lfo.m_Follower.m_Bandpass.m_Q.Value().Set(0.5 + 0.1 * i);
        lfo.m_Follower.m_FollowerMode = i % 4;
        lfo.m_TransientMode = i % 4;
        rig.Sine(0.3, 1, 1000);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace lfo_run_test
