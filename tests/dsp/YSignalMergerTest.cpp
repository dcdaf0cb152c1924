#include "dsp/YInterpolatingDelay.h"
#include "dsp/YSignalMerger.h"
#include "support/AllocationCounter.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

namespace signal_merger_test
{
namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kMaxDelay = 441;  // ceil(rate / 100)

std::vector<float> Sine(double hz, int n, float amplitude = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
        v[size_t(t)] = amplitude * float(std::sin(2.0 * M_PI * hz * t / kRate));
    return v;
}

std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = dist(rng);
    return v;
}

// One channel through a merger; returns the new carrier.
std::vector<float> Merge(YSignalMerger& m, const std::vector<float>& input, std::vector<float> carrier, double amount,
                         double depth = 0.0)
{
    const float* in[1] = {input.data()};
    float* car[1] = {carrier.data()};
    m.Process(in, car, int32_t(carrier.size()), amount, 0.0, false, depth, 0.0, false);
    return carrier;
}

TEST(YSignalMerger, AmountsAddReplaceLeaveAndSubtract)
{
    struct Case
    {
        double amount;
        float expected;  // carrier 0.5, combination 0.25 (ring modulation of 0.5 and 0.5)
    };
    const Case cases[] = {{1.0, 0.75f}, {2.0, 0.25f}, {0.0, 0.5f}, {-1.0, 0.25f}, {0.5, 0.5f + 0.125f},
                          {1.5, 0.25f + 0.25f}};
    for (const Case& c : cases)
    {
        YSignalMerger m;
        m.Setup(1, kRate, YSignalMerger::kRingModulation, kMaxDelay, false);
        const auto out = Merge(m, std::vector<float>(7, 0.5f), std::vector<float>(7, 0.5f), c.amount);
        for (float v : out)
            EXPECT_NEAR(v, c.expected, 1e-7f) << "amount " << c.amount;
        // Ramped from the same amount with no step gives the same.
        YSignalMerger r;
        r.Setup(1, kRate, YSignalMerger::kRingModulation, kMaxDelay, false);
        std::vector<float> in(7, 0.5f), car(7, 0.5f);
        const float* ip[1] = {in.data()};
        float* cp[1] = {car.data()};
        r.Process(ip, cp, 7, c.amount, 0.0, true, 0.0, 0.0, false);
        EXPECT_EQ(car, out);
    }
    // Mode 0 mixes the input itself.
    YSignalMerger mix;
    mix.Setup(1, kRate, YSignalMerger::kMix, kMaxDelay, false);
    EXPECT_EQ(Merge(mix, {0.3f}, {0.5f}, 1.0)[0], 0.8f);
}

TEST(YSignalMerger, RingModulationAndMaximization)
{
    YSignalMerger m;
    m.Setup(1, kRate, YSignalMerger::kRingModulation, kMaxDelay, false);
    EXPECT_EQ(Merge(m, {1.0f, -0.5f}, {1.0f, 0.5f}, 2.0), (std::vector<float>{1.0f, -0.25f}));
    m.Setup(1, kRate, YSignalMerger::kMaximization, kMaxDelay, false);
    EXPECT_EQ(Merge(m, {-0.5f, 0.3f}, {-0.2f, 0.1f}, 2.0), (std::vector<float>{-0.2f, 0.3f}));
}

TEST(YSignalMerger, FrequencyModulationAtDepthZeroIsTheBaseDelay)
{
    for (bool quality : {false, true})
    {
        YSignalMerger m;
        m.Setup(1, kRate, YSignalMerger::kFrequencyModulation, kMaxDelay, quality);
        const auto carrier = Noise(3000, 5);
        const auto out = Merge(m, Noise(3000, 6), carrier, 2.0, 0.0);
        const int delay = quality ? 19 : 2;
        // The sinc kernel is a low-pass a little below Nyquist: compare on a slow signal instead.
        if (!quality)
        {
            for (int t = delay; t < 3000; ++t)
                ASSERT_EQ(out[size_t(t)], carrier[size_t(t - delay)]) << t;
        }
        else
        {
            YSignalMerger slow;
            slow.Setup(1, kRate, YSignalMerger::kFrequencyModulation, kMaxDelay, true);
            const auto sine = Sine(440.0, 3000);
            const auto delayed = Merge(slow, Noise(3000, 6), sine, 2.0, 0.0);
            for (int t = 100; t < 3000; ++t)
                ASSERT_NEAR(delayed[size_t(t)], sine[size_t(t - delay)], 2e-3) << t;
        }
    }
}

TEST(YSignalMerger, FrequencyShiftKeepsOnlyTheSumFrequency)
{
    YSignalMerger m;
    m.Setup(1, kRate, YSignalMerger::kFrequencyShift, kMaxDelay, false);
    const int n = 44100;
    const auto out = Merge(m, Sine(300.0, n), Sine(1000.0, n), 2.0);
    std::ostringstream input;
    input.precision(9);
    for (int t = 4410; t < n; ++t)
        input << out[size_t(t)] << ' ';
    static const char* kScript = R"(
import sys, numpy as np
y = np.array(list(map(float, sys.stdin.read().split())))
w = np.blackman(len(y))
p = np.abs(np.fft.rfft(y * w)) ** 2
f = np.fft.rfftfreq(len(y), 1 / 44100.0)
peak = f[np.argmax(p)]
near = np.abs(f - 1300.0) < 15.0
others = p[~near].max()
print(peak, 10 * np.log10(others / p.max()))
)";
    const PythonResult r = RunPython(kScript, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), 1u);
    std::cout << "frequency shift: peak " << rows[0][0] << " Hz, strongest other line " << rows[0][1] << " dB\n";
    EXPECT_NEAR(rows[0][0], 1300.0, 2.0);
    EXPECT_LT(rows[0][1], -40.0) << "the strongest other line, dB";
}

TEST(YSignalMerger, SyncNeverDelaysBeyondTwiceTheMaximum)
{
    YSignalMerger m;
    m.Setup(1, kRate, YSignalMerger::kSync, kMaxDelay, false);
    const int n = 20000;
    // A rising input that never crosses zero upwards: its cycle start lies ever further back,
    // so the read offset stops at -2D; the carrier crosses zero upwards every 500 samples.
    std::vector<float> input(static_cast<size_t>(n)), carrier(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
    {
        input[size_t(t)] = 1e-3f * float(t);
        carrier[size_t(t)] = (t / 250) % 2 == 0 ? 0.5f : -0.5f;
    }
    const auto out = Merge(m, input, carrier, 2.0);
    const int base = 2, longest = 2 + 2 * kMaxDelay;
    for (int t = 0; t < n; ++t)
    {
        const float earliest = t >= longest ? input[size_t(t - longest)] : 0.0f;
        ASSERT_GE(out[size_t(t)], earliest - 1e-3f) << "delayed by more than 2D at " << t;
        ASSERT_LE(out[size_t(t)], t >= base ? input[size_t(t - base)] + 1e-3f : 0.0f) << t;
    }
    EXPECT_NEAR(out[size_t(n - 1)], input[size_t(n - 1 - longest)], 1e-3f);
}

TEST(YSignalMerger, ConvolutionWindowFollowsTheDepth)
{
    YSignalMerger m;
    m.Setup(1, kRate, YSignalMerger::kConvolution, kMaxDelay, false);
    EXPECT_EQ(m.ConvolutionLength(1.0), 201);
    EXPECT_EQ(m.ConvolutionLength(0.0), 1);
    // Constant inputs: the sum over N positions of 0.5 x 0.25, divided by int(sqrt(N)).
    const int N = m.ConvolutionLength(0.5);
    const auto out = Merge(m, std::vector<float>(400, -0.5f), std::vector<float>(400, 0.25f), 2.0, 0.5);
    EXPECT_NEAR(out[399], 0.125f * float(N) / float(int(std::sqrt(double(N)))), 1e-4f);
    // A negative window feeds the rings and gives silence.
    const auto none = Merge(m, std::vector<float>(10, 1.0f), std::vector<float>(10, 1.0f), 2.0, -1.0);
    for (float v : none)
        EXPECT_EQ(v, 0.0f);
}

TEST(YSignalMerger, NoAllocationWhileDepthAndModeChange)
{
    YSignalMerger m;
    m.Setup(2, kRate, YSignalMerger::kMix, kMaxDelay, true);
    const auto a = Noise(3000, 1), b = Noise(3000, 2);
    std::vector<float> c0 = a, c1 = b;
    const float* in[2] = {a.data(), b.data()};
    float* car[2] = {c0.data(), c1.data()};
    AllocationCounter counter;
    for (int mode = 0; mode <= 7; ++mode)
    {
        m.Setup(2, kRate, mode, kMaxDelay, true);
        for (double depth : {0.0, 0.3, 1.0})
            m.Process(in, car, 3000, 0.7, 1e-5, true, depth, 1e-4, true);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YFloatBuffer, ResizeAndSincRead)
{
    YFloatBuffer b;
    EXPECT_TRUE(b.Resize(5));
    EXPECT_EQ(b.GetCapacity(), 8);
    EXPECT_EQ(b.GetLength(), 5);
    EXPECT_FALSE(b.Resize(5));
    YFloatBuffer one;
    one.Resize(1);
    EXPECT_TRUE(one.Resize(0));
    EXPECT_EQ(one.GetLength(), 1);

    // A single 1.0 read at whole positions gives the kernel itself, near the start or not.
    const double h[] = {0.8314723729548406, 0.1586992324220288, -0.13174368939679199};
    for (int at : {0, 3, 40})
    {
        YFloatBuffer ring;
        ring.Resize(64);
        ring.Zero();
        ring.GetData()[at] = 1.0f;
        for (int d = 0; d < 3; ++d)
        {
            EXPECT_NEAR(ring.ReadSinc(at + d, 0.0), h[d], 1e-6) << at << " " << d;
            EXPECT_NEAR(ring.ReadSinc(at - d, 0.0), h[d], 1e-6) << at << " " << d;
        }
        // Half-way: symmetric about the half sample.
        EXPECT_NEAR(ring.ReadSinc(at, 0.5), ring.ReadSinc(at - 1, 0.5), 1e-7);
    }
}

}  // namespace

namespace {

// Depths above the maximum ask for delays longer than the ring holds: the reads stay at the
// ring's oldest position instead of leaving the kernel table (the sanitizer build checks).
TEST(YInterpolatingDelay, ReadsBeyondTheRingHoldAtItsEnd)
{
    for (bool quality : {false, true})
    {
        YInterpolatingDelay d;
        d.Setup(100, quality);
        for (int i = 0; i < 1000; ++i)
            d.Write(float(i % 7) - 3.0f);
        const float oldest = d.Read(-double(d.GetSize() - d.GetInterpolationLength()));
        EXPECT_EQ(d.Read(-1e6), oldest) << quality;
        EXPECT_EQ(d.Read(std::nan("")), oldest) << quality;
        EXPECT_EQ(d.Read(5.0), d.Read(0.0)) << quality;
    }
}

}  // namespace
}  // namespace signal_merger_test
