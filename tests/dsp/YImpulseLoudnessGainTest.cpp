#include "dsp/YImpulseLoudnessGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace impulse_loudness_gain_test
{
TEST(YImpulseLoudnessGain, ScaledAndSilentImpulses)
{
    const float unit = 1.0f;
    EXPECT_NEAR(ComputeImpulseLoudnessGain(48000.0, &unit, 1), 1.0, 1e-5);
    const float half = 0.5f;
    EXPECT_NEAR(ComputeImpulseLoudnessGain(48000.0, &half, 1), 2.0, 1e-5);
    std::vector<float> zeros(300, 0.0f);
    EXPECT_EQ(ComputeImpulseLoudnessGain(48000.0, zeros.data(), 300), 1.0);
    // A delayed unit impulse is still a unit gain (the convolution is circular).
    std::vector<float> delayed(1000, 0.0f);
    delayed[999] = 1.0f;
    EXPECT_NEAR(ComputeImpulseLoudnessGain(44100.0, delayed.data(), 1000), 1.0, 1e-4);
}

TEST(YImpulseLoudnessGain, LoudnessNotPeakDecides)
{
    // Two taps of 1 add 6 dB at low frequencies and cancel at Nyquist: pink noise gets louder
    // by close to 6 dB, and the gain is close to one half, deterministically.
    const float twoTaps[2] = {1.0f, 1.0f};
    const double g = ComputeImpulseLoudnessGain(48000.0, twoTaps, 2);
    EXPECT_GT(g, 0.45);
    EXPECT_LT(g, 0.7);
    EXPECT_EQ(g, ComputeImpulseLoudnessGain(48000.0, twoTaps, 2));
    // A high-pass difference is quieter on pink noise: the gain is above 1.
    const float difference[2] = {1.0f, -1.0f};
    EXPECT_GT(ComputeImpulseLoudnessGain(48000.0, difference, 2), 1.0);
}
}  // namespace impulse_loudness_gain_test
