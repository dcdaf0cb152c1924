// The system font list with its cache file, and the binding of fonts to shared faces.
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YStringArray.h"
#include "core/YUtf8.h"
#include "core/YBuffer.h"
#include "core/YVariant.h"
#include "graphics/YFont.h"
#include "graphics/YFontFace.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YFileFilter.h"
#include "io/YFileStream.h"
#include "io/YSystemFolders.h"
#include "runtime/YDataFolders.h"
#include "runtime/YFontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double kSameDescription = 1e-10;
constexpr char kCacheFileName[] = "SystemFonts11all.cache";
constexpr char kCacheRootName[] = "YSystemFontCacheAll";
constexpr char kFontNodeName[] = "Font";
constexpr char kFontExtensions[] = "ttf;otf";

struct SystemFontList
{
    std::vector<std::unique_ptr<YFontFileEntry>> entries;
    bool scanned = false;
};
SystemFontList& Fonts()
{
    static SystemFontList* list = new SystemFontList;  // never destroyed: faces may go at exit
    return *list;
}

// The rasteriser's last release drops the list and every shared face made with it.
void DropFontsAtShutdown()
{
    SystemFontList& fonts = Fonts();
    fonts.entries.clear();
    fonts.scanned = false;
    YFontFace::DeleteSharedFaces();
}
const bool g_ShutdownHookSet = (YFontLibrary::SetShutdownHook(&DropFontsAtShutdown), true);

bool SameFlag(bool a, bool b) { return a == b; }

// Upright before italic, regular before bold, within one face name.
bool EntryBefore(const std::unique_ptr<YFontFileEntry>& a, const std::unique_ptr<YFontFileEntry>& b)
{
    const int32_t byName = a->faceName.CompareNoCase(b->faceName);
    if (byName != 0) return byName < 0;
    if (a->italic != b->italic) return !a->italic;
    return !a->bold && b->bold;
}

// The user's font folder: $XDG_DATA_HOME/fonts, or ~/.local/share/fonts when that is not set.
YString UserFontFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return YFile::JoinPath(YString::FromCString(dataHome), YString("fonts"));
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return YString();
    return YFile::JoinPath(YString::FromCString(home), YString(".local/share/fonts"));
}

void ListFonts(const YString& folder, YStringArray& list, YFileFilterList& filter)
{
    if (folder.IsEmpty() || !YFile::DirectoryExists(folder)) return;
    YFile::GetFileList(false, true, YString(), folder, true, list, &filter, nullptr);
}

// The font files to know, sorted without regard to case.
std::vector<YString> FindFontFiles()
{
    YFileFilterList filter{YString(), YString(kFontExtensions)};
    YStringArray list;
    ListFonts(YFont::GetProgramFontFolder(), list, filter);
    if (list.GetCount() == 0)
    {
        ListFonts(GetSystemFolderPath(kSystemFolderFonts), list, filter);
        ListFonts(YString("/usr/local/share/fonts"), list, filter);
        ListFonts(UserFontFolder(), list, filter);
    }
    std::vector<YString> files;
    files.reserve(size_t(list.GetCount()));
    for (int32_t i = 0; i < list.GetCount(); ++i) files.push_back(list[i]);
    std::stable_sort(files.begin(), files.end(),
                     [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; });
    return files;
}

// The index of path in the sorted files, or -1.
int64_t FindPath(const std::vector<YString>& files, const YString& path)
{
    auto at = std::lower_bound(files.begin(), files.end(), path,
                               [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; });
    return (at != files.end() && at->CompareNoCase(path) == 0) ? at - files.begin() : -1;
}

// Entries for the cached files that still exist; records of files gone are dropped.
bool TakeCachedEntries(YDataTreeNode& root, std::vector<YString>& files, std::vector<bool>& known,
                       std::vector<std::unique_ptr<YFontFileEntry>>& entries)
{
    bool changed = false;
    std::vector<YDataTreeNode*> gone;
    YDataTreeSubItemIterator it;
    it.Begin(root, YString(kFontNodeName));
    while (it.Next())
    {
        YDataTreeNode* node = it.GetCurrent();
        const YString path = node->GetAttributeString(YHashedKey::FromLiteral("Path"), YString());
        const int64_t index = FindPath(files, path);
        if (index < 0 || known[size_t(index)])
        {
            gone.push_back(node);
            continue;
        }
        auto entry = std::make_unique<YFontFileEntry>();
        entry->Serialize(*node, false);
        entries.push_back(std::move(entry));
        known[size_t(index)] = true;
    }
    for (YDataTreeNode* node : gone) node->Unlink();
    // A file gone since the last run leaves the cache file too.
    if (!gone.empty()) changed = true;
    return changed;
}

// Opens each file not in the cache; those the rasteriser reads join the list and the cache.
bool AddNewFiles(YDataTreeNode& root, const std::vector<YString>& files, const std::vector<bool>& known,
                 std::vector<std::unique_ptr<YFontFileEntry>>& entries)
{
    bool changed = false;
    FT_Library library = YFontLibrary::GetLibrary();
    if (library == nullptr) return false;
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (known[i]) continue;
        const YBuffer path = ToUtf8(files[i], true);
        FT_Face face = nullptr;
        if (FT_New_Face(library, reinterpret_cast<const char*>(path.GetData()), 0, &face) != 0) continue;
        auto entry = std::make_unique<YFontFileEntry>();
        entry->path = files[i];
        bool made = true;
        try
        {
            entry->SetFromFace(face);
        }
        catch (const YException&)
        {
            made = false;
        }
        FT_Done_Face(face);
        if (!made) continue;
        entry->Serialize(*root.AddSubItem(YString(kFontNodeName)), true);
        entries.push_back(std::move(entry));
        changed = true;
    }
    return changed;
}
}  // namespace

void YFontFileEntry::Serialize(YDataTreeNode& node, bool store)
{
    const YHashedKey pathKey = YHashedKey::FromLiteral("Path"), faceKey = YHashedKey::FromLiteral("Face");
    const YHashedKey italicKey = YHashedKey::FromLiteral("I"), boldKey = YHashedKey::FromLiteral("B");
    if (store)
    {
        YVariant text;
        text.SetText(path);
        node.SetAttribute(pathKey, text);
        text.SetText(faceName);
        node.SetAttribute(faceKey, text);
        YVariant one;
        one.SetInt8(1);
        if (italic) node.SetAttribute(italicKey, one);
        if (bold) node.SetAttribute(boldKey, one);
        return;
    }
    if (node.HasAttribute(pathKey)) node.GetCachedAttribute().ToString(path);
    if (node.HasAttribute(faceKey)) node.GetCachedAttribute().ToString(faceName);
    italic = node.HasAttribute(italicKey) && node.GetCachedAttribute().AsBool();
    bold = node.HasAttribute(boldKey) && node.GetCachedAttribute().AsBool();
}

bool YFontDescription::Matches(const YFontDescription& other) const
{
    return bold == other.bold && italic == other.italic && std::fabs(height - other.height) < kSameDescription &&
           std::fabs(width - other.width) < kSameDescription && name.CompareNoCase(other.name) == 0 &&
           SameFlag(allowStyleFallback, other.allowStyleFallback);
}

YString YFont::GetProgramFontFolder()
{
    return YFile::JoinPath(YDataFolders::GetDataPath_Global(YString()), YString("Fonts"));
}

YString YFont::GetCacheFilePath()
{
    return YFile::JoinPath(GetSystemFolderPath(kSystemFolderUserData), YString(kCacheFileName));
}

void YFont::ReScanSystemFonts()
{
    SystemFontList& fonts = Fonts();
    fonts.entries.clear();
    YCatchConvention("YFont::ReScanSystemFonts", [&] {
        std::vector<YString> files = FindFontFiles();
        std::vector<bool> known(files.size(), false);
        YDataTreeNode root{YString(kCacheRootName)};
        bool changed = false;
        YCatchConvention("Load font cache", [&] {
            {
                YFileStream cache(GetCacheFilePath(), YFileStream::kRead);
                root.Load(cache);
            }
            changed = TakeCachedEntries(root, files, known, fonts.entries);
        }, [&](const YException&) {});
        if (root.m_Name.IsEmpty()) root.m_Name = YString(kCacheRootName);
        if (AddNewFiles(root, files, known, fonts.entries)) changed = true;
        if (changed)
            YCatchConvention("Save font cache", [&] {
                const YString path = GetCacheFilePath();
                YFile::CreatePath(YFile::GetDirectory(path));
                root.SaveYBXFile(path, false);
            }, [](const YException&) {});
        std::stable_sort(fonts.entries.begin(), fonts.entries.end(), EntryBefore);
    }, [](const YException&) {});
}

void YFont::EnsureFontList()
{
    SystemFontList& fonts = Fonts();
    if (fonts.scanned) return;
    fonts.scanned = true;
    ReScanSystemFonts();
}

void YFont::AttachLibrary() { YFontLibrary::Acquire(); }
void YFont::DetachLibrary() { YFontLibrary::Release(); }

int32_t YFont::CountSystemFonts() { return int32_t(Fonts().entries.size()); }
const YFontFileEntry& YFont::GetSystemFont(int32_t index) { return *Fonts().entries[size_t(index)]; }

void YFont::FindFontFile(const YString& name, bool bold, bool italic, bool allowStyleFallback, YFontFileEntry& out)
{
    EnsureFontList();
    const auto& entries = Fonts().entries;
    auto first = std::lower_bound(entries.begin(), entries.end(), name,
                                  [](const std::unique_ptr<YFontFileEntry>& e, const YString& n) {
                                      return e->faceName.CompareNoCase(n) < 0;
                                  });
    if (first == entries.end() || (*first)->faceName.CompareNoCase(name) != 0)
        throw YException(YFormat(YString("Font {0} was not found in the system.")).AddString(name));
    const YFontFileEntry* chosen = nullptr;
    for (auto at = first; at != entries.end() && (*at)->faceName.CompareNoCase(name) == 0; ++at)
        if ((*at)->bold == bold && (*at)->italic == italic)
        {
            chosen = at->get();
            break;
        }
    if (chosen == nullptr)
    {
        if (!allowStyleFallback)
            throw YException(YFormat(YString("Font {0} was not found in the system with correct styles.")).AddString(name));
        chosen = first->get();
    }
    out = *chosen;
}

void YFont::Load(const YFontDescription& description)
{
    if (m_Face != nullptr && description.Matches(m_Description)) return;
    YFontFileEntry wanted;
    FindFontFile(description.name, description.bold, description.italic, description.allowStyleFallback, wanted);
    wanted.bold = description.bold;
    wanted.italic = description.italic;
    YFontFace* face = YFontFace::Acquire(wanted, description.height, description.width);
    Clear();
    m_Face = face;
    // Stored only once bound: a failed load is tried again when asked again.
    m_Description = description;
}

void YFont::LoadFromStream(YStream& stream, bool bold, bool italic, double height, double width)
{
    Clear();
    auto face = std::make_unique<YFontFace>();
    face->LoadStream(stream);
    face->ApplyStyles(italic, bold);
    face->SetSize(height, width);
    m_Face = face.release();
}

void YFont::Clear()
{
    if (m_Face == nullptr) return;
    YFontFace* face = m_Face;
    m_Face = nullptr;
    YCatchConvention("YFont::Clear", [&] { YFontFace::Release(face); }, [](const YException&) {});
}
