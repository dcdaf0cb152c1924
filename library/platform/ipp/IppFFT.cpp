// The real FFT on FFTW3 (single precision). Plans are made once per size, at set-up, under a
// lock (FFTW's planner is not thread-safe) and shared by every set-up of that size;
// executing a plan on new arrays is thread-safe. Sizes up to 2^16 are planned by measurement
// (FFTW_MEASURE on arrays of our own, so no caller's data is touched), with the planner's time
// bounded: about 40 ms for the two plans of a size, once per process, for transforms 20-30 %
// faster than estimated plans. Larger sizes are estimated: measuring them would take seconds.
// The plans run out of place between the signal and the work buffer's half-complex spectrum
// (N + 2 floats), from which the Perm layout is gathered: the caller's own array takes the signal
// when it has the alignment FFTW planned with, a second part of the work buffer otherwise. The
// same plans run either way, so the results never depend on the caller's alignment.
#include "platform/ipp/IppFFT.h"

#include "platform/ipp/IppCore.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

struct IppsFFTSetup_R_32f
{
    uint32_t magic;
    int order;
    int n;
    float forwardScale;  // 1 when the direction is not normalised
    float inverseScale;
    fftwf_plan forward;  // r2c from N floats into N + 2 floats, out of place
    fftwf_plan inverse;  // c2r from N + 2 floats into N floats, out of place
};

namespace
{
constexpr uint32_t kSetupMagic = 0x52464654;  // "TFFR"
constexpr int kMaxOrder = 27;
constexpr int kMaxMeasuredOrder = 16;
constexpr double kPlanSeconds = 0.02;  // the planner's limit per plan when measuring
constexpr size_t kAlign = 64;

struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

std::mutex gPlannerLock;
PlanPair gPlans[kMaxOrder + 1];  // kept for the life of the process

bool ValidFlag(int flag)
{
    return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
           flag == IPP_FFT_NODIV_BY_ANY;
}

// The spectrum part (N + 2 floats, rounded up to the alignment) and the signal part (N floats).
size_t SpectrumFloats(int n)
{
    const size_t perLine = kAlign / sizeof(float);
    return (size_t(n) + 2 + perLine - 1) / perLine * perLine;
}

size_t WorkBytes(int n)
{
    return (SpectrumFloats(n) + size_t(n)) * sizeof(float) + kAlign;
}

template <class T>
T* AlignUp(void* p)
{
    auto a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<T*>((a + kAlign - 1) & ~uintptr_t(kAlign - 1));
}

// The plans of one size; made on first request. False when FFTW cannot plan the size.
bool GetPlans(int order, PlanPair& out)
{
    std::lock_guard<std::mutex> lock(gPlannerLock);
    PlanPair& plans = gPlans[order];
    if (!plans.forward || !plans.inverse)
    {
        const int n = 1 << order;
        // Planned on arrays aligned like the ones the transforms use (64 bytes), so that
        // executing on new arrays keeps the plan's alignment assumptions.
        float* data = static_cast<float*>(fftwf_malloc(size_t(n) * sizeof(float)));
        auto* spectrum = static_cast<fftwf_complex*>(fftwf_malloc((size_t(n) / 2 + 1) * sizeof(fftwf_complex)));
        if (!data || !spectrum)
        {
            fftwf_free(data);
            fftwf_free(spectrum);
            return false;
        }
        const unsigned rigor = order <= kMaxMeasuredOrder ? FFTW_MEASURE : FFTW_ESTIMATE;
        // A process-wide setting of FFTW's, changed only under the planner lock.
        fftwf_set_timelimit(kPlanSeconds);
        // The r2c plan keeps its input (FFTW's default for that kind): a caller's const source
        // stays as it was. The c2r plan may overwrite the work buffer's spectrum.
        if (!plans.forward)
            plans.forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, rigor);
        if (!plans.inverse)
            plans.inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, rigor | FFTW_DESTROY_INPUT);
        fftwf_free(data);
        fftwf_free(spectrum);
    }
    out = plans;
    return plans.forward && plans.inverse;
}

IppStatus CheckSetup(const IppsFFTSetup_R_32f* setup)
{
    if (!setup)
        return ippStsNullPtrErr;
    if (setup->magic != kSetupMagic)
        return ippStsContextMatchErr;
    return ippStsNoErr;
}

// The checks every transform starts with; a size-1 transform is only its scale, done here.
// Returns ippStsNoErr with done set when nothing is left to do.
IppStatus BeginTransform(const Ipp32f* src, Ipp32f* dst, const IppsFFTSetup_R_32f* setup, float scale, bool& done)
{
    done = false;
    if (!src || !dst)
        return ippStsNullPtrErr;
    if (IppStatus s = CheckSetup(setup); s != ippStsNoErr)
        return s;
    if (setup->n == 1)
    {
        dst[0] = src[0] * scale;
        done = true;
    }
    return ippStsNoErr;
}

// A temporary work buffer when the caller passes none.
struct WorkBuffer
{
    explicit WorkBuffer(Ipp8u* given, int n)
    {
        if (!given)
            owned = given = ippsMalloc_8u(int(WorkBytes(n)));
        data = given ? AlignUp<float>(given) : nullptr;
    }
    ~WorkBuffer() { ippsFree(owned); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    Ipp8u* owned = nullptr;
    float* data = nullptr;
};

void Scale(float* p, int n, float s)
{
    if (s != 1.0f)
        for (int i = 0; i < n; ++i)
            p[i] *= s;
}

IppStatus Forward(const Ipp32f* src, Ipp32f* dst, const IppsFFTSetup_R_32f* setup, Ipp8u* buffer)
{
    bool done = false;
    if (IppStatus s = BeginTransform(src, dst, setup, setup ? setup->forwardScale : 1.0f, done); s != ippStsNoErr || done)
        return s;
    const int n = setup->n;
    WorkBuffer work(buffer, n);
    if (!work.data)
        return ippStsMemAllocErr;
    float* w = work.data;
    const float* signal = src;
    if (fftwf_alignment_of(const_cast<float*>(src)) != 0)
    {
        float* copy = w + SpectrumFloats(n);
        std::memcpy(copy, src, size_t(n) * sizeof(float));
        signal = copy;
    }
    fftwf_execute_dft_r2c(setup->forward, const_cast<float*>(signal), reinterpret_cast<fftwf_complex*>(w));
    // Half-complex pairs (Re k, Im k) for k = 0 .. N/2; Im 0 and Im N/2 are zero.
    dst[0] = w[0];
    dst[1] = w[n];
    std::memcpy(dst + 2, w + 2, size_t(n - 2) * sizeof(float));
    Scale(dst, n, setup->forwardScale);
    return ippStsNoErr;
}

IppStatus Inverse(const Ipp32f* src, Ipp32f* dst, const IppsFFTSetup_R_32f* setup, Ipp8u* buffer)
{
    bool done = false;
    if (IppStatus s = BeginTransform(src, dst, setup, setup ? setup->inverseScale : 1.0f, done); s != ippStsNoErr || done)
        return s;
    const int n = setup->n;
    WorkBuffer work(buffer, n);
    if (!work.data)
        return ippStsMemAllocErr;
    float* w = work.data;
    w[0] = src[0];
    w[1] = 0.0f;
    std::memcpy(w + 2, src + 2, size_t(n - 2) * sizeof(float));
    w[n] = src[1];
    w[n + 1] = 0.0f;
    if (fftwf_alignment_of(dst) == 0)
    {
        fftwf_execute_dft_c2r(setup->inverse, reinterpret_cast<fftwf_complex*>(w), dst);
        Scale(dst, n, setup->inverseScale);
        return ippStsNoErr;
    }
    float* signal = w + SpectrumFloats(n);
    fftwf_execute_dft_c2r(setup->inverse, reinterpret_cast<fftwf_complex*>(w), signal);
    if (setup->inverseScale != 1.0f)
        for (int i = 0; i < n; ++i)
            dst[i] = signal[i] * setup->inverseScale;
    else
        std::memcpy(dst, signal, size_t(n) * sizeof(float));
    return ippStsNoErr;
}
}  // namespace

IppStatus ippsFFTGetSize_R_32f(int order, int flag, IppHintAlgorithm, int* pSetupSize, int* pSetupBufferSize,
                               int* pBufferSize)
{
    if (!pSetupSize || !pSetupBufferSize || !pBufferSize)
        return ippStsNullPtrErr;
    if (order < 0 || order > kMaxOrder)
        return ippStsFftOrderErr;
    if (!ValidFlag(flag))
        return ippStsFftFlagErr;
    *pSetupSize = int(sizeof(IppsFFTSetup_R_32f) + kAlign);
    *pSetupBufferSize = 0;
    *pBufferSize = int(WorkBytes(1 << order));
    return ippStsNoErr;
}

IppStatus ippsFFTInit_R_32f(IppsFFTSetup_R_32f** ppFFTSetup, int order, int flag, IppHintAlgorithm, Ipp8u* pSetup,
                            Ipp8u*)
{
    if (!ppFFTSetup || !pSetup)
        return ippStsNullPtrErr;
    if (order < 0 || order > kMaxOrder)
        return ippStsFftOrderErr;
    if (!ValidFlag(flag))
        return ippStsFftFlagErr;
    const int n = 1 << order;
    PlanPair plans;
    if (n > 1 && !GetPlans(order, plans))
        return ippStsMemAllocErr;

    const float byN = float(1.0 / double(n));
    const float bySqrtN = float(1.0 / std::sqrt(double(n)));
    auto* setup = AlignUp<IppsFFTSetup_R_32f>(pSetup);
    setup->magic = kSetupMagic;
    setup->order = order;
    setup->n = n;
    setup->forwardScale = flag == IPP_FFT_DIV_FWD_BY_N ? byN : flag == IPP_FFT_DIV_BY_SQRTN ? bySqrtN : 1.0f;
    setup->inverseScale = flag == IPP_FFT_DIV_INV_BY_N ? byN : flag == IPP_FFT_DIV_BY_SQRTN ? bySqrtN : 1.0f;
    setup->forward = plans.forward;
    setup->inverse = plans.inverse;
    *ppFFTSetup = setup;
    return ippStsNoErr;
}

IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer)
{
    return Forward(pSrc, pDst, pFFTSetup, pBuffer);
}

IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* pSrcDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer)
{
    return Forward(pSrcDst, pSrcDst, pFFTSetup, pBuffer);
}

IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer)
{
    return Inverse(pSrc, pDst, pFFTSetup, pBuffer);
}

IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* pSrcDst, const IppsFFTSetup_R_32f* pFFTSetup, Ipp8u* pBuffer)
{
    return Inverse(pSrcDst, pSrcDst, pFFTSetup, pBuffer);
}
