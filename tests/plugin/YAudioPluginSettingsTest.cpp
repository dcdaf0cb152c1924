// The settings tree of an instance: its keys and their order, the sections, the locked
// parameters, presets, and byte-identical saves.
#include "SettingsTestInstance.h"

#include "parameters/YParameterLink.h"

#include <gtest/gtest.h>

namespace audio_plugin_settings_test
{
using namespace plugin_test;

namespace
{
YVariant Int(int32_t i)
{
    YVariant v;
    v.SetInt(i);
    return v;
}
void Set(YDataTreeNode& node, const char* key, const YVariant& v) { node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v); }

// Restores the tree (through the store step, as a host chunk would be).
void Restore(SettingsPlugin& p, YDataTreeNode& root) { YHostStateChunk::StoreLock(p, p, YStoreContext{0, &root}); }
void StoreInto(SettingsPlugin& p, YDataTreeNode& root) { p.Store(YStoreContext{YStoreContext::kStore, &root}); }

// Every option and section away from its default, and a lock on "Drive".
void ChangeEverything(SettingsPlugin& p)
{
    p.level.Value().Set(0.25);
    p.drive.Value().Set(0.75);
    p.dryWet.Value().Set(0.125);
    p.SetChannelMode(YAudioPlugin::kModeMono);
    p.SetBypass(true);
    p.SetSmartBypass(false);
    p.SetAutoGainEnabled(true);
    p.SetLimiterEnabled(true);
    p.SetLatencyReporting(false);
    p.SetSleepOnSilence(false);
    p.SetRandomizerCompensation(false);
    p.SetOversamplingIndex(8);
    p.SetOfflineOversamplingIndex(3);
    p.SetHQOversampling(false);
    p.SetControllerAlias(4, 7);
    p.SetSampleAccurateEvents(false);
    p.GetProcessingOptions()->m_ModulationBlockSize = 64;
    p.GetProcessingOptions()->m_OfflineModulationBlockSize = 512;
    p.sections.items[0] = {3, 0};
    p.sections.parameterValues[0][0] = 9;
    p.sections.items[1] = {0, 5};
    p.sections.lfosOn = false;
    p.sections.controller = 12;
    p.sections.arp = 2;
    p.GetParamLock()->SetEnabled(true);
    p.GetParamLock()->AddLink(YString("Drive"));
}
}  // namespace

TEST(YAudioPluginSettings, AFreshStoreWritesTheHeaderKeysAndNoEmptySections)
{
    SettingsHost host;
    YDataTreeNode root(YString("Sirelosettings"));
    StoreInto(*host.plugin, root);
    // The marker, the version and the one per-tree option whose initial value is not the value a
    // missing key gives; every parameter, option and section is at its default.
    EXPECT_EQ(AttributeKeys(root), (std::vector<std::string>{"#", "Version", "MaxLFOBlockSize"}));
    EXPECT_TRUE(root.GetAttribute(YHashedKey::FromLiteral("#")).AsBool());
    EXPECT_EQ(root.GetAttribute(YHashedKey::FromLiteral("Version")).AsInt(), 67328);
    EXPECT_EQ(root.GetAttribute(YHashedKey::FromLiteral("MaxLFOBlockSize")).AsInt(), 32);
    EXPECT_EQ(root.m_SubItems.m_Count, 0);

    // Parallelization is written (on) where the instance keeps it.
    host.plugin->SetOptionByte(2, uint8_t(host.plugin->GetOptionByte(2) | 0x10));
    YDataTreeNode again(YString("Sirelosettings"));
    StoreInto(*host.plugin, again);
    EXPECT_EQ(AttributeKeys(again), (std::vector<std::string>{"#", "Version", "MaxLFOBlockSize", "Parallelization"}));
}

TEST(YAudioPluginSettings, StoreRestoreStoreGivesTheSameBytes)
{
    for (bool xml : {false, true})
    {
        YDataTreeNode::SetDisableYBX(xml);
        SettingsHost first;
        ChangeEverything(*first.plugin);
        const std::vector<uint8_t> saved = first.Save();
        EXPECT_EQ(first.Save(), saved) << xml;

        SettingsHost second;
        ASSERT_TRUE(second.Load(saved));
        EXPECT_EQ(second.Save(), saved) << xml;
        SettingsPlugin& p = *second.plugin;
        EXPECT_DOUBLE_EQ(p.dryWet.Value().Get(), 0.125) << xml;  // an id with a blank
        EXPECT_DOUBLE_EQ(p.drive.Value().Get(), 0.75) << xml;
        EXPECT_EQ(p.GetChannelMode(), YAudioPlugin::kModeMono) << xml;
        EXPECT_EQ(p.GetOversamplingIndex(), 8) << xml;
        EXPECT_EQ(p.GetControllerAlias(4), 7) << xml;
        EXPECT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 64) << xml;
        EXPECT_EQ(p.sections.items[0][0], 3) << xml;
        EXPECT_EQ(p.sections.parameterValues[0][0], 9) << xml;
        EXPECT_FALSE(p.sections.lfosOn) << xml;
        EXPECT_EQ(p.sections.arp, 2) << xml;
        EXPECT_TRUE(p.GetParamLock()->IsEnabled()) << xml;
        ASSERT_EQ(p.GetParamLock()->GetLinkCount(), 1) << xml;
        EXPECT_EQ(p.GetParamLock()->GetLink(0)->GetTargetIndex(), 1) << xml;
    }
    YDataTreeNode::SetDisableYBX(false);
}

TEST(YAudioPluginSettings, ALockedParameterSurvivesARestoreThatChangesIt)
{
    struct Case
    {
        bool enabled;      // the set is on
        bool linkEnabled;  // the link puts its value back
        double low, high;  // the link's range
        double before;     // the parameter before the restore (the tree holds 0.8)
        double after;
    };
    const Case cases[] = {
        {true, true, 0.0, 1.0, 0.3, 0.3},   // locked: the tree's value is ignored
        {false, true, 0.0, 1.0, 0.3, 0.8},  // a disabled set changes nothing
        {true, true, 0.2, 0.5, 0.9, 0.5},   // the remembered value is limited to the range
        {true, false, 0.0, 1.0, 0.3, 0.8},  // remembered but not put back
    };
    SettingsHost source;
    source.plugin->drive.SetNormalized(0.8);
    const std::vector<uint8_t> chunk = source.Save();
    for (const Case& c : cases)
    {
        SettingsHost host;
        SettingsPlugin& p = *host.plugin;
        YParamLock& lock = *p.GetParamLock();
        YParameterLink* link = lock.AddLink(YString("Drive"));
        link->SetLow(c.low);
        link->SetHigh(c.high);
        link->SetEnabled(c.linkEnabled);
        lock.SetEnabled(c.enabled);
        p.drive.SetNormalized(c.before);
        ASSERT_TRUE(host.Load(chunk));
        EXPECT_NEAR(p.drive.GetNormalized(), c.after, 1e-12) << c.enabled << c.linkEnabled << c.before;
        // The restored tree had no lock: the set of the restored state is off and empty.
        EXPECT_EQ(lock.GetRestoreDepth(), 0);
    }
}

TEST(YAudioPluginSettings, NestedRestoresRememberAndPutBackOnce)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    YParamLock& lock = *p.GetParamLock();
    lock.AddLink(YString("Level"));
    lock.SetEnabled(true);
    p.level.SetNormalized(0.3);
    lock.BeginRestore();
    p.level.SetNormalized(0.6);
    lock.BeginRestore();  // a module's restore inside: remembers nothing new
    p.level.SetNormalized(0.7);
    lock.EndRestore();  // and puts nothing back
    EXPECT_DOUBLE_EQ(p.level.GetNormalized(), 0.7);
    lock.EndRestore();
    EXPECT_DOUBLE_EQ(p.level.GetNormalized(), 0.3);
}

TEST(YAudioPluginSettings, APresetLeavesTheGlobalOptionsAndTheLockAlone)
{
    SettingsHost source;
    ChangeEverything(*source.plugin);
    // The preset loader and the undo step flag the tree; a preset saver flags it before storing.
    YDataTreeNode preset(YString("Sirelosettings"));
    preset.m_Flags |= YStoreContext::kPresetTreeFlag;
    StoreInto(*source.plugin, preset);
    EXPECT_FALSE(preset.HasSubItem(YString("ParamLock")));
    EXPECT_FALSE(preset.HasAttribute(YHashedKey::FromLiteral("ChannelMode")));
    // A state with every option, read as a preset, changes none of them either.
    YDataTreeNode state(YString("Sirelosettings"));
    StoreInto(*source.plugin, state);
    state.m_Flags |= YStoreContext::kPresetTreeFlag;

    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.SetChannelMode(YAudioPlugin::kModeStereo);
    p.SetOversamplingIndex(2);
    p.GetProcessingOptions()->m_ModulationBlockSize = 128;
    p.SetLimiterEnabled(false);
    YParameterLink* kept = p.GetParamLock()->AddLink(YString("Level"));
    p.GetParamLock()->SetEnabled(false);
    Restore(p, state);
    // The sound comes from the preset ...
    EXPECT_DOUBLE_EQ(p.drive.Value().Get(), 0.75);
    EXPECT_EQ(p.sections.items[0][0], 3);
    // ... the options and the lock stay.
    EXPECT_EQ(p.GetChannelMode(), YAudioPlugin::kModeStereo);
    EXPECT_EQ(p.GetOversamplingIndex(), 2);
    EXPECT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 128);
    EXPECT_FALSE(p.IsLimiterEnabled());
    EXPECT_FALSE(p.GetParamLock()->IsEnabled());
    ASSERT_EQ(p.GetParamLock()->GetLinkCount(), 1);
    EXPECT_EQ(p.GetParamLock()->GetLink(0), kept);
}

TEST(YAudioPluginSettings, OlderTreesReadParameterKeysAndHaveVersionZero)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    YDataTreeNode root(YString("Sirelosettings"));
    YVariant v;
    v.SetDouble(0.4);
    Set(root, "parameterDrive", v);
    Set(root, "#Level", v);  // not read without the marker
    Restore(p, root);
    EXPECT_DOUBLE_EQ(p.drive.Value().Get(), 0.4);
    EXPECT_DOUBLE_EQ(p.level.Value().Get(), p.level.Value().GetDefault());
    EXPECT_EQ(p.GetRestoredVersion(), 0);
}

TEST(YAudioPluginSettings, SectionsRestoreWhatIsThereAndResetTheRest)
{
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.sections.items[0] = {4, 6};
    p.sections.items[1] = {1, 1};
    YDataTreeNode root(YString("Sirelosettings"));
    Set(root, "#", Int(1));
    Set(*root.GetOrAddSubItem(YString("MultiParameters"))->GetOrAddSubItem(YString("MultiParameter0")), "Value", Int(2));
    Restore(p, root);
    EXPECT_EQ(p.sections.items[0], (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(p.sections.resets[0][1], 2);  // settings and parameter walks both reset it
    EXPECT_EQ(p.sections.items[1], (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(p.sections.lfosOn);
    EXPECT_EQ(p.sections.resetBeforeRestore, 1);
}

TEST(YAudioPluginSettings, AFailingSectionLeavesTheOthersRestored)
{
    SettingsHost source;
    ChangeEverything(*source.plugin);
    YDataTreeNode root(YString("Sirelosettings"));
    StoreInto(*source.plugin, root);

    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.sections.throwInMultiParameterSettings = true;
    Restore(p, root);
    EXPECT_EQ(p.sections.items[1][1], 5);
    EXPECT_FALSE(p.sections.lfosOn);
    EXPECT_EQ(p.sections.controller, 12);
    EXPECT_EQ(p.sections.arp, 2);
    EXPECT_TRUE(p.GetParamLock()->IsEnabled());
    EXPECT_EQ(p.GetParamLock()->GetLinkCount(), 1);
    EXPECT_EQ(p.GetProcessingOptions()->m_ModulationBlockSize, 64);
}

TEST(YAudioPluginSettings, SwitchedOffLFOsWriteEnabledFalseEvenWithoutTargets)
{
    SettingsHost host;
    host.plugin->sections.lfosOn = false;
    YDataTreeNode root(YString("Sirelosettings"));
    StoreInto(*host.plugin, root);
    ASSERT_TRUE(root.HasSubItem(YString("LFOs")));
    YDataTreeNode* lfos = root.GetCachedSubItem();
    EXPECT_EQ(AttributeKeys(*lfos), (std::vector<std::string>{"Enabled"}));
    EXPECT_FALSE(lfos->GetAttribute(YHashedKey::FromLiteral("Enabled")).AsBool());
    EXPECT_EQ(lfos->m_SubItems.m_Count, 0);
}

TEST(YAudioPluginSettings, ARestoreNotifiesAndTakesTheRestoredValuesAsSent)
{
    SettingsHost source;
    source.plugin->dryWet.SetNormalized(0.9);
    const std::vector<uint8_t> chunk = source.Save();
    SettingsHost host;
    SettingsPlugin& p = *host.plugin;
    p.SetHostParameterTable(&p.table);
    ASSERT_TRUE(host.Load(chunk));
    EXPECT_EQ(p.restoredCount, 1);
    EXPECT_DOUBLE_EQ(p.table.GetRow(2).m_LastSentValue, 0.9);
    EXPECT_TRUE(host.adapter.IsLatencyPending());
    // The host hears the one restored value that changed, and no gesture stays open.
    EXPECT_EQ(host.adapter.performed, (std::vector<std::pair<int32_t, double>>{{2, 0.9}}));
    EXPECT_EQ(host.adapter.GetOpenGestureCount(), 0);
}
}  // namespace audio_plugin_settings_test
