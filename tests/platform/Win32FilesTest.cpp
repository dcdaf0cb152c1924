// The platform layer's path texts, module paths and file times.
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Module.h"
#include "platform/win32/Win32Path.h"

#include "support/TestPaths.h"
#include "support/Oracle.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <random>
#include <string>

namespace win32_files_test
{
namespace
{
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

std::string HexUnits(const std::u16string& text)
{
    std::string bytes;
    for (char16_t u : text) bytes += char(u & 0xFF), bytes += char(u >> 8);
    return Hex(bytes);
}

std::string Real(const char* path)
{
    char buffer[PATH_MAX];
    return realpath(path, buffer) ? buffer : "";
}
}  // namespace

TEST(Win32Path, BytesThatAreNotUtf8SurviveTheTripThroughUtf16)
{
    // Python's surrogateescape error handler is the same rule: each byte that cannot be decoded
    // becomes U+DC00 plus the byte.
    std::mt19937 rng(11);
    const std::string pieces[] = {"a", "/", "é", "€", "𝄞", "\xff", "\xc0\x80", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80",
                                  "\xe0\x80\x80", "\x80", "\xf0\x9f\x98", " ", "ß"};
    std::string lines;
    std::vector<std::string> inputs;
    for (int i = 0; i < 200; ++i)
    {
        std::string s;
        const int n = int(rng() % 8);
        for (int k = 0; k < n; ++k) s += pieces[rng() % std::size(pieces)];
        inputs.push_back(s);
        lines += Hex(s) + "\n";
    }
    const OracleResult python = RunOracle(
        "python3 -c \"import sys\n"
        "for l in sys.stdin.read().split():\n"
        "    print(bytes.fromhex(l).decode('utf-8', 'surrogateescape').encode('utf-16-le', 'surrogatepass').hex())\"",
        lines);
    ASSERT_EQ(python.status, 0);
    std::string mine;
    for (const std::string& s : inputs)
    {
        if (s.empty()) continue;  // split() drops empty lines
        const std::u16string text = Win32::PathFromBytes(s);
        mine += HexUnits(text) + "\n";
        EXPECT_EQ(Win32::PathToBytes(text.data(), text.size()), s) << Hex(s);
    }
    EXPECT_EQ(mine, python.out);
    // A lone high surrogate has no byte form and becomes U+FFFD.
    EXPECT_EQ(Win32::PathToBytes(u"a\xD800" "b"), "a\xef\xbf\xbd" "b");
}

TEST(Win32Module, TheLibraryFindsItsOwnFileNotTheHosts)
{
    const std::string modulePath = PathFromEnvironment("SIRELO_PATH_MODULE");
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using NameFunction = uint32_t (*)(char16_t*, uint32_t);
    const NameFunction name = reinterpret_cast<NameFunction>(dlsym(module, "ModuleFileName"));
    ASSERT_NE(name, nullptr);
    char16_t buffer[4096];
    const uint32_t n = name(buffer, 4096);
    ASSERT_GT(n, 0u);
    const std::u16string text(buffer, n);
    EXPECT_EQ(Win32::PathToBytes(text.data(), text.size()), Real(modulePath.c_str()));
    EXPECT_NE(Win32::PathToBytes(text.data(), text.size()), Real("/proc/self/exe"));

    // A buffer that is too small receives the start of the path, and the call says so.
    char16_t small[6];
    EXPECT_EQ(name(small, 6), 6u);
    EXPECT_EQ(std::u16string(small), text.substr(0, 5));
    dlclose(module);

    // Any address names its module: the C library's for one of its own functions.
    char16_t libc[4096];
    const uint32_t m = Win32::GetModuleFileNameW(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"), libc, 4096);
    ASSERT_GT(m, 0u);
    const std::string path = Win32::PathToBytes(libc, m);
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(path.find("libc"), std::string::npos) << path;
}

TEST(Win32File, FileTimesBecomeCalendarTimes)
{
    struct Case
    {
        uint64_t ticks;
        const char* expected;  // year-month-day weekday hh:mm:ss.mmm
    } cases[] = {
        {0, "1601-01-01 1 00:00:00.000"},
        {116444736000000000ull, "1970-01-01 4 00:00:00.000"},
        {116444736000000000ull + 9999, "1970-01-01 4 00:00:00.000"},
        {116444736000000000ull + 10000, "1970-01-01 4 00:00:00.001"},
        // Values from Python's datetime.
        {132589440000000000ull, "2021-02-28 0 00:00:00.000"},
        {132590304000000000ull, "2021-03-01 1 00:00:00.000"},
        {125962560000000000ull, "2000-02-29 2 00:00:00.000"},
        {133801631990000000ull, "2024-12-31 2 23:59:59.000"},
    };
    for (const Case& c : cases)
    {
        const Win32::FILETIME time{uint32_t(c.ticks), uint32_t(c.ticks >> 32)};
        Win32::SYSTEMTIME s{};
        ASSERT_TRUE(Win32::FileTimeToSystemTime(&time, &s));
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %d %02d:%02d:%02d.%03d", s.wYear, s.wMonth, s.wDay,
                      s.wDayOfWeek, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds);
        EXPECT_STREQ(text, c.expected) << c.ticks;
    }
}

TEST(Win32File, MoveNeverReplacesAndAttributesFollowTheEntry)
{
    TempFolder dir;
    WriteFileBytes(dir / "a", "a");
    WriteFileBytes(dir / "b", "b");
    const std::u16string a = Win32::PathFromBytes(dir / "a"), b = Win32::PathFromBytes(dir / "b"),
                         c = Win32::PathFromBytes(dir / "c");
    EXPECT_FALSE(Win32::MoveFileW(a.c_str(), b.c_str()));
    EXPECT_EQ(Win32::GetLastError(), uint32_t(EEXIST));
    EXPECT_EQ(ReadFileBytes(dir / "b"), "b");
    EXPECT_TRUE(Win32::MoveFileW(a.c_str(), c.c_str()));
    EXPECT_EQ(ReadFileBytes(dir / "c"), "a");

    EXPECT_TRUE(Win32::SetFileAttributesW(c.c_str(), Win32::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Win32::GetFileAttributesW(c.c_str()), Win32::FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(Win32::SetFileAttributesW(c.c_str(), Win32::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(Win32::GetFileAttributesW(c.c_str()), Win32::FILE_ATTRIBUTE_NORMAL);
    const std::u16string hidden = Win32::PathFromBytes(dir / ".h");
    WriteFileBytes(dir / ".h", "");
    EXPECT_EQ(Win32::GetFileAttributesW(hidden.c_str()), Win32::FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Win32::GetFileAttributesW(Win32::PathFromBytes(dir.Path()).c_str()), Win32::FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace win32_files_test
