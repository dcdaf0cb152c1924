// The vibrato and its modulation base: the swept delay measured on a ramp input (whose cubic read
// is exact, so the output gives the delay sample by sample), the pitch track of a tone against a
// numpy model (aubio's yinfft as the tracker), channel phases, tremolo, the depth glide, the LFO's
// tempo sync, MIDI reset, override, single shot and shape smoothing, the delay-line geometry and
// the reset that shrinks a line.
#include "modules/YVibrato.h"
#include "modules/YVibratoMB.h"

#include "ModuleTestHost.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "engine/YQuintorEngine.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YBuiltModules.h"
#include "plugin/YPluginGlobalOptions.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace vibrato_test
{
namespace
{
using namespace module_test_host;
using Vibrato = ModuleInstance<YVibrato>;

constexpr double kRate = 48000.0;
// The ramp input: the cubic read reproduces a straight line exactly.
constexpr double kRampScale = 1.0 / 16.0;

void SetValue(YParameterDouble& p, double v) { SetNormalized(p, p.Value().ValueToNormalized(v)); }

Signal Ramp(size_t n)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(double(i) * kRampScale);
    return s;
}

// The delay in samples of every output sample of the ramp.
std::vector<double> DelayOfRamp(const Signal& out)
{
    std::vector<double> d(out.size());
    for (size_t i = 0; i < out.size(); ++i) d[i] = double(i) - double(out[i]) / kRampScale;
    return d;
}

// The LFO value behind each delay: delay = 3 + (1 - v) D.
std::vector<double> LFOOfRamp(const Signal& out, double depth)
{
    std::vector<double> v = DelayOfRamp(out);
    for (double& x : v) x = 1.0 - (x - 3.0) / depth;
    return v;
}

// Runs blocks until the LFO override's ramp from its default has passed.
void SetOverride(Vibrato& k, double v, int32_t channels = 1)
{
    SetValue(k.module->m_LFOOverride, v);
    k.Run(Signals(size_t(channels), Signal(256)));
}

TEST(YVibrato, RegistersTheFixedProductParameters)
{
    Vibrato k;
    YVibrato& m = *k.module;
    ASSERT_TRUE(m.IsFixedProductMode());
    struct Row
    {
        YParameterDouble* p;
        const char* id;
        const char* name;
        double min, max, defaultValue;
    };
    const Row rows[] = {
        {&m.m_DepthTime, "depth", "Depth", 0.0, 0.01, 0.001},
        {&m.m_Rate, "rate", "Rate", 0.01, 100.0, 4.0},
        {&m.m_Width, "phasediff", "Phase difference", -1.0, 1.0, 0.0},
        {&m.m_Tremolo, "tremolodepth", "Tremolo", 0.0, 1.0, 0.0},
        {&m.m_TremoloPhase, "TremoloPhase", "Tremolo phase", 0.0, 1.0, 0.0},
        {&m.m_LFOOverride, "LFOOverride", "LFO override", -1.1, 1.0, -1.1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Utf8(YString(r.p->GetId())), r.id);
        EXPECT_EQ(Utf8(r.p->GetName(false)), r.name);
        EXPECT_NEAR(r.p->Value().GetMin(), r.min, 1e-12);
        EXPECT_NEAR(r.p->Value().GetMax(), r.max, 1e-12);
        EXPECT_NEAR(r.p->GetTarget(), r.defaultValue, 1e-12);
        EXPECT_EQ(Utf8(r.p->GetHelpText()).rfind("<name>", 0), 0u);
    }
    EXPECT_EQ(Utf8(m.m_Width.GetName(true)), "Width");
    EXPECT_EQ(Utf8(m.m_LFOOverride.GetValueText()), "Off");
    EXPECT_EQ(Utf8(m.m_LFOOverride.NormalizedToText(1.0)), Utf8(m.m_LFOOverride.Value().NormalizedToText(1.0)));
    EXPECT_NE(Utf8(m.m_LFOOverride.NormalizedToText(1.0)), "Off");
    EXPECT_EQ(Utf8(YString(m.m_ClassicMode.GetId())), "ClassicMode");
    EXPECT_EQ(Utf8(YString(m.m_TremoloInvert.GetId())), "tremoloinvert");
    EXPECT_EQ(Utf8(m.GetIdentityText(1)), "YVibrato");
    // The time depth's curve is linear without the second product option.
    EXPECT_NEAR(m.m_DepthTime.Value().NormalizedToValue(0.5), 0.005, 1e-12);
}

TEST(YVibrato, DelayLinesFollowTheRateAndInterpolation)
{
    struct Case
    {
        double rate;
        bool sinc;
        int32_t span, size, latency;
    };
    const Case cases[] = {{48000.0, false, 480, 1024, 0}, {48000.0, true, 480, 1024, 20}, {96000.0, false, 960, 2048, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate + c.sinc);
        Vibrato k(c.rate, 2);
        k.module->GetProcessingOptions()->m_Sinc = c.sinc ? 1 : 0;
        k.host.UpdateSetup(false);
        EXPECT_EQ(k.module->GetSpan(), c.span);
        ASSERT_EQ(k.module->GetVoice().lines.GetCount(), 2);
        EXPECT_EQ(k.module->GetVoice().lines[0].GetSize(), c.size);
        EXPECT_EQ(k.module->GetVoice().lines[1].GetMargin(), c.sinc ? 39 : 5);
        EXPECT_EQ(k.module->GetTailLength(), c.size);
        EXPECT_EQ(k.module->GetLatency(), c.latency);
    }
    // Before the first reset there are no lines and no tail.
    YAudioPluginDescriptor d;
    d.m_Name = Text("Sirelo");
    YVibrato bare(d);
    EXPECT_EQ(bare.GetTailLength(), -1);
}

TEST(YVibrato, DepthZeroDelaysByThreePlusOneMinusTheLFO)
{
    struct Case
    {
        double lfo, delay;
    };
    const Case cases[] = {{1.0, 3.0}, {0.0, 4.0}, {-1.0, 5.0}, {0.5, 3.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lfo);
        Vibrato k(kRate, 1);
        SetValue(k.module->m_DepthTime, 0.0);
        SetOverride(k, c.lfo);
        const std::vector<double> d = DelayOfRamp(k.Run({Ramp(2048)})[0]);
        for (size_t i = 64; i < d.size(); i += 131) EXPECT_NEAR(d[i], c.delay, 0.01) << i;
    }
}

TEST(YVibrato, TheSincReadDelaysByTwentyPlusTheSweep)
{
    Vibrato k(kRate, 1);
    k.module->GetProcessingOptions()->m_Sinc = 1;
    k.host.UpdateSetup(false);
    SetOverride(k, -1.0);
    // A slow tone keeps the windowed sinc's error small.
    const Signal tone = Sine(200.0, kRate, 4096);
    const Signal out = k.Run({tone})[0];
    const double delay = 20.0 + 2.0 * 48.0;  // 1 ms of depth at the LFO's minimum
    for (size_t i = 512; i < out.size(); i += 97)
        EXPECT_NEAR(out[i], 0.5 * std::sin(2.0 * std::numbers::pi * 200.0 * (double(i) - delay) / kRate), 2e-3) << i;
}

TEST(YVibrato, ThePitchTrackFollowsTheSweptDelayModel)
{
    const double rate = 5.0, depthSeconds = 0.001;
    const int n = 96000;
    Vibrato k(kRate, 1);
    SetValue(k.module->m_Rate, rate);
    SetValue(k.module->m_DepthTime, depthSeconds);
    k.Run({Signal(256)});
    k.host.UpdateSetup(false);  // the LFO from phase 0 with the new settings
    const Signal out = k.Run({Sine(440.0, kRate, size_t(n))})[0];

    // The model: the tone read 3 + (1 - v) D samples back, v the LFO table at phase t x rate.
    std::ostringstream table;
    const float* t = k.module->GetGenerator().GetTable();
    for (int i = 0; i < YSignalGenerator::kTableSize; ++i) table << t[i] << "\n";
    const std::string modelPath = TempPath("vibrato_model.wav"), outPath = TempPath("vibrato_out.wav");
    std::ostringstream script;
    script << "/usr/bin/python3 -c \"import sys, numpy as np; from scipy.io import wavfile; "
           << "tab = np.array([float(x) for x in sys.stdin.read().split()]); "
           << "n = np.arange(" << n << "); p = (n * " << rate << " / " << kRate << ") % 1.0 * 8192; "
           << "i = np.floor(p).astype(int); f = p - i; v = tab[i % 8192] * (1 - f) + tab[(i + 1) % 8192] * f; "
           << "d = 3 + (1 - v) * " << depthSeconds * kRate << "; "
           << "y = 0.5 * np.sin(2 * np.pi * 440 * (n - d) / " << kRate << "); "
           << "wavfile.write('" << modelPath << "', " << int(kRate) << ", np.round(y * 32767).astype(np.int16))\"";
    ASSERT_EQ(RunOracle(script.str(), table.str()).status, 0);
    ASSERT_TRUE(WriteMonoWav16(outPath, out, int(kRate)));
    const std::vector<AubioReading> model = AubioPitchTrack(modelPath, 1024, 256);
    const std::vector<AubioReading> measured = AubioPitchTrack(outPath, 1024, 256);
    std::remove(modelPath.c_str());
    std::remove(outPath.c_str());
    ASSERT_FALSE(model.empty()) << "aubiopitch did not run";
    ASSERT_EQ(model.size(), measured.size());
    double widest = 0.0;
    for (size_t i = 4; i + 4 < model.size(); ++i)
    {
        if (model[i].hz <= 0.0 || measured[i].hz <= 0.0) continue;
        EXPECT_NEAR(CentsBetween(measured[i].hz, model[i].hz), 0.0, 5.0) << model[i].time;
        widest = std::max(widest, std::fabs(CentsBetween(model[i].hz, 440.0)));
    }
    // The model itself swings by about 2 pi rate D / fs: some 65 cents here.
    EXPECT_GT(widest, 50.0);
}

TEST(YVibrato, WidthOffsetsTheChannelsPhases)
{
    const double depth = 48.0;
    struct Case
    {
        double width;
        int32_t lag;  // samples by which channel 1's LFO trails channel 0's (4 Hz: 12000 a cycle)
    };
    const Case cases[] = {{0.5, 6000}, {-0.25, 3000}, {0.25, 9000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Vibrato k(kRate, 2);
        SetValue(k.module->m_Width, c.width);
        k.Run({Signal(256), Signal(256)});
        k.host.UpdateSetup(false);
        const Signals out = k.Run({Ramp(36000), Ramp(36000)});
        const std::vector<double> v0 = LFOOfRamp(out[0], depth), v1 = LFOOfRamp(out[1], depth);
        for (size_t i = size_t(c.lag) + 100; i < v1.size(); i += 211)
            EXPECT_NEAR(v1[i], v0[i - size_t(c.lag)], 0.01) << i;
    }
}

TEST(YVibrato, TheOverrideReplacesTheLFOOnEveryChannel)
{
    Vibrato k(kRate, 2);
    SetValue(k.module->m_Width, 0.5);
    k.Run({Signal(256), Signal(256)});
    // The block process takes the change as a step at the block start.
    SetValue(k.module->m_LFOOverride, 0.25);
    const Signals out = k.Run({Ramp(4096), Ramp(4096)});
    EXPECT_TRUE(k.module->IsOverrideActive());
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::vector<double> v = LFOOfRamp(out[size_t(ch)], 48.0);
        for (size_t i = 200; i < v.size(); i += 173) EXPECT_NEAR(v[i], 0.25, 1e-3) << ch << " " << i;
    }
    EXPECT_EQ(k.module->GetGenerator().HighlightPosition, -1.0);
    // Below -1 the LFO runs again.
    SetOverride(k, -1.1, 2);
    EXPECT_FALSE(k.module->IsOverrideActive());
}

TEST(YVibrato, TremoloSilencesAtTheShapesMinimumOrMaximumWhenInverted)
{
    int32_t silentAt[2] = {};
    for (int invert = 0; invert < 2; ++invert)
    {
        Vibrato k(kRate, 1);
        SetValue(k.module->m_Tremolo, 1.0);
        SetNormalized(k.module->m_TremoloInvert, invert);
        k.Run({Signal(256)});
        k.host.UpdateSetup(false);
        const Signal out = k.Run({Signal(12000, 1.0f)})[0];  // one 4 Hz cycle of a constant input
        // From when the delayed input has arrived.
        const auto [lo, hi] = std::minmax_element(out.begin() + 200, out.end());
        EXPECT_NEAR(*lo, 0.0, 1e-3);
        EXPECT_NEAR(*hi, 1.0, 1e-3);
        silentAt[invert] = int32_t(lo - out.begin());
        const float* t = k.module->GetGenerator().GetTable();
        // Where the output is silent the shape is at -1 (or +1 inverted).
        const double phase = double(silentAt[invert] + 1) * 4.0 / kRate;
        EXPECT_NEAR(t[int32_t(phase * 8192) % 8192], invert ? 1.0 : -1.0, 2e-3);
    }
    EXPECT_NEAR(std::abs(silentAt[0] - silentAt[1]), 6000, 4);
}

TEST(YVibrato, ADepthChangeGlidesAtAHundredthOfASamplePerSample)
{
    Vibrato k(kRate, 1);
    SetOverride(k, -1.0);  // delay 3 + 2D
    SetValue(k.module->m_DepthTime, 0.010);
    const int n = 48000;
    const std::vector<double> d = DelayOfRamp(k.Run({Ramp(size_t(n))})[0]);
    auto depthAt = [&](int i) { return (d[size_t(i)] - 3.0) / 2.0; };
    // From when the ramp fills the line: 48 samples, then 0.01 more each sample up to 480.
    EXPECT_NEAR(depthAt(200), 50.0, 0.02);
    EXPECT_NEAR(depthAt(10000), 148.0, 0.05);
    EXPECT_NEAR(depthAt(43000), 478.0, 0.05);
    EXPECT_NEAR(depthAt(43300), 480.0, 0.02);
    EXPECT_NEAR(depthAt(47000), 480.0, 0.02);
}

TEST(YVibrato, BothProcessEntriesAgreeForUnmodulatedParameters)
{
    Vibrato a(kRate, 2), b(kRate, 2);
    for (Vibrato* k : {&a, &b})
    {
        SetValue(k->module->m_Width, 0.3);
        SetValue(k->module->m_Rate, 6.0);
        SetValue(k->module->m_DepthTime, 0.002);
        k->Run({Signal(256), Signal(256)});
        k->host.UpdateSetup(false);
    }
    const Signal tone = Sine(330.0, kRate, 8192);
    const Signals viaHost = a.Run({tone, tone});
    YVibratoVoice voice;
    b.module->InitVoiceState(voice);
    Signals viaVoice(2, Signal(tone.size()));
    for (size_t at = 0; at < tone.size(); at += 256)
    {
        Signal l(tone.begin() + long(at), tone.begin() + long(at + 256)), r(l);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {viaVoice[0].data() + at, viaVoice[1].data() + at};
        b.module->ProcessVoice(voice, in, out, 256);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < tone.size(); i += 61) EXPECT_NEAR(viaVoice[size_t(ch)][i], viaHost[size_t(ch)][i], 1e-6) << i;
}

// ---- the modulation base ---------------------------------------------------------------------

TEST(YModulationPluginBase, ASynchronisedQuarterRunsAtTwoHertzAt120Bpm)
{
    Vibrato k(kRate, 1);
    YTempoSync& sync = k.module->GetTempoSync();
    SetNormalized(sync.Switch(), 1.0);
    SetNormalized(sync.Length(), sync.Length().Value().NormalizedOf(YTempoSync::kRegisteredLengthIndex));
    EXPECT_EQ(Utf8(sync.Length().GetValueText()), "1 / 4");
    k.host.GetTransport().m_Tempo = 120.0;
    k.Run({Signal(512)});
    EXPECT_NEAR(k.module->GetVoice().increment * kRate, 2.0, 1e-9);
}

TEST(YModulationPluginBase, AMIDINoteResetsThePhase)
{
    Vibrato k(kRate, 1);
    YMIDITrigger& trigger = k.module->GetTrigger();
    trigger.Enabled = true;
    trigger.Phase = 0.25;
    k.Run({Signal(1000)});
    const uint8_t on[4] = {0x90, 60, 100, 0};
    k.module->ScheduleMIDIEvent(0, on);
    k.Run({Signal(256)}, 256);
    const double expected = 0.25 + 256.0 * 4.0 / kRate;
    EXPECT_NEAR(k.module->GetVoice().phase, expected, 1e-9);
}

TEST(YModulationPluginBase, ASingleShotStopsBeforeTheCycleEnds)
{
    Vibrato k(kRate, 1);
    YMIDITrigger& trigger = k.module->GetTrigger();
    trigger.Enabled = true;
    trigger.SingleShot = true;
    trigger.SingleShotReset = false;
    k.Run({Signal(30000)});  // 2.5 cycles at 4 Hz
    EXPECT_EQ(k.module->GetVoice().phase, 0.9998779296875);
    trigger.SingleShotReset = true;
    k.Run({Signal(256)});
    EXPECT_EQ(k.module->GetVoice().phase, 1.0);
}

TEST(YModulationPluginBase, SilenceAdvancesWholeCycles)
{
    Vibrato k(kRate, 1);
    k.Run({Signal(256)});
    YModulationEffectVoice& voice = k.module->GetModuleVoiceState();
    voice.phase = 0.0;
    EXPECT_EQ(k.module->ProcessSilence(30000), 2);  // 2.5 cycles
    EXPECT_NEAR(voice.phase, 0.5, 1e-12);
}

TEST(YModulationPluginBase, AShapeChangeFadesInsteadOfStepping)
{
    for (int interpolate = 0; interpolate < 2; ++interpolate)
    {
        Vibrato k(kRate, 1);
        YSignalGenerator& g = k.module->GetGenerator();
        g.InterpolateShapeChanges = interpolate != 0;
        k.Run({Signal(256)});
        k.host.UpdateSetup(false);
        Signal out = k.Run({Ramp(1500)})[0];
        // An eighth of a cycle in, the sine is at 0.71 and the rectangle at 1.
        g.ActiveSettings.value = YGeneratorShapes::kRectangleIndex;
        g.PendingSettings.value = YGeneratorShapes::kRectangleIndex;
        g.Changed = true;
        Signal ramp = Ramp(6000);
        const Signal tail = k.Run({Signal(ramp.begin() + 1500, ramp.end())})[0];
        out.insert(out.end(), tail.begin(), tail.end());
        const std::vector<double> v = LFOOfRamp(out, 48.0);
        double largestStep = 0.0;
        for (size_t i = 1490; i < 1510; ++i) largestStep = std::max(largestStep, std::fabs(v[i + 1] - v[i]));
        if (interpolate)
            EXPECT_LT(largestStep, 0.01);
        else
            EXPECT_GT(largestStep, 0.1);
    }
}

TEST(YModulationPluginBase, TheShapeAndTheMIDIResetTravelInTheSettings)
{
    Vibrato k(kRate, 1);
    k.module->GetGenerator().ActiveSettings.value = YGeneratorShapes::kRectangleIndex;
    k.module->GetGenerator().PendingSettings.value = YGeneratorShapes::kRectangleIndex;
    k.module->GetTrigger().Enabled = true;
    k.module->GetTrigger().Phase = 0.5;
    YDataTreeNode node;
    k.module->Store(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &node});
    ASSERT_NE(node.FindSubItem(Text("shape")), nullptr);
    ASSERT_NE(node.FindSubItem(Text("MIDIReset")), nullptr);

    Vibrato copy(kRate, 1);
    copy.module->Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(copy.module->GetGenerator().PendingSettings.value, YGeneratorShapes::kRectangleIndex);
    EXPECT_TRUE(copy.module->GetTrigger().Enabled);
    EXPECT_EQ(copy.module->GetTrigger().Phase, 0.5);

    // The older form: the shape selector as an attribute.
    YDataTreeNode older;
    YVariant selector;
    selector.SetDouble(YGeneratorShapes::kRectangleIndex);
    older.SetAttribute(YHashedKey::FromText(Text("shape")), selector);
    Vibrato old(kRate, 1);
    old.module->Store(YStoreContext{YStoreContext::kCurrentKeys, &older});
    EXPECT_EQ(old.module->GetGenerator().ActiveSettings.value, YGeneratorShapes::kRectangleIndex);
}

// ---- the delay line ----------------------------------------------------------------------------

TEST(YModulatedDelayLine, AResetThatShrinksWrapsTheWriteIndex)
{
    YModulatedDelayLine line;
    line.Setup(2000, false);
    ASSERT_EQ(line.GetSize(), 2048);
    for (int i = 0; i < 1900; ++i) line.Write(1.0f);
    ASSERT_EQ(line.GetWriteIndex(), 1900);
    line.Setup(400, false);
    ASSERT_EQ(line.GetSize(), 512);
    EXPECT_EQ(line.GetWriteIndex(), 1900 & 511);
    // Writes and reads stay inside the new ring (the sanitized build checks every access).
    for (int i = 0; i < 1000; ++i) line.Write(float(i));
    EXPECT_FLOAT_EQ(line.ReadCubic(0.0), 997.0f);

    // Through the module: a lower rate shrinks the lines of a running vibrato.
    Vibrato k(96000.0, 2);
    k.Run({Signal(1500), Signal(1500)});
    k.host.SetSampleRate(44100.0);
    k.host.UpdateSetup(false);
    const YModulatedDelayLine& shrunk = k.module->GetVoice().lines[0];
    EXPECT_EQ(shrunk.GetSize(), 1024);
    EXPECT_LT(shrunk.GetWriteIndex(), shrunk.GetSize());
    k.Run({Signal(3000, 0.5f), Signal(3000, 0.5f)});
}

TEST(YVibrato, AutomatedBlocksAndAMIDIResetAllocateNothing)
{
    Vibrato k(kRate, 2);
    k.module->GetTrigger().Enabled = true;
    SetValue(k.module->m_Tremolo, 0.5);
    const Signal tone = Sine(440.0, kRate, 512);
    k.Run({tone, tone});
    std::vector<float> l(tone), r(tone), ol(512), orr(512);
    float* ip[2] = {l.data(), r.data()};
    float* op[2] = {ol.data(), orr.data()};
    YGeneratorShapePositionParameter& shape = k.module->GetShapeParameters().Shape();
    AllocationCounter counter;
    for (int i = 0; i < 8; ++i)
    {
        SetValue(k.module->m_Rate, 2.0 + i);
        SetValue(k.module->m_DepthTime, 0.001 + 0.001 * i);
        SetValue(k.module->m_TremoloPhase, 0.1 * i);
        shape.SetTargetNormalized(0.05 * i);
        const uint8_t on[4] = {0x90, uint8_t(60 + i), 100, 0};
        k.module->ScheduleMIDIEvent(100, on);
        k.host.ProcessAudio(ip, op, 512);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YVibrato, TheEngineCreatesItUnderItsTypeName)
{
    EXPECT_NE(dynamic_cast<YVibrato*>(MakeFromRegistry("Vibrato").module.get()), nullptr);
    EXPECT_NE(dynamic_cast<YVibratoMB*>(MakeFromRegistry("VibratoMB").module.get()), nullptr);
}
TEST(YVibratoMB, RunsSixVibratoBandsAsItsInnerInstances)
{
    ModuleInstance<YVibratoMB> k(kRate, 2);
    YVibratoMB& mb = *k.module;
    EXPECT_EQ(Utf8(mb.GetIdentityText(1)), "YVibratoMB");
    EXPECT_EQ(Utf8(mb.GetIdentityText(7)), "Modulation");
    EXPECT_EQ(Utf8(mb.GetIdentityText(2)), "YMultiBandVibrato");
    ASSERT_EQ(mb.GetBandProcessorCount(), 6);
    for (int32_t b = 0; b < 6; ++b)
    {
        SCOPED_TRACE(b);
        auto* band = dynamic_cast<YVibrato*>(&mb.GetBandProcessor(b));
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(band->IsInner());
        EXPECT_EQ(band->GetOutermost(), &mb);
        // The bands run in the container's fixed-product mode.
        EXPECT_TRUE(band->IsFixedProductMode());
    }
    const Signal tone = Sine(440.0, kRate, 4096);
    const Signals out = k.Run({tone, tone});
    EXPECT_GT(Rms(out[0], 2048), 0.1);
}
}  // namespace
}  // namespace vibrato_test

namespace vibrato_test
{
namespace
{
// Stored settings from elsewhere: foreign texts, values far outside every range, huge counts.
// They load clamped, the rest kept, and blocks through the module stay finite.
void Hostile(YDataTreeNode& node)
{
    auto text = [&](const char* key, const char* value) { SetTextAttribute(node, key, value); };
    auto number = [&](const char* key, double value) { SetNumberAttribute(node, key, value); };
    SetParameterMarker(node);
    number("#HPF", 1e300);
    number("#LPF", -1e300);
    number("#HPQ", 1e9);
    text("#HPSlope", "HP 9000");
    number("#LPSlope", 1e6);
    number("#gain", -1e308);
    text("#depth", "deep");
    number("#rate", 1e12);
    number("#phasediff", -77.0);
    number("#tremolodepth", 42.0);
    number("#LFOOverride", 3.0);
    YDataTreeNode* reset = node.GetOrAddSubItem(Text("MIDIReset"));
    YVariant huge;
    huge.SetDouble(1e300);
    reset->SetAttribute(YHashedKey::FromText(Text("Phase")), huge);
    reset->SetAttribute(YHashedKey::FromText(Text("MaxNote")), huge);
    YDataTreeNode* shape = node.GetOrAddSubItem(Text("shape"));
    for (int i = 0; i < 10000; ++i) shape->AddSubItem(Text("point"));
    shape->SetAttribute(YHashedKey::FromText(Text("value")), huge);
}

template <class M>
void LoadHostileAndRun(ModuleInstance<M>& k)
{
    YDataTreeNode node;
    Hostile(node);
    k.module->Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    for (int32_t i = 0; i < k.module->GetParameterCount(); ++i)
    {
        auto* p = dynamic_cast<YParameterDouble*>(k.module->GetParameter(i));
        if (!p) continue;
        EXPECT_GE(p->Value().Get(), p->Value().GetMin()) << Utf8(YString(p->GetId()));
        EXPECT_LE(p->Value().Get(), p->Value().GetMax()) << Utf8(YString(p->GetId()));
    }
    const Signals out = k.Run({Sine(440.0, kRate, 4096), Sine(440.0, kRate, 4096)});
    for (const Signal& s : out)
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
}

TEST(ModuleHostileSettings, VibratoLoadsClampedAndRuns)
{
    ModuleInstance<YVibrato> k(kRate, 2);
    LoadHostileAndRun(k);
    EXPECT_LE(k.module->m_Rate.GetTarget(), 100.0);
    EXPECT_GE(k.module->m_Width.GetTarget(), -1.0);
}
}  // namespace
}  // namespace vibrato_test
