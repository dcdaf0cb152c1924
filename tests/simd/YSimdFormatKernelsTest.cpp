// Float channels to interleaved 16- and 32-bit PCM: every build against a plain reference.
#include "simd/YSimdFormatKernels.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace simd_format_kernels_test
{
namespace
{
using V = std::vector<float>;

// The stated steps: scale formed in float, clip (upper bound first), float product, truncation
// toward zero, saturation.
template <class Int>
Int Reference(float v, float gain, bool clip)
{
    const float scale = gain * (sizeof(Int) == 2 ? 32765.0f : 2147483648.0f);
    if (clip)
        v = std::max(std::min(v, 1.0f), -1.0f);
    const double t = std::trunc(double(v * scale));
    const double lo = double(std::numeric_limits<Int>::min()), hi = double(std::numeric_limits<Int>::max());
    return Int(std::clamp(t, lo, hi));
}

std::vector<V> Channels(int count, int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-2.5f, 2.5f);
    std::vector<V> out(static_cast<size_t>(count), V(static_cast<size_t>(length)));
    for (auto& c : out)
        for (auto& x : c)
            x = dist(rng);
    // Exact full scale and far beyond the integer range at a few places.
    if (length > 9)
    {
        out[0][0] = 1.0f;
        out[0][1] = -1.0f;
        out[0][5] = 1e10f;
        out[0][9] = -1e10f;
    }
    return out;
}

template <class Int, class Entry>
void CheckAgainstReference(const Entry& entry, const char* kernel)
{
    for (const auto& b : RunnableBuilds(entry))
    {
        for (int channelCount : {1, 2, 3, 4})
        {
            for (int frames : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100})
            {
                for (int start : {0, 10})
                {
                    const auto data = Channels(channelCount, start + frames, unsigned(frames * 7 + channelCount));
                    std::vector<const float*> ptrs;
                    for (const auto& c : data)
                        ptrs.push_back(c.data());
                    for (bool clip : {false, true})
                    {
                        for (float gain : {1.0f, 0.5f, 1.7f})
                        {
                            const size_t total = size_t(frames) * size_t(channelCount);
                            std::vector<Int> out(total + 4, Int(77));
                            b.function(out.data(), ptrs.data(), frames, channelCount, clip, gain, start);
                            for (int f = 0; f < frames; ++f)
                                for (int c = 0; c < channelCount; ++c)
                                {
                                    const Int want = Reference<Int>(data[size_t(c)][size_t(start + f)], gain, clip);
                                    ASSERT_EQ(out[size_t(f * channelCount + c)], want)
                                        << kernel << " " << b.name << " channels " << channelCount << " frames "
                                        << frames << " start " << start << " clip " << clip << " gain " << gain
                                        << " frame " << f << " channel " << c;
                                }
                            for (size_t i = total; i < out.size(); ++i)
                                ASSERT_EQ(out[i], Int(77)) << kernel << " " << b.name << " wrote past the end";
                        }
                    }
                }
            }
        }
    }
}
}  // namespace

TEST(YSimdFormatKernels, Int16MatchesTheReference)
{
    CheckAgainstReference<int16_t>(YSimdKernelTable::VecFloatToInt16Interleaved, "16-bit");
}

TEST(YSimdFormatKernels, Int32MatchesTheReference)
{
    CheckAgainstReference<int32_t>(YSimdKernelTable::VecFloatToInt32Interleaved, "32-bit");
}

TEST(YSimdFormatKernels, FullScaleMapsTo32765And2147483647)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecFloatToInt16Interleaved))
    {
        const V x = {1.0f, -1.0f, 0.5f, 2.0f};
        const float* ch[1] = {x.data()};
        std::vector<int16_t> out(4);
        b.function(out.data(), ch, 4, 1, true, 1.0f, 0);
        EXPECT_EQ(out, (std::vector<int16_t>{32765, -32765, 16382, 32765})) << b.name;

        // Unclipped, 2.0 and -2.0 saturate at every position, vector part and rest alike.
        V big(19);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = i % 2 ? -2.0f : 2.0f;
        const float* bigCh[2] = {big.data(), big.data()};
        for (int channels : {1, 2})
        {
            std::vector<int16_t> sat(big.size() * size_t(channels));
            b.function(sat.data(), bigCh, int32_t(big.size()), channels, false, 1.0f, 0);
            for (size_t f = 0; f < big.size(); ++f)
                for (int c = 0; c < channels; ++c)
                    EXPECT_EQ(sat[f * size_t(channels) + size_t(c)], f % 2 ? -32768 : 32767) << b.name << " " << f;
        }
    }
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecFloatToInt32Interleaved))
    {
        const V x = {1.0f, -1.0f, 0.5f};
        const float* ch[1] = {x.data()};
        std::vector<int32_t> out(3);
        b.function(out.data(), ch, 3, 1, true, 1.0f, 0);
        EXPECT_EQ(out, (std::vector<int32_t>{2147483647, -2147483647 - 1, 1073741824})) << b.name;
    }
}

TEST(YSimdFormatKernels, StartFrameAndChannelOrder)
{
    V c0(20), c1(20), c2(20);
    for (int i = 0; i < 20; ++i)
    {
        c0[size_t(i)] = float(i) / 100.0f;
        c1[size_t(i)] = -float(i) / 100.0f;
        c2[size_t(i)] = 0.5f;
    }
    const float* ch[3] = {c0.data(), c1.data(), c2.data()};
    std::vector<int32_t> out(9);
    YSimdKernelTable::VecFloatToInt32Interleaved(out.data(), ch, 3, 3, false, 1.0f, 10);
    for (int f = 0; f < 3; ++f)
    {
        EXPECT_EQ(out[size_t(3 * f)], int32_t(c0[size_t(10 + f)] * 2147483648.0f));
        EXPECT_EQ(out[size_t(3 * f + 1)], int32_t(c1[size_t(10 + f)] * 2147483648.0f));
        EXPECT_EQ(out[size_t(3 * f + 2)], 1073741824);
    }
    std::vector<int16_t> none(4, 9);
    YSimdKernelTable::VecFloatToInt16Interleaved(none.data(), ch, 4, 0, true, 1.0f, 0);
    YSimdKernelTable::VecFloatToInt16Interleaved(none.data(), ch, -4, 2, true, 1.0f, 0);
    EXPECT_EQ(none, std::vector<int16_t>(4, 9));
}
}  // namespace simd_format_kernels_test
