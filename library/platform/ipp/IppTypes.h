// Scalar types, status codes and option values of the performance-primitives layer. The
// framework's vector code is written against these names; our implementation lives beside
// this header (vector routines in plain C++, the real FFT on FFTW3).
#pragma once

#include <cstdint>

using Ipp8u = uint8_t;
using Ipp8s = int8_t;
using Ipp16s = int16_t;
using Ipp16u = uint16_t;
using Ipp32s = int32_t;
using Ipp32u = uint32_t;
using Ipp64s = int64_t;
using Ipp64u = uint64_t;
using Ipp32f = float;
using Ipp64f = double;

// Complex values are stored as (re, im) pairs, the layout every complex routine reads.
struct Ipp32fc
{
    Ipp32f re;
    Ipp32f im;
};
struct Ipp64fc
{
    Ipp64f re;
    Ipp64f im;
};

// Result of every routine: 0 on success, negative for errors, positive for warnings.
using IppStatus = int;
constexpr IppStatus ippStsNoErr = 0;
constexpr IppStatus ippStsDivByZero = 6;  // warning: a division by zero happened
constexpr IppStatus ippStsBadArgErr = -5;
constexpr IppStatus ippStsSizeErr = -6;
constexpr IppStatus ippStsNullPtrErr = -8;
constexpr IppStatus ippStsMemAllocErr = -9;
constexpr IppStatus ippStsContextMatchErr = -13;
constexpr IppStatus ippStsFftOrderErr = -15;
constexpr IppStatus ippStsFftFlagErr = -16;

// Algorithm hint of routines that offer a faster and a more accurate way.
enum IppHintAlgorithm
{
    ippAlgHintNone = 0,
    ippAlgHintFast = 1,
    ippAlgHintAccurate = 2,
};
