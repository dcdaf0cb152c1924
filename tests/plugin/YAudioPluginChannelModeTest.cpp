// Channel modes: the conversion into a mode's channels before the pieces and back after them,
// the surround selection and volumes, and the audition of the difference; checked with a gain
// instance on constant inputs, and with ramps where the latency lines matter.
#include "PluginTestFixtures.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace audio_plugin_channel_mode_test
{
using namespace plugin_test;

namespace
{
struct ModeCase
{
    int32_t mode;
    float left, right;  // outputs for inputs L = 0.3, R = 0.1 through a gain of 2
};

class ChannelModeTest : public PluginFixture, public ::testing::WithParamInterface<ModeCase>
{
};

// mid = (L + R) / 2 = 0.2, side = (L - R) / 2 = 0.1.
const ModeCase kModes[] = {
    {YAudioPlugin::kModeLeftRight, 0.6f, 0.2f},        {YAudioPlugin::kModeLeft, 0.6f, 0.1f},
    {YAudioPlugin::kModeRight, 0.3f, 0.2f},            {YAudioPlugin::kModeMono, 0.5f, 0.3f},
    {YAudioPlugin::kModeStereo, 0.4f, 0.0f},           {YAudioPlugin::kModeMonoStereo, 0.6f, 0.2f},
    {YAudioPlugin::kModeLeftRightNegated, 0.6f, -0.2f}, {YAudioPlugin::kModeLeftZeroRight, 0.6f, 0.0f},
    {YAudioPlugin::kModeRightZeroLeft, 0.0f, 0.2f},    {YAudioPlugin::kModeMonoZeroStereo, 0.4f, 0.4f},
    {YAudioPlugin::kModeStereoZeroMono, 0.2f, -0.2f},
};
}  // namespace

TEST_P(ChannelModeTest, ConvertsIntoTheModeAndBack)
{
    const ModeCase& c = GetParam();
    plugin->SetSleepOnSilence(false);
    plugin->gain = 2.0f;
    plugin->SetChannelMode(c.mode);
    Start();
    Block b(256);
    std::fill(b.in[0].begin(), b.in[0].end(), 0.3f);
    std::fill(b.in[1].begin(), b.in[1].end(), 0.1f);
    Run(b);
    EXPECT_NEAR(b.out[0][200], c.left, 1e-6) << c.mode;
    EXPECT_NEAR(b.out[1][200], c.right, 1e-6) << c.mode;
    // The caller's input buffers are never converted in place.
    EXPECT_EQ(b.in[0][200], 0.3f);
    EXPECT_EQ(b.in[1][200], 0.1f);
    // An in-place host gives the same result.
    b.ResetPointers();
    b.out = b.in;
    std::vector<float*> same = {b.out[0].data(), b.out[1].data()};
    adapter.ProcessAudio(same.data(), same.data(), 256);
    EXPECT_NEAR(b.out[0][200], c.left, 1e-6) << c.mode;
    EXPECT_NEAR(b.out[1][200], c.right, 1e-6) << c.mode;
}

INSTANTIATE_TEST_SUITE_P(Modes, ChannelModeTest, ::testing::ValuesIn(kModes));

TEST_F(PluginFixture, ModeRightDelaysThePassedChannelByTheLatency)
{
    plugin->SetSleepOnSilence(false);
    plugin->gain = 2.0f;
    plugin->latency = 64;
    plugin->SetChannelMode(YAudioPlugin::kModeRight);
    Start();
    Block b(256);
    for (int i = 0; i < 256; ++i)
    {
        b.in[0][size_t(i)] = float(i + 1);
        b.in[1][size_t(i)] = 0.5f;
    }
    Run(b);
    EXPECT_EQ(b.out[0][10], 0.0f);
    EXPECT_EQ(b.out[0][64], 1.0f);
    EXPECT_EQ(b.out[0][200], 137.0f);
    EXPECT_EQ(b.out[1][200], 1.0f);
}

TEST_F(PluginFixture, MonoHostLayoutsLeaveTheStereoModesAlone)
{
    plugin->SetSleepOnSilence(false);
    plugin->gain = 2.0f;
    plugin->SetChannelMode(YAudioPlugin::kModeMono);
    Start(48000.0, 1, 1);
    EXPECT_EQ(plugin->GetProcessingChannelCount(), 1);
    // The channel arrays hold the instance's stride of pointers per bus.
    Block b(64, 2);
    b.Fill(0.3f);
    Run(b);
    EXPECT_NEAR(b.out[0][10], 0.6f, 1e-6);
}

TEST_F(PluginFixture, SurroundSelectionPacksTheSelectedChannels)
{
    plugin->SetSleepOnSilence(false);
    plugin->gain = 2.0f;
    plugin->SetChannelMode(YAudioPlugin::kModeSurround);
    for (int32_t k = 0; k < 8; ++k) plugin->SetSurroundChannelEnabled(k, k == 0 || k == 1 || k == 3);
    Start(48000.0, 8, 8);
    EXPECT_EQ(plugin->GetChannelCountInUse(), 3);
    Block b(128, 8);
    for (int32_t k = 0; k < 8; ++k) std::fill(b.in[size_t(k)].begin(), b.in[size_t(k)].end(), 0.1f * float(k + 1));
    Run(b);
    for (int32_t k = 0; k < 8; ++k)
    {
        const bool selected = k == 0 || k == 1 || k == 3;
        EXPECT_NEAR(b.out[size_t(k)][100], (selected ? 0.2f : 0.1f) * float(k + 1), 1e-6) << k;
    }
}

TEST_F(PluginFixture, SurroundPassThroughFollowsTheLatency)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 32;
    plugin->SetChannelMode(YAudioPlugin::kModeSurround);
    for (int32_t k = 0; k < 8; ++k) plugin->SetSurroundChannelEnabled(k, k != 5);
    Start(48000.0, 8, 8);
    Block b(128, 8);
    for (int i = 0; i < 128; ++i) b.in[5][size_t(i)] = float(i + 1);
    Run(b);
    EXPECT_EQ(b.out[5][31], 0.0f);
    EXPECT_EQ(b.out[5][32], 1.0f);
    EXPECT_EQ(b.out[5][127], 96.0f);
}

TEST_F(PluginFixture, SurroundVolumesApplyWithEveryChannelSelected)
{
    plugin->SetSleepOnSilence(false);
    plugin->gain = 1.0f;
    plugin->SetChannelMode(YAudioPlugin::kModeSurround);
    Start(48000.0, 8, 8);
    plugin->SetSurroundVolume(2, 0.5);
    Block b(64, 8);
    b.Fill(0.8f);
    Run(b);
    EXPECT_NEAR(b.out[2][10], 0.4f, 1e-6);
    EXPECT_NEAR(b.out[3][10], 0.8f, 1e-6);
}

TEST_F(PluginFixture, AuditionOfTheDifference)
{
    plugin->SetSleepOnSilence(false);
    plugin->SetAuditionDifference(true);
    struct Case
    {
        float gain;
        int32_t mode;
        float left, right;
    };
    // Against the unconverted inputs, also in the mid/side modes.
    for (const Case& c : {Case{1.0f, YAudioPlugin::kModeLeftRight, 0.0f, 0.0f}, Case{1.0f, YAudioPlugin::kModeMono, 0.0f, 0.0f},
                          Case{2.0f, YAudioPlugin::kModeMono, 0.2f, 0.2f}, Case{2.0f, YAudioPlugin::kModeLeftRight, 0.3f, 0.1f}})
    {
        plugin->gain = c.gain;
        plugin->SetChannelMode(c.mode);
        adapter.UpdateSetup(false);
        Start();
        Block b(128);
        std::fill(b.in[0].begin(), b.in[0].end(), 0.3f);
        std::fill(b.in[1].begin(), b.in[1].end(), 0.1f);
        Run(b);
        EXPECT_NEAR(b.out[0][100], c.left, 1e-6) << c.mode << " " << c.gain;
        EXPECT_NEAR(b.out[1][100], c.right, 1e-6) << c.mode << " " << c.gain;
    }
}

// A plug-in that delays its input by its latency: the difference is silent once the audition's
// input is delayed to match.
class DelayPlugin : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    std::vector<std::vector<float>> rings = std::vector<std::vector<float>>(2, std::vector<float>(16, 0.0f));
    size_t position = 0;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            for (int32_t k = 0; k < 2; ++k)
            {
                const float x = inputs[k][i];
                outputs[k][i] = rings[size_t(k)][position];
                rings[size_t(k)][position] = x;
            }
            position = (position + 1) % 16;
        }
    }
};

TEST(YAudioPluginAudition, ADelayingInstanceWithMatchingLatencyAuditionsSilence)
{
    FakeAdapter adapter;
    YAudioPluginDescriptor d;
    auto owned = std::make_unique<DelayPlugin>(d);
    DelayPlugin* p = owned.get();
    p->latency = 16;
    p->SetSleepOnSilence(false);
    p->SetAuditionDifference(true);
    adapter.AttachPlugin(std::move(owned), YString("Test"));
    adapter.SetSampleRate(48000.0);
    adapter.SetChannelCounts(2, 2);
    adapter.UpdateSetup(false);
    Block b(100);
    for (int i = 0; i < 100; ++i) b.in[0][size_t(i)] = b.in[1][size_t(i)] = float(i % 7) - 3.0f;
    float worst = 0.0f;
    for (int block = 0; block < 3; ++block)
    {
        b.ResetPointers();
        adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), 100);
        for (int k = 0; k < 2; ++k)
            for (float x : b.out[size_t(k)]) worst = std::max(worst, std::fabs(x));
    }
    EXPECT_EQ(worst, 0.0f);
}

TEST_F(PluginFixture, TheRoadWithModesAutoGainAndAuditionAllocatesNothing)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 64;
    plugin->SetAutoGainEnabled(true);
    plugin->SetAuditionDifference(true);
    plugin->SetSideOutputFlags(YAudioPlugin::kSideOutputA | YAudioPlugin::kSideOutputForward);
    plugin->GetOptions().m_ModulationBlockSize = 64;
    for (int32_t mode : {YAudioPlugin::kModeStereo, YAudioPlugin::kModeRight, YAudioPlugin::kModeLeftRightNegated})
    {
        plugin->SetChannelMode(mode);
        Start();
        adapter.UpdateSetup(false);
        Block b(512);
        b.Fill(0.3f);
        AllocationCounter counter;
        for (int i = 0; i < 6; ++i)
        {
            YParameterEdit* ramp = plugin->GetParameterEdits().Add(&plugin->level, 0, i % 2 == 0);
            ramp->AddPoint(0, 0.0);
            ramp->AddPoint(300, 1.0);
            if (i == 3) plugin->SetBypass(true);
            Run(b);
            b.ResetPointers();
            adapter.ProcessAudio(b.outPointers.data(), b.outPointers.data(), 512);
        }
        plugin->SetBypass(false);
        EXPECT_EQ(counter.Count(), 0) << mode;
    }
}

TEST_F(PluginFixture, TheSurroundRoadAllocatesNothing)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 16;
    plugin->SetChannelMode(YAudioPlugin::kModeSurround);
    for (int32_t k = 0; k < 8; ++k) plugin->SetSurroundChannelEnabled(k, k % 2 == 0);
    Start(48000.0, 8, 8);
    Block b(256, 8);
    b.Fill(0.2f);
    AllocationCounter counter;
    for (int i = 0; i < 4; ++i) Run(b);
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace audio_plugin_channel_mode_test
