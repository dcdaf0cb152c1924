// Dispatch through the kernel table: the first call settles the entry on one build.
#include "simd/YSimdFormatKernels.h"
#include "simd/YSimdKernelTable.h"
#include "simd/YSimdLayoutKernels.h"
#include "simd/YSimdScrambleBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace simd_kernel_table_test
{
namespace
{
int ProbeSse2(int x) { return x * 10 + 1; }
int ProbeAvx2(int x) { return x * 10 + 2; }
int ProbeAvx512(int x) { return x * 10 + 3; }
}  // namespace

using ProbeFunction = int(int);
extern YSimdKernelEntry<ProbeFunction> gProbeFirstCall;
extern YSimdKernelEntry<ProbeFunction> gProbeRace;
constinit YSimdKernelEntry<ProbeFunction> gProbeFirstCall{
    &YSimdKernelEntry<ProbeFunction>::Dispatch<gProbeFirstCall>, &ProbeSse2, &ProbeAvx2, nullptr};
constinit YSimdKernelEntry<ProbeFunction> gProbeRace{&YSimdKernelEntry<ProbeFunction>::Dispatch<gProbeRace>,
                                                     &ProbeSse2, &ProbeAvx2, &ProbeAvx512};

TEST(YSimdKernelTable, ChoiceFollowsTheLevelAndFallsBackToBuildsPresent)
{
    struct Case
    {
        int level;
        bool avx2, avx512;
        int want;  // 1 SSE2, 2 AVX2, 3 AVX-512 (as returned by the probe builds)
    } cases[] = {
        {9, true, true, 3}, {9, true, false, 2}, {9, false, false, 1}, {9, false, true, 3},
        {8, true, true, 2}, {8, false, true, 1}, {7, true, true, 1}, {2, true, true, 1}, {0, true, true, 1},
    };
    for (const Case& c : cases)
    {
        YSimdKernelEntry<ProbeFunction> entry(&ProbeSse2, &ProbeSse2, c.avx2 ? &ProbeAvx2 : nullptr,
                                              c.avx512 ? &ProbeAvx512 : nullptr);
        EXPECT_EQ(entry.Choose(c.level)(0), c.want) << "level " << c.level;
    }
}

TEST(YSimdKernelTable, FirstCallStoresTheChosenBuildAndReturnsItsResult)
{
    ASSERT_FALSE(gProbeFirstCall.IsResolved());
    const auto expected = gProbeFirstCall.Choose(DetectInstructionSetLevel());
    EXPECT_EQ(gProbeFirstCall(4), expected(4));
    EXPECT_TRUE(gProbeFirstCall.IsResolved());
    EXPECT_EQ(gProbeFirstCall.Current(), expected);
    EXPECT_EQ(gProbeFirstCall(5), expected(5));
    // This processor's level picks AVX2 at 8 and above (this entry has no AVX-512 build).
    EXPECT_EQ(gProbeFirstCall(0), DetectInstructionSetLevel() >= 8 ? 2 : 1);
}

TEST(YSimdKernelTable, ThreadsRacingOnAnUnresolvedEntryAllGetTheBuildsResult)
{
    ASSERT_FALSE(gProbeRace.IsResolved());
    const auto expected = gProbeRace.Choose(DetectInstructionSetLevel());
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < 100; ++i)
                if (gProbeRace(t + i) != expected(t + i))
                    ++wrong;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gProbeRace.Current(), expected);
}

TEST(YSimdKernelTable, EveryEntrySettlesOnTheBuildForThisProcessor)
{
    const int32_t level = DetectInstructionSetLevel();
    auto check = [level](auto& entry, const char* name, auto call) {
        ASSERT_NE(entry.GetBuild(YSimdBuild::kSSE2), nullptr) << name;
        call();  // a count of 0: resolves the entry, touches nothing
        EXPECT_TRUE(entry.IsResolved()) << name;
        EXPECT_EQ(entry.Current(), entry.Choose(level)) << name;
    };
    float f = 0;
    const float* channels[1] = {&f};
    int16_t s16 = 0;
    int32_t s32 = 0;
    uint8_t byte = 0, key = 0;
    using namespace YSimdKernelTable;
    check(VecConvolveDirect, "VecConvolveDirect", [&] { VecConvolveDirect(&f, &f, 0, &f, 16); });
    check(VecDeinterleave, "VecDeinterleave", [&] { VecDeinterleave(&f, &f, &f, 0); });
    check(VecInterleave, "VecInterleave", [&] { VecInterleave(&f, &f, &f, 0); });
    check(VecGatherStrided, "VecGatherStrided", [&] { VecGatherStrided(&f, &f, 0, 2); });
    check(VecAddGatherStrided, "VecAddGatherStrided", [&] { VecAddGatherStrided(&f, &f, 0, 2); });
    check(VecComplexMultiplyConjugate, "VecComplexMultiplyConjugate",
          [&] { VecComplexMultiplyConjugate(&f, &f, &f, 0); });
    check(VecPowerSpectrum, "VecPowerSpectrum", [&] { VecPowerSpectrum(&f, channels, 1, 0); });
    check(VecPowerSpectrumScaled, "VecPowerSpectrumScaled", [&] { VecPowerSpectrumScaled(&f, channels, 1, 0, 2.0f); });
    check(VecMatrixMultiply, "VecMatrixMultiply", [&] { VecMatrixMultiply(&f, &f, &f, 0); });
    check(VecMovingAverage, "VecMovingAverage", [&] { VecMovingAverage(&f, &f, 0, 3, true); });
    check(VecFloatToInt16Interleaved, "VecFloatToInt16Interleaved",
          [&] { VecFloatToInt16Interleaved(&s16, channels, 0, 1, true, 1.0f, 0); });
    check(VecFloatToInt32Interleaved, "VecFloatToInt32Interleaved",
          [&] { VecFloatToInt32Interleaved(&s32, channels, 0, 1, true, 1.0f, 0); });
    check(ScrambleBytes, "ScrambleBytes", [&] { ScrambleBytes(&byte, 0, &key); });
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(s16, 0);
    EXPECT_EQ(s32, 0);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(key, 0);
}
}  // namespace simd_kernel_table_test
