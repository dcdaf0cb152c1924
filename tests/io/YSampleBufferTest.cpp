// The sample buffer: allocation with guard samples, set-up, views on other memory, copies.
#include "io/YSampleBuffer.h"

#include "support/TestUtil.h"
#include "io/YCustomChunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sample_buffer_test
{
namespace
{
void FillRamp(YSampleBuffer& b)
{
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t f = 0; f < b.GetLength(); ++f) b.GetChannel(c)[f] = float(c * 1000 + f);
}
}  // namespace

TEST(YSampleBuffer, StartsEmptyAt48kFloat)
{
    YSampleBuffer b;
    EXPECT_EQ(b.GetChannelCount(), 0);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetSampleRate(), 48000.0);
    EXPECT_EQ(b.GetBits(), 32);
    EXPECT_TRUE(b.IsFloatFormat());
    EXPECT_FALSE(b.IsExternal());
    EXPECT_EQ(b.m_RefCount.load(), 1);
}

TEST(YSampleBuffer, ChannelsAreAlignedWithZeroGuards)
{
    YSampleBuffer b;
    for (int32_t length : {0, 1, 5, 1000})
    {
        b.Allocate(3, length);
        for (int32_t c = 0; c < 3; ++c)
        {
            const float* x = b.GetChannel(c);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(x - 1) % 32, 0u) << length;
            EXPECT_EQ(x[-1], 0.0f);
            EXPECT_EQ(x[length], 0.0f);
            EXPECT_EQ(x[length + 1], 0.0f);
            EXPECT_EQ(x[length + 2], 0.0f);
        }
    }
}

TEST(YSampleBuffer, AllocateKeepsSamplesOnlyWhenTheShapeIsUnchanged)
{
    YSampleBuffer b;
    b.Allocate(2, 100);
    FillRamp(b);
    float* before = b.GetChannel(1);
    b.Allocate(2, 100);
    EXPECT_EQ(b.GetChannel(1), before);
    EXPECT_EQ(b.GetChannel(1)[99], 1099.0f);

    b.Allocate(2, 101);
    EXPECT_EQ(b.GetLength(), 101);
    EXPECT_EQ(b.GetChannelCount(), 2);

    // Many channels spill the pointer arrays onto the heap.
    b.Allocate(9, 10);
    FillRamp(b);
    EXPECT_EQ(b.GetChannel(8)[9], 8009.0f);
}

TEST(YSampleBuffer, NoChannelsKeepsTheLength)
{
    YSampleBuffer b;
    b.Allocate(0, 64);
    EXPECT_EQ(b.GetChannelCount(), 0);
    EXPECT_EQ(b.GetLength(), 64);
}

TEST(YSampleBuffer, NegativeSizesAreRefused)
{
    YSampleBuffer b;
    EXPECT_EQ(Thrown([&] { b.Allocate(-1, 10); }).GetCode(), 2);
    EXPECT_EQ(Thrown([&] { b.Allocate(1, -10); }).GetCode(), 2);
}

TEST(YSampleBuffer, SetupReallocatesOnAMeaningfulRateChangeAndClears)
{
    YSampleBuffer b;
    b.Setup(1, 44100.0, 10, false);
    FillRamp(b);
    float* before = b.GetChannel(0);
    b.Setup(1, 44100.0 + 1e-11, 10, false);
    EXPECT_EQ(b.GetChannel(0), before);
    EXPECT_EQ(b.GetChannel(0)[9], 9.0f);
    EXPECT_EQ(b.GetSampleRate(), 44100.0);

    b.Setup(1, 44100.0 + 1e-9, 10, false);
    EXPECT_EQ(b.GetSampleRate(), 44100.0 + 1e-9);

    FillRamp(b);
    b.Setup(1, 44100.0 + 1e-9, 10, true);  // nothing reallocated, still cleared
    for (int32_t f = 0; f < 10; ++f) EXPECT_EQ(b.GetChannel(0)[f], 0.0f);
}

TEST(YSampleBuffer, AttachAndFreeLeaveForeignMemoryAlone)
{
    std::vector<float> left(20, 1.0f), right(20, 2.0f);
    float* pointers[2] = {left.data(), right.data()};
    YSampleBuffer b;
    b.Attach(pointers, 2, 15, 5);
    EXPECT_TRUE(b.IsExternal());
    EXPECT_EQ(b.GetLength(), 15);
    EXPECT_EQ(b.GetChannel(0), left.data() + 5);
    EXPECT_EQ(b.GetChannel(1), right.data() + 5);
    b.Free();
    EXPECT_FALSE(b.IsExternal());
    EXPECT_EQ(b.GetChannelCount(), 0);
    EXPECT_EQ(left[0], 1.0f);  // untouched (ASan would report a free of it)
}

TEST(YSampleBuffer, ReferToTakesTheShorterLengthAndTheOffset)
{
    YSampleBuffer source;
    source.Setup(2, 44100.0, 100, false);
    FillRamp(source);
    source.m_Name = YString("take");

    YSampleBuffer view;
    view.SetFormat(16, false);
    view.ReferTo(source, 1000, 10);
    EXPECT_TRUE(view.IsExternal());
    EXPECT_EQ(view.GetLength(), 100);
    EXPECT_EQ(view.GetSampleRate(), 44100.0);
    EXPECT_EQ(view.m_Name, YString("take"));
    EXPECT_EQ(view.GetChannel(1)[0], 1010.0f);
    EXPECT_EQ(view.GetBits(), 16);  // the format stays the view's own
    EXPECT_FALSE(view.IsFloatFormat());

    view.ReferTo(source, 30, 0);
    EXPECT_EQ(view.GetLength(), 30);
    view.Detach();
    EXPECT_EQ(view.GetChannelCount(), 0);
    EXPECT_EQ(source.GetChannel(0)[99], 99.0f);
}

TEST(YSampleBuffer, AssignmentCopiesSamplesAndFormatButNotNameOrChunks)
{
    YSampleBuffer source;
    source.Setup(2, 22050.0, 50, false);
    FillRamp(source);
    source.SetFormat(24, false);
    source.m_PeakScale = 0.5f;
    source.m_Name = YString("original");
    source.SetCustomChunks(std::make_unique<YCustomChunks>());

    std::vector<float> foreign(60, 0.0f);
    float* pointer = foreign.data();
    YSampleBuffer copy;
    copy.Attach(&pointer, 1, 60, 0);
    copy = source;
    EXPECT_FALSE(copy.IsExternal());
    EXPECT_EQ(copy.GetChannelCount(), 2);
    EXPECT_EQ(copy.GetLength(), 50);
    EXPECT_EQ(copy.GetSampleRate(), 22050.0);
    EXPECT_EQ(copy.GetBits(), 24);
    EXPECT_FALSE(copy.IsFloatFormat());
    EXPECT_EQ(copy.m_PeakScale, 0.5f);
    EXPECT_TRUE(copy.m_Name.IsEmpty());
    EXPECT_EQ(copy.GetCustomChunks(), nullptr);
    EXPECT_NE(copy.GetChannel(0), source.GetChannel(0));
    EXPECT_EQ(copy.GetChannel(1)[49], 1049.0f);

    const YSampleBuffer& alias = copy;
    copy = alias;  // self-assignment keeps the samples
    EXPECT_EQ(copy.GetChannel(1)[49], 1049.0f);
}

TEST(YSampleBuffer, TakeChannelsHandsTheBlocksOver)
{
    YSampleBuffer source;
    source.Setup(2, 8000.0, 10, false);
    FillRamp(source);
    float* block = source.GetChannel(1);
    YSampleBuffer target;
    target.TakeChannels(source);
    EXPECT_FALSE(target.IsExternal());
    EXPECT_EQ(target.GetChannel(1), block);
    EXPECT_EQ(source.GetChannelCount(), 0);
    EXPECT_EQ(target.GetSampleRate(), 8000.0);
    // Both destructors run: ASan reports a double or a missing release.
}
}  // namespace sample_buffer_test
