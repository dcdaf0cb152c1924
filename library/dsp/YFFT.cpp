#include "dsp/YFFT.h"

#include "platform/ipp/Ipp.h"

#include <bit>
#include <cassert>
#include <new>

void YFFT::IppFree::operator()(uint8_t* p) const
{
    ippsFree(p);
}

YFFT::~YFFT() = default;

void YFFT::Free()
{
    m_Setup = nullptr;
    m_SetupMemory.reset();
    m_WorkBuffer.reset();
    m_Size = 0;
    m_Order = 0;
    m_WorkSize = 0;
}

void YFFT::SetSize(int n, bool divideInverse)
{
    if (m_Size == n && m_DividesInverse == divideInverse && (n <= 0 || m_Setup))
        return;
    Free();
    m_DividesInverse = divideInverse;
    if (n <= 0)
        return;
    const int order = std::bit_width(unsigned(n)) - 1;
    const int flag = divideInverse ? IPP_FFT_DIV_INV_BY_N : IPP_FFT_NODIV_BY_ANY;
    int setupSize = 0, initSize = 0, bufferSize = 0;
    ippsFFTGetSize_R_32f(order, flag, ippAlgHintAccurate, &setupSize, &initSize, &bufferSize);
    Block setupMemory(ippsMalloc_8u(setupSize > 0 ? setupSize : 1));
    Block init(initSize > 0 ? ippsMalloc_8u(initSize) : nullptr);
    // The work buffer is made here with the set-up, so that transforms never allocate.
    Block work(ippsMalloc_8u(bufferSize > 0 ? bufferSize : 1));
    if (!setupMemory || !work || (initSize > 0 && !init))
        throw std::bad_alloc();
    IppsFFTSetup_R_32f* setup = nullptr;
    ippsFFTInit_R_32f(&setup, order, flag, ippAlgHintAccurate, setupMemory.get(), init.get());
    m_SetupMemory = std::move(setupMemory);
    m_WorkBuffer = std::move(work);
    m_Setup = setup;
    m_Order = order;
    m_Size = n;
    m_WorkSize = bufferSize > 0 ? bufferSize : 1;
}

void YFFT::Forward(float* data)
{
    assert(m_Setup);
    ippsFFTFwd_RToPerm_32f_I(data, m_Setup, m_WorkBuffer.get());
}

void YFFT::Inverse(float* data)
{
    assert(m_Setup);
    ippsFFTInv_PermToR_32f_I(data, m_Setup, m_WorkBuffer.get());
}

void YFFT::Forward(float* data, uint8_t* work) const
{
    assert(m_Setup);
    ippsFFTFwd_RToPerm_32f_I(data, m_Setup, work);
}

void YFFT::Inverse(float* data, uint8_t* work) const
{
    assert(m_Setup);
    ippsFFTInv_PermToR_32f_I(data, m_Setup, work);
}
