#include "dsp/YWaveshaper.h"
#include "support/AllocationCounter.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace waveshaper_test
{
namespace {

// One sample through a freshly set curve, wet only.
float Shape(YWaveshaper& w, float x, float mix = 1.0f, float even = 0.0f)
{
    YShaperChannelState state;
    w.curve.Even = even;
    float y = 0.0f;
    w.Process(state, &x, &y, 1, mix, 0.0);
    return y;
}

TEST(YWaveshaper, CurvesAtTheirCharacteristicPoints)
{
    struct Case
    {
        int type;
        double knee;
        float x;
        float expected;
        float tolerance;
    };
    const float kneeScale = 1.0f / 0.75f;
    const Case cases[] = {
        {0, 0.0, 0.5f, 0.70710678f, 1e-6f},   // sin(pi / 4)
        {0, 0.0, 1.0f, 1.0f, 0.0f},
        {0, 0.0, -0.5f, -0.70710678f, 1e-6f},
        {3, 0.5, 0.3f, 0.3f * kneeScale, 1e-6f},  // linear below the knee, scaled by 1 / (0.5 + 0.25)
        {3, 0.5, 1.0f, 1.0f, 1e-6f},
        {3, 0.5, 0.8f, kneeScale * (0.5f + 0.5f * (0.6f / (1.0f + 0.36f))), 1e-6f},
        {4, 0.0, 2.0f, 1.0f, 0.0f},             // saturates above full scale
        {9, 0.0, 0.37f, 0.37f, 0.0f},
        {9, 0.0, -2.5f, -2.5f, 0.0f},
        // A knee this close to 1 leaves no curve: a hard clip at the knee.
        {0, 0.9999999999, 0.99999999f, 1.0f, 1e-6f},
        {4, 0.9999999999, 1.0f, 1.0f, 1e-6f},
        {6, 0.9999999999, 0.5f, 0.5f, 1e-6f},
    };
    for (const Case& c : cases)
    {
        YWaveshaper w;
        w.SetCurve(c.type, c.knee, true, false);
        EXPECT_NEAR(Shape(w, c.x), c.expected, c.tolerance) << "type " << c.type << " knee " << c.knee << " x " << c.x;
    }
    // Type 9 ignores Mix and Even.
    YWaveshaper off;
    off.SetCurve(9, 0.0, true, true);
    EXPECT_EQ(Shape(off, 0.6f, 0.3f, 2.0f), 0.6f);
    EXPECT_EQ(YSimdKernelTable::GetShaperKernel(false, false, false, 9), nullptr);
    EXPECT_EQ(YSimdKernelTable::GetShaperKernel(true, false, false, 9), nullptr);
}

TEST(YWaveshaper, FoldersFoldBackAboveFullScale)
{
    for (int type : {7, 8})
    {
        YWaveshaper w;
        w.SetCurve(type, 0.0, true, true);  // folders never anti-alias
        EXPECT_FALSE(w.curve.Antialiased);
        const float half = Shape(w, 0.5f);
        EXPECT_NEAR(Shape(w, 1.5f), half, 1e-6f) << type;
        EXPECT_NEAR(Shape(w, 2.5f), half, 1e-6f) << type;
        EXPECT_NEAR(Shape(w, -1.5f), -half, 1e-6f) << type;
        EXPECT_NEAR(Shape(w, 2.0f), 0.0f, 1e-7f) << type;
    }
}

TEST(YWaveshaper, EvenTermIsAddedOnBothPolarities)
{
    YWaveshaper w;
    w.SetCurve(1, 0.0, true, false);
    const float even = 0.4f;
    const float positive = Shape(w, 0.6f, 1.0f, even);
    const float negative = Shape(w, -0.6f, 1.0f, even);
    const float y = Shape(w, 0.6f);
    const float e = std::min(std::fabs(y - 0.6f), std::fabs(y));
    EXPECT_NEAR(std::fabs(positive) - std::fabs(negative), 2.0f * even * e * e, 1e-6f);
}

TEST(YWaveshaper, AntialiasingFollowsTheOwnersSwitchTypeAndKnee)
{
    struct Case
    {
        int type;
        double knee;
        bool antialias;
        bool expected;
    };
    const Case cases[] = {{0, 0.0, true, true}, {6, 0.0, true, true}, {0, 0.0, false, false},
                          {7, 0.0, true, false}, {4, 0.2, true, false}, {4, 1e-9, true, true}};
    for (const Case& c : cases)
    {
        YWaveshaper w;
        w.SetCurve(c.type, c.knee, true, c.antialias);
        EXPECT_EQ(w.curve.Antialiased, c.expected) << c.type << " " << c.knee << " " << c.antialias;
    }
    // Anti-aliased, normalised: the output still reaches 1 at full scale (held input).
    YWaveshaper w;
    w.SetCurve(4, 0.0, true, true);
    YShaperChannelState state;
    std::vector<float> ones(64, 1.0f), out(64);
    for (int i = 0; i < 64; ++i)
        ones[size_t(i)] = std::min(1.0f, float(i) / 48.0f);
    w.Process(state, ones.data(), out.data(), 64, 1.0, 0.0);
    EXPECT_NEAR(out[63], 1.0f, 1e-3f);
}

// Every plain block routine against the per-sample function of its curve and mode, over counts
// 0 to 9 (groups of four and the single-sample rest), with a guard band after the block.
TEST(YWaveshaper, BlockRoutinesEqualThePerSampleFunction)
{
    const float inputs[] = {0.0f, 0.5f, -0.5f, 0.99999994f, 1.0f, -3.0f, 1.5f, -2.25f, 2.0f, 0.25f, -0.75f};
    constexpr int kInputs = sizeof(inputs) / sizeof(inputs[0]);
    int routines = 0;
    for (int type = 0; type <= 6; ++type)
        for (bool knee : {false, true})
            for (bool fold : {false, true})
            {
                ++routines;
                YWaveshaper w;
                w.SetCurve(type, knee ? 0.3 : 0.0, true, false);
                const YShaperKernel kernel = YSimdKernelTable::GetShaperKernel(false, knee, fold, type);
                const YWaveshaper::SampleFunction sample = YWaveshaper::ChooseSampleFunction(type, false, knee, fold);
                ASSERT_NE(kernel, nullptr);
                for (float mix : {1.0f, 0.6f})
                    for (float even : {0.0f, 1e-8f, 2e-8f, 0.3f})
                        for (int count = 0; count <= 9; ++count)
                            for (int offset = 0; offset < kInputs; offset += 3)
                            {
                                w.curve.Mix = mix;
                                w.curve.Even = even;
                                std::vector<float> in(16), out(16, 777.0f);
                                for (int i = 0; i < count; ++i)
                                    in[size_t(i)] = inputs[(offset + i) % kInputs];
                                YShaperChannelState state;
                                kernel(&w.curve, &state, in.data(), out.data(), count);
                                for (int i = 0; i < count; ++i)
                                    ASSERT_NEAR(out[size_t(i)], sample(w.curve, state, in[size_t(i)]), 1e-6)
                                        << "type " << type << " knee " << knee << " fold " << fold << " mix " << mix
                                        << " even " << even << " count " << count << " x " << in[size_t(i)];
                                for (int i = count; i < 16; ++i)
                                    ASSERT_EQ(out[size_t(i)], 777.0f) << "written past the count";
                                // In place gives the same.
                                std::vector<float> inPlace = in;
                                kernel(&w.curve, &state, inPlace.data(), inPlace.data(), count);
                                for (int i = 0; i < count; ++i)
                                    ASSERT_EQ(inPlace[size_t(i)], out[size_t(i)]);
                            }
            }
    EXPECT_EQ(routines, 28);
}

TEST(YWaveshaper, RampedMixGoesSampleBySampleAndChannelsTakeTheirGain)
{
    YWaveshaper w;
    w.SetCurve(0, 0.0, true, false);
    const std::vector<float> in = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::vector<float> out(5);
    YShaperChannelState state;
    w.curve.Even = 0.0f;
    w.Process(state, in.data(), out.data(), 5, 0.0, 0.25);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[size_t(i)], 0.5f + 0.25f * float(i) * (0.70710678f - 0.5f), 1e-6f) << i;

    // Two channels with gain 2 (x = 0.25 becomes 0.5) through the block routine, and the same
    // with every value ramped from the same start with zero steps.
    std::vector<float> a = {0.25f, 0.25f}, b = {-0.25f, -0.25f}, ra(2), rb(2);
    const float* sources[2] = {a.data(), b.data()};
    float* plain[2] = {a.data(), b.data()};
    float* ramped[2] = {ra.data(), rb.data()};
    YShaperChannelState states[2];
    w.ProcessChannels(states, sources, ramped, 2, 2, true, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0);
    w.ProcessChannels(states, sources, plain, 2, 2, false, 1.0, 0.0, 2.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(a[size_t(i)], 0.70710678f, 1e-6f);
        EXPECT_NEAR(b[size_t(i)], -0.70710678f, 1e-6f);
        EXPECT_NEAR(ra[size_t(i)], a[size_t(i)], 1e-6f);
        EXPECT_NEAR(rb[size_t(i)], b[size_t(i)], 1e-6f);
    }
}

TEST(YWaveshaper, ProcessAllocatesNothing)
{
    std::vector<float> in(512, 0.3f), out(512);
    YShaperChannelState states[2];
    const float* sources[2] = {in.data(), in.data()};
    float* destinations[2] = {out.data(), out.data()};
    YWaveshaper w;
    AllocationCounter counter;
    for (int type = 0; type <= 9; ++type)
        for (bool aa : {false, true})
        {
            w.SetCurve(type, 0.0, true, aa);
            w.Process(states[0], in.data(), out.data(), 512, 0.8, 0.0);
            w.Process(states[0], in.data(), out.data(), 512, 0.8, 1e-4);
            w.ProcessChannels(states, sources, destinations, 512, 2, false, 1.0, 0.0, 1.5, 1e-3, 0.1, 0.0);
        }
    EXPECT_EQ(counter.Count(), 0);
}

// A full-scale 5 kHz sine at 44.1 kHz: the energy that lands between the harmonics (aliases) is
// measured by numpy for every curve with and without anti-aliasing.
TEST(YWaveshaper, AntialiasingLowersTheEnergyOffTheHarmonics)
{
    constexpr int kRate = 44100, kLength = 44100;
    std::ostringstream input;
    for (int type = 0; type <= 6; ++type)
        for (bool aa : {false, true})
        {
            YWaveshaper w;
            w.SetCurve(type, 0.0, true, aa);
            w.curve.Even = 0.0f;
            std::vector<float> x(kLength), y(kLength);
            for (int t = 0; t < kLength; ++t)
                x[size_t(t)] = float(std::sin(2.0 * M_PI * 5000.0 * t / kRate));
            YShaperChannelState state;
            w.Process(state, x.data(), y.data(), kLength, 1.0, 0.0);
            input.precision(9);
            for (float v : y)
                input << v << ' ';
            input << '\n';
        }
    static const char* kScript = R"(
import sys, numpy as np
rows = [np.array(list(map(float, l.split()))) for l in sys.stdin if l.strip()]
for y in rows:
    p = np.abs(np.fft.rfft(y)) ** 2          # 1 Hz bins: every component falls on a bin
    f = np.arange(len(p))
    harmonic = (f % 5000 == 0)
    print(10 * np.log10(p[~harmonic].sum() / p.sum()))
)";
    const PythonResult r = RunPython(kScript, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), 14u);
    for (int type = 0; type <= 6; ++type)
    {
        const double plain = rows[size_t(2 * type)][0], antialiased = rows[size_t(2 * type + 1)][0];
        std::cout << "type " << type << ": off-harmonic energy " << plain << " dB plain, " << antialiased
                  << " dB anti-aliased\n";
        EXPECT_LT(antialiased, plain - 1.0) << "type " << type;
    }
}

}  // namespace
}  // namespace waveshaper_test
