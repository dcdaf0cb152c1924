// Real FFT of 2^order points in the permuted ("Perm") spectrum layout:
//   Re(0), Re(N/2), Re(1), Im(1), Re(2), Im(2), ..., Re(N/2-1), Im(N/2-1)
// (N floats; for N = 1 just Re(0)). The forward transform computes X(k) = sum x(n) e^(-2 pi i kn/N),
// the inverse x(n) = sum X(k) e^(+2 pi i kn/N) over the Hermitian spectrum (the imaginary parts of
// bins 0 and N/2 are taken as zero); the flag picks the normalisation.
//
// Set-up follows the usual pattern: ippsFFTGetSize_R_32f gives the sizes; the caller allocates
// the set-up (pSetupSize bytes) and initialises it with ippsFFTInit_R_32f, which makes the
// transform plans (FFTW3, single precision) for the size; the transforms never plan or allocate
// when given a work buffer of pBufferSize bytes. No initialisation buffer is needed: the queried
// size is 0 and pSetupBuffer may be null. The set-up memory is the caller's and is freed
// by the caller (ippsFree); plans are shared per size for the life of the process. The first
// ippsFFTInit_R_32f of a size up to 2^16 measures its plans: it takes some 40 ms (set-up only,
// never on the audio thread); later ones of that size take none. Transforms of one size may
// therefore differ in their last bits from one process to the next.
// Transforms of one set-up may run on several threads at once, each with its own work
// buffer. Source and destination need no alignment and may be the same buffer.
#pragma once

#include "platform/ipp/IppTypes.h"

constexpr int IPP_FFT_DIV_FWD_BY_N = 1;   // forward divided by N, inverse not
constexpr int IPP_FFT_DIV_INV_BY_N = 2;   // inverse divided by N, forward not
constexpr int IPP_FFT_DIV_BY_SQRTN = 4;   // both divided by sqrt(N)
constexpr int IPP_FFT_NODIV_BY_ANY = 8;   // neither normalised

struct IppsFFTSetup_R_32f;

// order 0 .. 27; any other order gives ippStsFftOrderErr, an unknown flag ippStsFftFlagErr.
IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm hint, int* pSetupSize,
                               int* pSetupBufferSize, int* pBufferSize);
// *ppFFTSetup receives the set-up, placed inside pSetup (pSetupSize bytes).
IppStatus ippsFFTInit_R_32f(IppsFFTSetup_R_32f** ppFFTSetup, int order, int flag, IppHintAlgorithm hint,
                            Ipp8u* pSetup, Ipp8u* pSetupBuffer);

// With a null pBuffer the transform allocates a temporary work buffer (not for the audio thread).
IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSetup_R_32f* pFFTSetup,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* pSrcDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSetup_R_32f* pFFTSetup,
                                 Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* pSrcDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer);
