// FLAC reading and writing against sox and flac, and MP3 decoding of files made by lame.
#include "io/YSampleBuffer.h"

#include "AudioTestUtil.h"
#include "support/TempFolder.h"
#include "io/YAudioFile.h"
#include "io/YFileStream.h"
#include "core/YMemoryStream.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace flac_mp3_file_test
{
namespace
{
// A FLAC file of one channel written by libFLAC at any width, from integer samples.
void WriteFlacWidth(const std::string& path, uint32_t bits, uint32_t rate, const std::vector<int32_t>& samples)
{
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    ASSERT_NE(e, nullptr);
    FLAC__stream_encoder_set_channels(e, 1);
    FLAC__stream_encoder_set_bits_per_sample(e, bits);
    FLAC__stream_encoder_set_sample_rate(e, rate);
    ASSERT_EQ(FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr), FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(e, samples.data(), uint32_t(samples.size())));
    ASSERT_TRUE(FLAC__stream_encoder_finish(e));
    FLAC__stream_encoder_delete(e);
}

std::vector<int32_t> SineInts(int bits, int n)
{
    std::vector<int32_t> out(static_cast<size_t>(n));
    const double full = std::ldexp(1.0, bits - 1) - 1;
    for (int i = 0; i < n; ++i) out[size_t(i)] = int32_t(std::lround(0.7 * full * std::sin(0.03 * i)));
    return out;
}

void FillTones(YSampleBuffer& b, int32_t channels, double rate, int32_t length, double level)
{
    b.Setup(channels, rate, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t f = 0; f < length; ++f)
            b.GetChannel(c)[f] = float(level * std::sin(2 * M_PI * (250.0 + 130.0 * c) * f / rate));
}

void SaveFlac(const YSampleBuffer& b, const std::string& path)
{
    YFileStream file(PathOf(path), YFileStream::kWrite | YFileStream::kCreate);
    b.WriteFlac(file);
    file.Close();
}

// The MPEG-1 Layer III frames of a file without tags, walked by their headers.
int CountMp3Frames(const std::string& bytes)
{
    static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    int frames = 0;
    size_t at = 0;
    while (at + 4 <= bytes.size())
    {
        const uint8_t* h = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) break;  // MPEG-1, Layer III
        const int bitrate = kBitrates[h[2] >> 4], rate = kRates[(h[2] >> 2) & 3];
        if (bitrate == 0 || rate == 0) break;
        at += size_t(144 * bitrate * 1000 / rate + ((h[2] >> 1) & 1));
        ++frames;
    }
    return at == bytes.size() ? frames : -1;
}
}  // namespace

TEST(FlacFile, FilesMadeBySoxLoadWithTheirChannelsRateAndSamples)
{
    TempFolder folder;
    for (int bits : {8, 16, 24})
        for (int channels : {1, 2, 6})
        {
            const std::string path = folder / "sox.flac";
            SoxSynth(path, channels == 2 ? 96000 : 44100, channels, "-b " + std::to_string(bits),
                     "0.2 sine 440 sine 1000 sine 5000 gain -0.5");
            const SoxInfo info = Soxi(path);
            const std::vector<float> want = SoxDecode(path);
            YSampleBuffer b;
            LoadAudioFile(b, PathOf(path));
            const std::string where = std::to_string(bits) + " bits, " + std::to_string(channels) + " channels";
            ASSERT_EQ(b.GetChannelCount(), info.channels) << where;
            EXPECT_EQ(b.GetSampleRate(), info.rate) << where;
            ASSERT_EQ(b.GetLength(), info.samples) << where;
            EXPECT_EQ(b.GetBits(), bits) << where;
            const std::vector<float> got = Interleaved(b);
            ASSERT_EQ(got.size(), want.size());
            const double step = std::ldexp(1.0, 1 - bits);
            for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], step) << where << " at " << i;
        }
}

TEST(FlacFile, EveryWidthReadsAtTheSameLevel)
{
    TempFolder folder;
    const std::vector<int32_t> wide = SineInts(24, 3000);
    YSampleBuffer reference;
    const std::string path24 = folder / "w24.flac";
    WriteFlacWidth(path24, 24, 44100, wide);
    LoadFlacFile(reference, PathOf(path24));
    ASSERT_EQ(reference.GetLength(), 3000);
    for (uint32_t bits : {12u, 20u})
    {
        std::vector<int32_t> narrow(wide.size());
        for (size_t i = 0; i < wide.size(); ++i) narrow[i] = wide[i] >> (24 - bits);
        const std::string path = folder / "narrow.flac";
        WriteFlacWidth(path, bits, 44100, narrow);
        Shell("flac -s -t " + Quoted(path));
        YSampleBuffer b;
        LoadFlacFile(b, PathOf(path));
        ASSERT_EQ(b.GetLength(), 3000) << bits;
        EXPECT_EQ(b.GetBits(), int32_t(bits));
        EXPECT_NEAR(Peak(b), Peak(reference), std::ldexp(1.0, 1 - int(bits))) << bits;
        for (int32_t i = 0; i < 3000; ++i)
            ASSERT_NEAR(b.GetChannel(0)[i], reference.GetChannel(0)[i], std::ldexp(1.0, 1 - int(bits))) << bits;
    }
}

TEST(FlacFile, SampleRatesBelow11kHzAreRefused)
{
    TempFolder folder;
    const std::string path = folder / "rate.flac";
    SoxSynth(path, 8000, 1, "-b 16", "0.05 sine 440");
    YSampleBuffer b;
    b.Allocate(1, 7);
    EXPECT_EQ(MessageOf(Thrown([&] { LoadFlacFile(b, PathOf(path)); })), "Could not load FLAC file.");
    EXPECT_EQ(b.GetLength(), 7);  // a failed read leaves the buffer as it was
    SoxSynth(path, 11000, 1, "-b 16", "0.05 sine 440");
    LoadFlacFile(b, PathOf(path));
    EXPECT_EQ(b.GetSampleRate(), 11000.0);
    EXPECT_EQ(b.GetLength(), 550);
}

TEST(FlacFile, WrittenFilesPassFlacAndMatchInSox)
{
    TempFolder folder;
    struct Case
    {
        int bufferBits;
        bool isFloat;
        int flacBits;
    };
    for (const Case c : {Case{16, false, 16}, Case{8, false, 16}, Case{24, false, 24}, Case{32, true, 24}})
        for (int channels : {1, 2, 3})
        {
            YSampleBuffer b;
            FillTones(b, channels, 48000.0, 5000, 0.9);
            b.SetFormat(c.bufferBits, c.isFloat);
            const std::string path = folder / "ours.flac";
            SaveFlac(b, path);
            const std::string where = std::to_string(c.bufferBits) + " bits, " + std::to_string(channels) + " channels";
            EXPECT_EQ(RunOracle("flac -s -t " + Quoted(path)).status, 0) << where;
            const SoxInfo info = Soxi(path);
            EXPECT_EQ(info.channels, channels) << where;
            EXPECT_EQ(info.rate, 48000.0) << where;
            EXPECT_EQ(info.bits, c.flacBits) << where;
            EXPECT_EQ(info.samples, 5000) << where;
            const SoxStat stat = SoxStatOf(path);
            EXPECT_NEAR(stat.peak, Peak(b), 1e-3 * Peak(b)) << where;
            EXPECT_NEAR(stat.rms, Rms(b), 1e-3 * Rms(b)) << where;

            YSampleBuffer back;
            LoadFlacFile(back, PathOf(path));
            ASSERT_EQ(back.GetLength(), 5000) << where;
            const double step = std::ldexp(1.0, 1 - c.flacBits);
            for (int32_t ch = 0; ch < channels; ++ch)
                for (int32_t f = 0; f < 5000; ++f)
                    ASSERT_NEAR(back.GetChannel(ch)[f], b.GetChannel(ch)[f], 2 * step + 1e-4 * std::fabs(b.GetChannel(ch)[f]))
                        << where;
        }
}

TEST(FlacFile, SamplesBeyondFullScaleAreLimitedNotWrapped)
{
    TempFolder folder;
    for (const int bits : {16, 24})
    {
        YSampleBuffer b;
        b.Setup(1, 44100.0, 4, false);
        const float samples[4] = {1.5f, -1.5f, 0.5f, -1.0f};
        std::copy(samples, samples + 4, b.GetChannel(0));
        b.SetFormat(bits, false);
        const std::string path = folder / "loud.flac";
        SaveFlac(b, path);
        const std::string raw = Shell("flac -s -d -c --force-raw-format --endian=little --sign=signed " + Quoted(path));
        const int width = bits / 8;
        ASSERT_EQ(raw.size(), size_t(4 * width));
        std::vector<int32_t> got;
        for (int i = 0; i < 4; ++i)
        {
            int32_t v = 0;
            for (int k = 0; k < width; ++k) v |= int32_t(uint8_t(raw[size_t(i * width + k)])) << (8 * k);
            got.push_back(v << (32 - bits) >> (32 - bits));
        }
        const int32_t full = bits == 16 ? 32765 : 8388605;
        EXPECT_EQ(got, (std::vector<int32_t>{full, -full, bits == 16 ? 16382 : 4194302, -full})) << bits;
    }
}

TEST(FlacFile, AStreamCutShortIsRefused)
{
    TempFolder folder;
    const std::string path = folder / "cut.flac";
    SoxSynth(path, 44100, 2, "-b 16", "1 sine 440 sine 660");
    std::string bytes = ReadFileBytes(path);
    for (const size_t keep : {bytes.size() - 1, bytes.size() / 2, size_t(8300), size_t(42), size_t(4)})
    {
        std::string cut = bytes.substr(0, keep);
        YMemoryStream stream;
        stream.Attach(cut.data(), int64_t(cut.size()));
        YSampleBuffer b;
        EXPECT_EQ(MessageOf(Thrown([&] { b.ReadFlac(stream); })), "Could not load FLAC file.") << keep;
    }
}

TEST(Mp3File, ToneFilesMadeByLameLoadWithChannelsRateAndPitch)
{
    TempFolder folder;
    struct Case
    {
        int channels;
        int rate;
        double frequency;
        const char* mode;
    };
    for (const Case c : {Case{1, 44100, 440.0, "-m m"}, Case{2, 48000, 1000.0, "-m s"}, Case{2, 32000, 261.63, "-m j"}})
    {
        const std::string wav = folder / "tone.wav", mp3 = folder / "tone.mp3";
        SoxSynth(wav, c.rate, c.channels, "-b 16", "1 sine " + std::to_string(c.frequency) + " gain -6");
        Shell("lame --quiet -b 128 " + std::string(c.mode) + " " + Quoted(wav) + " " + Quoted(mp3));
        YSampleBuffer b;
        LoadAudioFile(b, PathOf(mp3));
        const std::string where = std::to_string(c.frequency) + " Hz";
        ASSERT_EQ(b.GetChannelCount(), c.channels) << where;
        EXPECT_EQ(b.GetSampleRate(), double(c.rate)) << where;
        // Every frame of the file is decoded, the last one included.
        const int frames = CountMp3Frames(ReadFileBytes(mp3));
        ASSERT_GT(frames, 0);
        EXPECT_EQ(b.GetLength(), frames * 1152) << where;
        for (int32_t ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(ToneFrequency(b.GetChannel(ch), b.GetLength(), c.rate), c.frequency, 0.002 * c.frequency)
                << where;
        EXPECT_NEAR(Peak(b), 0.5, 0.05) << where;
    }
}

TEST(Mp3File, NothingDecodableGivesAnEmptyBuffer)
{
    for (const std::string& bytes : {std::string(), std::string(5000, '\x55')})
    {
        std::string copy = bytes;
        YMemoryStream stream;
        stream.Attach(copy.data(), int64_t(copy.size()));
        YSampleBuffer b;
        b.ReadMp3(stream);
        EXPECT_EQ(b.GetChannelCount(), 0);
        EXPECT_EQ(b.GetLength(), 0);
    }
}
}  // namespace flac_mp3_file_test
