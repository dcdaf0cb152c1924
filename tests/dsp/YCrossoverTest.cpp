#include "dsp/YCrossoverDesign.h"
#include "dsp/YLinearPhaseCrossover.h"

#include "core/YException.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace crossover_test
{
namespace
{
using V = std::vector<float>;
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Frequency response of a finite response at f Hz (a direct transform).
std::complex<double> ResponseAt(const V& h, double hz)
{
    const std::complex<double> rotate = std::polar(1.0, -2.0 * kPi * hz / kRate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (float x : h)
    {
        sum += double(x) * phasor;
        phasor *= rotate;
    }
    return sum;
}

double DecibelsAt(const V& h, double hz)
{
    return 20.0 * std::log10(std::abs(ResponseAt(h, hz)));
}

// Log-spaced frequencies from 30 Hz to 18 kHz.
std::vector<double> TestFrequencies()
{
    std::vector<double> f;
    for (int i = 0; i < 40; ++i)
        f.push_back(30.0 * std::pow(600.0, i / 39.0));
    return f;
}

V Impulse(size_t n)
{
    V v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}

// Every band of `input` through the analog crossover on one channel, block by block, the bands
// of each block in increasing order as the band splitting asks for them.
std::vector<V> AnalogBands(YCrossoverDesign& design, const V& input, int block)
{
    YCrossoverState state;
    const int bands = design.GetBandCount();
    std::vector<V> out(size_t(bands), V(input.size()));
    for (size_t at = 0; at < input.size(); at += size_t(block))
    {
        const int frames = int(std::min(input.size() - at, size_t(block)));
        for (int b = 0; b < bands; ++b)
            design.ProcessBand(state, b, input.data() + at, out[size_t(b)].data() + at, frames);
    }
    return out;
}

V Sum(const std::vector<V>& bands)
{
    V s(bands[0].size(), 0.0f);
    for (const V& b : bands)
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += b[i];
    return s;
}

// Every band of `input` through a FIR crossover, block by block.
std::vector<V> FirBands(YLinearPhaseCrossover& x, const V& input, int block)
{
    YFIRConvolverState state;
    x.PrepareState(state, block);
    std::vector<V> out(size_t(x.GetBandCount()), V(input.size()));
    for (size_t at = 0; at < input.size(); at += size_t(block))
    {
        const int frames = int(std::min(input.size() - at, size_t(block)));
        for (int b = 0; b < x.GetBandCount(); ++b)
            x.GetFilter(b).Process(state[b], input.data() + at, out[size_t(b)].data() + at, frames);
    }
    return out;
}

V Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    V v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}
}  // namespace

// ---- analog crossover ----

TEST(YCrossoverDesign, SlopesDesignTheirSections)
{
    struct Case
    {
        int slope;
        int32_t hpType, lpType, apType;
        int sections, allPassSections;
        std::vector<double> q;
    };
    const std::vector<Case> cases = {
        {0, YBiquadDesign::kLowPassBilinearComplement, YBiquadDesign::kLowPassBilinear, -1, 1, 0, {}},
        {1, YBiquadDesign::kLowPassZeroComplement, YBiquadDesign::kLowPassZero, -1, 1, 0, {}},
        {2, YBiquadDesign::kHighPass, YBiquadDesign::kLowPass, YBiquadDesign::kAllPass1, 1, 1, {0.5}},
        {3, YBiquadDesign::kHighPass, YBiquadDesign::kLowPass, YBiquadDesign::kAllPass, 1, 1, {0.7071}},
        {4, YBiquadDesign::kHighPass, YBiquadDesign::kLowPass, YBiquadDesign::kAllPass, 2, 2, {1.3066, 0.5412}},
        {5, YBiquadDesign::kHighPass, YBiquadDesign::kLowPass, YBiquadDesign::kAllPass, 3, 3,
         {1.9319, 0.7071, 0.5176}},
        {7, YBiquadDesign::kHighPass, YBiquadDesign::kLowPass, YBiquadDesign::kAllPass, 5, 5,
         {3.1962, 1.1013, 0.7071, 0.5612, 0.5062}},
    };
    const double points[2] = {300.0, 3000.0};
    for (const Case& c : cases)
    {
        YCrossoverDesign d;
        d.Design(3, points, kRate, c.slope);
        EXPECT_EQ(d.GetSlopeIndex(), c.slope);
        for (int k = 0; k < 2; ++k)
        {
            YFilterCascade5 &hp = d.GetHighPass(k), &lp = d.GetLowPass(k), &ap = d.GetAllPass(k);
            ASSERT_EQ(hp.count, c.sections) << c.slope;
            ASSERT_EQ(lp.count, c.sections) << c.slope;
            ASSERT_EQ(ap.count, c.allPassSections) << c.slope;
            for (int s = 0; s < c.sections; ++s)
            {
                EXPECT_EQ(hp.sections[s].Type, c.hpType);
                EXPECT_EQ(lp.sections[s].Type, c.lpType);
                EXPECT_DOUBLE_EQ(hp.sections[s].Frequency, points[k]);
                EXPECT_DOUBLE_EQ(lp.sections[s].SampleRate, kRate);
                EXPECT_EQ(hp.sections[s].GainDb, 0.0);
                if (!c.q.empty())
                {
                    EXPECT_NEAR(hp.sections[s].Q, c.q[size_t(s)], 1e-4) << c.slope << " section " << s;
                    EXPECT_NEAR(lp.sections[s].Q, c.q[size_t(s)], 1e-4);
                }
            }
            for (int s = 0; s < c.allPassSections; ++s)
            {
                EXPECT_EQ(ap.sections[s].Type, c.apType);
                if (c.slope >= 3)
                {
                    EXPECT_NEAR(ap.sections[s].Q, c.q[size_t(s)], 1e-4);
                }
            }
        }
    }
    // The table runs to order 18, largest Q first.
    EXPECT_NEAR(YCrossoverDesign::ButterworthQ(18, 1), 1.0 / (2.0 * std::sin(kPi / 36.0)), 1e-12);
    EXPECT_NEAR(YCrossoverDesign::ButterworthQ(18, 9), 1.0 / (2.0 * std::sin(17.0 * kPi / 36.0)), 1e-12);
    EXPECT_EQ(YCrossoverDesign::ButterworthQ(20, 1), 0.0);
}

// Slopes 0 and 1 split in series with complementary pairs: the bands add up to the input itself.
TEST(YCrossoverDesign, FirstOrderBandsSumExactlyToTheInput)
{
    const double points[4] = {120.0, 900.0, 4000.0, 12000.0};
    const V in = Noise(6000, 3);
    for (int slope : {0, 1})
        for (int block : {1, 64, 333})
        {
            YCrossoverDesign d;
            d.Design(5, points, kRate, slope);
            const std::vector<V> bands = AnalogBands(d, in, block);
            const V sum = Sum(bands);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR(sum[i], in[i], 2e-5f) << "slope " << slope << " block " << block << " at " << i;
            // Every band really is a part of the signal, not the whole of it or nothing.
            for (const V& b : bands)
            {
                double e = 0.0;
                for (float x : b)
                    e += double(x) * x;
                EXPECT_GT(e, 1.0);
                EXPECT_LT(e, 0.9 * 6000.0 / 3.0);
            }
        }
}

// Slopes 2 to 7: the bands sum to the all-pass that the bypass path applies, for every band
// count up to seven (whose state no longer fits inside the object).
TEST(YCrossoverDesign, SteepBandsSumToTheAllPassOfTheBypassPath)
{
    const double points[6] = {90.0, 400.0, 1500.0, 4000.0, 9000.0, 15000.0};
    const V in = Impulse(16384);
    for (int slope = 2; slope <= 7; ++slope)
        for (int bands : {2, 3, 4, 7})
        {
            YCrossoverDesign d;
            d.Design(bands, points, kRate, slope);
            const V sum = Sum(AnalogBands(d, in, 256));
            // Magnitude: flat.
            double worst = 0.0;
            for (double f : TestFrequencies())
                worst = std::max(worst, std::fabs(DecibelsAt(sum, f)));
            // The second-order slope's all-pass is a one-pole form whose phase matches the band
            // pair's only approximately; the Linkwitz-Riley pairs of the steeper slopes sum to
            // their all-passes exactly.
            const double tolerance = slope == 2 ? 0.1 : 0.001;
            EXPECT_LT(worst, tolerance) << "slope " << slope << " bands " << bands;
            // Phase: the same signal as the bypass path.
            if (slope >= 3)
            {
                YCrossoverState bypassState;
                V bypass(in.size());
                for (size_t at = 0; at < in.size(); at += 256)
                    d.ProcessAllPass(bypassState, 1, in.data() + at, bypass.data() + at, 256);
                double err = 0.0;
                for (size_t i = 0; i < in.size(); ++i)
                    err = std::max(err, double(std::fabs(sum[i] - bypass[i])));
                EXPECT_LT(err, 1e-4) << "slope " << slope << " bands " << bands;
            }
        }
}

TEST(YCrossoverDesign, CrossoverPointsSitAtMinusSixOrMinusThreeDecibels)
{
    const double point = 1000.0;
    const V in = Impulse(16384);
    for (int slope = 0; slope <= 7; ++slope)
    {
        if (slope == 1)
            continue;  // the form with an extra zero does not meet its partner at -3 dB
        YCrossoverDesign d;
        d.Design(2, &point, kRate, slope);
        const std::vector<V> bands = AnalogBands(d, in, 512);
        // Linkwitz-Riley pairs are each -6 dB at the point; the first-order Butterworth pair -3 dB.
        const double want = slope == 0 ? -3.0103 : -6.0206;
        EXPECT_NEAR(DecibelsAt(bands[0], point), want, 0.02) << slope;
        EXPECT_NEAR(DecibelsAt(bands[1], point), want, 0.02) << slope;
        // And the point is where the bands cross: below it the low band is louder.
        EXPECT_GT(DecibelsAt(bands[0], 0.8 * point), DecibelsAt(bands[1], 0.8 * point));
        EXPECT_LT(DecibelsAt(bands[0], 1.25 * point), DecibelsAt(bands[1], 1.25 * point));
        // An octave below the point the high band of a Linkwitz-Riley pair (a squared Butterworth
        // of order N) is down by 1 / (1 + 2^2N): about 6 N dB per order.
        if (slope >= 3)
        {
            const int order = 2 * (slope - 2);
            EXPECT_NEAR(DecibelsAt(bands[1], 0.5 * point), -20.0 * std::log10(1.0 + std::pow(2.0, 2 * order)), 1.0)
                << slope;
        }
    }
    // With three bands every inner point is where its two neighbours meet.
    const double points[2] = {250.0, 4000.0};
    YCrossoverDesign d;
    d.Design(3, points, kRate, 4);
    const std::vector<V> bands = AnalogBands(d, in, 512);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_NEAR(DecibelsAt(bands[size_t(k)], points[k]), DecibelsAt(bands[size_t(k + 1)], points[k]), 0.02);
        EXPECT_NEAR(DecibelsAt(bands[size_t(k)], points[k]), -6.02, 0.05);
    }
}

TEST(YCrossoverDesign, BlockSizesDoNotChangeTheBands)
{
    const double points[3] = {200.0, 1000.0, 6000.0};
    const V in = Noise(3000, 8);
    for (int slope : {0, 2, 5})
    {
        YCrossoverDesign d;
        d.Design(4, points, kRate, slope);
        const std::vector<V> whole = AnalogBands(d, in, 3000);
        for (int block : {1, 7, 128})
        {
            const std::vector<V> pieces = AnalogBands(d, in, block);
            for (size_t b = 0; b < whole.size(); ++b)
                for (size_t i = 0; i < in.size(); ++i)
                    ASSERT_NEAR(pieces[b][i], whole[b][i], 1e-5f) << slope << " " << block << " band " << b;
        }
    }
}

TEST(YCrossoverDesign, FewerThanTwoBandsAndOutOfRangeSlotsPassThrough)
{
    const V in = Noise(500, 4);
    V out(in.size());
    YCrossoverDesign one;
    one.Design(1, nullptr, kRate, 3);
    YCrossoverState state;
    one.ProcessBand(state, 0, in.data(), out.data(), 500);
    EXPECT_EQ(out, in);

    // The bypass path gets a channel index; one beyond the band count must stay inside the state
    // and give the same all-pass.
    const double point = 800.0;
    YCrossoverDesign d;
    d.Design(2, &point, kRate, 4);
    YCrossoverState a, b;
    V viaSlot1(in.size()), viaSlot5(in.size());
    d.ProcessAllPass(a, 1, in.data(), viaSlot1.data(), 500);
    d.ProcessAllPass(b, 5, in.data(), viaSlot5.data(), 500);
    EXPECT_EQ(viaSlot1, viaSlot5);
    EXPECT_NE(viaSlot1, in);
    // First-order slopes have no all-pass: the bypass path copies.
    d.Design(2, &point, kRate, 0);
    d.ProcessAllPass(a, 0, in.data(), out.data(), 500);
    EXPECT_EQ(out, in);
}

TEST(YCrossoverState, RecordsMoveToTheHeapAboveSixBandsAndBack)
{
    YCrossoverState s;
    s.SetBandCount(6);
    EXPECT_EQ(s.GetRecordCount(), 144);
    EXPECT_TRUE(s.RecordsInline());
    s.SetBandCount(7);
    EXPECT_EQ(s.GetRecordCount(), 196);
    EXPECT_EQ(s.GetRecordCapacity(), 256);
    EXPECT_FALSE(s.RecordsInline());
    // Every record is its own: the last one of the last band is inside the block.
    s.GetRecord(6, YCrossoverState::kLowPassSecond, 6).sections[4].y2 = 3.0;
    s.GetRecord(0, YCrossoverState::kHighPass, 0).sections[0].x1 = 2.0;
    // An unchanged count keeps the memories ...
    s.SetBandCount(7);
    EXPECT_EQ(s.GetRecord(6, YCrossoverState::kLowPassSecond, 6).sections[4].y2, 3.0);
    // ... a changed one clears them.
    s.SetBandCount(6);
    EXPECT_EQ(s.GetRecordCount(), 144);
    EXPECT_TRUE(s.RecordsInline());
    EXPECT_EQ(s.GetRecord(0, YCrossoverState::kHighPass, 0).sections[0].x1, 0.0);
    s.GetRecord(5, YCrossoverState::kAllPass, 5).sections[0].y1 = 1.0;
    s.Reset();
    EXPECT_EQ(s.GetRecord(5, YCrossoverState::kAllPass, 5).sections[0].y1, 0.0);
}

TEST(YCrossoverDesign, PreparedStatesProcessWithoutAllocating)
{
    const double points[6] = {100.0, 300.0, 1000.0, 3000.0, 8000.0, 14000.0};
    const V in = Noise(1024, 9);
    V out(1024);
    for (int slope : {0, 2, 7})
        for (int bands : {4, 7})
        {
            YCrossoverDesign d;
            d.Design(bands, points, kRate, slope);
            YCrossoverStateArray states;
            states.Resize(2);
            for (int c = 0; c < 2; ++c)
            {
                states[c].SetBandCount(bands);
                states[c].PrepareScratch(1024);
            }
            AllocationCounter counter;
            for (int block : {1024, 17, 512, 1})
                for (int c = 0; c < 2; ++c)
                {
                    for (int b = 0; b < bands; ++b)
                        d.ProcessBand(states[c], b, in.data(), out.data(), block);
                    d.ProcessAllPass(states[c], c, in.data(), out.data(), block);
                }
            EXPECT_EQ(counter.Count(), 0) << slope << " " << bands;
        }
}

// ---- FIR crossovers ----

TEST(YLinearPhaseCrossover, TwoBandsAreALowPassAndItsExactInverse)
{
    const int L = 512;
    for (bool hybrid : {false, true})
    {
        YLinearPhaseCrossover x;
        const double point = hybrid ? 6000.0 : 2000.0;
        x.Design(2, &point, kRate, L, hybrid);
        ASSERT_EQ(x.GetBandCount(), 2);
        const YFIRFilter &low = x.GetFilter(0), &high = x.GetFilter(1);
        ASSERT_EQ(low.GetLength(), L);
        ASSERT_EQ(high.GetLength(), L);
        EXPECT_EQ(low.GetFFTSize(), 2 * L);
        EXPECT_EQ(x.GetLatency(), (L + 2 * L) / 2);
        for (int i = 0; i < L; ++i)
            ASSERT_NEAR(low.GetKernel()[i] + high.GetKernel()[i], i == L / 2 ? 1.0f : 0.0f, 1e-7f) << i;
        // Centred at L / 2 and symmetric out to the outermost designed tap.
        for (int k = 1; k <= L / 4; ++k)
            ASSERT_EQ(low.GetKernel()[L / 2 - k], low.GetKernel()[L / 2 + k]) << k;
        for (int i = 0; i < L / 4; ++i)
            ASSERT_EQ(low.GetKernel()[i], 0.0f);
        // A Hybrid point fills fewer taps, around the same centre.
        if (hybrid)
        {
            const int e = int(180.0 * kRate / (point * 14.357078426905355)) | 1;
            EXPECT_EQ(low.GetEffectiveLength(), e);
            EXPECT_EQ(low.GetKernel()[L / 2 + e / 2 + 1], 0.0f);
            EXPECT_NE(low.GetKernel()[L / 2 + e / 2], 0.0f);
        }
    }
    // At 20 kHz a Hybrid low-pass keeps 31 taps.
    YLinearPhaseCrossover x;
    const double top = 20000.0;
    x.Design(2, &top, kRate, 2048, true);
    EXPECT_EQ(x.GetFilter(0).GetEffectiveLength(), 31);
}

// The measured latency of every FIR design equals the reported one, and the bands sum back to
// the input delayed by it.
TEST(YLinearPhaseCrossover, ImpulseComesBackAfterTheReportedLatency)
{
    const double points[3] = {200.0, 2000.0, 8000.0};
    enum Kind
    {
        kLinear,
        kHybrid,
        kFromAnalog12,  // the inverted odd bands of the 12 dB/oct slope
        kFromAnalog24,
    };
    for (Kind kind : {kLinear, kHybrid, kFromAnalog12, kFromAnalog24})
        for (int bands : {2, 4})
        {
            const int L = 2048;
            YLinearPhaseCrossover x;
            YCrossoverDesign analog;
            if (kind == kFromAnalog12 || kind == kFromAnalog24)
            {
                analog.Design(bands, points, kRate, kind == kFromAnalog12 ? 2 : 3);
                x.DesignFromAnalog(bands, analog, L);
            }
            else
                x.Design(bands, points, kRate, L, kind == kHybrid);
            const int latency = x.GetLatency();
            EXPECT_EQ(latency, 3 * L / 2);
            const std::vector<V> out = FirBands(x, Impulse(size_t(latency + L)), 100);
            const V sum = Sum(out);
            const auto peak = std::max_element(sum.begin(), sum.end(), [](float a, float b) {
                return std::fabs(a) < std::fabs(b);
            });
            EXPECT_EQ(peak - sum.begin(), latency) << kind << " " << bands;
            EXPECT_NEAR(*peak, 1.0f, 1e-5f) << kind << " " << bands;
            // For these points (no two transition bands overlap) the sum is the delayed impulse.
            for (size_t i = 0; i < sum.size(); ++i)
            {
                if (int(i) == latency)
                    continue;
                ASSERT_NEAR(sum[i], 0.0f, 1e-6f) << kind << " " << bands << " at " << i;
            }
            // Each band is symmetric about the same moment (linear or zero phase).
            for (const V& b : out)
                for (int k = 1; k < L / 2; k += 7)
                    ASSERT_NEAR(b[size_t(latency - k)], b[size_t(latency + k)], 2e-6f) << kind << " k " << k;
            // Nothing comes out before the kernels begin.
            for (int i = 0; i < L; ++i)
                ASSERT_EQ(sum[size_t(i)], 0.0f) << i;
        }
}

TEST(YLinearPhaseCrossover, BandsMeetAtMinusSixDecibels)
{
    const double points[3] = {300.0, 2500.0, 9000.0};
    const int L = 2048;
    YLinearPhaseCrossover linear, fromAnalog;
    linear.Design(4, points, kRate, L, false);
    YCrossoverDesign analog;
    analog.Design(4, points, kRate, 4);
    fromAnalog.DesignFromAnalog(4, analog, L);
    for (YLinearPhaseCrossover* x : {&linear, &fromAnalog})
    {
        const std::vector<V> bands = FirBands(*x, Impulse(size_t(3 * L)), 512);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(DecibelsAt(bands[size_t(k)], points[k]), -6.02, 0.05) << k;
            EXPECT_NEAR(DecibelsAt(bands[size_t(k + 1)], points[k]), -6.02, 0.05) << k;
        }
        // Far from a band it is deep down.
        EXPECT_LT(DecibelsAt(bands[0], 4000.0), -60.0);
        EXPECT_LT(DecibelsAt(bands[3], 1000.0), -60.0);
    }
    // The analog-derived bands keep the analog bands' magnitudes.
    const std::vector<V> iir = AnalogBands(analog, Impulse(16384), 512);
    const std::vector<V> fir = FirBands(fromAnalog, Impulse(size_t(3 * L)), 512);
    for (size_t b = 0; b < 4; ++b)
        for (double f : {100.0, 300.0, 1000.0, 2500.0, 5000.0, 12000.0})
        {
            const double want = DecibelsAt(iir[b], f);
            if (want > -40.0)
            {
                EXPECT_NEAR(DecibelsAt(fir[b], f), want, 0.05) << b << " " << f;
            }
        }
}

TEST(YLinearPhaseCrossover, PreparedStatesProcessWithoutAllocating)
{
    const double points[2] = {500.0, 5000.0};
    YLinearPhaseCrossover x;
    x.Design(3, points, kRate, 1024, true);
    YFIRConvolverStateArray states;
    states.Resize(2);
    for (int c = 0; c < 2; ++c)
        x.PrepareState(states[c], 512);
    const V in = Noise(512, 2);
    V out(512);
    AllocationCounter counter;
    for (int block : {512, 1, 100, 512, 3})
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 3; ++b)
                x.GetFilter(b).Process(states[c][b], in.data(), out.data(), block);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YLinearPhaseCrossover, RejectsBadKernelLengthsAndMismatchedDesigns)
{
    const double points[2] = {500.0, 5000.0};
    YLinearPhaseCrossover x;
    for (int length : {0, 2, 1000, -8})
        EXPECT_THROW(x.Design(3, points, kRate, length, false), YException) << length;
    YCrossoverDesign analog;
    analog.Design(3, points, kRate, 3);
    try
    {
        x.DesignFromAnalog(2, analog, 1024);
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetCode(), YException::kInvalidArgument);
    }
    // Fewer than two bands design nothing.
    x.Design(1, points, kRate, 1024, false);
    EXPECT_EQ(x.GetBandCount(), 0);
    EXPECT_EQ(x.GetLatency(), 0);
}

TEST(YOwnedArrayT, GrowsShrinksAndHandsBackWhatItTakesOff)
{
    YFIRFilterArray filters;
    filters.Resize(3);
    filters[0].DesignLowPass(1000.0, kRate, 64, -1.0, false);
    YFIRFilter* first = &filters[0];
    filters.Resize(9);
    EXPECT_EQ(filters.GetCount(), 9);
    EXPECT_EQ(&filters[0], first);  // objects stay where they are
    EXPECT_EQ(filters[0].GetLength(), 65);
    auto removed = filters.Truncate(1);
    EXPECT_EQ(filters.GetCount(), 1);
    EXPECT_EQ(removed.size(), 8u);
    filters.Resize(0);
    EXPECT_EQ(filters.GetCount(), 0);
    YCrossoverStateArray states;
    states.Resize(2);
    states[1].SetBandCount(8);
    states.Clear();
    EXPECT_EQ(states.GetCount(), 0);
}
}  // namespace crossover_test
