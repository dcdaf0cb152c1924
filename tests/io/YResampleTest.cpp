// Resampling by windowed sinc and by cubic interpolation, MixResampled, and impulse responses
// loaded at the processing rate through their cache file.
#include "io/YSampleBuffer.h"

#include "AudioTestUtil.h"
#include "support/TempFolder.h"
#include "io/YAudioFile.h"
#include "io/YCustomChunks.h"
#include "io/YWavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace resample_test
{
namespace
{
void Tone(YSampleBuffer& b, int32_t channels, double rate, int32_t length, double frequency, double level)
{
    b.Setup(channels, rate, length, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t f = 0; f < length; ++f)
            b.GetChannel(c)[f] = float(level * std::sin(2 * M_PI * frequency * f / rate + c));
}

double RmsOfMiddle(const float* x, int32_t n)
{
    double sum = 0;
    int32_t count = 0;
    for (int32_t i = n / 4; i < n - n / 4; ++i, ++count) sum += double(x[i]) * x[i];
    return std::sqrt(sum / count);
}

class Envelope : public YSampleGainEnvelope
{
public:
    void RenderGains(float* gains, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) gains[i] = float(m_Next++ % 2);
    }
    int32_t m_Next = 0;
};
}  // namespace

TEST(Resample, TheSincKernelGivesItsTellingValuesForAnImpulse)
{
    YSampleBuffer b;
    b.Setup(1, 48000.0, 1000, true);
    b.GetChannel(0)[100] = 1.0f;
    b.Resample(500, true, false);
    ASSERT_EQ(b.GetLength(), 500);
    EXPECT_NEAR(b.GetChannel(0)[50], 0.8314723729548406, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[49], -0.13174368939679199, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[51], -0.13174368939679199, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[48], b.GetChannel(0)[52], 1e-9);  // symmetric
    EXPECT_NEAR(b.GetChannel(0)[60], 0.0, 1e-5);  // 20 samples away: outside the kernel

    b.Setup(1, 48000.0, 1000, true);
    b.GetChannel(0)[100] = 1.0f;
    b.Resample(2000, true, false);  // positions 0, 0.5, 1, ...
    EXPECT_NEAR(b.GetChannel(0)[200], 0.8314723729548406, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[201], 0.612461, 5e-6);
    EXPECT_NEAR(b.GetChannel(0)[202], 0.1586992324220288, 1e-7);
    EXPECT_NEAR(b.GetChannel(0)[206], 0.0943704, 1e-5);
    EXPECT_NEAR(b.GetChannel(0)[210], 0.0217464, 1e-5);
    EXPECT_NEAR(b.GetChannel(0)[220], 0.00663427, 5e-5);
}

TEST(Resample, CubicInterpolationReadsAtTheStepPositions)
{
    YSampleBuffer b;
    b.Setup(1, 8000.0, 1000, false);
    for (int32_t i = 0; i < 1000; ++i) b.GetChannel(0)[i] = float(i);
    b.Resample(500, false, false);  // positions 0, 2, 4, ...
    for (int32_t k = 1; k < 498; ++k) ASSERT_NEAR(b.GetChannel(0)[k], 2.0 * k, 1e-3) << k;

    b.Setup(1, 8000.0, 1000, false);
    for (int32_t i = 0; i < 1000; ++i) b.GetChannel(0)[i] = float(i);
    b.Resample(2000, false, false);  // positions 0, 0.5, 1, ...
    for (int32_t k = 2; k < 1990; ++k) ASSERT_NEAR(b.GetChannel(0)[k], 0.5 * k, 1e-3) << k;

    b.Setup(1, 8000.0, 1000, false);
    for (int32_t i = 0; i < 1000; ++i) b.GetChannel(0)[i] = 1.0f;
    b.Resample(250, false, true);  // the gain flag scales by the step, 4
    EXPECT_NEAR(b.GetChannel(0)[100], 4.0, 1e-5);
}

TEST(Resample, ToneKeepsItsPitchAndLevelAtTheNewRate)
{
    for (const bool quality : {true, false})
    {
        YSampleBuffer b;
        Tone(b, 2, 48000.0, 9600, 1000.0, 0.5);
        b.Resample(8820, quality, false);
        b.SetSampleRate(44100.0);
        ASSERT_EQ(b.GetLength(), 8820);
        for (int32_t c = 0; c < 2; ++c)
        {
            EXPECT_NEAR(ToneFrequency(b.GetChannel(c), 8820, 44100.0), 1000.0, 0.5) << quality;
            EXPECT_NEAR(RmsOfMiddle(b.GetChannel(c), 8820), 0.5 / std::sqrt(2.0), 0.005) << quality;
        }
    }
    // The kernel's cut-off lies at 0.83 of the source's Nyquist frequency: from 48 kHz to
    // 44.1 kHz a tone at 23 kHz, which would fold back to 21.1 kHz, is removed.
    YSampleBuffer b;
    Tone(b, 1, 48000.0, 9600, 23000.0, 0.5);
    b.Resample(8820, true, false);
    EXPECT_LT(RmsOfMiddle(b.GetChannel(0), 8820), 0.005);  // below -37 dB
}

TEST(Resample, KeepsFormatAndDropsNameAndChunks)
{
    YSampleBuffer b;
    Tone(b, 1, 48000.0, 480, 100.0, 0.5);
    b.SetFormat(24, false);
    b.m_Name = YString("ir");
    b.SetCustomChunks(std::make_unique<YCustomChunks>());
    b.Resample(441, true, false);
    EXPECT_EQ(b.GetLength(), 441);
    EXPECT_EQ(b.GetBits(), 24);
    EXPECT_FALSE(b.IsFloatFormat());
    EXPECT_TRUE(b.m_Name.IsEmpty());
    EXPECT_EQ(b.GetCustomChunks(), nullptr);
    EXPECT_EQ(b.GetSampleRate(), 48000.0);  // left for the caller
    float* before = b.GetChannel(0);
    b.Resample(441, true, false);
    EXPECT_EQ(b.GetChannel(0), before);
}

TEST(Resample, MixResampledRendersPlacesAndMixes)
{
    YSampleBuffer source;
    source.Setup(1, 8000.0, 100, false);
    for (int32_t i = 0; i < 100; ++i) source.GetChannel(0)[i] = float(i);
    YSampleBuffer out;
    out.Setup(2, 8000.0, 20, false);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 20; ++i) out.GetChannel(c)[i] = 7.0f;

    // From position -2.5 at step 1: the first three frames have no source and are cleared; a
    // mono source feeds both channels. (Position 0.5 also reads the guard sample before the
    // source's first one, so the exact ramp starts at position 1.5.)
    const double end = YSampleBuffer::MixResampled(out, 2, 10, source, -2.5, 1.0, 2.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(end, 7.5, 1e-12);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(out.GetChannel(c)[1], 7.0f);
        for (int32_t i = 2; i < 5; ++i) EXPECT_EQ(out.GetChannel(c)[i], 0.0f) << i;
        for (int32_t i = 6; i < 12; ++i) EXPECT_NEAR(out.GetChannel(c)[i], 2.0 * (i - 4.5), 1e-4) << i;
        EXPECT_EQ(out.GetChannel(c)[12], 7.0f);
    }

    // Adding with a gain envelope (0, 1, 0, 1, ...).
    Envelope envelope;
    YSampleBuffer::MixResampled(out, 12, 4, source, 10.0, 1.0, 1.0f, 0.0f, 1.0f, &envelope, true);
    EXPECT_NEAR(out.GetChannel(0)[12], 7.0, 1e-5);
    EXPECT_NEAR(out.GetChannel(1)[13], 7.0 + 11.0, 1e-4);

    // Panned fully right: both inputs in the right channel.
    YSampleBuffer stereo;
    stereo.Setup(2, 8000.0, 100, false);
    for (int32_t i = 0; i < 100; ++i) stereo.GetChannel(0)[i] = 1.0f, stereo.GetChannel(1)[i] = 2.0f;
    YSampleBuffer::MixResampled(out, 0, 4, stereo, 1.0, 1.0, 1.0f, 1.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(out.GetChannel(0)[2], 0.0, 1e-6);
    EXPECT_NEAR(out.GetChannel(1)[2], 3.0, 1e-5);

    // Past the end of the source: silence when replacing.
    YSampleBuffer::MixResampled(out, 0, 20, source, 95.0, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(out.GetChannel(0)[10], 0.0f);
    EXPECT_NEAR(out.GetChannel(0)[1], 96.0, 1e-4);
}

TEST(ResampledImpulseResponse, IsResampledOnceAndThenReadFromItsCache)
{
    TempFolder folder;
    const std::string ir = folder / "Hall.wav";
    SoxSynth(ir, 48000, 2, "-b 24", "0.25 sine 800 sine 1200 fade 0 0.25 0.2");
    const int64_t length = Soxi(ir).samples;

    YSampleBuffer b;
    LoadResampledImpulseResponse(b, PathOf(ir), 44100.0, true);
    EXPECT_EQ(b.GetLength(), length * 44100 / 48000);
    EXPECT_EQ(b.GetSampleRate(), 44100.0);
    EXPECT_EQ(b.GetChannelCount(), 2);
    const std::string cache = folder / ".Hall.wav44";
    ASSERT_TRUE(std::filesystem::exists(cache));
    const SoxInfo info = Soxi(cache);
    EXPECT_EQ(info.rate, 44100.0);
    EXPECT_EQ(info.bits, 24);  // the impulse response's own format
    EXPECT_EQ(info.samples, b.GetLength());
    EXPECT_NEAR(ToneFrequency(b.GetChannel(0), b.GetLength(), 44100.0), 800.0, 2.0);

    // The second load reads the cache: replace the impulse response and the old result comes back.
    SoxSynth(ir, 48000, 1, "-b 16", "0.5 sine 100");
    YSampleBuffer again;
    LoadResampledImpulseResponse(again, PathOf(ir), 44100.0, true);
    EXPECT_EQ(again.GetLength(), b.GetLength());
    EXPECT_EQ(again.GetChannelCount(), 2);
    // Stored at 24 bits: one step, and the level lost to writing at 8388605 and reading at 8388607.
    EXPECT_NEAR(again.GetChannel(1)[100], b.GetChannel(1)[100], 4e-7);
}

TEST(ResampledImpulseResponse, AtItsOwnRateNothingIsCached)
{
    TempFolder folder;
    const std::string ir = folder / "Room.flac";
    SoxSynth(ir, 44100, 1, "-b 16", "0.1 sine 500");
    YSampleBuffer b;
    LoadResampledImpulseResponse(b, PathOf(ir), 44100.0, true);
    EXPECT_EQ(b.GetLength(), 4410);
    EXPECT_FALSE(std::filesystem::exists(folder / ".Room.flac44"));
}

TEST(ResampledImpulseResponse, RatesOfOneKilohertzShareTheCache)
{
    TempFolder folder;
    const std::string ir = folder / "Plate.flac";
    SoxSynth(ir, 48000, 1, "-b 16", "0.2 sine 500");
    YSampleBuffer b;
    LoadResampledImpulseResponse(b, PathOf(ir), 44056.0, false);
    const int32_t first = 9600 * 44056 / 48000;
    EXPECT_EQ(b.GetLength(), first);
    const std::string cache = folder / ".Plate.flac44";
    EXPECT_EQ(Soxi(cache).rate, 44056.0);
    EXPECT_EQ(Soxi(cache).bits, 16);

    // At 44100 Hz the cached copy at 44056 Hz is read, resampled and written over.
    YSampleBuffer b2;
    LoadResampledImpulseResponse(b2, PathOf(ir), 44100.0, false);
    EXPECT_EQ(b2.GetLength(), int32_t(int64_t(first) * 44100 / 44056));
    EXPECT_EQ(Soxi(cache).rate, 44100.0);
}

TEST(ResampledImpulseResponse, ADamagedCacheIsIgnoredAndReplaced)
{
    TempFolder folder;
    const std::string ir = folder / "Spring.wav";
    SoxSynth(ir, 96000, 1, "-b 16", "0.1 sine 300");
    const std::string cache = folder / ".Spring.wav48";
    for (const std::string& damage : {std::string("RIFF junk"), MakeWav(1, 1, 48000, 16, std::string(4, '\1')).substr(0, 47)})
    {
        WriteFileBytes(cache, damage);
        YSampleBuffer b;
        LoadResampledImpulseResponse(b, PathOf(ir), 48000.0, true);
        EXPECT_EQ(b.GetLength(), 4800);
        EXPECT_EQ(Soxi(cache).samples, 4800);
    }
}
}  // namespace resample_test
