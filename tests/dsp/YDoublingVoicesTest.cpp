#include "dsp/YDoublingVoices.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace doubling_voices_test
{
namespace {

constexpr double kRate = 44100.0;

TEST(YBrisvaneCore, TargetsStayInsideTheDelayRangeAndDetuneSetsTheSweepSpeed)
{
    struct Case
    {
        double range, depth, depthWidth, delay, delayWidth;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.0, 0.5, 0.0}, {1.0, 1.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0},
        {1.0, 1.0, 3.0, 5.0, 2.0}, {0.3, 0.2, -4.0, -1.0, -3.0},
    };
    for (const Case& c : cases)
    {
        YBrisvaneCore core;
        core.range = c.range;
        core.depthSetting = c.depth;
        core.depthWidth = c.depthWidth;
        core.delaySetting = c.delay;
        core.delayWidth = c.delayWidth;
        core.detune = 0.0;
        core.Setup(kRate, 2);
        const double dmax = core.GetMaxDelay();
        EXPECT_EQ(dmax, 8820);
        for (int v = 0; v < 2; ++v)
        {
            const double from = core.GetDelay(v), to = from + core.GetDepth(v);
            EXPECT_GE(from, 0.001 * dmax - 1e-9);
            EXPECT_LE(to, 0.999 * dmax + 1e-9);
            EXPECT_GT(core.GetDepth(v), 0.0);
            EXPECT_NEAR(core.GetSpeed(v) * core.GetDepth(v), 0.001, 1e-15) << "detune 0: a deviation of 0.1 %";
        }
    }
    YBrisvaneCore full;
    full.detune = 1.0;
    full.Setup(kRate, 2);
    EXPECT_NEAR(full.GetSpeed(1) * full.GetDepth(1), 0.02, 1e-15);
}

TEST(YBrisvaneCore, SplitAtOrBelowTwentyHertzIsOff)
{
    const std::pair<double, bool> cases[] = {{0.0, false}, {20.0, false}, {20.00001, false}, {20.1, true},
                                             {800.0, true}};
    for (const auto& [hz, on] : cases)
    {
        YBrisvaneCore core;
        core.splitFrequency = hz;
        core.Setup(kRate, 2);
        EXPECT_EQ(core.IsSplitOn(), on) << hz;
    }
}

struct Doubled
{
    std::vector<float> left, right;
};

Doubled Double(YBrisvaneCore& core, const std::vector<float>& tone, int block = 512)
{
    std::vector<YBrisvaneVoice> voices;
    core.PrepareVoices(voices);
    Doubled d{tone, tone};
    for (size_t at = 0; at < tone.size(); at += size_t(block))
    {
        const int n = int(std::min(tone.size() - at, size_t(block)));
        const float* in[2] = {tone.data() + at, tone.data() + at};
        float* out[2] = {d.left.data() + at, d.right.data() + at};
        core.Process(voices, in, out, n);
    }
    return d;
}

std::vector<float> Tone(double hz, int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
        v[size_t(t)] = 0.5f * float(std::sin(2.0 * M_PI * hz * t / kRate));
    return v;
}

TEST(YBrisvaneCore, LeftVoiceIsSharpAndRightVoiceFlat)
{
    YBrisvaneCore core;
    core.detune = 1.0;  // 2 % deviation while sweeping
    core.Setup(kRate, 2);
    const auto tone = Tone(220.0, int(3 * kRate));
    const Doubled d = Double(core, tone);
    TempFolder folder;
    const std::string leftPath = folder / "left.wav", rightPath = folder / "right.wav";
    ASSERT_TRUE(WriteMonoWav16(leftPath, d.left, int(kRate)));
    ASSERT_TRUE(WriteMonoWav16(rightPath, d.right, int(kRate)));
    const double window = 4096.0 / kRate;
    const auto left = ReadingsBetween(AubioPitchTrack(leftPath), 0.5, 3.0, window);
    const auto right = ReadingsBetween(AubioPitchTrack(rightPath), 0.5, 3.0, window);
    if (left.empty() || right.empty())
        GTEST_SKIP() << "aubiopitch did not run";
    const double l = MedianOf(left), r = MedianOf(right);
    std::cout << "220 Hz doubled: left " << l << " Hz (" << CentsBetween(l, 220.0) << " cents), right " << r << " Hz ("
              << CentsBetween(r, 220.0) << " cents)\n";
    EXPECT_GT(CentsBetween(l, 220.0), 15.0);
    EXPECT_LT(CentsBetween(r, 220.0), -15.0);
}

TEST(YBrisvaneCore, RestartsAddNoStep)
{
    for (bool quality : {false, true})
    {
        YBrisvaneCore core;
        core.detune = 1.0;
        core.depthSetting = 0.0;  // short sweeps: many restarts
        core.range = 0.0;
        core.quality = quality;
        core.Setup(kRate, 2);
        const auto tone = Tone(220.0, int(4 * kRate));
        const Doubled d = Double(core, tone, 300);
        double toneStep = 0.0;
        for (size_t t = 1; t < tone.size(); ++t)
            toneStep = std::max(toneStep, double(std::fabs(tone[t] - tone[t - 1])));
        for (const auto* out : {&d.left, &d.right})
        {
            double step = 0.0;
            // From when the delay holds the tone on.
            for (size_t t = 2000; t < out->size(); ++t)
                step = std::max(step, double(std::fabs((*out)[t] - (*out)[t - 1])));
            // The sharp voice runs 2 % faster than the tone; a click would be many times the step.
            EXPECT_LE(step, toneStep * 1.05) << "quality " << quality;
        }
        // A restart happened: the sweep is much shorter than the run.
        EXPECT_LT(core.GetDepth(0) / 0.02, tone.size() / 4.0);
    }
}

TEST(YBrisvaneCore, SplitPassesTheLowBandDry)
{
    YBrisvaneCore core;
    core.splitFrequency = 2000.0;
    core.Setup(kRate, 2);
    // A 100 Hz tone lies in the dry band: it leaves (almost) undelayed and undoubled.
    const auto tone = Tone(100.0, int(kRate));
    const Doubled d = Double(core, tone);
    double error = 0.0, energy = 0.0;
    for (size_t t = 4410; t < tone.size(); ++t)
    {
        error += std::pow(double(d.left[t]) - tone[t], 2.0);
        energy += double(tone[t]) * tone[t];
    }
    EXPECT_LT(error / energy, 0.05);
}

TEST(YBrisvaneCore, NoAllocationWhileProcessingAndWhenQualityChanges)
{
    YBrisvaneCore core;
    core.splitFrequency = 500.0;
    core.Setup(kRate, 2);
    std::vector<YBrisvaneVoice> voices;
    core.PrepareVoices(voices);
    const auto tone = Tone(220.0, 4096);
    std::vector<float> l = tone, r = tone;
    float* io[2] = {l.data(), r.data()};
    AllocationCounter counter;
    for (int i = 0; i < 6; ++i)
    {
        core.quality = i % 2 == 1;
        core.Process(voices, io, io, 4096);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YBrisvaneCore, SwitchingTheSplitOnAfterSetupAllocatesNothing)
{
    for (int32_t slope = 0; slope < YCrossoverDesign::kSlopeCount; ++slope)
    {
        YBrisvaneCore core;
        core.splitKind = slope;
        core.Setup(kRate, 2);
        ASSERT_FALSE(core.IsSplitOn());
        std::vector<YBrisvaneVoice> voices;
        core.PrepareVoices(voices);
        std::vector<float> l(512, 0.25f), r(512, -0.25f);
        float* io[2] = {l.data(), r.data()};
        AllocationCounter counter;
        core.splitFrequency = 300.0;
        core.UpdateVoices();
        core.Process(voices, io, io, 512);
        EXPECT_TRUE(core.IsSplitOn());
        EXPECT_EQ(counter.Count(), 0) << "slope " << slope;
    }
}

TEST(YBrisvaneCore, QualityChangeClearsTheDelaysAndReleaseIsHarmlessTwice)
{
    YBrisvaneCore core;
    core.Setup(kRate, 2);
    std::vector<YBrisvaneVoice> voices;
    core.PrepareVoices(voices);
    const auto tone = Tone(220.0, 20000);
    std::vector<float> l(20000), r(20000);
    const float* in[2] = {tone.data(), tone.data()};
    float* out[2] = {l.data(), r.data()};
    core.Process(voices, in, out, 20000);
    core.quality = true;
    std::vector<float> zeros(8, 0.0f);
    const float* silent[2] = {zeros.data(), zeros.data()};
    core.Process(voices, silent, out, 8);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(l[size_t(t)], 0.0f) << "the rebuilt voices hold no audio";

    voices[0].Release();
    voices[0].Release();
    EXPECT_EQ(voices[0].delay.GetSize(), 1);
    EXPECT_EQ(voices[0].split.GetBandCount(), 0);
}

}  // namespace
}  // namespace doubling_voices_test
