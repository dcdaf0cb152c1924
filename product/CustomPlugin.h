// Sirelo: the edition-1 Quintor engine with the product's identity and built-in description.
#pragma once

#include "engine/YQuintorPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "presets/YPresetInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class CustomPluginControls;
class YDataTreeNode;
class YMultiParameter;
class YParameter;
class YParameterBase;

class CustomPlugin : public YQuintorPlugin, public YHostInstanceServices, public YPresetInstance
{
public:
    // The built-in description: its bytes in the library (zlib-compressed YBX).
    struct DescriptionBytes
    {
        const void* data = nullptr;
        int32_t size = 0;
    };

    // Builds the engine, takes the identity "Sirelo", makes the state object (the definition that
    // its presets and A/B comparison use) and loads the built-in description into it, then reads
    // the description's feature flags.
    explicit CustomPlugin(const YAudioPluginDescriptor& descriptor);
    ~CustomPlugin() override;

    // The parameter that supplies the output ceiling; null until Initialize binds it.
    YParameterBase* GetCeilingParameter() const { return m_CeilingParameter; }

    // ---- initialisation ---------------------------------------------------------------------
    // The base initialisation (with the options below), then the built-in modular settings, the
    // description's bindings to the chain, and one rebuild of the host parameter table.
    int32_t Initialize() override;
    // Options: macro control, modulator and MIDI counts, input buses, A/B sizes, oversampling
    // range, the resizable editor, smart interpolation.
    void RegisterParameters() override;
    // Creates the macro controls, then marks those of "ignoremultiparameters" not storable;
    // throws "Incorrect ignore multiparameters settings." for a bad list.
    void SetupChannels() override;
    // The ceiling parameter's gain when one is bound, else the instance's own ceiling.
    double GetOutputCeiling() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;

    // ---- stored state -----------------------------------------------------------------------
    // The product's keys, the stored modules and the A/B values of the public macro controls.
    void Store(const YStoreContext& context) override;
    // The complete modular settings (the chain) in place of the product's keys.
    void StoreEngineSettings(const YStoreContext& context);

    // ---- presets and A/B (YPresetInstance) --------------------------------------------------
    YAudioPlugin& GetPresetPlugin() override { return *this; }
    int32_t GetMacroControlCount() override { return GetMultiParameterCountInUse(); }
    YMultiParameter* GetMacroControl(int32_t index) override;
    // A processor of the chain by its name; throws "Module with id {0} has not been found.".
    YAudioPlugin* FindModule(const YString& id) override;
    void SendAllAutomation() override;
    // "EditorSize2", kept between "AB" and the current presets.
    void StoreInstanceKeys(const YStoreContext& context) override;

    // ---- the table and the macro controls ---------------------------------------------------
    void ClearParameters() override;
    // Deferred while a bulk update runs (Initialize): the table is then built once at its end.
    void RebuildParameterTable(bool notify) override;
    CustomPluginControls& GetControls() { return *m_Controls; }
    int32_t GetMultiParameterCountInUse() const;
    YMultiParameter& GetMultiParameterAt(int32_t index);
    // "publicmulti" and "presetfolders" of a description (0 and 1 when absent).
    static int32_t ReadPublicMulti(const YDataTreeNode& description);
    static int32_t ReadPresetFolders(const YDataTreeNode& description);

    // ---- editor size (kept for the host state) ------------------------------------------------
    bool IsEditorResizable() { return GetDefinition().IsResizable(); }
    int32_t GetEditorWidth() const { return m_EditorWidth; }
    int32_t GetEditorHeight() const { return m_EditorHeight; }
    void SetEditorSize(int32_t width, int32_t height)
    {
        m_EditorWidth = width;
        m_EditorHeight = height;
    }
    int32_t GetSmartInterpolation() const { return m_SmartInterpolation; }

    // ---- YHostInstanceServices --------------------------------------------------------------
    YAudioPlugin& GetServedInstance() override { return *this; }
    YHostParameterTable& GetHostParameterTable() override;
    void StoreState(const YStoreContext& context) override { Store(context); }
    std::atomic<int32_t>& GetHostAutomationMute() override { return m_HostAutomationMute; }

    // The built-in modular settings: their bytes in the library (zlib-compressed YBX).
    static DescriptionBytes GetBuiltInModularSettings();

    static DescriptionBytes GetBuiltInDescription();
    // Replaces the description that new instances load and returns the previous one (tests use
    // it to reach the failure path; an empty description throws).
    static DescriptionBytes SetBuiltInDescription(DescriptionBytes bytes);

private:
    void LoadBuiltInSettings(YDataTreeNode& root);
    void BindDescriptionItems();
    void ApplyIgnoredMultiParameters();
    // Marks the slot meters that the meter macros read as watched and every other one as not,
    // so that the chain measures only those. After every table build (the slots and the
    // macros' targets may be new).
    void WatchMeteredSlots();

    std::unique_ptr<CustomPluginControls> m_Controls;
    YParameterBase* m_CeilingParameter = nullptr;
    YString m_CeilingId;
    std::vector<int32_t> m_IgnoredMultiParameters;
    bool m_HasCeilingId = false;
    bool m_BulkUpdate = false;
    int32_t m_EditorWidth = 1920;
    int32_t m_EditorHeight = 934;
    int32_t m_SmartInterpolation = 32;
};

// Builds one product instance for a host entry point, owned by the caller. A YException of the
// construction is shown to the user in a warning box and then passed on.
std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor);
