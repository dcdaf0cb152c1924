#include "dsp/YAutoGainControl.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace auto_gain_control_test
{
namespace
{
using V = std::vector<float>;
constexpr double kRate = 48000.0;

// Runs `seconds` of stereo noise through a processor (output = process(input)) with the AGC
// around it, block by block; `each` sees the gain after every block.
void RunAgc(YAutoGainControl& agc, double seconds, int block, const std::function<float(float)>& process,
            const std::function<void(double, double)>& each, float level = 0.3f)
{
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, level);
    const size_t n = static_cast<size_t>(block);
    V inL(n), inR(n), outL(n), outR(n);
    const int blocks = int(seconds * kRate / block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            inL[size_t(i)] = noise(rng);
            inR[size_t(i)] = noise(rng);
            outL[size_t(i)] = process(inL[size_t(i)]);
            outR[size_t(i)] = process(inR[size_t(i)]);
        }
        const float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {outL.data(), outR.data()};
        agc.MeasureInput(ins, block, 2);
        agc.ProcessOutput(outs, block, 2);
        each(double(b + 1) * block / kRate, agc.GetGain());
    }
}
}  // namespace

TEST(YAutoGainControl, KWeightingFollowsTheBroadcastCurve)
{
    // The two-stage weighting of ITU-R BS.1770 at 48 kHz, as published.
    const double s1b[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double s1a[3] = {1.0, -1.69065929318241, 0.73248077421585};
    const double s2b[3] = {1.0, -2.0, 1.0};
    const double s2a[3] = {1.0, -1.99004745483398, 0.99007225036621};
    YAutoGainControl agc;
    agc.Setup(2, kRate);
    const YBiquadDesign* s = agc.GetWeighting();
    for (double f : {20.0, 50.0, 100.0, 1000.0, 3000.0, 10000.0, 20000.0})
    {
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f / kRate), z2 = z1 * z1;
        auto section = [&](const double* b, const double* a) {
            return std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2));
        };
        const double want = section(s1b, s1a) * section(s2b, s2a);
        double got = 1.0;
        for (int k = 0; k < 2; ++k)
        {
            const double b[3] = {s[k].b0, s[k].b1, s[k].b2}, a[3] = {1.0, -s[k].a1n, -s[k].a2n};
            got *= section(b, a);
        }
        EXPECT_NEAR(20 * std::log10(got), 20 * std::log10(want), 0.05) << f;
    }
}

TEST(YAutoGainControl, HalfLevelSettlesToAGainOfTwoAndWarmUpStaysAtMostOne)
{
    YAutoGainControl agc;
    agc.Setup(2, kRate);
    double first = -1.0;
    RunAgc(agc, 4.0, 512, [](float x) { return 0.5f * x; }, [&](double t, double gain) {
        if (first < 0.0)
            first = gain;
        if (t < 2.0 - 512 / kRate)
        {
            ASSERT_LE(gain, 1.0) << t;
        }
    });
    EXPECT_LE(first, 1.0);
    EXPECT_NEAR(agc.GetGain(), 2.0, 0.02);
}

TEST(YAutoGainControl, GainLimitsAndSilence)
{
    struct Case
    {
        float factor;
        double want;
    } cases[] = {{1000.0f, 0.01}, {0.001f, 100.0}, {0.0f, 1.0}};
    for (const auto& c : cases)
    {
        YAutoGainControl agc;
        agc.Setup(2, kRate);
        RunAgc(agc, 3.0, 1024, [&](float x) { return c.factor * x; }, [](double, double) {});
        EXPECT_NEAR(agc.GetGain(), c.want, 1e-9 * c.want) << c.factor;
    }
    // Silence in and out: gain 1.
    YAutoGainControl quiet;
    quiet.Setup(2, kRate);
    RunAgc(quiet, 2.5, 1024, [](float x) { return x; }, [](double, double) {}, 0.0f);
    EXPECT_EQ(quiet.GetGain(), 1.0);
}

TEST(YAutoGainControl, FirstBlockRampsFromSilence)
{
    YAutoGainControl agc;
    agc.Setup(1, kRate);
    V in(256, 0.5f), out(256, 0.5f);
    const float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    agc.MeasureInput(ins, 256, 1);
    agc.ProcessOutput(outs, 256, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_GT(out[255], out[128]);
    EXPECT_GT(out[128], 0.0f);
}

TEST(YAutoGainControl, LatencyDelaysTheInputMeasurement)
{
    // The instance is a pure delay of 300 samples: with the same latency the gain is exactly 1.
    YAutoGainControl agc;
    agc.SetLatency(300);
    agc.Setup(1, kRate);
    YDelayBuffer instance;
    instance.SetLength(300);
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    V in(480), out(480);
    for (int b = 0; b < 400; ++b)
    {
        for (auto& x : in)
            x = noise(rng);
        instance.Process(in.data(), out.data(), 480);
        const float* ins[1] = {in.data()};
        float* outs[1] = {out.data()};
        agc.MeasureInput(ins, 480, 1);
        agc.ProcessOutput(outs, 480, 1);
    }
    EXPECT_NEAR(agc.GetGain(), 1.0, 1e-4);
}

TEST(YAutoGainControl, WithoutInputMatchesAFixedLevel)
{
    YAutoGainControl agc;
    agc.Setup(1, kRate);
    std::mt19937 rng(2);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    V out(1000);
    for (int b = 0; b < 200; ++b)
    {
        for (auto& x : out)
            x = noise(rng);
        float* outs[1] = {out.data()};
        agc.SetFixedInputLevel();
        agc.ProcessOutput(outs, 1000, 1);
    }
    // The K-weighted mean square of the output times gain^2 is 0.05.
    EXPECT_NEAR(agc.GetOutputLevel() * agc.GetGain() * agc.GetGain(), 0.05, 1e-6);
}

TEST(YAutoGainControl, BlocksUpToTheStackSizeDoNotAllocate)
{
    YAutoGainControl agc;
    agc.SetLatency(64);
    agc.Setup(2, kRate);
    V a(1024, 0.1f), b(1024, 0.1f);
    const float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {a.data(), b.data()};
    AllocationCounter counter;
    for (int n : {1024, 1, 333})
    {
        agc.MeasureInput(ins, n, 2);
        agc.ProcessOutput(outs, n, 2);
    }
    EXPECT_EQ(counter.Count(), 0);
    // Longer blocks borrow from the scratch pool and still work.
    V big(5000, 0.1f);
    const float* bigIn[1] = {big.data()};
    float* bigOut[1] = {big.data()};
    agc.MeasureInput(bigIn, 5000, 1);
    agc.ProcessOutput(bigOut, 5000, 1);
}
}  // namespace auto_gain_control_test
