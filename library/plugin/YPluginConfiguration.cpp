#include "plugin/YPluginConfiguration.h"

#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "parameters/YAssignAllOption.h"
#include "plugin/YAudioPlugin.h"
#include "runtime/YModule.h"

#include <atomic>

namespace
{
struct SwitchEntry
{
    const char* m_Key;
    uint8_t m_Default;
};
constexpr SwitchEntry kSwitches[YPluginConfiguration::kSwitchCount] = {
    {"ACM", 0},
    {"Surround", 0},
    {"Ambisonics", 0},
    {"ConfirmationEnabled", 1},
    {"DefaultColorsByType", 1},
    {"AllowStyleChangeToFit", 1},
};

std::atomic<uint8_t> g_Switches[YPluginConfiguration::kSwitchCount] = {
    YPluginConfiguration::kUnread, 0, 0, 1, 1, 1};

constexpr char kPluginConfigurationFile[] = "YPluginConfiguration.xml";
constexpr char kGlobalConfigurationFile[] = "GlobalConfiguration.xml";
constexpr char kConfigurationRoot[] = "Configuration";
constexpr char kBandDefaults[] = "BandPluginDefaultSettings";

// Loads a configuration document into the tree; a missing, locked or empty file leaves an
// empty "Configuration" root, so that every setting takes its default.
void LoadConfigurationFile(const YString& path, YDataTreeNode& tree)
{
    try
    {
        YFileStream stream(path, YFileStream::kRead);
        tree.Load(stream);
    }
    catch (const YException&)
    {
        tree.Clear();
        tree.m_Name = YString(kConfigurationRoot);
    }
}
}

uint8_t YPluginConfiguration::Get(Switch which) { return g_Switches[which].load(std::memory_order_relaxed); }

void YPluginConfiguration::Apply(const YDataTreeNode& root)
{
    for (int32_t i = 0; i < kSwitchCount; ++i)
    {
        const YHashedKey key = YHashedKey::FromLiteral(kSwitches[i].m_Key);
        const YDataTreeAttribute* entry = root.m_Attributes.Find(key);
        const uint8_t value = entry ? uint8_t(entry->m_Value.AsInt()) : kSwitches[i].m_Default;
        g_Switches[i].store(value, std::memory_order_relaxed);
    }
    // The parameter groups below the plug-in read "ACM" through their own switch.
    YAssignAllOption::Set(Get(kACM) != 0);
}

void YPluginConfiguration::MarkUnread()
{
    g_Switches[kACM].store(kUnread, std::memory_order_relaxed);
    YAssignAllOption::Set(false);
}

// ---- the instance's operations ----

void YAudioPlugin::LoadPluginConfigurationFile(YDataTreeNode& tree)
{
    LoadConfigurationFile(YFile::JoinPath(YModule::GetDataPath_User(YString(), false), YString(kPluginConfigurationFile)), tree);
}

void YAudioPlugin::LoadPluginConfiguration()
{
    if (YPluginConfiguration::IsRead()) return;
    YDataTreeNode tree{YString(kConfigurationRoot)};
    LoadPluginConfigurationFile(tree);
    YPluginConfiguration::Apply(tree);
}

YString YAudioPlugin::GetGlobalConfigurationPath() const
{
    return YModule::GetDataPath_File_User(GetModule(), YString(kGlobalConfigurationFile), false);
}

void YAudioPlugin::LoadGlobalConfiguration(YDataTreeNode& tree) const
{
    LoadConfigurationFile(GetGlobalConfigurationPath(), tree);
}

void YAudioPlugin::SaveGlobalConfiguration(YDataTreeNode& tree) const
{
    tree.m_Name = YString(kConfigurationRoot);
    tree.RemoveSubItems(YString(kBandDefaults));
    // With the framework's text switch on, a readable file: plain XML, not compressed.
    if (YDataTreeNode::IsYBXDisabled())
        tree.SaveXMLFile(GetGlobalConfigurationPath(), false);
    else
        tree.SaveYBXFile(GetGlobalConfigurationPath(), true);
}
