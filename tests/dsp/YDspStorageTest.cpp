#include "dsp/YDspStorage.h"
#include "dsp/YMovingAverage.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dsp_storage_test
{
TEST(YDspStorage, CapacityRule)
{
    EXPECT_EQ(DspCapacityFor(0, 8), 0);
    EXPECT_EQ(DspCapacityFor(5, 8), 5);
    EXPECT_EQ(DspCapacityFor(8, 8), 8);
    EXPECT_EQ(DspCapacityFor(9, 8), 16);
    EXPECT_EQ(DspCapacityFor(2, 0), 2);
    EXPECT_EQ(DspCapacityFor(3, 0), 4);
    EXPECT_EQ(DspCapacityFor(1025, 0), 2048);
}

TEST(YDspStorage, FloatArrayMovesBetweenInlineAndHeapKeepingValues)
{
    YAlignedFloatArray a;
    a.SetCount(5);
    EXPECT_TRUE(a.IsInline());
    for (int i = 0; i < 5; ++i)
        a[i] = float(i + 1);
    a.SetCount(12);
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(a.capacity, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data) % 32, 0u);
    EXPECT_EQ(a[4], 5.0f);
    EXPECT_EQ(a[11], 0.0f);
    a.SetCount(3);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.capacity, 3);
    EXPECT_EQ((std::vector<float>(a.data, a.data + 3)), (std::vector<float>{1, 2, 3}));
    a.Free();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    a.Free();  // releasing an empty array is harmless

    // Small sizes cost no heap allocation.
    AllocationCounter counter;
    YAlignedFloatArray small;
    small.SetCount(8);
    small.SetCount(2);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YDspStorage, CascadesReleaseTheirPairRecords)
{
    YFilterCascade cascade;
    EXPECT_EQ(cascade.count, 10);
    YKernelState::GetTransitionTable(&cascade.sections[0], &cascade.sections[1], nullptr, nullptr);
    EXPECT_NE(cascade.sections[0].PairTable, nullptr);
    cascade.FreePairTables();
    EXPECT_EQ(cascade.sections[0].PairTable, nullptr);
    YDspBufferSet set;
    set.arrays[5].SetCount(100);
    set.Free();
    set.Free();
    EXPECT_EQ(set.arrays[5].count, 0);
}

TEST(YMovingAverage, LengthAndWindowArithmetic)
{
    YMovingAverage m;
    m.SetLength(3.9);
    EXPECT_EQ(m.GetLength(), 3);
    EXPECT_DOUBLE_EQ(m.factor, 1.0 / 3.0);
    m.SetLength(0.0);
    EXPECT_EQ(m.GetLength(), 1);
    m.SetLength(-5.0);
    EXPECT_EQ(m.GetLength(), 1);

    m.SetLength(4);
    const float in[] = {1, 1, 1, 1, 0};
    float out[5];
    m.Process(in, out, 5);
    EXPECT_EQ((std::vector<float>(out, out + 5)), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.75f}));

    // An unchanged length keeps the running state, another clears it.
    m.SetLength(4.5);
    EXPECT_DOUBLE_EQ(m.GetMean(), 0.75);
    m.SetLength(5);
    EXPECT_DOUBLE_EQ(m.GetMean(), 0.0);
}

TEST(YMovingAverage, PushOfALongBlockKeepsTheLastWindow)
{
    YMovingAverage m;
    m.SetLength(4);
    std::vector<float> in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.Push(in.data(), 10);
    EXPECT_EQ(m.sum, 7.0 + 8 + 9 + 10);
    EXPECT_EQ(m.index, 0);
    EXPECT_EQ((std::vector<float>(m.samples.data, m.samples.data + 4)), (std::vector<float>{7, 8, 9, 10}));
    // Short pushes update incrementally, replacing the oldest.
    m.Push(in.data(), 2);
    EXPECT_EQ(m.sum, 9.0 + 10 + 1 + 2);
    // Means of squares never come out negative.
    const float negative[] = {-1.0f};
    float out;
    YMovingAverage z;
    z.SetLength(1);
    z.Process(negative, &out, 1);
    EXPECT_EQ(out, 0.0f);
}

TEST(YMovingAverage, CubicSegment)
{
    double c[4];
    EXPECT_EQ(FitCubicSegment(c, 0, 0, 1, 1, 1, 1), 0.0);
    EXPECT_NEAR(c[0], 0.0, 1e-15);
    EXPECT_NEAR(c[1], 0.0, 1e-15);
    EXPECT_NEAR(c[2], 1.0, 1e-15);
    EXPECT_NEAR(c[3], 0.0, 1e-15);
    // Through (2, 3) slope -1 and (5, -1) slope 2, in absolute x.
    FitCubicSegment(c, 2, 3, -1, 5, -1, 2);
    auto y = [&](double x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; };
    auto dy = [&](double x) { return (3 * c[0] * x + 2 * c[1]) * x + c[2]; };
    EXPECT_NEAR(y(2), 3, 1e-12);
    EXPECT_NEAR(y(5), -1, 1e-12);
    EXPECT_NEAR(dy(2), -1, 1e-12);
    EXPECT_NEAR(dy(5), 2, 1e-12);
}

TEST(YRingBuffer, LengthAndClearing)
{
    YRingBuffer r;
    r.SetLength(0, false);
    EXPECT_EQ(r.length, 1);
    r.SetLength(5, false);
    EXPECT_EQ(r.length, 5);
    EXPECT_EQ(r.values.GetCapacity(), 8);
    EXPECT_EQ(r.queueCount, 1);
    EXPECT_EQ(r.extreme, YRingBuffer::kEmpty);
    EXPECT_EQ(double(YRingBuffer::kEmpty), -3.3999999521443642e+38);
    r.values[2] = 7.0f;
    r.extreme = 7.0f;
    r.queueCount = 3;
    r.index = 4;
    r.SetLength(5, false);  // same length, no reset: untouched
    EXPECT_EQ(r.values[2], 7.0f);
    EXPECT_EQ(r.queueCount, 3);
    EXPECT_EQ(r.index, 4);
    r.SetLength(5, true);
    EXPECT_EQ(r.values[2], 0.0f);
    EXPECT_EQ(r.queueCount, 1);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.extreme, YRingBuffer::kEmpty);
    r.Free();
    r.Free();
}
}  // namespace dsp_storage_test
