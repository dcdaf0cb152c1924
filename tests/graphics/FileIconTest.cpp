// File-type icons: by extension through the global filter lists, special and plain folders, and
// folder pictures found upward from a folder.
#include "GraphicsTestUtil.h"

#include "graphics/YFileIcons.h"
#include "io/YSystemFolders.h"
#include "support/TempFolder.h"
#include "support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace file_icon_test
{
namespace fs = std::filesystem;

YString Text(const std::string& s) { return YString::FromCString(s.c_str()); }
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YBitmap* Icon(YFileIconKind kind) { return GetBuiltInFileIcon(kind); }

TEST(FileIcons, BuiltInPicturesAre32PixelsAtDensity2)
{
    for (int32_t k = 0; k < int32_t(YFileIconKind::kCount); ++k)
    {
        SCOPED_TRACE(k);
        YBitmap* icon = Icon(YFileIconKind(k));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetWidth(), 32);
        EXPECT_EQ(icon->GetHeight(), 32);
        EXPECT_EQ(icon->GetPixelDensity(), 2);
        EXPECT_EQ(Icon(YFileIconKind(k)), icon);  // decoded once
        EXPECT_EQ(icon->GetPixel(0, 0) >> 24, 0u);  // transparent corner
        EXPECT_EQ(icon->GetPixel(16, 16) >> 24, 255u);
    }
}

TEST(FileIcons, FilesByExtensionAndFolders)
{
    TempFolder temp;
    const std::string folder = temp.Path();
    struct Case
    {
        std::string path;
        YFileIconKind kind;
    } cases[] = {
        {"/nowhere/song.MP3", YFileIconKind::kAudio},     // capitals: audio
        {"/nowhere/take.flac", YFileIconKind::kAudio},
        {"/nowhere/cover.PNG", YFileIconKind::kImage},
        {"/nowhere/notes.txt", YFileIconKind::kText},
        {"/nowhere/README", YFileIconKind::kFile},        // no extension
        {"/nowhere/archive.zip", YFileIconKind::kFile},
        {folder, YFileIconKind::kFolder},                 // an existing ordinary folder
        {folder + "/not-there.wav", YFileIconKind::kAudio},  // missing paths go by extension
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileIcon(Text(c.path)), Icon(c.kind));
    }
    EXPECT_EQ(GetFileIcon(YString("/a/one.wav")), GetFileIcon(YString("/b/two.wav")));
}

TEST(FileIcons, SpecialFolders)
{
    const std::pair<int32_t, YFileIconKind> special[] = {{kSystemFolderHome, YFileIconKind::kHome},
                                                         {kSystemFolderDocuments, YFileIconKind::kDocuments},
                                                         {kSystemFolderDownloads, YFileIconKind::kDownloads},
                                                         {kSystemFolderDesktop, YFileIconKind::kDesktop}};
    // Folders the user has not set fall back to home: the first equal one in this order wins.
    std::vector<std::pair<std::string, YFileIconKind>> seen;
    for (const auto& [number, kind] : special)
    {
        const std::string path = Narrow(GetSystemFolderPath(number));
        SCOPED_TRACE(path);
        ASSERT_EQ(path.rfind(TempUserRoot(), 0), 0u);  // inside the test's own user folders
        fs::create_directories(path);
        YFileIconKind expected = kind;
        for (const auto& [earlier, earlierKind] : seen)
            if (earlier == path)
            {
                expected = earlierKind;
                break;
            }
        seen.push_back({path, expected});
        EXPECT_EQ(GetFileIcon(Text(path)), Icon(expected));
    }
    EXPECT_EQ(seen[1].second, YFileIconKind::kDocuments);  // set by the test's user-dirs file
}

void WritePng(const std::string& path, int32_t side)
{
    YBitmap b = Solid(side, side, 0xFF204080u);
    b.SaveToPNGFile(Text(path));
}

TEST(FileIcons, FolderPicturesFoundUpwardWithTheirDensity)
{
    TempFolder temp;
    const std::string root = temp.Path(), inner = root + "/a/b", own = root + "/a/b/c";
    fs::create_directories(own);
    WritePng(root + "/.directoryicon", 32);
    WritePng(own + "/.directoryicon", 16);

    YBitmap* parents = GetFileIcon(Text(inner));  // two levels up
    ASSERT_NE(parents, nullptr);
    EXPECT_EQ(parents->GetWidth(), 32);
    EXPECT_EQ(parents->GetPixelDensity(), 2);
    EXPECT_EQ(GetFileIcon(Text(root)), parents);
    YBitmap* small = GetFileIcon(Text(own));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetWidth(), 16);
    EXPECT_EQ(small->GetPixelDensity(), 1);

    // An unreadable picture: null, no fall-back to the folder icons; tried again once readable.
    const std::string broken = root + "/x";
    fs::create_directories(broken);
    WriteFileBytes(broken + "/.directoryicon", "not a png");
    EXPECT_EQ(GetFileIcon(Text(broken)), nullptr);
    WritePng(broken + "/.directoryicon", 24);
    ASSERT_NE(GetFileIcon(Text(broken)), nullptr);
    EXPECT_EQ(GetFileIcon(Text(broken))->GetPixelDensity(), 2);
}
}  // namespace file_icon_test
