// The product's definition object, owned by the instance: the built-in description (this object
// is its root node), the table of preset IDs with the current preset of every ID in each A/B
// slot, the A/B comparison state and the oversampling choice, the modules stored with the
// instance and the custom editor's layout index.
//
// A preset ID names a part of the instance that has presets of its own; the empty ID (index 0)
// is the whole instance and always exists. The arrays of current folders and names always hold
// one entry per ID.
#pragma once

#include "core/YDoubleArray.h"
#include "core/YStringArray.h"
#include "io/YDataTreeNode.h"
#include "parameters/YValue.h"
#include "parameters/YValueByte.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;

class YPluginDefinition : public YDataTreeNode
{
public:
    // A module stored with the instance or with a preset ID.
    struct ModuleEntry
    {
        YString m_Name;
        YAudioPlugin* m_Module = nullptr;  // the engine's; not owned
        uint8_t m_InPresets = 1;
    };

    // An empty root node, slot A active, the switches 0..1, the oversampling choice 0..3 (narrowed
    // later from the description) and the whole-instance preset ID.
    YPluginDefinition();
    ~YPluginDefinition() override;
    YPluginDefinition(const YPluginDefinition&) = delete;
    YPluginDefinition& operator=(const YPluginDefinition&) = delete;

    // ---- the description -----------------------------------------------------------------------
    YDataTreeNode& GetDescription() { return *this; }
    // A root attribute of the description as an integer or a text, with its default.
    int32_t GetDescriptionInt(const char* key, int32_t defaultValue) const;
    YString GetDescriptionText(const char* key, const YString& defaultValue) const;
    // "publicmulti": how many of the first macro controls take part in presets, A/B and
    // randomisation (0 when missing).
    int32_t GetPublicMacroCount() const { return GetDescriptionInt("publicmulti", 0); }
    // "presetfoldersshow" (0 when missing).
    int32_t ShowPresetFolders() const { return GetDescriptionInt("presetfoldersshow", 0); }

    // ---- preset IDs ----------------------------------------------------------------------------
    // Appends the ID with the empty folder and the name "INIT" in both slots.
    void AddPresetID(const YString& id);
    // The first ID equal to the text (ignoring case and accents); throws "Unknown preset ID.".
    int32_t FindPresetID(const YString& id) const;
    int32_t GetPresetIDCount() const { return m_PresetIDs.GetCount(); }
    const YString& GetPresetID(int32_t index) const { return m_PresetIDs[index]; }
    // The ID's current folder and name in a slot (0 = A, 1 = B).
    YString& CurrentFolder(int32_t slot, int32_t index) { return m_CurrentFolders[slot & 1][index]; }
    YString& CurrentName(int32_t slot, int32_t index) { return m_CurrentNames[slot & 1][index]; }
    YStringArray& CurrentFolders(int32_t slot) { return m_CurrentFolders[slot & 1]; }
    YStringArray& CurrentNames(int32_t slot) { return m_CurrentNames[slot & 1]; }
    // For ID index i of 1 or more: entry i - 1 of each.
    std::vector<std::vector<int32_t>>& GetMacroLists() { return m_MacroLists; }
    std::vector<std::vector<ModuleEntry>>& GetModuleLists() { return m_ModuleLists; }
    std::vector<ModuleEntry>& GetStoreModules() { return m_StoreModules; }

    // ---- A/B comparison and oversampling -------------------------------------------------------
    uint8_t GetActiveSlot() const { return m_ActiveSlot; }
    void SetActiveSlot(uint8_t slot) { m_ActiveSlot = slot ? 1 : 0; }
    bool AreSlotsFilled() const { return m_SlotsFilled != 0; }
    void SetSlotsFilled(bool on) { m_SlotsFilled = on ? 1 : 0; }
    YDoubleArray& GetSlotValues(int32_t slot) { return (slot & 1) ? m_BValues : m_AValues; }
    YValueByte& GetASwitch() { return m_ASwitch; }
    YValueByte& GetBSwitch() { return m_BSwitch; }
    // The switches from the active slot: A on for slot A, B on for slot B (each write raises the
    // value's changed flag).
    void UpdateABSwitches();
    YValuePowerOfTwo& GetOversamplingChoice() { return m_OversamplingChoice; }
    int32_t GetGUIIndex() const { return m_GUIIndex; }
    // The description's "resizable": the editor may be resized.
    bool IsResizable() const { return m_Resizable; }
    void SetResizable(bool on) { m_Resizable = on; }
    void SetGUIIndex(int32_t index) { m_GUIIndex = index; }

    // The slot arrays' sizing: count n with capacity n up to 2, else the next power of two.
    static void Resize(YDoubleArray& array, int32_t count);
    // destination becomes a copy of source (same count, capacity by the same rule).
    static void Assign(YDoubleArray& destination, const YDoubleArray& source);
    static void Assign(YStringArray& destination, const YStringArray& source);

private:
    uint8_t m_ActiveSlot = 0;
    uint8_t m_SlotsFilled = 0;
    YDoubleArray m_AValues;
    YDoubleArray m_BValues;
    YValueByte m_ASwitch;
    YValueByte m_BSwitch;
    YValuePowerOfTwo m_OversamplingChoice;
    int32_t m_GUIIndex = 0;
    bool m_Resizable = true;
    std::vector<ModuleEntry> m_StoreModules;
    YStringArray m_PresetIDs;
    std::vector<std::vector<int32_t>> m_MacroLists;
    std::vector<std::vector<ModuleEntry>> m_ModuleLists;
    YStringArray m_CurrentFolders[2];
    YStringArray m_CurrentNames[2];
};
