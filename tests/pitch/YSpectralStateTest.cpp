#include "pitch/YSpectralState.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace spectral_state_test
{
namespace {

// Copies input spectrum (0, c) to every output spectrum (i, c) scaled by i + 1, and counts frames.
class CopyingState : public YSpectralState
{
public:
    int frames = 0;
    void ProcessSpectra(float* const* in, float* const* out, int n) override
    {
        ++frames;
        for (int i = 0; i < GetOutputCount(); ++i)
            for (int c = 0; c < GetChannelCount(); ++c)
            {
                const float* src = in[c];
                float* dst = out[i * GetChannelStride() + c];
                for (int k = 0; k < n; ++k)
                    dst[k] = src[k] * float(i + 1);
            }
    }
};

std::vector<std::vector<float>> Noise(int channels, int n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<std::vector<float>> v(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(n)));
    for (auto& ch : v)
        for (auto& x : ch)
            x = dist(rng);
    return v;
}

// Runs the whole input through in blocks; returns outputs (i stride + c) as flat vectors.
std::vector<std::vector<float>> RunBlocks(CopyingState& s, const std::vector<std::vector<float>>& input, int block)
{
    const int stride = s.GetChannelStride();
    const int n = int(input[0].size());
    std::vector<std::vector<float>> out(size_t(s.GetOutputCount() * stride), std::vector<float>(size_t(n), 7.0f));
    std::vector<const float*> in(size_t(stride), nullptr);
    std::vector<float*> o(out.size(), nullptr);
    for (int at = 0; at < n; at += block)
    {
        const int m = std::min(block, n - at);
        for (int c = 0; c < s.GetChannelCount(); ++c)
            in[size_t(c)] = input[size_t(c)].data() + at;
        for (int i = 0; i < s.GetOutputCount(); ++i)
            for (int c = 0; c < s.GetChannelCount(); ++c)
                o[size_t(i * stride + c)] = out[size_t(i * stride + c)].data() + at;
        s.Process(in.data(), o.data(), m);
    }
    return out;
}

constexpr int kN = 256;

TEST(YSpectralState, CopyingHookDelaysEveryChannelAndOutputByOneFrame)
{
    const auto input = Noise(3, 6000);
    CopyingState s;
    s.SetLayout(3, 4, 1, 2);
    s.UpdateOverlap(kN, 0.875);
    const auto out = RunBlocks(s, input, 512);
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 3; ++c)
        {
            SCOPED_TRACE(testing::Message() << "output " << i << " channel " << c);
            const auto& y = out[size_t(i * 4 + c)];
            for (int t = 0; t < kN; ++t)
                ASSERT_NEAR(y[size_t(t)], 0.0f, 1e-6f);
            double worst = 0.0;
            for (size_t t = kN; t < y.size(); ++t)
                worst = std::max(worst, double(std::fabs(y[t] - float(i + 1) * input[size_t(c)][t - kN])));
            EXPECT_LT(worst, 5e-5);
        }
    // Stride 4 with three channels leaves the fourth slot of every row empty.
    EXPECT_EQ(out[3][100], 7.0f);
    EXPECT_EQ(out[7][100], 7.0f);
}

TEST(YSpectralState, UnusedStrideEntriesStayNullAndStorageHoldsOnlyTheChannels)
{
    CopyingState s;
    s.SetLayout(3, 4, 1, 2);
    s.UpdateOverlap(kN, 0.875);
    float* const* in = s.GetInputSpectrumTable();
    float* const* out = s.GetOutputSpectrumTable();
    EXPECT_EQ(in[3], nullptr);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(out[7], nullptr);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NE(in[c], nullptr);
        EXPECT_EQ(out[4 + c] - out[c], 3 * kN) << "outputs follow each other by index, then channel";
    }
    EXPECT_EQ(s.GetInputStorageCount(), 3 * kN);
    EXPECT_EQ(s.GetOutputStorageCount(), 2 * 3 * 2 * kN);

    // One input and one output: the stride is the channel count.
    CopyingState single;
    single.SetLayout(3, 4, 1, 1);
    EXPECT_EQ(single.GetChannelStride(), 3);
}

TEST(YSpectralState, NullOutputTableKeepsTheCallersBuffersAndStillAdvances)
{
    const auto input = Noise(2, 4096);
    CopyingState s;
    s.SetLayout(2, 2, 1, 1);
    s.UpdateOverlap(kN, 0.75);
    const float* in[2] = {input[0].data(), input[1].data()};
    s.Process(in, nullptr, 4096);
    // Hop 64: the input block starts with o = 192 zeros, so a frame every 64 samples.
    EXPECT_EQ(s.frames, 4096 / 64);
}

TEST(YSpectralState, BlockSizesDoNotChangeTheOutput)
{
    const auto input = Noise(2, 9000);
    std::vector<std::vector<float>> reference;
    for (int block : {4096, 1, 17})
    {
        CopyingState s;
        s.SetLayout(2, 2, 1, 2);
        s.UpdateOverlap(kN, 0.875);
        const auto out = RunBlocks(s, input, block);
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ(out, reference) << "block " << block;
    }
}

TEST(YSpectralState, ProcessAllocatesNothing)
{
    const auto input = Noise(2, 2048);
    CopyingState s;
    s.SetLayout(2, 2, 1, 2);
    s.UpdateOverlap(kN, 0.875);
    RunBlocks(s, input, 512);  // the first frame may take the transform's work buffer
    std::vector<std::vector<float>> out(4, std::vector<float>(2048));
    const float* in[2] = {input[0].data(), input[1].data()};
    float* o[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    AllocationCounter counter;
    s.Process(in, o, 2048);
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace spectral_state_test
