#include "pitch/YSpectralBandSplitter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace spectral_band_splitter_test
{
namespace {

constexpr int kN = 512;

YSpectralSplitterSettings Settings(int bands, std::vector<double> thresholds, int mode = 0)
{
    YSpectralSplitterSettings s;
    s.mode = mode;
    s.channels = 2;
    s.maxChannels = 2;
    s.fftSize = kN;
    s.bandCount = bands;
    s.overlap = 0.75;
    s.thresholds = std::move(thresholds);
    s.sampleRate = 48000.0;
    s.maxBlockSize = 1024;
    return s;
}

std::vector<std::vector<float>> Noise(int n, float amplitude)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<std::vector<float>> v(2, std::vector<float>(size_t(n)));
    for (auto& ch : v)
        for (auto& x : ch)
            x = dist(rng);
    return v;
}

// Every band of every block; result[b][c].
std::vector<std::vector<std::vector<float>>> Split(YSpectralBandSplitter& s, const std::vector<std::vector<float>>& in,
                                                   int block)
{
    const int bands = s.GetSettings().bandCount;
    const int n = int(in[0].size());
    std::vector<std::vector<std::vector<float>>> out(
        size_t(bands), std::vector<std::vector<float>>(2, std::vector<float>(size_t(n))));
    for (int at = 0; at < n; at += block)
    {
        const int m = std::min(block, n - at);
        const float* inputs[2] = {in[0].data() + at, in[1].data() + at};
        for (int b = 0; b < bands; ++b)
        {
            float* outputs[2] = {out[size_t(b)][0].data() + at, out[size_t(b)][1].data() + at};
            s.ProcessBand(b, inputs, outputs, m);
        }
    }
    return out;
}

TEST(YSpectralBandSplitter, OneBandIsTheInputDelayedByTheFrame)
{
    auto settings = Settings(1, {});
    YSpectralBandSplitter s;
    s.Configure(settings);
    const auto in = Noise(8000, 0.5f);
    const auto out = Split(s, in, 333);
    for (int c = 0; c < 2; ++c)
    {
        double worst = 0.0;
        for (size_t t = kN; t < in[0].size(); ++t)
            worst = std::max(worst, double(std::fabs(out[0][size_t(c)][t] - in[size_t(c)][t - kN])));
        EXPECT_LT(worst, 2e-5) << "channel " << c;
    }
}

TEST(YSpectralBandSplitter, BinsAreSharedByTheirLevelAroundTheThreshold)
{
    auto settings = Settings(2, {-30.0});
    settings.slope = 1.0;
    YSpectralBandSplitter s;
    s.Configure(settings);
    // Three bins: exactly at -30 dB, far above (0 dB), far below (-80 dB); measure = |X| / sqrt(N).
    const float root = std::sqrt(float(kN));
    const float at = std::pow(10.0f, -30.0f / 20.0f) * root, above = 1.0f * root, below = 1e-4f * root;
    std::vector<std::vector<float>> in(2, std::vector<float>(kN, 0.0f)), out(4, std::vector<float>(kN, 0.0f));
    for (auto& spectrum : in)
    {
        spectrum[2 * 3] = at;          // bin 3 real
        spectrum[2 * 5 + 1] = above;   // bin 5 imaginary
        spectrum[2 * 9] = -below;      // bin 9
    }
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    s.ProcessSpectra(inputs, outputs, kN);
    for (int c = 0; c < 2; ++c)
    {
        const auto& low = out[size_t(c)];
        const auto& high = out[size_t(2 + c)];
        EXPECT_NEAR(low[6], 0.5f * at, 1e-5f * at) << "half in band 0";
        EXPECT_NEAR(high[6], 0.5f * at, 1e-5f * at) << "half in band 1";
        // Beyond the edges (-30 +- 6 dB) the far band falls by 1 dB per dB: 0 dB lies 36 dB past
        // the lower edge, -80 dB 56 dB past the upper one; the shares are normalised to sum to 1.
        const float farAbove = std::pow(10.0f, -36.0f / 20.0f), farBelow = std::pow(10.0f, -56.0f / 20.0f);
        EXPECT_NEAR(high[11], above / (1.0f + farAbove), 1e-5f * above);
        EXPECT_NEAR(low[11], above * farAbove / (1.0f + farAbove), 1e-5f * above);
        EXPECT_NEAR(low[18], -below / (1.0f + farBelow), 1e-5f * below);
        EXPECT_NEAR(high[18], -below * farBelow / (1.0f + farBelow), 1e-5f * below);
    }
}

TEST(YSpectralBandSplitter, BandsSumToTheOneBandOutput)
{
    const auto in = Noise(12000, 0.3f);
    auto one = Settings(1, {});
    YSpectralBandSplitter reference;
    reference.Configure(one);
    const auto whole = Split(reference, in, 512);
    for (const auto& setup : {std::pair{3, std::vector<double>{-20.0, -13.0}}, std::pair{2, std::vector<double>{-16.0}}})
    {
        auto settings = Settings(setup.first, setup.second);
        settings.slope = 2.0;
        settings.tilt = 0.5;
        settings.smoothing = 3;
        YSpectralBandSplitter s;
        s.Configure(settings);
        const auto bands = Split(s, in, 512);
        for (int c = 0; c < 2; ++c)
        {
            double error = 0.0, energy = 0.0, inBand0 = 0.0, inBand1 = 0.0;
            for (size_t t = 0; t < in[0].size(); ++t)
            {
                double sum = 0.0;
                for (int b = 0; b < setup.first; ++b)
                    sum += bands[size_t(b)][size_t(c)][t];
                const double y = whole[0][size_t(c)][t];
                error += (sum - y) * (sum - y);
                energy += y * y;
                inBand0 += double(bands[0][size_t(c)][t]) * bands[0][size_t(c)][t];
                inBand1 += double(bands[1][size_t(c)][t]) * bands[1][size_t(c)][t];
            }
            EXPECT_LT(std::sqrt(error / energy), 1e-5) << setup.first << " bands, channel " << c;
            EXPECT_GT(inBand0, 1e-3 * energy) << "the split is not trivial";
            EXPECT_GT(inBand1, 1e-3 * energy);
        }
    }
}

TEST(YSpectralBandSplitter, SteadySineSettlesInTheLowestBandInTransientMode)
{
    auto settings = Settings(2, {-20.0}, YSpectralSplitterSettings::kTransient);
    settings.transientTime = 0.02;
    settings.release = 0.05;
    YSpectralBandSplitter s;
    s.Configure(settings);
    const int n = 48000;
    std::vector<std::vector<float>> in(2, std::vector<float>(size_t(n)));
    for (int t = 0; t < n; ++t)
        in[0][size_t(t)] = in[1][size_t(t)] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * t / 48000.0));
    const auto out = Split(s, in, 256);
    // The onset is a transient; after half a second the sine lies in band 0.
    double low = 0.0, high = 0.0, onsetHigh = 0.0;
    for (int t = 0; t < n; ++t)
    {
        const double h = double(out[1][0][size_t(t)]) * out[1][0][size_t(t)];
        if (t >= n / 2)
        {
            low += double(out[0][0][size_t(t)]) * out[0][0][size_t(t)];
            high += h;
        }
        else if (t < kN + 4000)
            onsetHigh += h;
    }
    EXPECT_GT(onsetHigh, 1.0) << "the onset reaches the transient band";
    EXPECT_LT(high, 1e-6 * low);

    // ResetAll clears the trackers: the onset is a transient again.
    s.ResetAll();
    const auto again = Split(s, in, 256);
    double againHigh = 0.0;
    for (int t = 0; t < kN + 4000; ++t)
        againHigh += double(again[1][0][size_t(t)]) * again[1][0][size_t(t)];
    EXPECT_NEAR(againHigh, onsetHigh, 1e-3 * onsetHigh);
}

TEST(YSpectralBandSplitter, BandAskedBeforeBandZeroRepeatsTheLastBlock)
{
    auto settings = Settings(2, {-30.0});
    YSpectralBandSplitter s;
    s.Configure(settings);
    const auto in = Noise(2048, 0.3f);
    const float* inputs[2] = {in[0].data(), in[1].data()};
    std::vector<float> b0(1024), b1(1024), c0(1024), early(1024), unused(1024);
    float* out0[2] = {b0.data(), unused.data()};
    float* out1[2] = {b1.data(), unused.data()};
    s.ProcessBand(0, inputs, out0, 1024);
    s.ProcessBand(1, inputs, out1, 1024);
    float* outEarly[2] = {early.data(), unused.data()};
    const float* next[2] = {in[0].data() + 1024, in[1].data() + 1024};
    s.ProcessBand(1, next, outEarly, 1024);
    EXPECT_EQ(early, b1);
}

TEST(YSpectralBandSplitter, ProcessBandAllocatesNothing)
{
    for (int mode : {0, 1})
    {
        auto settings = Settings(3, {-40.0, -20.0}, mode);
        settings.smoothing = 2;
        settings.tilt = -1.5;
        YSpectralBandSplitter s;
        s.Configure(settings);
        const auto in = Noise(1024, 0.3f);
        const float* inputs[2] = {in[0].data(), in[1].data()};
        std::vector<float> left(1024), right(1024);
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < 3; ++b)
            s.ProcessBand(b, inputs, outputs, 1024);  // the first frame may take the transform's work buffer
        AllocationCounter counter;
        for (int block = 0; block < 4; ++block)
            for (int b = 0; b < 3; ++b)
                s.ProcessBand(b, inputs, outputs, 1024);
        EXPECT_EQ(counter.Count(), 0) << "mode " << mode;
    }
}

}  // namespace
}  // namespace spectral_band_splitter_test
