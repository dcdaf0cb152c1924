// The dynamics module: its static curve on steady sines against numpy (oracles/dynamics.py) with
// levels measured by sox, the ratios handed to the core, look-ahead latency measured on a click,
// linked and unlinked channels, side-chain ducking, the settled test, and its stored keys.
#include "ModuleTestSupport.h"
#include "modules/YDynamics.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/TreeText.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

namespace YDynamicsTest
{
using namespace module_test;

Rig<YDynamics> MakeRig(int32_t channels = 2)
{
    return Rig<YDynamics>(std::make_unique<YDynamics>(Descriptor()), channels, 48000.0, 2);
}

// Processor 1 as a compressor: threshold in dB, ratio, knee; the shape mode ("Squared" by
// default).
void Compressor(YDynamics& m, double thresholdDb, double ratio, double knee = 0.25, int32_t mode = 1)
{
    m.m_ShapeMode.Value().Set(mode);
    m.m_ShapeMode.NotifyChanged();
    m.m_Processor[0].group.Set(true);
    m.m_Processor[0].group.NotifyChanged();
    SetValue(m.m_Processor[0].threshold, std::sqrt(std::pow(10.0, thresholdDb / 20.0)));
    SetValue(m.m_Processor[0].ratio, ratio);
    SetValue(m.m_Processor[0].knee, knee);
}

double SineRmsDb(double amplitude) { return Db(amplitude / std::sqrt(2.0)); }

TEST(YDynamics, HandsTheCoreItsRatios)
{
    EXPECT_EQ(YDynamics::HandedRatio(20.0), 1.7e308);
    EXPECT_DOUBLE_EQ(YDynamics::HandedRatio(0.0), 0.5);
    EXPECT_DOUBLE_EQ(YDynamics::HandedRatio(-1.0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(YDynamics::HandedRatio(4.0), 4.0);
    EXPECT_DOUBLE_EQ(YDynamics::HandedRatio(1.0), 1.0);
}

// Processor 1 at threshold -20 dB, ratio 4, knee 0.25, in each of the three domains the
// breakpoints are joined in; the levels lie outside the knee's rounded corner.
TEST(YDynamics, ASteadySineComesOutOnTheStaticCurve)
{
    const double levels[] = {-40.0, -30.0, -12.0, -6.0, -3.0};  // RMS
    std::string lines;
    for (int32_t mode = 0; mode < 3; ++mode)
        for (double l : levels) lines += std::to_string(mode) + " -20 4 " + std::to_string(l) + "\n";
    const auto expected = Oracle("dynamics.py", lines);
    ASSERT_EQ(expected.size(), 3 * std::size(levels)) << "python3 did not answer";
    size_t row = 0;
    for (int32_t mode = 0; mode < 3; ++mode)
        for (double level : levels)
        {
            auto rig = MakeRig(1);
            Compressor(rig.module, -20.0, 4.0, 0.25, mode);
            const double amplitude = std::pow(10.0, level / 20.0) * std::sqrt(2.0);
            const Signals out = rig.Run({Sine(96000, 1000.0, amplitude)}, {Sine(96000, 1000.0, amplitude)});
            const Signal settled(out[0].begin() + 48000, out[0].end());
            const double measured = SoxRmsDb(settled);
            ASSERT_FALSE(std::isnan(measured)) << "sox did not answer";
            EXPECT_NEAR(measured, expected[row++][0], 0.1) << "mode " << mode << ", input " << level << " dB RMS";
        }
}

// With its knee the curve rounds the corner at the threshold and meets the straight segments
// away from it.
TEST(YDynamics, TheKneeSmoothsTheCorner)
{
    auto measure = [](double knee, double level) {
        auto rig = MakeRig(1);
        Compressor(rig.module, -20.0, 4.0, knee, 2);
        const double amplitude = std::pow(10.0, level / 20.0) * std::sqrt(2.0);
        const Signals out = rig.Run({Sine(96000, 1000.0, amplitude)}, {});
        return Db(Rms(out[0], 48000));
    };
    EXPECT_LT(measure(0.25, -20.0), measure(0.0, -20.0) - 0.3);
    for (double level : {-40.0, -26.0, -14.0, -3.0}) EXPECT_NEAR(measure(0.25, level), measure(0.0, level), 0.05) << level;
}

// Processor 1 at its defaults (ratio 1 : 1, knee 0.25) leaves the level as it was: the knee
// rounds a corner, it does not bend a straight shape.
TEST(YDynamics, AOneToOneProcessorWithAKneeIsTheIdentity)
{
    for (double level : {-30.0, -12.0, -3.0})
    {
        auto rig = MakeRig(1);
        Compressor(rig.module, -12.04, 1.0, 0.25, 1);
        const double amplitude = std::pow(10.0, level / 20.0) * std::sqrt(2.0);
        const Signals out = rig.Run({Sine(48000, 1000.0, amplitude)}, {});
        EXPECT_NEAR(Db(Rms(out[0], 24000)), level, 0.01) << level;
    }
}

TEST(YDynamics, LookAheadIsTheReportedAndTheMeasuredLatency)
{
    auto rig = MakeRig(1);
    YDynamics& m = rig.module;
    Compressor(m, -12.0, 1.0);  // identity shape, engine running
    SetValue(m.m_LookAhead, 0.005);
    Signal click(4096);
    click[100] = 0.5f;
    const Signals out = rig.Run({click}, {click});
    EXPECT_EQ(m.GetLatency(), 240);
    size_t peak = 0;
    for (size_t i = 0; i < out[0].size(); ++i)
        if (std::fabs(out[0][i]) > std::fabs(out[0][peak])) peak = i;
    EXPECT_EQ(int32_t(peak) - 100, 240);
    EXPECT_NEAR(out[0][peak], 0.5, 1e-6);

    // Nothing on: bypassed, latency 0.
    m.m_Processor[0].group.Set(false);
    m.m_Processor[0].group.NotifyChanged();
    rig.Run({click}, {click});
    EXPECT_TRUE(m.IsEngineBypassed());
    EXPECT_EQ(m.GetLatency(), 0);
}

TEST(YDynamics, LinkedChannelsShareOneGain)
{
    for (double link : {1.0, 0.0})
    {
        auto rig = MakeRig(2);
        YDynamics& m = rig.module;
        Compressor(m, -30.0, 20.0);
        SetValue(m.m_LinkChannels, link);
        const Signals in = {Sine(48000, 1000.0, 0.9), Sine(48000, 1000.0, 0.001)};
        const Signals out = rig.Run(in, in);
        const double loud = Db(Rms(out[0], 24000) / Rms(in[0], 24000)), quiet = Db(Rms(out[1], 24000) / Rms(in[1], 24000));
        EXPECT_LT(loud, -20.0) << "link " << link;
        if (link == 1.0)
            EXPECT_NEAR(quiet, loud, 0.1);
        else
            EXPECT_NEAR(quiet, 0.0, 0.1);
    }
}

TEST(YDynamics, TheSideChainDucksTheMainInput)
{
    auto rig = MakeRig(1);
    YDynamics& m = rig.module;
    Compressor(m, -30.0, 4.0, 0.0, 2);
    m.m_SideChain.Set(true);
    m.m_SideChain.NotifyChanged();
    m.m_UseSecondary.Set(true);
    m.m_UseSecondary.NotifyChanged();
    const Signal main = Sine(96000, 440.0, 0.1);
    Signal side = Sine(96000, 1000.0, 0.01);  // quiet, then loud in the second half
    for (size_t i = 48000; i < side.size(); ++i) side[i] *= 100.0f;
    const Signals out = rig.Run({main}, {side});
    const Signal first(out[0].begin() + 24000, out[0].begin() + 48000), second(out[0].begin() + 72000, out[0].end());
    const Signal mainPart(main.begin() + 24000, main.begin() + 48000);
    // Quiet side chain (-43 dB RMS): below the threshold, the main input passes.
    EXPECT_NEAR(Db(Rms(first) / Rms(mainPart)), 0.0, 0.1);
    // Loud side chain (-3 dB RMS): the static curve's reduction, 27 dB x 3/4.
    EXPECT_NEAR(Db(Rms(second) / Rms(mainPart)), -(SineRmsDb(1.0) + 30.0) * 0.75, 0.1);
}

TEST(YDynamics, SettlesOnceTheDetectorsStopMoving)
{
    auto rig = MakeRig(1);
    YDynamics& m = rig.module;
    EXPECT_TRUE(m.IsSettled());  // bypassed
    Compressor(m, -30.0, 4.0);
    SetValue(m.m_Release, 0.5);
    rig.Run({Sine(24000, 1000.0, 0.7)}, {});
    rig.Run({Signal(512)}, {});
    EXPECT_FALSE(m.IsSettled());
    for (int32_t i = 0; i < 400; ++i) m.ProcessSilence(512);
    EXPECT_TRUE(m.IsSettled());
}

// ---- stored state ------------------------------------------------------------------------------

void Save(YDynamics& m, YDataTreeNode& node)
{
    m.Store(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &node});
}

TEST(YDynamics, AFreshModuleStoresItsKeys)
{
    auto rig = MakeRig();
    YDataTreeNode node(Text("PluginSettings"));
    Save(rig.module, node);
    const YHashedKey release = YHashedKey::FromText(Text("ReleaseMode"));
    ASSERT_TRUE(node.HasAttribute(release));
    EXPECT_EQ(Utf8(node.GetAttributeString(release, YString())), "Fast");
    EXPECT_FALSE(node.HasAttribute(YHashedKey::FromText(Text("AttackMode"))));
    EXPECT_TRUE(node.HasAttribute(YHashedKey::FromText(Text("TrueHold"))));
    for (const char* child : {"graph", "Zoom", "CustomShapes"})
        EXPECT_NE(node.GetOrAddSubItem(Text(child)), nullptr) << child;
    YDataTreeNode* zoom = node.GetOrAddSubItem(Text("Zoom"));
    EXPECT_EQ(SavedXML(*zoom).find("Min"), std::string::npos) << SavedXML(*zoom);

    // The saved node reloads into the same values.
    auto other = MakeRig();
    other.module.SetReleaseMode(YLevelDetectorModes::kSlowest);
    other.module.TrueHold = false;
    other.module.StoreNested(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(other.module.GetReleaseMode(), YLevelDetectorModes::kFast);
    EXPECT_TRUE(other.module.TrueHold);
}

TEST(YDynamics, LoadsCurveKindsAndTheShapeSafely)
{
    struct Case
    {
        const char* xml;
        int32_t attack, release;
        int32_t points;
    };
    const Case cases[] = {
        {"<PluginSettings/>", YLevelDetectorModes::kFast, YLevelDetectorModes::kSlow, 2},
        {"<PluginSettings ReleaseMode=\"fastest\"/>", YLevelDetectorModes::kFast, YLevelDetectorModes::kFastest, 2},
        {"<PluginSettings AttackMode=\"nonsense\" ReleaseMode=\"\"/>", YLevelDetectorModes::kFast,
         YLevelDetectorModes::kFast, 2},
        {"<PluginSettings AttackMode=\"Custom (logarithmic)\"><graph><Point X=\"0.5\" Y=\"0.5\"/></graph></PluginSettings>",
         YLevelDetectorModes::kCustomLog, YLevelDetectorModes::kSlow, 2},
        {"<PluginSettings><graph><Point X=\"0\" Y=\"0\"/><Point X=\"0.3\" Y=\"0.6\"/><Point X=\"9\" Y=\"-4\"/></graph></PluginSettings>",
         YLevelDetectorModes::kFast, YLevelDetectorModes::kSlow, 3},
    };
    for (const Case& c : cases)
    {
        auto rig = MakeRig();
        YDataTreeNode node;
        LoadXML(node, c.xml);
        rig.module.StoreNested(YStoreContext{0, &node});
        EXPECT_EQ(rig.module.GetAttackMode(), c.attack) << c.xml;
        EXPECT_EQ(rig.module.GetReleaseMode(), c.release) << c.xml;
        YEnvelope& shape = rig.module.GetShape();
        ASSERT_EQ(shape.GetPointCount(), c.points) << c.xml;
        for (int32_t i = 0; i < shape.GetPointCount(); ++i)
        {
            EXPECT_GE(shape.GetPoint(i).m_X, 0.0);
            EXPECT_LE(shape.GetPoint(i).m_X, 1.0);
            EXPECT_GE(shape.GetPoint(i).m_Y, 0.0);
            EXPECT_LE(shape.GetPoint(i).m_Y, 1.0);
        }
        if (c.points == 2)
        {
            EXPECT_DOUBLE_EQ(shape.GetPoint(0).m_X, 0.0);
            EXPECT_DOUBLE_EQ(shape.GetPoint(1).m_Y, 1.0);
        }
    }
}

TEST(YDynamics, HostileTreesLoadClampedAndTheRestKept)
{
    std::string xml = "<PluginSettings parameterthreshold1=\"7\" parameterratio1=\"-50\" parameterLookAhead=\"1e9\" "
                      "parameterRMSLength=\"nan\" parameterdepth=\"0.25\" Expander1=\"1\" EnabledCustomShape=\"1\"><graph>";
    for (int32_t i = 0; i < 100000; ++i) xml += "<Point X=\"" + std::to_string(i / 100000.0) + "\" Y=\"0.5\"/>";
    xml += "</graph><Zoom MinX=\"inf\" MaxX=\"0.5\"/></PluginSettings>";
    auto rig = MakeRig();
    YDynamics& m = rig.module;
    YDataTreeNode node;
    LoadXML(node, xml);
    m.StoreNested(YStoreContext{0, &node});
    EXPECT_LE(m.GetShape().GetPointCount(), YDynamics::kMaxShapePoints);
    EXPECT_DOUBLE_EQ(m.m_Processor[0].threshold.Value().Get(), 1.0);
    EXPECT_DOUBLE_EQ(m.m_Processor[0].ratio.Value().Get(), -1.0);
    EXPECT_DOUBLE_EQ(m.m_LookAhead.Value().Get(), YDynamics::kMaxLookAheadSeconds);
    EXPECT_DOUBLE_EQ(m.m_DryWet.Value().Get(), 0.25);
    EXPECT_TRUE(m.Expander1);
    EXPECT_TRUE(m.EnabledCustomShape);
    EXPECT_DOUBLE_EQ(m.ZoomMinX, 0.0);
    EXPECT_DOUBLE_EQ(m.ZoomMaxX, 0.5);
    const Signals out = rig.Run({Sine(4096, 1000.0, 0.5), Sine(4096, 1000.0, 0.5)});
    for (const Signal& s : out)
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
}

// The look-ahead line, RMS window and hold ring are sized at reset for the parameters' maxima:
// moving them to their maxima costs no more allocation than any other parameter change.
TEST(YDynamics, AutomatingTheDetectorLengthsAddsNoAllocation)
{
    auto rig = MakeRig(2);
    YDynamics& m = rig.module;
    Compressor(m, -20.0, 4.0);
    SetValue(m.m_RMSLength, 0.001);
    Signals in = {Sine(256, 440.0, 0.5), Sine(256, 660.0, 0.5)};
    Signals out = in;
    float* ip[4] = {in[0].data(), in[1].data(), in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    m.ProcessAudio_Gate(ip, op, 256, nullptr);
    int64_t plain = 0, lengths = 0;
    {
        AllocationCounter counter;
        m.ProcessAudio_Gate(ip, op, 256, nullptr);
        EXPECT_EQ(counter.Count(), 0) << "a block without changes";
    }
    {
        AllocationCounter counter;
        SetValue(m.m_InputGain, 3.0, true);
        m.ProcessAudio_Gate(ip, op, 256, nullptr);
        plain = counter.Count();
    }
    {
        AllocationCounter counter;
        SetValue(m.m_LookAhead, 1.0, true);
        SetValue(m.m_RMSLength, 0.1, true);
        SetValue(m.m_PeakHold, 1.0, true);
        m.ProcessAudio_Gate(ip, op, 256, nullptr);
        lengths = counter.Count();
    }
    EXPECT_EQ(lengths, plain);
    EXPECT_EQ(m.GetLatency(), 48000);
}

// A drawn shape of the most points the module keeps, every other corner rounded.
void DrawLargestShape(YDynamics& m)
{
    YEnvelope& shape = m.GetShape();
    shape.GetPoints().Clear();
    for (int32_t k = 0; k < YDynamics::kMaxShapePoints; ++k)
    {
        const double x = double(k) / (YDynamics::kMaxShapePoints - 1);
        YEnvelopePoint& p = shape.AppendPoint(x, x * (0.8 + 0.2 * (k % 3)) / 1.2);
        if (k % 2) p.m_SmoothX1 = p.m_SmoothX2 = 0.5;
    }
    shape.Update();
}

// Host automation moves every parameter before every block, through each kind of shape: the
// drawn one, processors and gate in compression, both processors expanding with the curve
// continued above 0 dB, and one of each. The shapes are rebuilt in place before the blocks: no
// block allocates or waits for a lock.
TEST(YDynamics, BlocksWithEveryParameterAutomatedAllocateNothingAndNeverWait)
{
    auto rig = MakeRig(2);
    YDynamics& m = rig.module;
    Signals in = {Sine(256, 440.0, 0.5), Sine(256, 660.0, 0.25)};
    Signals out = in;
    float* ip[4] = {in[0].data(), in[1].data(), in[1].data(), in[0].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    struct Phase
    {
        const char* name;
        bool drawn, expander1, expander2, above0dB;
    };
    const Phase phases[] = {{"drawn shape", true, false, false, false},
                            {"compressors", false, false, false, false},
                            {"expanders, curve above 0 dB", false, true, true, true},
                            {"compressor and expander", false, true, false, false}};
    int32_t block = 0;
    for (const Phase& phase : phases)
    {
        m.EnabledCustomShape = phase.drawn;
        if (phase.drawn) DrawLargestShape(m);
        m.Expander1 = phase.expander1;
        m.Expander2 = phase.expander2;
        m.DoNotLimitAbove0dB = phase.above0dB;
        AutomateEveryParameter(m, block++);
        m.ProcessAudio_Gate(ip, op, 256, nullptr);  // the block after an option change
        int32_t mostPoints = 0, fewestPoints = YDynamics::kMaxShapePoints;
        AllocationCounter allocations;
        LockWaitCounter waits;
        for (int32_t b = 0; b < 21; ++b)
        {
            AutomateEveryParameter(m, block++);
            m.ProcessAudio_Gate(ip, op, 256, nullptr);
            mostPoints = std::max(mostPoints, m.GetShape().GetPointCount());
            fewestPoints = std::min(fewestPoints, m.GetShape().GetPointCount());
        }
        EXPECT_EQ(allocations.Count(), 0) << phase.name;
        EXPECT_EQ(waits.Count(), 0) << phase.name;
        if (phase.drawn)
            EXPECT_EQ(mostPoints, YDynamics::kMaxShapePoints);
        else
            EXPECT_LT(fewestPoints, mostPoints) << phase.name << ": the automation reshapes the curve";
        for (const Signal& s : out)
            for (float v : s) ASSERT_TRUE(std::isfinite(v)) << phase.name;
    }
}
}  // namespace YDynamicsTest

namespace YDynamicsTest
{
// An outer instance that keeps what its inner dynamics hands on.
class Meters : public YAudioPlugin
{
public:
    using YAudioPlugin::YAudioPlugin;
    void ReportGainReduction(YAudioPlugin*, float** channels, int32_t count, int32_t channelCount) override
    {
        gains.assign(channels, channels + channelCount);
        gainCount = count;
    }
    void ReportLevelDetector(YAudioPlugin*, float** channels, int32_t count, int32_t channelCount) override
    {
        levels.assign(channels, channels + channelCount);
        levelCount = count;
    }
    std::vector<float*> gains, levels;
    int32_t gainCount = 0, levelCount = 0;
};

TEST(YDynamics, HandsItsLevelAndGainToTheOuterInstance)
{
    for (double link : {1.0, 0.0})
    {
        Meters outer(Descriptor());
        outer.Initialize();
        outer.SetSampleRate(48000.0);
        outer.SetChannelCount(2);
        outer.Setup();
        YDynamics inner(Descriptor());
        outer.AttachInner(&inner, false);
        outer.CopySetupTo(&inner, true);
        Compressor(inner, -30.0, 4.0);
        SetValue(inner.m_LinkChannels, link);
        Signal l = Sine(256, 1000.0, 0.9), r = Sine(256, 1000.0, 0.01), ol(256), orr(256);
        float* ip[4] = {l.data(), r.data(), l.data(), r.data()};
        float* op[2] = {ol.data(), orr.data()};
        for (int32_t b = 0; b < 40; ++b) inner.ProcessAudio_Gate(ip, op, 256, nullptr);
        ASSERT_EQ(outer.gains.size(), 2u) << "link " << link;
        ASSERT_EQ(outer.levels.size(), 2u);
        EXPECT_EQ(outer.gainCount, 256);
        EXPECT_LT(outer.gains[0][255], 0.2f);  // the loud channel is compressed
        EXPECT_GT(outer.levels[0][255], 0.1f);
        if (link == 1.0)
            EXPECT_EQ(outer.gains[0], outer.gains[1]);
        else
            EXPECT_NEAR(outer.gains[1][255], 1.0f, 1e-3);  // the quiet one is below the threshold
    }
}
}  // namespace YDynamicsTest
