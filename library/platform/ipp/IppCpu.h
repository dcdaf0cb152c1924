// Processor detection: what CPUID and XGETBV report about the vector instruction sets.
#pragma once

#include <cstdint>

namespace IppCpu
{
struct Registers
{
    uint32_t eax, ebx, ecx, edx;
};

// CPUID of the given leaf and sub-leaf; all zero for a leaf above the highest one reported.
Registers Cpuid(uint32_t leaf, uint32_t subleaf = 0);

// What the kernel dispatch needs to know, read once. Leaves the processor does not report and
// the register-state word without OSXSAVE are zero.
struct Features
{
    uint32_t maxLeaf = 0;   // CPUID leaf 0 EAX
    uint32_t leaf1Ecx = 0;  // CPUID leaf 1
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;  // CPUID leaf 7, sub-leaf 0
    uint64_t xcr0 = 0;      // XGETBV(0): register state enabled by the operating system
};

// Reads the processor now.
Features ReadFeatures();
// The snapshot taken by the first call (ippInit takes it); later calls only read it.
const Features& GetFeatures();
}  // namespace IppCpu

namespace IppCpu
{
// The vector-math builds a processor can run: AVX2 with FMA (and the YMM state enabled by the
// operating system), and AVX-512 Foundation (with the opmask and ZMM state enabled).
bool HasAvx2Fma(const Features& f);
bool HasAvx512F(const Features& f);
}  // namespace IppCpu
