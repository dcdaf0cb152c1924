#include "simd/YInstructionSetLevel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace instruction_set_level_cpuinfo_test
{
namespace
{
// The feature flags the kernel reports for the first processor.
std::set<std::string> CpuinfoFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("flags", 0) == 0)
        {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string w; words >> w;) flags.insert(w);
            return flags;
        }
    return {};
}
}  // namespace

TEST(InstructionSetLevel, AgreesWithTheKernelsFlags)
{
    const std::set<std::string> f = CpuinfoFlags();
    if (f.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags here";
    auto has = [&](const char* name) { return f.count(name) != 0; };
    // The kernel lists avx/avx512 flags only when it has enabled their register state, which is
    // what the level's XGETBV test asks too.
    int expected = 0;
    const bool ladder[] = {has("sse"), has("sse2"), has("pni"), has("ssse3"), has("sse4_1"),
                           has("sse4_2") && has("popcnt"), has("avx"),
                           has("avx2") && has("fma") && has("bmi2"), has("avx512f") && has("avx512bw")};
    for (bool step : ladder)
    {
        if (!step) break;
        ++expected;
    }
    EXPECT_EQ(DetectInstructionSetLevel(), expected);
}
}  // namespace instruction_set_level_cpuinfo_test
