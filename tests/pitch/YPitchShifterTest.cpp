#include "PitchTestSignals.h"
#include "pitch/YPitchShifter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pitch_shifter_test
{
namespace {

const std::vector<double> kVoiceLike = {1.0, 0.6, 0.4, 0.3, 0.2, 0.15, 0.1};

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/pitch_tests_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made)
            m_Path = made;
    }
    ~TempFolder()
    {
        if (!m_Path.empty())
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

void Put16(std::FILE* f, uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void Put32(std::FILE* f, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// A mono 16-bit PCM WAV file.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 1);
    Put32(f, uint32_t(rate));
    Put32(f, uint32_t(rate) * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (float s : samples)
        Put16(f, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    return std::fclose(f) == 0;
}

// Median pitch of the file by aubio's yinfft tracker, over the analysis times in [from, to) seconds.
// A long analysis buffer keeps the tracker's own bias small (about a cent at 150 Hz).
double MedianPitch(const std::string& path, double from, double to)
{
    const std::string command = "aubiopitch -p yinfft -B 4096 -H 256 -i '" + path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1.0;
    std::vector<double> values;
    double time = 0.0, hz = 0.0;
    while (std::fscanf(pipe, "%lf %lf", &time, &hz) == 2)
        if (time >= from && time < to && hz > 0.0)
            values.push_back(hz);
    if (pclose(pipe) != 0 || values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<float> Shift(const std::vector<float>& input, double fs, int N, double ratio, int block)
{
    YPitchShifter shifter;
    shifter.UpdateOverlap(N, shifter.GetOverlapRatio());
    shifter.ratio = ratio;
    shifter.SetSampleRate(fs);
    shifter.Prepare();
    shifter.phaseState.SetSize(N);
    std::vector<float> out(input.size());
    for (size_t at = 0; at < input.size(); at += size_t(block))
    {
        const int n = int(std::min(input.size() - at, size_t(block)));
        shifter.Process(input.data() + at, out.data() + at, n);
    }
    return out;
}

// Measures a generated tone through the outside tracker.
double MeasureTone(const TempFolder& folder, const std::string& name, const std::vector<float>& samples, double fs)
{
    const std::string path = folder.Path() + "/" + name + ".wav";
    if (!WriteWav(path, samples, int(fs)))
        return -1.0;
    return MedianPitch(path, 0.5, 2.3);
}

TEST(YPitchShifter, ShiftsThePitchByTheRatioAsMeasuredByAubio)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const double fs = 44100.0;
    const int N = 1024;  // the corrector's frame at this rate
    const double f = 300.0;
    const int length = int(2.5 * fs);
    const auto input = HarmonicTone(f, fs, length, kVoiceLike);
    const double inputPitch = MeasureTone(folder, "input", input, fs);
    ASSERT_GT(inputPitch, 0.0) << "aubiopitch (aubio-tools) did not run";
    EXPECT_NEAR(Cents(inputPitch, f), 0.0, 1.0);

    for (double ratio : {0.5, 0.89, 1.0595, 1.5, 2.0})
    {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        const double outputPitch = MeasureTone(folder, "shifted", Shift(input, fs, N, ratio, 512), fs);
        // The tracker reads a tone generated at the target pitch the same way: its own small,
        // frequency-dependent bias then cancels out of the comparison.
        const double targetPitch = MeasureTone(folder, "target", HarmonicTone(f * ratio, fs, length, kVoiceLike), fs);
        ASSERT_GT(outputPitch, 0.0);
        ASSERT_GT(targetPitch, 0.0);
        EXPECT_NEAR(Cents(outputPitch, inputPitch * ratio), 0.0, 1.0);
        EXPECT_NEAR(Cents(targetPitch, f * ratio), 0.0, 1.5);
        EXPECT_NEAR(Cents(outputPitch, targetPitch), 0.0, 1.0)
            << "output " << outputPitch << " Hz, target " << f * ratio << " Hz reads " << targetPitch << " Hz";
    }
}

TEST(YPitchShifter, ProcessAllocatesNothingOnEveryPath)
{
    struct
    {
        double ratio, keepAmount, formantScale;
        bool detect;
    } cases[] = {
        {1.26, 0.0, 1.0, false},  // plain shift up
        {0.8, 0.0, 1.0, true},    // shift down with pitch detection (keeps the bins below the pitch)
        {1.5, 1.0, 1.1, true},    // formant correction
    };
    const double fs = 48000.0;
    const auto input = HarmonicTone(220.0, fs, 12000, kVoiceLike);
    std::vector<float> out(input.size());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " formants " << c.formantScale);
        YPitchShifter shifter;
        shifter.UpdateOverlap(1024, shifter.GetOverlapRatio());
        shifter.ratio = c.ratio;
        shifter.keepAmount = c.keepAmount;
        shifter.formantScale = c.formantScale;
        shifter.analysis.detectEnabled = c.detect;
        shifter.SetSampleRate(fs);
        shifter.Prepare();
        shifter.phaseState.SetSize(1024);
        AllocationCounter counter;
        size_t at = 0;
        for (int block : {1, 100, 256, 1000, 4096, 6547})
        {
            shifter.Process(input.data() + at, out.data() + at, block);
            at += size_t(block);
        }
        EXPECT_EQ(counter.Count(), 0);
        if (c.detect)
        {
            EXPECT_GT(shifter.analysis.pitch, 0.0);  // the detector did run
        }
    }
}

// A shifter that smooths the envelope on every frame whatever its settings, as the shifter did
// before frames computed only what their path reads.
class AlwaysEnvelopeShifter : public YPitchShifter
{
public:
    bool ReadsEnvelope() const override { return true; }
};

template <class Shifter>
std::vector<float> RunShifter(Shifter& shifter, const std::vector<float>& input, double ratio, double keepAmount,
    double formantScale, bool detect, int mode = YPitchDetector::kRobust)
{
    const double fs = 48000.0;
    shifter.UpdateOverlap(1024, shifter.GetOverlapRatio());
    shifter.ratio = ratio;
    shifter.keepAmount = keepAmount;
    shifter.formantScale = formantScale;
    shifter.analysis.detectEnabled = detect;
    shifter.analysis.mode = mode;
    shifter.SetSampleRate(fs);
    shifter.Prepare();
    shifter.phaseState.SetSize(1024);
    std::vector<float> out(input.size());
    for (size_t at = 0; at < input.size(); at += 480)
        shifter.Process(input.data() + at, out.data() + at, int(std::min<size_t>(480, input.size() - at)));
    return out;
}

TEST(YPitchShifter, TheEnvelopeIsSmoothedOnlyOnTheFormantPathAndSkippingItChangesNothing)
{
    const auto input = HarmonicTone(180.0, 48000.0, 24000, kVoiceLike);
    const float kUntouched = -1.0f;

    // Plain path: the envelope is never written, and the output is that of a shifter that
    // smooths it on every frame.
    YPitchShifter plain;
    plain.UpdateOverlap(1024, plain.GetOverlapRatio());
    EXPECT_FALSE(plain.ReadsEnvelope());
    plain.SetSampleRate(48000.0);
    float* envelope = plain.analysis.envelope.GetData();
    const int half = plain.analysis.envelope.GetCount();
    ASSERT_EQ(half, 512);
    std::fill(envelope, envelope + half, kUntouched);
    AlwaysEnvelopeShifter always;
    const auto plainOut = RunShifter(plain, input, 1.26, 0.0, 1.0, true);
    const auto alwaysOut = RunShifter(always, input, 1.26, 0.0, 1.0, true);
    EXPECT_EQ(plainOut, alwaysOut);
    EXPECT_TRUE(std::all_of(envelope, envelope + half, [&](float v) { return v == kUntouched; }));

    // Formant path: the envelope is that of the last frame's magnitudes.
    for (auto [keep, scale] : {std::pair{1.0, 1.0}, std::pair{0.0, 1.1}})
    {
        YPitchShifter formants;
        const auto out = RunShifter(formants, input, 1.26, keep, scale, false);
        EXPECT_TRUE(formants.ReadsEnvelope());
        const auto& a = formants.analysis;
        std::vector<float> expected(size_t(a.magnitudes.GetCount()));
        SmoothSpectrumExp(a.magnitudes.GetData(), expected.data(), a.magnitudes.GetCount(), a.sampleRate);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), a.envelope.GetData()));
        AlwaysEnvelopeShifter same;
        EXPECT_EQ(out, RunShifter(same, input, 1.26, keep, scale, false));
    }
}

TEST(YPitchShifter, ThePeriodIsEstimatedOnlyWhenTheRobustDetectionReadsIt)
{
    const auto input = HarmonicTone(180.0, 48000.0, 24000, kVoiceLike);
    struct
    {
        bool detect;
        int mode;
        bool estimated;
    } cases[] = {
        {false, YPitchDetector::kRobust, false},
        {true, YPitchDetector::kSpectrum, false},
        {true, YPitchDetector::kLoudestFrequency, false},
        {true, YPitchDetector::kRobust, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "detect " << c.detect << " mode " << c.mode);
        YPitchShifter shifter;
        RunShifter(shifter, input, 1.26, 0.0, 1.0, c.detect, c.mode);
        EXPECT_EQ(shifter.ReadsPeriod(), c.estimated);
        // The estimate leaves a valid flag behind; the robust mode's refinement then owns periodBin.
        EXPECT_EQ(shifter.analysis.periodValid, c.estimated);
        if (c.detect)
        {
            EXPECT_NEAR(Cents(shifter.analysis.pitch, 180.0), 0.0, 20.0);  // every mode still detects
        }
    }
}

}  // namespace
}  // namespace pitch_shifter_test
