#include "io/YStandardStream.h"

#include "support/Oracle.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace standard_stream_test
{
namespace
{
// Runs `body` in a child process whose standard input is `input` and returns what it wrote to
// standard output. The child's exit status is body's result.
std::string RunWithStandardFiles(const std::string& input, int (*body)(), int* status)
{
    TempFolder dir;
    const std::string in = dir / "in", out = dir / "out";
    WriteFileBytes(in, input);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        const int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (i < 0 || o < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0) _exit(100);
        const int result = body();
        std::fflush(stdout);
        _exit(result);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return ReadFileBytes(out);
}

int WriteThings()
{
    YStandardStream s;
    s.Write("raw\r\n", 5);
    s.WriteString(YString("latin \xE9 "));
    const char16_t wide[] = u"\u20AC\U0001F600";
    s.WriteLine(YString::FromUTF16(wide));
    s.WriteLine(YString("end"));
    return s.IsOpen() ? 0 : 1;
}

int EchoLinesAndBytes()
{
    YStandardStream s;
    char line[64];
    std::string report;
    for (;;)
    {
        const int32_t r = s.ReadLine(line, sizeof line);
        report += std::to_string(r) + ":" + line + "|";
        if (r == 2) break;
        if (report.size() > 40) break;
    }
    s.WriteString(YString::FromCString(report.c_str()));
    return 0;
}

int ReadBytes()
{
    YStandardStream s;
    char b[8];
    const int64_t first = s.Read(b, 3);
    const int64_t second = s.Read(b + 3, 5);
    s.Write(b, first + second);
    return int(first * 10 + second);
}
}  // namespace

TEST(YStandardStream, WritesBytesAndTextToStandardOutput)
{
    int status = -1;
    const std::string out = RunWithStandardFiles("", WriteThings, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "raw\r\nlatin \xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\nend\n");
}

TEST(YStandardStream, ReadsLinesAndBytesFromStandardInput)
{
    int status = -1;
    EXPECT_EQ(RunWithStandardFiles("one\r\ntwo\n\nlast", EchoLinesAndBytes, &status), "0:one|0:two|0:|0:last|2:|");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RunWithStandardFiles("abcd", ReadBytes, &status), "abcd");
    EXPECT_EQ(status, 31);  // 3 bytes, then the 1 that was left
}

TEST(YStandardStream, LeavesTheStandardHandlesOpen)
{
    {
        YStandardStream s;
        EXPECT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.m_Name.IsEmpty());
    }
    EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
    EXPECT_NE(fcntl(fileno(stdin), F_GETFD), -1);
    EXPECT_EQ(std::fflush(stdout), 0);
}
}  // namespace standard_stream_test
