#include "core/YRandom48.h"

#include "platform/win32/Win32Time.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

namespace random48_test
{
namespace
{
// Puts the shared state back after a test, so other tests see a generator that runs on.
class StateGuard
{
public:
    StateGuard() : m_Saved(YRandom48::GetState()) {}
    ~StateGuard() { YRandom48::SetState(m_Saved); }

private:
    uint64_t m_Saved;
};

}  // namespace

TEST(YRandom48, FromStateZeroTheFirstValueIsZero)
{
    StateGuard guard;
    YRandom48::SetState(0);
    EXPECT_EQ(YRandom48::Next(), 0u);
    EXPECT_EQ(YRandom48::GetState(), 11u);
}

// Reference values from Python:
//   s = seed; for each draw: s = (s * 0x5DEECE66D + 11) % 2**48; value = s >> 16
TEST(YRandom48, FirstValuesMatchAnIndependentComputation)
{
    StateGuard guard;
    struct Case
    {
        uint64_t seed;
        uint32_t values[4];
    };
    const Case cases[] = {
        {0, {0u, 4232237u, 178803790u, 0u}},
        {0x123456789ABCull, {0x1902d9aeu, 0x689ef830u, 0xf670a563u, 0x7e04ef82u}},
        {1000, {0x16eecd64u, 0xf8012b56u, 0x7f4ac65eu, 0x1501f918u}},
    };
    for (const Case& c : cases)
    {
        YRandom48::SetState(c.seed);
        const int n = c.seed == 0 ? 3 : 4;
        for (int i = 0; i < n; ++i) EXPECT_EQ(YRandom48::Next(), c.values[i]) << "seed " << c.seed << " draw " << i;
    }
    YRandom48::SetState(0x123456789ABCull);
    for (int i = 0; i < 5; ++i) YRandom48::Next();
    EXPECT_EQ(YRandom48::GetState(), 0x90493252c18bull);
}

// glibc's jrand48 runs the same generator (multiplier 0x5DEECE66D, addend 11 unless lcong48 is
// called) and returns bits 16..47 of the new state as a signed 32-bit number.
TEST(YRandom48, AgreesWithJrand48)
{
    StateGuard guard;
    const uint64_t seed = 0xA5A5F00D1234ull;
    YRandom48::SetState(seed);
    unsigned short x[3] = {uint16_t(seed), uint16_t(seed >> 16), uint16_t(seed >> 32)};
    for (int i = 0; i < 10000; ++i)
    {
        const uint32_t expected = uint32_t(jrand48(x));
        ASSERT_EQ(YRandom48::Next(), expected) << "draw " << i;
    }
    const uint64_t state = uint64_t(x[0]) | uint64_t(x[1]) << 16 | uint64_t(x[2]) << 32;
    EXPECT_EQ(YRandom48::GetState(), state);
}

TEST(YRandom48, OnlyTheLow48BitsOfTheStateCount)
{
    StateGuard guard;
    YRandom48::SetState(0xFFFF000000000005ull);
    const uint32_t a = YRandom48::Next();
    YRandom48::SetState(5);
    EXPECT_EQ(YRandom48::Next(), a);
    EXPECT_LT(YRandom48::GetState(), uint64_t(1) << 48);
}

TEST(YRandom48, NextInRange)
{
    StateGuard guard;
    // From state 42, lo 10, hi 20: 10 + value % 11 (Python, as above).
    YRandom48::SetState(42);
    for (uint32_t expected : {12u, 11u, 12u, 11u, 18u}) EXPECT_EQ(YRandom48::NextInRange(10, 20), expected);

    for (int i = 0; i < 100; ++i) ASSERT_EQ(YRandom48::NextInRange(5, 5), 5u);

    // Signed bounds through unsigned arithmetic.
    bool seen[11] = {};
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t v = int32_t(YRandom48::NextInRange(uint32_t(-5), 5u));
        ASSERT_GE(v, -5);
        ASSERT_LE(v, 5);
        seen[v + 5] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);

    // The whole 32-bit range would divide by zero; it gives the draw itself.
    YRandom48::SetState(1000);
    EXPECT_EQ(YRandom48::NextInRange(0, 0xFFFFFFFFu), 0x16eecd64u);
}

namespace
{
// The start time, in milliseconds since boot, of the process that loaded the library (the case may
// run in a child forked later), from its /proc stat (field 22, in clock ticks); -1 when it cannot
// be read.
int64_t ProcessStartMilliseconds()
{
    std::ifstream in(LoadingProcessFolder() + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));  // field 3 onwards
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    long long ticks = -1;
    if (!(fields >> ticks)) return -1;
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}
}  // namespace

// Every test that draws puts the state back, so here it still holds the seed: the boot-time
// millisecond clock read while the library was loaded, just after the process started.
TEST(YRandom48, SeededFromTheMillisecondClockAtLoad)
{
    const int64_t started = ProcessStartMilliseconds();
    ASSERT_GE(started, 0);
    const uint64_t seed = YRandom48::GetState();
    const uint32_t now = Win32::timeGetTime();
    EXPECT_LE(seed, now);
    EXPECT_LT(std::llabs(int64_t(seed) - started), 5000) << "seed " << seed << ", process start " << started;

    const uint32_t before = Win32::timeGetTime();
    struct timespec pause = {0, 30 * 1000000};
    nanosleep(&pause, nullptr);
    const uint32_t after = Win32::timeGetTime();
    EXPECT_GE(after - before, 29u);
    EXPECT_LT(after - before, 5000u);
}
}  // namespace random48_test
