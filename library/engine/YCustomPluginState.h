// The per-instance state of a plug-in built from a description (the product, or any instance
// given a custom editor): the description tree itself (this object is its root node), the A/B
// comparison slots, the oversampling exponent, the preset managers with their groups and last
// presets, the modules whose settings the product stores, and the custom editor's analyser and
// tuner displays with the lock that guards them.
#pragma once

#include "core/YCriticalSection.h"
#include "io/YDataTreeNode.h"
#include "parameters/YValueByte.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;

// A display control of the custom editor (analyser or tuner) that the state object owns.
class YStateDisplay
{
public:
    virtual ~YStateDisplay() = default;
};

class YCustomPluginState : public YDataTreeNode
{
public:
    static constexpr int32_t kDisplayCount = 16;

    struct StoredModule
    {
        YString name;
        YAudioPlugin* module = nullptr;  // the engine's; not owned
        uint8_t inPresets = 1;
    };
    struct GroupModule
    {
        YString name;
        YAudioPlugin* module = nullptr;  // not owned
    };

    // An empty root node, slot A current, the switch values 0..1, the oversampling value 0..3,
    // and the main preset manager (empty id).
    YCustomPluginState();
    ~YCustomPluginState() override;

    // Appends a preset manager: its id, empty folders and the names "INIT" for both slots.
    void RegisterPresetManager(const YString& id);
    // The index of the first manager whose id equals the text (case and accents ignored); throws
    // "Unknown preset ID." when there is none.
    int32_t FindPresetManager(const YString& id) const;
    int32_t GetPresetManagerCount() const { return int32_t(m_PresetIds.size()); }
    const YString& GetPresetId(int32_t index) const { return m_PresetIds[size_t(index)]; }
    // Slot 0 is A, 1 is B.
    const YString& GetPresetFolder(int32_t slot, int32_t index) const { return m_PresetFolders[slot & 1][size_t(index)]; }
    const YString& GetPresetName(int32_t slot, int32_t index) const { return m_PresetNames[slot & 1][size_t(index)]; }
    void SetPresetFolder(int32_t slot, int32_t index, const YString& folder) { m_PresetFolders[slot & 1][size_t(index)] = folder; }
    void SetPresetName(int32_t slot, int32_t index, const YString& name) { m_PresetNames[slot & 1][size_t(index)] = name; }

    // ---- A/B comparison ---------------------------------------------------------------------
    uint8_t GetCurrentSlot() const { return m_CurrentSlot; }
    void SetCurrentSlot(uint8_t slot) { m_CurrentSlot = slot ? 1 : 0; }
    bool AreSlotsInitialized() const { return m_SlotsInitialized != 0; }
    void SetSlotsInitialized(bool on) { m_SlotsInitialized = on ? 1 : 0; }
    std::vector<double>& GetSlotValues(int32_t slot) { return slot ? m_BValues : m_AValues; }
    YValueByte& GetAActive() { return m_AActive; }
    YValueByte& GetBActive() { return m_BActive; }
    // Sets the switch values from the current slot (A on for slot 0, B on for slot 1).
    void UpdateABSwitches();
    YValuePowerOfTwo& GetOversampling() { return m_Oversampling; }
    int32_t GetEditorLayoutIndex() const { return m_EditorLayoutIndex; }
    void SetEditorLayoutIndex(int32_t index) { m_EditorLayoutIndex = index; }

    // ---- stored modules and preset groups ---------------------------------------------------
    std::vector<StoredModule>& GetStoredModules() { return m_StoredModules; }
    std::vector<std::vector<int32_t>>& GetPresetGroupParameters() { return m_GroupParameters; }
    std::vector<std::vector<GroupModule>>& GetPresetGroupModules() { return m_GroupModules; }

    // ---- displays of the custom editor ------------------------------------------------------
    YCriticalSection& GetDisplayLock() { return m_DisplayLock; }
    bool AreDisplaysActive() const { return m_DisplaysActive != 0; }
    void SetDisplaysActive(bool on) { m_DisplaysActive = on ? 1 : 0; }
    // Source numbers 1..16; null where none is registered.
    YStateDisplay* GetAnalyzerDisplay(int32_t source) const { return m_Analyzers[size_t(source - 1)].get(); }
    YStateDisplay* GetTunerDisplay(int32_t source) const { return m_Tuners[size_t(source - 1)].get(); }
    void SetAnalyzerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display);
    void SetTunerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display);
    // Deletes every display of both tables (tuners first, each from the last entry to the first).
    void ClearDisplays();

private:
    using DisplayTable = std::unique_ptr<YStateDisplay>[kDisplayCount];
    static void ClearTable(DisplayTable& table);

    uint8_t m_CurrentSlot = 0;
    uint8_t m_SlotsInitialized = 0;
    std::vector<double> m_AValues;
    std::vector<double> m_BValues;
    YValueByte m_AActive;
    YValueByte m_BActive;
    YValuePowerOfTwo m_Oversampling;
    int32_t m_EditorLayoutIndex = 0;
    std::vector<StoredModule> m_StoredModules;
    std::vector<YString> m_PresetIds;
    std::vector<std::vector<int32_t>> m_GroupParameters;
    std::vector<std::vector<GroupModule>> m_GroupModules;
    std::vector<YString> m_PresetFolders[2];
    std::vector<YString> m_PresetNames[2];
    uint8_t m_DisplaysActive = 0;
    YCriticalSection m_DisplayLock;
    DisplayTable m_Analyzers;
    DisplayTable m_Tuners;
};
