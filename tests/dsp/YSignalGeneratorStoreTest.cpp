// The generator's stored form: defaults, round trips through XML for both modes, the custom
// sample as FLAC (checked with the flac tool), older layouts, and hostile trees.
#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YVariant.h"
#include "dsp/generator/YSignalGenerator.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "support/Oracle.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace signal_generator_store_test
{

namespace
{
constexpr int32_t N = YSignalGenerator::kTableSize;

YString S(const char* text) { return YString::FromCString(text); }
YHashedKey K(const char* text) { return YHashedKey::FromText(S(text)); }

std::string Xml(const YDataTreeNode& node)
{
    YMemoryStream out;
    node.SaveXML(out, false, false);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

void Save(YSignalGenerator& g, YDataTreeNode& node) { g.Store(YStoreContext{YStoreContext::kStore, &node}); }
void Load(YSignalGenerator& g, YDataTreeNode& node) { g.Store(YStoreContext{0, &node}); }

void SetAttribute(YDataTreeNode& node, const char* key, const YVariant& v) { node.SetAttribute(K(key), v); }
template <class T>
YVariant Value(T v)
{
    YVariant out;
    if constexpr (std::is_same_v<T, double>)
        out.SetDouble(v);
    else if constexpr (std::is_same_v<T, const char*>)
        out.SetText(S(v));
    else
        out.SetInt(int32_t(v));
    return out;
}

TEST(SignalGeneratorStore, DefaultsWriteOnlyTheStepPresetMarker)
{
    YSignalGenerator g;
    YDataTreeNode node(S("Shape"));
    Save(g, node);
    EXPECT_EQ(node.m_SubItems.m_Count, 0);
    ASSERT_EQ(node.m_Attributes.m_Count, 1);
    ASSERT_TRUE(node.HasAttribute(K("STEPPRESET")));
    EXPECT_EQ(node.GetCachedAttribute().AsInt(), 0);
}

// Store, XML text (well-formed by xmllint), load into a new generator, store again: the same text.
void ExpectRoundTrip(YSignalGenerator& g)
{
    YDataTreeNode first(S("Shape"));
    Save(g, first);
    const std::string xml = Xml(first);
    const OracleResult lint = RunOracle("xmllint --noout -", xml);
    EXPECT_EQ(lint.status, 0) << xml;

    YMemoryStream in;
    in.Write(xml.data(), int64_t(xml.size()));
    in.Seek(0, 0);
    YDataTreeNode parsed;
    parsed.LoadXML(in);
    YSignalGenerator copy;
    Load(copy, parsed);
    YDataTreeNode second(S("Shape"));
    Save(copy, second);
    EXPECT_EQ(Xml(second), xml);
    for (int32_t i = 0; i < N; i += 97)
        ASSERT_NEAR(copy.GetTable()[i], g.GetTable()[i], 1e-6) << i;
}

TEST(SignalGeneratorStore, NormalGeneratorSurvivesXml)
{
    YSignalGenerator g;
    YSignalGenerator::Settings& s = g.PendingSettings;
    s.value = 7.25;
    s.Smoothness = 0.1;
    s.EnvelopeDepth = 0.3;
    s.StepDepth = 0.4;
    g.StepItemCount = 5;
    s.Item[1] = 0.5;
    g.Types[2] = 17;
    g.StepBaseLowest = false;
    s.Phase = 0.125;
    s.Halve = -0.3;
    s.Harmonic[3] = 0.3;
    s.HarmonicPhase[3] = 0.2;
    s.PostEnable = true;
    s.PostScale = 1.5;
    g.Fundamental = 0.8;
    g.TransformEnable = true;
    g.Transform.AppendPoint(0.5, 0.25);
    g.Transform.Update();
    g.Envelope.GetPoint(1).m_Y = 0.5;
    g.Envelope.Update();
    g.Invert = true;
    YSampleBuffer sample;
    sample.Setup(1, 48000.0, 1000, true);
    for (int32_t i = 0; i < 1000; ++i)
        sample.GetChannel(0)[i] = float(std::sin(i * 0.05));
    g.SetCustomSample(sample);
    s.CustomSampleDepth = 0.25;
    g.CommitSettings();
    g.Update();
    ExpectRoundTrip(g);
}

TEST(SignalGeneratorStore, HarmonicsGeneratorSurvivesXml)
{
    YSignalGenerator g;
    g.Mode = YSignalGenerator::kHarmonics;
    g.Count = 40;
    for (int32_t k = 0; k < 40; ++k)
    {
        g.PendingHarmonics.Magnitudes[k] = 1.0f / float(k + 1);
        g.PendingHarmonics.Phases[k] = float(k) / 40.0f;
    }
    g.PendingHarmonics.PostProcess.Clean = 0.2;
    g.SampleAveraging = 2.5;
    g.DetectionMode = YSignalGenerator::kQuick;
    g.SampleFilePath = S("/samples/a b.wav");
    g.SampleAvailable = true;
    g.SampleMagnitudes[0] = 0.75f;
    g.CommitSettings();
    g.Update();
    YDataTreeNode node(S("Shape"));
    Save(g, node);
    ASSERT_TRUE(node.HasSubItem(S("Harmonics")));
    EXPECT_FALSE(node.HasAttribute(K("value")));
    EXPECT_FALSE(node.HasSubItem(S("Step")));
    ExpectRoundTrip(g);
}

// The FLAC bytes of the custom sample decode (with the flac tool) to the samples within 24-bit
// quantisation.
TEST(SignalGeneratorStore, CustomSampleIsAFlacStream)
{
    YSignalGenerator g;
    YSampleBuffer sample;
    sample.Setup(1, 48000.0, N, true);
    for (int32_t i = 0; i < N; ++i)
        sample.GetChannel(0)[i] = float(0.9 * std::sin(2 * M_PI * 3 * i / N));
    g.SetCustomSample(sample);
    YDataTreeNode node(S("Shape"));
    Save(g, node);
    ASSERT_TRUE(node.HasSubItem(S("CustomSample")));
    YDataTreeNode& stored = *node.GetCachedSubItem();
    ASSERT_TRUE(stored.HasAttribute(K("flac")));
    ASSERT_TRUE(stored.HasAttribute(K("Depth")));  // written even at 0
    YMemoryStream bytes;
    stored.WriteValueTo(bytes, true);
    const std::string flac(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
    const std::string path = TempPath("custom_sample") + ".flac";
    WriteFileBytes(path, flac);
    const OracleResult decoded = RunOracle("flac -d -s -c --force-raw-format --endian=little --sign=signed '" + path + "'");
    std::remove(path.c_str());
    ASSERT_EQ(decoded.status, 0);
    ASSERT_EQ(decoded.out.size(), size_t(N) * 3);
    for (int32_t i = 0; i < N; ++i)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(decoded.out.data()) + 3 * i;
        int32_t v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16);
        if (v & 0x800000)
            v -= 1 << 24;
        ASSERT_NEAR(double(v) / 8388605.0, g.CustomSample[i], 1.5 / 8388605.0) << i;
    }
    // And back: the generator reads its own stream to the same quantised samples.
    YSignalGenerator copy;
    Load(copy, node);
    EXPECT_TRUE(copy.CustomSampleAvailable);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(copy.CustomSample[i], g.CustomSample[i], 2.0 / 8388605.0) << i;
}

YDataTreeNode* CustomSampleNode(YDataTreeNode& node, const YSampleBuffer& buffer)
{
    YMemoryStream stream;
    buffer.WriteFlac(stream);
    YDataTreeNode* sample = node.GetOrAddSubItem(S("CustomSample"));
    sample->SetValueData(stream.GetData(), stream.GetSize(), false);
    YVariant on;
    on.SetBool(true);
    sample->SetAttribute(K("flac"), on);
    return sample;
}

TEST(SignalGeneratorStore, ShortFlacSilencesTheCustomSample)
{
    YSampleBuffer shortSample;
    shortSample.Setup(1, 48000.0, 4096, true);
    for (int32_t i = 0; i < 4096; ++i)
        shortSample.GetChannel(0)[i] = 0.5f;
    YDataTreeNode node(S("Shape"));
    CustomSampleNode(node, shortSample);
    YSignalGenerator g;
    std::fill(std::begin(g.CustomSample), std::end(g.CustomSample), 0.3f);
    Load(g, node);
    EXPECT_TRUE(g.CustomSampleAvailable);
    for (float v : g.CustomSample)
        ASSERT_EQ(v, 0.0f);
}

TEST(SignalGeneratorStore, OlderLayoutsLoad)
{
    YDataTreeNode node(S("Shape"));
    YDataTreeNode* step = node.GetOrAddSubItem(S("Step"));
    step->AddSubItem(S("Item3"))->SetAttribute(K("value"), Value("0.25"));
    step->AddSubItem(S("Types2"))->SetAttribute(K("value"), Value("5"));
    std::vector<float> raw(N);
    for (int32_t i = 0; i < N; ++i)
        raw[size_t(i)] = float(i) / N - 0.5f;
    node.GetOrAddSubItem(S("CustomSample"))->SetValueData(raw.data(), int64_t(raw.size() * sizeof(float)), false);
    YSignalGenerator g;
    Load(g, node);
    EXPECT_EQ(g.PendingSettings.Item[3], 0.25);
    EXPECT_EQ(g.PendingSettings.Item[2], 1.0);
    EXPECT_EQ(g.Types[2], 5);
    EXPECT_TRUE(g.CustomSampleAvailable);
    EXPECT_EQ(std::vector<float>(g.CustomSample, g.CustomSample + N), raw);

    YDataTreeNode harmonics(S("Shape"));
    SetAttribute(harmonics, "Mode", Value("harmonics"));  // any letter case
    YDataTreeNode* h = harmonics.GetOrAddSubItem(S("Harmonics"));
    SetAttribute(*h, "Count", Value(16));
    SetAttribute(*h, "X0", Value("1"));
    YVariant half;
    half.SetFloat(0.5f);
    SetAttribute(*h, "X1", half);
    SetAttribute(*h, "DetectionMode", Value("quick"));
    YSignalGenerator hg;
    hg.PendingHarmonics.Magnitudes[20] = 0.125f;
    Load(hg, harmonics);
    EXPECT_EQ(hg.Mode, YSignalGenerator::kHarmonics);
    EXPECT_EQ(hg.Count, 16);
    EXPECT_EQ(hg.ActiveHarmonics.Magnitudes[0], 1.0f);
    EXPECT_EQ(hg.ActiveHarmonics.Magnitudes[1], 0.5f);
    EXPECT_EQ(hg.ActiveHarmonics.Magnitudes[2], 0.0f);
    EXPECT_EQ(hg.DetectionMode, YSignalGenerator::kQuick);
}

TEST(SignalGeneratorStore, ReadingLimitsWhatIndexesTheArrays)
{
    struct Case
    {
        const char* what;
        std::function<void(YDataTreeNode&)> build;
        std::function<void(const YSignalGenerator&)> check;
    };
    auto harmonicsNode = [](YDataTreeNode& node, int32_t count) {
        SetAttribute(node, "Mode", Value("Harmonics"));
        SetAttribute(*node.GetOrAddSubItem(S("Harmonics")), "Count", Value(count));
        return node.GetOrAddSubItem(S("Harmonics"));
    };
    const Case cases[] = {
        {"Count 100000", [&](YDataTreeNode& n) { harmonicsNode(n, 100000); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.Count, 256); }},
        {"Count -3", [&](YDataTreeNode& n) { harmonicsNode(n, -3); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.Count, 1); }},
        {"truncated Magnitudes",
         [&](YDataTreeNode& n) {
             YDataTreeNode* h = harmonicsNode(n, 16);
             const float values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
             h->GetOrAddSubItem(S("Magnitudes"))->SetValueData(values, sizeof(values), true);
         },
         [](const YSignalGenerator& g) {
             EXPECT_EQ(g.ActiveHarmonics.Magnitudes[9], 10.0f);
             EXPECT_EQ(g.ActiveHarmonics.Magnitudes[10], 0.0f);
             EXPECT_EQ(g.ActiveHarmonics.Magnitudes[15], 0.0f);
         }},
        {"StepItemCount 0", [](YDataTreeNode& n) { SetAttribute(*n.GetOrAddSubItem(S("Step")), "StepItemCount", Value(0)); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.StepItemCount, 1); }},
        {"StepItemCount 1000",
         [](YDataTreeNode& n) {
             YDataTreeNode* step = n.GetOrAddSubItem(S("Step"));
             SetAttribute(*step, "StepItemCount", Value(1000));
             SetAttribute(*step, "Item40", Value(0.5));
         },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.StepItemCount, 32); }},
        {"step type 99",
         [](YDataTreeNode& n) {
             YDataTreeNode* step = n.GetOrAddSubItem(S("Step"));
             SetAttribute(*step, "StepDepth", Value(1.0));
             SetAttribute(*step, "Types0", Value(99));
             SetAttribute(*step, "Types1", Value(-4));
         },
         [](const YSignalGenerator& g) {
             EXPECT_EQ(g.Types[0], 36);
             EXPECT_EQ(g.Types[1], 0);
         }},
        {"Halve 7", [](YDataTreeNode& n) { SetAttribute(*n.GetOrAddSubItem(S("Operations")), "Halve", Value(7.0)); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.ActiveSettings.Halve, 1.0); }},
        {"Smoothness 1.7", [](YDataTreeNode& n) { SetAttribute(n, "Smoothness", Value(1.7)); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.ActiveSettings.Smoothness, 1.0); }},
        {"value NaN, Skew infinite",
         [](YDataTreeNode& n) {
             SetAttribute(n, "value", Value(std::nan("")));
             SetAttribute(*n.GetOrAddSubItem(S("Operations")), "Skew", Value(HUGE_VAL));
         },
         [](const YSignalGenerator& g) {
             EXPECT_EQ(g.ActiveSettings.value, 5.0);
             EXPECT_EQ(g.ActiveSettings.Skew, 0.0);
         }},
        {"Mode Sine", [](YDataTreeNode& n) { SetAttribute(n, "Mode", Value("Sine")); },
         [](const YSignalGenerator& g) { EXPECT_EQ(g.Mode, YSignalGenerator::kNormal); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YDataTreeNode node(S("Shape"));
        c.build(node);
        YSignalGenerator g;
        Load(g, node);
        c.check(g);
        // The loaded generator renders and stores without leaving its arrays.
        g.Update();
        YDataTreeNode again(S("Shape"));
        Save(g, again);
    }
}

TEST(SignalGeneratorStore, CorruptFlacIsRefused)
{
    YDataTreeNode node(S("Shape"));
    YDataTreeNode* sample = node.GetOrAddSubItem(S("CustomSample"));
    const char garbage[] = "fLaC\x00\x00\x00\x22 this is not a stream info block at all";
    sample->SetValueData(garbage, sizeof(garbage), false);
    YVariant on;
    on.SetBool(true);
    sample->SetAttribute(K("flac"), on);
    YSignalGenerator g;
    EXPECT_THROW(Load(g, node), YException);
    g.Update();  // still a working generator

    // An older raw value that is too short is the data tree's format error.
    YDataTreeNode raw(S("Shape"));
    raw.GetOrAddSubItem(S("CustomSample"))->SetValueData(garbage, sizeof(garbage), false);
    try
    {
        Load(g, raw);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Value doesn't have correct format.");
    }
}
}  // namespace

namespace
{
class FakePresetStore : public YGeneratorPresetStore
{
public:
    bool CreatePreset(YDataTreeNode& preset) override
    {
        if (!accept)
            return false;
        YVariant name;
        name.SetText(S("Preset 1"));
        preset.SetAttribute(K("name"), name);
        return true;
    }
    void StoreCurrentPreset(const YStoreContext& context) override
    {
        ++calls;
        if (context.IsStoring())
            SetAttribute(*context.m_Node, "CurrentPresetID", Value("abc"));
    }
    bool accept = true;
    int calls = 0;
};

TEST(SignalGeneratorStore, PresetsGoThroughThePresetStore)
{
    YSignalGenerator g;
    g.PendingSettings.value = 3.0;
    g.CommitSettings();
    YDataTreeNode preset(S("Preset"));
    EXPECT_FALSE(g.StorePreset(preset));  // no preset store yet
    FakePresetStore store;
    g.SetPresetStore(&store);
    store.accept = false;
    EXPECT_FALSE(g.StorePreset(preset));
    EXPECT_EQ(preset.m_Attributes.m_Count, 0);
    store.accept = true;
    EXPECT_TRUE(g.StorePreset(preset));
    EXPECT_TRUE(preset.HasAttribute(K("CurrentPresetID")));
    EXPECT_TRUE(preset.HasAttribute(K("value")));

    YSignalGenerator other;
    other.SetPresetStore(&store);
    EXPECT_TRUE(other.ApplyPreset(preset));
    EXPECT_EQ(other.ActiveSettings.value, 3.0);
    EXPECT_EQ(store.calls, 2);
}

TEST(SignalGeneratorStore, ConvertedGeneratorKeepsItsCycle)
{
    YSignalGenerator g;
    g.PendingSettings.value = 6.0;  // "Harmonics": three sine partials
    g.CommitSettings();
    g.Update();
    const std::vector<float> before(g.GetTable(), g.GetTable() + N);
    g.ConvertToHarmonics();
    EXPECT_EQ(g.Mode, YSignalGenerator::kHarmonics);
    EXPECT_EQ(g.Count, 256);
    // Magnitudes are square roots of the normalised levels and synthesis squares them again.
    for (int32_t i = 0; i < N; i += 64)
        ASSERT_NEAR(g.GetTable()[i], before[size_t(i)], 2e-3) << i;
}
}  // namespace
}  // namespace signal_generator_store_test
