// The transcendental vector routines of the performance-primitives layer, on SLEEF's vector
// functions. One build per instruction set (SSE2, AVX2 with FMA, AVX-512F), each in its own
// translation unit compiled with that set's flags; the public routines (ippsPhase_32fc, ...)
// run the best build the processor has, chosen once at the first call.
//
// Accuracy: every routine here is on SLEEF's 1-ULP ("u10") functions. The IPP names promise
// it: the double routine carries A53 (53 correct bits), and the unsuffixed single-precision
// routines stand for libm's atan2f, sinf and cosf, which the callers expect to the last bit or so.
//
// This header is for the layer itself and its tests; the framework calls the ipps routines.
#pragma once

#include "platform/ipp/IppTypes.h"

namespace IppVectorMath
{
// One build's routines; len >= 1 and valid pointers (the public routines check them).
struct Kernels
{
    const char* name;
    // dst = atan2(im, re) of every pair.
    void (*phase)(const Ipp32fc* src, Ipp32f* dst, int len);
    // dst = (m cos p, m sin p), in single precision.
    void (*polarToCart)(const Ipp32f* magn, const Ipp32f* phase, Ipp32fc* dst, int len);
    // sin into dstSin, cos into dstCos.
    void (*sinCos64)(const Ipp64f* src, Ipp64f* dstSin, Ipp64f* dstCos, int len);
};

enum class Build
{
    kSSE2,
    kAVX2,
    kAVX512,
};

// The build, or null when this processor cannot run it.
const Kernels* GetBuild(Build build);
// The build the public routines run: the best one this processor has.
const Kernels& Active();
}  // namespace IppVectorMath

// The builds themselves, one per translation unit below sse2/, avx2/ and avx512/.
extern const IppVectorMath::Kernels kIppVectorMathSse2;
extern const IppVectorMath::Kernels kIppVectorMathAvx2;
extern const IppVectorMath::Kernels kIppVectorMathAvx512;
