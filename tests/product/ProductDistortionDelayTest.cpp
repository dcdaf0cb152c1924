// The product's tap-delay slots and its distortion slot are the real modules, and the
// "Distorion ON", "Drive" and "Dry/Wet" macros reach the distortion: harmonic distortion of a
// sine (scipy) rises with "Drive", and "Dry/Wet" at 0 gives the signal without the distortion.
#include "ProductHost.h"

#include "../dsp/PythonOracle.h"
#include "modules/delay/YDelayTap.h"
#include "modules/distortion/YDistortion.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace product_distortion_delay_test
{
using namespace product_test;

namespace
{
constexpr Steinberg::Vst::ParamID kDistortionOn = 15, kDrive = 16, kDryWet = 17;
// "Transpose" at its bank "0" bypasses the first harmonizer (the built-in value transposes by +2).
constexpr Steinberg::Vst::ParamID kTranspose = 6;
constexpr double kRate = 48000.0;
constexpr double kTone = 987.7666;  // B5: a note the corrector leaves where it is

std::vector<float> Tone(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(0.25 * std::sin(2.0 * M_PI * kTone * double(i) / kRate));
    return v;
}

// The steady last half second of the left output.
std::vector<float> Render(ProductHost& host)
{
    host.Set(kTranspose, 0.5);
    const std::vector<float> tone = Tone(size_t(1.5 * kRate));
    const std::vector<float> left = host.Render(tone, tone, {512})[0];
    return std::vector<float>(left.end() - long(kRate / 2), left.end());
}
}  // namespace

TEST(ProductModules, TheTapDelaySlotsAndTheDistortionSlotAreTheRealModules)
{
    auto p = MakeProduct();
    for (const char* name : {"Late", "SV Late", "KF Late"})
        EXPECT_NE(dynamic_cast<YDelayTap*>(Slot(*p, name).GetPlugin()), nullptr) << name;
    EXPECT_NE(dynamic_cast<YDistortion*>(Slot(*p, "Distortion 1").GetPlugin()), nullptr);
    EXPECT_FALSE(Slot(*p, "Distortion 1").GetEnabled().Get()) << "off at the defaults, so the sound is as before";
}

TEST(ProductModules, DriveRaisesTheDistortionOfASineAndDryWetZeroGivesTheDrySignal)
{
    const char* const thd = R"PY(
import sys
import numpy as np
from scipy import signal
f0 = float(sys.stdin.readline())
for line in sys.stdin.read().strip().split('\n'):
    x = np.array([float(v) for v in line.split()])
    f, p = signal.periodogram(x, 48000, window='blackmanharris')
    def band(h):
        return p[(f > f0 * h - 40) & (f < f0 * h + 40)].sum()
    print(np.sqrt(sum(band(h) for h in range(2, 24)) / band(1)))
)PY";
    std::ostringstream input;
    input << kTone << '\n';
    char number[32];
    for (double drive : {0.0, 0.5, 1.0})
    {
        ProductHost host;
        host.Set(kDistortionOn, 1.0);
        host.Set(kDrive, drive);
        host.Set(kDryWet, 1.0);
        for (float v : Render(host))
        {
            std::snprintf(number, sizeof number, "%.9g ", double(v));
            input << number;
        }
        input << '\n';
    }
    const PythonResult r = RunPython(thd, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<double> figures;
    for (const auto& row : ParseRows(r.out))
        figures.insert(figures.end(), row.begin(), row.end());
    ASSERT_EQ(figures.size(), 3u);
    std::printf("THD at Drive 0, 50, 100 %%: %.4f %.4f %.4f\n", figures[0], figures[1], figures[2]);
    EXPECT_LT(figures[0], figures[1]);
    EXPECT_LT(figures[1], figures[2]);

    // "Dry/Wet" 0: the distortion's slot gives back what it gets.
    ProductHost off;
    const std::vector<float> dry = Render(off);
    ProductHost mixed;
    mixed.Set(kDistortionOn, 1.0);
    mixed.Set(kDrive, 1.0);
    mixed.Set(kDryWet, 0.0);
    const std::vector<float> out = Render(mixed);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], dry[i], 1e-6) << i;
}
}  // namespace product_distortion_delay_test
