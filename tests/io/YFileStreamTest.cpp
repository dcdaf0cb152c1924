#include "io/YFileStream.h"

#include "support/Oracle.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

namespace file_stream_test
{
namespace
{
// A framework path from UTF-8 bytes.
YString PathText(const std::string& utf8)
{
    std::u16string wide;
    for (size_t i = 0; i < utf8.size();)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80)
            cp = c, extra = 0;
        else if (c < 0xE0)
            cp = c & 0x1F, extra = 1;
        else if (c < 0xF0)
            cp = c & 0x0F, extra = 2;
        else
            cp = c & 0x07, extra = 3;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        if (cp >= 0x10000)
        {
            wide += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            wide += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            wide += char16_t(cp);
        }
    }
    return YString::FromUTF16(wide.data(), int32_t(wide.size()));
}

std::string ReadAll(YFileStream& f)
{
    std::string out;
    char buffer[4096];
    for (int64_t got; (got = f.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(got));
    return out;
}
}  // namespace

TEST(YFileStream, MissingFileFailsWithCode257AndTheSystemText)
{
    TempFolder dir;
    const std::string path = dir / "missing.bin";
    const YException e = Thrown([&] { YFileStream f(PathText(path), YFileStream::kRead); });
    EXPECT_EQ(MessageOf(e), "File \"" + path + "\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\".");
    EXPECT_EQ(e.GetCode(), 257);

    // Reading and writing an existing file needs it to exist as well.
    EXPECT_EQ(Thrown([&] { YFileStream f(PathText(path), YFileStream::kWrite); }).GetCode(), 257);

    // Neither read nor write asked: the open fails the same way.
    WriteFileBytes(dir / "there.bin", "x");
    const YException none = Thrown([&] { YFileStream f(PathText(dir / "there.bin"), 0); });
    EXPECT_EQ(MessageOf(none).rfind("File \"" + (dir / "there.bin") + "\" could not be opened. Make sure that it exists.\nError: \"", 0), 0u);
    EXPECT_EQ(none.GetCode(), 257);

    // Creating fails where the file cannot be deleted and replaced (here: a folder of that name).
    const std::string folder = dir / "taken";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const YException created = Thrown([&] { YFileStream f(PathText(folder), YFileStream::kWrite | YFileStream::kCreate); });
    EXPECT_EQ(MessageOf(created), "File \"" + folder +
                                      "\" could not be created. Make sure there is no write-protected file already "
                                      "existing.\nError: \"Is a directory\".");
    EXPECT_EQ(created.GetCode(), 257);

    const YException empty = Thrown([&] { YFileStream f(YString(""), YFileStream::kRead); });
    EXPECT_EQ(MessageOf(empty), "Empty filename cannot be created. This is an internal error.");
    EXPECT_EQ(empty.GetCode(), 0);
}

TEST(YFileStream, OperationsWithoutAFileFailWithCode258)
{
    YFileStream f;
    EXPECT_FALSE(f.IsOpen());
    char b[4];
    const std::function<void()> calls[] = {
        [&] { f.Write("a", 1); }, [&] { f.Read(b, 1); },    [&] { f.Seek(0, 0); },   [&] { f.GetPosition(); },
        [&] { f.Flush(); },       [&] { f.IsEnd(); },       [&] { f.Truncate(); },   [&] { f.GetSize(); },
    };
    for (const auto& call : calls)
    {
        const YException e = Thrown(call);
        EXPECT_EQ(MessageOf(e), "File stream is not initialized.");
        EXPECT_EQ(e.GetCode(), 258);
    }
    f.Close();  // closing a closed stream is harmless
}

TEST(YFileStream, WritesReadsSeeksAndTruncates)
{
    TempFolder dir;
    const YString path = PathText(dir / "data.bin");
    {
        YFileStream f(path, YFileStream::kWrite | YFileStream::kCreate);
        EXPECT_TRUE(f.IsOpen());
        EXPECT_EQ(f.GetSize(), 0);
        EXPECT_TRUE(f.IsEnd());
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetPosition(), 11);
        EXPECT_EQ(f.GetSize(), 11);
        f.Seek(6, YStream::kFromStart);
        char b[5];
        EXPECT_EQ(f.Read(b, 5), 5);  // reading right after writing on the same handle
        EXPECT_EQ(std::string(b, 5), "world");
        f.Seek(-5, YStream::kFromEnd);
        f.Write("WORLD", 5);
        f.Seek(5, YStream::kFromStart);
        f.Truncate();
        EXPECT_EQ(f.GetSize(), 5);
        f.WriteLine(YString(" there"));
        f.Flush();
    }
    EXPECT_EQ(ReadFileBytes(dir / "data.bin"), "hello there\r\n");

    // Flags 6 over an existing file start it afresh; flags 2 keep it.
    {
        YFileStream f(path, YFileStream::kWrite);
        EXPECT_EQ(f.GetSize(), 13);
        f.Write("J", 1);
    }
    EXPECT_EQ(ReadFileBytes(dir / "data.bin"), "Jello there\r\n");
    {
        YFileStream f(path, YFileStream::kWrite | YFileStream::kCreate);
        EXPECT_EQ(f.GetSize(), 0);
    }
    EXPECT_EQ(ReadFileBytes(dir / "data.bin"), "");

    // IsEnd compares with the size found when the file was opened.
    WriteFileBytes(dir / "data.bin", "abcdef");
    YFileStream r(path, YFileStream::kRead);
    EXPECT_EQ(r.m_Name, path);
    char b[4];
    EXPECT_EQ(r.Read(b, 4), 4);
    EXPECT_FALSE(r.IsEnd());
    EXPECT_EQ(r.Read(b, 4), 2);
    EXPECT_TRUE(r.IsEnd());
    EXPECT_EQ(r.Read(b, 4), 0);

    // An empty name reopens the stored one.
    r.Open(YString(""), YFileStream::kRead);
    EXPECT_EQ(ReadAll(r), "abcdef");

    const YException origin = Thrown([&] { r.Seek(0, 5); });
    EXPECT_EQ(MessageOf(origin), "Error performing seek \"" + dir / "data.bin" + "\", error \"Invalid argument\".");
    EXPECT_EQ(origin.GetCode(), 256);
    EXPECT_EQ(Thrown([&] { r.Seek(-1, YStream::kFromStart); }).GetCode(), 256);

    // A stream opened for reading cannot write; the C run time reports it on the write.
    const YException readOnly = Thrown([&] { r.Write("x", 1); });
    EXPECT_EQ(MessageOf(readOnly).rfind("Error writing to file \"" + dir / "data.bin" + "\", error \"", 0), 0u);
}

TEST(YFileStream, ReadAndWriteFailuresNameTheFile)
{
    TempFolder dir;
    // Reading a folder opened as a file fails on the read.
    YFileStream folder(PathText(dir.Path()), YFileStream::kRead);
    char b[16];
    const YException read = Thrown([&] { folder.Read(b, 16); });
    EXPECT_EQ(MessageOf(read), "Error reading from file \"" + dir.Path() + "\", error \"Is a directory\".");
    EXPECT_EQ(read.GetCode(), 256);

    // A full device refuses the bytes.
    YFileStream full(YString("/dev/full"), YFileStream::kWrite);
    const std::string block(1 << 20, 'z');
    const YException write = Thrown([&] { full.Write(block.data(), int64_t(block.size())); });
    EXPECT_EQ(MessageOf(write), "Error writing to file \"/dev/full\", error \"No space left on device\".");
    EXPECT_EQ(write.GetCode(), 256);
    YFileStream small(YString("/dev/full"), YFileStream::kWrite);
    small.Write("abc", 3);  // buffered
    EXPECT_EQ(Thrown([&] { small.Flush(); }).GetCode(), 256);
}

TEST(YFileStream, Utf8Paths)
{
    TempFolder dir;
    const std::string names[] = {"caf\xC3\xA9.bin", "\xE2\x82\xAC uro.bin", "\xE6\x97\xA5\xE6\x9C\xAC.bin",
                                 "smile \xF0\x9F\x98\x80.bin"};
    for (const std::string& name : names)
    {
        const std::string utf8 = dir / name;
        {
            YFileStream f(PathText(utf8), YFileStream::kWrite | YFileStream::kCreate);
            f.WriteString(PathText(name));
        }
        // The file carries the UTF-8 name on disk, and its bytes are the name as UTF-8.
        EXPECT_EQ(ReadFileBytes(utf8), name);
        YFileStream r(PathText(utf8), YFileStream::kRead);
        EXPECT_EQ(ReadAll(r), name);
    }
    const OracleResult listing = RunOracle("python3 -c \"import os,sys; print(len([n for n in os.listdir(sys.argv[1]) "
                                           "if n.endswith('.bin')]))\" '" + dir.Path() + "'");
    EXPECT_EQ(listing.out, "4\n");

    // An 8-bit text's bytes are characters: byte 233 is the letter e with an acute accent.
    const YString latin = YString("/tmp/sirelo_latin_\xE9.bin");
    {
        YFileStream f(latin, YFileStream::kWrite | YFileStream::kCreate);
        f.Write("x", 1);
    }
    EXPECT_EQ(ReadFileBytes("/tmp/sirelo_latin_\xC3\xA9.bin"), "x");
    std::remove("/tmp/sirelo_latin_\xC3\xA9.bin");
}

TEST(YFileStream, SparseFilePastFourGiB)
{
    TempFolder dir;
    const std::string path = dir / "sparse.bin";
    const int64_t far = (int64_t(5) << 30) + 12345;  // 5 GiB and a little
    {
        YFileStream f(PathText(path), YFileStream::kWrite | YFileStream::kCreate);
        f.Write("head", 4);
        f.Seek(far, YStream::kFromStart);
        EXPECT_EQ(f.GetPosition(), far);
        f.Write("tail", 4);
        EXPECT_EQ(f.GetSize(), far + 4);
    }
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(int64_t(info.st_size), far + 4);
    const OracleResult size = RunOracle("stat -c %s '" + path + "'");
    EXPECT_EQ(size.out, std::to_string(far + 4) + "\n");
    const OracleResult tail = RunOracle("tail -c 4 '" + path + "'");
    EXPECT_EQ(tail.out, "tail");

    YFileStream r(PathText(path), YFileStream::kRead);
    EXPECT_EQ(r.GetSize(), far + 4);
    r.Seek(-8, YStream::kFromEnd);
    EXPECT_EQ(r.GetPosition(), far - 4);
    char b[8];
    EXPECT_EQ(r.Read(b, 8), 8);
    EXPECT_EQ(std::string(b, 8), std::string(4, '\0') + "tail");
    EXPECT_TRUE(r.IsEnd());
    r.Seek(int64_t(1) << 32, YStream::kFromStart);
    r.Seek(3, YStream::kFromCurrent);
    EXPECT_EQ(r.GetPosition(), (int64_t(1) << 32) + 3);
    EXPECT_FALSE(r.IsEnd());
    r.Seek(0, YStream::kFromStart);
    EXPECT_EQ(r.Read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), "head");
}

TEST(YFileStream, AFileThatCannotSeekIsNotKeptOpen)
{
    TempFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Keep a writer on the pipe so that opening it for reading does not wait.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    YFileStream f;
    const YException e = Thrown([&] { f.Open(PathText(fifo), YFileStream::kRead); });
    EXPECT_EQ(MessageOf(e), "Error performing seek \"" + fifo + "\", error \"Illegal seek\".");
    EXPECT_EQ(e.GetCode(), 256);
    EXPECT_FALSE(f.IsOpen());
    close(writer);
}
}  // namespace file_stream_test
