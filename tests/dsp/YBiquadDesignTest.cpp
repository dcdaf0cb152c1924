// Section design against an independent computation: the analogue prototypes of the section
// types taken through scipy's bilinear transform with the frequency pre-warped to the design
// frequency, and the first-order forms from their defining formulas.
#include "simd/YBiquadDesign.h"

#include "PythonOracle.h"
#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace biquad_design_test
{
namespace
{
struct Case
{
    int type;
    double gainDb, frequency, rate, q;
};

const char* kOracle = R"(
import sys
import numpy as np
from scipy.signal import bilinear

for line in sys.stdin:
    if not line.strip():
        continue
    t, g, f, fs, q = line.split()
    t = int(t); g = float(g); f = float(f); fs = float(fs); q = float(q)
    w = 2 * np.pi * f / fs
    A = 10 ** (g / 40)
    k = np.tan(w / 2)
    wa = 2 * fs * k        # pre-warped: the bilinear transform maps wa to w
    S = [1 / wa**2, 1 / wa, 1]   # s^2, s, 1 scaled by wa
    def poly(c2, c1, c0):
        return [c2 / wa**2, c1 / wa, c0]
    if t == 0:
        b = poly(1, A / q, 1); a = poly(1, 1 / (A * q), 1)
    elif t == 2:
        r = np.sqrt(A) / q
        b = [A * x for x in poly(1, r, A)]; a = poly(A, r, 1)
    elif t == 3:
        r = np.sqrt(A) / q
        b = [A * x for x in poly(A, r, 1)]; a = poly(1, r, A)
    elif t == 4:
        b = poly(0, 0, 1); a = poly(1, 1 / q, 1)
    elif t == 5:
        b = poly(1, 0, 0); a = poly(1, 1 / q, 1)
    elif t == 8:
        b = poly(0, 1 / q, 0); a = poly(1, 1 / q, 1)
    elif t == 9:
        b = poly(1, 0, 1); a = poly(1, 1 / q, 1)
    elif t == 10:
        b = poly(1, -1 / q, 1); a = poly(1, 1 / q, 1)
    elif t in (14, 15):
        b = [0, 1]; a = [1 / wa, 1]
    if t in (0, 2, 3, 4, 5, 8, 9, 10, 14, 15):
        bz, az = bilinear(b, a, fs)
        bz = np.concatenate([bz, np.zeros(3 - len(bz))]) / az[0]
        az = np.concatenate([az, np.zeros(3 - len(az))]) / az[0]
        if t == 15:   # 1 - H: same poles, numerator denominator - numerator
            bz = az - bz
        out = [bz[0], -az[1], bz[1], -az[2], bz[2]]
    else:
        p = np.exp(-w)
        if t == 6:
            out = [1 - p, p, 0, 0, 0]
        elif t == 7:
            out = [(1 + p) / 2, p, -(1 + p) / 2, 0, 0]
        elif t == 11:
            out = [p, p, -1, 0, 0]
        elif t in (12, 13):
            # one pole at p, a zero at -z with z = 0.13015964383300485; DC gain 1
            z = 0.13015964383300485
            b0 = (1 - p) / (1 + z)
            out = [b0, p, b0 * z, 0, 0]
            if t == 13:
                out = [1 - b0, p, -p - b0 * z, 0, 0]
    print(' '.join(repr(float(x)) for x in out))
)";

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const double rates[] = {44100.0, 96000.0};
    const double freqs[] = {31.5, 1000.0, 7500.0, 17000.0};
    const double qs[] = {0.5, 0.7071, 4.0};
    for (int type : {0, 2, 3, 4, 5, 8, 9, 10})
        for (double rate : rates)
            for (double f : freqs)
                for (double q : qs)
                    for (double g : {-12.0, 0.0, 7.5})
                        cases.push_back({type, g, f, rate, q});
    for (int type : {6, 7, 11, 12, 13, 14, 15})
        for (double rate : rates)
            for (double f : {0.0, 20.0, 1000.0, 15000.0})
                if (f > 0.0 || type < 14)  // the bilinear forms have no design at 0 Hz
                    cases.push_back({type, 6.0, f, rate, 1.0});
    return cases;
}

// Magnitude squared of a section at angle w.
double Power(const YBiquadDesign& s, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    const auto num = s.b0 + s.b1 * z1 + s.b2 * z2;
    const auto den = 1.0 - s.a1n * z1 - s.a2n * z2;
    return std::norm(num / den);
}
}  // namespace

TEST(YBiquadDesign, CoefficientsMatchAnIndependentDesign)
{
    const auto cases = Cases();
    std::ostringstream input;
    input.precision(17);
    for (const auto& c : cases)
        input << c.type << ' ' << c.gainDb << ' ' << c.frequency << ' ' << c.rate << ' ' << c.q << '\n';
    const PythonResult r = RunPython(kOracle, input.str());
    ASSERT_EQ(r.status, 0) << "python3 with numpy and scipy (scripts/install-deps) is needed";
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        YBiquadDesign s;
        s.SetFilter(c.type, c.gainDb, c.frequency, c.rate, c.q);
        const double got[5] = {s.b0, s.a1n, s.b1, s.a2n, s.b2};
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(got[k], rows[i][size_t(k)], 1e-12)
                << "type " << c.type << " gain " << c.gainDb << " f " << c.frequency << " rate " << c.rate << " q "
                << c.q << " coefficient " << k;
        EXPECT_EQ(s.Changed, 1);
        EXPECT_EQ(s.Type, c.type);
    }
}

TEST(YBiquadDesign, PeakAtZeroDecibelsPassesThrough)
{
    for (int type : {YBiquadDesign::kPeak, YBiquadDesign::kPeakAnalog})
    {
        YBiquadDesign s;
        s.SetFilter(type, 0.0, 2000.0, 48000.0, 1.4);
        EXPECT_DOUBLE_EQ(s.b0, 1.0);
        EXPECT_DOUBLE_EQ(s.b1, -s.a1n);
        EXPECT_DOUBLE_EQ(s.b2, -s.a2n);
    }
    // The analogue-matched peak at unity gain is exactly the plain peak.
    YBiquadDesign plain, analog;
    plain.SetFilter(YBiquadDesign::kPeak, 0.0, 9000.0, 44100.0, 0.8);
    analog.SetFilter(YBiquadDesign::kPeakAnalog, 0.0, 9000.0, 44100.0, 0.8);
    EXPECT_EQ(plain.b0, analog.b0);
    EXPECT_EQ(plain.a1n, analog.a1n);
    EXPECT_EQ(plain.b2, analog.b2);
}

TEST(YBiquadDesign, AnalogMatchedPeakFollowsThePrototypeAtNyquist)
{
    const double pi = std::numbers::pi;
    for (double f : {3000.0, 10000.0, 15000.0})
    {
        const double rate = 44100.0, q = 1.0, db = 12.0;
        YBiquadDesign analog, plain;
        analog.SetFilter(YBiquadDesign::kPeakAnalog, db, f, rate, q);
        plain.SetFilter(YBiquadDesign::kPeak, db, f, rate, q);
        // The prototype (s^2 + s w A/q + w^2) / (s^2 + s w/(A q) + w^2), w the design angle,
        // evaluated at s = j pi.
        const double w = 2.0 * pi * f / rate, A = std::pow(10.0, db / 40.0);
        const std::complex<double> s(0.0, pi);
        const double prototype =
            std::norm((s * s + s * w * A / q + w * w) / (s * s + s * w / (A * q) + w * w));
        EXPECT_NEAR(Power(analog, pi), prototype, 1e-6 * prototype) << f;
        EXPECT_GT(std::fabs(Power(plain, pi) - prototype), 1e-3 * prototype) << f;
        // Both reach the full gain at the design frequency.
        EXPECT_NEAR(Power(analog, w), A * A * A * A, 1e-3 * A * A * A * A) << f;
    }
}

TEST(YBiquadDesign, GainFreeTypesIgnoreTheGain)
{
    for (int type : {4, 5, 8, 9, 10})
    {
        YBiquadDesign a, b;
        a.SetFilter(type, 0.0, 1234.0, 48000.0, 0.9);
        b.SetFilter(type, -17.0, 1234.0, 48000.0, 0.9);
        EXPECT_EQ(a.b0, b.b0) << type;
        EXPECT_EQ(a.b1, b.b1) << type;
        EXPECT_EQ(a.b2, b.b2) << type;
        EXPECT_EQ(a.a1n, b.a1n) << type;
        EXPECT_EQ(a.a2n, b.a2n) << type;
    }
}

TEST(YBiquadDesign, FirstOrderForms)
{
    YBiquadDesign s;
    s.SetFilter(YBiquadDesign::kLowPass6, 0.0, 0.0, 44100.0, 1.0);
    EXPECT_EQ(s.b0, 0.0);
    EXPECT_EQ(s.a1n, 1.0);
    for (double f : {50.0, 2500.0, 18000.0})
    {
        // Type 12 has a gain of exactly 1 at DC; 12 + 13 and 14 + 15 sum to a pass-through.
        YBiquadDesign lp, hp;
        lp.SetFilter(12, 0.0, f, 48000.0, 1.0);
        EXPECT_NEAR((lp.b0 + lp.b1) / (1.0 - lp.a1n), 1.0, 1e-12) << f;
        for (int pair : {12, 14})
        {
            lp.SetFilter(pair, 0.0, f, 48000.0, 1.0);
            hp.SetFilter(pair + 1, 0.0, f, 48000.0, 1.0);
            EXPECT_EQ(lp.a1n, hp.a1n);
            EXPECT_NEAR(lp.b0 + hp.b0, 1.0, 1e-15) << pair;
            EXPECT_NEAR(lp.b1 + hp.b1, -lp.a1n, 1e-15) << pair;
        }
        // First-order designs leave the second-order fields as they were.
        YBiquadDesign keep;
        keep.SetFilter(YBiquadDesign::kPeak, 3.0, 100.0, 48000.0, 1.0);
        const double cosOmega = keep.CosOmega, alpha = keep.Alpha;
        keep.SetFilter(YBiquadDesign::kAllPass1, 0.0, f, 48000.0, 1.0);
        EXPECT_EQ(keep.CosOmega, cosOmega);
        EXPECT_EQ(keep.Alpha, alpha);
        EXPECT_EQ(keep.GainDb, 3.0);
        EXPECT_NEAR(Power(keep, 1.0), 1.0, 1e-12);  // an all-pass
    }
}

TEST(YBiquadDesign, SetGainReproducesTheDesignAndRejectsFirstOrderTypes)
{
    for (int type : {0, 1, 2, 3})
    {
        YBiquadDesign s;
        s.SetFilter(type, 9.0, 800.0, 44100.0, 2.0);
        const YBiquadDesign first = s;
        s.SetGain(std::exp(9.0 * 0.05756462732485114));
        EXPECT_EQ(s.b0, first.b0) << type;
        EXPECT_EQ(s.b1, first.b1) << type;
        EXPECT_EQ(s.b2, first.b2) << type;
        EXPECT_EQ(s.a1n, first.a1n) << type;
        EXPECT_EQ(s.a2n, first.a2n) << type;
        // Another gain changes the section as a fresh design would.
        YBiquadDesign other;
        other.SetFilter(type, -4.0, 800.0, 44100.0, 2.0);
        s.SetGain(std::pow(10.0, -4.0 / 40.0));
        EXPECT_NEAR(s.b0, other.b0, 1e-13) << type;
        EXPECT_NEAR(s.a1n, other.a1n, 1e-13) << type;
    }
    YBiquadDesign s;
    s.SetFilter(YBiquadDesign::kLowPass6, 0.0, 500.0, 44100.0, 1.0);
    const double b0 = s.b0;
    s.Changed = 0;
    try
    {
        s.SetGain(2.0);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Invalid filter type.");
    }
    EXPECT_EQ(s.b0, b0);
    EXPECT_EQ(s.Changed, 1);
    // An unknown type takes the second-order path and fails the same way.
    YBiquadDesign bad;
    EXPECT_THROW(bad.SetFilter(16, 0.0, 100.0, 44100.0, 1.0), YException);
    EXPECT_THROW(bad.SetFilter(-1, 0.0, 100.0, 44100.0, 1.0), YException);
}
}  // namespace biquad_design_test
