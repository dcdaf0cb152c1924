#include "core/YDateTime.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "core/YStringArray.h"
#include "io/YFileFilter.h"

#include "support/Oracle.h"
#include "support/PathText.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace file_test
{
namespace
{
namespace fs = std::filesystem;

std::vector<std::string> Texts(const YStringArray& list)
{
    std::vector<std::string> out;
    for (const YString& s : list) out.push_back(Utf8(s));
    return out;
}

void Touch(const std::string& path, const std::string& bytes = "x") { WriteFileBytes(path, bytes); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }
}  // namespace

TEST(YFile, ListsInNaturalOrder)
{
    TempFolder dir;
    for (const char* name : {"file10", "file9", "File11", "file1", "file2", "zeta", ".git"}) Touch(dir / name);
    fs::create_directory(dir / "sub");
    Touch(dir / "sub/take 10.wav");
    Touch(dir / "sub/take 9.wav");

    YStringArray bare;
    YFile::GetFileList(true, true, P(dir.Path()), P(dir.Path()), false, bare, nullptr, nullptr);
    EXPECT_EQ(Texts(bare), (std::vector<std::string>{".git", "file1", "file2", "file9", "file10", "File11", "sub", "zeta"}));

    // Recursing, the contents follow their folder; with an empty base the paths are absolute.
    YStringArray absolute;
    YFile::GetFileList(true, true, YString(), P(dir.Path()), true, absolute, nullptr, nullptr);
    std::vector<std::string> expected;
    for (const char* name : {".git", "file1", "file2", "file9", "file10", "File11", "sub", "sub/take 9.wav",
                             "sub/take 10.wav", "zeta"})
        expected.push_back(dir / name);
    EXPECT_EQ(Texts(absolute), expected);

    // Folders descended but not listed.
    YStringArray files;
    YFile::GetFileList(false, true, P(dir.Path()), P(dir / "sub"), true, files, nullptr, nullptr);
    EXPECT_EQ(Texts(files), (std::vector<std::string>{"sub/take 9.wav", "sub/take 10.wav"}));

    // A filter picks files only; folders are never filtered.
    YStringArray audio;
    YFile::GetFileList(true, true, P(dir.Path()), P(dir.Path()), true, audio, &AudioFileFilters, nullptr);
    EXPECT_EQ(Texts(audio), (std::vector<std::string>{"sub", "sub/take 9.wav", "sub/take 10.wav"}));

    // A folder argument that names a file lists that file, unsorted and relative to the base.
    YStringArray one;
    one.Add(YString("zzz"));
    YFile::GetFileList(true, true, P(dir.Path()), P(dir / "file9"), false, one, nullptr, nullptr);
    EXPECT_EQ(Texts(one), (std::vector<std::string>{"zzz", "file9"}));
}

TEST(YFile, ListOrderComparesEveryDigitRunByValue)
{
    TempFolder dir;
    const std::vector<std::string> expected = {"a2b9", "a2b010", "Ébc", "ebd", "file9", "file10", "x99999999999999999999",
                                               "x100000000000000000000"};
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) Touch(dir / *it);
    YStringArray list;
    YFile::GetFileList(false, true, P(dir.Path()), P(dir.Path()), false, list, nullptr, nullptr);
    EXPECT_EQ(Texts(list), expected);
}

TEST(YFile, ListingVisitorSkipsFoldersAndMissingFoldersListNothing)
{
    TempFolder dir;
    fs::create_directories(dir / "keep/inner");
    fs::create_directories(dir / "skip/inner");
    Touch(dir / "keep/a");
    Touch(dir / "skip/b");
    struct SkipNamed : YFileListVisitor
    {
        std::vector<std::string> seen;
        bool EnterFolder(const YString& folder) override
        {
            seen.push_back(Utf8(folder));
            return Utf8(YFile::GetFileName(folder)) != "skip";
        }
    } visitor;
    YStringArray list;
    YFile::GetFileList(true, true, P(dir.Path()), P(dir.Path()), true, list, nullptr, &visitor);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"keep", "keep/a", "keep/inner", "skip"}));
    EXPECT_EQ(visitor.seen.size(), 4u);  // the top, keep, keep/inner and skip

    YStringArray none;
    YFile::GetFileList(true, true, YString(), P(dir / "missing"), true, none, nullptr, nullptr);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(YFile, CopyPathMatchesTheSourceTree)
{
    TempFolder dir;
    std::mt19937 rng(7);
    const std::string src = dir / "src";
    fs::create_directories(src + "/nested/deeper");
    fs::create_directories(src + "/empty folder");
    fs::create_directories(dir / "outside");
    Touch(dir / "outside/target.txt", "outside");
    WriteFileBytes(src + "/big.bin", RandomBytes(rng, 200001));
    WriteFileBytes(src + "/block.bin", RandomBytes(rng, 65536));
    WriteFileBytes(src + "/empty.bin", "");
    WriteFileBytes(src + "/.hidden", "hidden");
    WriteFileBytes(src + "/nested/deeper/Grüße.txt", RandomBytes(rng, 1000));
    WriteFileBytes(src + "/nested/file 10.txt", "ten");
    fs::create_directory_symlink("../outside", src + "/linked");

    YFile::CopyPath(P(src), P(dir / "dst"));
    const OracleResult diff = RunOracle("diff -r " + Quoted(src) + " " + Quoted(dir / "dst"));
    EXPECT_EQ(diff.status, 0) << diff.out;
    EXPECT_TRUE(fs::is_directory(dir / "dst/empty folder"));
    // The linked folder is copied as the link, not as a copy of what it leads to.
    EXPECT_TRUE(fs::is_symlink(dir / "dst/linked"));
    EXPECT_EQ(fs::read_symlink(dir / "dst/linked"), fs::path("../outside"));

    // A single file copies to its new name; an existing destination is replaced.
    WriteFileBytes(dir / "copy.bin", "old contents that are longer");
    YFile::CopyPath(P(src + "/big.bin"), P(dir / "copy.bin"));
    EXPECT_EQ(RunOracle("cmp " + Quoted(src + "/big.bin") + " " + Quoted(dir / "copy.bin")).status, 0);

    const YException missing = Thrown([&] { YFile::CopyFile(P(dir / "missing"), P(dir / "x")); });
    EXPECT_NE(MessageOf(missing).find(dir / "missing"), std::string::npos);
}

TEST(YFile, DeleteTreeRemovesLinksAndLeavesTheirTargetsAlone)
{
    TempFolder dir;
    const std::string tree = dir / "tree";
    fs::create_directories(tree + "/a/b");
    fs::create_directories(dir / "keep/inner");
    Touch(dir / "keep/inner/precious");
    Touch(dir / "keepfile", "precious");
    Touch(tree + "/a/b/file");
    Touch(tree + "/top");
    chmod((tree + "/top").c_str(), 0444);  // read-only files go too
    fs::create_directory_symlink(dir / "keep", tree + "/a/folderlink");
    fs::create_symlink(dir / "keepfile", tree + "/filelink");
    fs::create_symlink(dir / "nowhere", tree + "/dangling");

    YFile::DeleteTree(P(tree));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(dir / "keep/inner/precious"));
    EXPECT_EQ(ReadFileBytes(dir / "keepfile"), "precious");

    // A link given as the tree itself is removed, not followed.
    fs::create_directory_symlink(dir / "keep", dir / "link");
    YFile::DeleteTree(P(dir / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::exists(dir / "keep/inner/precious"));

    // A single file.
    YFile::DeleteTree(P(dir / "keepfile"));
    EXPECT_FALSE(fs::exists(dir / "keepfile"));

    // The empty path is no tree: nothing happens.
    YFile::DeleteTree(YString());
    EXPECT_TRUE(fs::exists(dir / "keep/inner/precious"));
}

TEST(YFile, ForEachInTreeReportsFoldersAfterTheirContents)
{
    TempFolder dir;
    fs::create_directories(dir / "t/sub");
    Touch(dir / "t/sub/f");
    Touch(dir / "t/g");
    std::vector<std::string> calls;
    auto record = [](const YString& path, void* context, bool isFolder) {
        static_cast<std::vector<std::string>*>(context)->push_back((isFolder ? "D " : "F ") + Utf8(path));
    };
    YFile::ForEachInTree(P(dir / "t"), record, &calls, false);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls.back(), "D " + (dir / "t"));
    const auto at = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
    EXPECT_LT(at("F " + (dir / "t/sub/f")), at("D " + (dir / "t/sub")));
    EXPECT_LT(at("D " + (dir / "t/sub")), at("D " + (dir / "t")));
    EXPECT_LT(at("F " + (dir / "t/g")), 4);

    calls.clear();
    YFile::ForEachInTree(P(dir / "t"), record, &calls, true);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "D " + (dir / "t")), 0);
}

TEST(YFile, FailuresNameThePathAndTheSystemText)
{
    TempFolder dir;
    Touch(dir / "a");
    Touch(dir / "b");
    fs::create_directories(dir / "full/x");
    struct Case
    {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { YFile::DeleteFile(P(dir / "missing")); },
         "Could not delete file \"" + (dir / "missing") + "\". " + std::strerror(ENOENT)},
        {[&] { YFile::DeleteFile(P(dir / "full")); },
         "Could not delete file \"" + (dir / "full") + "\". " + std::strerror(EISDIR)},
        {[&] { YFile::RemoveDirectory(P(dir / "full")); },
         "Could not remove directory \"" + (dir / "full") + "\". " + std::strerror(ENOTEMPTY)},
        {[&] { YFile::RenameFile(P(dir / "a"), P(dir / "b")); },
         "Could not rename file \"" + (dir / "a") + "\" to \"" + (dir / "b") + "\". " + std::strerror(EEXIST)},
        {[&] { YFile::GetFileTimes(P(dir / "missing"), nullptr, nullptr, nullptr); },
         "Cannot retrieve file time of  \"" + (dir / "missing") + "\". " + std::strerror(ENOENT)},
        {[&] { YFile::ExecuteFile(P(dir / "missing"), nullptr, YString(), true, false); },
         "Could not execute file \"" + (dir / "missing") + "\". " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases)
    {
        const YException e = Thrown(c.call);
        EXPECT_EQ(MessageOf(e), c.message);
        EXPECT_EQ(e.GetCode(), 0);
    }
    // Moving never replaces: both files are unchanged.
    EXPECT_TRUE(fs::exists(dir / "a"));
    EXPECT_TRUE(fs::exists(dir / "b"));
}

TEST(YFile, RenameFile)
{
    TempFolder dir;
    Touch(dir / "cafe", "1");
    YFile::RenameFile(P(dir / "cafe"), P(dir / "cafe"));  // onto itself: nothing
    EXPECT_TRUE(fs::exists(dir / "cafe"));
    // An accent or the case makes another name, and the file moves.
    YFile::RenameFile(P(dir / "cafe"), P(dir / "café"));
    EXPECT_TRUE(fs::exists(dir / "café"));
    EXPECT_FALSE(fs::exists(dir / "cafe"));
    YFile::RenameFile(P(dir / "café"), P(dir / "Café"));
    EXPECT_EQ(ReadFileBytes(dir / "Café"), "1");
    fs::create_directory(dir / "folder");
    YFile::RenameFile(P(dir / "folder"), P(dir / "renamed"));
    EXPECT_TRUE(fs::is_directory(dir / "renamed"));
}

TEST(YFile, SizesAndTimes)
{
    TempFolder dir;
    WriteFileBytes(dir / "f", std::string(70000, 'x'));
    EXPECT_EQ(YFile::GetFileSize(P(dir / "f")), 70000);
    EXPECT_EQ(YFile::GetFileSize(P(dir / "missing")), -1);
    EXPECT_EQ(YFile::GetFileSize(P(dir.Path())), -1);

    ASSERT_EQ(RunOracle("TZ=UTC touch -m -d '2021-03-04 05:06:07.891' " + Quoted(dir / "f")).status, 0);
    ASSERT_EQ(RunOracle("TZ=UTC touch -a -d '1999-12-31 23:59:58' " + Quoted(dir / "f")).status, 0);
    YDateTime written, accessed, created;
    YFile::GetFileTimes(P(dir / "f"), &created, &written, &accessed);
    const auto text = [](const YDateTime& t) {
        char s[64];
        std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d.%d", t.m_Year, t.m_Month, t.m_Day, t.m_Hour,
                      t.m_Minute, t.m_Second, t.m_Microsecond);
        return std::string(s);
    };
    EXPECT_EQ(text(written), "2021-03-04 05:06:07.0");
    EXPECT_EQ(text(accessed), "1999-12-31 23:59:58.0");
    EXPECT_GE(created.m_Year, 2020);  // the birth time is now (or the last write where none is kept)
    YFile::GetFileTimes(P(dir / "f"), nullptr, nullptr, nullptr);
}

TEST(YFile, MakeRelativePath)
{
    struct Case
    {
        const char* target;
        const char* base;
        const char* expected;
    } cases[] = {
        {"C:/A/B/C", "C:/A/X", "../B/C"},
        {"C:/A/X/Y/z", "C:/A/X", "Y/z"},
        {"D:/Y", "C:/A", "D:/Y"},
        {"C:/a/b", "C:/A/B", ""},
        {"C:/a/b", "", "C:/a/b"},
        {"/home/u/Presets/User", "/home/u/Styles/Dark", "../../Presets/User"},
        {"/x/y", "/", "x/y"},
        {"/a", "/a/b/c", "../.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(YFile::MakeRelativePath(P(c.target), P(c.base))), c.expected) << c.target << " from " << c.base;
}

TEST(YFile, HiddenEntriesAndAccessibleFolders)
{
    TempFolder dir;
    Touch(dir / "plain");
    EXPECT_TRUE(YFile::IsHiddenEntry(P(dir.Path()), YString(".git")));
    EXPECT_TRUE(YFile::IsHiddenEntry(P(dir.Path()), YString("")));
    EXPECT_FALSE(YFile::IsHiddenEntry(P(dir.Path()), YString("plain")));
    EXPECT_TRUE(YFile::IsHiddenEntry(YString("/"), YString(".hidden")));
    EXPECT_FALSE(YFile::IsHiddenEntry(YString(""), YString(".x")));
    YFile::SetHidden(P(dir / "plain"), true);  // no hidden attribute here: nothing changes, nothing fails
    EXPECT_TRUE(fs::exists(dir / "plain"));

    EXPECT_TRUE(YFile::IsAccessibleDirectory(YString()));
    EXPECT_TRUE(YFile::IsAccessibleDirectory(P(dir.Path())));
    EXPECT_TRUE(YFile::IsAccessibleDirectory(YString("/")));
    EXPECT_FALSE(YFile::IsAccessibleDirectory(P(dir / "plain")));
    EXPECT_FALSE(YFile::IsAccessibleDirectory(P(dir / "missing")));
}

TEST(YDateTime, Compare)
{
    const auto at = [](int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0) {
        YDateTime t;
        t.m_Year = int16_t(year);
        t.m_Month = uint8_t(month);
        t.m_Day = int8_t(day);
        t.m_Hour = int8_t(hour);
        t.m_Minute = int8_t(minute);
        t.m_Second = int8_t(second);
        t.m_Microsecond = micro;
        return t;
    };
    struct Case
    {
        YDateTime a, b;
        int32_t expected;
    } cases[] = {
        {at(2024, 1, 1), at(2024, 1, 1), 0},
        {at(2024, 1, 1), at(2024, 1, 1, 0, 0, 0, 1), -1},
        {at(2023, 12, 31, 23, 59, 59, 999999), at(2024, 1, 1), -1},
        {at(2024, 3, 1), at(2024, 2, 29), 1},
        {at(2024, 2, 29), at(2024, 3, 1), -1},
        {at(2023, 3, 1), at(2023, 2, 28, 23), 1},
        // Month 0 counts as January, 13 as December.
        {at(2024, 0, 5), at(2024, 1, 5), 0},
        {at(2024, 13, 5), at(2024, 12, 5), 0},
        {at(1900, 3, 1), at(1900, 2, 28, 23, 59, 59), 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(YDateTime::Compare(c.a, c.b), c.expected);
        EXPECT_EQ(YDateTime::Compare(c.b, c.a), -c.expected);
    }
    // Whole days between dates agree with the calendar: 2000-01-01 to 2024-01-01 is 8766 days.
    EXPECT_EQ(at(2024, 1, 1).ToMicroseconds() - at(2000, 1, 1).ToMicroseconds(), int64_t(8766) * 86400000000);
}
}  // namespace file_test
