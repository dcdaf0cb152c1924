// The distortion driven like a host drives it: parameters and their texts, the gate, the amp's
// transfer curve, the Destroyer stages against a numpy model, the chain with its sections off,
// the harmonic distortion that Drive adds (scipy), real-time behaviour and hostile settings.
#include "modules/distortion/YDistortion.h"
#include "modules/distortion/YDistortionMB.h"
#include "modules/distortion/YDistortionShaper.h"

#include "ModuleTestHost.h"

#include "../dsp/PythonOracle.h"
#include "core/YVariant.h"
#include "engine/YModuleRegistry.h"
#include "io/YDataTreeNode.h"
#include "modules/YBuiltModules.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace distortion_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
std::string U(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i)
        out += char(s[i]);
    return out;
}

struct Instance : module_test_host::ModuleInstance<YDistortion>
{
    using ModuleInstance::ModuleInstance;

    // Value and processing target together, no ramp from the old value.
    static void Set(YParameterDouble& p, double v)
    {
        p.Value().Set(v);
        p.ResetTarget();
        p.ResetRamp();
    }
    static void Set(YParameterGroup& g, bool on) { g.SetNormalized(on ? 1.0 : 0.0); }
    // Every section and the gate off.
    void Bare()
    {
        Set(module->m_AmpSimulator, false);
        Set(module->m_Destroyer, false);
        Set(module->m_Equalizer, false);
        Set(module->m_GateThreshold, -120.0);
        module->ApplyParameterChanges();
    }
};

std::vector<float> Noise(int n, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
        x = d(rng);
    return v;
}

std::vector<float> Sine(int n, double frequency, double rate, double amplitude)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
    return v;
}

std::string Numbers(const std::vector<float>& v)
{
    std::ostringstream text;
    char number[32];
    for (float x : v)
    {
        std::snprintf(number, sizeof number, "%.9g ", double(x));
        text << number;
    }
    return text.str();
}

std::vector<double> Column(const PythonResult& r)
{
    std::vector<double> flat;
    for (const auto& row : ParseRows(r.out))
        flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}
}  // namespace

TEST(YDistortion, RegistersTheTwentyEightParametersWithTheirTexts)
{
    Instance k;
    YDistortion& m = *k.module;
    const char* const ids[] = {"depth",
                               "OutputGain",
                               "GateThreshold",
                               "Distortion",
                               "Style",
                               "Drive",
                               "DistortionDryWet",
                               "DistortionColor",
                               "DistortionFeedback",
                               "DistortionCharacter",
                               "DistortionBias",
                               "DistortionDepth",
                               "DistortionImperfection",
                               "Destroyer",
                               "Destroyer3",
                               "Destroyer4",
                               "Destroyer1",
                               "Destroyer2",
                               "Reducer",
                               "DestroyerSH",
                               "PDestroyerSHLength",
                               "CrusherDryWet",
                               "CrusherBits",
                               "EqEnabled",
                               "EqBass",
                               "EqMiddle",
                               "EqPresence",
                               "EqTreble"};
    ASSERT_EQ(m.GetParameterCount() - m.GetFirstOwnParameter(), 28);
    for (int32_t i = 0; i < 28; ++i)
        EXPECT_EQ(U(YString(m.GetParameter(m.GetFirstOwnParameter() + i)->GetId())), ids[i]) << i;
    EXPECT_EQ(m.m_Drive.Value().GetDefault(), 30.0);
    EXPECT_EQ(m.m_Drive.Value().GetMin(), -6.0);
    EXPECT_EQ(m.m_GateThreshold.Value().GetDefault(), -70.0);
    EXPECT_EQ(m.m_Middle.Value().GetDefault(), -3.0);
    EXPECT_EQ(m.m_CrusherBits.Value().GetDefault(), 2.0);
    EXPECT_EQ(m.m_Style.Value().GetCount(), 15);
    EXPECT_EQ(U(m.m_Style.Value().GetItemText(7)), "Metal Bright 2");
    EXPECT_TRUE(m.m_AmpSimulator.Get());
    EXPECT_FALSE(m.m_Destroyer.Get());
    EXPECT_TRUE(m.m_Equalizer.Get());
    EXPECT_EQ(m.GetTailLength(), 6144);
    EXPECT_EQ(m.GetLatency(), 0);

    struct Text
    {
        YParameterDouble* p;
        double value;
        const char* text;
    } texts[] = {{&m.m_Bias, 0.3, "30% (tube)"},      {&m.m_Bias, -0.6, "-60% (extreme)"},
                 {&m.m_Bias, 0.1, "10% (transistor)"}, {&m.m_Bias, 0.25, "25% (tube)"},
                 {&m.m_Bias, -0.5, "-50% (extreme)"},  {&m.m_Bias, 0.2, "20% (transistor)"},
                 {&m.m_Color, 0.304, "30%"},          {&m.m_Reducer, 20000.0, "Off"},
                 {&m.m_GateThreshold, -120.0, "Off"}, {&m.m_GateThreshold, -70.0, "-70.00 dB"}};
    for (const Text& t : texts)
    {
        t.p->Value().Set(t.value);
        EXPECT_EQ(U(t.p->GetValueText()), t.text) << t.value;
    }
    // Typed text is percent.
    EXPECT_NEAR(m.m_Color.TextToNormalized(S("50")), 0.5, 1e-12);

    // The drum variant starts with the Destroyer only.
    Instance drums(48000.0, 2, "YPALLOWIN drums");
    EXPECT_FALSE(drums.module->m_AmpSimulator.Get());
    EXPECT_TRUE(drums.module->m_Destroyer.Get());
    EXPECT_FALSE(drums.module->m_Equalizer.Get());
}

TEST(YDistortion, GateCoefficientsFollowTheRateAndTheThresholdSwitchesIt)
{
    YDistortion::Gate fresh;
    EXPECT_EQ(fresh.LevelWeights[0], 1.0);
    EXPECT_EQ(fresh.LevelWeights[1], 0.0);
    EXPECT_DOUBLE_EQ(fresh.AttackCoefficient, std::exp(-100.0 / 44100.0));
    EXPECT_DOUBLE_EQ(fresh.ReleaseCoefficient, std::exp(-10.0 / 44100.0));

    Instance k(48000.0);
    const YDistortion::Gate& gate = k.module->GetGate();
    EXPECT_NEAR(gate.AttackCoefficient, 0.97938, 1e-5);
    EXPECT_NEAR(gate.ReleaseCoefficient, 0.99896, 1e-5);
    EXPECT_NEAR(gate.LevelWeights[0], 0.18806, 1e-5);
    EXPECT_NEAR(gate.LevelWeights[1], 0.81194, 1e-5);
    EXPECT_TRUE(gate.IsInUse()) << "-70 dB by default";
    Instance::Set(k.module->m_GateThreshold, -120.0);
    k.module->ApplyParameterChanges();
    EXPECT_FALSE(gate.IsInUse());
}

TEST(YDistortion, TheGatePassesTheThresholdLevelAndMutesATenthOfIt)
{
    const double rate = 48000.0;
    const double threshold = -30.0, t = std::pow(10.0, threshold / 20.0);
    struct Case
    {
        double rms, gain;
    } cases[] = {{t, 1.0}, {t / 20.0, 0.0}, {0.5, 1.0}};
    for (const Case& c : cases)
    {
        Instance k(rate, 1);
        k.Bare();
        Instance::Set(k.module->m_GateThreshold, threshold);
        k.module->ApplyParameterChanges();
        const std::vector<float> x = Sine(24000, 1000.0, rate, c.rms * std::sqrt(2.0));
        const std::vector<float> out = k.Run({x})[0];
        // After the detector settles: the level of the last 100 ms against the input's.
        double in2 = 0.0, out2 = 0.0;
        for (size_t i = 19200; i < x.size(); ++i)
        {
            in2 += double(x[i]) * x[i];
            out2 += double(out[i]) * out[i];
        }
        EXPECT_NEAR(std::sqrt(out2 / in2), c.gain, 0.02) << c.rms;
    }
    // A smoothed level above 1 is pulled down to 1.
    YDistortionGate gate;
    gate.SetSampleRate(rate);
    gate.SetThreshold(threshold);
    YDistortionGate::Detector detector;
    std::vector<float> loud(4800, 2.0f), out(4800);
    float* in[1] = {loud.data()};
    float* o[1] = {out.data()};
    gate.Process(detector, in, o, 1, 4800);
    EXPECT_NEAR(out.back(), 1.0f, 1e-4);
}

TEST(YDistortion, TheTransferCurveIsTheIdentityWithoutHarshnessBiasOrImperfection)
{
    YDistortionCurve curve;
    BuildShaperCurve(curve, 0.0, 0.0, 0.0, 0.3, -0.7);
    EXPECT_EQ(curve.makeUp, 1.0);
    for (double s = -3.0; s <= 3.0; s += 0.01)
        ASSERT_NEAR(curve.Evaluate(s), s, 1e-9) << s;

    // Full harshness: flat at +-1 (slope cos(pi / 2) = 0) and the make-up gain 10^(4/20).
    BuildShaperCurve(curve, 1.0, 0.0, 0.0, 0.0, 0.0);
    const double u = std::pow(10.0, 4.0 / 20.0);
    EXPECT_NEAR(curve.makeUp, u, 1e-12);
    const double k = M_PI / 2.0;
    EXPECT_NEAR(curve.Evaluate(1.0), u * std::sin(k) / k, 1e-9);
    EXPECT_NEAR(curve.Evaluate(-1.0), -u * std::sin(k) / k, 1e-9);
    EXPECT_NEAR(curve.Evaluate(2.5), curve.Evaluate(1.0), 1e-9) << "held beyond 1";
    EXPECT_NEAR((curve.Evaluate(1.0) - curve.Evaluate(1.0 - 1e-6)) / 1e-6, 0.0, 1e-5);
    // Odd without bias; a bias flattens one half.
    for (double s : {0.1, 0.5, 0.9})
        EXPECT_NEAR(curve.Evaluate(-s), -curve.Evaluate(s), 1e-12);
    BuildShaperCurve(curve, 0.5, 0.6, 0.0, 0.0, 0.0);
    EXPECT_LT(std::fabs(curve.Evaluate(-0.5)), 0.6 * std::fabs(curve.Evaluate(0.5)));
}

// The Destroyer stages against a model written from their description, with the rest of the chain
// transparent (gate off, amp and equaliser off, 0 dB, fully wet): the output is the stages'
// result clamped to -1..1.
TEST(YDistortion, DestroyerStagesMatchTheModel)
{
    const char* const model = R"PY(
import sys, math
import numpy as np
f32 = np.float32
lines = sys.stdin.read().strip().split('\n')
def shape(x, a, f):
    return np.array([f32(float(v) + a * (f(float(v)) - float(v))) for v in x], dtype=f32)
def run(fs, dev, fat, ann, dem, red, sh, shlen, cr, bits, x):
  if dev: x = shape(x, dev, lambda v: math.sqrt(v) if v >= 0 else -math.sqrt(-v))
  if fat: x = shape(x, fat, lambda v: v * v)
  if ann: x = shape(x, ann, lambda v: v - (4.0 / 27.0) * v ** 3)
  if dem: x = shape(x, dem, lambda v: math.sin(v * math.pi / 2))
  if red < 19999.9999999999:
      r = f32(min(red / fs, 1.0))
      if r < 0.9999999999:
          prev = cur = ph = f32(0)
          for i in range(len(x)):
              if ph >= 1:
                  prev = cur; cur = x[i]; ph = f32(ph - f32(1))
              x[i] = f32(prev + (cur - prev) * ph)
              ph = f32(ph + r)
  A = f32(sh)
  if abs(A) >= 1e-10:
      L = int(round(shlen * 0.001 * fs)); count = 0; hold = f32(0)
      for i in range(len(x)):
          if count > 0:
              x[i] = f32(x[i] + (hold - x[i]) * A); count -= 1
          else:
              hold = x[i]; count = L
  if cr:
      q = math.exp(bits * math.log(2))
      x = np.array([f32(float(v) + cr * (np.rint(q * float(v)) / q - float(v))) for v in x], dtype=f32)
  x = np.clip(x, f32(-1), f32(1))
  return x
for i in range(0, len(lines), 2):
    settings = [float(v) for v in lines[i].split()]
    x = np.array([float(v) for v in lines[i + 1].split()], dtype=f32)
    print(' '.join('%.9g' % v for v in run(*settings, x)))
)PY";
    struct Case
    {
        double devastator, fatalizer, annihilator, demolisher, reducer, hold, holdLength, crusher, bits;
    } cases[] = {
        {1, 0, 0, 0, 20000, 0, 0.1, 0, 2},   {0, 1, 0, 0, 20000, 0, 0.1, 0, 2},
        {0, 0, 1, 0, 20000, 0, 0.1, 0, 2},   {0, 0, 0, 1, 20000, 0, 0.1, 0, 2},
        {0, 0, 0, 0, 12000, 0, 0.1, 0, 2},   {0, 0, 0, 0, 20000, 1, 0.1, 0, 2},
        {0, 0, 0, 0, 20000, 0, 0.1, 1, 1},   {0.3, 0.2, 0.5, 0.7, 3000, 0.6, 0.37, 0.8, 3.3},
    };
    const double rate = 48000.0;
    const std::vector<float> x = Noise(3000, 5, 1.6f);
    std::ostringstream input;
    std::vector<std::vector<float>> outs;
    for (const Case& c : cases)
    {
        Instance k(rate, 1);
        k.Bare();
        YDistortion& m = *k.module;
        Instance::Set(m.m_Destroyer, true);
        Instance::Set(m.m_Devastator, c.devastator);
        Instance::Set(m.m_Fatalizer, c.fatalizer);
        Instance::Set(m.m_Annihilator, c.annihilator);
        Instance::Set(m.m_Demolisher, c.demolisher);
        Instance::Set(m.m_Reducer, c.reducer);
        Instance::Set(m.m_SampleHold, c.hold);
        Instance::Set(m.m_SampleHoldCharacter, c.holdLength);
        Instance::Set(m.m_Crusher, c.crusher);
        Instance::Set(m.m_CrusherBits, c.bits);
        outs.push_back(k.Run({x}, 333)[0]);
        input << rate << ' ' << c.devastator << ' ' << c.fatalizer << ' ' << c.annihilator << ' ' << c.demolisher
              << ' ' << c.reducer << ' ' << c.hold << ' ' << c.holdLength << ' ' << c.crusher << ' ' << c.bits
              << '\n'
              << Numbers(x) << '\n';
    }
    // One interpreter for every case.
    const PythonResult r = RunPython(model, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), outs.size());
    for (size_t c = 0; c < outs.size(); ++c)
    {
        ASSERT_EQ(rows[c].size(), outs[c].size());
        for (size_t i = 0; i < outs[c].size(); ++i)
            ASSERT_NEAR(outs[c][i], rows[c][i], 2e-6) << "case " << c << " sample " << i;
    }
}

TEST(YDistortion, FixedStageFactsHold)
{
    Instance k(48000.0, 1);
    k.Bare();
    YDistortion& m = *k.module;
    Instance::Set(m.m_Destroyer, true);
    // "Crusher bits" 1 at full "Crusher": steps of 0.5.
    Instance::Set(m.m_Crusher, 1.0);
    Instance::Set(m.m_CrusherBits, 1.0);
    std::vector<float> out = k.Run({{0.3f, 0.2f, -0.3f, 0.8f}}, 4)[0];
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.0f, -0.5f, 1.0f}));
    Instance::Set(m.m_Crusher, 0.0);
    // Fatalizer squares; Annihilator maps 1.5 to 1 and 3 to -1 (before the clamp to -1..1).
    Instance::Set(m.m_Fatalizer, 1.0);
    out = k.Run({{-0.5f, 0.5f}}, 2)[0];
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f}));
    Instance::Set(m.m_Fatalizer, 0.0);
    Instance::Set(m.m_Annihilator, 1.0);
    out = k.Run({{1.5f, 3.0f}}, 2)[0];
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    EXPECT_NEAR(out[1], -1.0f, 1e-6);
    Instance::Set(m.m_Annihilator, 0.0);
    // S&H 1.0 with character 0.1 at 48 kHz holds each taken sample for the next five.
    Instance::Set(m.m_SampleHold, 1.0);
    std::vector<float> ramp(12);
    for (int i = 0; i < 12; ++i)
        ramp[size_t(i)] = 0.05f * float(i);
    out = k.Run({ramp}, 12)[0];
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[size_t(i)], ramp[size_t(i / 6 * 6)]) << i;
    Instance::Set(m.m_SampleHold, 0.0);
    // The Reducer at fs/4 takes a new sample every fourth sample.
    Instance::Set(m.m_Reducer, 12000.0);
    std::vector<float> steps(16);
    for (int i = 0; i < 16; ++i)
        steps[size_t(i)] = float(i) * 0.01f;
    out = k.Run({steps}, 16)[0];
    // Taken at 4, 8, 12: between takes the output interpolates the last two taken samples.
    EXPECT_NEAR(out[8], 0.04f, 1e-7);
    EXPECT_NEAR(out[12], 0.08f, 1e-7);
    EXPECT_NEAR(out[14], 0.08f + 0.5f * 0.04f, 1e-7);
    // At the Nyquist rate or "Off" it leaves the signal alone.
    for (double reducer : {20000.0, 48000.0 * 0.9999999999999})
    {
        Instance::Set(m.m_Reducer, reducer);
        out = k.Run({steps}, 16)[0];
        EXPECT_EQ(out, steps) << reducer;
    }
}

TEST(YDistortion, SectionsOffGiveTheClampedInputTimesTheGainsMixedByDryWet)
{
    const char* const model = R"PY(
import sys
import numpy as np
f32 = np.float32
lines = sys.stdin.read().strip().split('\n')
x = np.array([float(v) for v in lines[0].split()], dtype=f32)
for line in lines[1:]:
    g, w = [float(v) for v in line.split()]
    wet = (np.clip(x, f32(-1), f32(1)).astype(np.float64) * g).astype(f32)
    if abs(w - 1) >= 1e-10:
        wet = wet * f32(w) + x * f32(1 - w)
    print(' '.join('%.9g' % v for v in wet))
)PY";
    const std::vector<float> x = Noise(2048, 3, 2.0f);
    struct Case
    {
        double outputGain, dryWet;
        int style;
    } cases[] = {{0.0, 1.0, 0}, {-6.0, 1.0, 0}, {4.5, 0.3, 0}, {0.0, 0.0, 0}, {-3.0, 0.75, 4}};
    std::ostringstream input;
    input << Numbers(x) << '\n';
    std::vector<std::vector<std::vector<float>>> outs;
    for (const Case& c : cases)
    {
        Instance k(48000.0, 2);
        k.Bare();
        Instance::Set(k.module->m_OutputGain, c.outputGain);
        Instance::Set(k.module->m_DryWet, c.dryWet);
        k.module->m_Style.Value().Set(c.style);
        k.module->ApplyParameterChanges();
        outs.push_back(k.Run({x, x}));
        // The style's gain counts with the amp simulator off too.
        const double g = std::pow(10.0, c.outputGain / 20.0) * double(k.module->GetStyleGain());
        char number[40];
        std::snprintf(number, sizeof number, "%.17g %.17g\n", g, c.dryWet);
        input << number;
    }
    // One interpreter for every case.
    const PythonResult r = RunPython(model, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), outs.size());
    for (size_t c = 0; c < outs.size(); ++c)
    {
        ASSERT_EQ(rows[c].size(), x.size());
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(outs[c][ch][i], rows[c][i], 1.2e-7 * std::max(1.0, std::fabs(rows[c][i])))
                    << "case " << c << " channel " << ch << " sample " << i;
    }
}

TEST(YDistortion, DriveRaisesTheHarmonicDistortionOfASine)
{
    const char* const thd = R"PY(
import sys
import numpy as np
from scipy import signal
for line in sys.stdin.read().strip().split('\n'):
    x = np.array([float(v) for v in line.split()])
    f, p = signal.periodogram(x, 48000, window='blackmanharris')
    def band(h):
        return p[(f > 1000 * h - 30) & (f < 1000 * h + 30)].sum()
    print(np.sqrt(sum(band(h) for h in range(2, 20)) / band(1)))
)PY";
    const std::vector<float> x = Sine(48000, 1000.0, 48000.0, 0.25);
    std::string input;
    std::vector<float> dryOut;
    for (double drive : {-6.0, 19.0, 48.0})
    {
        Instance k(48000.0, 1);
        Instance::Set(k.module->m_Drive, drive);
        Instance::Set(k.module->m_GateThreshold, -120.0);
        k.module->ApplyParameterChanges();
        const std::vector<float> out = k.Run({x}, 512)[0];
        input += Numbers(std::vector<float>(out.begin() + 24000, out.end())) + "\n";
    }
    const PythonResult r = RunPython(thd, input);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<double> figures = Column(r);
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_LT(figures[0], figures[1]);
    EXPECT_LT(figures[1], figures[2]);
    EXPECT_GT(figures[2], 0.1) << "48 dB of drive distorts audibly";
}

TEST(YDistortion, ExtremeDriveThroughEveryDestroyerStageStaysFinite)
{
    // 48 dB of drive (times 14) and the squaring and cubing stages at full amount take a loud
    // input beyond the float range before the final clamp; the output must stay a number.
    Instance k(48000.0, 1);
    YDistortion& m = *k.module;
    Instance::Set(m.m_Destroyer, true);
    Instance::Set(m.m_Drive, 48.0);
    for (YParameterDouble* p : {&m.m_Fatalizer, &m.m_Annihilator, &m.m_Demolisher})
        Instance::Set(*p, 1.0);
    Instance::Set(m.m_Crusher, 1.0);
    Instance::Set(m.m_GateThreshold, -120.0);
    m.ApplyParameterChanges();
    std::vector<float> loud(2048);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = float(90000.0 * std::sin(0.013 * double(i)));
    const std::vector<float> out = k.Run({loud})[0];
    for (float v : out)
    {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 1.0f);
    }
}

TEST(YDistortion, StylesLoadOncePerChangeAndAgainAfterAReset)
{
    Instance k;
    YDistortion& m = *k.module;
    EXPECT_EQ(m.GetStyleSectionCount(), 0);
    EXPECT_EQ(m.GetStyleGain(), 1.0f);
    const int32_t loads = m.GetStyleLoads();
    m.m_Style.Value().Set(3);
    m.ApplyParameterChanges();
    m.ApplyParameterChanges();
    EXPECT_EQ(m.GetStyleLoads(), loads + 1);
    EXPECT_EQ(m.GetStyleSectionCount(), 5);
    m.m_Style.Value().Set(0);
    m.ApplyParameterChanges();
    EXPECT_EQ(m.GetStyleLoads(), loads + 2);
    m.m_Style.Value().Set(4);
    m.ApplyParameterChanges();
    EXPECT_NEAR(m.GetStyleGain(), std::pow(10.0, -1.67 / 20.0), 1e-6);
    k.module->ResetProcessing();
    EXPECT_EQ(m.GetStyleLoads(), loads + 4);
    // Treble moves the cabinet low-pass between 6 and 10 kHz.
    Instance::Set(m.m_Treble, -12.0);
    m.ApplyParameterChanges();
    EXPECT_NEAR(m.GetFixedFilter(YDistortion::kTrebleLowPass).Frequency, 6000.0, 1e-6);
    EXPECT_NEAR(m.GetFixedFilter(YDistortion::kTreble).GainDb, -33.0, 1e-9);
    Instance::Set(m.m_Treble, 12.0);
    m.ApplyParameterChanges();
    EXPECT_NEAR(m.GetFixedFilter(YDistortion::kTrebleLowPass).Frequency, 10000.0, 1e-6);
    EXPECT_NEAR(m.GetFixedFilter(YDistortion::kTreble).GainDb, -9.0, 1e-9);
}

TEST(YDistortion, BlocksWithEveryParameterMovingAllocateNothing)
{
    Instance k(48000.0, 2);
    YDistortion& m = *k.module;
    Instance::Set(m.m_Destroyer, true);
    std::vector<float> l(512), r(512), ol(512), orr(512);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = float(0.4 * std::sin(0.05 * double(i)));
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    k.host.ProcessAudio(in, out, 512);
    std::vector<YParameter*> all;
    for (int32_t i = m.GetFirstOwnParameter(); i < m.GetParameterCount(); ++i)
        all.push_back(m.GetParameter(i));
    AllocationCounter counter;
    for (int block = 0; block < 400; ++block)
    {
        // Every parameter somewhere new, the groups on and off; a block of 512 or less.
        YParameter& p = *all[size_t(block) % all.size()];
        p.SetNormalized(std::fmod(0.37 * double(block), 1.0));
        if (block % 3 == 0)
            m.ApplyParameterChanges();
        k.host.ProcessAudio(in, out, 64 + (block * 37) % 449);
        for (float v : ol)
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YDistortion, HostileStoredSettingsLoadClampedTheRestKept)
{
    Instance a;
    Instance::Set(a.module->m_Drive, 12.0);
    Instance::Set(a.module->m_Color, 0.6);
    YDataTreeNode node(S("Distortion"));
    module_test_host::StoreModule(*a.module, node, true);
    auto set = [&](const char* key, auto value) { module_test_host::SetStoredAttribute(node, key, value); };
    set("#Style", 999);
    set("#CrusherBits", -40.0);
    set("#Reducer", 1e300);
    set("#DistortionBias", "extreme");
    set("#GateThreshold", -1e9);
    set("#EqTreble", 55.0);

    Instance b;
    module_test_host::StoreModule(*b.module, node, false);
    YDistortion& m = *b.module;
    EXPECT_GE(m.m_Style.Value().Get(), 0);
    EXPECT_LT(m.m_Style.Value().Get(), 15);
    EXPECT_GE(m.m_CrusherBits.Value().Get(), 1.0);
    EXPECT_LE(m.m_Reducer.Value().Get(), 20000.0);
    EXPECT_GE(m.m_Bias.Value().Get(), -1.0);
    EXPECT_LE(m.m_Bias.Value().Get(), 1.0);
    EXPECT_GE(m.m_GateThreshold.Value().Get(), -120.0);
    EXPECT_LE(m.m_Treble.Value().Get(), 12.0);
    EXPECT_DOUBLE_EQ(m.m_Drive.Value().Get(), 12.0);
    EXPECT_DOUBLE_EQ(m.m_Color.Value().Get(), 0.6);
    m.ApplyParameterChanges();
    Instance::Set(m.m_Destroyer, true);
    const auto out = b.Run({Sine(4096, 440.0, 48000.0, 0.5), Sine(4096, 440.0, 48000.0, 0.5)});
    for (float v : out[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST(YDistortion, TheRegistryMakesBothTypesAndTheMultibandFormHasSixBands)
{
    YRegisterBuiltModules();
    EXPECT_EQ(YModuleRegistry::GetBuiltModuleFactory(S("Distortion")), &YDistortion::Create);
    EXPECT_EQ(YModuleRegistry::GetBuiltModuleFactory(S("DistoMB")), &YDistortionMB::Create);
    YAudioPluginDescriptor d;
    d.m_Name = S("Sirelo");
    YDistortionMB mb(d);
    EXPECT_EQ(mb.GetBandProcessorCount(), 6);
    EXPECT_EQ(mb.DefaultBandCount, 1);
    EXPECT_NE(dynamic_cast<YDistortion*>(&mb.GetBandProcessor(5)), nullptr);
}
}  // namespace distortion_test
