// The system folder table is filled once per process, so each case runs in a child process of
// its own (a death test in the "threadsafe" style starts the test program afresh) with HOME and
// the XDG variables pointed into a temporary folder.
#include "runtime/YDataFolders.h"
#include "io/YFile.h"
#include "support/PathText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace data_folders_test
{
namespace
{
namespace fs = std::filesystem;

// Checks inside the child: failures are written to standard error, which the parent shows.
struct ChildChecks
{
    int failures = 0;
    void Equal(const std::string& actual, const std::string& expected, const char* what)
    {
        if (actual == expected) return;
        std::fprintf(stderr, "%s: got \"%s\", expected \"%s\"\n", what, actual.c_str(), expected.c_str());
        ++failures;
    }
    void True(bool value, const char* what)
    {
        if (value) return;
        std::fprintf(stderr, "%s: false\n", what);
        ++failures;
    }
};

// Runs body in a fresh temporary folder, removes the folder and ends the child process.
[[noreturn]] void RunChild(void (*body)(const std::string& root, ChildChecks& check))
{
    ChildChecks check;
    {
        TempFolder dir;
        body(dir.Path(), check);
    }
    std::_Exit(check.failures == 0 ? 0 : 1);
}

void SetEnvironment(const std::string& home, const char* dataHome, const char* dataDirs, const char* configHome)
{
    setenv("HOME", home.c_str(), 1);
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    set("XDG_DATA_HOME", dataHome);
    set("XDG_DATA_DIRS", dataDirs);
    set("XDG_CONFIG_HOME", configHome);
}

std::string Folder(int32_t number) { return Utf8(GetSystemFolderPath(number)); }

// HOME and the shared data folder in the temporary folder, the other variables unset: the XDG
// fall-backs below the home folder apply, and the user directories come from user-dirs.dirs.
void DefaultFolders(const std::string& root, ChildChecks& check)
{
    const std::string home = root + "/home";
    fs::create_directories(home + "/.config");
    fs::create_directories(root + "/shared");
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                       "XDG_MUSIC_DIR=\"" << root << "/Music Library\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/Pic\\\"s\"\n"
                                                       "XDG_VIDEOS_DIR=\"relative/videos\"\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/\"\n";
    SetEnvironment(home, nullptr, ("relative:" + root + "/shared:/usr/share").c_str(), nullptr);

    check.Equal(Folder(kSystemFolderUserData), home + "/.local/share/Brackenfold", "user data");
    check.Equal(Folder(kSystemFolderGlobalData), root + "/shared/Brackenfold", "global data");
    check.Equal(Folder(kSystemFolderGlobalLibrary), root + "/shared/Brackenfold/LIB", "global library");
    check.Equal(Folder(kSystemFolderHome), home, "home");
    check.Equal(Folder(kSystemFolderDocuments), home + "/Docs", "documents");
    check.Equal(Folder(kSystemFolderCommonDocuments), home + "/Docs", "common documents are the user's");
    check.Equal(Folder(kSystemFolderMusic), root + "/Music Library", "music");
    check.Equal(Folder(kSystemFolderPictures), home + "/Pic\"s", "pictures (escaped quote)");
    check.Equal(Folder(kSystemFolderVideos), home, "videos (a relative value is ignored)");
    check.Equal(Folder(kSystemFolderDesktop), home, "desktop");
    check.Equal(Folder(kSystemFolderDownloads), home, "downloads (missing key)");
    check.Equal(Folder(kSystemFolderWindows), "", "no Windows folder");
    check.Equal(Folder(99), "", "outside the table");
    check.True(!fs::exists(home + "/.local/share/Brackenfold"), "asking for a folder creates nothing");

    // The user data folder is created on demand, with the module's folder below it.
    const YString user = YDataFolders::GetDataPath_User(YString("Sirelo"), false);
    check.Equal(Utf8(user), home + "/.local/share/Brackenfold/Sirelo", "user data path");
    check.True(fs::is_directory(home + "/.local/share/Brackenfold/Sirelo"), "user data folder created");

    const YString global = YDataFolders::GetDataPath_Global(YString("Sirelo"));
    check.Equal(Utf8(global), root + "/shared/Brackenfold/Sirelo", "global data path");
    check.True(fs::is_directory(root + "/shared/Brackenfold/Sirelo"), "global data folder created");

    // With the fall-back, a missing user folder gives the global one.
    const YString fallBack = YDataFolders::GetDataPath_User(YString("Other"), true);
    check.Equal(Utf8(fallBack), root + "/shared/Brackenfold/Other", "fall-back path");
    check.True(!fs::exists(home + "/.local/share/Brackenfold/Other"), "fall-back creates no user folder");

    // A file missing in the user folder is copied from the global one when asked.
    std::ofstream(root + "/shared/Brackenfold/Sirelo/GlobalConfiguration.xml") << "<config/>";
    const YString file = YDataFolders::GetDataPath_File_User(YString("Sirelo"), YString("GlobalConfiguration.xml"), true);
    check.Equal(Utf8(file), home + "/.local/share/Brackenfold/Sirelo/GlobalConfiguration.xml", "user file path");
    std::ifstream copied(Utf8(file));
    std::string text;
    std::getline(copied, text);
    check.Equal(text, "<config/>", "copied file");
    const YString notCopied = YDataFolders::GetDataPath_File_User(YString("Sirelo"), YString("Missing.xml"), true);
    check.True(!fs::exists(Utf8(notCopied)), "nothing to copy: nothing made");
    check.Equal(Utf8(YDataFolders::GetDataPath_File_Global(YString(""), YString("x.xml"))),
                root + "/shared/Brackenfold/x.xml", "company folder file");

    // The user's temporary folder is made every time it is asked for.
    const std::string userTemp = home + "/.local/share/Brackenfold/!temp";
    check.Equal(Folder(kSystemFolderUserTemp), userTemp, "user temp");
    check.True(fs::is_directory(userTemp), "user temp created");
    fs::remove(userTemp);
    Folder(kSystemFolderUserTemp);
    check.True(fs::is_directory(userTemp), "user temp created again");
}

// XDG_DATA_HOME and XDG_CONFIG_HOME given; no XDG_DATA_DIRS, no user-dirs file.
void GivenBaseFolders(const std::string& root, ChildChecks& check)
{
    SetEnvironment(root + "/home", (root + "/data").c_str(), nullptr, (root + "/config").c_str());
    fs::create_directories(root + "/config");
    std::ofstream(root + "/config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
    check.Equal(Folder(kSystemFolderUserData), root + "/data/Brackenfold", "user data");
    check.Equal(Folder(kSystemFolderGlobalData), "/usr/share/Brackenfold", "global data");
    check.Equal(Folder(kSystemFolderDocuments), root + "/home", "documents without user dirs");
    check.Equal(Folder(kSystemFolderDownloads), root + "/home/Incoming", "downloads");
    const YString user = YDataFolders::GetDataPath_User(YString("Sirelo"), false);
    check.True(fs::is_directory(root + "/data/Brackenfold/Sirelo"), "user data folder created");
    check.Equal(Utf8(user), root + "/data/Brackenfold/Sirelo", "user data path");
}

// A relative XDG_DATA_HOME is invalid and falls back below HOME.
void RelativeDataHome(const std::string& root, ChildChecks& check)
{
    SetEnvironment(root, "relative/data", "", nullptr);
    check.Equal(Folder(kSystemFolderUserData), root + "/.local/share/Brackenfold", "user data");
    check.Equal(Folder(kSystemFolderGlobalData), "/usr/share/Brackenfold", "global data with empty XDG_DATA_DIRS");
}
}  // namespace

TEST(YDataFolders, XdgFallBacksAndUserDirectories)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(DefaultFolders), testing::ExitedWithCode(0), "");
}

TEST(YDataFolders, GivenBaseFolders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(GivenBaseFolders), testing::ExitedWithCode(0), "");
}

TEST(YDataFolders, RelativeDataHomeIsIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChild(RelativeDataHome), testing::ExitedWithCode(0), "");
}
}  // namespace data_folders_test
