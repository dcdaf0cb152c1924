// The test main's forked mode, run on this binary's own disabled cases: every case runs apart (a
// case sees nothing another left behind), a crash fails only its own case, the run reports it and
// ends in failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace test_main_test
{
int s_LeftBehind = 0;

TEST(DISABLED_ForkedCases, LeavesStateBehind)
{
    s_LeftBehind = 1;
}
TEST(DISABLED_ForkedCases, Crashes)
{
    std::abort();
}
TEST(DISABLED_ForkedCases, SeesNoStateLeftBehind)
{
    EXPECT_EQ(s_LeftBehind, 0);
}

TEST(TestMain, ForkedCasesRunApartAndACrashFailsOnlyItsOwnCase)
{
    const std::string command =
        "SIRELO_TEST_FORK_CASES=1 /proc/" + std::to_string(getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter='DISABLED_ForkedCases.*' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("[ OK ] DISABLED_ForkedCases.LeavesStateBehind\n"), std::string::npos) << output;
    EXPECT_NE(output.find("[ FAILED ] DISABLED_ForkedCases.Crashes (ended by signal"), std::string::npos) << output;
    EXPECT_NE(output.find("[ OK ] DISABLED_ForkedCases.SeesNoStateLeftBehind\n"), std::string::npos) << output;
    EXPECT_NE(output.find("3 cases, each in a process of its own: 2 passed, 1 failed"), std::string::npos) << output;
}
}  // namespace test_main_test
