// The main of every test binary. With SIRELO_TEST_FORK_CASES=1 in the environment it runs each
// selected test case in a child process forked from this one before any case ran: cases stay
// apart (none can lean on another's state, a crash ends only its own case) without paying a whole
// process start, dynamic linking and static set-up per case. A passing case prints one line; a
// failing one prints its whole output. Without the variable the cases run in this process, as
// GoogleTest's own main runs them.
//
// Flags: --gtest_filter selects the cases as usual (positive and negative patterns with * and ?);
// --gtest_output=xml:<file> gets the run's counts and the failed cases' names.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A case that runs longer than this is stopped and counted as failed (the whole binary's CTest
// limit would otherwise stop every case after it too).
constexpr unsigned kCaseSeconds = 900;

bool GlobMatches(const char* pattern, const char* text)
{
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') return GlobMatches(pattern + 1, text) || (*text != '\0' && GlobMatches(pattern, text + 1));
    if (*text == '\0') return false;
    return (*pattern == '?' || *pattern == *text) && GlobMatches(pattern + 1, text + 1);
}

bool AnyMatches(const std::string& patterns, const std::string& name)
{
    size_t from = 0;
    while (from <= patterns.size())
    {
        size_t to = patterns.find(':', from);
        if (to == std::string::npos) to = patterns.size();
        if (GlobMatches(patterns.substr(from, to - from).c_str(), name.c_str())) return true;
        from = to + 1;
    }
    return false;
}

// GoogleTest's filter: "positive[-negative]", each a ':'-separated list of patterns.
bool FilterSelects(const std::string& filter, const std::string& name)
{
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    return AnyMatches(positive.empty() ? std::string("*") : positive, name) &&
           (negative.empty() || !AnyMatches(negative, name));
}

std::vector<std::string> SelectedCases()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool disabledToo = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
    {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
        {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            const bool disabled = std::strncmp(info.test_suite_name(), "DISABLED_", 9) == 0 ||
                                  std::strncmp(info.name(), "DISABLED_", 9) == 0;
            if ((disabledToo || !disabled) && FilterSelects(filter, name)) names.push_back(name);
        }
    }
    return names;
}

void CopyToStandardOutput(std::FILE* captured)
{
    std::rewind(captured);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, captured)) > 0) std::fwrite(buffer, 1, n, stdout);
}

// Runs one case in a child whose output goes to `captured`; returns a description of its failure,
// empty when it passed.
std::string RunInChild(const std::string& name, std::FILE* captured)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return "could not fork";
    if (child == 0)
    {
        dup2(fileno(captured), STDOUT_FILENO);
        dup2(fileno(captured), STDERR_FILENO);
        alarm(kCaseSeconds);
        setenv("SIRELO_TEST_FORKED_FROM", std::to_string(getppid()).c_str(), 1);
        GTEST_FLAG_SET(filter, name);
        // The run's report is the parent's; a child's would overwrite it.
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_xml_generator());
        const int result = RUN_ALL_TESTS();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(result);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return "lost the child";
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? std::string() : "failed";
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "ran over " + std::to_string(kCaseSeconds) + " s"
                                           : std::string("ended by signal ") + strsignal(WTERMSIG(status));
    return "ended oddly";
}

// The counts of the run as GoogleTest's XML report gives them, and the failed cases by name.
void WriteSummary(const std::string& path, size_t count, const std::vector<std::string>& failed)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
    {
        std::perror(path.c_str());
        return;
    }
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(file, "<testsuites tests=\"%zu\" failures=\"%zu\" disabled=\"0\" errors=\"0\" name=\"AllTests\">\n",
                 count, failed.size());
    for (const std::string& name : failed)
        std::fprintf(file, "  <testcase name=\"%s\" status=\"run\"><failure message=\"failed\"/></testcase>\n", name.c_str());
    std::fprintf(file, "</testsuites>\n");
    std::fclose(file);
}

int RunEachCaseInAChild()
{
    std::string xml;
    const std::string output = GTEST_FLAG_GET(output);
    if (output.rfind("xml:", 0) == 0) xml = output.substr(4);
    const std::vector<std::string> names = SelectedCases();
    std::vector<std::string> failed;
    for (size_t i = 0; i < names.size(); ++i)
    {
        std::FILE* captured = std::tmpfile();
        if (!captured)
        {
            std::perror("tmpfile");
            return 1;
        }
        const std::string why = RunInChild(names[i], captured);
        if (why.empty())
            std::printf("[ OK ] %s\n", names[i].c_str());
        else
        {
            CopyToStandardOutput(captured);
            std::printf("[ FAILED ] %s (%s)\n", names[i].c_str(), why.c_str());
            failed.push_back(names[i]);
        }
        std::fclose(captured);
    }
    std::printf("%zu cases, each in a process of its own: %zu passed, %zu failed\n", names.size(),
                names.size() - failed.size(), failed.size());
    for (const std::string& name : failed) std::printf("  failed: %s\n", name.c_str());
    if (!xml.empty()) WriteSummary(xml, names.size(), failed);
    return failed.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* fork = std::getenv("SIRELO_TEST_FORK_CASES");
    // A death test's re-run of this binary (GoogleTest's "threadsafe" style) runs its one case here.
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (fork && std::strcmp(fork, "1") == 0 && !GTEST_FLAG_GET(list_tests) && !deathTestChild)
        return RunEachCaseInAChild();
    return RUN_ALL_TESTS();
}
