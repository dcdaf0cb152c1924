#include "PitchTestSignals.h"
#include "pitch/YPitchShifter.h"
#include "pitch/YSpectralFrame.h"

#include <gtest/gtest.h>

#include "core/YPhase.h"
#include "core/YRounding.h"

#include <algorithm>
#include <climits>
#include <random>
#include <cmath>
#include <vector>

namespace spectral_frame_test
{
namespace {

TEST(FindSpectralPeaks, PeaksStandAboveTwoNeighboursAndRegionsEndAtTheFirstMinimum)
{
    //                     0  1  2  3  4  5  6  7  8  9 10 11 12
    const float m[] = {0, 1, 5, 1, 0, 0, 2, 7, 2, 3, 9, 1, 0};
    int peaks[13], regions[14];
    const int count = FindSpectralPeaks(m, 13, peaks, regions, INT_MAX);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(peaks[0], 2);
    EXPECT_EQ(peaks[1], 7);
    EXPECT_EQ(peaks[2], 10);
    EXPECT_EQ(regions[0], 1);
    EXPECT_EQ(regions[1], 4);  // first of the two zeros between 2 and 7
    EXPECT_EQ(regions[2], 8);
    EXPECT_EQ(regions[3], 13);
    EXPECT_EQ(FindSpectralPeaks(m, 13, peaks, regions, 2), 2);
    EXPECT_EQ(FindSpectralPeaks(m, 4, peaks, regions, INT_MAX), 0);
    EXPECT_EQ(regions[0], 4);
}

TEST(SmoothSpectrumExp, ConstantSpectrumSagsAtTheEdges)
{
    std::vector<float> flat(512, 1.0f), envelope(512);
    SmoothSpectrumExp(flat.data(), envelope.data(), 512, 48000.0);
    const float middle = envelope[256];
    EXPECT_GT(middle, 0.0f);
    EXPECT_NEAR(envelope[200] / middle, 1.0f, 1e-4);
    EXPECT_LT(envelope[0], 0.9f * middle);
    EXPECT_LT(envelope[511], 0.9f * middle);
}

// A hand-made analysed frame of N = 2048 at 2048 Hz (one hertz per bin).
struct Frame
{
    static constexpr int kN = 2048;
    static constexpr int kHalf = kN / 2;

    Frame()
    {
        a.SetupWithSpectra(0.75, double(kN), kN);
        state.SetSize(kN);
        spectrum.assign(kN, 0.0f);
    }
    // Peaks of the given magnitude with a small triangle around each (three bins per side), and
    // a faint one near the top: the last region always reaches N/2, so an upward shift drops it.
    void SetPeaks(std::vector<int> bins, float magnitude = 100.0f)
    {
        a.magnitudes.Zero();
        bins.push_back(kHalf - 10);
        for (int b : bins)
            for (int d = -3; d <= 3; ++d)
                a.magnitudes[b + d] = (b == kHalf - 10 ? 1.0f : magnitude) / float(1 + 3 * std::abs(d));
        for (int k = 0; k < kHalf; ++k)
        {
            a.binFrequencies[k] = k;
            a.phases[k] = 0.0f;
        }
        a.level = magnitude;
        a.peakCount = FindSpectralPeaks(a.magnitudes.GetData(), kHalf, a.peaks.GetData(), a.regions.GetData(), INT_MAX);
        SmoothSpectrumExp(a.magnitudes.GetData(), a.envelope.GetData(), kHalf, a.sampleRate);
    }
    float Magnitude(int k) const { return std::hypot(spectrum[size_t(2 * k)], spectrum[size_t(2 * k + 1)]); }
    int Loudest() const
    {
        int best = 1;
        for (int k = 1; k < kHalf; ++k)
            if (Magnitude(k) > Magnitude(best))
                best = k;
        return best;
    }

    YSpectralFrame a;
    YSpectrumBuffer state;
    std::vector<float> spectrum;
};

TEST(YSpectralFrame, RatioTwoMovesPeaksAndDropsThoseThatWouldPassNyquist)
{
    Frame f;
    f.SetPeaks({300, 700});
    // 700 would land at 1400, beyond N/2 = 1024: that ends the loop.
    f.a.ShiftFrame(2.0, 1.0, 0.0, 1.0, f.state, f.spectrum.data(), false);
    EXPECT_FLOAT_EQ(f.Magnitude(600), 100.0f);
    EXPECT_FLOAT_EQ(f.Magnitude(601), 25.0f);
    EXPECT_FLOAT_EQ(f.Magnitude(300), 0.0f);
    for (int k = 700; k < Frame::kHalf; ++k)
        ASSERT_EQ(f.Magnitude(k), 0.0f) << k;
    // The peak's output phase advanced by the shifted frequency over one hop.
    const double advance = std::remainder(600.0 * f.a.expectedAdvance, 2.0 * std::numbers::pi);
    EXPECT_NEAR(f.state.phases[600], advance, 1e-9);
    EXPECT_FALSE(f.state.useAlternate);
}

TEST(YSpectralFrame, RatioOneKeepsEveryRegionAndContinuesThePhases)
{
    Frame f;
    f.SetPeaks({100, 250});
    f.a.ShiftFrame(1.0, 0.5, 0.0, 1.0, f.state, f.spectrum.data(), false);
    for (int k : {97, 100, 103, 247, 250, 253})
        EXPECT_FLOAT_EQ(f.Magnitude(k), 0.5f * f.a.magnitudes[k]) << k;
    const double first = f.state.phases[100];
    f.a.ShiftFrame(1.0, 0.5, 0.0, 1.0, f.state, f.spectrum.data(), false);
    EXPECT_NEAR(std::remainder(f.state.phases[100] - first - 100 * f.a.expectedAdvance, 2 * std::numbers::pi), 0.0, 1e-9);
}

TEST(YSpectralFrame, RatioHalfNarrowsRegionsAndUsesTheAlternatePhases)
{
    Frame f;
    f.SetPeaks({400, 410});
    f.a.ShiftFrame(0.5, 1.0, 0.0, 1.0, f.state, f.spectrum.data(), false);
    EXPECT_TRUE(f.state.useAlternate);
    EXPECT_FLOAT_EQ(f.Magnitude(200), 100.0f);
    EXPECT_FLOAT_EQ(f.Magnitude(205), 100.0f);
    // Each region, narrowed by half, still covers its neighbours next to the peak.
    EXPECT_FLOAT_EQ(f.Magnitude(201), f.a.magnitudes[401]);
    EXPECT_FLOAT_EQ(f.Magnitude(204), f.a.magnitudes[409]);
    EXPECT_EQ(f.Loudest(), 200);
}

TEST(YSpectralFrame, KillBelowPitchSilencesPartialsUnderTheDetectedPitch)
{
    for (bool kill : {false, true})
    {
        Frame f;
        f.SetPeaks({50, 200, 400});
        f.a.detectEnabled = true;
        f.a.killBelowPitch = kill;
        f.a.pitch = 200.0;
        f.a.pitchBin = 200;
        f.a.ShiftFrame(1.5, 1.0, 0.0, 1.0, f.state, f.spectrum.data(), false);
        EXPECT_FLOAT_EQ(f.Magnitude(300), 100.0f);
        EXPECT_FLOAT_EQ(f.Magnitude(600), 100.0f);
        EXPECT_FLOAT_EQ(f.Magnitude(75), 0.0f);
        // Kept unshifted, or removed.
        EXPECT_FLOAT_EQ(f.Magnitude(50), kill ? 0.0f : 100.0f) << "kill " << kill;
    }
}

TEST(YSpectralFrame, FormantWeightingFollowsTheEnvelopeAndCapsAtFortyDecibels)
{
    // Keep amount 1 moves each bin back to the envelope at its output bin.
    Frame f;
    f.SetPeaks({100, 130});
    f.a.ShiftFrameWithFormants(1.3, 1.0, 1.0, 1.0, f.state, f.spectrum.data(), false);
    const double ratio = double(f.a.envelope[130]) / f.a.envelope[100];
    EXPECT_NEAR(f.Magnitude(130), ratio * 100.0, ratio * 1e-3);

    // A far louder formant where the peak lands: the weight stops at 100 (40 dB).
    Frame loud;
    loud.SetPeaks({100, 300});
    for (int d = -3; d <= 3; ++d)
        loud.a.magnitudes[300 + d] *= 1e5f;
    // An envelope of a higher rate's shorter smoothing keeps the two formants apart.
    SmoothSpectrumExp(loud.a.magnitudes.GetData(), loud.a.envelope.GetData(), Frame::kHalf, 48000.0);
    loud.a.ShiftFrameWithFormants(3.0, 1.0, 1.0, 1.0, loud.state, loud.spectrum.data(), false);
    ASSERT_GT(double(loud.a.envelope[300]) / loud.a.envelope[100], 100.0);
    EXPECT_NEAR(loud.Magnitude(300), 100.0f * 100.0f, 1.0f);

    // Keep amount 0 and formant scale 1 leave the magnitude as it is.
    Frame plain;
    plain.SetPeaks({100});
    plain.a.ShiftFrameWithFormants(1.1, 1.0, 0.0, 1.0, plain.state, plain.spectrum.data(), false);
    EXPECT_FLOAT_EQ(plain.Magnitude(110), 100.0f);
}

TEST(YSpectralFrame, AccumulateAddsAndLeavesDcAndNyquistAlone)
{
    Frame f;
    f.SetPeaks({100});
    f.spectrum.assign(Frame::kN, 1.0f);
    f.a.ShiftFrame(1.0, 1.0, 0.0, 1.0, f.state, f.spectrum.data(), true);
    EXPECT_EQ(f.spectrum[0], 1.0f);
    EXPECT_EQ(f.spectrum[1], 1.0f);
    EXPECT_EQ(f.spectrum[2 * 500], 1.0f);
    EXPECT_NEAR(f.spectrum[2 * 100], 1.0f + 100.0f * std::cos(f.state.phases[100]), 1e-3);
    f.a.ShiftFrame(1.0, 1.0, 0.0, 1.0, f.state, f.spectrum.data(), false);
    EXPECT_EQ(f.spectrum[0], 0.0f);
    EXPECT_EQ(f.spectrum[1], 0.0f);
    EXPECT_EQ(f.spectrum[2 * 500], 0.0f);
}

TEST(YPitchShifter, RatioOneReproducesAToneDelayedByOneFrame)
{
    const double fs = 48000.0;
    const int N = 1024;
    const auto input = HarmonicTone(300.0, fs, 24000, {1.0, 0.5, 0.3});
    YPitchShifter shifter;
    shifter.UpdateOverlap(N, shifter.GetOverlapRatio());
    shifter.SetSampleRate(fs);
    shifter.Prepare();
    shifter.phaseState.SetSize(N);
    EXPECT_EQ(shifter.GetBlockSize(), N);
    std::vector<float> out(input.size());
    shifter.Process(input.data(), out.data(), int(input.size()));
    // After a few frames the peak regions are resynthesised with their phases: the tone comes
    // back delayed by N, up to what falls outside every peak region.
    double error = 0.0, power = 0.0;
    for (size_t t = 8 * size_t(N); t < input.size(); ++t)
    {
        const double d = out[t] - input[t - size_t(N)];
        error += d * d;
        power += double(input[t]) * input[t];
    }
    EXPECT_LT(10.0 * std::log10(error / power), -30.0);
    // A shifter without detection never produces a pitch.
    EXPECT_EQ(shifter.analysis.pitch, -1.0);
}

// The shift written peak by peak, straight from its description: each region is placed before
// the next peak's phase is worked out, and with a ratio of 1 or more the output phases are the
// previous phases themselves.
struct PeakByPeak
{
    const YSpectralFrame& a;
    std::vector<double> outMag;

    void Place(int i, double r, bool keep, double gain, double keepAmount, double scale, const std::vector<double>& previous,
               std::vector<double>& output, bool formants, bool& stop)
    {
        const int half = a.GetFrameSize() / 2;
        const int p = a.peaks[i], lo = a.regions[i], hi = a.regions[i + 1];
        const double f = a.binFrequencies[p];
        int t = p, from = std::max(lo, 1), to = hi;
        double shifted = f;
        if (!keep)
        {
            t = YRoundToInt32(p * r);
            if (hi + t - p > half)
            {
                stop = true;
                return;
            }
            if (hi + t - p <= 0)
                return;
            shifted = f * r;
            from = lo;
            to = hi;
            if (f > shifted)
            {
                const double D = shifted / std::max(f, 1.0);
                from = p + YRoundToInt32((lo - p) * D);
                to = p + YRoundToInt32((hi - p) * D);
            }
        }
        const double A = YWrapPhase(((shifted - t * a.binWidth) * a.binsPerHertz + t) * a.expectedAdvance + previous[size_t(t)]);
        for (int j = from; j < to; ++j)
        {
            const int o = j + t - p;
            if (o < 1)
                continue;
            if (o >= half)
                break;
            double c = double(a.magnitudes[j]) * gain;
            if (formants)
            {
                const int e = int(std::clamp(std::trunc(((o - j) * keepAmount + j) * scale), 0.0, double(half - 1)));
                double w = double(a.envelope[e]) / double(a.envelope[j]);
                c *= w <= 100.0 ? w : 100.0;
            }
            if (c > outMag[size_t(o)])
            {
                outMag[size_t(o)] = c;
                output[size_t(o)] = a.phases[j] + (A - a.phases[p]);
            }
        }
    }

    // Returns the new phase state; outMag holds the placed magnitudes.
    std::vector<double> Shift(double r, double gain, double keepAmount, double scale, std::vector<double> phases, bool formants)
    {
        const int half = a.GetFrameSize() / 2;
        outMag.assign(size_t(half), 0.0);
        std::vector<double> alternate = phases;
        std::vector<double>& output = r < 1.0 ? alternate : phases;
        bool stop = false;
        const bool aroundPitch = a.detectEnabled && (a.keepBelowPitch || a.killBelowPitch) && a.pitch >= 0.0;
        for (int i = 0; i < a.peakCount && !stop; ++i)
        {
            const int p = a.peaks[i];
            if (aroundPitch && p < a.pitchBin)
            {
                if (a.killBelowPitch)
                    continue;
                if (p < 1)
                    break;
                Place(i, 1.0, true, gain, keepAmount, scale, phases, output, formants, stop);
            }
            else
            {
                if (p * r < 1.0)
                    break;
                Place(i, r, false, gain, keepAmount, scale, phases, output, formants, stop);
            }
        }
        return r < 1.0 ? alternate : phases;
    }
};

TEST(YSpectralFrame, ShiftPlacesEveryRegionAsThePeakByPeakRuleDoes)
{
    // A noisy analysed frame (many peaks, uneven regions) shifted two frames in a row, so that the
    // second frame reads the phases the first one wrote.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double r : {0.5, 0.93, 1.0, 1.07, 1.5, 2.0})
        for (bool aroundPitch : {false, true})
            for (bool formants : {false, true})
            {
                Frame f;
                for (int k = 0; k < Frame::kHalf; ++k)
                {
                    f.a.magnitudes[k] = float(1.0 + 200.0 * unit(rng) * unit(rng));
                    f.a.binFrequencies[k] = k + unit(rng) - 0.5;
                    f.a.phases[k] = float(2.0 * std::numbers::pi * (unit(rng) - 0.5));
                    f.state.phases[k] = 40.0 * (unit(rng) - 0.5);
                }
                f.a.level = 300.0f;
                f.a.detectEnabled = aroundPitch;
                f.a.pitch = 120.0;
                f.a.pitchBin = 120;
                f.a.peakCount = FindSpectralPeaks(f.a.magnitudes.GetData(), Frame::kHalf, f.a.peaks.GetData(), f.a.regions.GetData(), INT_MAX);
                SmoothSpectrumExp(f.a.magnitudes.GetData(), f.a.envelope.GetData(), Frame::kHalf, f.a.sampleRate);
                ASSERT_GT(f.a.peakCount, 100);
                PeakByPeak reference{f.a, {}};
                std::vector<double> want(f.state.phases.GetData(), f.state.phases.GetData() + Frame::kHalf);
                for (int frame = 0; frame < 2; ++frame)
                {
                    want = reference.Shift(r, 0.8, 0.6, 1.1, want, formants);
                    if (formants)
                        f.a.ShiftFrameWithFormants(r, 0.8, 0.6, 1.1, f.state, f.spectrum.data(), true);
                    else
                        f.a.ShiftFrame(r, 0.8, 0.6, 1.1, f.state, f.spectrum.data(), true);
                    const std::string where = "ratio " + std::to_string(r) + (aroundPitch ? " around pitch" : "") +
                                              (formants ? " formants" : "") + " frame " + std::to_string(frame);
                    for (int k = 0; k < Frame::kHalf; ++k)
                    {
                        ASSERT_EQ(f.a.outputMagnitudes[k], reference.outMag[size_t(k)]) << where << " bin " << k;
                        ASSERT_EQ(f.state.phases[k], want[size_t(k)]) << where << " bin " << k;
                    }
                }
            }
}

}  // namespace
}  // namespace spectral_frame_test
