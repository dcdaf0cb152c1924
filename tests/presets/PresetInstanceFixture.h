// An instance with presets for the tests: six macro controls (the first four public, through a
// stand-in multiparameter host), modules with one setting each, and counters of what the preset
// code asked of it. The description is given as XML text.
#pragma once

#include "PresetTestSupport.h"
#include "parameters/FakeMultiParameterHost.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "presets/YPresetInstance.h"
#include "presets/YPresetTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace preset_test
{
inline YAudioPluginDescriptor Descriptor(const char* name)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString::FromCString(name);
    return d;
}

// A processor module whose settings are one number, "Drive" (default 0.5).
class FakeModule : public YAudioPlugin
{
public:
    explicit FakeModule(const char* id) : YAudioPlugin(Descriptor(id)), m_Id(id) {}

    void Store(const YStoreContext& context) override
    {
        const YHashedKey key = YHashedKey::FromLiteral("Drive");
        YDataTreeNode& node = *context.m_Node;
        if (context.IsStoring())
        {
            YVariant value;
            value.SetDouble(drive);
            node.SetAttribute(key, value);
            return;
        }
        drive = node.HasAttribute(key) ? node.GetCachedAttribute().AsDouble() : 0.5;
        if (failOnLoad) throw YException(YString("module failed"));
    }

    std::string m_Id;
    double drive = 0.5;
    bool failOnLoad = false;
};

class TestInstance : public YAudioPlugin, public YPresetInstance
{
public:
    static constexpr const char* kDescription =
        "<plugin name=\"Sirelo\" publicmulti=\"4\" maxoversampling=\"4\">"
        "<presetid name=\"Voice FX\" Modules=\"Voice\">5, 6</presetid>"
        "</plugin>";

    explicit TestInstance(const std::string& description = kDescription) : YAudioPlugin(Descriptor("Sirelo")), host(4, 0)
    {
        for (int i = 0; i < 6; ++i) host.AddMultiParameter();
        for (const char* id : {"Main", "Voice"}) modules.push_back(std::make_unique<FakeModule>(id));
        YMemoryStream bytes;
        bytes.Write(description.data(), int64_t(description.size()));
        bytes.Seek(0, YStream::kFromStart);
        LoadPresetTree(bytes, GetDefinition().GetDescription(), YString("description"));
        GetDefinition().GetStoreModules().push_back(YPluginDefinition::ModuleEntry{YString("Main"), modules[0].get(), 1});
        ReadPresetIDs();
        SetupDefinitionControls();
    }

    YAudioPlugin& GetPresetPlugin() override { return *this; }
    int32_t GetMacroControlCount() override { return host.GetMultiParameterCount(); }
    YMultiParameter* GetMacroControl(int32_t index) override { return host.GetMultiParameter(index); }
    YAudioPlugin* FindModule(const YString& id) override
    {
        for (auto& m : modules)
            if (YString::FromCString(m->m_Id.c_str()).CompareNoCase(id) == 0) return m.get();
        YFormat text(YString("Module with id {0} has not been found."));
        text.AddString(id);
        throw YException(text);
    }
    void UndoStoreSettings() override { ++undoSteps; }
    void ResetUnderLocks() override
    {
        ++resets;
        YPresetInstance::ResetUnderLocks();
    }
    bool IsMacroControlLocked(int32_t index) override { return locked.count(index) != 0; }

    double Macro(int i) { return host.MP(i).m_Value.Value().Get(); }
    void SetMacro(int i, double v) { host.MP(i).SetAutomationTarget(v); }
    FakeModule& Module(int i) { return *modules[size_t(i)]; }

    // Every setting that presets and A/B touch.
    std::vector<double> Snapshot()
    {
        std::vector<double> values;
        for (int i = 0; i < 6; ++i) values.push_back(Macro(i));
        for (auto& m : modules) values.push_back(m->drive);
        return values;
    }

    FakeMultiParameterHost host;
    std::vector<std::unique_ptr<FakeModule>> modules;
    std::set<int32_t> locked;
    int undoSteps = 0;
    int resets = 0;
};
}  // namespace preset_test
