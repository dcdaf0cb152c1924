// Core services of the performance-primitives layer: aligned memory, initialisation (processor
// detection) and the calling thread's denormal switches.
#pragma once

#include "platform/ipp/IppTypes.h"

// Blocks aligned to 64 bytes; null when len < 1 or memory is short. ippsFree(nullptr) is allowed.
Ipp8u* ippsMalloc_8u(int len);
Ipp32f* ippsMalloc_32f(int len);
Ipp64f* ippsMalloc_64f(int len);
void ippsFree(void* ptr);

// Runs processor detection once for the process; later calls return at once.
IppStatus ippInit();

// Flush-to-zero (MXCSR bit 15) for the calling thread. Turning it on also masks the underflow
// exception, which the mode needs; when pUMask is given it receives the previous underflow mask
// bit (0 or 1). Turning it off restores the underflow mask from *pUMask when pUMask is given.
IppStatus ippSetFlushToZero(int value, unsigned int* pUMask);
// Denormals-are-zero (MXCSR bit 6) for the calling thread: on when value is not 0.
IppStatus ippSetDenormAreZeros(int value);
