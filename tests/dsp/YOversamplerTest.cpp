#include "dsp/YOversampler.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

namespace oversampler_test
{
namespace
{
using V = std::vector<float>;
constexpr double kPi = std::numbers::pi;

// Up, identity processing at the high rate, down: the round trip the instance's audio takes.
V RoundTrip(YOversampler& os, YOversamplerChannel& ch, const V& in, int block)
{
    V out(in.size());
    for (size_t at = 0; at < in.size(); at += size_t(block))
    {
        const int n = int(std::min(in.size() - at, size_t(block)));
        os.Upsample(ch, in.data() + at, n);
        std::copy(ch.GetHighInput(), ch.GetHighInput() + ch.GetHighCount(), ch.GetHighOutput());
        os.Downsample(ch, out.data() + at, n, false);
    }
    return out;
}

// The linear-phase tap count the design rule gives: the power of two nearest to
// factor x rate / 187.5 (a tie takes the smaller), plus one.
int ExpectedTaps(double rate, int factor)
{
    const long wanted = std::lround(factor * rate / 187.5);
    long p = 1;
    while (p < wanted)
        p <<= 1;
    const long length = std::labs(p - wanted) < std::labs(p / 2 - wanted) ? p : p / 2;
    return int(length | 1);
}

// Amplitude of the frequency-f sine in x (least squares on sin and cos).
double Amplitude(const V& x, size_t from, double f, double rate)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double s = std::sin(2 * kPi * f * double(i) / rate), c = std::cos(2 * kPi * f * double(i) / rate);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    return std::hypot(a, b);
}

// |H|^2 of the designed filter at f (Hz) at the high rate, from its coefficients in double.
double FilterPower(const YOversampler& os, double f)
{
    const double w = 2 * kPi * f / (os.GetFactor() * os.GetSampleRate());
    if (os.IsLinearPhase())
    {
        std::complex<double> h = 0;
        for (int t = 0; t < os.GetFilter().GetLength(); ++t)
            h += double(os.GetFilter().GetKernel()[t]) * std::polar(1.0, -w * t);
        return std::norm(h);
    }
    double power = 1.0;
    for (const auto& s : os.GetCascade().sections)
    {
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
        power *= std::norm((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1n * z1 - s.a2n * z2));
    }
    return power;
}
}  // namespace

TEST(YOversampler, LatencyAndTailForEveryKindAndFactor)
{
    YOversampler os;
    EXPECT_EQ(os.GetFactor(), 1);
    EXPECT_EQ(os.GetLatency(), 0);
    EXPECT_EQ(os.GetTailLength(), 0);
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        for (int factor : {2, 4, 8, 16})
        {
            ASSERT_TRUE(os.Configure(rate, factor, true));
            const int taps = ExpectedTaps(rate, factor);
            EXPECT_EQ(os.GetFilter().GetLength(), taps);
            EXPECT_EQ(os.GetFilter().GetFFTSize(), 2 * (taps - 1));
            EXPECT_EQ(os.GetLatency(), 3 * (taps - 1) / factor) << rate << " x" << factor;
            EXPECT_EQ(os.GetTailLength(), taps / factor);
            if (rate == 44100.0 && factor <= 8)
            {
                EXPECT_EQ(os.GetLatency(), 768);
            }
            ASSERT_TRUE(os.Configure(rate, factor, false));
            EXPECT_EQ(os.GetLatency(), 0);
            EXPECT_EQ(os.GetTailLength(), 1024);
        }
    }
    // 44.1 kHz x 2: 513 taps, FFT 1024; x 4: 1025 taps.
    os.Configure(44100.0, 2, true);
    EXPECT_EQ(os.GetFilter().GetLength(), 513);
    EXPECT_EQ(os.GetFilter().GetFFTSize(), 1024);
    os.Configure(44100.0, 4, true);
    EXPECT_EQ(os.GetFilter().GetLength(), 1025);
    // The same settings change nothing; any other redesigns.
    EXPECT_FALSE(os.Configure(44100.0 + 1e-11, 4, true));
    EXPECT_TRUE(os.Configure(44100.0, 4, false));
    EXPECT_TRUE(os.Configure(48000.0, 4, false));
    // Back to a factor of 1: the filters stay, the figures are 0.
    EXPECT_TRUE(os.Configure(48000.0, 1, false));
    EXPECT_EQ(os.GetLatency(), 0);
    EXPECT_EQ(os.GetTailLength(), 0);
}

TEST(YOversampler, ImpulseComesOutAfterExactlyTheReportedLatency)
{
    for (int factor : {2, 4, 8})
    {
        for (int block : {64, 1, 500})
        {
            YOversampler os;
            os.Configure(44100.0, factor, true);
            YOversamplerChannel ch;
            os.ResetChannel(ch);
            V in(4000, 0.0f);
            in[100] = 1.0f;
            const V out = RoundTrip(os, ch, in, block);
            size_t peak = 0;
            for (size_t i = 0; i < out.size(); ++i)
                if (std::fabs(out[i]) > std::fabs(out[peak]))
                    peak = i;
            EXPECT_EQ(int(peak), 100 + os.GetLatency()) << "x" << factor << " block " << block;
            EXPECT_GT(out[peak], 0.95f);
        }
    }
}

TEST(YOversampler, RoundTripFollowsTheFilterResponseInThePassBand)
{
    const double rate = 44100.0;
    for (bool linear : {false, true})
    {
        for (int factor : {2, 4})
        {
            YOversampler os;
            os.Configure(rate, factor, linear);
            for (double f : {50.0, 1000.0, 6000.0, 12000.0, 16000.0, 18500.0})
            {
                YOversamplerChannel ch;
                os.ResetChannel(ch);
                V in(20000);
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = float(0.5 * std::sin(2 * kPi * f * double(i) / rate));
                const V out = RoundTrip(os, ch, in, 256);
                const double measured = 20 * std::log10(Amplitude(out, 8000, f, rate) / 0.5);
                const double predicted = 10 * std::log10(FilterPower(os, f) * FilterPower(os, f));
                EXPECT_NEAR(measured, predicted, 0.05) << (linear ? "linear" : "IIR") << " x" << factor << " " << f;
            }
        }
    }
}

TEST(YOversampler, DCSettlesToUnityAndNullInputLeavesTheFiltersAlone)
{
    YOversampler os;
    os.Configure(48000.0, 4, false);
    YOversamplerChannel ch;
    os.ResetChannel(ch);
    const V ones(4000, 1.0f);
    const V out = RoundTrip(os, ch, ones, 128);
    EXPECT_NEAR(out.back(), 1.0f, 1e-4f);

    // A null input: silence at the high rate, the memories untouched (the DC continues).
    os.Upsample(ch, nullptr, 16);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(ch.GetHighInput()[i], 0.0f);
        EXPECT_EQ(ch.GetHighOutput()[i], 0.0f);
    }
    os.Upsample(ch, ones.data(), 16);
    EXPECT_NEAR(ch.GetHighInput()[63], 1.0f, 1e-3f);

    // Downsample with add sums into the output: the same block with and without add.
    YOversamplerChannel a, b;
    os.ResetChannel(a);
    os.ResetChannel(b);
    V plain(16, 0.0f), sum(16, 2.0f);
    for (auto* c : {&a, &b})
    {
        os.UpsampleSilence(*c, 16);
        EXPECT_EQ(c->GetHighCount(), 64);
        for (int i = 0; i < 64; ++i)
            c->GetHighOutput()[i] = float(i % 7) - 3.0f;
    }
    os.Downsample(a, plain.data(), 16, false);
    os.Downsample(b, sum.data(), 16, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sum[size_t(i)], plain[size_t(i)] + 2.0f) << i;
}

TEST(YOversampler, AudioPathDoesNotAllocateAlsoAfterAFactorChangeFromTheEditor)
{
    for (bool linear : {false, true})
    {
        YOversampler os;
        os.SetMaxFrames(512);
        os.Configure(48000.0, 2, linear);
        YOversamplerChannel channels[2];
        for (auto& ch : channels)
            os.ResetChannel(ch);
        V in(512, 0.25f), out(512);
        auto audio = [&] {
            AllocationCounter counter;
            for (int block : {512, 100, 1, 511, 512})
                for (auto& ch : channels)
                {
                    os.Upsample(ch, in.data(), block);
                    std::copy(ch.GetHighInput(), ch.GetHighInput() + ch.GetHighCount(), ch.GetHighOutput());
                    os.Downsample(ch, out.data(), block, false);
                }
            return counter.Count();
        };
        EXPECT_EQ(audio(), 0) << linear;
        // The editor thread applies a new factor (under the instance's block lock in the plug-in).
        std::thread editor([&] {
            os.Configure(48000.0, 8, linear);
            for (auto& ch : channels)
                os.ResetChannel(ch);
        });
        editor.join();
        EXPECT_EQ(audio(), 0) << linear;
    }
}
}  // namespace oversampler_test
