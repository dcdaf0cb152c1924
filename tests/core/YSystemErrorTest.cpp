#include "core/YSystemError.h"
#include "platform/win32/Win32Error.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace system_error_test
{
namespace
{
// Python's texts for the given error numbers, one a line.
std::vector<std::string> PythonTexts(const std::vector<int>& codes)
{
    std::string list;
    for (int c : codes) list += std::to_string(c) + ",";
    const std::string command = "python3 -c \"import os; print('\\n'.join(os.strerror(c) for c in [" + list + "]))\"";
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
        {
            std::string s = line;
            if (!s.empty() && s.back() == '\n') s.pop_back();
            lines.push_back(s);
        }
        pclose(pipe);
    }
    return lines;
}

std::string TextFor(uint32_t code)
{
    Win32::SetLastError(code);
    return Utf8(GetLastErrorText());
}
}  // namespace

TEST(GetLastErrorText, GivesTheSystemsTextForTheLastError)
{
    const std::vector<int> codes = {ENOENT, EACCES, ENOMEM, EINVAL, ENOSPC, EEXIST, EAGAIN};
    const std::vector<std::string> expected = PythonTexts(codes);
    ASSERT_EQ(expected.size(), codes.size()) << "python3 did not answer";
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(TextFor(uint32_t(codes[i])), expected[i]) << codes[i];
}

TEST(GetLastErrorText, TextsCarryNoLineBreaks)
{
    for (uint32_t code = 1; code < 200; ++code)
    {
        const std::string text = TextFor(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code;
    }
}

TEST(GetLastErrorText, NoErrorHasTheFallbackText)
{
    Win32::SetLastError(0);
    const YString text = GetLastErrorText();
    EXPECT_EQ(Utf8(text), "No error description available.");
    EXPECT_EQ(text.GetLength(), 31);
}

TEST(GetLastErrorText, ReadsTheCallingThreadsOwnError)
{
    Win32::SetLastError(ENOENT);
    std::string other;
    std::thread([&] {
        Win32::SetLastError(EACCES);
        other = Utf8(GetLastErrorText());
    }).join();
    const std::string mine = Utf8(GetLastErrorText());
    const std::vector<std::string> expected = PythonTexts({ENOENT, EACCES});
    ASSERT_EQ(expected.size(), 2u) << "python3 did not answer";
    EXPECT_EQ(mine, expected[0]);
    EXPECT_EQ(other, expected[1]);
}
}  // namespace system_error_test
