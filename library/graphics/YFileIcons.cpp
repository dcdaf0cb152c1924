#include "graphics/YFileIcons.h"

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/YFile.h"
#include "io/YFileFilter.h"
#include "io/YSystemFolders.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace
{
#include "graphics/YFileIconImages.inc"

constexpr uint8_t kIconDensity = 2;        // built-in pictures: 32 pixels drawn as 16
constexpr int32_t kFolderPictureMinSide = 20;  // folder pictures this wide are drawn at density 2
constexpr char kFolderPictureName[] = ".directoryicon";

struct BuiltIn
{
    const uint8_t* data;
    int64_t size;
};
constexpr std::array<BuiltIn, size_t(YFileIconKind::kCount)> kBuiltIns = {{
    {kIconHome, sizeof(kIconHome)},
    {kIconDocuments, sizeof(kIconDocuments)},
    {kIconDownloads, sizeof(kIconDownloads)},
    {kIconDesktop, sizeof(kIconDesktop)},
    {kIconFolder, sizeof(kIconFolder)},
    {kIconAudio, sizeof(kIconAudio)},
    {kIconImage, sizeof(kIconImage)},
    {kIconText, sizeof(kIconText)},
    {kIconFile, sizeof(kIconFile)},
}};

// The decoded pictures, made on first use and deleted at exit.
std::array<std::unique_ptr<YBitmap>, size_t(YFileIconKind::kCount)>& BuiltInCache()
{
    static std::array<std::unique_ptr<YBitmap>, size_t(YFileIconKind::kCount)> cache;
    return cache;
}
// Paths as they are spelt: folders differing in case are different folders here.
struct PathLess
{
    bool operator()(const YString& a, const YString& b) const
    {
        for (int32_t i = 0; i < a.GetLength() && i < b.GetLength(); ++i)
            if (a[i] != b[i]) return a[i] < b[i];
        return a.GetLength() < b.GetLength();
    }
};
std::map<YString, std::unique_ptr<YBitmap>, PathLess>& FolderPictures()
{
    static std::map<YString, std::unique_ptr<YBitmap>, PathLess> cache;
    return cache;
}

// The folder picture of a file, loaded once; null when it cannot be read (tried again next time).
YBitmap* FolderPicture(const YString& file)
{
    auto& cache = FolderPictures();
    auto found = cache.find(file);
    if (found != cache.end()) return found->second.get();
    auto bitmap = std::make_unique<YBitmap>();
    try
    {
        bitmap->LoadPNGFile(file);
    }
    catch (const YException&)
    {
        return nullptr;
    }
    bitmap->SetPixelDensity(bitmap->GetWidth() >= kFolderPictureMinSide ? kIconDensity : 1);
    return cache.emplace(file, std::move(bitmap)).first->second.get();
}

bool ListMatches(YFileFilterList& list, const YString& extension)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const YFileFilter* filter = list.GetFilter(i);
        if (filter->m_Extensions.GetCount() == 0 || filter->FindExtension(extension) >= 0) return true;
    }
    return false;
}

YFileIconKind SpecialFolder(const YString& path)
{
    const std::pair<int32_t, YFileIconKind> special[] = {{kSystemFolderHome, YFileIconKind::kHome},
                                                         {kSystemFolderDocuments, YFileIconKind::kDocuments},
                                                         {kSystemFolderDownloads, YFileIconKind::kDownloads},
                                                         {kSystemFolderDesktop, YFileIconKind::kDesktop}};
    for (const auto& [number, kind] : special)
        if (path.CompareNoCase(GetSystemFolderPath(number)) == 0) return kind;
    return YFileIconKind::kFolder;
}
}  // namespace

YBitmap* GetBuiltInFileIcon(YFileIconKind kind)
{
    std::unique_ptr<YBitmap>& slot = BuiltInCache()[size_t(kind)];
    if (!slot)
    {
        auto bitmap = std::make_unique<YBitmap>();
        bitmap->LoadYIMGFromMemory(kBuiltIns[size_t(kind)].data, kBuiltIns[size_t(kind)].size);
        bitmap->SetPixelDensity(kIconDensity);
        slot = std::move(bitmap);
    }
    return slot.get();
}

YBitmap* GetFileIcon(const YString& path)
{
    const bool isFolder = YFile::DirectoryExists(path);
    if (isFolder && YFile::IsAccessibleDirectory(path))
    {
        for (YString level = path; !level.IsEmpty(); level = YFile::GetDirectory(level))
        {
            const YString picture = YFile::JoinPath(level, YString(kFolderPictureName));
            if (YFile::Exists(picture)) return FolderPicture(picture);
        }
    }
    if (isFolder) return GetBuiltInFileIcon(SpecialFolder(path));
    const YString extension = YFile::GetExtension(path);
    if (ListMatches(AudioFileFilters, extension)) return GetBuiltInFileIcon(YFileIconKind::kAudio);
    if (ListMatches(ImageFileFilters, extension)) return GetBuiltInFileIcon(YFileIconKind::kImage);
    if (ListMatches(TextFileFilters, extension)) return GetBuiltInFileIcon(YFileIconKind::kText);
    return GetBuiltInFileIcon(YFileIconKind::kFile);
}
