// The kernel table: every vector kernel is reached through its own process-wide entry, one
// pointer that starts at the kernel's dispatcher. The first call through an entry asks the
// processor's instruction-set level once, stores the fitting build into the entry and runs it;
// every later call is one load and one indirect call.
//
// The entries live in the namespace YSimdKernelTable, declared by the family headers
// (simd/YSimd*Kernels.h) in slot order, and are called like functions:
//   YSimdKernelTable::VecInterleave(dst, left, right, n);
// Each kernel has up to three builds from one formula: the SSE2-level build (always present),
// the AVX2 build and the AVX-512 build (absent until written). Level 9 takes the AVX-512 build,
// level 8 the AVX2 build, everything below the SSE2-level build; an absent build falls back to
// the best build below it.
#pragma once

#include "simd/YInstructionSetLevel.h"

#include <atomic>

enum class YSimdBuild : int
{
    kSSE2 = 0,
    kAVX2 = 1,
    kAVX512 = 2,
};

template <class Function>
class YSimdKernelEntry;

template <class R, class... A>
class YSimdKernelEntry<R(A...)>
{
public:
    using Pointer = R (*)(A...);

    // Constant initialisation: `dispatcher` is Dispatch<the entry itself>.
    constexpr YSimdKernelEntry(Pointer dispatcher, Pointer sse2, Pointer avx2, Pointer avx512)
        : m_Current(dispatcher), m_Dispatcher(dispatcher), m_Builds{sse2, avx2, avx512}
    {
    }
    YSimdKernelEntry(const YSimdKernelEntry&) = delete;
    YSimdKernelEntry& operator=(const YSimdKernelEntry&) = delete;

    R operator()(A... args) const { return m_Current.load(std::memory_order_relaxed)(args...); }

    // What the entry calls now: its dispatcher until the first call, then the chosen build.
    Pointer Current() const { return m_Current.load(std::memory_order_relaxed); }
    bool IsResolved() const { return Current() != m_Dispatcher; }
    // One build, or null when it is not built.
    Pointer GetBuild(YSimdBuild build) const { return m_Builds[int(build)]; }

    // The build a processor of this level runs.
    Pointer Choose(int32_t level) const
    {
        Pointer sse2 = m_Builds[0], avx2 = m_Builds[1], avx512 = m_Builds[2];
        if (level > 8)
            return avx512 ? avx512 : avx2 ? avx2 : sse2;
        if (level == 8)
            return avx2 ? avx2 : sse2;
        return sse2;
    }

    // The dispatcher of entry Self. Two threads may race here; both store the same build, and
    // the single pointer-width store publishes nothing else, so no fence is needed.
    template <YSimdKernelEntry& Self>
    static R Dispatch(A... args)
    {
        Pointer chosen = Self.Choose(DetectInstructionSetLevel());
        Self.m_Current.store(chosen, std::memory_order_relaxed);
        return chosen(args...);
    }

private:
    std::atomic<Pointer> m_Current;
    Pointer m_Dispatcher;
    Pointer m_Builds[3];
};

// Defines the entry `name` of namespace YSimdKernelTable with its builds (null for a build that
// does not exist yet). Use at namespace scope in the family's .cpp.
#define Y_SIMD_KERNEL_ENTRY(name, sse2, avx2, avx512)                                                   \
    constinit YSimdKernelEntry<YSimdKernelTable::name##Function> YSimdKernelTable::name{                \
        &YSimdKernelEntry<YSimdKernelTable::name##Function>::Dispatch<YSimdKernelTable::name>, sse2, avx2, \
        avx512}

// ---- Families of parameter smoothing and stereo mixing ---------------------------------------
// simd/YSimdMixKernels.h: ramps (slots 40, 41, 49, 51, 65), scale-and-offset, weighted sums,
//   crossfades and small utilities (slots 38, 39, 42, 43, 52 to 54, 61 to 64, 66, 68, 71, 72, 82, 85).
// simd/YSimdStereoKernels.h: mid/side, pan, pan law and width matrices (slots 73 to 81).

// ---- Family of wavetable reading ---------------------------------------------------------------
// simd/YSimdWavetableKernels.h: linear and cubic lookups, the phase ramp, the oscillators and the
//   sweep over one 8192-point period (slots 0 to 7).
