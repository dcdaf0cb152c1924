#include "dsp/network/YRingDelay.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace YRingDelayTest
{
namespace
{
std::vector<float> Ramp(int n, float from = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = from + float(i);
    return v;
}

// The input delayed by `delay` whole samples after a silent line.
std::vector<float> Delayed(const std::vector<float>& in, int delay)
{
    std::vector<float> out(in.size(), 0.0f);
    for (size_t i = size_t(delay); i < in.size(); ++i) out[i] = in[i - size_t(delay)];
    return out;
}

enum class Way { kOutOfPlace, kInPlace };

// Runs the input through the line in blocks whose sizes cycle through `blocks`.
std::vector<float> RunThrough(YRingDelay& line, const std::vector<float>& in, const std::vector<int>& blocks, Way way)
{
    std::vector<float> out(in.size());
    std::vector<float> work(in);
    size_t at = 0, b = 0;
    while (at < in.size())
    {
        const int n = int(std::min<size_t>(size_t(blocks[b++ % blocks.size()]), in.size() - at));
        if (way == Way::kInPlace)
        {
            line.ProcessInPlace(work.data() + at, n);
            std::copy(work.begin() + long(at), work.begin() + long(at) + n, out.begin() + long(at));
        }
        else
            line.Process(in.data() + at, out.data() + at, n);
        at += size_t(n);
    }
    return out;
}

// The stretched content that linear interpolation of `stored` over n values gives, oldest first.
std::vector<float> Stretched(const std::vector<float>& stored, int n)
{
    std::vector<float> out(static_cast<size_t>(n));
    const int m = int(stored.size());
    for (int i = 0; i < n; ++i)
    {
        const double x = double(i) * (m - 1) / (n - 1);
        const int k = std::min(int(x), m - 2);
        out[size_t(i)] = float(stored[size_t(k)] + (stored[size_t(k + 1)] - stored[size_t(k)]) * (x - k));
    }
    return out;
}
}  // namespace

TEST(YRingDelay, LengthsBelowOneGiveOneSampleAndAnUnchangedLengthChangesNothing)
{
    for (int requested : {0, -5})
    {
        YRingDelay line;
        EXPECT_TRUE(line.SetLength(requested));
        EXPECT_EQ(line.GetLength(), 1);
        const float in[3] = {7, 8, 9};
        float out[3];
        line.Process(in, out, 2);
        EXPECT_FALSE(line.SetLength(1));
        line.Process(in + 2, out + 2, 1);
        EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 7, 8})) << requested;
    }
}

// Every way of feeding the line gives the input delayed by exactly its length: out of place and
// in place, per sample (short lines), in pieces of the line and in the in-place scratch pieces.
TEST(YRingDelay, EveryBlockSplitDelaysByExactlyTheLength)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> in(5000);
    for (float& x : in) x = sample(random);
    const std::vector<std::vector<int>> splits = {{1}, {100}, {7, 300, 1, 128}, {4096}, {16, 15, 17}};
    for (int length : {1, 4, 10, 16, 17, 20, 127, 128, 129, 1000, 4999})
        for (const auto& split : splits)
            for (Way way : {Way::kOutOfPlace, Way::kInPlace})
            {
                YRingDelay line;
                line.SetLength(length);
                EXPECT_EQ(RunThrough(line, in, split, way), Delayed(in, length))
                    << "length " << length << " first block " << split[0] << " in place " << (way == Way::kInPlace);
            }
}

TEST(YRingDelay, GrowingStretchesTheStoredContentOldestFirst)
{
    struct Case
    {
        int fed;                    // samples 1, 2, ... fed to a line of 4 before it grows to 8
        std::vector<float> stored;  // the line's content, oldest first
    };
    for (const Case& c : {Case{4, {1, 2, 3, 4}}, Case{6, {3, 4, 5, 6}}})
    {
        YRingDelay line;
        line.SetLength(4);
        const std::vector<float> fed = Ramp(c.fed);
        std::vector<float> ignored(fed.size());
        line.Process(fed.data(), ignored.data(), int(fed.size()));
        ASSERT_TRUE(line.SetLength(8));
        EXPECT_EQ(line.GetReadIndex(), 0);
        EXPECT_EQ(line.GetWriteIndex(), 0);
        const std::vector<float> silence(8, 0.0f);
        std::vector<float> out(8);
        line.Process(silence.data(), out.data(), 8);
        const std::vector<float> want = Stretched(c.stored, 8);
        for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(out[i], want[i], 1e-6) << "fed " << c.fed << " at " << i;
    }
}

TEST(YRingDelay, OnlyVeryLongLinesGiveMemoryBackWhenTheyShrink)
{
    struct Case
    {
        int from, to, capacityAfter;
    };
    for (const Case& c : {Case{3000000, 1500000, 2097152}, Case{100000, 50000, 131072}})
    {
        YRingDelay line;
        line.SetLength(c.from);
        line.SetLength(c.to);
        EXPECT_EQ(line.GetCapacity(), c.capacityAfter) << c.from << " -> " << c.to;
    }
    YRingDelay line;
    line.SetLength(3000000);
    EXPECT_EQ(line.GetCapacity(), 4194304);
}

// Owners size the line for the longest length their settings reach; later length changes from
// any ring position then run on the audio thread without allocating.
TEST(YRingDelay, LengthChangesWithinTheReservedRoomAllocateNothing)
{
    YRingDelay line;
    line.Reserve(48000);
    line.SetLength(1000);
    std::vector<float> block = Ramp(333);
    AllocationCounter allocations;
    for (int length : {48000, 7, 30000, 1, 48000, 480})
    {
        line.ProcessInPlace(block.data(), int(block.size()));
        line.SetLength(length);
    }
    EXPECT_EQ(allocations.Count(), 0);
}

TEST(YRingDelay, AReleasedLineIsSilentAndComesBackEmpty)
{
    YRingDelay line;
    line.SetLength(4);
    const std::vector<float> in = Ramp(4);
    std::vector<float> out(4);
    line.Process(in.data(), out.data(), 4);
    line.Release();
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetCapacity(), 0);
    line.Process(in.data(), out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
    EXPECT_TRUE(line.SetLength(4));
    line.Process(in.data(), out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
    line.Process(in.data(), out.data(), 4);
    EXPECT_EQ(out, in);
}

// Readers that take what senders wrote earlier: writes advance only the write index, and a read
// from the write index returns the oldest values first.
TEST(YRingDelay, SeparateReadsAndWritesReturnTheOldestValuesFirst)
{
    YRingDelay line;
    line.SetLength(6);
    const std::vector<float> sent = Ramp(4);
    line.Write(sent.data(), 4);
    EXPECT_EQ(line.GetWriteIndex(), 4);
    EXPECT_EQ(line.GetReadIndex(), 0);
    line.SetReadToWrite();
    std::vector<float> out(6);
    line.Read(out.data(), 6);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(line.GetReadIndex(), 4);
    // More than a line at once keeps the last six values.
    const std::vector<float> many = Ramp(9, 10.0f);
    line.Write(many.data(), 9);
    line.SetReadToWrite();
    line.Read(out.data(), 6);
    EXPECT_EQ(out, (std::vector<float>{13, 14, 15, 16, 17, 18}));
}
}  // namespace YRingDelayTest
