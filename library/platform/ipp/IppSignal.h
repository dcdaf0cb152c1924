// Vector routines of the performance-primitives layer, with its argument order and results.
// Every routine returns ippStsNullPtrErr for a null pointer and ippStsSizeErr for len < 1
// (nothing is read or written then); otherwise ippStsNoErr unless noted. Buffers need no
// alignment. "_I" forms work in place on their last vector argument.
#pragma once

#include "platform/ipp/IppTypes.h"

// Copy, move, fill. Copy takes non-overlapping buffers; Move allows any overlap.
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len);
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
IppStatus ippsZero_64f(Ipp64f* pDst, int len);

// Arithmetic. Note the operand order of Sub and Div: the first source is subtracted from, or
// divides, the second.
IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);  // dst = src1 + src2
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);                   // srcDst += src
IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len);                          // srcDst += val
IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);  // dst = src2 - src1
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);                   // srcDst -= src
IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);  // dst = src1 * src2
IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);                   // srcDst *= src
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len);           // dst = src * val
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len);                          // srcDst *= val
IppStatus ippsAddProduct_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pSrcDst, int len);  // srcDst += src1 * src2
// dst = src2 / src1. A zero divisor gives the IEEE result and ippStsDivByZero.
IppStatus ippsDiv_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
IppStatus ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsSqr_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsAbs_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsAbs_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsSqrt_32f_I(Ipp32f* pSrcDst, int len);  // negative values give NaN
IppStatus ippsMaxEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);  // srcDst = max(srcDst, src)
IppStatus ippsMinEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);  // srcDst = min(srcDst, src)
// Values below (above) level become level.
IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level);
IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level);

// Statistics. Sum and DotProd accumulate in double and round the result to float (both hints).
IppStatus ippsSum_32f(const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm hint);
IppStatus ippsDotProd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, int len, Ipp32f* pDp);
IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax);
IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin);
IppStatus ippsMaxAbs_32f(const Ipp32f* pSrc, int len, Ipp32f* pMaxAbs);
// The index is that of the first element holding the extreme value.
IppStatus ippsMaxIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax, int* pIndx);
IppStatus ippsMinIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, int* pIndx);

// Conversions. Doubles beyond the float range saturate to +-FLT_MAX.
IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len);

// Complex pairs: magnitude sqrt(re^2 + im^2); phase atan2(im, re) in [-pi, pi] with C's
// special values (atan2(+-0, -0) = +-pi, NaN in gives NaN out). Phase and the sine and cosine of
// PolarToCart are within 1 ULP of the exact result (vector code on SLEEF).
IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
IppStatus ippsCartToPolar_32fc(const Ipp32fc* pSrc, Ipp32f* pDstMagn, Ipp32f* pDstPhase, int len);
IppStatus ippsPolarToCart_32fc(const Ipp32f* pSrcMagn, const Ipp32f* pSrcPhase, Ipp32fc* pDst, int len);

// Sine into pDst1 and cosine into pDst2 of every element, in double precision, within 1 ULP
// (the "A53" accuracy class: 53 correct bits) over the whole double range; +-inf and NaN give NaN.
IppStatus ippsSinCos_64f_A53(const Ipp64f* pSrc, Ipp64f* pDst1, Ipp64f* pDst2, int len);

// Windows multiplied into the vector in place, n = 0 .. len-1, len >= 3 (else ippStsSizeErr):
// Hann 0.5 - 0.5 cos(2 pi n/(len-1)); Blackman with alpha 0.16:
// 0.42 - 0.5 cos(2 pi n/(len-1)) + 0.08 cos(4 pi n/(len-1)); Bartlett 2n/(len-1) up to the
// middle and 2 - 2n/(len-1) after it.
IppStatus ippsWinHann_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsWinBlackmanStd_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsWinBartlett_32f_I(Ipp32f* pSrcDst, int len);
