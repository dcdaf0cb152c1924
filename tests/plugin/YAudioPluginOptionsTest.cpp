// The global and per-tree options of an instance in its settings tree: missing keys, the channel
// mode texts, the oversampling factors, the channel selection and the phase groups.
#include "SettingsTestInstance.h"

#include <gtest/gtest.h>

namespace audio_plugin_options_test
{
using namespace plugin_test;

namespace
{
void Set(YDataTreeNode& node, const char* key, const YVariant& v)
{
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}
YVariant Text(const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    return v;
}
YVariant Int(int32_t i)
{
    YVariant v;
    v.SetInt(i);
    return v;
}
void RestoreGlobal(YAudioPlugin& p, YDataTreeNode& node) { p.StoreGlobal(YStoreContext{0, &node}); }
}  // namespace

TEST(YAudioPluginOptions, MissingKeysGiveTheirRestoreDefaultsNotTheInitialValues)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.SetOptionByte(2, uint8_t(p.GetOptionByte(2) | 0x10));  // the instance keeps "Parallelization"
    p.SetOptionByte(0, uint8_t(p.GetOptionByte(0) | 0x01));  // and the alias flags
    p.SetFeatureByte(0, uint8_t(p.GetFeatureByte(0) | 0x80));  // and "AuditionDifference"
    // Everything away from the missing-key values.
    p.SetChannelMode(YAudioPlugin::kModeStereo);
    p.SetBypass(true);
    p.SetSmartBypass(false);
    p.SetAutoGainEnabled(true);
    p.SetLimiterEnabled(true);
    p.SetAuditionDifference(true);
    p.SetLatencyReporting(false);
    p.SetSleepOnSilence(false);
    p.SetRandomizerCompensation(false);
    p.SetOversamplingIndex(4);
    p.SetOfflineOversamplingIndex(5);
    p.SetHQOversampling(false);
    p.SetControllerAlias(1, 64);
    p.SetAliasFlag(3, true);
    p.SetSampleAccurateEvents(false);
    p.GetProcessingOptions()->m_OfflineModulationBlockSize = 100;
    ASSERT_TRUE(p.IsParallelization());
    ASSERT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 32);

    YDataTreeNode empty(YString("Sirelosettings"));
    YHostStateChunk::StoreLock(p, p, YStoreContext{0, &empty});
    EXPECT_EQ(p.GetChannelMode(), YAudioPlugin::kModeLeftRight);
    EXPECT_FALSE(p.IsBypassed());
    EXPECT_TRUE(p.IsSmartBypass());
    EXPECT_FALSE(p.IsAutoGainEnabled());
    EXPECT_FALSE(p.IsLimiterEnabled());
    EXPECT_FALSE(p.IsAuditionDifference());
    EXPECT_TRUE(p.IsLatencyReporting());
    EXPECT_TRUE(p.IsSleepOnSilence());
    EXPECT_TRUE(p.IsRandomizerCompensation());
    EXPECT_EQ(p.GetOversamplingIndex(), 0);
    EXPECT_EQ(p.GetOfflineOversamplingIndex(), 0);
    EXPECT_TRUE(p.IsHQOversampling());
    EXPECT_EQ(p.GetControllerAlias(1), 1);
    EXPECT_FALSE(p.GetAliasFlag(3));
    EXPECT_TRUE(p.IsSampleAccurateEvents());
    EXPECT_EQ(p.GetProcessingOptions()->m_OfflineModulationBlockSize, 2048);
    // The two whose initial values differ from the missing-key values.
    EXPECT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 256);
    EXPECT_FALSE(p.IsParallelization());
}

TEST(YAudioPluginOptions, ChannelModeTexts)
{
    struct Case
    {
        const char* mode;   // null: no "ChannelMode"
        int32_t surround;   // "EnableSurroundProcessing", -1: missing
        int32_t maxChannels;
        bool inner;
        int32_t expected;
    };
    const Case cases[] = {
        {"stereo", -1, 8, false, YAudioPlugin::kModeStereo},  // case does not matter
        {"Quad", -1, 8, false, YAudioPlugin::kModeLeftRight},  // no such mode
        {"", -1, 8, false, YAudioPlugin::kModeLeftRight},
        {"Left + Right (neg)", -1, 8, false, YAudioPlugin::kModeLeftRightNegated},
        {"Left", 1, 8, false, YAudioPlugin::kModeSurround},  // the older key wins
        {"Surround", 0, 8, false, YAudioPlugin::kModeLeftRight},
        {"Ambisonics", -1, 2, false, YAudioPlugin::kModeLeftRight},  // no room for it
        {"Ambisonics", -1, 2, true, YAudioPlugin::kModeAmbisonics},  // inner instances keep it
        {nullptr, -1, 8, true, YAudioPlugin::kModeSurround},        // an inner default
        {nullptr, -1, 8, false, YAudioPlugin::kModeLeftRight},
    };
    for (const Case& c : cases)
    {
        // The outer instance outlives its inner one.
        SettingsHost outer;
        SettingsHost host;
        SettingsPlugin& p = *host.plugin;
        if (c.inner) outer.plugin->AttachInner(&p, false);
        p.SetMaximumChannelCount(c.maxChannels);
        YDataTreeNode node(YString("Sirelosettings"));
        if (c.mode) Set(node, "ChannelMode", Text(c.mode));
        if (c.surround >= 0) Set(node, "EnableSurroundProcessing", Int(c.surround));
        RestoreGlobal(p, node);
        EXPECT_EQ(p.GetChannelMode(), c.expected) << (c.mode ? c.mode : "(none)") << " " << c.inner;
    }
}

TEST(YAudioPluginOptions, TheDefaultModeIsNotWritten)
{
    SettingsHost outer, inner;
    outer.plugin->AttachInner(inner.plugin, false);
    ASSERT_EQ(inner.plugin->GetChannelMode(), YAudioPlugin::kModeSurround);
    YDataTreeNode a(YString("a")), b(YString("b"));
    inner.plugin->StoreGlobal(YStoreContext{YStoreContext::kStore, &a});
    outer.plugin->StoreGlobal(YStoreContext{YStoreContext::kStore, &b});
    EXPECT_FALSE(a.HasAttribute(YHashedKey::FromLiteral("ChannelMode")));
    EXPECT_FALSE(b.HasAttribute(YHashedKey::FromLiteral("ChannelMode")));
    // Not written either: an inner instance's unchanged selection.
    EXPECT_EQ(a.m_SubItems.m_Count, 0);
}

TEST(YAudioPluginOptions, OversamplingFactorsBecomeMenuIndexes)
{
    const std::pair<int32_t, int32_t> cases[] = {{12, 8},   {2048, 0}, {0, 0},    {1, 0},  {2, 1},  {3, 2},
                                                 {8, 7},    {9, 8},    {16, 8},   {17, 9}, {600, 14}, {1024, 14},
                                                 {1025, 0}, {-4, 0}};
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    for (auto [factor, index] : cases)
    {
        YDataTreeNode node(YString("n"));
        Set(node, "Upsampling", Int(factor));
        Set(node, "UpsamplingOffline", Int(factor));
        RestoreGlobal(p, node);
        EXPECT_EQ(p.GetOversamplingIndex(), index) << factor;
        EXPECT_EQ(p.GetOfflineOversamplingIndex(), index) << factor;
    }
    // Stored as the factor of the index.
    p.SetOversamplingIndex(10);
    YDataTreeNode node(YString("n"));
    p.StoreGlobal(YStoreContext{YStoreContext::kStore, &node});
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromLiteral("Upsampling")).AsInt(), 64);
}

TEST(YAudioPluginOptions, ChannelSelectionKeys)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.SetChannelMode(YAudioPlugin::kModeSurround);
    YChannelSelection& selection = p.GetChannelSelection();
    ASSERT_EQ(selection.m_Enabled.size(), 8u);
    selection.m_Enabled.assign(8, 0);
    selection.m_Enabled[7] = 1;

    // "101" touches channels 0 to 2 only; a decimal comma in a volume sub-item reads.
    YDataTreeNode node(YString("n"));
    Set(node, "ChannelMode", Text("Surround"));
    Set(node, "SurroundChannelsEnable", Text("101"));
    Set(*node.GetOrAddSubItem(YString("SurroundVolume"))->GetOrAddSubItem(YString("Channel2")), "value", Text("0,5"));
    YVariant quarter;
    quarter.SetDouble(0.25);
    Set(*node.GetSubItem(YString("SurroundVolume")), "Channel5", quarter);
    RestoreGlobal(p, node);
    EXPECT_EQ(selection.m_Enabled, (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(selection.m_Volumes[2], 0.5);
    EXPECT_DOUBLE_EQ(selection.m_Volumes[5], 0.25);
    EXPECT_DOUBLE_EQ(selection.m_Volumes[0], 1.0);

    // Stored: the whole enable text, the volumes that differ, nothing for an untouched selection.
    YDataTreeNode out(YString("n"));
    p.StoreGlobal(YStoreContext{YStoreContext::kStore, &out});
    EXPECT_EQ(Utf8(out.GetAttributeString(YHashedKey::FromLiteral("SurroundChannelsEnable"), YString())), "10100001");
    ASSERT_TRUE(out.HasSubItem(YString("SurroundVolume")));
    EXPECT_EQ(AttributeKeys(*out.GetCachedSubItem()), (std::vector<std::string>{"Channel2", "Channel5"}));

    selection.m_Enabled.assign(8, 1);
    selection.m_Volumes.assign(8, 1.0);
    YDataTreeNode plain(YString("n"));
    p.StoreGlobal(YStoreContext{YStoreContext::kStore, &plain});
    EXPECT_EQ(AttributeKeys(plain), (std::vector<std::string>{"ChannelMode"}));
    EXPECT_EQ(plain.m_SubItems.m_Count, 0);

    // A restore without the keys enables every channel and leaves no empty sub-item.
    selection.m_Enabled.assign(8, 0);
    YDataTreeNode bare(YString("n"));
    Set(bare, "ChannelMode", Text("Surround"));
    RestoreGlobal(p, bare);
    EXPECT_EQ(selection.m_Enabled, std::vector<uint8_t>(8, 1));
    EXPECT_EQ(bare.m_SubItems.m_Count, 0);
}

TEST(YAudioPluginOptions, APresetKeepsTheModulationBlockSize)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    YDataTreeNode preset(YString("Sirelosettings"));
    preset.m_Flags |= YStoreContext::kPresetTreeFlag;
    Set(preset, "#", Int(1));
    Set(preset, "MaxLFOBlockSize", Int(64));
    Set(preset, "SampleAccurateEvents", Int(0));
    p.Store(YStoreContext{0, &preset});
    EXPECT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 32);
    EXPECT_TRUE(p.IsParallelization());
    // The per-tree options that presets do carry.
    EXPECT_FALSE(p.IsSampleAccurateEvents());
}

TEST(YAudioPluginOptions, SynchronizePhaseIsAlwaysWrittenAndOnlyReadWhenThere)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.SetFeatureByte(2, uint8_t(p.GetFeatureByte(2) | 0xC0));
    YDataTreeNode node(YString("n"));
    p.StorePerTreeOptions(YStoreContext{YStoreContext::kStore, &node});
    EXPECT_EQ(AttributeKeys(node), (std::vector<std::string>{"MaxLFOBlockSize", "SynchronizePhase"}));
    p.GetProcessingOptions()->m_SynchronizePhase = 1;
    YDataTreeNode none(YString("n"));
    p.StorePerTreeOptions(YStoreContext{0, &none});
    EXPECT_EQ(p.GetProcessingOptions()->m_SynchronizePhase, 1);
    EXPECT_EQ(p.GetProcessingOptions()->m_Sinc, 0);
}

TEST(YPluginGlobalOptions, APhaseGroupFollowsItsFirstMemberWithANewRate)
{
    YPluginGlobalOptions options;
    // The first member with a new rate publishes; the next one takes its rate and phase.
    double phase = 0.25, rate = 0.01;
    EXPECT_FALSE(options.JoinPhaseGroup(1, phase, rate, 100));
    EXPECT_DOUBLE_EQ(options.m_PhaseGroups[1].m_StartValue, 0.25);  // frac(100 × 0.01 + 0.25)
    double phase2 = 0.7, rate2 = 0.02;
    EXPECT_TRUE(options.JoinPhaseGroup(1, phase2, rate2, 100));
    EXPECT_DOUBLE_EQ(rate2, 0.01);
    EXPECT_DOUBLE_EQ(phase2, 0.25);
    // Same rate: follows without a change.
    double phase3 = 0.9, rate3 = 0.01;
    EXPECT_FALSE(options.JoinPhaseGroup(1, phase3, rate3, 100));
    EXPECT_DOUBLE_EQ(phase3, 0.25);
    EXPECT_EQ(options.m_PhaseGroups[1].m_Count, 3);
}

TEST(YAudioPluginOptions, AModulatorFollowingAnotherRateShowsItInHertz)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    double phase = 0.0, rate = 0.0005;
    // Without a group and without "SynchronizePhase" nothing is joined.
    EXPECT_FALSE(p.SyncModulatorPhase(phase, rate, 64, nullptr));
    EXPECT_EQ(p.GetProcessingOptions()->m_PhaseGroups[0].m_Count, 0);

    p.SetPhaseGroupIndex(2);
    YParameterDouble rateParameter;
    rateParameter.Value().SetRange(0.0, 40.0);
    rateParameter.Value().Set(5.0);
    EXPECT_FALSE(p.SyncModulatorPhase(phase, rate, 64, &rateParameter));  // publishes 0.0005
    double otherPhase = 0.5, otherRate = 0.0002;
    EXPECT_TRUE(p.SyncModulatorPhase(otherPhase, otherRate, 64, &rateParameter));
    EXPECT_DOUBLE_EQ(otherRate, 0.0005);
    EXPECT_DOUBLE_EQ(otherPhase, 0.0);
    EXPECT_DOUBLE_EQ(rateParameter.Value().Get(), 24.0);  // 0.0005 cycles per sample at 48 kHz
    // Limited to the parameter's range.
    double fastPhase = 0.0, fastRate = 0.01;
    p.GetProcessingOptions()->m_PhaseGroups[2].m_Rate = 0.1;
    p.GetProcessingOptions()->m_PhaseGroups[2].m_Reached = true;
    EXPECT_TRUE(p.SyncModulatorPhase(fastPhase, fastRate, 64, &rateParameter));
    EXPECT_DOUBLE_EQ(rateParameter.Value().Get(), 40.0);

    // "SynchronizePhase" puts every modulator in group 0.
    p.GetProcessingOptions()->m_SynchronizePhase = 1;
    double syncPhase = 0.0, syncRate = 0.003;
    p.SyncModulatorPhase(syncPhase, syncRate, 64, nullptr);
    EXPECT_EQ(p.GetProcessingOptions()->m_PhaseGroups[0].m_Count, 1);
}
}  // namespace audio_plugin_options_test
