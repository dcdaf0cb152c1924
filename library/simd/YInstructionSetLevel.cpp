#include "simd/YInstructionSetLevel.h"

#include "platform/ipp/IppCpu.h"

#include <atomic>

namespace
{
std::atomic<int32_t> gLevel{-1};

bool Has(uint64_t value, uint64_t mask)
{
    return (value & mask) == mask;
}
}  // namespace

int32_t InstructionSetLevelOf(const IppCpu::Features& f)
{
    if (f.maxLeaf < 1)
        return 0;
    if (!Has(f.leaf1Edx, 0x3808001))  // FPU, CMOV, MMX, FXSR, SSE
        return 0;
    if (!Has(f.leaf1Edx, 1u << 26))  // SSE2
        return 1;
    if (!Has(f.leaf1Ecx, 1u << 0))  // SSE3
        return 2;
    if (!Has(f.leaf1Ecx, 1u << 9))  // SSSE3
        return 3;
    if (!Has(f.leaf1Ecx, 1u << 19))  // SSE4.1
        return 4;
    if (!Has(f.leaf1Ecx, 0x900000))  // SSE4.2, POPCNT
        return 5;
    // OSXSAVE, then the XMM and YMM state enabled by the operating system, then AVX.
    if (!Has(f.leaf1Ecx, 1u << 27) || !Has(f.xcr0, 0x6) || !Has(f.leaf1Ecx, 1u << 28))
        return 6;
    // AVX2, and FMA and BMI2, which the AVX2 build also uses.
    if (!Has(f.leaf7Ebx, 1u << 5) || !Has(f.leaf1Ecx, 1u << 12) || !Has(f.leaf7Ebx, 1u << 8))
        return 7;
    // AVX-512 Foundation and Byte/Word instructions, with the opmask, upper-ZMM and high-ZMM
    // state enabled by the operating system (XCR0 bits 5, 6 and 7).
    if (!Has(f.leaf7Ebx, (1u << 16) | (1u << 30)) || !Has(f.xcr0, 0xE0))
        return 8;
    return 9;
}

int32_t DetectInstructionSetLevel()
{
    int32_t level = gLevel.load(std::memory_order_relaxed);
    if (level >= 0)
        return level;
    level = InstructionSetLevelOf(IppCpu::ReadFeatures());
    gLevel.store(level, std::memory_order_relaxed);
    return level;
}
