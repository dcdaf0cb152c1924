#include "dsp/YDelayBuffer.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace delay_buffer_test
{
namespace
{
std::vector<float> Ramp(int n, float from = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = from + float(i);
    return v;
}

// The input delayed by `delay` whole samples after a silent line.
std::vector<float> Delayed(const std::vector<float>& in, int delay)
{
    std::vector<float> out(in.size(), 0.0f);
    for (size_t i = size_t(delay); i < in.size(); ++i)
        out[i] = in[i - size_t(delay)];
    return out;
}
}  // namespace

TEST(YDelayBuffer, WholeSampleDelayIsExactForEveryBlockSize)
{
    const std::vector<float> in = Ramp(20000);
    for (int delay : {1, 2, 5, 15, 16, 17, 127, 128, 1000, 4096, 5000})
    {
        for (int block : {1, 17, 4096})
        {
            for (bool inPlace : {false, true})
            {
                YDelayBuffer line;
                line.SetLength(delay);
                std::vector<float> out(in.size());
                AllocationCounter counter;
                for (size_t at = 0; at < in.size(); at += size_t(block))
                {
                    const int n = int(std::min(in.size() - at, size_t(block)));
                    if (inPlace)
                    {
                        std::copy(in.begin() + long(at), in.begin() + long(at) + n, out.begin() + long(at));
                        line.ProcessInPlace(out.data() + at, n);
                    }
                    else
                        line.Process(in.data() + at, out.data() + at, n);
                }
                EXPECT_EQ(counter.Count(), 0);
                ASSERT_EQ(out, Delayed(in, delay)) << "delay " << delay << " block " << block << " in place " << inPlace;
            }
        }
    }
}

TEST(YDelayBuffer, CallSizesDoNotChangeTheOutput)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> in(1000);
    for (auto& x : in)
        x = d(rng);
    for (int delay : {3, 40, 300})
    {
        std::vector<std::vector<float>> outs;
        for (int block : {1000, 1, 17, 128})
        {
            YDelayBuffer line;
            line.SetLength(delay);
            std::vector<float> out(in.size());
            for (size_t at = 0; at < in.size(); at += size_t(block))
                line.Process(in.data() + at, out.data() + at, int(std::min(in.size() - at, size_t(block))));
            outs.push_back(out);
        }
        for (size_t k = 1; k < outs.size(); ++k)
            EXPECT_EQ(outs[k], outs[0]) << delay;
    }
}

TEST(YDelayBuffer, ALineOfFiveGivesItsStoredSamplesFirst)
{
    YDelayBuffer line;
    line.SetLength(5);
    const std::vector<float> a = {1, 2, 3}, b = {4, 5, 6};
    std::vector<float> out(3);
    line.Process(a.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0}));
    line.Process(b.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 1}));
}

TEST(YDelayBuffer, ResizingStretchesAndSqueezesTheContent)
{
    YDelayBuffer line;
    line.SetLength(4);
    std::vector<float> ramp = {0, 1, 2, 3}, out(4);
    // Fill with the ramp in two pieces so the ring is rotated before the resize.
    line.Process(ramp.data(), out.data(), 3);
    line.Process(ramp.data() + 3, out.data(), 1);
    EXPECT_TRUE(line.SetLength(7));
    EXPECT_EQ(std::vector<float>(line.GetSamples(), line.GetSamples() + 7),
              (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f, 3}));
    // The stretched content comes out in order, then the new input.
    std::vector<float> zeros(7, 0.0f), got(7);
    line.Process(zeros.data(), got.data(), 7);
    EXPECT_EQ(got, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f, 3}));

    YDelayBuffer shrink;
    shrink.SetLength(7);
    std::vector<float> seven = {0, 1, 2, 3, 4, 5, 6}, o7(7);
    shrink.Process(seven.data(), o7.data(), 7);
    EXPECT_TRUE(shrink.SetLength(4));
    EXPECT_EQ(std::vector<float>(shrink.GetSamples(), shrink.GetSamples() + 4), (std::vector<float>{0, 2, 4, 6}));
    EXPECT_FALSE(shrink.SetLength(4));
}

TEST(YDelayBuffer, LengthZeroBypasses)
{
    YDelayBuffer line;
    line.SetLength(6);
    EXPECT_TRUE(line.SetLength(0));  // a length of 1 becomes active, bypassed
    EXPECT_EQ(line.GetLength(), 1);
    const std::vector<float> in = {1, 2, 3};
    std::vector<float> out(3);
    line.Process(in.data(), out.data(), 3);
    EXPECT_EQ(out, in);
    line.ProcessInPlace(out.data(), 3);
    EXPECT_EQ(out, in);
    EXPECT_FALSE(line.SetLength(-3));
    // A new line is bypassed too.
    YDelayBuffer fresh;
    fresh.Process(in.data(), out.data(), 3);
    EXPECT_EQ(out, in);
}

TEST(YDelayBuffer, ResampleBufferEdges)
{
    std::vector<float> one = {4, 9, 9};
    ResampleBuffer(one.data(), 1, 3);
    EXPECT_EQ(one, (std::vector<float>{4, 4, 4}));
    std::vector<float> same = {1, 2};
    ResampleBuffer(same.data(), 2, 2);
    ResampleBuffer(same.data(), 2, 1);
    EXPECT_EQ(same, (std::vector<float>{1, 2}));
}

TEST(ResizeCurve1024, AnyLengthBecomesTheSameLineOf1024Points)
{
    // A straight line from -1 to 1 stays that line at any length, so every point of the result is
    // known; the sentinel after the table must stay untouched.
    constexpr float kSentinel = 12345.0f;
    struct Case
    {
        int32_t count;
        bool inPlace;
    };
    const Case cases[] = {{2, false},    {3, false},    {512, false}, {1023, false}, {1024, false},
                          {1025, false}, {4096, false}, {2, true},    {700, true},   {1024, true},
                          {3000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + (c.inPlace ? " in place" : " copied"));
        std::vector<float> source(size_t(std::max(c.count, kCurveTablePoints)) + 1, kSentinel);
        for (int32_t i = 0; i < c.count; ++i)
            source[size_t(i)] = -1.0f + 2.0f * float(i) / float(c.count - 1);
        const std::vector<float> original = source;
        std::vector<float> separate(size_t(kCurveTablePoints) + 1, kSentinel);
        float* destination = c.inPlace ? source.data() : separate.data();
        ResizeCurve1024(source.data(), c.count, destination);
        for (int32_t j = 0; j < kCurveTablePoints; ++j)
            ASSERT_NEAR(destination[j], -1.0f + 2.0f * float(j) / float(kCurveTablePoints - 1), 1e-5f) << j;
        EXPECT_EQ(destination[0], -1.0f);
        EXPECT_EQ(destination[kCurveTablePoints - 1], 1.0f);
        if (!c.inPlace)
        {
            EXPECT_EQ(separate[size_t(kCurveTablePoints)], kSentinel);
            // A shorter source is only read.
            if (c.count < kCurveTablePoints)
            {
                EXPECT_EQ(source, original);
            }
        }
    }
}

TEST(ResizeCurve1024, SinglePointFillsTheTableAndNothingIsTouchedForNoPoints)
{
    std::vector<float> source{0.75f};
    std::vector<float> destination(size_t(kCurveTablePoints), 0.0f);
    ResizeCurve1024(source.data(), 1, destination.data());
    EXPECT_EQ(destination, std::vector<float>(size_t(kCurveTablePoints), 0.75f));
    std::vector<float> untouched(size_t(kCurveTablePoints), 2.0f);
    ResizeCurve1024(source.data(), 0, untouched.data());
    EXPECT_EQ(untouched, std::vector<float>(size_t(kCurveTablePoints), 2.0f));
}
}  // namespace delay_buffer_test
