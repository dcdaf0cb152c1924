#include "gui/window/YGlobalGUISettings.h"

#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "gui/window/YStoreContext.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YSystemFolders.h"
#include "runtime/YModule.h"

std::atomic<int32_t> g_GPUAcceleration{2};
std::atomic<bool> g_HighDPI{true};
std::atomic<int32_t> g_GUIFramesPerSecond{40};
std::atomic<bool> g_EnablePluginKeyboardInput{false};
std::atomic<bool> g_ForwardPluginKeyboardInput{true};
std::atomic<bool> g_PluginSleepOnSilence{true};
std::atomic<bool> g_CheckForUpdates{true};
std::atomic<bool> g_SaturationAntialiasing{true};
std::atomic<int32_t> g_SamplePreloadingLength{1};
std::atomic<int32_t> g_SampleMaxMemory{10000};
std::atomic<bool> g_SampleMinimizeSize{true};
std::atomic<bool> g_DisableYBX{false};
std::atomic<int32_t> g_ParallelLoadingThreads{4};
std::atomic<bool> g_TabletMode{false};

namespace
{
// The settings in the order in which they are stored and loaded, with the value that loading
// gives for a missing key and that storing leaves out.
struct Setting
{
    const char* key;
    std::atomic<int32_t>* number;
    std::atomic<bool>* flag;
    int32_t defaultValue;  // the sample root (neither number nor flag) has the default root
};

const Setting kSettings[] = {
    {"Enable", &g_GPUAcceleration, nullptr, 1},
    {"HDPI", nullptr, &g_HighDPI, 1},
    {"FPS", &g_GUIFramesPerSecond, nullptr, 40},
    {"EnablePluginKeyboardInput", nullptr, &g_EnablePluginKeyboardInput, 1},
    {"ForwardPluginKeyboardInput", nullptr, &g_ForwardPluginKeyboardInput, 1},
    {"PluginSleepOnSilence", nullptr, &g_PluginSleepOnSilence, 1},
    {"CheckForUpdates", nullptr, &g_CheckForUpdates, 1},
    {"SaturationAntialiasing", nullptr, &g_SaturationAntialiasing, 1},
    {"SamplePreloadingLength", &g_SamplePreloadingLength, nullptr, 1},
    {"SampleMaxMemory", &g_SampleMaxMemory, nullptr, 4000},
    {"SampleMinimizeSize", nullptr, &g_SampleMinimizeSize, 1},
    {"DisableYBX", nullptr, &g_DisableYBX, 0},
    {"ParallelLoadingThreads", &g_ParallelLoadingThreads, nullptr, 4},
    {"SampleRoot", nullptr, nullptr, 0},
    {"TabletMode", nullptr, &g_TabletMode, 0},
};

void Store(YDataTreeNode& node, const Setting& s)
{
    const YHashedKey key = YHashedKey::FromLiteral(s.key);
    YVariant value;
    if (s.number)
    {
        const int32_t v = s.number->load(std::memory_order_relaxed);
        if (v == s.defaultValue) return node.RemoveAttribute(key);
        value.SetInt(v);
    }
    else if (s.flag)
    {
        const bool v = s.flag->load(std::memory_order_relaxed);
        if (v == (s.defaultValue != 0)) return node.RemoveAttribute(key);
        value.SetInt8(v ? 1 : 0);
    }
    else
    {
        if (GetSampleRoot().CompareNoCase(GetDefaultSampleRoot()) == 0) return node.RemoveAttribute(key);
        value.SetText(GetSampleRoot());
    }
    node.SetAttribute(key, value);
}

void Load(YDataTreeNode& node, const Setting& s)
{
    const YHashedKey key = YHashedKey::FromLiteral(s.key);
    const bool present = node.HasAttribute(key);
    if (s.number)
        s.number->store(present ? node.GetCachedAttribute().AsInt() : s.defaultValue, std::memory_order_relaxed);
    else if (s.flag)
        s.flag->store(present ? node.GetCachedAttribute().AsBool() : s.defaultValue != 0, std::memory_order_relaxed);
    else if (present)
        node.GetCachedAttribute().GetText(GetSampleRoot());
    else
        GetSampleRoot() = GetDefaultSampleRoot();
}
}  // namespace

const YString& GetDefaultSampleRoot()
{
    static const YString root = YFile::JoinPath(GetSystemFolderPath(kSystemFolderProgramFiles), YString("Samples"));
    return root;
}

YString& GetSampleRoot()
{
    static YString root = GetDefaultSampleRoot();
    return root;
}

void SerializeGlobalGUISettings(YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    for (const Setting& s : kSettings)
    {
        if (storing)
            Store(node, s);
        else
            Load(node, s);
    }
    GetSampleRoot() = YFile::MakeAbsolutePath(GetSampleRoot());
    if (!storing)
    {
        if (!YFile::DirectoryExists(GetSampleRoot())) GetSampleRoot() = GetDefaultSampleRoot();
        YDataTreeNode::SetDisableYBX(g_DisableYBX.load(std::memory_order_relaxed));
    }
}

uint32_t GetGUITimerPeriod()
{
    const int32_t fps = g_GUIFramesPerSecond.load(std::memory_order_relaxed);
    return uint32_t(1000 / (fps < 1 ? 1 : fps));
}

YString GetGlobalGUISettingsPath() { return YModule::GetDataPath_File_User(YString("GPU.xml"), false); }
