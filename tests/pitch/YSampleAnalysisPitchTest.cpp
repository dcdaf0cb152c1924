// The generator's harmonics-sample analysis with the pitch tracker: a 100 Hz sine is found to
// have a period of 480 samples at 48 kHz and a single harmonic.
#include "dsp/generator/YSignalGenerator.h"
#include "pitch/YSampleAnalysisPitch.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sample_analysis_pitch_test
{

namespace
{
TEST(SampleAnalysisPitch, HundredHertzSineHasAPeriodOf480Samples)
{
    YSignalGenerator g;
    YSampleBuffer& sample = g.GetHarmonicsSample();
    sample.Setup(1, 48000.0, 96000, true);
    for (int32_t i = 0; i < 96000; ++i)
        sample.GetChannel(0)[i] = float(0.8 * std::sin(2 * M_PI * 100.0 * i / 48000.0));
    YSampleAnalysisPitch detector;
    g.AnalyzeSample(detector);
    ASSERT_TRUE(g.SampleAvailable) << Utf8(g.AnalysisResult);
    const std::string text = Utf8(g.AnalysisResult);
    EXPECT_NE(text.find("Sample was analyzed successfully."), std::string::npos) << text;
    EXPECT_NE(text.find("length of a period 480 samples"), std::string::npos) << text;
    EXPECT_NEAR(g.SampleMagnitudes[0], 1.0f, 1e-4);
    for (int32_t k = 1; k < 256; ++k)
        ASSERT_LT(g.SampleMagnitudes[k], 0.05f) << k;
    EXPECT_EQ(g.Mode, YSignalGenerator::kHarmonics);
}

TEST(SampleAnalysisPitch, SilenceHasNoPitch)
{
    YSignalGenerator g;
    g.GetHarmonicsSample().Setup(1, 48000.0, 48000, true);
    YSampleAnalysisPitch detector;
    g.AnalyzeSample(detector);
    EXPECT_FALSE(g.SampleAvailable);
    EXPECT_EQ(Utf8(g.AnalysisResult), "Unable to detect the sample pitch.");
}
}  // namespace
}  // namespace sample_analysis_pitch_test
