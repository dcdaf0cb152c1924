// The channel that bypasses the instance's processing in the one-channel modes: what it carries
// when the bypass hook sees it, and the mid of a stereo signal that the processing silences.
#include "PluginTestFixtures.h"

#include <gtest/gtest.h>

namespace audio_plugin_process_bypassed_test
{
using namespace plugin_test;

namespace
{
class BypassRecorder : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    struct Call
    {
        int32_t count, flag;
        float sample;
    };
    std::vector<Call> calls = std::vector<Call>();
    void ProcessBypassed(float* channel, int32_t count, int32_t flag) override
    {
        if (calls.size() < 16) calls.push_back(Call{count, flag, channel[count / 2]});
    }
};

struct Host
{
    Host()
    {
        YAudioPluginDescriptor d;
        auto owned = std::make_unique<BypassRecorder>(d);
        plugin = owned.get();
        plugin->calls.reserve(16);
        plugin->SetSleepOnSilence(false);
        adapter.AttachPlugin(std::move(owned), YString("Test"));
        adapter.SetSampleRate(48000.0);
        adapter.SetChannelCounts(2, 2);
    }
    // One block of L = 0.3, R = 0.1.
    Block Run(int32_t mode)
    {
        plugin->SetChannelMode(mode);
        adapter.UpdateSetup(false);
        Block b(64);
        std::fill(b.in[0].begin(), b.in[0].end(), 0.3f);
        std::fill(b.in[1].begin(), b.in[1].end(), 0.1f);
        adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), 64);
        return b;
    }
    FakeAdapter adapter;
    BypassRecorder* plugin = nullptr;
};
}  // namespace

TEST(YAudioPluginProcessBypassed, TheHookSeesThePassedChannelOfTheOneChannelModes)
{
    struct Case
    {
        int32_t mode;
        bool called;
        float passed;  // the bypassing channel's content when the hook sees it
    };
    // mid = 0.2, side = 0.1.
    const Case cases[] = {
        {YAudioPlugin::kModeLeftRight, false, 0.0f},       {YAudioPlugin::kModeLeft, true, 0.1f},
        {YAudioPlugin::kModeRight, true, 0.3f},            {YAudioPlugin::kModeMono, true, 0.1f},
        {YAudioPlugin::kModeStereo, true, 0.2f},           {YAudioPlugin::kModeMonoStereo, false, 0.0f},
        {YAudioPlugin::kModeLeftRightNegated, false, 0.0f}, {YAudioPlugin::kModeLeftZeroRight, true, 0.0f},
        {YAudioPlugin::kModeRightZeroLeft, true, 0.0f},    {YAudioPlugin::kModeMonoZeroStereo, true, 0.0f},
        {YAudioPlugin::kModeStereoZeroMono, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        Host host;
        host.Run(c.mode);
        auto& calls = host.plugin->calls;
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u) << c.mode;
        if (!c.called) continue;
        EXPECT_EQ(calls[0].count, 64);
        EXPECT_EQ(calls[0].flag, 1);
        EXPECT_NEAR(calls[0].sample, c.passed, 1e-6) << c.mode;
    }
}

TEST(YAudioPluginProcessBypassed, StereoModeWithASilencingModuleKeepsTheMid)
{
    Host host;
    host.plugin->gain = 0.0f;
    Block b = host.Run(YAudioPlugin::kModeStereo);
    EXPECT_NEAR(b.out[0][32], 0.2f, 1e-6);
    EXPECT_NEAR(b.out[1][32], 0.2f, 1e-6);
}
}  // namespace audio_plugin_process_bypassed_test
