// The saturator module: THD of its curve against a numpy model (oracles/saturator_thd.py), the
// harmonics generator's 5th measured by scipy, "Disabled", the limiter variant's table and its
// ceiling, the standard variant's table and the drum product's old input gain.
#include "ModuleTestSupport.h"
#include "modules/YSaturator.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/TreeText.h"

#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

namespace YSaturatorTest
{
using namespace module_test;

Rig<YSaturator> MakeRig(const char* product = "Sirelo")
{
    return Rig<YSaturator>(std::make_unique<YSaturator>(Descriptor(product)), 1, 48000.0, 1);
}

void SetSwitch(YParameterSwitch& p, bool on)
{
    p.Set(on);
    p.NotifyChanged();
}
void SetGroup(YParameterGroup& p, bool on)
{
    p.Set(on);
    p.NotifyChanged();
}
void SetMode(YSaturator& m, int32_t mode)
{
    m.m_Mode.Value().Set(mode);
    m.m_Mode.NotifyChanged();
}

std::vector<std::string> OwnIds(YAudioPlugin& m, int32_t from)
{
    std::vector<std::string> ids;
    for (int32_t i = from; i < m.GetParameterCount(); ++i) ids.push_back(Utf8(YString(m.GetParameter(i)->GetId())));
    return ids;
}

TEST(YSaturator, TheStandardVariantRegistersEverySection)
{
    auto rig = MakeRig();
    YSaturator& m = rig.module;
    EXPECT_FALSE(m.IsLimiterForm());
    EXPECT_TRUE(m.HasClippingSection());
    EXPECT_TRUE(m.HasCompanderSection());
    const std::vector<std::string> ids = OwnIds(m, m.GetParameterCount() - 22);
    const std::vector<std::string> expected = {"Gain", "OutputGain", "depth", "threshold", "evenharmonics", "mode",
                                               "Clip", "ClipAtEnd", "Antialiasing", "Harmonics", "HGain", "H2", "H3",
                                               "H4", "H5", "EnableCompander", "CompanderDryWet", "CompanderOutput",
                                               "CompanderThreshold", "CompanderRatio", "CompanderAttack", "CompanderRelease"};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(m.m_Mode.Value().GetCount(), YSaturator::kModeCount);
    EXPECT_EQ(Utf8(m.m_Threshold.GetValueText()), "silence");
    EXPECT_EQ(m.GetOutputCeiling(), -1.0);
}

// An outer instance with the limiter container's identifier.
struct LimiterRig
{
    LimiterRig()
        : outer(std::make_unique<YAudioPlugin>(Descriptor())), inner(std::make_unique<YSaturator>(Descriptor()))
    {
        outer->SetIdentity(Text("YLimiterMB"), Text("Dynamics"));
        outer->Initialize();
        outer->SetSampleRate(48000.0);
        outer->SetChannelCount(2);
        outer->Setup();
        outer->AttachInner(inner.get(), false);
        outer->CopySetupTo(inner.get(), true);
    }
    std::unique_ptr<YAudioPlugin> outer;
    std::unique_ptr<YSaturator> inner;
};

TEST(YSaturator, InsideTheLimiterContainerItIsTheLimiter)
{
    LimiterRig rig;
    YSaturator& m = *rig.inner;
    ASSERT_TRUE(m.IsLimiterForm());
    EXPECT_FALSE(m.HasClippingSection());
    EXPECT_FALSE(m.HasCompanderSection());
    int32_t first = 0;
    while (first < m.GetParameterCount() && Utf8(YString(m.GetParameter(first)->GetId())) != "OutputGain") ++first;
    const std::vector<std::string> expected = {"OutputGain", "depth", "threshold", "evenharmonics", "mode"};
    EXPECT_EQ(OwnIds(m, first), expected);
    EXPECT_EQ(Utf8(YString(m.m_OutputGain.GetDisplayNameText())), "Ceiling");
    EXPECT_DOUBLE_EQ(m.m_OutputGain.Value().GetMax(), 0.0);
    EXPECT_DOUBLE_EQ(m.m_DryWet.Value().GetDefault(), 0.2);
    EXPECT_EQ(m.m_Mode.Value().GetCount(), YSaturator::kLimiterModeCount);

    // Ceiling -6 dB: the output scaled by 0.501 and clamped there by the base.
    SetValue(m.m_OutputGain, -6.0);
    const int32_t n = 2048;
    Signal a = Sine(size_t(n), 1000.0, 3.0), b = a, out = a, out2 = a;
    float* ip[2] = {a.data(), b.data()};
    float* op[2] = {out.data(), out2.data()};
    m.ProcessAudio_Gate(ip, op, n, nullptr);
    EXPECT_NEAR(m.GetOutputCeiling(), 0.501187, 1e-5);
    EXPECT_LE(Peak(out), 0.501188);
    EXPECT_GT(Peak(out), 0.45);
}

TEST(YSaturator, ThdOfTheCurveMatchesItsModel)
{
    for (double gainDb : {-6.0, -2.0, 0.0, 6.0})
    {
        auto rig = MakeRig();
        YSaturator& m = rig.module;
        SetMode(m, 0);  // "Soft 1"
        SetValue(m.m_EvenHarmonics, 0.0);
        SetSwitch(m.m_Antialiasing, false);
        SetValue(m.m_InputGain, gainDb);
        const Signal in = Sine(48000, 1000.0, 0.9);
        const Signals out = rig.Run({in});
        const Signal tail(out[0].begin() + 24000, out[0].end());
        const std::string file = FloatFile(tail, "saturator_out");
        // The tail starts at sample 24000, a whole number of periods: the model's phase matches.
        const auto rows = Oracle("saturator_thd.py", "",
                                 "'" + file + "' 48000 1000 0.9 " + std::to_string(std::pow(10.0, gainDb / 20.0)));
        std::remove(file.c_str());
        ASSERT_EQ(rows.size(), 1u) << "python3 with scipy did not answer";
        EXPECT_NEAR(rows[0][0], rows[0][1], 0.5) << "input gain " << gainDb << " dB";
    }
}

TEST(YSaturator, TheFifthAloneAddsTheFifthHarmonicAtItsAmount)
{
    auto rig = MakeRig();
    YSaturator& m = rig.module;
    SetMode(m, YWaveshaper::kDisabled);
    SetGroup(m.m_Harmonics, true);
    SetValue(m.m_Harmonic[3], 0.5);
    const Signals out = rig.Run({Sine(48000, 1000.0, 1.0)});
    const Signal tail(out[0].begin() + 24000, out[0].end());
    const auto h = Harmonics(tail, 1000.0, 5);
    ASSERT_EQ(h.size(), 5u) << "python3 with scipy did not answer";
    EXPECT_NEAR(Db(h[0]), 0.0, 0.1);
    EXPECT_NEAR(Db(h[4]), Db(0.5), 0.5);
    EXPECT_LT(Db(h[2]), -80.0);
    EXPECT_LT(Db(h[1]), -80.0);
}

TEST(YSaturator, DisabledLeavesOnlyTheGains)
{
    auto rig = MakeRig();
    YSaturator& m = rig.module;
    SetMode(m, YWaveshaper::kDisabled);
    SetValue(m.m_InputGain, 6.0);
    SetValue(m.m_OutputGain, -3.0);
    const Signal in = Sine(4096, 300.0, 0.8);
    const Signals out = rig.Run({in});
    EXPECT_FALSE(m.IsSaturationOn());
    // The input gain scales what the curve gets; without the curve only the output gain acts.
    const double g = std::pow(10.0, -3.0 / 20.0);
    for (size_t i = 0; i < in.size(); i += 97) ASSERT_NEAR(out[0][i], in[i] * g, 1e-6) << i;
}

// With modulation offered, Dry/Wet mixes the unprocessed input with the whole chain's output
// (after the output gain) instead of scaling the curve.
TEST(YSaturator, TheModulatedEntryMixesTheWholeChain)
{
    for (double mix : {0.0, 0.5, 1.0})
    {
        Rig<YSaturator> rig(std::make_unique<YSaturator>(Descriptor()), 1, 48000.0, 1, false);
        YSaturator& m = rig.module;
        m.SetParameterModulation(true);
        rig.SetUp(48000.0);
        ASSERT_NE(m.m_DryWet.GetModulationBlock(), nullptr);
        SetMode(m, YWaveshaper::kDisabled);
        SetValue(m.m_OutputGain, -6.0);
        SetValue(m.m_DryWet, mix);
        const Signal in = Sine(2048, 300.0, 0.8);
        const Signals out = rig.Run({in});
        const double g = std::pow(10.0, -6.0 / 20.0);
        for (size_t i = 0; i < in.size(); i += 61)
            ASSERT_NEAR(out[0][i], in[i] * ((1.0 - mix) + mix * g), 1e-6) << "mix " << mix << " sample " << i;
    }
}

TEST(YSaturator, TheDrumProductDoublesAnOldInputGain)
{
    struct Case
    {
        const char* xml;
        double expected;
    };
    const Case cases[] = {{"<PluginSettings parameterGain=\"3\"/>", 6.0},
                          {"<PluginSettings parameterGain=\"3\" halfgain=\"0\"/>", 3.0},
                          {"<PluginSettings/>", 0.0},
                          {"<PluginSettings parameterGain=\"20\"/>", 24.0}};
    for (const Case& c : cases)
    {
        auto rig = MakeRig("YPallowin Drums");
        ASSERT_TRUE(rig.module.IsDrumProduct());
        YDataTreeNode node;
        LoadXML(node, c.xml);
        rig.module.StoreNested(YStoreContext{0, &node});
        EXPECT_DOUBLE_EQ(rig.module.m_InputGain.Value().Get(), c.expected) << c.xml;
    }
}

TEST(YSaturator, AutomatedBlocksWithoutTheCompanderAllocateNothing)
{
    auto rig = MakeRig();
    YSaturator& m = rig.module;
    SetGroup(m.m_Harmonics, true);
    Signal in = Sine(256, 440.0, 0.7), out(256);
    float* ip[1] = {in.data()};
    float* op[1] = {out.data()};
    m.ProcessAudio_Gate(ip, op, 256, nullptr);
    AllocationCounter counter;
    for (int32_t b = 0; b < 8; ++b)
    {
        SetValue(m.m_InputGain, b - 4.0, true);
        SetValue(m.m_OutputGain, 4.0 - b, true);
        SetValue(m.m_DryWet, b / 8.0, true);
        SetValue(m.m_EvenHarmonics, b / 4.0, true);
        SetValue(m.m_Threshold, b / 10.0, true);
        SetValue(m.m_Harmonic[b % 4], 0.3, true);
        SetMode(m, b);
        m.ProcessAudio_Gate(ip, op, 256, nullptr);
    }
    EXPECT_EQ(counter.Count(), 0);
}

// Host automation moves every parameter before every block, the compander's among them (its
// shape is rebuilt in place whenever it is on): no block allocates or waits for a lock.
TEST(YSaturator, BlocksWithEveryParameterAutomatedAllocateNothingAndNeverWait)
{
    for (const int32_t channels : {1, 2})
    {
        Rig<YSaturator> rig(std::make_unique<YSaturator>(Descriptor()), channels, 48000.0, 1);
        YSaturator& m = rig.module;
        Signals in = {Sine(256, 440.0, 0.7), Sine(256, 550.0, 0.2)};
        Signals out = in;
        float* ip[2] = {in[0].data(), in[1].data()};
        float* op[2] = {out[0].data(), out[1].data()};
        m.ProcessAudio_Gate(ip, op, 256, nullptr);
        // Steady blocks: the worker's latency pass after the set-up holds the instance's locks, and
        // under the sanitizers on two cores it can still be running when the blocks start.
        m.WaitForDeferredWork();
        int32_t companded = 0;
        AllocationCounter allocations;
        LockWaitCounter waits;
        for (int32_t b = 0; b < 42; ++b)
        {
            AutomateEveryParameter(m, b);
            m.ProcessAudio_Gate(ip, op, 256, nullptr);
            if (m.IsCompanderOn()) ++companded;
        }
        EXPECT_EQ(allocations.Count(), 0) << channels << " channels";
        EXPECT_EQ(waits.Count(), 0) << channels << " channels";
        EXPECT_GT(companded, 10) << "the compander took part";
        for (int32_t c = 0; c < channels; ++c)
            for (float v : out[size_t(c)]) ASSERT_TRUE(std::isfinite(v));
    }
}
}  // namespace YSaturatorTest
