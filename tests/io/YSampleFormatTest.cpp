// Interleaved sample bytes to float channels and back, at every width.
#include "io/YSampleBuffer.h"

#include "AudioTestUtil.h"
#include "core/YBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace sample_format_test
{
namespace
{
float ReadOne(const std::string& bytes, int bits, bool isFloat)
{
    YSampleBuffer b;
    b.FromBytes(bytes.data(), int64_t(bytes.size()), bits, 1, isFloat);
    EXPECT_EQ(b.GetLength(), 1);
    return b.GetLength() == 1 ? b.GetChannel(0)[0] : -999.0f;
}

std::string WriteOne(float v, int bits, bool isFloat)
{
    YSampleBuffer b;
    b.Allocate(1, 1);
    b.GetChannel(0)[0] = v;
    const YBuffer out = b.ToBytes(bits, isFloat);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

template <class T>
T As(const std::string& bytes)
{
    T v{};
    std::memcpy(&v, bytes.data(), sizeof(T));
    return v;
}
}  // namespace

TEST(SampleFormat, ReadingScalesByTheLargestPositiveValue)
{
    struct Case
    {
        std::string bytes;
        int bits;
        bool isFloat;
        double want;
        double tolerance;
    };
    const Case cases[] = {
        {ByteBlock().Le(127, 1).s, 8, false, 0.0, 0},
        {ByteBlock().Le(0, 1).s, 8, false, -1.0, 1e-7},
        {ByteBlock().Le(255, 1).s, 8, true, 128.0 / 127.0, 1e-6},
        {ByteBlock().Le(0x8000, 2).s, 16, false, -32768.0 / 32767.0, 1e-6},
        {ByteBlock().Le(16384, 2).s, 16, false, 16384.0 / 32767.0, 1e-7},
        {"\xFF\xFF\x7F", 24, false, 1.0, 0},
        {std::string("\x00\x00\x80", 3), 24, false, -8388608.0 / 8388607.0, 1e-7},
        {ByteBlock().Le(0x80000000u, 4).s, 32, false, -2147483648.0 / 2147483647.0, 1e-7},
        {ByteBlock().Le(0x40000000u, 4).s, 32, false, 0.5, 1e-7},
        {ByteBlock().Le(0x3F000000u, 4).s, 32, true, 0.5, 0},  // IEEE single 0.5
        {ByteBlock().Le(0x406F400000000000ull, 8).s, 64, true, 100.0, 0},  // 250.0 limited to 100
        {ByteBlock().Le(0xC06F400000000000ull, 8).s, 64, true, -100.0, 0},
        {ByteBlock().Le(0x3FD0000000000000ull, 8).s, 64, true, 0.25, 0},
        {ByteBlock().Le(0x4000000000000000ull, 8).s, 64, false, 0.5, 1e-9},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReadOne(c.bytes, c.bits, c.isFloat), c.want, c.tolerance) << c.bits << " bits";
}

TEST(SampleFormat, ReadingSplitsFramesAndDropsAnIncompleteOne)
{
    // Three channels of 16 bits: 2 whole frames and 4 bytes of a third.
    ByteBlock bytes;
    for (int i = 0; i < 8; ++i) bytes.Le(uint32_t(i * 1000), 2);
    YSampleBuffer b;
    b.FromBytes(bytes.s.data(), int64_t(bytes.s.size()), 16, 3, false);
    ASSERT_EQ(b.GetChannelCount(), 3);
    ASSERT_EQ(b.GetLength(), 2);
    EXPECT_NEAR(b.GetChannel(2)[1], 5000.0 / 32767.0, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[1], 3000.0 / 32767.0, 1e-7);

    // Stereo floats (the deinterleaving path) over more than one block.
    std::vector<float> stereo(2 * 1500);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = float(i) * (i % 2 ? -1.0f : 1.0f);
    b.FromBytes(stereo.data(), int64_t(stereo.size() * 4), 32, 2, true);
    ASSERT_EQ(b.GetLength(), 1500);
    EXPECT_EQ(b.GetChannel(0)[1499], 2998.0f);
    EXPECT_EQ(b.GetChannel(1)[1499], -2999.0f);
}

TEST(SampleFormat, WritingScalesSlightlyBelowFullScaleAndLimits)
{
    EXPECT_EQ(uint8_t(WriteOne(1.0f, 8, false)[0]), 252);
    EXPECT_EQ(uint8_t(WriteOne(-1.0f, 8, false)[0]), 2);
    EXPECT_EQ(uint8_t(WriteOne(0.0f, 8, false)[0]), 127);
    EXPECT_EQ(uint8_t(WriteOne(7.0f, 8, false)[0]), 252);
    EXPECT_EQ(As<int16_t>(WriteOne(1.0f, 16, false)), 32765);
    EXPECT_EQ(As<int16_t>(WriteOne(-2.0f, 16, false)), -32765);

    auto read24 = [](const std::string& s) {
        return int32_t(uint32_t(uint8_t(s[0])) << 8 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 24) >> 8;
    };
    EXPECT_EQ(read24(WriteOne(1.5f, 24, false)), 8388605);
    EXPECT_EQ(read24(WriteOne(0.5f, 24, false)), 4194302);
    EXPECT_EQ(read24(WriteOne(-1.0f, 24, false)), -8388605);
    EXPECT_EQ(WriteOne(0.5f, 24, false).size(), 3u);

    EXPECT_EQ(As<int32_t>(WriteOne(0.5f, 32, false)), 1073741824);
    EXPECT_EQ(As<int32_t>(WriteOne(1.0f, 32, false)), 2147483647);
    EXPECT_EQ(As<float>(WriteOne(1.5f, 32, true)), 1.5f);  // floats are not limited
    EXPECT_EQ(As<double>(WriteOne(-3.25f, 64, true)), -3.25);
    EXPECT_EQ(As<int64_t>(WriteOne(1.0f, 64, false)), INT64_MAX);  // saturates one step above
    EXPECT_EQ(As<int64_t>(WriteOne(-1.0f, 64, false)), INT64_MIN);
    EXPECT_EQ(As<int64_t>(WriteOne(0.5f, 64, false)), int64_t(1) << 62);
}

TEST(SampleFormat, TwentyFourBitBlocksCarryThreeUncountedZeroBytes)
{
    YSampleBuffer b;
    b.Allocate(1, 2);
    b.GetChannel(0)[0] = b.GetChannel(0)[1] = -1.0f;
    const YBuffer out = b.ToBytes(24, false);
    ASSERT_EQ(out.GetSize(), 6);
    for (int i = 6; i < 9; ++i) EXPECT_EQ(out.GetData()[i], 0) << i;
}

TEST(SampleFormat, RoundTripsAtEveryWidthWithinOneStep)
{
    YSampleBuffer b;
    b.Allocate(3, 257);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t f = 0; f < 257; ++f) b.GetChannel(c)[f] = float(std::sin(0.05 * f + c)) * 0.9f;
    // Writing scales by a little less than reading divides by (125 against 127 at 8 bits), so
    // the round trip loses that much level on top of one step.
    struct Width
    {
        int bits;
        bool isFloat;
        double step;
        double levelLoss;
    };
    for (const Width w : {Width{8, false, 1.0 / 125, 2.0 / 127}, Width{16, false, 1.0 / 32765, 2.0 / 32767},
                          Width{24, false, 1.0 / 8388605, 2.0 / 8388607}, Width{32, false, 1e-7, 0},
                          Width{32, true, 0, 0}, Width{64, true, 0, 0}, Width{64, false, 1e-7, 0}})
        for (int32_t channels : {1, 2, 3})
        {
            YSampleBuffer part;
            std::vector<float*> pointers = {b.GetChannel(0), b.GetChannel(1), b.GetChannel(2)};
            part.Attach(pointers.data(), channels, 257, 0);
            const YBuffer bytes = part.ToBytes(w.bits, w.isFloat);
            EXPECT_EQ(bytes.GetSize(), int64_t(channels) * 257 * w.bits / 8);
            YSampleBuffer back;
            back.FromBytes(bytes.GetData(), bytes.GetSize(), w.bits, channels, w.isFloat);
            ASSERT_EQ(back.GetLength(), 257);
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t f = 0; f < 257; ++f)
                    ASSERT_NEAR(back.GetChannel(c)[f], b.GetChannel(c)[f], 1.02 * w.step + 0.9 * w.levelLoss)
                        << w.bits << " bits, " << channels << " channels, frame " << f;
        }
}

TEST(SampleFormat, UnsupportedWidthsFailBeforeTouchingTheBuffer)
{
    YSampleBuffer b;
    b.Allocate(1, 4);
    for (int bits : {12, 40, 0, -8})
    {
        const std::string bytes(64, '\0');
        EXPECT_EQ(MessageOf(Thrown([&] { b.FromBytes(bytes.data(), 64, bits, 1, false); })), "Invalid source bitrate.");
        EXPECT_EQ(b.GetLength(), 4);
        EXPECT_EQ(MessageOf(Thrown([&] { (void)b.ToBytes(bits, false); })),
                  "Conversion target is not a supported audio file format.");
    }
}
}  // namespace sample_format_test
