// The signal generator: its shape tables, Normal and Harmonics rendering against an independent
// numpy model, the table's guard entries and reads, and Update's allocations.
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "dsp/generator/YSignalGenerator.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"
#include "PythonOracle.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace signal_generator_test
{

namespace
{
constexpr int32_t N = YSignalGenerator::kTableSize;

// ---- shape tables ------------------------------------------------------------------------

struct ShapeEntry
{
    const char* what;
    bool step;
    int32_t shape;
    int32_t index;
    float expected;
};

TEST(GeneratorShapes, EdgeEntries)
{
    YGeneratorShapes::Initialize();
    const ShapeEntry entries[] = {
        {"Sine 0", false, 5, 0, 0.0f},
        {"Sine 2048", false, 5, 2048, 1.0f},
        {"Sine 4096", false, 5, 4096, 0.0f},
        {"Sine 6144", false, 5, 6144, -1.0f},
        {"Sine 1", false, 5, 1, float(std::sin(M_PI / 4096))},
        {"Triangle 1024", false, 1, 1024, 0.5f},
        {"Triangle 2048", false, 1, 2048, 1.0f},
        {"Triangle 3072", false, 1, 3072, 0.5f},
        {"Rectangle 0", false, 11, 0, 0.0f},
        {"Rectangle 15", false, 11, 15, 1.0f},
        {"Rectangle 4095", false, 11, 4095, 0.0f},
        {"Rectangle 4096", false, 11, 4096, 0.0f},
        {"Rectangle 4111", false, 11, 4111, -1.0f},
        {"Rect-saw 0", false, 12, 0, 1.0f},
        {"Rect-saw 4096", false, 12, 4096, 0.0f},
        {"Rect-saw 8191", false, 12, 8191, -1.0f},
        {"Noise 0", false, 14, 0, float(2.0 * 38 / 32767 - 1.0)},
        {"Step left 511", true, 15, 511, 0.0f},
        {"Step left 512", true, 15, 512, 1.0f},
        {"Step right 511", true, 16, 511, 1.0f},
        {"Step left smooth 0", true, 13, 0, 1.0f / 256},
    };
    for (const ShapeEntry& e : entries)
    {
        const float* table = e.step ? YGeneratorShapes::StepShape(e.shape) : YGeneratorShapes::CycleShape(e.shape);
        EXPECT_NEAR(table[e.index], e.expected, 1e-6f) << e.what;
    }
    EXPECT_EQ(YGeneratorShapes::HardRectangle()[4095], 1.0f);
    EXPECT_EQ(YGeneratorShapes::HardRectangle()[4096], -1.0f);
}

TEST(GeneratorShapes, SecondInitializationChangesNothing)
{
    YGeneratorShapes::Initialize();
    const float* sine = YGeneratorShapes::CycleShape(5);
    const std::vector<float> before(sine, sine + N);
    YSignalGenerator generator;
    YGeneratorShapes::Initialize();
    EXPECT_EQ(YGeneratorShapes::CycleShape(5), sine);
    EXPECT_EQ(std::vector<float>(sine, sine + N), before);
}

TEST(GeneratorShapes, ShapeText)
{
    const std::pair<double, const char*> cases[] = {
        {15.0, "Mess"},        {20.0, "Mess"},     {0.004, "Exponential"},          {14.5, "50% Noise, 50% Mess"},
        {0.995, "Triangle"},   {5.0, "Sine"},      {5.25, "75% Sine, 25% Harmonics"}, {-3.0, "Exponential"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Utf8(YSignalGenerator::GetShapeText(value)), text) << value;
}

// ---- the table ---------------------------------------------------------------------------

TEST(SignalGenerator, NewGeneratorHoldsTheSineWithWrappingGuards)
{
    YSignalGenerator g;
    const float* sine = YGeneratorShapes::CycleShape(5);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_EQ(g.GetTable()[i], sine[i]) << i;
    EXPECT_EQ(g.TableAt(-1), g.TableAt(N - 1));
    EXPECT_EQ(g.TableAt(N), g.TableAt(0));
    EXPECT_EQ(g.TableAt(N + 1), g.TableAt(1));
    EXPECT_DOUBLE_EQ(g.ValueAt(1.0), g.TableAt(0));
    EXPECT_DOUBLE_EQ(g.ValueAt(0.5), g.TableAt(4096));
    EXPECT_NEAR(g.ValueAt(0.25), 1.0, 1e-6);
    EXPECT_NEAR(g.ValueAt(-0.75), 1.0, 1e-6);  // a negative position reads its cycle, not before the table
}

TEST(SignalGenerator, GuardsRepeatTheEndsWithoutInterpolate10)
{
    YSignalGenerator g;
    g.Interpolate10 = false;
    g.PendingSettings.value = 12.0;  // Rect-saw: its ends differ
    g.CommitSettings();
    g.Update();
    EXPECT_EQ(g.TableAt(-1), g.TableAt(0));
    EXPECT_EQ(g.TableAt(N), g.TableAt(N - 1));
    EXPECT_EQ(g.TableAt(N + 1), g.TableAt(N - 1));
    EXPECT_NE(g.TableAt(N), g.TableAt(0));
}

TEST(SignalGenerator, ResetWithoutUpdateKeepsTheTable)
{
    YSignalGenerator g;
    g.PendingSettings.value = 1.0;
    g.CommitSettings();
    g.Update();
    const std::vector<float> triangle(g.GetTable(), g.GetTable() + N);
    g.Reset(false);
    EXPECT_EQ(std::vector<float>(g.GetTable(), g.GetTable() + N), triangle);
    EXPECT_EQ(g.ActiveSettings.value, 5.0);
    g.Update();
    EXPECT_EQ(g.GetTable()[2048], 1.0f);
    EXPECT_EQ(g.GetTable()[1024], YGeneratorShapes::CycleShape(5)[1024]);
}

TEST(SignalGenerator, IntegrateIsIdempotentAndClosesTheCycle)
{
    YSignalGenerator g;
    g.PendingSettings.value = 12.0;  // Rect-saw: its running sum does not return to its start
    g.CommitSettings();
    g.Update();
    g.Integrate(true);
    const std::vector<float> once(g.GetTable(), g.GetTable() + N);
    EXPECT_EQ(once[N - 1], once[0]);
    g.Integrate(true);
    EXPECT_EQ(std::vector<float>(g.GetTable(), g.GetTable() + N), once);
    EXPECT_TRUE(g.IsIntegrated());
    g.Update();
    EXPECT_FALSE(g.IsIntegrated());
}

TEST(SignalGenerator, NormalizeTableOfAConstantGivesZero)
{
    YSignalGenerator g;
    g.PendingSettings.StepDepth = 1.0;
    for (double& item : g.PendingSettings.Item)
        item = 0.3;
    g.Normalize = false;
    g.CommitSettings();
    g.Update();
    EXPECT_FLOAT_EQ(g.GetTable()[100], 0.3f);
    g.NormalizeTable();
    for (int32_t i = -1; i < N + 2; ++i)
        ASSERT_EQ(g.TableAt(i), 0.0f) << i;
}

TEST(SignalGenerator, PreviewLeavesTableAndFlags)
{
    YSignalGenerator g;
    g.PendingSettings.value = 1.0;
    std::vector<float> preview(N);
    g.RenderPreview(preview.data());
    EXPECT_EQ(preview[1024], 0.5f);
    EXPECT_EQ(g.GetTable()[1024], YGeneratorShapes::CycleShape(5)[1024]);
    EXPECT_FALSE(g.Changed.load());
}

TEST(SignalGenerator, RenderWritesTheRecordBack)
{
    YSignalGenerator g;
    g.PendingSettings.value = 20.0;
    g.PendingSettings.CustomSampleDepth = 0.7;
    g.CommitSettings();
    g.Update();
    EXPECT_EQ(g.ActiveSettings.value, 15.0);
    EXPECT_EQ(g.ActiveSettings.CustomSampleDepth, 0.0);
    EXPECT_EQ(g.GetMorphFraction(), 1.0);
    const float* mess = YGeneratorShapes::CycleShape(15);
    float peak = 0.0f;
    for (int32_t i = 0; i < N; ++i)
        peak = std::max(peak, std::fabs(mess[i]));
    EXPECT_FLOAT_EQ(g.GetTable()[77], mess[77] / std::max(peak, 0.1f));
}

TEST(SignalGenerator, LowFrequencyModeRendersTheHardRectangle)
{
    YSignalGenerator g;
    g.LowFrequencyMode = true;
    g.PendingSettings.value = 11.0;
    g.CommitSettings();
    g.Update();
    EXPECT_EQ(g.GetTable()[0], 1.0f);
    EXPECT_EQ(g.GetTable()[4095], 1.0f);
    EXPECT_EQ(g.GetTable()[4096], -1.0f);
}

TEST(SignalGenerator, FullCustomSampleReplacesEverything)
{
    YSignalGenerator g;
    YSampleBuffer sample;
    sample.Setup(1, 48000.0, N, true);
    for (int32_t i = 0; i < N; ++i)
        sample.GetChannel(0)[i] = 0.5f * float(i) / N;
    g.SetCustomSample(sample);
    EXPECT_NEAR(*std::max_element(g.CustomSample, g.CustomSample + N), 0.5f, 1e-3);  // a quiet sample keeps its level
    g.PendingSettings.CustomSampleDepth = 1.0;
    g.PendingSettings.StepDepth = 0.5;
    g.CommitSettings();
    g.Update();
    const float peak = *std::max_element(g.CustomSample, g.CustomSample + N);
    for (int32_t i = 0; i < N; i += 512)
        EXPECT_FLOAT_EQ(g.GetTable()[i], g.CustomSample[i] / peak);
}

TEST(SignalGenerator, EmptyCustomSampleIsRefused)
{
    YSignalGenerator g;
    YSampleBuffer empty;
    try
    {
        g.SetCustomSample(empty);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "The specified sample is empty.");
    }
    EXPECT_FALSE(g.CustomSampleAvailable);
}

// ---- Normal and Harmonics mode against numpy ------------------------------------------------

// The model, written from the description of the shapes and the rendering, not from the code.
const char* kModel = R"(
import sys
import numpy as np
N = 8192
def quarter(f):
    t = np.zeros(N, np.float32)
    j = np.arange(1, 2049)
    v = f(j.astype(np.float64)).astype(np.float32)
    t[j] = v; t[4096 - j] = v; t[4096 + j] = -v; t[8192 - j] = -v
    return t.astype(np.float64)
sine = quarter(lambda j: np.sin(j * np.pi / 4096))
x = 2 * np.pi * np.arange(N) / N
harm = (0.5 * np.sin(x) + 0.3 * np.sin(2 * x) + 0.1 * np.sin(4 * x)).astype(np.float32).astype(np.float64)
def norm(a):
    return a / max(np.max(np.abs(a)), 0.1)
i = np.arange(N)
c = {}
c['morph'] = norm(0.5 * sine + 0.5 * harm)
c['steps4'] = norm(np.repeat([1.0, -1.0, 0.5, 0.0], 2048))
c['stepsHalf'] = norm(0.5 * sine + 0.5 * np.repeat(np.array([1.0, -1.0] * 4) * 0.5, 1024))
c['stepsRamp'] = norm(np.concatenate([(np.arange(4096) * 1024 // 4096) / 1023.0 * 1.5 - 1.0, np.full(4096, -0.5)]))
c['phase'] = np.roll(sine, 2048)
c['harmonic2'] = norm(sine + sine[(2 * i) % N])
c['harmonic2phase'] = norm(sine + sine[(2 * i + 2048) % N])
c['post'] = np.clip(2 * sine + 1.5, -1, 1)
w = sine + 1.5
c['wrap'] = w - 2 * np.round(w / 2)
c['envelope'] = norm(np.interp(i / N, [0, 0.25, 0.75, 1], [0, 1, -1, 0]))
c['hDefault'] = np.sin(2 * np.pi * i / N)
c['hHalf'] = np.sin(2 * np.pi * i / N)
c['hHalfRaw'] = 0.25 * np.sin(2 * np.pi * i / N)
h3 = np.sin(2 * np.pi * 3 * i / N + 2 * np.pi * 0.25)
c['h3'] = h3 / np.max(np.abs(h3))
two = np.sin(2 * np.pi * i / N) + 0.25 * np.sin(2 * np.pi * 2 * i / N + 2 * np.pi * 0.1)
c['hTwo'] = two / np.max(np.abs(two))
out = sys.stdin.read().strip()
with open(out, 'wb') as f:
    for name in sorted(c):
        f.write(name.encode() + b'\n')
        f.write(np.asarray(c[name], np.float64).tobytes())
)";

std::map<std::string, std::vector<double>> ModelCycles()
{
    const std::string path = TempPath("generator_model");
    const PythonResult r = RunPython(kModel, path);
    EXPECT_EQ(r.status, 0);
    const std::string bytes = ReadFileBytes(path);
    std::remove(path.c_str());
    std::map<std::string, std::vector<double>> cycles;
    size_t at = 0;
    while (at < bytes.size())
    {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos || end + 1 + N * sizeof(double) > bytes.size())
            break;
        std::vector<double> v(N);
        std::memcpy(v.data(), bytes.data() + end + 1, N * sizeof(double));
        cycles[bytes.substr(at, end - at)] = std::move(v);
        at = end + 1 + N * sizeof(double);
    }
    return cycles;
}

struct RenderCase
{
    const char* name;
    std::function<void(YSignalGenerator&)> setup;
};

void Harmonic(YSignalGenerator& g, int32_t number, float magnitude, float phase)
{
    g.Mode = YSignalGenerator::kHarmonics;
    g.PendingHarmonics.Magnitudes[number - 1] = magnitude;
    g.PendingHarmonics.Phases[number - 1] = phase;
}

TEST(SignalGenerator, RendersLikeTheModel)
{
    const std::map<std::string, std::vector<double>> model = ModelCycles();
    ASSERT_EQ(model.size(), 15u);
    const RenderCase cases[] = {
        {"morph", [](YSignalGenerator& g) { g.PendingSettings.value = 5.5; }},
        {"steps4",
         [](YSignalGenerator& g) {
             g.StepItemCount = 4;
             g.PendingSettings.StepDepth = 1.0;
             const double items[4] = {1.0, -1.0, 0.5, 0.0};
             std::copy(items, items + 4, g.PendingSettings.Item);
         }},
        {"stepsHalf", [](YSignalGenerator& g) { g.PendingSettings.StepDepth = 0.5; }},
        // A "Linear up" step from -1 to 0.5 and a flat one; the rest of the cycle unused.
        {"stepsRamp",
         [](YSignalGenerator& g) {
             g.StepItemCount = 2;
             g.Types[0] = 1;
             g.PendingSettings.StepDepth = 1.0;
             g.PendingSettings.Item[0] = 0.5;
             g.PendingSettings.Item[1] = -0.5;
         }},
        {"phase", [](YSignalGenerator& g) { g.PendingSettings.Phase = 0.25; }},
        {"harmonic2", [](YSignalGenerator& g) { g.PendingSettings.Harmonic[0] = 1.0; }},
        {"harmonic2phase",
         [](YSignalGenerator& g) {
             g.PendingSettings.Harmonic[0] = 1.0;
             g.PendingSettings.HarmonicPhase[0] = -0.75;
         }},
        {"post",
         [](YSignalGenerator& g) {
             g.PendingSettings.PostEnable = true;
             g.PendingSettings.PostScale = 2.0;
             g.PendingSettings.PostAdd = 0.5;
         }},
        {"wrap",
         [](YSignalGenerator& g) {
             g.PendingSettings.PostEnable = true;
             g.PendingSettings.PostWrap = true;
             g.PendingSettings.PostAdd = 0.75;
         }},
        {"envelope", [](YSignalGenerator& g) { g.PendingSettings.EnvelopeDepth = 1.0; }},
        {"hDefault", [](YSignalGenerator& g) { g.Mode = YSignalGenerator::kHarmonics; }},
        {"hHalf", [](YSignalGenerator& g) { Harmonic(g, 1, 0.5f, 0.0f); }},
        {"hHalfRaw",
         [](YSignalGenerator& g) {
             Harmonic(g, 1, 0.5f, 0.0f);
             g.Normalize = false;
         }},
        {"h3",
         [](YSignalGenerator& g) {
             Harmonic(g, 1, 0.0f, 0.0f);
             Harmonic(g, 3, 1.0f, 0.25f);
         }},
        {"hTwo", [](YSignalGenerator& g) { Harmonic(g, 2, 0.5f, 0.1f); }},
    };
    for (const RenderCase& c : cases)
    {
        YSignalGenerator g;
        c.setup(g);
        g.CommitSettings();
        g.Update();
        const std::vector<double>& expected = model.at(c.name);
        double peak = 0.0, worst = 0.0;
        int32_t at = 0;
        for (int32_t i = 0; i < N; ++i)
        {
            peak = std::max(peak, std::fabs(expected[size_t(i)]));
            const double e = std::fabs(g.GetTable()[i] - expected[size_t(i)]);
            if (e > worst)
                worst = e, at = i;
        }
        EXPECT_LE(worst, 1e-5 * peak) << c.name << " at " << at << ": " << g.GetTable()[at] << " vs "
                                      << expected[size_t(at)];
    }
}

TEST(SignalGenerator, StepSequenceAtDepthOneHoldsTheStepValues)
{
    YSignalGenerator g;
    g.StepItemCount = 4;
    g.PendingSettings.StepDepth = 1.0;
    const double items[4] = {1.0, -1.0, 0.5, 0.0};
    std::copy(items, items + 4, g.PendingSettings.Item);
    g.CommitSettings();
    g.Update();
    for (int32_t i = 0; i < N; ++i)
        ASSERT_EQ(g.GetTable()[i], float(items[i / 2048])) << i;
}

TEST(SignalGenerator, GenerateHarmonicsRepeatsPerSeed)
{
    YSignalGenerator g;
    g.Seed = 12345;
    YSignalGenerator::HarmonicsSettings a = g.PendingHarmonics, b = g.PendingHarmonics;
    g.GenerateHarmonics(a);
    g.GenerateHarmonics(b);
    EXPECT_EQ(0, std::memcmp(a.Magnitudes, b.Magnitudes, sizeof(a.Magnitudes)));
    EXPECT_EQ(0, std::memcmp(a.Phases, b.Phases, sizeof(a.Phases)));
    EXPECT_FLOAT_EQ(*std::max_element(a.Magnitudes, a.Magnitudes + 256), 1.0f);
    YSignalGenerator::HarmonicsSettings c = g.PendingHarmonics;
    g.Seed = 54321;
    g.GenerateHarmonics(c);
    EXPECT_NE(0, std::memcmp(a.Magnitudes, c.Magnitudes, sizeof(a.Magnitudes)));
}

TEST(SignalGenerator, HarmonicityFavoursConsonantHarmonics)
{
    // Full presence, flat slope: every magnitude is the consonance curve times a uniform draw;
    // with Harmonicity 1 harmonic 3 (an octave and a fifth, 2 cents off) gets 0.3246 of it.
    YSignalGenerator g;
    g.Seed = 7;
    YSignalGenerator::HarmonicsSettings flat = g.PendingHarmonics, tuned = g.PendingHarmonics;
    flat.Fullness = tuned.Fullness = 1.0;
    flat.Slope = tuned.Slope = 0.0;
    flat.Harmonicity = 0.0;
    tuned.Harmonicity = 1.0;
    g.GenerateHarmonics(flat);
    g.GenerateHarmonics(tuned);
    // Both drew the same numbers; the peak normalisation differs, so compare ratios.
    const double ratioOctave = tuned.Magnitudes[3] / flat.Magnitudes[3];  // harmonic 4: consonance 1
    EXPECT_NEAR(tuned.Magnitudes[2] / flat.Magnitudes[2] / ratioOctave, 0.3246, 2e-3);
}

TEST(SignalGenerator, AnalyzeHarmonicsOfTheSine)
{
    for (bool normalize : {true, false})
    {
        YSignalGenerator g;
        g.Normalize = normalize;
        std::vector<float> magnitudes(256), phases(256);
        const std::vector<float> sine(g.GetTable(), g.GetTable() + N);
        g.AnalyzeHarmonics(sine.data(), magnitudes.data(), phases.data());
        EXPECT_NEAR(magnitudes[0], 1.0f, 1e-4) << normalize;
        // The sine's phase lands at a whole cycle, give or take the transform's last bits.
        EXPECT_NEAR(std::remainder(phases[0], 1.0f), 0.0f, 1e-6f);
        for (int32_t k = 1; k < 256; ++k)
            ASSERT_LT(magnitudes[k], 0.02f) << k;
        EXPECT_EQ(g.Mode, YSignalGenerator::kHarmonics);
        EXPECT_EQ(g.Count, 256);
    }
}

TEST(SignalGenerator, RandomizeWithSmallAmountMovesLittle)
{
    YSignalGenerator g;
    const YSignalGenerator::HarmonicsSettings before = g.PendingHarmonics;
    const int64_t seed = g.Seed;
    g.RandomizeHarmonics(0.1);
    EXPECT_LE(std::fabs(g.PendingHarmonics.Harmonicity - before.Harmonicity), 0.1 + 1e-12);
    EXPECT_LE(std::fabs(g.PendingHarmonics.Slope - before.Slope), 0.1 + 1e-12);
    EXPECT_LE(std::fabs(g.PendingHarmonics.FundamentalMinimum - before.FundamentalMinimum), 0.1 + 1e-12);
    EXPECT_GE(g.PendingHarmonics.SampleRatio, 0.0);
    EXPECT_LE(g.PendingHarmonics.SampleRatio, 1.0);
    EXPECT_EQ(g.Seed, seed);
}

// ---- real time ---------------------------------------------------------------------------

TEST(SignalGenerator, UpdateAfterAShapeChangeAllocatesNothing)
{
    YSignalGenerator g;
    g.PendingSettings.EnvelopeDepth = 0.5;
    g.PendingSettings.StepDepth = 0.3;
    g.PendingSettings.Smoothness = 0.5;
    g.TransformEnable = true;
    g.AmplitudeTransformEnable = true;
    g.KeepSpectrum = true;
    g.CommitSettings();
    g.Update();  // warms the scratch pool and the FFT work buffers
    const double shapes[] = {0.0, 3.3, 7.5, 11.0, 14.9};
    const double smoothness[] = {0.05, 0.2, 1.0, 0.01, 0.7};
    for (int i = 0; i < 5; ++i)
    {
        // What an owner's parameters do on the audio thread: drive the active words.
        g.ActiveSettings.value = shapes[i];
        g.ActiveSettings.Smoothness = smoothness[i];
        g.ActiveSettings.Phase = 0.1 * i;
        g.ActiveSettings.Harmonic[2] = 0.2 * i;
        AllocationCounter counter;
        g.Update();
        EXPECT_EQ(counter.Count(), 0) << i;
    }
    g.Mode = YSignalGenerator::kHarmonics;
    g.Update();
    g.ActiveHarmonics.Magnitudes[5] = 0.7f;
    AllocationCounter counter;
    g.Update();
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace

namespace
{
struct EventCounter : YEventListener
{
    void On(const YEventArgs& args)
    {
        ++calls;
        sender = args.m_Sender;
    }
    int calls = 0;
    void* sender = nullptr;
};

// The settings-changed event is queued once while a call is pending; the updated event once
// per Update. Both run later, from the queue.
TEST(SignalGenerator, EventsAreQueuedForLater)
{
    YSignalGenerator g;
    YEventQueue queue;
    g.SetEventQueue(&queue);
    EventCounter changed, updated;
    g.OnSettingsChanged().Connect(&changed, &EventCounter::On);
    g.OnUpdated().Connect(&updated, &EventCounter::On);
    g.ClearCustomSample();
    g.OnPresetsChanged();
    EXPECT_TRUE(g.Changed.load());
    EXPECT_TRUE(g.HarmonicsDirty.load());
    g.Update();
    g.Update();
    EXPECT_FALSE(g.HarmonicsDirty.load());
    EXPECT_EQ(changed.calls, 0);
    queue.ExecutePending();
    EXPECT_EQ(changed.calls, 1);
    EXPECT_EQ(changed.sender, &g);
    EXPECT_EQ(updated.calls, 2);
}
}  // namespace

TEST(SignalGenerator, AssignGivesTheSameTableWithoutARender)
{
    YSignalGenerator source;
    source.PendingSettings.value = 7.3;
    source.PendingSettings.Phase = 0.2;
    source.PendingSettings.Item[3] = 0.6;
    source.Types[3] = 5;
    source.Envelope.GetPoint(1).m_Y = 0.4;
    source.CommitSettings();
    source.Update();
    source.PendingSettings.Skew = 0.5;  // pending only: not rendered yet

    YSignalGenerator destination;
    destination.Assign(source);
    for (int32_t i = -1; i <= N + 1; ++i) ASSERT_EQ(destination.TableAt(i), source.TableAt(i)) << i;
    // The table is the destination's own storage, not the source's.
    EXPECT_NE(destination.GetTable(), source.GetTable());
    EXPECT_EQ(destination.PendingSettings.Skew, 0.5);
    EXPECT_EQ(destination.ActiveSettings.value, source.ActiveSettings.value);
    EXPECT_EQ(destination.Types[3], 5);
    EXPECT_EQ(destination.Envelope.GetPoint(1).m_Y, 0.4);
    EXPECT_EQ(destination.GetMorphFraction(), source.GetMorphFraction());
    // Rendering both from here gives the same table again.
    source.CommitSettings();
    source.Update();
    destination.CommitSettings();
    destination.Update();
    for (int32_t i = 0; i < N; ++i) ASSERT_EQ(destination.GetTable()[i], source.GetTable()[i]) << i;
    // Each keeps its own lock; an owner's lock is lent.
    EXPECT_NE(destination.GetLock(), source.GetLock());
    YCriticalSection owner;
    source.SetLock(&owner);
    destination.Assign(source);
    EXPECT_EQ(destination.GetLock(), &owner);
}
}  // namespace signal_generator_test
