// AIFF, AIFC and YAF1 readers.
#include "io/YSampleBuffer.h"

#include "AudioTestUtil.h"
#include "support/TempFolder.h"
#include "io/YAudioFile.h"
#include "core/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace aiff_yaf_file_test
{
namespace
{
void ReadAiffBytes(YSampleBuffer& b, std::string bytes)
{
    YMemoryStream stream;
    stream.Attach(bytes.data(), int64_t(bytes.size()));
    b.ReadAiff(stream);
}

void ReadYafBytes(YSampleBuffer& b, std::string bytes)
{
    YMemoryStream stream;
    stream.Attach(bytes.data(), int64_t(bytes.size()));
    b.ReadYaf(stream);
}

// A FORM file of the given type with a COMM chunk (AIFC: with a compression type and an empty
// name), the chunks in `between`, then the SSND chunk holding `data`.
std::string MakeAiff(bool aifc, int channels, int bits, double rate, const std::string& compression,
                     const std::string& data, const std::string& between = {})
{
    ByteBlock comm;
    comm.Be(uint32_t(channels), 2).Be(data.size() / std::max(1, channels * bits / 8), 4).Be(uint32_t(bits), 2);
    comm.Text(Extended(rate));
    if (aifc) comm.Text(compression).Fill(2);  // an empty name and its pad byte
    ByteBlock body;
    body.Text(aifc ? "AIFC" : "AIFF").Text("COMM").Be(comm.s.size(), 4).Text(comm.s).Text(between);
    body.Text("SSND").Be(data.size() + 8, 4).Be(0, 4).Be(0, 4).Text(data);
    if (data.size() & 1) body.Fill(1);
    return ByteBlock().Text("FORM").Be(body.s.size(), 4).Text(body.s).s;
}

std::string Yaf(int rate, int channels, int frames, float peak, const std::vector<int32_t>& samples)
{
    ByteBlock b;
    b.Text("YAF1").Fill(32).Le(uint32_t(rate), 4).Le(uint32_t(channels), 4).Le(uint32_t(frames), 4);
    uint32_t peakBits;
    std::memcpy(&peakBits, &peak, 4);
    b.Le(peakBits, 4).Fill(8);
    for (int32_t s : samples) b.Le(uint32_t(s), 4);
    return b.s;
}
}  // namespace

TEST(AiffFile, FilesMadeBySoxLoadWithTheirChannelsRateAndSamples)
{
    TempFolder folder;
    struct Format
    {
        const char* options;
        const char* name;
        int bits;
        bool isFloat;
    };
    const Format formats[] = {
        {"-b 8", "take.aiff", 8, false},
        {"-b 16", "take.aif", 16, false},
        {"-b 24", "take.AIFF", 24, false},
        {"-b 32 -e signed-integer", "take.aiff", 32, false},
        {"-b 16 -t aifc", "take.aifc", 16, false},
        {"-b 32 -e floating-point -t aifc", "take.aifc", 32, true},
        {"-b 64 -e floating-point -t aifc", "take.aifc", 64, true},
    };
    for (const Format& format : formats)
        for (int channels : {1, 2})
        {
            const std::string path = folder / format.name;
            SoxSynth(path, channels == 1 ? 44100 : 32000, channels, format.options, "0.1 sine 440 sine 1200 gain -1");
            const SoxInfo info = Soxi(path);
            const std::vector<float> want = SoxDecode(path);
            YSampleBuffer b;
            LoadAudioFile(b, PathOf(path));
            const std::string where = std::string(format.options) + ", " + std::to_string(channels) + " channels";
            ASSERT_EQ(b.GetChannelCount(), info.channels) << where;
            EXPECT_EQ(b.GetSampleRate(), info.rate) << where;
            ASSERT_EQ(b.GetLength(), info.samples) << where;
            EXPECT_EQ(b.GetBits(), format.bits) << where;
            EXPECT_EQ(b.IsFloatFormat(), format.isFloat) << where;
            const std::vector<float> got = Interleaved(b);
            ASSERT_EQ(got.size(), want.size());
            const double step = format.isFloat ? 0.0 : 1.0 / (std::ldexp(1.0, format.bits - 1) - 1.0);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], want[i], step * (1.0 + std::fabs(want[i])) + 1e-6) << where << " at " << i;
        }
}

TEST(AiffFile, SowtDataAreLittleEndianAndOtherDataBigEndian)
{
    const std::string little = ByteBlock().Le(0x4000, 2).Le(0xC000, 2).s;
    const std::string big = ByteBlock().Be(0x4000, 2).Be(0xC000, 2).s;
    for (const auto& [compression, data] : {std::pair{"sowt", little}, std::pair{"NONE", big}, std::pair{"twos", big}})
    {
        YSampleBuffer b;
        ReadAiffBytes(b, MakeAiff(true, 1, 16, 8000, compression, data));
        ASSERT_EQ(b.GetLength(), 2) << compression;
        EXPECT_NEAR(b.GetChannel(0)[0], 16384.0 / 32767.0, 1e-7) << compression;
        EXPECT_NEAR(b.GetChannel(0)[1], -16384.0 / 32767.0, 1e-7) << compression;
    }
    // Signed 8-bit samples, floats of both widths.
    YSampleBuffer b;
    ReadAiffBytes(b, MakeAiff(false, 1, 8, 8000, "", std::string("\x7F\x80\x00", 3)));
    ASSERT_EQ(b.GetLength(), 3);
    EXPECT_NEAR(b.GetChannel(0)[0], 1.0, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[1], -128.0 / 127.0, 1e-6);
    EXPECT_EQ(b.GetChannel(0)[2], 0.0f);
    ReadAiffBytes(b, MakeAiff(true, 1, 32, 8000, "fl32", ByteBlock().Be(0xBF400000u, 4).s));
    EXPECT_EQ(b.GetChannel(0)[0], -0.75f);
    ReadAiffBytes(b, MakeAiff(true, 1, 64, 8000, "FL64", ByteBlock().Be(0x3FE8000000000000ull, 8).s));
    EXPECT_EQ(b.GetChannel(0)[0], 0.75f);
}

TEST(AiffFile, LengthComesFromTheSoundDataAndRateFromTheExtendedValue)
{
    YSampleBuffer b;
    ReadAiffBytes(b, MakeAiff(false, 2, 16, 44100, "", std::string(400, '\x01')));
    EXPECT_EQ(b.GetLength(), 100);  // SSND size 408, offset 0
    EXPECT_EQ(b.GetSampleRate(), 44100.0);
    EXPECT_EQ(Extended(44100).substr(0, 4), "\x40\x0E\xAC\x44");

    // An odd-sized chunk between COMM and SSND is skipped with its pad byte; the rate rounds.
    const std::string name = ByteBlock().Text("NAME").Be(5, 4).Text("tone!").Fill(1).s;
    ReadAiffBytes(b, MakeAiff(false, 1, 16, 22050.4, "", std::string(6, '\x02'), name));
    EXPECT_EQ(b.GetLength(), 3);
    EXPECT_EQ(b.GetSampleRate(), 22050.0);
}

TEST(AiffFile, DamagedFilesAreReported)
{
    const std::string good = MakeAiff(false, 1, 16, 8000, "", std::string(4, '\x01'));
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // FORM(12) COMM(8 + 18) SSND(8 + 8 + data)
    struct Case
    {
        std::string bytes;
        std::string message;
        int code;
    };
    const Case cases[] = {
        {"FOR", "Could not read the required data from stream.", 256},
        {patched(0, "RIFF"), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {patched(8, "WAVE"), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {good.substr(0, 38), "Could not read the required data from stream.", 256},
        {patched(16, ByteBlock().Be(10, 4).s), "Invalid file contents. Invalid COMM chunk.", 256},
        {patched(28, std::string(10, '\0')), "Invalid file contents. Invalid sample rate.", 256},
        {patched(28, ByteBlock().Be(0x7FFF, 2).s), "Invalid file contents. Invalid sample rate.", 256},
        {patched(20, ByteBlock().Be(0, 2).s), "Invalid file contents. Invalid sample format.", 256},
        {patched(26, ByteBlock().Be(12, 2).s), "Invalid file contents. Invalid sample format.", 256},
        {patched(42, ByteBlock().Be(0x7FFFFFF0, 4).s), "Invalid file contents. Could not load AIFF samples.", 256},
        {patched(46, ByteBlock().Be(100, 4).s), "Invalid file contents. Could not load AIFF samples.", 256},
        {MakeAiff(true, 1, 16, 8000, "ulaw", "ab"), "Invalid file contents. Unsupported AIFC compression type.", 256},
        {good.substr(0, 40), "Could not read the required data from stream.", 256},
    };
    for (const Case& c : cases)
    {
        YSampleBuffer b;
        const YException e = Thrown([&] { ReadAiffBytes(b, c.bytes); });
        EXPECT_EQ(MessageOf(e), c.message);
        EXPECT_EQ(e.GetCode(), c.code) << c.message;
    }
    // Without a COMM chunk before the sound data.
    YSampleBuffer b;
    const std::string ssnd = ByteBlock().Text("FORM").Be(20, 4).Text("AIFF").Text("SSND").Be(8, 4).Fill(8).s;
    EXPECT_EQ(MessageOf(Thrown([&] { ReadAiffBytes(b, ssnd); })), "Invalid file contents. Invalid sample format.");
}

TEST(YafFile, SamplesAreScaledByThePeak)
{
    YSampleBuffer b;
    ReadYafBytes(b, Yaf(44100, 2, 2, 0.5f, {2147483647, INT32_MIN, 0, 1073741824}));
    ASSERT_EQ(b.GetChannelCount(), 2);
    ASSERT_EQ(b.GetLength(), 2);
    EXPECT_EQ(b.GetSampleRate(), 44100.0);
    EXPECT_EQ(b.m_PeakScale, 0.5f);
    EXPECT_EQ(b.GetBits(), 32);
    EXPECT_EQ(b.GetChannel(0)[0], 0.5f);
    EXPECT_EQ(b.GetChannel(0)[1], float(-2147483648.0 * 0.5 / 2147483647.0));
    EXPECT_EQ(b.GetChannel(1)[0], 0.0f);  // planar: channel 1 follows channel 0
    EXPECT_NEAR(b.GetChannel(1)[1], 0.25, 1e-7);
}

TEST(YafFile, DamagedFilesAreReported)
{
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {Yaf(44100, 1, 1, 1.0f, {}).substr(0, 59), "No YAF header found."},
        {"YAF2" + Yaf(44100, 1, 1, 1.0f, {5}).substr(4), "Invalid YAF header."},
        {Yaf(44100, 1, 0, 1.0f, {}), "Invalid YAF header."},
        {Yaf(44100, 0, 1, 1.0f, {5}), "Invalid YAF header."},
        {Yaf(0, 1, 1, 1.0f, {5}), "Invalid YAF header."},
        {Yaf(44100, -2, 1, 1.0f, {5}), "Invalid YAF header."},
        {Yaf(44100, 1, 1, 1.0f, {}), "Could not load samples."},
        {Yaf(44100, 2, 3, 1.0f, {1, 2, 3, 4, 5}), "Could not load samples."},
        {Yaf(44100, 8, 0x7FFFFFFF, 1.0f, {1, 2}), "Could not load samples."},
    };
    for (const Case& c : cases)
    {
        YSampleBuffer b;
        const YException e = Thrown([&] { ReadYafBytes(b, c.bytes); });
        EXPECT_EQ(MessageOf(e), std::string("Invalid file contents. ") + c.message);
        EXPECT_EQ(e.GetCode(), 256);
    }
}
}  // namespace aiff_yaf_file_test
