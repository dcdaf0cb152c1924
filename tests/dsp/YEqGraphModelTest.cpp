// The equaliser model: default band layouts, band parameter registration, band expansion into
// sections (widths, repeated cut sections, harmonic series, band listening), the response of the
// section list against an independent design in Python, and the per-channel processing.
#include "dsp/YEqGraphModel.h"

#include "PythonOracle.h"
#include "dsp/YEqBandParameters.h"
#include "parameters/YParameter.h"
#include "simd/YSimdFilterKernels.h"

#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace eq_graph_model_test
{
namespace
{
// A model with n default bands at 48 kHz.
struct Model
{
    explicit Model(int32_t n, double rate = 48000.0)
    {
        eq.SetBandCount(n);
        eq.RegisterBandParameters(YString());
        eq.UpdateBands(false);
        eq.SetSampleRate(2, rate);
    }
    YEqShapeData& Band(int32_t i) { return eq.Bands()[i]; }
    // Only band i on, with the given shape; the response rebuilt.
    void Only(int32_t i)
    {
        for (int32_t k = 0; k < eq.Bands().GetCount(); ++k) eq.Bands()[k].Enabled = k == i;
    }
    void Update()
    {
        for (int32_t k = 0; k < eq.Bands().GetCount(); ++k) eq.Bands()[k].SnapApplied();
        eq.UpdateResponse();
    }
    YEqGraphModel eq;
};
}  // namespace

TEST(YEqGraphModel, SixBandDefaultLayout)
{
    Model m(6);
    ASSERT_EQ(m.eq.Bands().GetCount(), 6);
    for (int32_t k = 0; k < 6; ++k)
    {
        const YEqShapeData& b = m.Band(k);
        EXPECT_NEAR(b.X, 1.30103 + 3.0 * (k + 1) / 7.0, 1e-5) << k;
        EXPECT_EQ(b.Enabled != 0, k == 3) << k;
        EXPECT_EQ(b.Y, 0.0);
        EXPECT_EQ(b.QPosition, 0.8746168546108438);
        EXPECT_EQ(b.Type, k == 0 ? 2 : k == 5 ? 3 : 0) << k;
        EXPECT_EQ(b.AppliedX, b.X);
    }
    EXPECT_NEAR(std::pow(10.0, m.Band(0).X), 53.7, 0.05);
    EXPECT_NEAR(std::pow(10.0, m.Band(5).X), 7455.2, 0.05);
}

TEST(YEqGraphModel, ThreeBandDefaultLayout)
{
    Model m(3);
    const double expected[3][4] = {{2, 2.3010299956639813, -3.0, 0.9}, {0, 3.1505149978319906, 3.0, 0.9},
                                   {3, 4.0, -3.0, 0.9}};
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(m.Band(k).Type, int32_t(expected[k][0]));
        EXPECT_NEAR(m.Band(k).X, expected[k][1], 1e-12);
        EXPECT_EQ(m.Band(k).Y, expected[k][2]);
        EXPECT_EQ(m.Band(k).QPosition, expected[k][3]);
        EXPECT_EQ(m.Band(k).Enabled, 0);
    }
    EXPECT_NEAR(std::pow(10.0, m.Band(1).X), 1414.2, 0.1);
}

TEST(YEqGraphModel, UnforcedUpdateKeepsEditsAndForcedUpdateRestoresDefaults)
{
    Model m(6);
    m.Band(2).X = 3.5;
    m.eq.UpdateBands(false);
    EXPECT_EQ(m.Band(2).X, 3.5);
    EXPECT_EQ(m.Band(2).AppliedX, 3.5);
    m.eq.UpdateBands(true);
    EXPECT_NEAR(m.Band(2).X, 1.30103 + 9.0 / 7.0, 1e-5);
}

TEST(YEqGraphModel, BandCountOutsideOneToThirtyTwoIsRefused)
{
    YEqGraphModel eq;
    EXPECT_THROW(eq.SetBandCount(0), YException);
    EXPECT_THROW(eq.SetBandCount(33), YException);
    EXPECT_THROW(eq.UpdateBands(false), YException);
}

TEST(YEqGraphModel, SixBandsRegisterFortyTwoHiddenParameters)
{
    Model m(6);
    ASSERT_EQ(m.eq.GetParameterBlockCount(), 6);
    const char* names[] = {"Enable", "Frequency", "Gain", "Q", "Type", "Harmonics", "Harmonics semitones"};
    std::vector<std::string> ids;
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t i = 0; i < YEqBandParameters::kRegistered; ++i)
        {
            YParameter& p = m.eq.BandParameters(k).Registered(i);
            ids.push_back(Utf8(p.GetId()));
            EXPECT_EQ(ids.back(), std::string(names[i]) + " " + std::to_string(k + 1));
            EXPECT_FALSE(p.HasOption(YParameterBase::kOptionStored));
            EXPECT_EQ(p.GetOwner(), nullptr);
        }
    EXPECT_EQ(ids.size(), 42u);
    EXPECT_EQ(ids.front(), "Enable 1");
    EXPECT_EQ(ids.back(), "Harmonics semitones 6");
    YEqBandParameters& first = m.eq.BandParameters(0);
    EXPECT_NEAR(first.Frequency.Value().GetDefault(), 1.3010299956639813 + 3.0 / 7.0, 1e-12);
    EXPECT_EQ(first.HarmonicsSemitones.Value().GetDefault(), 12.0);
    EXPECT_NEAR(first.HarmonicsSemitones.Value().m_Fine, 0.01175, 1e-12);
    // Linked: the parameters read and write the band's fields.
    first.Gain.Value().Set(5.0);
    EXPECT_EQ(m.Band(0).Y, 5.0);
    m.Band(0).X = 2.0;
    EXPECT_EQ(first.Frequency.Value().Get(), 2.0);
    first.Type.Value().Set(4);
    EXPECT_EQ(m.Band(0).Type, 4);
}

TEST(YEqGraphModel, WidthSetsTheSectionQuality)
{
    struct Case
    {
        double width, q;
    } cases[] = {{0.0, 20.0}, {1.0, 0.05}, {0.8746168546108438, 0.7071067811865476}};
    for (const Case& c : cases)
    {
        Model m(6);
        m.Only(3);
        m.Band(3).QPosition = c.width;
        m.Band(3).HarmonicsMaxCount = 0;
        m.Update();
        ASSERT_EQ(m.eq.GetSectionCount(), 1);
        EXPECT_NEAR(m.eq.GetSection(0).Design.Q, c.q, 1e-12) << c.width;
    }
}

TEST(YEqGraphModel, CutBandsRepeatTheirSectionForTheOrder)
{
    Model m(6);
    m.Only(3);
    m.Band(3).Type = YBiquadDesign::kLowPass;
    m.Band(3).Order = 3;
    m.Update();
    ASSERT_EQ(m.eq.GetSectionCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m.eq.GetSection(i).Design.Type, YBiquadDesign::kLowPass);
        EXPECT_EQ(m.eq.GetSection(i).Design.b0, m.eq.GetSection(0).Design.b0);
        EXPECT_EQ(m.eq.GetSection(i).Band, &m.Band(3));
    }
    // A switched-off copy is left out; a huge order makes no more sections than there are switches.
    m.Band(3).HarmonicsItems[1] = false;
    m.Update();
    EXPECT_EQ(m.eq.GetSectionCount(), 3);
    m.Band(3).Order = 1000000;
    m.Update();
    EXPECT_EQ(m.eq.GetSectionCount(), 16);
}

TEST(YEqGraphModel, HarmonicSeriesHalvesItsGainUntilATinyStep)
{
    Model m(6);
    m.Only(3);
    YEqShapeData& b = m.Band(3);
    b.X = 2.0;  // 100 Hz
    b.Y = 6.0;
    b.HarmonicsDepth = 0.5;
    b.HarmonicsSemitones = 1.0;  // geometric steps of a semitone stay far below Nyquist
    m.Update();
    // 6 * 0.5^k down to the last at or above 0.001 dB: k = 0 .. 12.
    ASSERT_EQ(m.eq.GetSectionCount(), 13);
    double gain = 6.0, f = 100.0;
    for (int32_t k = 0; k < 13; ++k)
    {
        EXPECT_NEAR(m.eq.GetSection(k).Design.GainDb, gain, 1e-12) << k;
        EXPECT_NEAR(m.eq.GetSection(k).Design.Frequency, f, 1e-9) << k;
        gain *= 0.5;
        f *= std::exp2(1.0 / 12.0);
    }
    EXPECT_GE(m.eq.GetSection(12).Design.GainDb, 0.001);
}

TEST(YEqGraphModel, OctaveHarmonicsLinearAndGeometric)
{
    for (bool linear : {true, false})
    {
        Model m(6);
        m.Only(3);
        YEqShapeData& b = m.Band(3);
        b.X = 2.0;
        b.Y = 6.0;
        b.HarmonicsDepth = 1.0;
        b.HarmonicsLinear = linear;
        m.Update();
        ASSERT_GE(m.eq.GetSectionCount(), 3);
        EXPECT_NEAR(m.eq.GetSection(1).Design.Frequency, 200.0, 1e-9);
        EXPECT_NEAR(m.eq.GetSection(2).Design.Frequency, linear ? 300.0 : 400.0, 1e-9);
        const double q0 = m.eq.GetSection(0).Design.Q;
        EXPECT_NEAR(m.eq.GetSection(1).Design.Q, linear ? 0.9 * q0 + 2.0 : q0, 1e-12);
    }
}

TEST(YEqGraphModel, BandListeningHearsOnlyWhatTheBandChanges)
{
    Model m(6);
    m.Only(3);
    m.eq.ListenFlags[0] = true;
    m.eq.ListenBand = 3;
    // A high-pass band becomes low-pass sections of the same count.
    m.Band(3).Type = YBiquadDesign::kHighPass;
    m.Band(3).Order = 1;
    m.Update();
    ASSERT_EQ(m.eq.GetSectionCount(), 2);
    EXPECT_EQ(m.eq.GetSection(0).Design.Type, YBiquadDesign::kLowPass);
    // A 0 dB peak becomes H - 1 of a peak of 20 log10 2 dB: exactly 1 at its centre.
    m.Band(3).Type = YBiquadDesign::kPeak;
    m.Band(3).Y = 0.0;
    m.Update();
    ASSERT_EQ(m.eq.GetSectionCount(), 1);
    EXPECT_NEAR(m.eq.GetSection(0).Design.GainDb, 20.0 * std::log10(2.0), 1e-12);
    EXPECT_NEAR(m.eq.ResponseDb(std::pow(10.0, m.Band(3).X), 0), 0.0, 1e-9);
    // Listening leaves the other bands out.
    m.Band(1).Enabled = 1;
    m.Update();
    EXPECT_EQ(m.eq.GetSectionCount(), 1);
}

namespace
{
// Expands bands and designs their sections independently, then prints the summed magnitude in dB
// of every band set at the asked frequencies.
const char* kResponseOracle = R"(
import sys
import numpy as np
from scipy.signal import bilinear, freqz

def design(t, g, f, fs, q):
    A = 10 ** (g / 40)
    wa = 2 * fs * np.tan(np.pi * f / fs)
    def poly(c2, c1, c0):
        return [c2 / wa**2, c1 / wa, c0]
    if t == 0:
        b = poly(1, A / q, 1); a = poly(1, 1 / (A * q), 1)
    elif t == 2:
        r = np.sqrt(A) / q; b = [A * x for x in poly(1, r, A)]; a = poly(A, r, 1)
    elif t == 3:
        r = np.sqrt(A) / q; b = [A * x for x in poly(A, r, 1)]; a = poly(1, r, A)
    elif t == 4:
        b = poly(0, 0, 1); a = poly(1, 1 / q, 1)
    elif t == 5:
        b = poly(1, 0, 0); a = poly(1, 1 / q, 1)
    return bilinear(b, a, fs)

def expand(t, x, g, p, order, depth, count, semis, linear, fs):
    q = 20 - 19.95 * p ** 0.25
    f = min(max(10 ** x, 20.0), fs / 2 - 1)
    out = [(t, g, f, q)]
    if t >= 4:
        out += [(t, g, f, q)] * order
        return out
    fk = f
    for k in range(1, min(count, 16) + 1):
        g *= depth
        if abs(g) < 0.001:
            break
        if linear:
            fk = f * (k + 1) ** (0.5 * 2 ** (semis / 12)); q = 0.9 * q + 2
        else:
            fk = fk * 2 ** (semis / 12)
        if fk >= fs / 2:
            break
        out.append((t, g, fk, q))
    return out

fs = 48000.0
lines = sys.stdin.read().split('\n')
freqs = [float(v) for v in lines[0].split()]
w = 2 * np.pi * np.array(freqs) / fs
for line in lines[1:]:
    if not line.strip():
        continue
    total = np.zeros(len(freqs))
    for band in line.split(';'):
        v = [float(s) for s in band.split()]
        for (t, g, f, q) in expand(int(v[0]), v[1], v[2], v[3], int(v[4]), v[5], int(v[6]), v[7], v[8] > 0, fs):
            b, a = design(t, g, f, fs, q)
            _, h = freqz(b, a, worN=w)
            total += 20 * np.log10(np.abs(h))
    print(' '.join(repr(float(x)) for x in total))
)";

struct BandCase
{
    int32_t type;
    double x, gain, width;
    int32_t order;
    double depth;
    int32_t count;
    double semitones;
    bool linear;
};
}  // namespace

TEST(YEqGraphModel, ResponseMatchesAnIndependentDesign)
{
    const std::vector<std::vector<BandCase>> sets = {
        {{0, 3.0, 6.0, 0.5, 0, 0.0, 16, 12.0, false}},
        {{2, 2.2, -9.0, 0.9, 0, 0.0, 16, 12.0, false}, {3, 3.9, 4.5, 0.3, 0, 0.0, 16, 12.0, false}},
        {{4, 3.5, 0.0, 0.8746168546108438, 3, 0.0, 16, 12.0, false}},
        {{5, 2.0, 0.0, 0.7, 1, 0.0, 16, 12.0, false}, {0, 3.3, -12.0, 0.95, 0, 0.0, 16, 12.0, false}},
        {{0, 2.0, 8.0, 0.97, 0, 0.6, 5, 12.0, true}},
        {{0, 2.3, -6.0, 0.97, 0, 0.7, 16, 7.0, false}},
    };
    const std::vector<double> freqs = {25.0, 60.0, 100.0, 180.0, 250.0, 440.0, 1000.0, 2500.0, 6000.0, 12000.0, 19000.0};
    std::ostringstream input;
    input.precision(17);
    for (double f : freqs) input << f << ' ';
    input << '\n';
    for (const auto& set : sets)
    {
        for (size_t i = 0; i < set.size(); ++i)
        {
            const BandCase& b = set[i];
            input << (i ? ";" : "") << b.type << ' ' << b.x << ' ' << b.gain << ' ' << b.width << ' ' << b.order << ' '
                  << b.depth << ' ' << b.count << ' ' << b.semitones << ' ' << (b.linear ? 1 : 0);
        }
        input << '\n';
    }
    const PythonResult r = RunPython(kResponseOracle, input.str());
    ASSERT_EQ(r.status, 0) << "python3 with numpy and scipy (scripts/install-deps) is needed";
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), sets.size());
    for (size_t s = 0; s < sets.size(); ++s)
    {
        Model m(6);
        m.Only(-1);
        for (size_t i = 0; i < sets[s].size(); ++i)
        {
            const BandCase& c = sets[s][i];
            YEqShapeData& b = m.Band(int32_t(i));
            b.Enabled = 1, b.Type = c.type, b.X = c.x, b.Y = c.gain, b.QPosition = c.width, b.Order = c.order;
            b.HarmonicsDepth = c.depth, b.HarmonicsMaxCount = c.count, b.HarmonicsSemitones = c.semitones;
            b.HarmonicsLinear = c.linear;
        }
        m.Update();
        for (size_t k = 0; k < freqs.size(); ++k)
            EXPECT_NEAR(m.eq.ResponseDb(freqs[k], 0), rows[s][k], 0.01) << "set " << s << " at " << freqs[k] << " Hz";
    }
}

TEST(YEqGraphModel, ProcessingFollowsTheBandsAndTheirChannels)
{
    Model m(3);
    for (int32_t k = 0; k < 3; ++k) m.Band(k).Enabled = 1;
    m.Band(1).Left = 0;  // the peak acts on the right channel only
    m.eq.UpdateFilters();
    const int32_t n = 512;
    std::vector<float> in(n), left(n), right(n), reference(n);
    for (int32_t i = 0; i < n; ++i) in[size_t(i)] = float(std::sin(0.05 * i) + 0.3 * std::sin(0.9 * i));
    YEqChannelState stateLeft, stateRight;
    m.eq.Process(0, stateLeft, in.data(), left.data(), n);
    m.eq.Process(1, stateRight, in.data(), right.data(), n);
    // The same bands run by hand: left skips the peak.
    YBiquadState s[3];
    for (int32_t channel = 0; channel < 2; ++channel)
    {
        for (auto& x : s) x = YBiquadState{};
        reference = in;
        for (int32_t k = 0; k < 3; ++k)
        {
            if (k == 1 && channel == 0) continue;
            const YBiquadDesign& d = m.Band(k).Section;
            for (float& v : reference)
            {
                const double x = v, y = d.b0 * x + d.b1 * s[k].x1 + d.b2 * s[k].x2 + d.a1n * s[k].y1 + d.a2n * s[k].y2;
                s[k].x2 = s[k].x1, s[k].x1 = x, s[k].y2 = s[k].y1, s[k].y1 = y;
                v = float(y);
            }
        }
        const std::vector<float>& got = channel == 0 ? left : right;
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(got[size_t(i)], reference[size_t(i)], 1e-5) << channel << " " << i;
    }
}

TEST(YEqGraphModel, ParallelBandsAverageOrSum)
{
    Model m(3);
    for (int32_t k = 0; k < 3; ++k) m.Band(k).Enabled = 1;
    m.eq.UpdateFilters();
    const int32_t n = 300;
    std::vector<float> in(n);
    for (int32_t i = 0; i < n; ++i) in[size_t(i)] = float(std::sin(0.02 * i * i / n));
    std::vector<float> each[3];
    for (int32_t k = 0; k < 3; ++k)
    {
        each[k].resize(n);
        YBiquadState s;
        YSimdKernelTable::VecBiquadFilter(&m.Band(k).Section, &s, in.data(), each[k].data(), n);
    }
    m.eq.Parallel = true;
    for (int32_t mode : {1, 2})
    {
        m.eq.Combine = mode;
        YEqChannelState state;
        std::vector<float> out(in);
        m.eq.Process(0, state, out.data(), out.data(), n);  // in place
        for (int32_t i = 0; i < n; ++i)
        {
            const double sum = double(each[0][size_t(i)]) + each[1][size_t(i)] + each[2][size_t(i)];
            EXPECT_NEAR(out[size_t(i)], mode == 1 ? sum / 3.0 : sum, 1e-5) << mode << " " << i;
        }
    }
}
}  // namespace eq_graph_model_test
