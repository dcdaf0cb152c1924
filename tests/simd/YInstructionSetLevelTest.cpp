#include "simd/YInstructionSetLevel.h"

#include "platform/ipp/IppCpu.h"

#include <gtest/gtest.h>

namespace instruction_set_level_test
{
namespace
{
// A processor with everything up to AVX-512 F and BW, and an operating system that enabled
// the XMM, YMM, opmask and ZMM state.
IppCpu::Features Full()
{
    IppCpu::Features f;
    f.maxLeaf = 13;
    f.leaf1Edx = 0x3808001u | (1u << 26);
    f.leaf1Ecx = (1u << 0) | (1u << 9) | (1u << 19) | 0x900000u | (1u << 27) | (1u << 28) | (1u << 12);
    f.leaf7Ebx = (1u << 5) | (1u << 8) | (1u << 16) | (1u << 30);
    f.xcr0 = 0xE7;
    return f;
}
}  // namespace

TEST(YInstructionSetLevel, EachMissingFeatureStopsTheLadderAtItsStep)
{
    struct Case
    {
        const char* what;
        void (*change)(IppCpu::Features&);
        int32_t level;
    } cases[] = {
        {"everything", [](IppCpu::Features&) {}, 9},
        {"no ZMM state enabled", [](IppCpu::Features& f) { f.xcr0 = 0x7; }, 8},
        {"no opmask state", [](IppCpu::Features& f) { f.xcr0 = 0xC7; }, 8},
        {"no AVX-512 BW", [](IppCpu::Features& f) { f.leaf7Ebx &= ~(1u << 30); }, 8},
        {"no AVX-512 F", [](IppCpu::Features& f) { f.leaf7Ebx &= ~(1u << 16); }, 8},
        {"no AVX2", [](IppCpu::Features& f) { f.leaf7Ebx &= ~(1u << 5); }, 7},
        {"no leaf 7", [](IppCpu::Features& f) { f.leaf7Ebx = 0; }, 7},
        {"no FMA", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 12); }, 7},
        {"no BMI2", [](IppCpu::Features& f) { f.leaf7Ebx &= ~(1u << 8); }, 7},
        {"AVX2 but no YMM state", [](IppCpu::Features& f) { f.xcr0 = 0x3; }, 6},
        {"no OSXSAVE", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 27); }, 6},
        {"no AVX", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 28); }, 6},
        {"no POPCNT", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 23); }, 5},
        {"no SSE4.2", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 20); }, 5},
        {"no SSE4.1", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 19); }, 4},
        {"no SSSE3", [](IppCpu::Features& f) { f.leaf1Ecx &= ~(1u << 9); }, 3},
        {"no SSE3", [](IppCpu::Features& f) { f.leaf1Ecx &= ~1u; }, 2},
        {"no SSE2", [](IppCpu::Features& f) { f.leaf1Edx &= ~(1u << 26); }, 1},
        {"no SSE", [](IppCpu::Features& f) { f.leaf1Edx &= ~(1u << 25); }, 0},
        {"no CMOV", [](IppCpu::Features& f) { f.leaf1Edx &= ~(1u << 15); }, 0},
        {"no leaf 1", [](IppCpu::Features& f) { f.maxLeaf = 0; }, 0},
    };
    for (const Case& c : cases)
    {
        IppCpu::Features f = Full();
        c.change(f);
        EXPECT_EQ(InstructionSetLevelOf(f), c.level) << c.what;
    }
}

TEST(YInstructionSetLevel, ThisProcessorIsDetectedOnceAndAgreesWithTheCompiler)
{
    const int32_t level = DetectInstructionSetLevel();
    EXPECT_EQ(DetectInstructionSetLevel(), level);
    EXPECT_EQ(level, InstructionSetLevelOf(IppCpu::ReadFeatures()));
    EXPECT_GE(level, 2);  // every x86-64 processor has SSE2
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    EXPECT_EQ(level >= 8, avx2);
    EXPECT_EQ(level >= 9, avx512);
}
}  // namespace instruction_set_level_test
