#include "io/YFile.h"
#include "core/YException.h"
#include "support/PathText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace file_path_test
{
namespace
{
struct TextCase
{
    const char* a;
    const char* b;
    const char* expected;
};

// Runs the body with the process's current folder set to `folder`, and restores it.
template <class Body>
void InFolder(const std::string& folder, Body body)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    body();
    ASSERT_EQ(chdir(previous), 0);
}
}  // namespace

TEST(YFilePath, MakeAbsolutePathOfAbsolutePaths)
{
    const TextCase cases[] = {
        {"C:\\a\\b\\", "", "C:/a/b"},
        {"\\\\server\\share\\x", "", "//server/share/x"},
        {"C:/", "", "C:"},
        {"", "", ""},
        // A leading '/' is absolute here, and the root stays the root.
        {"/", "", "/"},
        {"/a//", "", "/a"},
        {"/a/b/", "", "/a/b"},
        {"/a\\b", "", "/a/b"},
        // Two leading slashes stay absolute, so normalising a result again changes nothing.
        {"//server/share", "", "//server/share"},
    };
    for (const TextCase& c : cases)
    {
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P(c.a))), c.expected) << c.a;
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(YFile::MakeAbsolutePath(P(c.a)))), c.expected) << c.a;
    }
}

TEST(YFilePath, MakeAbsolutePathTakesRelativePathsFromTheCurrentFolder)
{
    TempFolder dir;
    InFolder(dir.Path(), [&] {
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P("x\\y"))), dir.Path() + "/x/y");
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P("x/"))), dir.Path() + "/x");
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P("."))), dir.Path() + "/.");
        // A single backslash does not make a path absolute.
        EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P("\\"))), dir.Path());
    });
    // In the root no second '/' comes between the folder and the name.
    InFolder("/", [&] { EXPECT_EQ(Utf8(YFile::MakeAbsolutePath(P("x"))), "/x"); });
}

TEST(YFilePath, JoinPath)
{
    const TextCase cases[] = {
        {"C:/a/b", "../../c", "C:/c"},
        {"C:/a", "", "C:/a"},
        {"", "x", "x"},
        {"\\", "x", "x"},
        {"C:/a", "/x", "C:/a/x"},
        {"C:/a/", "..", "C:/"},
        {"foo", "../bar", "bar"},
        {"../", "../x", "../../x"},
        {"..", "..", "../.."},
        {"C:/a", "/", "C:/a"},
        {"C:/a", "b/../c", "C:/a/b/../c"},  // only leading "../" parts are resolved
        // The root: joining to "/" stays absolute, and nothing lies above it.
        {"/", "x", "/x"},
        {"/", "", "/"},
        {"/", "/x", "/x"},
        {"/", "../x", "/x"},
        {"/a", "..", "/"},
        {"/a", "../../c", "/c"},
        {"/a/b", "../../c", "/c"},
        {"/a/b", "../c/d", "/a/c/d"},
        {"/a/b", "x", "/a/b/x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Utf8(YFile::JoinPath(P(c.a), P(c.b))), c.expected) << c.a << " + " << c.b;
}

TEST(YFilePath, NameAndFolderParts)
{
    const TextCase changes[] = {
        {"C:/d.e/name", "yrf", "C:/d.e/name.yrf"},
        {"C:/d/name.dll", "yrf", "C:/d/name.yrf"},
        {"/usr/lib/libSirelo.so", "yrf", "/usr/lib/libSirelo.yrf"},
        {"name.", "x", "name.x"},
        {"a.b\\c", "x", "a.b\\c.x"},
        {"C:/d/name.dll", "", "C:/d/name."},
    };
    for (const TextCase& c : changes)
        EXPECT_EQ(Utf8(YFile::ChangeExtension(P(c.a), P(c.b))), c.expected) << c.a;

    const TextCase parts[] = {
        // path, name without extension, directory
        {"C:/d/lib.x.dll", "lib.x", "C:/d"},
        {".cfg", "", ""},
        {"a\\b/c", "b/c", "a"},
        {"name", "name", ""},
        {"/a", "a", "/"},
        {"/", "", ""},
        {"/a/b", "b", "/a"},
    };
    for (const TextCase& c : parts)
    {
        EXPECT_EQ(Utf8(YFile::GetNameWithoutExtension(P(c.a))), c.b) << c.a;
        EXPECT_EQ(Utf8(YFile::GetDirectory(P(c.a))), c.expected) << c.a;
    }

    const TextCase names[] = {
        // path, file name, extension
        {"a\\b/c", "b/c", ""},
        {"a/b.tar.gz", "b.tar.gz", "gz"},
        {"a.b/c", "c", ""},
        {"name.", "name.", ""},
        {".preset", ".preset", "preset"},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const TextCase& c : names)
    {
        EXPECT_EQ(Utf8(YFile::GetFileName(P(c.a))), c.b) << c.a;
        EXPECT_EQ(Utf8(YFile::GetExtension(P(c.a))), c.expected) << c.a;
    }
}

TEST(YFilePath, ExistenceTests)
{
    TempFolder dir;
    std::ofstream(dir / "file.txt") << "x";
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_directory_symlink(dir / "folder", dir / "link");

    struct Case
    {
        std::string path;
        bool exists, file, folder;
    } cases[] = {
        {"", true, false, true},
        {"C:", false, false, true},  // a bare drive is a folder without asking the system
        {"/", true, false, true},
        {dir / "file.txt", true, true, false},
        {dir / "folder", true, false, true},
        {dir / "link", true, false, true},
        {dir / "missing", false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(YFile::Exists(P(c.path)), c.exists || c.path.empty()) << c.path;
        EXPECT_EQ(YFile::FileExists(P(c.path)), c.file) << c.path;
        EXPECT_EQ(YFile::DirectoryExists(P(c.path)), c.folder) << c.path;
    }
}

TEST(YFilePath, CreatePathCreatesEveryMissingFolder)
{
    TempFolder dir;
    const YString deep = P(dir / "a/b/c");
    YFile::CreatePath(deep);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    YFile::CreatePath(deep);  // an existing folder: nothing to do
    YFile::CreatePath(P(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
}

TEST(YFilePath, CreatePathNamesTheFolderThatCouldNotBeMade)
{
    TempFolder dir;
    std::ofstream(dir / "file") << "x";
    try
    {
        YFile::CreatePath(P(dir / "file/sub/deeper"));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Could not create path \"" + (dir / "file") + "\". " + std::strerror(EEXIST));
        EXPECT_EQ(e.GetCode(), 0);
    }
    try
    {
        YFile::CreateDirectory(P(dir / "missing/sub"));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()),
                  "Could not create path \"" + (dir / "missing/sub") + "\". " + std::strerror(ENOENT));
    }
}

TEST(YFilePath, ResolveRelativePath)
{
    const TextCase cases[] = {
        {"/x/a.php", "b.php", "/x/b.php"},
        {"/a.php", "b.php", "/b.php"},
        {"/x/y/", "b", "/x/y/b"},
        {"/x/y/a", "../b", "/x/b"},
        {"/x/a", "../../../b", "/b"},
        {"C:/data/presets/p.preset", "../images/i.png", "C:/data/images/i.png"},
        {"a.wav", "b.wav", "b.wav"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Utf8(YFile::ResolveRelativePath(P(c.a), P(c.b))), c.expected) << c.a << " + " << c.b;
}
}  // namespace file_path_test
