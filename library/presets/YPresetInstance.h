// The instance's own presets and its A/B comparison: what a plug-in instance that carries a
// definition (YPluginDefinition) does with preset files, preset IDs, the two comparison slots
// and the oversampling choice. An instance class offers it by deriving from this class as well
// as from YAudioPlugin and answering the few questions below about itself; the instance core
// stays free of presets.
//
// Preset files: one XML ".preset" file per preset, in folders below the preset root of its ID:
// the documents folder, the company folder ("company", blanks removed), the product folder
// ("name"), and for a further ID a folder "@" followed by the ID. A file holds a tree "preset"
// with the ID's macro values (attribute "<number>", the normalized value as text) and a sub-item
// per stored module; a whole-instance preset also names the current presets of the further IDs
// in its "Presets" sub-item.
//
// Preset files are the user's: a file that cannot be read whole, or that holds no preset, is
// refused with a YException before anything is applied, and an apply that fails half-way puts
// the settings from before it back. A file is replaced only once its new bytes are written.
//
// GUI thread only. Applying takes the instance's processing lock only with "resetonpreset".
#pragma once

#include "core/YString.h"
#include "presets/YPluginDefinition.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
class YDataTreeNode;
class YMultiParameter;
struct YStoreContext;

class YPresetInstance
{
public:
    // With a definition of its own.
    YPresetInstance();
    // Without a definition yet: the instance keeps one elsewhere (its state object) and names it
    // with UseDefinition before anything else here runs.
    struct DefinitionKeptElsewhere
    {
    };
    explicit YPresetInstance(DefinitionKeptElsewhere);
    virtual ~YPresetInstance();
    YPresetInstance(const YPresetInstance&) = delete;
    YPresetInstance& operator=(const YPresetInstance&) = delete;

    // ---- what the instance answers -------------------------------------------------------------
    // The instance itself (its locks, name, host interface and oversampling).
    virtual YAudioPlugin& GetPresetPlugin() = 0;
    // The instance's macro controls, from 0.
    virtual int32_t GetMacroControlCount() = 0;
    virtual YMultiParameter* GetMacroControl(int32_t index) = 0;
    // The module of an id; throws "Module with id {0} has not been found." when there is none.
    virtual YAudioPlugin* FindModule(const YString& id) = 0;
    // A module's own settings store (the module's Store).
    virtual void StoreModule(YAudioPlugin& module, const YStoreContext& context);
    // Records the current settings as one undo step (the instance's undo history).
    virtual void UndoStoreSettings();
    // Set-up under the instance's locks with the latency passed to the host.
    virtual void ResetUnderLocks();
    // Sends every host-visible parameter's value to the host (nothing by default).
    virtual void SendAllAutomation() {}
    // Whether a macro control's lock holds its value against presets.
    virtual bool IsMacroControlLocked(int32_t /*index*/) { return false; }
    // The instance's own keys that its stored state keeps between "AB" and the current presets
    // (nothing by default).
    virtual void StoreInstanceKeys(const YStoreContext& /*context*/) {}

    // ---- the definition ------------------------------------------------------------------------
    YPluginDefinition& GetDefinition() { return *m_Definition; }
    // From now on the given definition (not owned; it must outlive this object's use of it).
    void UseDefinition(YPluginDefinition& definition);
    // Adds every "presetid" item of the description as a preset ID with its macro and module
    // lists (once, after the description is loaded).
    void ReadPresetIDs();

    // ---- preset files --------------------------------------------------------------------------
    // The ID's current name (and folder) in the active slot; callers may assign them.
    YString& GetCurrentPresetName(const YString& id);
    YString& GetCurrentPresetFolder(const YString& id);
    YString GetPresetRootPath(const YString& id, bool allUsers);
    YString GetPresetFilePath(const YString& folder, const YString& name, const YString& id);
    void StorePresetNode(YDataTreeNode& node, const YString& id);
    void ApplyPresetNode(YDataTreeNode& node, const YString& id);
    void LoadPreset(const YString& id);
    void SavePreset(const YString& folder, const YString& name, const YString& id);
    void StepPreset(int32_t direction, const YString& id);
    void RandomizePresetID(const YString& id, bool small);
    void StoreModuleList(const YStoreContext& context, std::vector<YPluginDefinition::ModuleEntry>& list);

    // Macro values in a preset tree: "<number>" = the normalized value as text (10 significant
    // digits; moved to the nearest step from 3 steps on; 0 for an empty range), only for
    // controls stored in presets.
    static void StoreMacroToPreset(YMultiParameter& control, YDataTreeNode& node);
    // Loads the value (or the default where the tree has none), writes its normalized value into
    // values at the control's index (when it lies inside) and applies it. Nothing when locked or
    // not stored in presets.
    static void LoadMacroFromPreset(YMultiParameter& control, YDataTreeNode& node, YDoubleArray& values, bool locked);

    // ---- A/B comparison and oversampling -------------------------------------------------------
    void SetupDefinitionControls();
    void CaptureABSlot();
    void ApplyABSlot(bool notify);
    void UpdateABSwitches();
    void ToggleAB();
    void CopyABSlot();
    void ApplyOversamplingChoice(bool setUp);
    // The definition's part of the instance's stored state, in the product's order: "Oversampling",
    // "AB", the instance's own keys (StoreInstanceKeys), the current preset of every ID ("PresetFolderA"/"PresetFolderB" with "presetfolders",
    // "PresetNameA"/"PresetNameB", each followed by the ID), the store-module list and the slot
    // values as the binary sub-items "a" and "b".
    void StoreDefinitionState(const YStoreContext& context);

private:
    // The public macro controls (the first "publicmulti" ones that exist).
    int32_t GetPublicMacroCount();
    void ApplyPresetNodeUnsafe(YDataTreeNode& node, int32_t index);
    YString& CurrentName(int32_t index);
    YString& CurrentFolder(int32_t index);

    std::unique_ptr<YPluginDefinition> m_OwnDefinition;
    YPluginDefinition* m_Definition = nullptr;
};
