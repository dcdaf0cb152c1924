#include "presets/YPresetManager.h"

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YRandom48.h"
#include "core/YStringArray.h"
#include "core/YUtf8.h"
#include "io/YFile.h"
#include "io/YStoreContext.h"
#include "io/YTextCodec.h"
#include "presets/YPresetLiterals.h"
#include "presets/YPresetTarget.h"
#include "presets/YPresetTree.h"
#include "runtime/YModule.h"

#include <algorithm>
#include <atomic>

namespace
{
using namespace YPresetTreeNames;

std::atomic<bool> g_PresetAuthoring{false};
std::atomic<YPresetClipboard*> g_Clipboard{nullptr};

using YPresetLiterals::Key;
using YPresetLiterals::Text;

YString FolderName(const YDataTreeNode& folder) { return folder.GetAttributeString(Key(kFolderName), YString()); }

YDataTreeNode* FindFolder(YDataTreeNode& parent, const char* name)
{
    YVariant value;
    value.SetText(Text(name));
    return parent.FindSubItemByAttribute(Text(kFolder), Text(kFolderName), value);
}

bool SameStamp(const YDateTime& a, const YDateTime& b)
{
    return a.m_Year == b.m_Year && a.m_Month == b.m_Month && a.m_Day == b.m_Day && a.m_Hour == b.m_Hour &&
           a.m_Minute == b.m_Minute && a.m_Second == b.m_Second;
}

// A name for keeping a damaged file aside that no existing file has.
YString FreeDamagedName(const YString& path)
{
    for (int32_t n = 1;; ++n)
    {
        YString candidate(path);
        candidate.Append(YString(".damaged"));
        if (n > 1) candidate.Append(YString::FromInteger(n));
        if (!YFile::Exists(candidate)) return candidate;
    }
}

// A preset node that is taken out of the tree if the operation that filled it fails or is
// refused, so that no empty preset stays behind.
class PendingPreset
{
public:
    explicit PendingPreset(YDataTreeNode& root) : m_Root(root), m_Node(root.AddSubItem(Text(kPreset))) {}
    ~PendingPreset()
    {
        if (m_Node) m_Root.m_SubItems.Remove(m_Node, false);
    }
    PendingPreset(const PendingPreset&) = delete;
    PendingPreset& operator=(const PendingPreset&) = delete;
    YDataTreeNode& Node() { return *m_Node; }
    void Keep() { m_Node = nullptr; }

private:
    YDataTreeNode& m_Root;
    YDataTreeNode* m_Node;
};
}  // namespace

YPresetManager::YPresetManager()
{
    m_ExchangeAddress = YString("https://presets.brackenfold.example/yonlinepresetexchangev11.php");
    m_FileTypeDescription = YString("XML files");
    m_FileTypeExtension = YString("xml");
    m_Title = YString("Presets");
    m_StampTime.m_Year = 1980;
    m_StampTime.m_Month = 1;
    m_StampTime.m_Day = 1;
}

YPresetManager::~YPresetManager() = default;

void YPresetManager::SetTarget(YPresetTarget* target, const YString& name, YControl* owner, const YString& cacheOverride)
{
    m_Target = target;
    m_Owner = owner;
    if (name.CompareNoCase(m_Name) == 0 && cacheOverride.CompareNoCase(m_CacheOverride) == 0) return;
    m_Root.Clear();
    m_Name = name;
    m_CacheOverride = cacheOverride;
    m_CacheDamaged = false;
}

void YPresetManager::SetPresetAuthoring(bool on) { g_PresetAuthoring.store(on); }

bool YPresetManager::IsPresetAuthoring() { return g_PresetAuthoring.load(); }

void YPresetManager::SetClipboard(YPresetClipboard* clipboard) { g_Clipboard.store(clipboard); }

// ---- database and cache file ---------------------------------------------------------------------

YString YPresetManager::UserDataFile(const YString& fileName) const
{
    return m_Module ? YModule::GetDataPath_File_User(m_Module, fileName, false)
                    : YModule::GetDataPath_File_User(fileName, false);
}

YString YPresetManager::GetCacheFileName() const
{
    if (!m_CacheOverride.IsEmpty()) return YFile::GetFileName(m_CacheOverride);
    YString name(m_Name);
    name.Append(YString(".presets"));
    return name;
}

YString YPresetManager::GetSeedFilePath() const
{
    if (!m_CacheOverride.IsEmpty()) return YString();
    YString name(m_Name);
    name.Append(YString("presets.xml"));
    return UserDataFile(name);
}

YString YPresetManager::GetCachePath(bool global) const
{
    if (!m_CacheOverride.IsEmpty()) return m_CacheOverride;
    if (global)
        return m_Module ? YModule::GetDataPath_File_Global(m_Module, GetCacheFileName())
                        : YModule::GetDataPath_File_Global(GetCacheFileName());
    return UserDataFile(GetCacheFileName());
}

bool YPresetManager::IsCacheCurrent()
{
    bool current = false;
    YCatchConvention("LoadXML test cache", [&] {
        if (m_StampSize != YFile::GetFileSize(m_CachePath)) return;
        YDateTime written;
        YFile::GetFileTimes(m_CachePath, nullptr, &written, nullptr);
        current = SameStamp(written, m_StampTime);
    });
    return current;
}

bool YPresetManager::RecordCacheStamp()
{
    if (!HasName()) return false;
    bool recorded = false;
    YCatchConvention("LoadXML test cache", [&] {
        m_StampSize = YFile::GetFileSize(m_CachePath);
        YDateTime written;
        YFile::GetFileTimes(m_CachePath, nullptr, &written, nullptr);
        m_StampTime = written;
        recorded = true;
    });
    return recorded;
}

bool YPresetManager::ReadCacheFile()
{
    YString rootName(m_Name);
    rootName.Append(YString("presets"));
    m_Root.Clear();
    m_Root.m_Name = rootName;
    try
    {
        LoadPresetTreeFile(m_CachePath, m_Root, Text("The preset cache"));
        m_CacheDamaged = false;
        return true;
    }
    catch (const YException&)
    {
        // Nothing of a file that could not be read whole is used; an existing one is kept.
        m_Root.Clear();
        m_Root.m_Name = rootName;
        m_CacheDamaged = YFile::FileExists(m_CachePath);
        return false;
    }
}

void YPresetManager::PackAfterRead()
{
    YCatchConvention("YPresetManager::LoadXMLCache", [&] {
        if (PackPresets(m_Root) == 0) return;
        MarkPresetTree(m_Root, true);
        YMemoryStream bytes;
        m_Root.SaveYBX(bytes, false);
        ReplaceFileWith(m_CachePath, bytes);
    });
}

void YPresetManager::LoadXMLCache()
{
    if (!HasName()) return;
    m_CachePath = GetCachePath(false);
    if ((m_Root.m_Attributes.m_Count != 0 || m_Root.m_SubItems.m_Count != 0) && IsCacheCurrent()) return;
    if (ReadCacheFile())
        PackAfterRead();
    else if (!YFile::Exists(m_CachePath))
    {
        // No cache yet: the seed file, else the cache file that came with the installation.
        bool seeded = false;
        const YString seed = GetSeedFilePath();
        if (!seed.IsEmpty())
            seeded = YCatchConvention("YPresetManager::LoadXMLCache",
                                      [&] { LoadPresetTreeFile(seed, m_Root, Text("The preset seed file")); });
        const YString global = GetCachePath(true);
        if (!seeded && global != m_CachePath && YFile::FileExists(global))
            LoadPresetTreeFile(global, m_Root, Text("The global preset cache"));
    }
    MarkPresetTree(m_Root, true);
    RecordCacheStamp();
}

void YPresetManager::ReloadXMLCache()
{
    if (!HasName()) return;
    m_CachePath = GetCachePath(false);
    if (ReadCacheFile()) PackAfterRead();
    MarkPresetTree(m_Root, true);
    RecordCacheStamp();
}

void YPresetManager::SaveDatabase()
{
    MarkPresetTree(m_Root, true);
    PackPresets(m_Root);
    YMemoryStream bytes;
    m_Root.SaveYBX(bytes, false);
    if (m_CacheDamaged && YFile::FileExists(m_CachePath)) YFile::RenameFile(m_CachePath, FreeDamagedName(m_CachePath));
    m_CacheDamaged = false;
    ReplaceFileWith(m_CachePath, bytes);
    RecordCacheStamp();
}

void YPresetManager::MarkPresetTree(YDataTreeNode& node, bool on)
{
    YDataTreeNode* top = &node;
    while (top->m_Parent) top = top->m_Parent;
    if (on)
        top->m_Flags |= YStoreContext::kPresetTreeFlag;
    else
        top->m_Flags &= uint8_t(~YStoreContext::kPresetTreeFlag);
}

// ---- browsing and applying -------------------------------------------------------------------------

void YPresetManager::CollectPresets(YDataTreeNode& folder, std::vector<YDataTreeNode*>& list, bool skipHidden)
{
    const YDataTreeNode* hidden[2] = {nullptr, nullptr};
    if (skipHidden && !IsPresetAuthoring())
    {
        hidden[0] = FindFolder(folder, kRandomizerFolder);
        hidden[1] = FindFolder(folder, kRandomizerMultiFolder);
    }
    std::vector<YDataTreeNode*> folders;
    for (YDataTreeNode* child = folder.m_SubItems.m_First; child; child = child->m_Next)
    {
        if (IsPresetNode(*child))
            list.push_back(child);
        else if (IsPresetFolder(*child) && child != hidden[0] && child != hidden[1])
            folders.push_back(child);
    }
    std::stable_sort(folders.begin(), folders.end(), [](const YDataTreeNode* a, const YDataTreeNode* b) {
        return FolderName(*a).CompareNoCase(FolderName(*b)) < 0;
    });
    for (YDataTreeNode* sub : folders) CollectPresets(*sub, list, false);
}

int32_t YPresetManager::FindPresetIndex(YDataTreeNode& root, const std::vector<YDataTreeNode*>& list,
                                        const YString& path)
{
    if (path.IsEmpty()) return -1;
    if (path[0] == u'~')
    {
        int32_t i = 1;
        const bool negative = i < path.GetLength() && path[i] == u'-';
        if (negative) ++i;
        int64_t number = 0;
        int32_t digits = 0;
        for (; i < path.GetLength() && path[i] >= u'0' && path[i] <= u'9' && number < INT32_MAX; ++i, ++digits)
            number = number * 10 + (path[i] - u'0');
        if (digits == 0 || negative || number >= int64_t(list.size())) return -1;
        return int32_t(number);
    }
    YStringArray parts;
    path.Split(u'~', parts, YString());
    if (parts.GetCount() == 0) return -1;
    YDataTreeNode* folder = &root;
    for (int32_t i = 0; i + 1 < parts.GetCount(); ++i)
    {
        YDataTreeNode* next = nullptr;
        for (YDataTreeNode* child = folder->m_SubItems.m_First; child && !next; child = child->m_Next)
            if (IsPresetFolder(*child) && FolderName(*child).CompareNoCase(parts[i]) == 0) next = child;
        if (!next) return -1;
        folder = next;
    }
    const YString& last = parts[parts.GetCount() - 1];
    for (YDataTreeNode* child = folder->m_SubItems.m_First; child; child = child->m_Next)
    {
        if (!IsPresetNode(*child) || !child->HasAttribute(Key(kName))) continue;
        if (child->GetAttributeString(Key(kName), YString()).CompareNoCase(last) != 0) continue;
        const auto found = std::find(list.begin(), list.end(), child);
        return found == list.end() ? -1 : int32_t(found - list.begin());
    }
    return -1;
}

YString YPresetManager::GetPresetPath(YDataTreeNode& preset, const std::vector<YDataTreeNode*>& list)
{
    if (preset.HasAttribute(Key(kName))) return GetFolderPath(preset);
    const auto found = std::find(list.begin(), list.end(), &preset);
    YString path("~");
    path.Append(YString::FromInteger(found == list.end() ? -1 : int64_t(found - list.begin())));
    return path;
}

void YPresetManager::RaisePresetLoaded()
{
    YEventValue args;
    args.m_Sender = m_Owner;
    m_PresetLoaded.ExecuteImmediately(args);
}

bool YPresetManager::ApplyPreset(YDataTreeNode& preset, YControl* sender)
{
    if (!HasName() || !m_Target) return false;
    YDataTreeNode unpacked;
    YDataTreeNode* node = &preset;
    if (preset.HasAttribute(Key(kCompressed)))
    {
        UnpackPresetValue(preset, unpacked);
        CopySharedAttributes(preset, unpacked);
        node = &unpacked;
    }
    YDataTreeNode* top = node;
    while (top->m_Parent) top = top->m_Parent;
    const uint8_t flags = top->m_Flags;
    MarkPresetTree(*node, true);
    bool applied = false;
    try
    {
        applied = m_Target->LoadPreset(*node, sender);
    }
    catch (const YException&)
    {
        applied = false;
    }
    top->m_Flags = flags;
    if (applied) RaisePresetLoaded();
    return applied;
}

void YPresetManager::TakeAsCurrent(YDataTreeNode& preset, const std::vector<YDataTreeNode*>& list)
{
    m_CurrentPath = GetPresetPath(preset, list);
    m_CurrentName = preset.GetAttributeString(Key(kName), YString());
}

bool YPresetManager::StepPreset(YControl* sender, int32_t step)
{
    if (!HasName()) return false;
    LoadXMLCache();
    std::vector<YDataTreeNode*> list;
    CollectPresets(m_Root, list, true);
    if (list.empty()) return false;
    const int32_t n = int32_t(list.size());
    const int32_t i = FindPresetIndex(m_Root, list, m_CurrentPath);
    const int32_t next = i < 0 ? 0 : ((i + step) % n + n) % n;
    ApplyPreset(*list[size_t(next)], sender);
    TakeAsCurrent(*list[size_t(next)], list);
    return true;
}

bool YPresetManager::LoadRandomPreset(YControl* sender)
{
    if (!HasName()) return false;
    LoadXMLCache();
    std::vector<YDataTreeNode*> list;
    CollectPresets(m_Root, list, true);
    if (list.empty()) return false;
    size_t index = 0;
    for (int32_t draw = 0; draw < 10; ++draw)
    {
        index = size_t(YRandom48::Next() % uint32_t(list.size()));
        if (GetPresetPath(*list[index], list).CompareNoCase(m_CurrentPath) != 0) break;
    }
    ApplyPreset(*list[index], sender);
    TakeAsCurrent(*list[index], list);
    YEventValue args;
    args.m_Sender = this;
    m_RandomPresetLoaded.ExecuteImmediately(args);
    return true;
}

void YPresetManager::UnpackPreset(YDataTreeNode& preset, YDataTreeNode& out)
{
    if (preset.HasAttribute(Key(kCompressed)))
        UnpackPresetValue(preset, out);
    else
        out.Assign(preset);
}

void YPresetManager::CopySharedAttributes(YDataTreeNode& preset, YDataTreeNode& out)
{
    for (int32_t n = 0; n < 100; ++n)
    {
        YString name("SharedAttribute");
        name.Append(YString::FromInteger(n));
        const YHashedKey key = YHashedKey::FromText(name);
        if (preset.HasAttribute(key))
            out.SetAttribute(key, preset.GetCachedAttribute());
        else if (out.HasAttribute(key))
            continue;  // the preset's own value, packed with it, wins over its folder's
        else if (preset.m_Parent && preset.m_Parent->HasAttribute(key))
            out.SetAttribute(key, preset.m_Parent->GetCachedAttribute());
        else
            break;
    }
}

YDataTreeNode* YPresetManager::GetPresetByIndex(int32_t index)
{
    LoadXMLCache();
    int32_t position = 0;
    for (YDataTreeNode* child = m_Root.m_SubItems.m_First; child; child = child->m_Next)
        if (IsPresetNode(*child) && position++ == index) return child;
    throw YException(YString("Preset hasn't been found."));
}

void YPresetManager::GetPresetDataByIndex(int32_t index, YDataTreeNode& out)
{
    YDataTreeNode& preset = *GetPresetByIndex(index);
    if (preset.HasAttribute(Key(kCompressed)))
    {
        UnpackPresetValue(preset, out);
        CopySharedAttributes(preset, out);
    }
    else
        out.Assign(preset);
}

// ---- storing -------------------------------------------------------------------------------------

void YPresetManager::AddPreset(YControl* sender)
{
    if (!HasName() || !m_Target) return;
    LoadXMLCache();
    PendingPreset preset(m_Root);
    if (!m_Target->CreatePreset(preset.Node(), 0, sender, false, YString())) return;
    preset.Keep();
    SaveDatabase();
}

YString YPresetManager::CreateNamedPreset(YControl* owner, const YString& name)
{
    if (!HasName() || !m_Target) return name;
    LoadXMLCache();
    PendingPreset preset(m_Root);
    if (!m_Target->CreatePreset(preset.Node(), 0, owner, true, name)) return name;
    YVariant value;
    value.SetText(name);
    preset.Node().SetAttribute(Key(kName), value);
    preset.Keep();
    SaveDatabase();
    return name;
}

bool YPresetManager::ReplaceCurrentPreset(YControl* owner)
{
    if (!HasName() || !m_Target) return false;
    LoadXMLCache();
    std::vector<YDataTreeNode*> list;
    CollectPresets(m_Root, list, false);
    if (list.empty()) return false;
    const int32_t index = FindPresetIndex(m_Root, list, m_CurrentPath);
    if (index < 0) throw YException(YString("No preset is selected."));
    YDataTreeNode& preset = *list[size_t(index)];
    // The former preset comes back if the target fails while it writes the new settings.
    YDataTreeNode former;
    former.Assign(preset);
    try
    {
        preset.DeleteSubItems();
        preset.m_Value.SetText(YString());
        preset.RemoveAttribute(Key(kCompressed));
        m_Target->CreatePreset(preset, int32_t(list.size()), owner, true, YString());
    }
    catch (...)
    {
        YDataTreeNode* parent = preset.m_Parent;
        preset.Assign(former);
        preset.m_Parent = parent;
        throw;
    }
    SaveDatabase();
    return true;
}

// ---- clipboard -------------------------------------------------------------------------------------

bool YPresetManager::ClipboardCopy(YControl* sender)
{
    if (!HasName() || !m_Target) return false;
    YPresetClipboard* clipboard = g_Clipboard.load();
    if (!clipboard) return false;
    return YCatchConvention("YPresetManager::ClipboardCopy", [&] {
        YDataTreeNode node(m_Name);
        m_Target->CreatePreset(node, 0, sender, true, YString());
        YString text;
        if (clipboard->GetModifiers() & YPresetClipboard::kAlt)
        {
            YMemoryStream xml;
            node.SaveXML(xml, false, false);
            text = YTextCodec::FromName(YString("utf8"))->Decode(xml.Detach());
        }
        else
            node.SaveToText(text);
        clipboard->SetText(text);
    });
}

bool YPresetManager::ClipboardPaste(YControl* sender)
{
    if (!HasName() || !m_Target) return false;
    YPresetClipboard* clipboard = g_Clipboard.load();
    if (!clipboard) return false;
    bool pasted = false;
    YCatchConvention("YPresetManager::ClipboardPaste", [&] {
        const YString text = clipboard->GetText();
        YDataTreeNode node;
        if (!text.IsEmpty())
        {
            const YBuffer bytes = ToUtf8(text, false);
            YMemoryStream stream;
            stream.Write(bytes.m_Data, bytes.m_Size);
            stream.Seek(0, YStream::kFromStart);
            LoadPresetTree(stream, node, Text("The clipboard"));
        }
        if (!m_Target->LoadPreset(node, sender)) return;
        RaisePresetLoaded();
        pasted = true;
    });
    return pasted;
}

// ---- the current preset in stored state --------------------------------------------------------------

void YPresetManager::StoreCurrentPreset(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey pathKey = Key("CurrentPresetID");
    if (context.IsStoring())
    {
        if (m_CurrentPath.IsEmpty()) return;
        YVariant value;
        value.SetText(m_CurrentPath);
        node.SetAttribute(pathKey, value);
        return;
    }
    m_CurrentPath = node.GetAttributeString(pathKey, YString());
    const YHashedKey nameKey = Key("CurrentPresetName");
    if (node.HasAttribute(nameKey))
    {
        node.GetCachedAttribute().ToString(m_CurrentName);
        return;
    }
    int32_t cut = -1;
    for (int32_t i = 0; i < m_CurrentPath.GetLength(); ++i)
        if (m_CurrentPath[i] == u'~') cut = i;
    m_CurrentName = m_CurrentPath.Mid(cut + 1, m_CurrentPath.GetLength());
}
