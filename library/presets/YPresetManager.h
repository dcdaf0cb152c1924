// The preset manager of one preset-able object (its target). The object embeds the manager and
// names it (SetTarget); every manager of one name works on the same preset database, which each
// holds in memory and which is cached in one file per name ("<name>.presets" in the module's
// user data folder, or the path given as cache override). The manager keeps its tree in step with
// that file (LoadXMLCache, run first by every operation), applies presets to the target, steps
// through them, stores the target's settings as new or replaced presets and copies the settings
// through the clipboard.
//
// Cache files are the user's data: a cache that cannot be read whole is not used at all, and it
// is kept beside the new one (renamed "<file>.damaged") before the first save would replace it.
//
// GUI thread only; nothing is locked here.
#pragma once

#include "core/YDateTime.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"

#include <cstdint>
#include <vector>

class YControl;
class YModule;
class YPresetTarget;
struct YStoreContext;

// The system clipboard and modifier keys as the manager's copy and paste use them; the editor
// installs one (YPresetManager::SetClipboard).
class YPresetClipboard
{
public:
    static constexpr uint32_t kAlt = 0x20;
    // Puts Unicode text on the clipboard.
    virtual void SetText(const YString& text) = 0;
    // The clipboard's Unicode text; empty when it holds none.
    virtual YString GetText() = 0;
    // The mouse and modifier bits held now (0x10 Ctrl, 0x20 Alt, 0x40 Shift).
    virtual uint32_t GetModifiers() = 0;

protected:
    ~YPresetClipboard() = default;
};

class YPresetManager : public YEventListener
{
public:
    YPresetManager();
    ~YPresetManager() override;
    YPresetManager(const YPresetManager&) = delete;
    YPresetManager& operator=(const YPresetManager&) = delete;

    // Names the manager; a change of name or cache override (ignoring case) empties the tree, so
    // that the next operation reads the other database.
    void SetTarget(YPresetTarget* target, const YString& name, YControl* owner, const YString& cacheOverride);
    // The module whose data folders hold the cache and seed files; none: the company folder.
    void SetModule(const YModule* module) { m_Module = module; }

    // ---- database and cache file ---------------------------------------------------------------
    void LoadXMLCache();
    void ReloadXMLCache();
    bool RecordCacheStamp();
    YString GetCacheFileName() const;
    YString GetSeedFilePath() const;
    YString GetCachePath(bool global) const;

    // ---- browsing and applying -----------------------------------------------------------------
    // Appends the browsing list of a folder: its presets in order, then its folders sorted by
    // "Name" (stable, ignoring case and accents), each collected the same way. With skipHidden
    // (and the authoring switch off) the folders "Randomizer" and "Randomizer Multi" directly
    // below it are left out.
    static void CollectPresets(YDataTreeNode& folder, std::vector<YDataTreeNode*>& list, bool skipHidden);
    static int32_t FindPresetIndex(YDataTreeNode& root, const std::vector<YDataTreeNode*>& list, const YString& path);
    static YString GetPresetPath(YDataTreeNode& preset, const std::vector<YDataTreeNode*>& list);
    bool ApplyPreset(YDataTreeNode& preset, YControl* sender);
    bool StepPreset(YControl* sender, int32_t step);
    bool LoadRandomPreset(YControl* sender);
    void UnpackPreset(YDataTreeNode& preset, YDataTreeNode& out);
    static void CopySharedAttributes(YDataTreeNode& preset, YDataTreeNode& out);
    YDataTreeNode* GetPresetByIndex(int32_t index);
    void GetPresetDataByIndex(int32_t index, YDataTreeNode& out);

    // ---- storing -------------------------------------------------------------------------------
    void AddPreset(YControl* sender);
    YString CreateNamedPreset(YControl* owner, const YString& name);
    bool ReplaceCurrentPreset(YControl* owner);

    // ---- clipboard -----------------------------------------------------------------------------
    bool ClipboardCopy(YControl* sender);
    bool ClipboardPaste(YControl* sender);
    // The clipboard the copy and paste use (none: both return false).
    static void SetClipboard(YPresetClipboard* clipboard);

    // ---- the current preset in stored state ----------------------------------------------------
    // Store: "CurrentPresetID" = the path when it is not empty. Load: the path from
    // "CurrentPresetID", the name from "CurrentPresetName" or else the path's last part.
    void StoreCurrentPreset(const YStoreContext& context);

    // The process-wide preset authoring switch (false at start).
    static void SetPresetAuthoring(bool on);
    static bool IsPresetAuthoring();

    // ---- state ---------------------------------------------------------------------------------
    bool HasName() const { return !m_Name.IsEmpty() || !m_CacheOverride.IsEmpty(); }
    const YString& GetName() const { return m_Name; }
    const YString& GetCurrentPresetName() const { return m_CurrentName; }
    const YString& GetCurrentPresetPath() const { return m_CurrentPath; }
    void SetCurrentPreset(const YString& name, const YString& path)
    {
        m_CurrentName = name;
        m_CurrentPath = path;
    }
    YDataTreeNode& GetDatabaseRoot() { return m_Root; }
    const YString& GetTitle() const { return m_Title; }
    bool GetShowName() const { return m_ShowName; }
    void SetShowName(bool on) { m_ShowName = on; }

    YEventOfValue m_PresetLoaded;
    YEventOfValue m_RandomSettingsMade;
    YEventOfValue m_RandomPresetLoaded;

private:
    // Compares the stamp with the file; true when they match.
    bool IsCacheCurrent();
    // Reads the cache file into the root, all or nothing; false when it could not be read.
    bool ReadCacheFile();
    // Packs and writes the tree after a read that changed it (failures ignored).
    void PackAfterRead();
    // Mark, pack, write (keeping a damaged file aside first), record the stamp.
    void SaveDatabase();
    // Marks the top node of the node's tree as preset data.
    static void MarkPresetTree(YDataTreeNode& node, bool on);
    // The current preset after a step or random choice.
    void TakeAsCurrent(YDataTreeNode& preset, const std::vector<YDataTreeNode*>& list);
    void RaisePresetLoaded();
    YString UserDataFile(const YString& fileName) const;

    YString m_Name;
    YString m_CacheOverride;
    YPresetTarget* m_Target = nullptr;
    YControl* m_Owner = nullptr;
    const YModule* m_Module = nullptr;
    YString m_ExchangeAddress;
    bool m_ShowName = true;
    YString m_FileTypeDescription;
    YString m_FileTypeExtension;
    YString m_CurrentName;
    YString m_CurrentPath;
    YDataTreeNode m_Root;
    YString m_CachePath;
    YDateTime m_StampTime;
    int64_t m_StampSize = 0;
    // The cache file exists but could not be read: it is kept aside before the next save.
    bool m_CacheDamaged = false;
    YString m_Title;
};
