#include "platform/ipp/IppCore.h"

#include "platform/ipp/IppCpu.h"

#include <cstdlib>
#include <xmmintrin.h>

namespace
{
constexpr size_t kAlignment = 64;

void* AlignedBlock(size_t bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment.
    size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    return std::aligned_alloc(kAlignment, rounded);
}

constexpr unsigned kDenormalsAreZero = 1u << 6;
constexpr unsigned kUnderflowMask = 1u << 11;
constexpr unsigned kFlushToZero = 1u << 15;
}  // namespace

Ipp8u* ippsMalloc_8u(int len)
{
    return len < 1 ? nullptr : static_cast<Ipp8u*>(AlignedBlock(size_t(len)));
}

Ipp32f* ippsMalloc_32f(int len)
{
    return len < 1 ? nullptr : static_cast<Ipp32f*>(AlignedBlock(size_t(len) * sizeof(Ipp32f)));
}

Ipp64f* ippsMalloc_64f(int len)
{
    return len < 1 ? nullptr : static_cast<Ipp64f*>(AlignedBlock(size_t(len) * sizeof(Ipp64f)));
}

void ippsFree(void* ptr)
{
    std::free(ptr);
}

IppStatus ippInit()
{
    IppCpu::GetFeatures();
    return ippStsNoErr;
}

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask)
{
    unsigned csr = _mm_getcsr();
    if (value != 0)
    {
        if (pUMask)
            *pUMask = (csr & kUnderflowMask) ? 1u : 0u;
        csr |= kUnderflowMask | kFlushToZero;
    }
    else
    {
        csr &= ~kFlushToZero;
        if (pUMask)
            csr = (*pUMask != 0) ? (csr | kUnderflowMask) : (csr & ~kUnderflowMask);
    }
    _mm_setcsr(csr);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value)
{
    unsigned csr = _mm_getcsr();
    csr = value != 0 ? (csr | kDenormalsAreZero) : (csr & ~kDenormalsAreZero);
    _mm_setcsr(csr);
    return ippStsNoErr;
}
