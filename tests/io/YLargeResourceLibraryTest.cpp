#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YWorkerPool.h"
#include "io/YFileStream.h"
#include "io/YLargeResourceLibrary.h"
#include "support/Oracle.h"
#include "support/PathText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace YLargeResourceLibraryTest
{
namespace
{
std::string Message(const YException& e) { return Bytes(e.GetMessage()); }

std::string Text(const YVariant& value)
{
    YString text;
    value.ToString(text);
    return Bytes(text);
}

YHashedKey Key(const char* name) { return YHashedKey::FromLiteral(name); }

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return s;
}

uint64_t TrailerSize(const std::string& archive)
{
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = size << 8 | uint8_t(archive[archive.size() - 12 + size_t(i)]);
    return size;
}

// A folder of files with known bytes, and the tree naming them relative to the folder.
struct SourceFiles
{
    TempFolder folder;
    std::map<std::string, std::string> bytes;
    YDataTreeNode tree{YString("backup")};

    void Add(const std::string& relative, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(folder / relative).parent_path());
        WriteFileBytes(folder / relative, content);
        bytes[relative] = content;
        YLargeResourceLibrary::AddPath(P(relative), tree);
    }
    YString Base() const { return P(folder.Path()); }
};

std::string WriteArchive(SourceFiles& files, int32_t flags, YWorkerPool* pool)
{
    YMemoryStream out;
    YLargeResourceFileOpener opener;
    YLargeResourceLibrary::Write(files.Base(), files.tree, out, opener, flags, pool);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

std::string ReadAll(YStream& stream)
{
    std::string s;
    char piece[1000];
    for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;) s.append(piece, size_t(got));
    return s;
}

// Every "file" item of a read library with its bytes, by path.
std::map<std::string, std::string> ReadFiles(YLargeResourceLibrary& library)
{
    std::map<std::string, std::string> result;
    for (YDataTreeNode* item = library.m_SubItems.m_First; item; item = item->m_Next)
    {
        if (Bytes(item->m_Name) != "file") continue;
        auto stream = library.OpenResource(*item);
        result[Text(item->GetAttribute(Key("path")))] = ReadAll(*stream);
    }
    return result;
}

void ExpectReadError(const std::string& archive, const std::string& message)
{
    YMemoryStream in;
    in.Write(archive.data(), int64_t(archive.size()));
    YLargeResourceLibrary library;
    try
    {
        library.ReadDefinition(in);
        FAIL() << "read a damaged archive";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Message(e), message);
    }
}
}  // namespace

// Every combination of the flags the reader knows gives back the files, through the mapped file
// and through a plain stream alike.
TEST(YLargeResourceLibrary, RoundTripsFilesForEveryFlagCombination)
{
    using L = YLargeResourceLibrary;
    std::mt19937 rng(7);
    SourceFiles files;
    files.Add("Sirelo/Factory/A.preset", TextLikeBytes(rng, 70000));
    files.Add("Sirelo/Factory/B.preset", RandomBytes(rng, 131072));
    files.Add("Other/empty.preset", "");
    files.Add("Other/one.preset", "x");
    YWorkerPool pool;
    const int32_t cases[] = {0,
                             L::kCompressFiles,
                             L::kCompressDefinition,
                             L::kBackupFlags,
                             L::kBackupFlags | L::kSequential,
                             L::kBackupFlags | L::kUseBZip2,
                             L::kBackupFlags | L::kUseBZip2 | L::kSequential,
                             L::kBackupFlags | L::kScramble,
                             L::kCompressFiles | L::kScramble | L::kSequential};
    for (int32_t flags : cases)
    {
        SCOPED_TRACE(flags);
        const std::string archive = WriteArchive(files, flags, &pool);
        const std::string path = files.folder / "archive.bin";
        WriteFileBytes(path, archive);

        YLargeResourceLibrary mapped;
        mapped.Open(P(path));
        // The trailer holds what the archive is, not how the writer worked.
        EXPECT_EQ(mapped.GetFlags(), flags & ~L::kSequential);
        EXPECT_EQ(ReadFiles(mapped), files.bytes);

        YMemoryStream in;
        in.Write(archive.data(), int64_t(archive.size()));
        YLargeResourceLibrary streamed;
        streamed.ReadDefinition(in);
        EXPECT_EQ(ReadFiles(streamed), files.bytes);
    }
}

// Worker-pool compression of 200 files (several batches): every item gets its own block, and the
// restored files match the originals byte for byte (md5sum over both folders).
TEST(YLargeResourceLibrary, TwoHundredFilesOnTheWorkerPoolRestoreIdentically)
{
    std::mt19937 rng(11);
    SourceFiles files;
    for (int i = 0; i < 200; ++i)
        files.Add("p/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".preset", TextLikeBytes(rng, 100 + rng() % 5000));
    YWorkerPool pool;
    const std::string path = files.folder / "backup.bin";
    WriteFileBytes(path, WriteArchive(files, YLargeResourceLibrary::kBackupFlags, &pool));

    YLargeResourceLibrary library;
    library.Open(P(path));
    TempFolder restored;
    std::map<int64_t, int> starts;
    for (YDataTreeNode* item = library.m_SubItems.m_First; item; item = item->m_Next)
    {
        ++starts[item->GetAttribute(Key("filestart")).AsInt64()];
        const YString target = YLargeResourceLibrary::GetExtractionPath(P(restored.Path()), *item);
        std::filesystem::create_directories(std::filesystem::path(Bytes(target)).parent_path());
        auto stream = library.OpenResource(*item);
        EXPECT_EQ(stream->GetSize(), item->GetAttribute(Key("filesize")).AsInt64());
        WriteFileBytes(Bytes(target), ReadAll(*stream));
    }
    EXPECT_EQ(starts.size(), 200u);
    const auto sums = [](const std::string& folder) {
        return RunOracle("cd '" + folder + "/p' && find . -type f | sort | xargs md5sum");
    };
    const OracleResult before = sums(files.folder.Path()), after = sums(restored.Path());
    ASSERT_EQ(before.status, 0);
    EXPECT_EQ(std::count(before.out.begin(), before.out.end(), '\n'), 200);
    EXPECT_EQ(after.out, before.out);
}

// Flags 0: the blocks are the files' own bytes and the definition block is the YBX form itself,
// whose MD5 the trailer holds.
TEST(YLargeResourceLibrary, UncompressedArchiveHoldsPlainBytesAndTheDigestOfTheDefinition)
{
    SourceFiles files;
    files.Add("a.preset", "first file");
    files.Add("b.preset", "second");
    const std::string archive = WriteArchive(files, 0, nullptr);
    EXPECT_EQ(archive.substr(0, 16), "first filesecond");
    const uint64_t size = TrailerSize(archive);
    const size_t start = archive.size() - 28 - size_t(size);
    EXPECT_EQ(start, 16u);
    const OracleResult md5 = RunOracle("md5sum", archive.substr(start, size_t(size)));
    ASSERT_EQ(md5.status, 0);
    const std::string stored = Hex(reinterpret_cast<const uint8_t*>(archive.data()) + start + size, 16);
    EXPECT_EQ(md5.out.substr(0, 32), stored);
    EXPECT_EQ(archive.substr(archive.size() - 4), std::string(4, '\0'));
}

TEST(YLargeResourceLibrary, TreeWithoutFilesIsOnlyDefinitionAndTrailer)
{
    YDataTreeNode tree{YString("root")};
    tree.AddSubItem(YString("dir"))->SetAttribute(Key("path"), YVariant());
    tree.AddSubItem(YString("note"))->m_Value.SetText(YString("kept"));
    YMemoryStream out;
    YLargeResourceFileOpener opener;
    YLargeResourceLibrary::Write(YString("/nowhere"), tree, out, opener, YLargeResourceLibrary::kBackupFlags, nullptr);
    const std::string archive(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
    EXPECT_EQ(TrailerSize(archive) + 28, archive.size());
    out.Seek(0, YStream::kFromStart);
    YLargeResourceLibrary library;
    library.ReadDefinition(out);
    EXPECT_EQ(library.Compare(tree), 0);
}

TEST(YLargeResourceLibrary, DamagedArchivesAreRefused)
{
    SourceFiles files;
    files.Add("a.preset", "some preset bytes");
    for (int32_t flags : {0, int32_t(YLargeResourceLibrary::kBackupFlags)})
    {
        SCOPED_TRACE(flags);
        const std::string archive = WriteArchive(files, flags, nullptr);
        const size_t definition = archive.size() - 28 - size_t(TrailerSize(archive));
        std::string flipped = archive;
        flipped[definition + 5] = char(flipped[definition + 5] ^ 0x20);
        ExpectReadError(flipped, "Resource library file is corrupt.");
        std::string digest = archive;
        digest[archive.size() - 20] = char(digest[archive.size() - 20] ^ 1);
        ExpectReadError(digest, "Resource library file is corrupt.");
        ExpectReadError(archive.substr(0, 20), "Could not read the required data from stream.");
        // A definition that would begin before the file.
        std::string longer = archive;
        longer[archive.size() - 12] = char(uint8_t(longer[archive.size() - 12]) + 1);
        longer[archive.size() - 11] = char(uint8_t(longer[archive.size() - 11]) + 1);
        ExpectReadError(longer.substr(definition), "Invalid large resource library format (incorrect definition size " +
                                                       std::to_string(TrailerSize(longer)) + ").");
    }
    // One byte over the limit, though the file is large enough to hold it.
    std::string big(2097153 + 28, '\0');
    const uint64_t size = 2097153;
    for (int i = 0; i < 8; ++i) big[big.size() - 12 + size_t(i)] = char(size >> (8 * i));
    ExpectReadError(big, "Invalid large resource library format (incorrect definition size 2097153).");
}

// Truncations and random damage under the sanitizer build: every outcome is a tree or a
// YException, and reading a stored file never leaves the archive.
TEST(YLargeResourceLibrary, TruncatedAndScrambledArchivesFailCleanly)
{
    std::mt19937 rng(3);
    SourceFiles files;
    files.Add("a.preset", TextLikeBytes(rng, 3000));
    files.Add("b.preset", RandomBytes(rng, 500));
    for (int32_t flags : {0, 1, 3, 7})
    {
        const std::string archive = WriteArchive(files, flags, nullptr);
        for (int trial = 0; trial < 300; ++trial)
        {
            std::string damaged = archive;
            if (trial % 3 == 0)
                damaged.resize(rng() % archive.size());
            else
                for (int k = 0; k < 1 + trial % 4; ++k) damaged[rng() % damaged.size()] = char(rng());
            std::vector<uint8_t> exact(damaged.begin(), damaged.end());
            YMemoryStream in;
            in.Attach(exact.data(), int64_t(exact.size()));
            YLargeResourceLibrary library;
            try
            {
                library.ReadDefinition(in);
                for (YDataTreeNode* item = library.m_SubItems.m_First; item; item = item->m_Next) ReadAll(*library.OpenResource(*item));
            }
            catch (const YException&)
            {
            }
        }
    }
}

// Places recorded in a definition that point outside the file blocks are refused before any
// byte is read.
TEST(YLargeResourceLibrary, EntriesOutsideTheFileBlocksAreRefused)
{
    struct Case
    {
        int64_t start, size;
        int32_t flags;
        bool ok;
    } cases[] = {
        {0, 10, 0, true},      {10, 0, 0, true},     {0, 11, 0, false},       {-1, 1, 0, false},
        {4, -1, 0, false},     {11, 0, 0, false},    {INT64_MAX, 2, 0, false}, {5, INT64_MAX, 0, false},
        {10, 100, 1, true},    {11, 100, 1, false},  {-5, 100, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.size));
        YDataTreeNode tree{YString("root")};
        YDataTreeNode* item = tree.AddSubItem(YString("file"));
        YVariant v;
        v.SetText(YString("x.preset"));
        item->SetAttribute(Key("path"), v);
        v.SetInt64(c.start);
        item->SetAttribute(Key("filestart"), v);
        v.SetInt64(c.size);
        item->SetAttribute(Key("filesize"), v);
        YMemoryStream out;
        out.Write("0123456789", 10);
        YLargeResourceLibrary::WriteDefinition(tree, out, c.flags);
        out.Seek(0, YStream::kFromStart);
        YLargeResourceLibrary library;
        library.ReadDefinition(out);
        try
        {
            auto stream = library.OpenResource(*library.m_SubItems.m_First);
            EXPECT_TRUE(c.ok);
            if (c.flags == 0) { EXPECT_EQ(ReadAll(*stream).size(), size_t(c.size)); }
        }
        catch (const YException& e)
        {
            EXPECT_FALSE(c.ok);
            EXPECT_EQ(Message(e), "Resource library entry lies outside the file (x.preset).");
        }
    }
}

// A definition no reader accepts is not written: a backup must restore.
TEST(YLargeResourceLibrary, WriterRefusesADefinitionOverTheLimit)
{
    std::mt19937 rng(5);
    YDataTreeNode tree{YString("root")};
    YDataTreeNode* item = tree.AddSubItem(YString("note"));
    const std::string noise = RandomBytes(rng, 2200000);
    item->m_Value.SetBinary(noise.data(), int64_t(noise.size()), false);
    YMemoryStream out;
    try
    {
        YLargeResourceLibrary::WriteDefinition(tree, out, YLargeResourceLibrary::kBackupFlags);
        FAIL() << "wrote an unreadable definition";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Message(e).rfind("Invalid large resource library format (incorrect definition size ", 0), 0u);
    }
    EXPECT_EQ(out.GetSize(), 0);
}

namespace
{
// A source whose reading fails half-way, as a file on a failing disk would.
class FailingStream : public YStream
{
public:
    int64_t Read(void* buffer, int64_t n) override
    {
        if (m_Calls++ > 0) throw YException(YString("disk read failed"));
        std::memset(buffer, 'a', size_t(n));
        return n;
    }
    int64_t GetSize() override { return 1 << 20; }
    int m_Calls = 0;
};

class OpenerWithOneFailingFile : public YLargeResourceFileOpener
{
public:
    std::unique_ptr<YStream> Open(const YString& base, YDataTreeNode& item) override
    {
        if (item.m_Parent && Text(item.GetAttribute(Key("path"))) == "bad.preset") return std::make_unique<FailingStream>();
        return YLargeResourceFileOpener::Open(base, item);
    }
};
}  // namespace

// A file that fails while it is compressed (on a worker or on the calling thread) fails the whole
// write: the archive would otherwise restore without it.
TEST(YLargeResourceLibrary, AFileThatFailsToCompressFailsTheWrite)
{
    using L = YLargeResourceLibrary;
    SourceFiles files;
    for (int i = 0; i < 70; ++i) files.Add("f" + std::to_string(i) + ".preset", "bytes " + std::to_string(i));
    YVariant bad;
    bad.SetText(YString("bad.preset"));
    files.tree.AddSubItem(YString("file"))->SetAttribute(Key("path"), bad);
    YWorkerPool pool;
    for (int32_t flags : {int32_t(L::kBackupFlags), L::kBackupFlags | L::kSequential, 0})
    {
        SCOPED_TRACE(flags);
        YMemoryStream out;
        OpenerWithOneFailingFile opener;
        try
        {
            L::Write(files.Base(), files.tree, out, opener, flags, &pool);
            FAIL() << "completed an archive without a file";
        }
        catch (const YException& e)
        {
            EXPECT_NE(Message(e).find("disk read failed"), std::string::npos);
        }
    }
}

TEST(YLargeResourceLibrary, MissingSourceStopsTheWriteWithTheFileError)
{
    SourceFiles files;
    files.Add("a.preset", "x");
    YVariant missing;
    missing.SetText(YString("missing.preset"));
    files.tree.AddSubItem(YString("FILE"))->SetAttribute(Key("path"), missing);
    YWorkerPool pool;
    YMemoryStream out;
    YLargeResourceFileOpener opener;
    EXPECT_THROW(YLargeResourceLibrary::Write(files.Base(), files.tree, out, opener, 3, &pool), YException);
}

TEST(YLargeResourceLibrary, SourcePathTakesPrecedenceAndDirectoriesGetNoBlock)
{
    SourceFiles files;
    files.Add("real.preset", "real bytes");
    YDataTreeNode tree{YString("root")};
    YDataTreeNode* item = YLargeResourceLibrary::AddPath(YString("shown.preset"), tree);
    YVariant v;
    v.SetText(YString("real.preset"));
    item->SetAttribute(Key("srcpath"), v);
    EXPECT_EQ(Bytes(YLargeResourceLibrary::AddPath(files.Base(), tree)->m_Name), "dir");
    YMemoryStream out;
    YLargeResourceFileOpener opener;
    YLargeResourceLibrary::Write(files.Base(), tree, out, opener, 0, nullptr);
    out.Seek(0, YStream::kFromStart);
    YLargeResourceLibrary library;
    library.ReadDefinition(out);
    EXPECT_EQ(ReadFiles(library), (std::map<std::string, std::string>{{"shown.preset", "real bytes"}}));
    EXPECT_FALSE(library.m_SubItems.m_First->m_Next->HasAttribute(Key("filestart")));
}

// Paths in an archive come from outside: restoring never writes outside the target folder.
TEST(YLargeResourceLibrary, ExtractionPathStaysInsideTheTargetFolder)
{
    const struct
    {
        const char* path;
        const char* result;  // null: refused
    } cases[] = {
        {"Sirelo/User/My.preset", "/restore/Sirelo/User/My.preset"},
        {"a.preset", "/restore/a.preset"},
        {"..preset", "/restore/..preset"},
        {"../escape.preset", nullptr},
        {"a/../../escape.preset", nullptr},
        {"a/./b.preset", nullptr},
        {"/etc/passwd", nullptr},
        {"C:/Windows/x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {"", nullptr},
        {"..", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        YDataTreeNode item{YString("file")};
        YVariant v;
        v.SetText(P(c.path));
        item.SetAttribute(Key("path"), v);
        try
        {
            EXPECT_EQ(Bytes(YLargeResourceLibrary::GetExtractionPath(YString("/restore"), item)), c.result ? c.result : "?");
        }
        catch (const YException& e)
        {
            EXPECT_EQ(c.result, nullptr);
            EXPECT_EQ(Message(e), std::string("Resource library entry has an unsafe path (") + c.path + ").");
        }
    }
}

// The fuzz target's seeds include whole archives (a preset backup's flags and stored files), so
// that mutations start from an archive whose definition and files all read. With
// SIRELO_WRITE_FUZZ_SEEDS=1 they are written afresh.
TEST(YLargeResourceLibrary, TheFuzzSeedsHoldCompleteArchives)
{
    using L = YLargeResourceLibrary;
    SourceFiles files;
    files.Add("Sirelo/Sirelo.presets", "<SireloPresets><Preset Name=\"Bright\" Depth=\"0.8\"/></SireloPresets>");
    files.Add("Halvern/Halvern.presets", "<HalvernPresets/>");
    files.Add("Halvern/empty.presets", "");
    const struct
    {
        const char* name;
        int32_t flags;
    } seeds[] = {{"backup-flags-3.bin", L::kBackupFlags | L::kSequential}, {"stored-flags-0.bin", 0}};
    for (const auto& seed : seeds)
    {
        const std::string path = std::string("fuzz/seeds/large_resource_library_fuzz/") + seed.name;
        if (std::getenv("SIRELO_WRITE_FUZZ_SEEDS")) WriteFileBytes(path, WriteArchive(files, seed.flags, nullptr));
        YLargeResourceLibrary library;
        library.Open(P(path));
        EXPECT_EQ(library.GetFlags(), seed.flags & ~L::kSequential) << seed.name;
        EXPECT_EQ(ReadFiles(library), files.bytes) << seed.name;
    }
}
}  // namespace YLargeResourceLibraryTest
