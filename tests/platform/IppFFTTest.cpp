// The real FFT against a plain double-precision DFT, in the permuted spectrum layout.
#include "platform/ipp/Ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace ipp_fft_test
{
namespace
{
using Complex = std::complex<double>;

// Direct DFT with a twiddle table indexed by (k n) mod N, so that large N stay accurate.
std::vector<Complex> Dft(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<Complex> twiddle(n);
    for (size_t m = 0; m < n; ++m)
        twiddle[m] = std::polar(1.0, -2.0 * std::numbers::pi * double(m) / double(n));
    std::vector<Complex> out(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
    {
        Complex s = 0;
        for (size_t i = 0; i < n; ++i)
            s += x[i] * twiddle[(k * i) % n];
        out[k] = s;
    }
    return out;
}

// Unnormalised inverse of a Hermitian spectrum given by its bins 0 .. N/2.
std::vector<double> InverseDft(const std::vector<Complex>& bins, size_t n)
{
    std::vector<Complex> twiddle(n);
    for (size_t m = 0; m < n; ++m)
        twiddle[m] = std::polar(1.0, 2.0 * std::numbers::pi * double(m) / double(n));
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
    {
        double s = bins[0].real() + (n > 1 ? bins[n / 2].real() * (i % 2 ? -1.0 : 1.0) : 0.0);
        for (size_t k = 1; k < n / 2; ++k)
            s += 2.0 * (bins[k] * twiddle[(k * i) % n]).real();
        out[i] = s;
    }
    return out;
}

std::vector<double> ToPerm(const std::vector<Complex>& bins, size_t n)
{
    std::vector<double> perm(n);
    perm[0] = bins[0].real();
    if (n == 1)
        return perm;
    perm[1] = bins[n / 2].real();
    for (size_t k = 1; k < n / 2; ++k)
    {
        perm[2 * k] = bins[k].real();
        perm[2 * k + 1] = bins[k].imag();
    }
    return perm;
}

std::vector<Complex> FromPerm(const std::vector<float>& perm)
{
    const size_t n = perm.size();
    std::vector<Complex> bins(n / 2 + 1);
    bins[0] = perm[0];
    if (n > 1)
        bins[n / 2] = perm[1];
    for (size_t k = 1; k < n / 2; ++k)
        bins[k] = Complex(perm[2 * k], perm[2 * k + 1]);
    return bins;
}

double RelativeError(const std::vector<float>& got, const std::vector<double>& want)
{
    double err = 0, ref = 0;
    for (size_t i = 0; i < want.size(); ++i)
    {
        err += (double(got[i]) - want[i]) * (double(got[i]) - want[i]);
        ref += want[i] * want[i];
    }
    return std::sqrt(err / ref);
}

std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

// Owns the set-up and work buffer of one size, as the frame processors do.
struct Fft
{
    Fft(int order, int flag)
    {
        int setupSize = 0, initSize = 0, workSize = 0;
        status = ippsFFTGetSize_R_32f(order, flag, ippAlgHintAccurate, &setupSize, &initSize, &workSize);
        if (status != ippStsNoErr)
            return;
        setupMemory = ippsMalloc_8u(setupSize);
        Ipp8u* init = ippsMalloc_8u(initSize);
        status = ippsFFTInit_R_32f(&setup, order, flag, ippAlgHintAccurate, setupMemory, init);
        ippsFree(init);
        work = ippsMalloc_8u(workSize);
    }
    ~Fft()
    {
        ippsFree(setupMemory);
        ippsFree(work);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    IppStatus status = ippStsNoErr;
    Ipp8u* setupMemory = nullptr;
    IppsFFTSetup_R_32f* setup = nullptr;
    Ipp8u* work = nullptr;
};

std::vector<double> ToDouble(const std::vector<float>& v)
{
    return std::vector<double>(v.begin(), v.end());
}
}  // namespace

TEST(IppFFT, ForwardMatchesDftInPermLayoutForSizes8To8192)
{
    for (int order = 3; order <= 13; ++order)
    {
        const size_t n = size_t(1) << order;
        Fft fft(order, IPP_FFT_DIV_INV_BY_N);
        ASSERT_EQ(fft.status, ippStsNoErr);
        std::vector<float> x = Noise(n, 100 + order);
        std::vector<double> want = ToPerm(Dft(ToDouble(x)), n);

        // Out of place (source unchanged) and in place give the same unnormalised spectrum.
        std::vector<float> outOfPlace(n), inPlace = x;
        const std::vector<float> source = x;
        ASSERT_EQ(ippsFFTFwd_RToPerm_32f(x.data(), outOfPlace.data(), fft.setup, fft.work), ippStsNoErr);
        EXPECT_EQ(x, source);
        ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(inPlace.data(), fft.setup, fft.work), ippStsNoErr);
        EXPECT_LT(RelativeError(outOfPlace, want), 1e-5) << "N = " << n;
        EXPECT_EQ(inPlace, outOfPlace) << "N = " << n;
    }
}

TEST(IppFFT, InverseMatchesDftWithAndWithoutDivisionByN)
{
    for (int order = 3; order <= 13; ++order)
    {
        const size_t n = size_t(1) << order;
        std::vector<float> perm = Noise(n, 200 + order);
        std::vector<double> unnormalised = InverseDft(FromPerm(perm), n);
        std::vector<double> divided = unnormalised;
        for (auto& v : divided)
            v /= double(n);

        for (int flag : {IPP_FFT_NODIV_BY_ANY, IPP_FFT_DIV_INV_BY_N})
        {
            Fft fft(order, flag);
            ASSERT_EQ(fft.status, ippStsNoErr);
            std::vector<float> out(n), inPlace = perm;
            ASSERT_EQ(ippsFFTInv_PermToR_32f(perm.data(), out.data(), fft.setup, fft.work), ippStsNoErr);
            ASSERT_EQ(ippsFFTInv_PermToR_32f_I(inPlace.data(), fft.setup, fft.work), ippStsNoErr);
            const auto& want = flag == IPP_FFT_DIV_INV_BY_N ? divided : unnormalised;
            EXPECT_LT(RelativeError(out, want), 1e-5) << "N = " << n << " flag " << flag;
            EXPECT_EQ(inPlace, out);
        }
    }
}

TEST(IppFFT, ForwardThenInverseDividedByNRestoresTheSignal)
{
    const int order = 11;
    const size_t n = size_t(1) << order;
    Fft fft(order, IPP_FFT_DIV_INV_BY_N);
    std::vector<float> x = Noise(n, 7), y = x;
    ippsFFTFwd_RToPerm_32f_I(y.data(), fft.setup, fft.work);
    ippsFFTInv_PermToR_32f_I(y.data(), fft.setup, fft.work);
    EXPECT_LT(RelativeError(y, ToDouble(x)), 1e-6);
}

TEST(IppFFT, MeasuredAndEstimatedPlansBothRoundTrip)
{
    // Sizes up to 2^16 are planned by measurement, larger ones estimated: both sides of the
    // boundary restore the signal, and a second set-up of a size reuses its plans.
    for (int order : {16, 17, 16})
    {
        SCOPED_TRACE(order);
        const size_t n = size_t(1) << order;
        Fft fft(order, IPP_FFT_DIV_INV_BY_N);
        ASSERT_EQ(fft.status, ippStsNoErr);
        std::vector<float> x = Noise(n, 11), y = x;
        ippsFFTFwd_RToPerm_32f_I(y.data(), fft.setup, fft.work);
        ippsFFTInv_PermToR_32f_I(y.data(), fft.setup, fft.work);
        EXPECT_LT(RelativeError(y, ToDouble(x)), 1e-6);
    }
}

TEST(IppFFT, NormalisationFlagsScaleTheRightDirection)
{
    const int order = 6;
    const size_t n = size_t(1) << order;
    std::vector<float> x = Noise(n, 9);
    Fft plain(order, IPP_FFT_NODIV_BY_ANY);
    std::vector<float> reference(n);
    ippsFFTFwd_RToPerm_32f(x.data(), reference.data(), plain.setup, plain.work);

    struct Case
    {
        int flag;
        double forward;  // factor against the unnormalised forward transform
    } cases[] = {{IPP_FFT_DIV_FWD_BY_N, 1.0 / double(n)},
                 {IPP_FFT_DIV_INV_BY_N, 1.0},
                 {IPP_FFT_DIV_BY_SQRTN, 1.0 / std::sqrt(double(n))},
                 {IPP_FFT_NODIV_BY_ANY, 1.0}};
    for (const Case& c : cases)
    {
        Fft fft(order, c.flag);
        std::vector<float> spectrum(n), back(n);
        ippsFFTFwd_RToPerm_32f(x.data(), spectrum.data(), fft.setup, fft.work);
        std::vector<double> want(n);
        for (size_t i = 0; i < n; ++i)
            want[i] = reference[i] * c.forward;
        EXPECT_LT(RelativeError(spectrum, want), 1e-6) << "flag " << c.flag;
        // Every flag pairs its forward and inverse so that the round trip gains N or 1.
        ippsFFTInv_PermToR_32f(spectrum.data(), back.data(), fft.setup, fft.work);
        const double gain = c.flag == IPP_FFT_NODIV_BY_ANY ? double(n) : 1.0;
        std::vector<double> restored(n);
        for (size_t i = 0; i < n; ++i)
            restored[i] = x[i] * gain;
        EXPECT_LT(RelativeError(back, restored), 1e-6) << "flag " << c.flag;
    }
}

TEST(IppFFT, SmallestSizesFollowThePermLayout)
{
    // N = 1: the spectrum is the sample itself.
    Fft one(0, IPP_FFT_NODIV_BY_ANY);
    ASSERT_EQ(one.status, ippStsNoErr);
    float v = 3.5f;
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(&v, one.setup, one.work), ippStsNoErr);
    EXPECT_EQ(v, 3.5f);

    // N = 2: Re(0) = x0 + x1, Re(1) = x0 - x1.
    Fft two(1, IPP_FFT_DIV_INV_BY_N);
    float p[2] = {3.0f, 1.0f};
    ippsFFTFwd_RToPerm_32f_I(p, two.setup, two.work);
    EXPECT_EQ(p[0], 4.0f);
    EXPECT_EQ(p[1], 2.0f);
    ippsFFTInv_PermToR_32f_I(p, two.setup, two.work);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[1], 1.0f);

    // N = 4 of (1, 2, 3, 4): X0 = 10, X2 = -2, X1 = -2 + 2i.
    Fft four(2, IPP_FFT_NODIV_BY_ANY);
    float q[4] = {1, 2, 3, 4};
    ippsFFTFwd_RToPerm_32f_I(q, four.setup, four.work);
    EXPECT_FLOAT_EQ(q[0], 10.0f);
    EXPECT_FLOAT_EQ(q[1], -2.0f);
    EXPECT_FLOAT_EQ(q[2], -2.0f);
    EXPECT_FLOAT_EQ(q[3], 2.0f);
}

TEST(IppFFT, PureToneLandsInItsBin)
{
    const int order = 10;
    const size_t n = size_t(1) << order;
    Fft fft(order, IPP_FFT_DIV_INV_BY_N);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(std::cos(2.0 * std::numbers::pi * 37.0 * double(i) / double(n)));
    ippsFFTFwd_RToPerm_32f_I(x.data(), fft.setup, fft.work);
    // A unit cosine of bin k gives Re(k) = N/2; everything else is (near) zero.
    EXPECT_NEAR(x[2 * 37], float(n) / 2, 1e-3);
    for (size_t i = 0; i < n; ++i)
    {
        if (i != 2 * 37)
        {
            EXPECT_NEAR(x[i], 0.0f, 1e-3) << i;
        }
    }
}

TEST(IppFFT, WorksWithoutAWorkBufferAndWithUnalignedData)
{
    const int order = 8;
    const size_t n = size_t(1) << order;
    Fft fft(order, IPP_FFT_NODIV_BY_ANY);
    std::vector<float> storage(n + 1);
    std::vector<float> x = Noise(n, 11);
    std::copy(x.begin(), x.end(), storage.begin() + 1);  // 4 bytes off any vector alignment
    std::vector<float> withBuffer(n);
    ippsFFTFwd_RToPerm_32f(x.data(), withBuffer.data(), fft.setup, fft.work);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(storage.data() + 1, fft.setup, nullptr), ippStsNoErr);
    EXPECT_TRUE(std::equal(withBuffer.begin(), withBuffer.end(), storage.begin() + 1));
}

TEST(IppFFT, RejectsBadArguments)
{
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(ippsFFTGetSize_R_32f(-1, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(28, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, 3, ippAlgHintNone, &a, &b, &c), ippStsFftFlagErr);
    EXPECT_EQ(ippsFFTGetSize_R_32f(4, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone, nullptr, &b, &c), ippStsNullPtrErr);

    IppsFFTSetup_R_32f* setup = nullptr;
    EXPECT_EQ(ippsFFTInit_R_32f(&setup, 4, IPP_FFT_DIV_INV_BY_N, ippAlgHintNone, nullptr, nullptr), ippStsNullPtrErr);

    // Memory that was never initialised is refused, not transformed.
    std::vector<Ipp8u> junk(256, 0);
    auto* notASetup = reinterpret_cast<IppsFFTSetup_R_32f*>(junk.data());
    float x[16] = {};
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(x, notASetup, nullptr), ippStsContextMatchErr);
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(x, nullptr, nullptr), ippStsNullPtrErr);
}

TEST(IppFFT, SetUpAndTransformsRunOnSeveralThreadsAtOnce)
{
    auto run = [](unsigned seed) {
        std::vector<std::vector<float>> results;
        for (int order = 12; order >= 3; --order)
        {
            Fft fft(order, IPP_FFT_DIV_INV_BY_N);
            std::vector<float> x = Noise(size_t(1) << order, seed);
            ippsFFTFwd_RToPerm_32f_I(x.data(), fft.setup, fft.work);
            results.push_back(x);
        }
        return results;
    };
    const auto expected = run(5);
    std::vector<std::thread> threads;
    std::vector<int> ok(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] { ok[t] = run(5) == expected; });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_TRUE(ok[t]) << "thread " << t;
}
}  // namespace ipp_fft_test
