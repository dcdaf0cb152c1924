// ADSR voices against a numpy model of the stage curve (np.interp over the curve's points, shapes
// 0): start offsets, the release countdown, immediate release, legato re-entry, the tremolo fade
// and its phase over long runs; modulated starts and releases in prepared storage, and that the
// voice operations neither allocate nor wait for a lock.
#include "dsp/generator/YADSR.h"

#include "PythonOracle.h"
#include "core/YCriticalSection.h"
#include "dsp/generator/YSignalGenerator.h"
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"
#include "support/AllocationCounter.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace adsr_voice_test
{
namespace
{
constexpr double kPi = 3.141592653589793;

struct Prepared
{
    YADSR adsr;
    YADSRVoice voice;
    Prepared()
    {
        adsr.SampleRate = 48000.0;
        adsr.Update();
        voice.MakeIdle();
    }
    void Set(void (*edit)(YADSRSettings&))
    {
        edit(adsr.ActiveSettings);
        adsr.Update();
    }
    double Step() { return adsr.ProcessSample(voice, 1.0); }
};

// numpy's linear interpolation of the curve's points at the positions.
std::vector<double> Interp(const YEnvelope& curve, const std::vector<double>& positions)
{
    std::ostringstream in;
    in.precision(17);
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) in << curve.GetPoint(i).m_X << " ";
    in << "\n";
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) in << curve.GetPoint(i).m_Y << " ";
    in << "\n";
    for (double p : positions) in << p << " ";
    in << "\n";
    const PythonResult r = RunPython(
        "import sys, numpy as np\n"
        "x, y, q = [np.array([float(v) for v in l.split()]) for l in sys.stdin.read().split('\\n')[:3]]\n"
        "print(' '.join(repr(float(v)) for v in np.interp(q, x, y)))\n",
        in.str());
    std::vector<double> out;
    std::istringstream values(r.out);
    for (double v; values >> v;) out.push_back(v);
    return out;
}

bool HaveNumpy() { return RunPython("import numpy\n").status == 0; }

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tolerance) << what << " at step " << i;
}
}  // namespace

TEST(YADSRVoice, FollowsTheCurveThroughADelayedRelease)
{
    if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed";
    Prepared p;
    std::vector<double> got, positions;
    p.adsr.StartVoice(p.voice, 0.0, nullptr);
    for (int k = 0; k < 100; ++k) got.push_back(p.Step());
    // A release in the attack waits for the decay to end: 860 samples from position 100.
    p.adsr.ReleaseVoice(p.voice, 0.0, false, nullptr);
    EXPECT_TRUE(p.voice.ReleasePending);
    EXPECT_DOUBLE_EQ(p.voice.ReleaseCountdown, 860.0);
    for (int k = 100; k < 7000; ++k) got.push_back(p.Step());
    EXPECT_TRUE(p.voice.Released);
    // Positions read: 0 .. 960 (the step that reads 960 starts the release), then 3360 on.
    for (int k = 0; k <= 960; ++k) positions.push_back(k);
    for (int j = 0; positions.size() < got.size(); ++j) positions.push_back(3360.0 + j);
    std::vector<double> want = Interp(p.adsr.TemplateCurve, positions);
    ASSERT_EQ(want.size(), got.size());
    const double scale = want[960] / Interp(p.adsr.TemplateCurve, {3360.0})[0];
    for (size_t i = 961; i < want.size(); ++i) want[i] *= scale;
    ExpectNear(got, want, 1e-9, "default envelope");
    EXPECT_DOUBLE_EQ(got[480], 1.0);
    EXPECT_DOUBLE_EQ(got[960], 0.5);
    EXPECT_EQ(got.back(), 0.0);
}

TEST(YADSRVoice, OffsetImmediateReleaseAndLegato)
{
    if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed";
    {
        // Offset 64: 64 zeros, then the curve from 0.
        Prepared p;
        p.adsr.StartVoice(p.voice, 64.0, nullptr);
        std::vector<double> got, positions;
        for (int k = 0; k < 600; ++k) got.push_back(p.Step());
        for (int k = 0; k < 64; ++k) EXPECT_EQ(got[size_t(k)], 0.0) << k;
        got.erase(got.begin(), got.begin() + 64);
        for (size_t k = 0; k < got.size(); ++k) positions.push_back(double(k));
        ExpectNear(got, Interp(p.adsr.TemplateCurve, positions), 1e-9, "offset 64");
    }
    {
        // Immediate release at position 200: the release starts at the end of the next step and
        // continues from the level that step output.
        Prepared p;
        p.adsr.StartVoice(p.voice, 0.0, nullptr);
        for (int k = 0; k < 200; ++k) p.Step();
        p.adsr.ReleaseVoice(p.voice, 0.0, true, nullptr);
        std::vector<double> got, positions = {200.0};
        for (int k = 0; k < 3000; ++k) got.push_back(p.Step());
        for (int j = 0; positions.size() < got.size(); ++j) positions.push_back(3360.0 + j);
        std::vector<double> want = Interp(p.adsr.TemplateCurve, positions);
        const double scale = want[0] / Interp(p.adsr.TemplateCurve, {3360.0})[0];
        for (size_t i = 1; i < want.size(); ++i) want[i] *= scale;
        ExpectNear(got, want, 1e-9, "immediate release");
        EXPECT_NEAR(got[1], 200.0 / 480.0, 1e-9);  // no jump
        // Releasing again, or a finished voice, changes nothing but marks it stopped.
        const double countdown = p.voice.ReleaseCountdown;
        p.adsr.ReleaseVoice(p.voice, 5.0, true, nullptr);
        EXPECT_EQ(p.voice.ReleaseCountdown, countdown);
        YADSRVoice idle;
        idle.MakeIdle();
        p.adsr.ReleaseVoice(idle, 0.0, true, nullptr);
        EXPECT_TRUE(idle.Stopped);
        EXPECT_FALSE(idle.ReleasePending);
    }
    {
        // A legato start in the sustain re-enters the attack at the sustain level (shape 0: no
        // search, the middle of the attack).
        Prepared p;
        p.adsr.StartVoice(p.voice, 0.0, nullptr);
        for (int k = 0; k < 1500; ++k) p.Step();
        EXPECT_EQ(p.voice.Position, 960.0);
        p.adsr.StartVoice(p.voice, 32.0, nullptr);
        EXPECT_DOUBLE_EQ(p.voice.Position, 240.0);
        EXPECT_NEAR(p.Step(), 0.5, 1e-12);
        EXPECT_GT(p.Step(), 0.5);
        // With an attack shape the search finds where the shaped attack reaches the level.
        p.Set([](YADSRSettings& s) { s.AttackShape = 0.6; });
        for (int k = 0; k < 1500; ++k) p.Step();
        p.adsr.StartVoice(p.voice, 0.0, nullptr);
        EXPECT_NEAR(p.voice.Evaluator.Value(p.voice.Position), 0.5, 1e-5);
        // A start during the attack keeps the position; a delay of a sample or more restarts.
        p.adsr.StartVoice(p.voice, 0.0, nullptr);
        const double at = p.voice.Position;
        p.adsr.StartVoice(p.voice, 10.0, nullptr);
        EXPECT_EQ(p.voice.Position, at);
        p.Set([](YADSRSettings& s) { s.Delay = 0.001; });
        p.adsr.StartVoice(p.voice, 10.0, nullptr);
        EXPECT_EQ(p.voice.Position, -10.0);
    }
}

TEST(YADSRVoice, TremoloFadesInOverOneSecond)
{
    Prepared p;
    p.Set([](YADSRSettings& s) { s.Tremolo = 0.5, s.TremoloFadeIn = 1.0; });
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    p.adsr.StartVoice(p.voice, 0.0, nullptr);
    EXPECT_EQ(p.voice.TremoloDepth, 0.0);
    for (int k = 0; k < 960; ++k) p.Step();  // to the sustain: no tremolo in the decay
    EXPECT_EQ(p.voice.TremoloDepth, 0.0);
    // In the sustain: out = 0.5 - 0.5 depth sin(2 pi 6 k / 48000), depth = k / 48000 up to 1.
    for (int k = 0; k <= 50000; ++k)
    {
        const double depth = std::min(k / 48000.0, 1.0);
        const double want = std::max(0.5 - 0.5 * depth * std::sin(2.0 * kPi * 6.0 * k / 48000.0), 0.0);
        const double got = p.Step();
        if (k % 997 == 0 || k == 48000) ASSERT_NEAR(got, want, 2e-6) << k;
        if (k == 47998) EXPECT_LT(p.voice.TremoloDepth, 1.0);  // 47999 steps
        if (k == 47999) EXPECT_NEAR(p.voice.TremoloDepth, 1.0, 1e-9);
    }
    // Without a fade-in the tremolo starts at full depth.
    p.Set([](YADSRSettings& s) { s.TremoloFadeIn = 0.0; });
    p.adsr.StartVoice(p.voice, 0.0, nullptr);
    EXPECT_EQ(p.voice.TremoloDepth, 1.0);
    EXPECT_EQ(p.voice.TremoloPhase, 0.0);
}

TEST(YADSRVoice, TremoloPhaseStaysInOneCycleOverLongRuns)
{
    // 100 Hz read in steps of a million samples: over 400000 cycles, beyond what a 32-bit table
    // index of an unwrapped phase can hold.
    Prepared p;
    p.Set([](YADSRSettings& s) { s.Tremolo = 0.5, s.TremoloRate = 2.0; });
    p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
    p.adsr.StartVoice(p.voice, 0.0, nullptr);
    for (int k = 0; k < 960; ++k) p.Step();
    const double cyclesPerStep = 1e6 * 100.0 / 48000.0;
    for (int k = 0; k < 200; ++k)
    {
        const double phase = std::fmod(k * cyclesPerStep, 1.0);
        const double want = std::max(0.5 - 0.5 * std::sin(2.0 * kPi * phase), 0.0);
        const double got = p.adsr.ProcessSample(p.voice, 1e6);
        ASSERT_NEAR(got, want, 1e-4) << k;
        ASSERT_GE(p.voice.TremoloPhase, 0.0);
        ASSERT_LT(p.voice.TremoloPhase, 1.0);
    }
}

TEST(YADSRVoice, ATremoloRateBeyondEveryNumberStandsStill)
{
    // log10 of hertz as a damaged state may hold them: 10^1e9 Hz is infinite, NaN no rate.
    for (const double rate : {1e9, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        Prepared p;
        p.Set([](YADSRSettings& s) { s.Tremolo = 0.5; });
        p.adsr.ActiveSettings.TremoloRate = rate;
        p.adsr.Update();
        p.adsr.NotifyChanged(p.adsr.TemplateVoice, 120.0);
        p.adsr.StartVoice(p.voice, 0.0, nullptr);
        EXPECT_EQ(p.voice.TremoloIncrement, 0.0) << rate;
        for (int k = 0; k < 2000; ++k)
        {
            const double got = p.Step();
            ASSERT_TRUE(std::isfinite(got)) << rate << " at " << k;
        }
        EXPECT_EQ(p.voice.TremoloPhase, 0.0) << rate;
    }
}

TEST(YADSRVoice, RandomTremoloPhaseComesFromTheVoiceContext)
{
    Prepared p;
    p.Set([](YADSRSettings& s) { s.Tremolo = 0.5; });
    p.adsr.TremoloRandomPhase = true;
    YModulationVoice context, twin;
    context.SetRandomState(0x123456789ull);
    twin.SetRandomState(0x123456789ull);
    for (int i = 0; i < 5; ++i)
    {
        p.adsr.StartVoice(p.voice, 0.0, &context);
        const double want = twin.NextRandom();
        EXPECT_EQ(p.voice.TremoloPhase, want);
        EXPECT_GE(want, 0.0);
        EXPECT_LT(want, 1.0);
    }
}

namespace
{
class ConstantSource : public YModulator
{
public:
    explicit ConstantSource(double v) : m_Value(v) { SetName(YString("Env")); }
    bool IsConstantForBlock(YModulationVoice*, void*, int32_t) override { return true; }
    double GetValue(YModulationVoice*, void*, YParameter*, int32_t, bool) override { return m_Value; }
    void RenderBlock(YModulationVoice*, void*, YParameter*, float* b, int32_t n) override
    {
        for (int32_t i = 0; i < n; ++i) b[i] = float(m_Value);
    }
    double m_Value;
};

class Host : public YModulationHost
{
public:
    YModulatorList* GetModulatorList() override { return &m_List; }
    DriftSettings GetDriftSettings() const override { return {}; }
    YModulatorList m_List;
};

class Owner : public YParameterOwner
{
public:
    void AddParameter(YParameter&) override {}
    void SetPendingUpdate() override {}
};

// An ADSR with its fourteen parameters (times 0..10 s, levels 0..1, shapes -1..1, rate -2..2);
// Attack and Release are modulated by a constant source: + 0.5 x amount in normalized value.
struct ModulatedRig
{
    Owner owner;
    Host host;
    ConstantSource source{0.5};
    std::array<YParameterDouble, YADSRSettings::kCount> parameters;
    std::array<YParameterDouble*, YADSRSettings::kCount> group{};
    YModulationVoice context;
    Prepared p;

    ModulatedRig()
    {
        host.m_List.Add(&source);
        for (int32_t k = 0; k < YADSRSettings::kCount; ++k)
        {
            YParameterDouble& parameter = parameters[size_t(k)];
            const double min = k <= YADSRSettings::kTremoloFadeIn ? 0.0 : (k >= YADSRSettings::kAttackShape ? -1.0 : 0.0);
            const double max = k <= YADSRSettings::kTremoloFadeIn ? 10.0 : 1.0;
            parameter.Value().SetRange(k == YADSRSettings::kTremoloRate ? -2.0 : min,
                                       k == YADSRSettings::kTremoloRate ? 2.0 : max);
            parameter.Register(&owner, YString("P"), YString("P"), YString(""));
            group[size_t(k)] = &parameter;
        }
        Modulate(YADSRSettings::kAttack, 0.002);   // 0.01 s + 0.01 s
        Modulate(YADSRSettings::kRelease, 0.01);   // 0.05 s + 0.05 s
        p.adsr.SetParameterGroup(&group);
        context.Prepare(1, 64, 4);
        context.SetSourceActive(0, true);
        p.adsr.PrepareVoice(p.voice);
    }
    void Modulate(int32_t k, double amount)
    {
        YParameterDouble& parameter = parameters[size_t(k)];
        parameter.EnableModulation(&host);
        YParameterModulation& block = *parameter.GetModulationBlock();
        block.Matrix().m_Depth.Value().Set(1.0);
        block.SetRowCount(1);
        block.SetSlotCount(0, 1);
        block.Matrix().Slot(0, 0).SetSource(0);
        block.Matrix().Slot(0, 0).Amount().Value().Set(amount);
    }
};
}  // namespace

TEST(YADSRVoice, ModulatedStartAndReleaseBuildTheirOwnCurve)
{
    ModulatedRig rig;
    YADSRVoice& v = rig.p.voice;
    rig.p.adsr.StartVoice(v, 0.0, &rig.context);
    EXPECT_TRUE(v.Modulated);
    EXPECT_NEAR(v.Settings.Attack, 0.02, 1e-12);
    EXPECT_NEAR(v.AttackEnd, 960.0, 1e-6);
    EXPECT_DOUBLE_EQ(rig.p.adsr.TemplateVoice.AttackEnd, 480.0);  // the template stays
    for (int k = 0; k < 480; ++k) rig.p.Step();
    EXPECT_NEAR(rig.p.Step(), 0.5, 1e-9);  // half way up the longer attack
    rig.p.adsr.ReleaseVoice(v, 0.0, true, &rig.context);
    EXPECT_NEAR(v.Settings.Release, 0.1, 1e-12);
    EXPECT_NEAR(v.ReleaseEnd - v.ReleaseStart, 0.1 * 48000.0, 1e-6);
    // Without a context the template is used.
    YADSRVoice plain;
    plain.MakeIdle();
    rig.p.adsr.StartVoice(plain, 0.0, nullptr);
    EXPECT_FALSE(plain.Modulated);
    EXPECT_DOUBLE_EQ(plain.AttackEnd, 480.0);
}

TEST(YADSRVoice, VoiceOperationsAllocateNothingAndNeverWait)
{
    ModulatedRig rig;
    rig.p.Set([](YADSRSettings& s) { s.Tremolo = 0.3, s.Smoothing = 0.2, s.Hold = 0.01; });
    rig.p.adsr.PrepareVoice(rig.p.voice);
    YADSRVoice& v = rig.p.voice;
    double sum = 0.0;
    {
        AllocationCounter allocations;
        LockWaitCounter waits;
        for (int note = 0; note < 20; ++note)
        {
            rig.p.adsr.NotifyChanged(rig.p.adsr.TemplateVoice, 120.0);
            rig.p.adsr.StartVoice(v, note % 3, note % 2 ? &rig.context : nullptr);
            for (int k = 0; k < 700; ++k) sum += rig.p.Step();
            rig.p.adsr.ReleaseVoice(v, 0.0, true, note % 2 ? &rig.context : nullptr);
            for (int k = 0; k < 700; ++k) sum += rig.p.Step();
        }
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(waits.Count(), 0);
    }
    EXPECT_GT(sum, 0.0);

    // A voice without prepared storage keeps the template's curve rather than allocate one (its
    // evaluator has its room from an earlier plain start).
    YADSRVoice unprepared;
    unprepared.MakeIdle();
    rig.p.adsr.StartVoice(unprepared, 0.0, nullptr);
    {
        AllocationCounter allocations;
        rig.p.adsr.StartVoice(unprepared, 0.0, &rig.context);
        EXPECT_EQ(allocations.Count(), 0);
    }
    EXPECT_FALSE(unprepared.Modulated);
    EXPECT_DOUBLE_EQ(unprepared.AttackEnd, 480.0);

    // While another thread holds the ADSR's lock, a modulated start does not wait: the voice
    // takes the template; once the lock is free it builds its own curve again.
    YCriticalSection lock;
    rig.p.adsr.SetLock(&lock);
    {
        HeldElsewhere held(&lock);
        LockWaitCounter waits;
        rig.p.adsr.StartVoice(v, 0.0, &rig.context);
        EXPECT_FALSE(v.Modulated);
        EXPECT_DOUBLE_EQ(v.AttackEnd, 480.0);
        // A tempo change under stage sync leaves the rebuild to the owner's next Update.
        rig.p.adsr.ADSRTempoSync = YADSR::kSyncStraight;
        rig.p.adsr.UpdatePending = false;
        rig.p.adsr.NotifyChanged(rig.p.adsr.TemplateVoice, 97.0);
        EXPECT_TRUE(rig.p.adsr.UpdatePending);
        EXPECT_EQ(waits.Count(), 0);
    }
    rig.p.adsr.StartVoice(v, 0.0, &rig.context);
    EXPECT_TRUE(v.Modulated);
}

// The audio thread's rebuild never waits: while another thread holds the lock the change stays
// pending, and the next try after the lock came free builds it.
TEST(YADSRVoices, TryUpdateLeavesTheRebuildPendingWhileTheLockIsHeld)
{
    YCriticalSection lock;
    Prepared p;
    p.adsr.SetLock(&lock);
    const double before = p.adsr.TemplateVoice.AttackEnd;
    p.adsr.ActiveSettings.Attack = 0.1;
    {
        HeldElsewhere held(&lock);
        LockWaitCounter waits;
        EXPECT_FALSE(p.adsr.TryUpdate());
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_TRUE(p.adsr.UpdatePending);
        EXPECT_EQ(p.adsr.TemplateVoice.AttackEnd, before);
    }
    p.adsr.UpdatePending = false;
    EXPECT_TRUE(p.adsr.TryUpdate());
    EXPECT_DOUBLE_EQ(p.adsr.TemplateVoice.AttackEnd, 0.1 * 48000.0);
}
}  // namespace adsr_voice_test
