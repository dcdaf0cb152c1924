#include "dsp/YFFT.h"

#include "platform/ipp/Ipp.h"

YFFT::~YFFT()
{
    Free();
}

void YFFT::Free()
{
    ippsFree(setupMemory);
    ippsFree(workBuffer);
    setupMemory = nullptr;
    workBuffer = nullptr;
    setup = nullptr;
    workSize = 0;
    size = 0;
    order = 0;
}

void YFFT::SetSize(int n)
{
    if (size == n && m_SetupDividesInverse == divideInverse && (n <= 0 || setup))
        return;
    Free();
    if (n <= 0)
        return;
    int o = 0;
    for (int m = n; m > 1; m >>= 1)
        ++o;
    const int flag = divideInverse ? IPP_FFT_DIV_INV_BY_N : IPP_FFT_NODIV_BY_ANY;
    int setupSize = 0, initSize = 0, bufferSize = 0;
    ippsFFTGetSize_R_32f(o, flag, ippAlgHintAccurate, &setupSize, &initSize, &bufferSize);
    setupMemory = ippsMalloc_8u(setupSize > 0 ? setupSize : 1);
    Ipp8u* init = initSize > 0 ? ippsMalloc_8u(initSize) : nullptr;
    ippsFFTInit_R_32f(&setup, o, flag, ippAlgHintAccurate, setupMemory, init);
    ippsFree(init);
    // The work buffer is made here with the set-up, so that transforms never allocate.
    workSize = bufferSize;
    workBuffer = ippsMalloc_8u(bufferSize > 0 ? bufferSize : 1);
    order = o;
    size = n;
    m_SetupDividesInverse = divideInverse;
}

void YFFT::Forward(float* data)
{
    ippsFFTFwd_RToPerm_32f_I(data, setup, workBuffer);
}

void YFFT::Inverse(float* data)
{
    ippsFFTInv_PermToR_32f_I(data, setup, workBuffer);
}
