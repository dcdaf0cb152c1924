// The real FFT on FFTW3 (single precision). Plans are made once per size, at set-up, under a
// lock (FFTW's planner is not thread-safe) and shared by every set-up of that size;
// executing a plan on new arrays is thread-safe. Sizes up to 2^16 are planned by measurement
// (FFTW_MEASURE on arrays of our own, so no caller's data is touched), with the planner's time
// bounded: about 80 ms for the four plans of a size, once per process, for transforms 20-30 %
// faster than estimated plans. Larger sizes are estimated: measuring them would take seconds.
// The work buffer holds the half-complex spectrum (N + 2 floats), from which the Perm layout is
// gathered. Each direction has an in-place plan on the work buffer and an out-of-place plan
// between the caller's array and the work buffer; the second saves a copy of the signal and runs
// whenever the caller's array has the alignment FFTW planned with.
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
    fftwf_plan forward;  // r2c in place on N + 2 floats
    fftwf_plan inverse;  // c2r in place on N + 2 floats
    fftwf_plan forwardApart;  // r2c from the caller's N floats into the work buffer
    fftwf_plan inverseApart;  // c2r from the work buffer into the caller's N floats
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
    // Out of place between the caller's array and the work buffer: no copy on the way in
    // (forward) or out (inverse) when the caller's array has the planned alignment.
    fftwf_plan forwardApart = nullptr;
    fftwf_plan inverseApart = nullptr;
};

std::mutex gPlannerLock;
PlanPair gPlans[kMaxOrder + 1];  // kept for the life of the process

bool ValidFlag(int flag)
{
    return flag == IPP_FFT_DIV_FWD_BY_N || flag == IPP_FFT_DIV_INV_BY_N || flag == IPP_FFT_DIV_BY_SQRTN ||
           flag == IPP_FFT_NODIV_BY_ANY;
}

size_t WorkBytes(int n)
{
    return (size_t(n) + 2) * sizeof(float) + kAlign;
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
    if (!plans.forward || !plans.inverse || !plans.forwardApart || !plans.inverseApart)
    {
        const int n = 1 << order;
        // Planned on arrays aligned like the ones the transforms use (64 bytes), so that
        // executing on new arrays keeps the plan's alignment assumptions.
        float* data = static_cast<float*>(fftwf_malloc((size_t(n) + 2) * sizeof(float)));
        if (!data)
            return false;
        auto* spectrum = reinterpret_cast<fftwf_complex*>(data);
        const unsigned rigor = order <= kMaxMeasuredOrder ? FFTW_MEASURE : FFTW_ESTIMATE;
        // A process-wide setting of FFTW's, changed only under the planner lock.
        fftwf_set_timelimit(kPlanSeconds);
        if (!plans.forward)
            plans.forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, rigor);
        if (!plans.inverse)
            plans.inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, rigor | FFTW_DESTROY_INPUT);
        float* apart = static_cast<float*>(fftwf_malloc((size_t(n) + 2) * sizeof(float)));
        if (apart)
        {
            // The r2c plan keeps its input (FFTW's default for that kind), so a caller's const
            // source stays as it was.
            if (!plans.forwardApart)
                plans.forwardApart = fftwf_plan_dft_r2c_1d(n, apart, spectrum, rigor);
            if (!plans.inverseApart)
                plans.inverseApart = fftwf_plan_dft_c2r_1d(n, spectrum, apart, rigor | FFTW_DESTROY_INPUT);
            fftwf_free(apart);
        }
        fftwf_free(data);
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
    if (setup->forwardApart && fftwf_alignment_of(const_cast<float*>(src)) == 0)
        fftwf_execute_dft_r2c(setup->forwardApart, const_cast<float*>(src), reinterpret_cast<fftwf_complex*>(w));
    else
    {
        std::memcpy(w, src, size_t(n) * sizeof(float));
        fftwf_execute_dft_r2c(setup->forward, w, reinterpret_cast<fftwf_complex*>(w));
    }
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
    if (setup->inverseApart && fftwf_alignment_of(dst) == 0)
    {
        fftwf_execute_dft_c2r(setup->inverseApart, reinterpret_cast<fftwf_complex*>(w), dst);
        Scale(dst, n, setup->inverseScale);
        return ippStsNoErr;
    }
    fftwf_execute_dft_c2r(setup->inverse, reinterpret_cast<fftwf_complex*>(w), w);
    if (setup->inverseScale != 1.0f)
        for (int i = 0; i < n; ++i)
            dst[i] = w[i] * setup->inverseScale;
    else
        std::memcpy(dst, w, size_t(n) * sizeof(float));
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
    setup->forwardApart = plans.forwardApart;
    setup->inverseApart = plans.inverseApart;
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
