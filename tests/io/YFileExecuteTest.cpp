// Starting programs and handing files and addresses to the desktop. The desktop's opener,
// xdg-open, is replaced by a script found first along PATH that writes its arguments down.
#include "io/YFile.h"
#include "core/YStringArray.h"

#include "support/Oracle.h"
#include "support/PathText.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace file_execute_test
{
namespace
{
namespace fs = std::filesystem;

YStringArray Arguments(std::initializer_list<const char*> texts)
{
    YStringArray list;
    for (const char* t : texts) list.Add(P(t));
    return list;
}

// Waits up to ten seconds for a file that a process started without waiting writes.
std::string AwaitFile(const std::string& path)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (fs::exists(path + ".done")) return ReadFileBytes(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing written)";
}

// A fake xdg-open in its own folder, put first on PATH for the test's life.
class FakeOpener
{
public:
    FakeOpener() : m_OldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        const std::string script = m_Dir / "xdg-open";
        WriteFileBytes(script, "#!/bin/sh\n"
                               "printf '%s|' \"$#\" \"$@\" > \"" + Log() + "\"\n"
                               "echo >> \"" + Log() + "\"\n"
                               "pwd >> \"" + Log() + "\"\n"
                               "touch \"" + Log() + ".done\"\n");
        chmod(script.c_str(), 0755);
        setenv("PATH", (m_Dir.Path() + ":" + m_OldPath).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", m_OldPath.c_str(), 1); }
    std::string Log() const { return m_Dir / "opened.txt"; }
    // What the opener was given: the argument count and arguments, '|'-separated, then its folder.
    std::string Await() const { return AwaitFile(Log()); }
    void Reset() const
    {
        fs::remove(Log());
        fs::remove(Log() + ".done");
    }

private:
    TempFolder m_Dir;
    std::string m_OldPath;
};

std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}
}  // namespace

TEST(YFileExecute, WaitingStartReturnsTheExitCode)
{
    const YStringArray exit3 = Arguments({"-c", "exit 3"});
    EXPECT_EQ(YFile::ExecuteFile(YString("/bin/sh"), &exit3, YString(), true, false), 3);
    // Found along PATH without a folder.
    const YStringArray exit0 = Arguments({"-c", "exit 0"});
    EXPECT_EQ(YFile::ExecuteFile(YString("sh"), &exit0, YString(), true, false), 0);
    // A signal that ends the program gives 128 plus its number, as shells report it.
    const YStringArray killed = Arguments({"-c", "kill -TERM $$"});
    EXPECT_EQ(YFile::ExecuteFile(YString("/bin/sh"), &killed, YString(), true, false), 128 + 15);
}

TEST(YFileExecute, ArgumentsArriveWhole)
{
    TempFolder dir;
    // Blanks, quotes and shell characters in arguments reach the program unchanged: no shell
    // reads them.
    const std::string out = dir / "args.txt";
    const YStringArray args = Arguments({"-c", "printf '%s|' \"$@\" > \"$0\"", out.c_str(), "a b", "it's", "$(touch x)", "; rm -rf"});
    EXPECT_EQ(YFile::ExecuteFile(YString("/bin/sh"), &args, YString(), true, false), 0);
    EXPECT_EQ(ReadFileBytes(out), "a b|it's|$(touch x)|; rm -rf|");
    EXPECT_FALSE(fs::exists("x"));
}

TEST(YFileExecute, WorkingFolderChangesOnlyInTheChild)
{
    TempFolder dir;
    const std::string before = CurrentFolder();
    const YStringArray args = Arguments({"-c", "pwd > where.txt"});
    EXPECT_EQ(YFile::ExecuteFile(YString("/bin/sh"), &args, P(dir.Path()), true, false), 0);
    EXPECT_EQ(ReadFileBytes(dir / "where.txt"), dir.Path() + "\n");
    EXPECT_EQ(CurrentFolder(), before);
}

TEST(YFileExecute, NonWaitingStartReturnsAtOnce)
{
    TempFolder dir;
    const std::string out = dir / "late.txt";
    const std::string go = dir / "go";
    // The program waits (up to ten seconds) for the test's signal: a start that waited for it
    // would only return after its output exists.
    const YStringArray args = Arguments(
        {"-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; echo done > \"$0\"; touch \"$0.done\"",
         out.c_str(), go.c_str()});
    EXPECT_GE(YFile::ExecuteFile(YString("/bin/sh"), &args, YString(), false, false), 0);
    EXPECT_FALSE(fs::exists(out));
    WriteFileBytes(go, "");
    EXPECT_EQ(AwaitFile(out), "done\n");
}

TEST(YFileExecute, DocumentsAndAddressesGoToTheOpener)
{
    FakeOpener opener;
    TempFolder dir;
    WriteFileBytes(dir / "manual.pdf", "%PDF");

    YFile::ExecuteWWW(YString("https://example.com/a b?x=1&y=2"));
    const std::string web = opener.Await();
    EXPECT_EQ(web.substr(0, web.find('\n')), "1|https://example.com/a b?x=1&y=2|");

    opener.Reset();
    YFile::ExecuteMail(YString("support@example.com"), YString("Hello there"));
    const std::string mail = opener.Await();
    EXPECT_EQ(mail.substr(0, mail.find('\n')), "1|mailto: support@example.com?subject=Hello there|");

    opener.Reset();
    YFile::ExecuteMail(YString("support@example.com"), YString());
    const std::string plain = opener.Await();
    EXPECT_EQ(plain.substr(0, plain.find('\n')), "1|mailto: support@example.com|");

    // A document is not a program: it is opened, in the working folder given, and the opener's
    // exit code is returned when waiting.
    opener.Reset();
    const std::string manual = dir / "manual.pdf";
    EXPECT_EQ(YFile::ExecuteFile(P(manual), nullptr, P(dir.Path()), true, false), 0);
    EXPECT_EQ(opener.Await(), "1|" + manual + "|\n" + dir.Path() + "\n");

    // With the shell asked for, even a program is opened rather than started.
    opener.Reset();
    EXPECT_EQ(YFile::ExecuteFile(YString("/bin/sh"), nullptr, YString(), true, true), 0);
    EXPECT_EQ(opener.Await().substr(0, 10), "1|/bin/sh|");
}

TEST(YFileExecute, OpenerFailuresAreSwallowedByTheAddressCalls)
{
    TempFolder empty;
    const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", empty.Path().c_str(), 1);  // no xdg-open anywhere
    YFile::ExecuteWWW(YString("https://example.com"));
    YFile::ExecuteMail(YString("a@example.com"), YString("s"));
    YFile::ExecuteWWW(YString());
    const YException e = Thrown([] { YFile::ExecuteFile(YString("https://example.com"), nullptr, YString(), false, false); });
    EXPECT_EQ(MessageOf(e), std::string("Could not execute file \"https://example.com\". ") + std::strerror(ENOENT));
    setenv("PATH", old.c_str(), 1);
}
}  // namespace file_execute_test
