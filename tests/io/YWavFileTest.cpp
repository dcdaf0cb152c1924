// WAV files: sox's files load with their channels, rate and samples; ours are read back by
// sox with the same properties, level and length; custom chunks and the private text travel.
#include "io/YWavFile.h"

#include "AudioTestUtil.h"
#include "support/TempFolder.h"
#include "core/YBuffer.h"
#include "io/YAudioFile.h"
#include "io/YCustomChunks.h"
#include "core/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace wav_file_test
{
namespace
{
void ReadWavBytes(YSampleBuffer& b, std::string bytes)
{
    YMemoryStream stream;
    stream.Attach(bytes.data(), int64_t(bytes.size()));
    b.ReadWav(stream);
}

// A buffer of tones, a different one per channel, at most `level` loud.
void FillTones(YSampleBuffer& b, int32_t channels, double rate, int32_t length, double level)
{
    b.Setup(channels, rate, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t f = 0; f < length; ++f)
            b.GetChannel(c)[f] = float(level * std::sin(2 * M_PI * (300.0 + 110.0 * c) * f / rate) * (c % 2 ? 0.6 : 1.0));
}

uint32_t Le32At(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

struct SoxFormat
{
    const char* options;
    int bits;
    bool isFloat;
};

const SoxFormat kSoxFormats[] = {
    {"-b 8", 8, false},
    {"-b 16", 16, false},
    {"-b 24", 24, false},
    {"-b 32 -e signed-integer", 32, false},
    {"-b 32 -e floating-point", 32, true},
    {"-b 64 -e floating-point", 64, true},
};
}  // namespace

TEST(WavFile, FilesMadeBySoxLoadWithTheirChannelsRateAndSamples)
{
    TempFolder folder;
    for (const SoxFormat& format : kSoxFormats)
        for (int channels : {1, 2, 3})
        {
            const int rate = channels == 2 ? 44100 : 48000;
            const std::string path = folder / "sox.wav";
            SoxSynth(path, rate, channels, format.options, "0.1 sine 440 sine 1000 sine 3000 gain -1");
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
            ASSERT_EQ(got.size(), want.size()) << where;
            // sox divides by 2^(bits - 1), we by 2^(bits - 1) - 1 (8-bit data also centred one
            // step lower): within one step, plus that step's share of the value.
            const double step = format.isFloat ? 0.0 : 1.0 / (std::ldexp(1.0, format.bits - 1) - 1.0);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], want[i], step * (1.0 + std::fabs(want[i])) + 1e-6) << where << " at " << i;
        }
}

TEST(WavFile, WrittenFilesAreReadBySoxWithTheSameShapeAndLevel)
{
    TempFolder folder;
    for (const SoxFormat& format : kSoxFormats)
        for (int channels : {1, 2, 3})
        {
            YSampleBuffer b;
            FillTones(b, channels, 22050.0, 1001, 0.8);
            b.SetFormat(format.bits, format.isFloat);
            const std::string path = folder / "ours.wav";
            SaveWavFile(b, PathOf(path), YString(""));

            const std::string where = std::string(format.options) + ", " + std::to_string(channels) + " channels";
            const SoxInfo info = Soxi(path);
            EXPECT_EQ(info.channels, channels) << where;
            EXPECT_EQ(info.rate, 22050.0) << where;
            EXPECT_EQ(info.bits, format.bits) << where;
            EXPECT_EQ(info.samples, 1001) << where;
            // 8-bit data: sox centres them one step higher and scales by 128 where we write 125.
            const double tolerance = format.bits == 8 ? 0.03 : 1e-3;
            const SoxStat stat = SoxStatOf(path);
            EXPECT_NEAR(stat.peak, Peak(b), tolerance * Peak(b)) << where;
            EXPECT_NEAR(stat.rms, Rms(b), tolerance * Rms(b)) << where;

            YSampleBuffer back;
            LoadWavFile(back, PathOf(path));
            EXPECT_EQ(back.GetLength(), 1001) << where;
            EXPECT_EQ(back.GetChannelCount(), channels) << where;
        }
}

TEST(WavFile, DataChunkHoldsWholeFramesAndOddChunksArePadded)
{
    TempFolder folder;
    struct Case
    {
        int32_t channels, frames, bits;
        uint32_t dataSize;
    };
    for (const Case c : {Case{2, 1, 24, 6}, Case{2, 2, 24, 12}, Case{1, 3, 8, 3}, Case{3, 1, 24, 9}, Case{1, 5, 16, 10}})
    {
        YSampleBuffer b;
        FillTones(b, c.channels, 8000.0, c.frames, 0.5);
        b.SetFormat(c.bits, false);
        const std::string path = folder / "shape.wav";
        SaveWavFile(b, PathOf(path), YString(""));
        const std::string bytes = ReadFileBytes(path);
        const std::string where = std::to_string(c.channels) + "x" + std::to_string(c.frames) + " at " +
                                  std::to_string(c.bits) + " bits";
        EXPECT_EQ(Le32At(bytes, 40), c.dataSize) << where;
        EXPECT_EQ(bytes.size(), 44 + c.dataSize + (c.dataSize & 1)) << where;
        EXPECT_EQ(Le32At(bytes, 4), bytes.size() - 8) << where;
        EXPECT_EQ(Soxi(path).samples, c.frames) << where;
        YSampleBuffer back;
        LoadWavFile(back, PathOf(path));
        EXPECT_EQ(back.GetLength(), c.frames) << where;
    }
}

TEST(WavFile, FormatTagFollowsWidthAndFloatFlag)
{
    TempFolder folder;
    struct Case
    {
        int bits;
        bool isFloat;
        int tag;
    };
    for (const Case c : {Case{32, true, 3}, Case{64, true, 3}, Case{16, true, 1}, Case{24, true, 1}, Case{32, false, 1}})
    {
        YSampleBuffer b;
        FillTones(b, 1, 8000.0, 4, 0.5);
        b.SetFormat(c.bits, c.isFloat);
        const std::string path = folder / "tag.wav";
        SaveWavFile(b, PathOf(path), YString(""));
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(uint8_t(bytes[20]) | uint8_t(bytes[21]) << 8, c.tag) << c.bits;
    }
}

TEST(WavFile, PrivateTextChunkComesBeforeTheDataWithItsPadByte)
{
    TempFolder folder;
    YSampleBuffer b;
    FillTones(b, 1, 8000.0, 10, 0.5);
    b.SetFormat(16, false);
    const std::string path = folder / "text.wav";
    SaveWavFile(b, PathOf(path), YString("ab"));
    std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(36, 4), "YPRO");
    EXPECT_EQ(Le32At(bytes, 40), 3u);
    EXPECT_EQ(bytes.substr(44, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(bytes.substr(48, 4), "data");
    EXPECT_EQ(Le32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Soxi(path).samples, 10);

    // UTF-8 text, even size with the terminator: no pad byte.
    const char16_t umlauts[] = u"\u00fc\u00df";  // 2 characters, 4 UTF-8 bytes, size 5
    SaveWavFile(b, PathOf(path), YString::FromUTF16(umlauts));
    bytes = ReadFileBytes(path);
    EXPECT_EQ(Le32At(bytes, 40), 5u);
    EXPECT_EQ(bytes.substr(44, 6), std::string("\xC3\xBC\xC3\x9F\0\0", 6));
    EXPECT_EQ(bytes.substr(50, 4), "data");
}

TEST(WavFile, CustomChunksAreKeptAndWrittenBack)
{
    TempFolder folder;
    ByteBlock smpl;
    smpl.Text("smpl").Le(60, 4);
    for (uint32_t v : {1u, 2u, 22675u, 60u, 0u, 0u, 0u, 1u, 0u}) smpl.Le(v, 4);
    for (uint32_t v : {7u, 0u, 100u, 900u, 0u, 0u}) smpl.Le(v, 4);
    const std::string junk = ByteBlock().Text("junk").Le(13, 4).Text("thirteen byte").Fill(1).s;
    const std::string inst = ByteBlock().Text("inst").Le(7, 4).Text(std::string("\x3C\x00\x00\x00\x7F\x01\x7F", 7)).Fill(1).s;
    const std::string data = ByteBlock().Le(0x1000, 2).Le(0xF000, 2).Le(0x0100, 2).s;
    const std::string path = folder / "chunks.wav";
    WriteFileBytes(path, MakeWav(1, 1, 44100, 16, data, junk + smpl.s, inst));

    YSampleBuffer b;
    LoadWavFile(b, PathOf(path));
    ASSERT_EQ(b.GetLength(), 3);
    ASSERT_NE(b.GetCustomChunks(), nullptr);
    const YCustomChunks& chunks = *b.GetCustomChunks();
    ASSERT_EQ(chunks.GetCount(), 3);
    const YBuffer& first = chunks.GetRecord(0);
    ASSERT_EQ(first.GetSize(), 8 + 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.GetData()), 4), "junk");
    EXPECT_EQ(Le32At(std::string(reinterpret_cast<const char*>(first.GetData()), 8), 4), 14u);
    EXPECT_TRUE(chunks.m_HasSampler);
    EXPECT_TRUE(chunks.m_HasLoop);
    EXPECT_EQ(Le32At(std::string(reinterpret_cast<const char*>(chunks.m_SamplerHeader), 36), 12), 60u);
    EXPECT_EQ(Le32At(std::string(reinterpret_cast<const char*>(chunks.m_FirstLoop), 24), 12), 900u);
    EXPECT_TRUE(chunks.m_HasInstrument);
    EXPECT_EQ(chunks.m_Instrument[0], 0x3C);
    EXPECT_EQ(chunks.m_Instrument[6], 0x7F);

    // Written back after the data chunk; read again they are the same records, also after an
    // odd-sized data chunk with its pad byte.
    b.SetFormat(8, false);
    const std::string copy = folder / "copy.wav";
    SaveWavFile(b, PathOf(copy), YString(""));
    EXPECT_EQ(Soxi(copy).samples, 3);
    YSampleBuffer again;
    LoadWavFile(again, PathOf(copy));
    ASSERT_NE(again.GetCustomChunks(), nullptr);
    ASSERT_EQ(again.GetCustomChunks()->GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const YBuffer& a = chunks.GetRecord(i);
        const YBuffer& c = again.GetCustomChunks()->GetRecord(i);
        ASSERT_EQ(a.GetSize(), c.GetSize());
        EXPECT_EQ(std::memcmp(a.GetData(), c.GetData(), size_t(a.GetSize())), 0) << i;
    }

    // A copy of the buffer loses them.
    YSampleBuffer assigned;
    assigned = again;
    EXPECT_EQ(assigned.GetCustomChunks(), nullptr);
}

TEST(WavFile, AHugeChunkEndsTheChunkScanButTheSamplesLoad)
{
    TempFolder folder;
    const std::string big = ByteBlock().Text("big ").Le(1048578, 4).Fill(1048578, 'x').s;
    const std::string after = ByteBlock().Text("note").Le(2, 4).Text("hi").s;
    const std::string path = folder / "big.wav";
    WriteFileBytes(path, MakeWav(1, 2, 8000, 16, std::string(8, '\x10'), big, after));
    YSampleBuffer b;
    LoadWavFile(b, PathOf(path));
    EXPECT_EQ(b.GetLength(), 2);
    ASSERT_NE(b.GetCustomChunks(), nullptr);
    EXPECT_EQ(b.GetCustomChunks()->GetCount(), 0);
}

TEST(WavFile, ExtensibleFormatReadsItsSubFormat)
{
    // WAVE_FORMAT_EXTENSIBLE with the float sub-format, then with the PCM sub-format.
    for (const uint16_t sub : {uint16_t(3), uint16_t(1)})
    {
        ByteBlock fmt;
        fmt.Text("fmt ").Le(40, 4).Le(0xFFFE, 2).Le(1, 2).Le(8000, 4).Le(32000, 4).Le(4, 2).Le(32, 2);
        fmt.Le(22, 2).Le(32, 2).Le(4, 4).Le(sub, 2).Text(std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14));
        ASSERT_EQ(fmt.s.size(), 48u);
        const std::string data = ByteBlock().Le(0x3F000000u, 4).s;  // 0.5 as a float, 2^29 + 2^24... as an integer
        ByteBlock body;
        body.Text("WAVE").Text(fmt.s).Text("data").Le(4, 4).Text(data);
        YSampleBuffer b;
        ReadWavBytes(b, ByteBlock().Text("RIFF").Le(body.s.size(), 4).Text(body.s).s);
        ASSERT_EQ(b.GetLength(), 1);
        EXPECT_EQ(b.IsFloatFormat(), sub == 3);
        EXPECT_NEAR(b.GetChannel(0)[0], sub == 3 ? 0.5 : 1056964608.0 / 2147483647.0, 1e-6);
    }
}

TEST(WavFile, WithoutADataChunkTheBufferIsEmpty)
{
    ByteBlock fmt;
    fmt.Text("fmt ").Le(16, 4).Le(1, 2).Le(2, 2).Le(8000, 4).Le(32000, 4).Le(4, 2).Le(16, 2);
    ByteBlock body;
    body.Text("WAVE").Text(fmt.s).Text("LIST").Le(4, 4).Text("INFO");
    YSampleBuffer b;
    b.Allocate(1, 10);
    ReadWavBytes(b, ByteBlock().Text("RIFF").Le(body.s.size(), 4).Text(body.s).s);
    EXPECT_EQ(b.GetChannelCount(), 0);
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(WavFile, DamagedHeadersAreReported)
{
    const std::string sample = ByteBlock().Le(0x1234, 2).s;
    const std::string good = MakeWav(1, 1, 8000, 16, sample);
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const std::string riffWave = ByteBlock().Text("RIFF").Le(100, 4).Text("WAVE").s;
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"RIFF", "No WAVe header found."},
        {ByteBlock().Text("RF64").Le(0xFFFFFFFF, 4).Text("WAVEds64").s, "The stream is not a RIFF standard file."},
        {ByteBlock().Text("RIFF").Le(100, 4).Text("AVI ").s + "LIST", "Note a WAVe file."},
        {riffWave + "fm", "No chunk identifier found."},
        {riffWave + "fmt " + std::string(10, '\0'), "No format chunk found."},
        {riffWave + ByteBlock().Text("fmt ").Le(8, 4).Le(1, 2).Le(1, 2).Le(8000, 4).Le(0, 8).s, "No format chunk found."},
        {patched(20, ByteBlock().Le(2, 2).s), "Invalid WAVe file format tag contents."},
        {good.substr(0, 42), "No data chunk length found."},
        {patched(40, ByteBlock().Le(0, 4).s), "Invalid data chunk length."},
        {patched(40, ByteBlock().Le(0x80000000u, 4).s), "Invalid data chunk length."},
        {riffWave + "LIST" + "\x01", "No unknown chunk length found."},
        {riffWave + ByteBlock().Text("LIST").Le(uint32_t(-3), 4).s, "Invalid unknown chunk length."},
        {patched(40, ByteBlock().Le(0x7FFFFFF0, 4).s), "Could not load WAV samples."},
        {good.substr(0, good.size() - 1), "Could not load WAV samples."},
        {patched(22, ByteBlock().Le(0, 2).s), "Invalid sample format."},
        {patched(34, ByteBlock().Le(4, 2).s), "Invalid sample format."},
    };
    for (const Case& c : cases)
    {
        YSampleBuffer b;
        const YException e = Thrown([&] { ReadWavBytes(b, c.bytes); });
        EXPECT_EQ(MessageOf(e), std::string("Invalid file contents. ") + c.message);
        EXPECT_EQ(e.GetCode(), 256) << c.message;
    }

    YSampleBuffer b;
    EXPECT_EQ(MessageOf(Thrown([&] { ReadWavBytes(b, patched(34, ByteBlock().Le(12, 2).s)); })), "Invalid source bitrate.");
}

TEST(WavFile, ADataChunkShorterThanAFrameGivesNoSamples)
{
    YSampleBuffer b;
    ReadWavBytes(b, MakeWav(1, 2, 8000, 24, std::string(3, '\7')));
    EXPECT_EQ(b.GetChannelCount(), 2);
    EXPECT_EQ(b.GetLength(), 0);
}
}  // namespace wav_file_test
