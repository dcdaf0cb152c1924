#include "ModulatorRig.h"
#include "support/Oracle.h"

#include "core/YRandom48.h"
#include "dsp/YMIDIProcessorBase.h"
#include "midi/YModulatorRandomizer.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace YModulatorRandomizerTest
{
using modulator_rig::kRate;
using modulator_rig::Rig;
using Randomizer = YModulatorRandomizer;

// The hash and both random modes, written again in Python from their definition.
constexpr const char* kPythonRandomizer =
    "import sys, math\n"
    "M = (1 << 64) - 1\n"
    "def H(k):\n"
    "    y = (k * 0x7F902C850237D73D) & M\n"
    "    return (y ^ (y >> 19) ^ (y >> 37)) & 0xFFFF\n"
    "def h(k): return H(k) / 65535.0\n"
    "for line in sys.stdin:\n"
    "    f = line.split()\n"
    "    if f[0] == \"hash\":\n"
    "        print(H(int(f[1]))); continue\n"
    "    mode = f[0]; p = float(f[1]); sm = float(f[2]); k = int(f[3])\n"
    "    step = int(p); o = (k * 256) & 0xFFFFFF00\n"
    "    if mode == \"steps\":\n"
    "        v = h(step + o)\n"
    "        if abs(sm - 1) >= 1e-10:\n"
    "            m = int(math.floor(sm * 100 + 0.5)); q = 1 if m < 3 else m - 1\n"
    "            v = math.floor(v * q + 0.5) / q\n"
    "    else:\n"
    "        a, b, c, d = (h(step + i + o) for i in range(4))\n"
    "        t = p - math.floor(p)\n"
    "        lin = b + (c - b) * t\n"
    "        spl = 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * (b - c) + d - a) * t ** 3)\n"
    "        v = max(lin + sm * (spl - lin), 0.0)\n"
    "    print(repr(v))\n";

void ExpectOracle(const std::string& input, const std::vector<double>& got, double tolerance)
{
    const OracleResult r = RunOracle(std::string("/usr/bin/python3 -c '") + kPythonRandomizer + "'", input);
    ASSERT_EQ(r.status, 0);
    std::istringstream expected(r.out);
    for (size_t i = 0; i < got.size(); ++i)
    {
        double e = -1.0;
        expected >> e;
        EXPECT_NEAR(got[i], e, tolerance) << "line " << i;
    }
}

Randomizer::Clock AtPosition(double quarters) { return {0.0, quarters, true, 256, kRate}; }

TEST(Randomizer, HashMatchesAnIndependentVersion)
{
    std::ostringstream input;
    std::vector<double> got;
    for (uint64_t k : {0ull, 1ull, 2ull, 255ull, 256ull, 65535ull, 123456789ull, 0x7FFFFFFFull, 0xFFFFFFFFull,
                       0x123456789ABCDEFull, ~0ull})
    {
        input << "hash " << k << '\n';
        got.push_back(Randomizer::Hash(k));
    }
    ExpectOracle(input.str(), got, 0.0);
    EXPECT_DOUBLE_EQ(Randomizer::HashValue(7), Randomizer::Hash(7) / 65535.0);
}

// Smooth and stepped values at host positions, for several targets and smoothness values.
TEST(Randomizer, SmoothAndStepsMatchAnIndependentVersion)
{
    struct Case
    {
        int32_t mode;
        double position, smoothness;
    } cases[] = {
        {Randomizer::kSmooth, 0.0, 1.0},  {Randomizer::kSmooth, 0.3, 0.0},     {Randomizer::kSmooth, 1.75, 0.5},
        {Randomizer::kSmooth, 12.5, 1.0}, {Randomizer::kSmooth, 1000.999, 1.0}, {Randomizer::kSteps, 3.2, 1.0},
        {Randomizer::kSteps, 3.2, 0.0},   {Randomizer::kSteps, 17.9, 0.5},     {Randomizer::kSteps, 40.0, 0.02},
        {Randomizer::kSteps, 40.0, 0.37},
    };
    std::ostringstream input;
    input.precision(17);
    std::vector<double> got;
    Randomizer r;
    r.Setup();
    for (const Case& c : cases)
    {
        double values[Randomizer::kValues];
        r.Run({c.mode, 0.0, c.smoothness, false, false}, AtPosition(c.position), values, 4);
        for (int32_t k : {0, 3})
        {
            got.push_back(values[k]);
            input << (c.mode == Randomizer::kSteps ? "steps " : "smooth ") << c.position << ' ' << c.smoothness << ' '
                  << k << '\n';
        }
    }
    ExpectOracle(input.str(), got, 1e-12);
}

TEST(Randomizer, StepsAreQuantisedBySmoothness)
{
    Randomizer r;
    r.Setup();
    std::set<double> atZero;
    for (int32_t step = 0; step < 200; ++step)
    {
        double values[Randomizer::kValues];
        r.Run({Randomizer::kSteps, 0.0, 0.0, false, false}, AtPosition(step + 0.5), values, 1);
        atZero.insert(values[0]);
        r.Run({Randomizer::kSteps, 0.0, 0.5, false, false}, AtPosition(step + 0.5), values, 1);
        const double q = values[0] * 49.0;
        EXPECT_NEAR(q, std::round(q), 1e-9) << step;
        r.Run({Randomizer::kSteps, 0.0, 1.0, false, false}, AtPosition(step + 0.5), values, 1);
        EXPECT_DOUBLE_EQ(values[0], Randomizer::HashValue(uint64_t(step)));
    }
    EXPECT_EQ(atZero, (std::set<double>{0.0, 1.0}));
}

// Speed 0 without a host position: the own clock counts quarters at 120 bpm, a new point every
// 0.5 s.
TEST(Randomizer, OwnClockGivesOnePointPerHalfSecondAtSpeedZero)
{
    Randomizer r;
    r.Setup();
    std::vector<int32_t> changes;
    double previous = -1.0;
    for (int32_t block = 0; block < 100; ++block)
    {
        double values[Randomizer::kValues];
        r.Run({Randomizer::kSteps, 0.0, 1.0, false, false}, {0.0, -1.0, false, 1500, kRate}, values, 1);
        if (values[0] != previous && block > 0) changes.push_back(block);
        previous = values[0];
    }
    // Block k starts at k / 16 quarter notes (a sixteenth of 0.5 s each).
    EXPECT_EQ(changes, (std::vector<int32_t>{16, 32, 48, 64, 80, 96}));
    EXPECT_DOUBLE_EQ(r.GetOwnClock(), 100 * 1500 * 2.0 / kRate);
}

TEST(Randomizer, SyncToLFOCountsStepsFromThePhase)
{
    Randomizer r;
    r.Setup();
    double values[Randomizer::kValues];
    // Speed 1: 2^(1 + 1) steps per cycle; phase 2.3 is step 9.
    r.Run({Randomizer::kSteps, 1.0, 1.0, true, false}, {2.3, 100.0, true, 256, kRate}, values, 1);
    EXPECT_DOUBLE_EQ(values[0], Randomizer::HashValue(9));
}

TEST(Randomizer, SamePositionGivesTheSameValuesUnlessTrulyRandom)
{
    const double positions[] = {0.0, 0.4, 1.1, 2.9, 7.25, 3.0, 0.4};
    auto play = [&](bool trueRandom) {
        Randomizer r;
        r.Setup();
        std::vector<double> out;
        for (double p : positions)
        {
            double values[Randomizer::kValues];
            r.Run({Randomizer::kSmooth, 0.0, 0.7, false, trueRandom}, AtPosition(p), values, 2);
            out.push_back(values[0]);
            out.push_back(values[1]);
        }
        return out;
    };
    const std::vector<double> first = play(false);
    EXPECT_EQ(first, play(false));
    // Position 0.4 comes back at the end with the same value.
    EXPECT_EQ(first[2], first[12]);
}

TEST(Randomizer, TrueRandomDrawsOncePerStepChange)
{
    YRandom48::SetState(12345);
    Randomizer r;
    r.Setup();
    YRandom48::SetState(12345);
    const uint64_t d = YRandom48::Next();
    YRandom48::Next();  // the held value
    const uint64_t n1 = YRandom48::Next();
    YRandom48::SetState(12345);
    r.Setup();
    double values[Randomizer::kValues];
    const Randomizer::Settings linear{Randomizer::kSmooth, 0.0, 0.0, false, true};
    r.Run(linear, AtPosition(0.5), values, 1);  // step 0, as at the start: no draw
    EXPECT_DOUBLE_EQ(values[0], Randomizer::HashValue(d));
    r.Run(linear, AtPosition(5.9), values, 1);  // moved five steps: one draw
    // Seeds d, d, d, n1: the line between the second and the third.
    EXPECT_DOUBLE_EQ(values[0], Randomizer::HashValue(d));
    r.Run(linear, AtPosition(6.25), values, 1);  // seeds d, d, n1, n2
    EXPECT_NEAR(values[0], Randomizer::HashValue(d) + 0.25 * (Randomizer::HashValue(n1) - Randomizer::HashValue(d)),
                1e-15);
}

TEST(Randomizer, NoteModeDerivesEveryTargetFromTheHeldValue)
{
    Randomizer r;
    r.Setup();
    const Randomizer::Settings onNote{Randomizer::kOnNote, 0.0, 1.0, false, false};
    double before[Randomizer::kValues], after[Randomizer::kValues];
    r.Run(onNote, AtPosition(3.0), before, 4);
    EXPECT_DOUBLE_EQ(before[0], r.GetHeld());
    const uint64_t seed = uint32_t(std::llround(r.GetHeld() * 2147483647.0));
    for (int32_t k = 1; k < 4; ++k) EXPECT_DOUBLE_EQ(before[k], Randomizer::HashValue(seed + uint64_t(k) * 256)) << k;
    r.Run(onNote, AtPosition(9.0), after, 4);  // the position changes nothing
    EXPECT_TRUE(std::equal(before, before + 4, after));
    r.NoteOn();
    r.Run(onNote, AtPosition(9.0), after, 4);
    for (int32_t k = 0; k < 4; ++k) EXPECT_NE(before[k], after[k]) << k;
}

// ---- through the modulator ---------------------------------------------------------------------

TEST(RandomizerModulator, SeventyTargetsRepeatTheFirstSixtyFourValues)
{
    Rig rig(1, 1, 70);
    YLFO& lfo = rig.Lfo();
    for (int32_t i = 1; i < 70; ++i) rig.Target(lfo, i);
    lfo.m_Mode = YLFOMode::Randomizer;
    lfo.m_Random.m_Mode = Randomizer::kSteps;
    lfo.m_Random.m_EachTargetDifferent = true;
    rig.instance.Setup();
    YTransportInfo t;
    t.m_Tempo = 120.0;
    t.m_MusicalPosition = 21.5;
    rig.Block(256, t);
    std::set<double> distinct;
    for (int32_t i = 0; i < 64; ++i)
    {
        // ValueToMax from 0 to 1: the target reads the raw value.
        EXPECT_NEAR(rig.Level(i), Randomizer::HashValue(21 + uint64_t(i) * 256), 1e-12) << i;
        distinct.insert(rig.Level(i));
    }
    EXPECT_GT(distinct.size(), 60u);
    for (int32_t i = 64; i < 70; ++i) EXPECT_DOUBLE_EQ(rig.Level(i), rig.Level(i - 64)) << i;
}

TEST(RandomizerModulator, NoteOnRedrawsAllTargetsTogether)
{
    Rig rig(1, 1, 3);
    YLFO& lfo = rig.Lfo();
    rig.Target(lfo, 1);
    rig.Target(lfo, 2);
    lfo.m_Mode = YLFOMode::Randomizer;
    lfo.m_Random.m_Mode = Randomizer::kOnNote;
    lfo.m_Random.m_EachTargetDifferent = true;
    rig.instance.Setup();
    rig.Block(256);
    const double held = lfo.GetRandomizerKind().GetHeld();
    EXPECT_NEAR(rig.Level(0), held, 1e-12);
    const double before[3] = {rig.Level(0), rig.Level(1), rig.Level(2)};
    YMIDINoteEvent off;
    off.m_Kind = YMIDINoteEvent::kNoteOff;
    lfo.ProcessNote(off);
    rig.Block(256);
    EXPECT_EQ(rig.Level(2), before[2]);  // a note-off draws nothing
    YMIDINoteEvent on;
    on.m_Kind = YMIDINoteEvent::kNoteOn;
    on.m_Note = 60;
    on.m_Velocity = 0.8;
    lfo.ProcessNote(on);
    rig.Block(256);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(rig.Level(i), before[i]) << i;
    EXPECT_NEAR(rig.Level(0), lfo.GetRandomizerKind().GetHeld(), 1e-12);
}

TEST(RandomizerModulator, ProjectReadsTheShapeAndLFOModulationBlends)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    lfo.m_Mode = YLFOMode::Randomizer;
    lfo.m_Random.m_Mode = Randomizer::kSteps;
    lfo.m_Random.m_Project = true;
    lfo.m_Random.m_Window.m_IntervalSize.Value().Set(0.5);
    lfo.m_Random.m_Window.m_Phase.Value().Set(0.25);
    lfo.m_Random.m_LFOModulation.Value().Set(0.25);
    rig.instance.Setup();
    YTransportInfo t;
    t.m_Tempo = 120.0;
    t.m_MusicalPosition = 4.0;
    rig.Block(256, t);  // the instance keeps the block's transport
    lfo.m_Phase = 0.6;
    lfo.Process(nullptr, 0, 1);
    const double projected = lfo.ReadShape(Randomizer::HashValue(4) * 0.5 + 0.25);
    const double l = projected + (lfo.ReadShape(0.6) - projected) * 0.25;
    EXPECT_NEAR(rig.Level(), 0.5 * l + 0.5, 1e-12);
}
}  // namespace YModulatorRandomizerTest
