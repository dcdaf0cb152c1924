#include "io/YSystemFolders.h"
#include "io/YFile.h"
#include "io/YFileFilter.h"
#include "io/YFileIterator.h"

#include "support/Oracle.h"
#include "support/PathText.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace file_iterator_test
{
namespace
{
namespace fs = std::filesystem;

struct Seen
{
    std::string name;
    int directory, special, priority;
    bool operator==(const Seen& o) const
    {
        return name == o.name && directory == o.directory && special == o.special && priority == o.priority;
    }
};

std::vector<Seen> Enumerate(const YString& path, bool folders, bool files, YFileFilterList* filter)
{
    YFileIterator iterator(path, folders, files, filter);
    YFileIteratorEntry entry;
    std::vector<Seen> seen;
    while (iterator.Next(entry))
        seen.push_back({Bytes(entry.m_Name), entry.m_IsDirectory, entry.m_IsSpecialFolder, entry.m_Priority});
    return seen;
}

std::vector<std::string> SortedNames(const std::vector<Seen>& seen)
{
    std::vector<std::string> names;
    for (const Seen& s : seen) names.push_back(s.name + (s.directory ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(YFileIterator, DeliversEveryEntryButTheDotEntries)
{
    TempFolder dir;
    WriteFileBytes(dir / "a.wav", "");
    WriteFileBytes(dir / "B.TXT", "");
    WriteFileBytes(dir / ".hidden", "");
    fs::create_directories(dir / ".git/objects");
    fs::create_directory(dir / "folder.wav");
    fs::create_directory_symlink(dir / "folder.wav", dir / "linked");
    WriteFileBytes(dir / "Grüße \xff.txt", "");  // a name that is not UTF-8 passes through unharmed

    EXPECT_EQ(SortedNames(Enumerate(P(dir.Path()), true, true, nullptr)),
              (std::vector<std::string>{".git/", ".hidden", "B.TXT", "Grüße \xff.txt", "a.wav", "folder.wav/", "linked/"}));
    EXPECT_EQ(SortedNames(Enumerate(P(dir.Path()), false, true, &AudioFileFilters)), (std::vector<std::string>{"a.wav"}));
    EXPECT_EQ(SortedNames(Enumerate(P(dir.Path()), true, false, &AudioFileFilters)),
              (std::vector<std::string>{".git/", "folder.wav/", "linked/"}));

    // Every delivered name can be used again: the odd one is deleted by the name we were given.
    for (const Seen& s : Enumerate(P(dir.Path()), false, true, nullptr))
        if (s.name.find("Gr") == 0) YFile::DeleteFile(YFile::JoinPath(P(dir.Path()), P(s.name)));
    EXPECT_FALSE(fs::exists(dir / "Grüße \xff.txt"));

    // The listing agrees with ls about which entries a folder holds.
    const OracleResult ls = RunOracle("ls -A1 '" + dir.Path() + "' | LC_ALL=C sort");
    std::string names;
    for (const std::string& n : SortedNames(Enumerate(P(dir.Path()), true, true, nullptr)))
        names += (n.back() == '/' ? n.substr(0, n.size() - 1) : n) + "\n";
    EXPECT_EQ(names, ls.out);
}

TEST(YFileIterator, EmptyFolderAndInaccessiblePaths)
{
    TempFolder dir;
    EXPECT_TRUE(Enumerate(P(dir.Path()), true, true, nullptr).empty());
    WriteFileBytes(dir / "file", "");
    const YException e = Thrown([&] { Enumerate(P(dir / "file"), true, true, nullptr); });
    EXPECT_EQ(MessageOf(e), "Could not access path \"" + (dir / "file") + "\" to get file list. " + std::strerror(ENOTDIR));
    const YException missing = Thrown([&] { Enumerate(P(dir / "missing"), true, true, nullptr); });
    EXPECT_EQ(MessageOf(missing),
              "Could not access path \"" + (dir / "missing") + "\" to get file list. " + std::strerror(ENOENT));
}

TEST(YFileIterator, EmptyPathListsTheRootAndTheUsersFolders)
{
    const std::vector<Seen> seen = Enumerate(YString(), true, true, nullptr);
    const std::vector<Seen> expected = {
        {"/", 1, 0, 0},
        {Utf8(GetSystemFolderPath(kSystemFolderHome)), 1, 1, 1},
        {Utf8(GetSystemFolderPath(kSystemFolderDesktop)), 1, 1, 1},
        {Utf8(GetSystemFolderPath(kSystemFolderDocuments)), 1, 1, 1},
        {Utf8(GetSystemFolderPath(kSystemFolderDownloads)), 1, 1, 1},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Enumerate(YString(), false, true, nullptr).empty());

    // The list item shows a special folder by its own name.
    YFileIteratorEntry entry;
    entry.m_Name = YString("/home/someone/Desktop");
    entry.m_IsDirectory = entry.m_IsSpecialFolder = entry.m_Priority = 1;
    const YFileListItem special(entry);
    EXPECT_EQ(Utf8(special.m_DisplayName), "Desktop");
    EXPECT_EQ(Utf8(special.m_Path), "/home/someone/Desktop");
    entry.m_IsSpecialFolder = 0;
    EXPECT_EQ(Utf8(YFileListItem(entry).m_DisplayName), "/home/someone/Desktop");
}

TEST(YFileFilter, AcceptsByExtension)
{
    struct Case
    {
        const char* name;
        bool audio;
    } cases[] = {
        {"TAKE 1.WAV", true}, {"voice.flac", true}, {"/a/b.c/voice.Mp3", true}, {"voice.txt", false},
        {"voice", false},     {"voice.", false},    {"wav", false},             {"a.wav/b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioFileFilters.Accepts(P(c.name)), c.audio) << c.name;

    YFileFilterList empty;
    EXPECT_FALSE(empty.Accepts(YString("a.wav")));
    YFileFilterList any;
    any.Add(YString("Images"), YString("png;jpg"));
    any.Add(YString("All files"), YString(""));
    EXPECT_TRUE(any.Accepts(YString("voice.")));
    EXPECT_TRUE(any.Accepts(YString("no extension")));
    ASSERT_EQ(any.GetCount(), 2);
    EXPECT_EQ(any.GetFilter(0)->m_Extensions.GetCount(), 2);
    EXPECT_EQ(any.GetFilter(1)->m_Extensions.GetCount(), 0);

    // The extensions are kept sorted (ignoring case) and found by halving.
    const YFileFilter sorted(YString("x"), P("Zip;abc;MID;émoji;b"));
    std::vector<std::string> order;
    for (const YString& e : sorted.m_Extensions) order.push_back(Utf8(e));
    EXPECT_EQ(order, (std::vector<std::string>{"abc", "b", "émoji", "MID", "Zip"}));
    for (const char* e : {"ABC", "b", "EMOJI", "mid", "zip"}) EXPECT_GE(sorted.FindExtension(P(e)), 0) << e;
    EXPECT_EQ(sorted.FindExtension(YString("c")), -1);

    // Clearing with keepObjects leaves the filters to their other owner.
    YFileFilter* first = any.GetFilter(0);
    YFileFilter* second = any.GetFilter(1);
    any.Clear(true, true);
    EXPECT_EQ(any.GetCount(), 0);
    EXPECT_EQ(Utf8(first->m_Description), "Images");
    delete first;
    delete second;

    for (YFileFilterList* list : {&ImageFileFilters, &TextFileFilters, &NeuralAmpFileFilters}) EXPECT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(ImageFileFilters.Accepts(YString("x.YIMG")));
    EXPECT_TRUE(TextFileFilters.Accepts(YString("read me.pdf")));
    EXPECT_TRUE(NeuralAmpFileFilters.Accepts(YString("amp.nam")));
    EXPECT_EQ(Utf8(NeuralAmpFileFilters.GetFilter(0)->m_Description), "NeuralAmp files");
}
}  // namespace file_iterator_test
