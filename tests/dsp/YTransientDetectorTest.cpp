#include "PythonOracle.h"

#include "dsp/YTransientDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace transient_detector_test
{
// A power signal with silence, a step, a steady part, a fall and a second rise, at a low rate so
// that the windows stay short.
std::vector<float> Fixture()
{
    std::vector<float> x;
    for (int i = 0; i < 40; ++i) x.push_back(0.0f);
    for (int i = 0; i < 200; ++i) x.push_back(0.5f);
    for (int i = 0; i < 120; ++i) x.push_back(0.5f * std::exp(-0.03f * float(i)));
    for (int i = 0; i < 100; ++i) x.push_back(0.2f + 0.1f * std::sin(0.2f * float(i)) * 0.5f + 0.05f);
    return x;
}

// The detector written out again from its definition (float rings, double sums), per mode.
const char* const kOracle = R"(
import sys, numpy as np
lines = sys.stdin.read().split('\n')
window, rate, rising, mult = float(lines[0].split()[0]), float(lines[0].split()[1]), int(lines[0].split()[2]), int(lines[0].split()[3])
x = np.array([float(v) for v in lines[1].split()], dtype=np.float32)
q = window * window
cap = ((6571.60321045 * q + 1110.73858786) * q + 9.19609538838) * q + 0.010402976880000026 + ((-4340.17949486 * q - 139.423931897) * q - 0.354776623542) * window
n1 = max(1, int(max(window, 0.01) * rate)); n2 = max(1, int(window * rate))
r1 = np.zeros(n1, dtype=np.float32); r2 = np.zeros(n2, dtype=np.float32)
s1 = 0.0; s2 = 0.0; i1 = 0; i2 = 0; factor = rate / 44100.0
out = []
for v in x:
    s1 = float(v) + (s1 - float(r1[i1])); r1[i1] = v; i1 = (i1 + 1) % n1
    rms = np.sqrt(max(s1 / n1, 0.0))
    old = s2
    s2 = float(np.float32(rms)) + (s2 - float(r2[i2])); r2[i2] = np.float32(rms); i2 = (i2 + 1) % n2
    u = max(s2 / n2, 1e-8) / max(old / n2, 1e-8)
    if rising:
        c = (u - 1.0) * factor if u > 1.0 else 0.0
    else:
        c = (max(u, 1.0 / u) - 1.0) * factor
    o = np.float32(min(c, cap) / cap)
    out.append(float(v * o) if mult else float(o))
print(' '.join(repr(v) for v in out))
)";

TEST(TransientDetector, CapAndRateFactor)
{
    EXPECT_NEAR(YTransientDetector::Cap(0.05), 0.003914884068869563, 1e-17);
    YTransientDetector d;
    d.Setup(0.05, 88200.0);
    EXPECT_EQ(d.GetRateFactor(), 2.0);
    d.Setup(0.05, 44100.0);
    EXPECT_NEAR(d.GetRateFactor(), 1.0, 1e-15);
}

TEST(TransientDetector, MatchesAnIndependentVersionInEveryMode)
{
    const std::vector<float> x = Fixture();
    const double window = 0.05, rate = 800.0;  // windows of 40 samples
    for (int mode = 0; mode < 4; ++mode)
    {
        const bool rising = mode >= 2, multiply = (mode & 1) != 0;
        YTransientDetector d;
        d.Setup(window, rate);
        std::vector<float> y(x.size());
        // In two calls, dst = src in the second: the state carries over.
        const int32_t half = int32_t(x.size() / 2);
        auto run = [&](const float* s, float* t, int32_t n) {
            rising ? d.ProcessRising(s, t, n, multiply) : d.ProcessSymmetric(s, t, n, multiply);
        };
        run(x.data(), y.data(), half);
        std::copy(x.begin() + half, x.end(), y.begin() + half);
        run(y.data() + half, y.data() + half, int32_t(x.size()) - half);

        std::ostringstream in;
        in.precision(9);
        in << window << ' ' << rate << ' ' << int(rising) << ' ' << int(multiply) << '\n';
        for (float v : x) in << v << ' ';
        const PythonResult r = RunPython(kOracle, in.str());
        ASSERT_EQ(r.status, 0);
        const std::vector<std::vector<double>> rows = ParseRows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), x.size());
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], rows[0][i], 2e-6) << "mode " << mode << " sample " << i;
        // The step from silence saturates at the cap; the steady part falls back to 0.
        if (!multiply) EXPECT_FLOAT_EQ(y[41], 1.0f) << mode;
        EXPECT_NEAR(y[239], 0.0f, 1e-6) << mode;
        if (rising)
        {
            EXPECT_EQ(y[300], 0.0f);
        }
        else
        {
            EXPECT_GT(y[300], 0.0f);
        }
    }
}
}  // namespace transient_detector_test
