#include "platform/ipp/IppCpu.h"

#include <cpuid.h>
#include <immintrin.h>

namespace IppCpu
{
namespace
{
constexpr uint32_t kOsXsave = 1u << 27;  // leaf 1 ECX

__attribute__((target("xsave"))) uint64_t ReadXcr0()
{
    return _xgetbv(0);
}
}  // namespace

Registers Cpuid(uint32_t leaf, uint32_t subleaf)
{
    Registers r{0, 0, 0, 0};
    if (leaf > uint32_t(__get_cpuid_max(leaf & 0x80000000u, nullptr)))
        return r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

Features ReadFeatures()
{
    Features f;
    f.maxLeaf = Cpuid(0).eax;
    if (f.maxLeaf >= 1)
    {
        Registers r = Cpuid(1);
        f.leaf1Ecx = r.ecx;
        f.leaf1Edx = r.edx;
    }
    if (f.maxLeaf >= 7)
        f.leaf7Ebx = Cpuid(7, 0).ebx;
    // XGETBV faults unless the operating system has set OSXSAVE.
    if (f.leaf1Ecx & kOsXsave)
        f.xcr0 = ReadXcr0();
    return f;
}

bool HasAvx2Fma(const Features& f)
{
    constexpr uint32_t kFma = 1u << 12, kAvx = 1u << 28;  // leaf 1 ECX
    constexpr uint32_t kAvx2 = 1u << 5;                    // leaf 7 EBX
    constexpr uint64_t kYmmState = 0x6;                    // XMM and YMM registers
    return (f.leaf1Ecx & (kOsXsave | kFma | kAvx)) == (kOsXsave | kFma | kAvx) && (f.leaf7Ebx & kAvx2) &&
           (f.xcr0 & kYmmState) == kYmmState;
}

bool HasAvx512F(const Features& f)
{
    constexpr uint32_t kAvx512F = 1u << 16;  // leaf 7 EBX
    constexpr uint64_t kZmmState = 0xE6;     // XMM, YMM, opmask, upper and high ZMM registers
    return HasAvx2Fma(f) && (f.leaf7Ebx & kAvx512F) && (f.xcr0 & kZmmState) == kZmmState;
}

const Features& GetFeatures()
{
    // Thread-safe one-time initialisation; later calls only read.
    static const Features features = ReadFeatures();
    return features;
}
}  // namespace IppCpu
