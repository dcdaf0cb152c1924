// The harmonics-sample analysis with a detector that reports a known pitch: period averaging,
// the error texts, a long Quick-mode period, and the cycle helpers.
#include "dsp/generator/YSamplePitchDetector.h"
#include "dsp/generator/YSignalGenerator.h"
#include "dsp/generator/YSignalGeneratorCycles.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace signal_generator_sample_test
{

namespace
{
constexpr int32_t N = YSignalGenerator::kTableSize;

class FixedPitch : public YSamplePitchDetector
{
public:
    explicit FixedPitch(double hertz) : m_Hertz(hertz) {}
    double DetectPitch(const float*, int32_t count, double, int32_t frameSize) override
    {
        fed = count;
        frame = frameSize;
        return m_Hertz;
    }
    int32_t fed = 0;
    int32_t frame = 0;

private:
    double m_Hertz;
};

// Periods of 480 samples from the first upward zero crossing on: a sine plus c_k times its
// second harmonic in period k.
void FillPeriods(YSampleBuffer& sample, int32_t length, const std::vector<double>& c)
{
    sample.Setup(1, 48000.0, length, true);
    const double start = 37.25;  // where the first period begins
    for (int32_t n = 0; n < length; ++n)
    {
        const double t = n - start;
        const int32_t k = int32_t(std::floor(t / 480.0));
        const double ck = k >= 0 && k < int32_t(c.size()) ? c[size_t(k)] : 0.0;
        const double phase = 2 * M_PI * t / 480.0;
        sample.GetChannel(0)[n] = float(0.5 * std::sin(phase) + 0.5 * ck * std::sin(2 * phase));
    }
}

// The second harmonic's share shows how the periods were weighted: c = (0, 0, 1) summed with
// weights 1, 1, 0.5 gives 0.5 / 2.5 of the first harmonic's level (its square root after the
// analysis; the magnitudes are square roots, so a small leak between the periods shows as some
// hundredths).
TEST(SignalGeneratorSample, AveragingWeightsTheLastPeriod)
{
    const struct
    {
        double averaging;
        float secondHarmonic;
    } cases[] = {{2.5, std::sqrt(0.5f / 2.5f)}, {3.0, std::sqrt(1.0f / 3.0f)}, {2.0, 0.0f}};
    for (const auto& c : cases)
    {
        YSignalGenerator g;
        FillPeriods(g.GetHarmonicsSample(), 48000, {0.0, 0.0, 1.0});
        g.SamplePosition = 0.0;
        g.SampleAveraging = c.averaging;
        g.DetectionMode = YSignalGenerator::kQuick;
        FixedPitch detector(100.0);
        g.AnalyzeSample(detector);
        ASSERT_TRUE(g.SampleAvailable) << Utf8(g.AnalysisResult);
        EXPECT_NEAR(g.SampleMagnitudes[0], 1.0f, 1e-3) << c.averaging;
        EXPECT_NEAR(g.SampleMagnitudes[1], c.secondHarmonic, 0.06) << c.averaging;
        EXPECT_NE(Utf8(g.AnalysisResult).find("length of a period 480 samples"), std::string::npos)
            << Utf8(g.AnalysisResult);
    }
}

TEST(SignalGeneratorSample, AccurateModesFindTheSamePeriod)
{
    for (int32_t mode : {YSignalGenerator::kAccurateByDetection, YSignalGenerator::kAccurateByPitch})
    {
        YSignalGenerator g;
        FillPeriods(g.GetHarmonicsSample(), 48000, {});
        g.DetectionMode = mode;
        FixedPitch detector(100.0);
        g.AnalyzeSample(detector);
        ASSERT_TRUE(g.SampleAvailable);
        EXPECT_NEAR(g.SampleMagnitudes[0], 1.0f, 1e-3) << mode;
        for (int32_t k = 1; k < 256; ++k)
            ASSERT_LT(g.SampleMagnitudes[k], 0.08f) << mode << " harmonic " << k + 1;
        // The tracker is fed a second of audio in frames of about 85 ms.
        EXPECT_EQ(detector.fed, 48000 - 9600);
        EXPECT_EQ(detector.frame, 4096);
    }
}

TEST(SignalGeneratorSample, TooLittleAveragingTakesNoPeriod)
{
    YSignalGenerator g;
    FillPeriods(g.GetHarmonicsSample(), 48000, {});
    g.SampleAveraging = 0.1;
    FixedPitch detector(100.0);
    g.AnalyzeSample(detector);
    EXPECT_TRUE(g.SampleAvailable);
    EXPECT_NE(Utf8(g.AnalysisResult).find("length of a period 0 samples"), std::string::npos)
        << Utf8(g.AnalysisResult);
    for (float m : g.SampleMagnitudes)
        ASSERT_EQ(m, 0.0f);
}

TEST(SignalGeneratorSample, FailuresSayWhy)
{
    YSignalGenerator g;
    g.SampleAvailable = true;
    FixedPitch detector(100.0);
    g.AnalyzeSample(detector);
    EXPECT_FALSE(g.SampleAvailable);
    EXPECT_EQ(Utf8(g.AnalysisResult), "Sample was not loaded or is too short.");

    FillPeriods(g.GetHarmonicsSample(), 8191, {});
    g.AnalyzeSample(detector);
    EXPECT_EQ(Utf8(g.AnalysisResult), "Sample was not loaded or is too short.");

    FillPeriods(g.GetHarmonicsSample(), 20000, {});
    g.SampleAvailable = true;
    FixedPitch none(10.0);
    g.AnalyzeSample(none);
    EXPECT_FALSE(g.SampleAvailable);
    EXPECT_EQ(Utf8(g.AnalysisResult), "Unable to detect the sample pitch.");

    // A sample between one and two tables long starts at its first frame.
    FillPeriods(g.GetHarmonicsSample(), 12000, {});
    g.AnalyzeSample(detector);
    EXPECT_TRUE(g.SampleAvailable) << Utf8(g.AnalysisResult);
}

// A period longer than the period buffer keeps its first 8192 samples in Quick mode.
TEST(SignalGeneratorSample, LongQuickPeriodIsCut)
{
    YSignalGenerator g;
    YSampleBuffer& sample = g.GetHarmonicsSample();
    sample.Setup(1, 96000.0, 192000, true);
    for (int32_t n = 0; n < 192000; ++n)
        sample.GetChannel(0)[n] = float(std::sin(2 * M_PI * 11.0 * n / 96000.0 - 0.3));
    g.DetectionMode = YSignalGenerator::kQuick;
    g.SampleAveraging = 2.0;
    FixedPitch detector(11.0);
    g.AnalyzeSample(detector);
    ASSERT_TRUE(g.SampleAvailable) << Utf8(g.AnalysisResult);
    EXPECT_NE(Utf8(g.AnalysisResult).find("length of a period 872"), std::string::npos) << Utf8(g.AnalysisResult);
}

TEST(SignalGeneratorSample, StretchCycleOfTwoValuesIsARamp)
{
    std::vector<float> table(N, 7.0f);
    table[0] = 0.0f;
    table[1] = 1.0f;
    StretchCycle(table.data(), 2);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(table[size_t(i)], float(i) / (N - 1), 1e-6) << i;
    std::vector<float> one(N, 3.0f);
    one[0] = 0.25f;
    StretchCycle(one.data(), 1);
    EXPECT_EQ(one, std::vector<float>(N, 0.25f));
}

TEST(SignalGeneratorSample, ResampleCycleIsPeriodic)
{
    // Three samples of a period resampled at step 3/8192: the spline passes through them.
    const float src[3] = {0.0f, 1.0f, -1.0f};
    std::vector<float> dst(N);
    ResampleCycle(src, 3, dst.data(), 3.0 / N);
    EXPECT_FLOAT_EQ(dst[0], 0.0f);
    EXPECT_NEAR(dst[2731], 1.0f, 1e-3);   // u = 2731 * 3 / 8192 = 1.0001
    EXPECT_NEAR(dst[5461], -1.0f, 1e-3);  // u = 1.99987
}

TEST(SignalGeneratorSample, FrameSizeIsTheNearestPowerOfTwo)
{
    EXPECT_EQ(TrackerFrameSize(48000.0), 4096);  // 4096 exactly
    EXPECT_EQ(TrackerFrameSize(44100.0), 4096);  // 3763
    EXPECT_EQ(TrackerFrameSize(96000.0), 8192);
    EXPECT_EQ(TrackerFrameSize(36000.0), 2048);  // 3072: a tie takes the smaller
}
}  // namespace
}  // namespace signal_generator_sample_test
