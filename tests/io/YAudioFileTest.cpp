// LoadAudioFile: the reader by extension, the fallback chain for other extensions, empty and
// unknown files; and every reader against damaged files (run under the sanitizer build).
#include "io/YAudioFile.h"

#include "AudioTestUtil.h"
#include "support/TempFolder.h"
#include "core/YMemoryStream.h"
#include "io/YSampleBuffer.h"
#include "io/YWavFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace audio_file_test
{
namespace
{
struct Fixtures
{
    TempFolder folder;
    std::string wav, aiff, yaf, flac, mp3;

    Fixtures()
    {
        wav = folder / "src.wav";
        aiff = folder / "src.aiff";
        flac = folder / "src.flac";
        mp3 = folder / "src.mp3";
        yaf = folder / "src.yaf";
        SoxSynth(wav, 44100, 2, "-b 16", "0.2 sine 440 sine 660");
        SoxSynth(aiff, 44100, 1, "-b 16", "0.2 sine 440");
        SoxSynth(flac, 22050, 2, "-b 24", "0.2 sine 440 sine 660");
        Shell("lame --quiet -b 128 " + Quoted(wav) + " " + Quoted(mp3));
        ByteBlock y;
        y.Text("YAF1").Fill(32).Le(32000, 4).Le(1, 4).Le(300, 4).Le(0x3F800000u, 4).Fill(8);
        for (int i = 0; i < 300; ++i) y.Le(uint32_t(i * 1000000), 4);
        WriteFileBytes(yaf, y.s);
    }

    // A copy of a fixture under another name.
    std::string As(const std::string& source, const std::string& name)
    {
        const std::string path = folder / name;
        WriteFileBytes(path, ReadFileBytes(source));
        return path;
    }
};

Fixtures& Files()
{
    static Fixtures files;
    return files;
}

// The readers' verdict on a bytes blob: a YException, or a buffer whose shape is consistent.
using Reader = std::function<void(YSampleBuffer&, YStream&)>;

void ExpectCleanOutcome(const Reader& read, std::string bytes, const std::string& where)
{
    YMemoryStream stream;
    stream.Attach(bytes.data(), int64_t(bytes.size()));
    YSampleBuffer b;
    try
    {
        read(b, stream);
    }
    catch (const YException&)
    {
        return;
    }
    // A result must be readable to its end (ASan reports any overrun).
    double sum = 0;
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t f = 0; f < b.GetLength(); ++f) sum += b.GetChannel(c)[f];
    (void)sum;
    EXPECT_GE(b.GetLength(), 0) << where;
}
}  // namespace

TEST(LoadAudioFile, PicksTheReaderByExtensionIgnoringCase)
{
    Fixtures& f = Files();
    struct Case
    {
        std::string path;
        int channels;
        double rate;
    };
    const Case cases[] = {
        {f.As(f.wav, "Take.WAV"), 2, 44100},   {f.As(f.aiff, "Take.aifc"), 1, 44100},
        {f.As(f.aiff, "Take.AIFF"), 1, 44100}, {f.As(f.aiff, "Take.aif"), 1, 44100},
        {f.As(f.yaf, "Take.YaF"), 1, 32000},   {f.As(f.flac, "Take.Flac"), 2, 22050},
        {f.As(f.mp3, "Take.MP3"), 2, 44100},
    };
    for (const Case& c : cases)
    {
        YSampleBuffer b;
        LoadAudioFile(b, PathOf(c.path));
        EXPECT_EQ(b.GetChannelCount(), c.channels) << c.path;
        EXPECT_EQ(b.GetSampleRate(), c.rate) << c.path;
        EXPECT_GT(b.GetLength(), 0) << c.path;
        EXPECT_TRUE(b.m_Name.IsEmpty());
    }
}

TEST(LoadAudioFile, AKnownExtensionReportsItsReadersError)
{
    Fixtures& f = Files();
    YSampleBuffer b;
    EXPECT_EQ(MessageOf(Thrown([&] { LoadAudioFile(b, PathOf(f.As(f.flac, "flac.wav"))); })),
              "Invalid file contents. The stream is not a RIFF standard file.");
    EXPECT_EQ(MessageOf(Thrown([&] { LoadAudioFile(b, PathOf(f.As(f.wav, "wav.flac"))); })),
              "Could not load FLAC file.");
    const YException missing = Thrown([&] { LoadAudioFile(b, PathOf(f.folder / "missing.wav")); });
    EXPECT_EQ(missing.GetCode(), 257);
    EXPECT_NE(MessageOf(missing).find("could not be opened"), std::string::npos);
}

TEST(LoadAudioFile, OtherExtensionsTryTheReadersInTurn)
{
    Fixtures& f = Files();
    struct Case
    {
        std::string path;
        int channels;
        double rate;
    };
    const Case cases[] = {
        {f.As(f.wav, "Take.bin"), 2, 44100},   {f.As(f.aiff, "Take.sound"), 1, 44100},
        {f.As(f.yaf, "Take"), 1, 32000},       {f.As(f.flac, "Take.snd"), 2, 22050},
        {f.As(f.mp3, "Take.mpeg"), 2, 44100},  {f.As(f.mp3, "Take.MPG"), 2, 44100},
        {f.As(f.flac, "my.dir.take"), 2, 22050},
    };
    for (const Case& c : cases)
    {
        YSampleBuffer b;
        LoadAudioFile(b, PathOf(c.path));
        EXPECT_EQ(b.GetChannelCount(), c.channels) << c.path;
        EXPECT_EQ(b.GetSampleRate(), c.rate) << c.path;
    }

    // MP3 data is only tried for the MPEG extensions.
    const std::string snd = f.As(f.mp3, "mp3.snd");
    YSampleBuffer b;
    const YException e = Thrown([&] { LoadAudioFile(b, PathOf(snd)); });
    EXPECT_EQ(MessageOf(e), "Unknown audio format " + snd + ".");
    EXPECT_EQ(e.GetCode(), 0);
    const std::string noise = f.folder / "noise.mpeg";
    WriteFileBytes(noise, std::string(3000, 'x'));
    EXPECT_EQ(MessageOf(Thrown([&] { LoadAudioFile(b, PathOf(noise)); })), "Empty audio file.");
    const std::string missing = f.folder / "missing.snd";
    EXPECT_EQ(MessageOf(Thrown([&] { LoadAudioFile(b, PathOf(missing)); })), "Unknown audio format " + missing + ".");
}

TEST(LoadAudioFile, EmptyFilesAndFilesWithoutSamples)
{
    Fixtures& f = Files();
    for (const char* name : {"empty.wav", "empty.aiff", "empty.yaf", "empty.flac", "empty.mp3", "empty.bin", "empty"})
    {
        const std::string path = f.folder / name;
        WriteFileBytes(path, "");
        YSampleBuffer b;
        const YException e = Thrown([&] { LoadAudioFile(b, PathOf(path)); });
        EXPECT_EQ(MessageOf(e), "Empty audio file.") << name;
        EXPECT_EQ(e.GetCode(), 0);
    }

    // A WAV file whose chunks end without a data chunk: accepted as a WAV file, not through
    // the chain.
    ByteBlock fmt;
    fmt.Text("fmt ").Le(16, 4).Le(1, 2).Le(1, 2).Le(8000, 4).Le(16000, 4).Le(2, 2).Le(16, 2);
    const std::string body = "WAVE" + fmt.s;
    const std::string noData = ByteBlock().Text("RIFF").Le(body.size(), 4).Text(body).s;
    const std::string asWav = f.folder / "nodata.wav", asBin = f.folder / "nodata.bin";
    WriteFileBytes(asWav, noData);
    WriteFileBytes(asBin, noData);
    YSampleBuffer b;
    LoadAudioFile(b, PathOf(asWav));
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(MessageOf(Thrown([&] { LoadAudioFile(b, PathOf(asBin)); })), "Empty audio file.");
}

TEST(DamagedAudioFiles, TruncatedOversizedAndRandomFilesNeverCrash)
{
    Fixtures& f = Files();
    struct Format
    {
        const char* name;
        std::string bytes;
        Reader read;
        // A cut-short file of this format never passes for a whole one: it fails, or (a WAV
        // file cut at a chunk boundary before its data) has no samples. MP3 frames just end.
        bool truncationFails;
    };
    const Format formats[] = {
        {"WAV", ReadFileBytes(f.wav), [](YSampleBuffer& b, YStream& s) { b.ReadWav(s); }, true},
        {"AIFF", ReadFileBytes(f.aiff), [](YSampleBuffer& b, YStream& s) { b.ReadAiff(s); }, true},
        {"YAF1", ReadFileBytes(f.yaf), [](YSampleBuffer& b, YStream& s) { b.ReadYaf(s); }, true},
        {"FLAC", ReadFileBytes(f.flac), [](YSampleBuffer& b, YStream& s) { b.ReadFlac(s); }, true},
        {"MP3", ReadFileBytes(f.mp3), [](YSampleBuffer& b, YStream& s) { b.ReadMp3(s); }, false},
    };
    std::mt19937 rng(2024);
    for (const Format& format : formats)
    {
        const std::string& good = format.bytes;
        // Every cut of the header region, then cuts through the samples.
        for (size_t keep = 0; keep < good.size(); keep += keep < 200 ? 1 : 997)
        {
            const std::string where = std::string(format.name) + " cut at " + std::to_string(keep);
            ExpectCleanOutcome(format.read, good.substr(0, keep), where);
            if (!format.truncationFails || keep == 0) continue;
            std::string cut = good.substr(0, keep);
            YMemoryStream stream;
            stream.Attach(cut.data(), int64_t(cut.size()));
            YSampleBuffer b;
            bool failed = false;
            try
            {
                format.read(b, stream);
            }
            catch (const YException&)
            {
                failed = true;
            }
            EXPECT_TRUE(failed || b.GetLength() == 0) << where;
        }
        // Header fields set to extreme values: every 32-bit field of the first 64 bytes.
        for (size_t at = 0; at + 4 <= 64 && at + 4 <= good.size(); ++at)
            for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x00FFFFFFu})
            {
                std::string bad = good;
                for (int k = 0; k < 4; ++k) bad[at + size_t(k)] = char(value >> (8 * k));
                ExpectCleanOutcome(format.read, bad, std::string(format.name) + " field at " + std::to_string(at));
            }
        // Random bytes after a valid start, and random bytes throughout.
        for (int round = 0; round < 40; ++round)
        {
            const size_t keep = size_t(rng() % 64);
            ExpectCleanOutcome(format.read, good.substr(0, keep) + RandomBytes(rng, 1 + rng() % 4000),
                               std::string(format.name) + " random tail");
            std::string flipped = good;
            for (int k = 0; k < 20; ++k) flipped[rng() % flipped.size()] = char(rng());
            ExpectCleanOutcome(format.read, flipped, std::string(format.name) + " flipped bytes");
        }
    }
    for (int round = 0; round < 20; ++round)
    {
        const std::string noise = RandomBytes(rng, 1 + rng() % 8000);
        for (const Format& format : formats) ExpectCleanOutcome(format.read, noise, "random bytes");
    }
}

TEST(DamagedAudioFiles, AHeaderClaimingMoreDataThanTheFileIsBoundedByTheFile)
{
    // Claims of about 2 GiB of samples in files of a few bytes fail without allocating them
    // (the sanitizer build would abort on such an allocation).
    const std::string wav = MakeWav(1, 2, 8000, 16, std::string(16, '\1'));
    std::string bigWav = wav;
    for (int k = 0; k < 4; ++k) bigWav[40 + size_t(k)] = char(0x7FFFFFF0u >> (8 * k));
    YMemoryStream stream;
    stream.Attach(bigWav.data(), int64_t(bigWav.size()));
    YSampleBuffer b;
    EXPECT_EQ(MessageOf(Thrown([&] { b.ReadWav(stream); })), "Invalid file contents. Could not load WAV samples.");

    ByteBlock yaf;
    yaf.Text("YAF1").Fill(32).Le(44100, 4).Le(8, 4).Le(0x7FFFFFFF, 4).Le(0x3F800000u, 4).Fill(8).Fill(64);
    stream.Attach(yaf.s.data(), int64_t(yaf.s.size()));
    EXPECT_EQ(MessageOf(Thrown([&] { b.ReadYaf(stream); })), "Invalid file contents. Could not load samples.");
}
}  // namespace audio_file_test
