// The multiband container: band parameters, crossover set-up, measured band sums, latency
// alignment, block processing and stored settings.
#include "MultibandTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/Oracle.h"

#include "core/YVariant.h"
#include "dsp/YDelayBuffer.h"
#include "dsp/YLinearPhaseCrossover.h"
#include "dsp/YFIRFilter.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace YAudioPluginMBTest
{
using namespace multiband_test;
using MB = YAudioPluginMB;

constexpr uint8_t kPlainFlags = MB::kHasDryWet | MB::kHasInputGain | MB::kHasOutputGain;

double Hz(YParameterDouble& limit) { return std::pow(10.0, limit.Value().Get()); }

std::string Bytes(const std::vector<float>& x)
{
    std::string s(x.size() * sizeof(float), '\0');
    std::memcpy(s.data(), x.data(), s.size());
    return s;
}

// The largest deviation in dB of the magnitude response of h from 0 dB, by numpy.
double MagnitudeDeviationDb(const std::vector<float>& h)
{
    // The distribution's interpreter has the distribution's numpy, even where another python3
    // comes first on the path.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const OracleResult r = RunOracle(
        python + " -c \"import sys, numpy as np; h = np.frombuffer(sys.stdin.buffer.read(), dtype='<f4').astype(np.float64); "
        "H = np.fft.rfft(h, 1 << 17); print(np.max(np.abs(20 * np.log10(np.abs(H)))))\"",
        Bytes(h));
    EXPECT_EQ(r.status, 0) << "python3 with numpy (scripts/install-deps) is needed";
    return r.status == 0 ? std::stod(r.out) : 1e9;
}

// Energy of (y - x delayed by d) relative to the energy of x, in dB, over the samples both cover.
double DelayErrorDb(const std::vector<float>& x, const std::vector<float>& y, int32_t d, int32_t skip = 0)
{
    double err = 0.0, ref = 0.0;
    for (size_t i = size_t(d + skip); i < y.size(); ++i)
    {
        const double e = double(y[i]) - double(x[i - size_t(d)]);
        err += e * e;
        ref += double(x[i - size_t(d)]) * double(x[i - size_t(d)]);
    }
    return 10.0 * std::log10(std::max(err, 1e-30) / ref);
}

// ---- construction and parameters ------------------------------------------------------------

TEST(MultibandParameters, SixBandProcessorsGiveSixBandsOfEachKindAndFiveDefaultPoints)
{
    auto mb = Make(Unity(6));
    EXPECT_EQ(mb->GetBandParameterCount(), 6);
    EXPECT_EQ(mb->GetBandLimitCount(), 5);
    EXPECT_EQ(mb->GetActiveBandCount(), 3);
    EXPECT_NEAR(Hz(mb->GetBandLimit(0)), 200.0, 1e-6);
    EXPECT_NEAR(Hz(mb->GetBandLimit(1)), 2000.0, 1e-6);
    for (int32_t k = 2; k < 5; ++k) EXPECT_NEAR(Hz(mb->GetBandLimit(k)), 440.0, 1e-6);
    EXPECT_EQ(YString(mb->GetBandGain(5).GetId()).CompareNoCase(YString("Gain5")), 0);
    EXPECT_EQ(YString(mb->GetBandLimit(0).GetId()).CompareNoCase(YString("Limit0")), 0);
}

TEST(MultibandParameters, FixedBandsSpreadThePointsEvenlyAndUseEveryBand)
{
    auto mb = Make(Unity(6), 48000.0, kPlainFlags | MB::kFixedBands);
    EXPECT_EQ(mb->GetActiveBandCount(), 6);
    const double expected[5] = {63.2456, 200.0, 632.456, 2000.0, 6324.56};
    for (int32_t k = 0; k < 5; ++k) EXPECT_NEAR(Hz(mb->GetBandLimit(k)) / expected[k], 1.0, 1e-4) << k;
}

TEST(MultibandParameters, SplitDryWetNamesWetThenDry)
{
    auto mb = Make(Unity(3), 48000.0, kPlainFlags | MB::kSplitDryWet);
    EXPECT_EQ(YString(mb->DryWetParameter.GetDisplayNameText()).CompareNoCase(YString("Wet")), 0);
    EXPECT_EQ(YString(mb->DryWet2Parameter.GetDisplayNameText()).CompareNoCase(YString("Dry")), 0);
    EXPECT_DOUBLE_EQ(mb->DryWet2Parameter.Value().Get(), 1.0);
}

TEST(MultibandParameters, MuteAndBypassAreNeverAutomatableGainsOnlyWithoutFixedBands)
{
    for (uint8_t flags : {kPlainFlags, uint8_t(kPlainFlags | MB::kFixedBands)})
    {
        auto mb = Make(Unity(4), 48000.0, flags);
        const bool fixed = (flags & MB::kFixedBands) != 0;
        for (int32_t b = 0; b < 4; ++b)
        {
            EXPECT_FALSE(mb->GetBandMute(b).HasOption(YParameterBase::kOptionAutomatable));
            EXPECT_FALSE(mb->GetBandBypass(b).HasOption(YParameterBase::kOptionAutomatable));
            EXPECT_EQ(mb->GetBandGain(b).HasOption(YParameterBase::kOptionAutomatable), !fixed);
            EXPECT_EQ(mb->GetBandPan(b).HasOption(YParameterBase::kOptionAutomatable), !fixed);
        }
    }
}

TEST(MultibandParameters, ConstructAndDestroyWithoutRegistrationIsClean)
{
    // Under the sanitizers this shows that nothing built half way leaks or is freed twice.
    auto mb = std::make_unique<TestMB>(TestMB::Descriptor(), Unity(6));
    EXPECT_EQ(mb->GetBandProcessorCount(), 6);
    EXPECT_EQ(mb->GetBandParameterCount(), 0);
    EXPECT_EQ(mb->GetActiveBandCount(), 1);
    EXPECT_EQ(mb->GetMasterProcessor(), nullptr);
    mb.reset();
}

TEST(MultibandParameters, ASeventhBandProcessorIsRefused)
{
    TestMB mb(TestMB::Descriptor(), Unity(6));
    EXPECT_THROW(mb.Add(BandModule::kUnity, 0), YException);
    EXPECT_EQ(mb.GetBandProcessorCount(), 6);
    EXPECT_THROW(mb.ResetBands(7, false), YException);
}

// ---- crossover set-up -------------------------------------------------------------------------

TEST(MultibandCrossover, TypesBuildTheirCrossoverWithItsLatency)
{
    struct Case
    {
        int32_t type, slope, built;
        bool fir;
    };
    const Case cases[] = {
        {MB::kAnalogLP, 0, MB::kAnalog, false},  {MB::kAnalogLP, 1, MB::kAnalog, false},
        {MB::kAnalogLP, 2, MB::kAnalogLP, true}, {MB::kAnalogLP, 7, MB::kAnalogLP, true},
        {MB::kLinearPhase, 3, MB::kLinearPhase, true}, {MB::kHybrid, 3, MB::kHybrid, true},
        {11, 3, MB::kSerial, false},               {12, 3, MB::kSerial, false},
        {13, 3, MB::kSerial, false},               {MB::kParallel, 3, MB::kParallel, false},
    };
    auto mb = Make(Unity(3));
    for (const Case& c : cases)
    {
        SetCrossover(*mb, c.type, c.slope);
        EXPECT_EQ(mb->GetActiveCrossoverType(), c.built) << c.type << "/" << c.slope;
        if (c.fir)
        {
            ASSERT_NE(mb->GetFIRCrossover(), nullptr);
            EXPECT_EQ(mb->GetCrossoverLatency(), mb->GetFIRCrossover()->GetLatency());
            EXPECT_GT(mb->GetCrossoverLatency(), 0);
        }
        else
            EXPECT_EQ(mb->GetCrossoverLatency(), 0) << c.type;
    }
}

TEST(MultibandCrossover, LinearPhaseAt44100UsesKernelsOf2048AndLatency3072)
{
    auto mb = Make(Unity(3), 44100.0);
    SetCrossover(*mb, MB::kLinearPhase);
    EXPECT_EQ(mb->GetFIRCrossover()->GetFilter(0).GetLength(), 2048);
    EXPECT_EQ(mb->GetCrossoverLatency(), 3072);
    EXPECT_EQ(mb->GetLatency(), 3072);
}

TEST(MultibandCrossover, LevelThresholdsRunFromMinus80AtTwentyHertzToZeroAtTwentyKilohertz)
{
    auto mb = Make(Unity(3));
    mb->GetBandLimit(0).Value().Set(std::log10(20.0));
    mb->GetBandLimit(1).Value().Set(std::log10(20000.0));
    SetCrossover(*mb, MB::kLevel);
    const YLevelSplitter& level = mb->GetLevelSplitter();
    EXPECT_NEAR((level.GetLower(0) + level.GetUpper(0)) / 2.0, -80.0, 1e-9);
    EXPECT_NEAR((level.GetLower(1) + level.GetUpper(1)) / 2.0, 0.0, 1e-9);
}

TEST(MultibandCrossover, OneBandBuildsNothingAndBandZeroGetsEveryMIDIEvent)
{
    auto mb = Make(Unity(6));
    mb->ResetBands(1, false);
    SetCrossover(*mb, MB::kLinearPhase);
    EXPECT_EQ(mb->GetCrossoverLatency(), 0);
    EXPECT_EQ(mb->GetFIRStateCount(), 0);
    for (int32_t index : {0, 1, 5, 6, 31, 100}) EXPECT_TRUE(mb->RoutesMIDI(0, index)) << index;
}

TEST(MultibandCrossover, MIDIMasksFollowEachContainersOwnBandCount)
{
    // Two containers with different numbers of band processors: each routes by its own count.
    auto six = Make(Unity(6));
    auto three = Make(Unity(3));
    SetCrossover(*six, MB::kAnalog);
    SetCrossover(*three, MB::kAnalog);
    EXPECT_TRUE(three->RoutesMIDI(1, 1));
    EXPECT_FALSE(three->RoutesMIDI(1, 2));
    EXPECT_TRUE(three->RoutesMIDI(1, 3));   // at or above its band count: every band
    EXPECT_TRUE(three->RoutesMIDI(0, 40));
    EXPECT_FALSE(six->RoutesMIDI(1, 3));    // band 3 of six is a band of its own
    EXPECT_TRUE(six->RoutesMIDI(1, 6));
}

TEST(MultibandCrossover, PanoramaAndMidSideWeights)
{
    auto mb = Make(Unity(2));
    mb->ResetBands(2, false);
    // p0 = 0.5: half way between 20 Hz and 20 kHz on the logarithmic scale.
    mb->GetBandLimit(0).Value().Set(std::log10(20.0) + 1.5);
    SetCrossover(*mb, MB::kPanorama);
    const YPanoramaSplitter& pan = mb->GetPanoramaSplitter();
    EXPECT_NEAR(pan.GetA(0), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(pan.GetA(1), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(pan.GetB(0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(pan.GetB(1), 2.0 / 3.0, 1e-12);
    SetCrossover(*mb, MB::kMidSide);
    EXPECT_NEAR(pan.GetA(0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(pan.GetB(1), 1.0 / 3.0, 1e-12);
}

TEST(MultibandCrossover, CrossoverPointsShowTheTypesDisplay)
{
    auto mb = Make(Unity(3));
    mb->GetBandLimit(0).Value().Set(std::log10(20.0) + 1.5);
    SetCrossover(*mb, MB::kPanorama);
    EXPECT_EQ(mb->GetBandLimit(0).GetValueText().CompareNoCase(YString("center")), 0);
    SetCrossover(*mb, MB::kAnalog);
    EXPECT_EQ(mb->GetBandLimit(0).GetDisplay(), YParameterCrossover::kFrequency);
}

// ---- measured band sums --------------------------------------------------------------------------

TEST(MultibandSplit, TwoBands24dBPerOctaveSumFlat)
{
    auto mb = Make(Unity(2));
    mb->ResetBands(2, false);
    SetCrossover(*mb, MB::kAnalog, 3);
    const auto out = RunBlocks(*mb, Impulse(32768), Impulse(32768));
    EXPECT_LT(MagnitudeDeviationDb(out[0]), 0.01);
}

TEST(MultibandSplit, LinearPhaseSumsToAPureDelay)
{
    for (int32_t bands : {2, 3})
    {
        auto mb = Make(Unity(bands));
        mb->ResetBands(bands, false);
        SetCrossover(*mb, MB::kLinearPhase);
        const int32_t d = mb->GetLatency();
        const auto x = Noise(48000, 7);
        const auto out = RunBlocks(*mb, x, x);
        EXPECT_LT(DelayErrorDb(x, out[0], d), -80.0) << bands;
    }
}

TEST(MultibandSplit, UnityBandsGiveTheInputDelayedByTheReportedLatency)
{
    struct Case
    {
        int32_t type;
        double gain;        // the stated difference: Parallel sums every band's whole input
        double errorDb;     // the largest error against gain x input delayed by the latency
    };
    const Case cases[] = {
        {MB::kAnalogLP, 1.0, -60.0}, {MB::kLinearPhase, 1.0, -80.0}, {MB::kHybrid, 1.0, -40.0},
        {MB::kPanorama, 1.0, -120.0}, {MB::kMidSide, 1.0, -120.0},   {MB::kParallel, 3.0, -120.0},
        {MB::kSerial, 1.0, -120.0},  {MB::kSpectrum, 1.0, -60.0},
    };
    for (const Case& c : cases)
    {
        auto mb = Make(Unity(3));
        SetCrossover(*mb, c.type, 3);
        const int32_t d = mb->GetLatency();
        const auto x = Noise(32768, 11);
        auto y = x;
        for (float& v : y) v *= 0.5f;
        const auto out = RunBlocks(*mb, x, y);
        std::vector<float> scaled = x;
        for (float& v : scaled) v = float(v * c.gain);
        EXPECT_LT(DelayErrorDb(scaled, out[0], d, 4096), c.errorDb) << "type " << c.type << " latency " << d;
    }
}

TEST(MultibandSplit, TwelveDbPerOctaveOddBandsComeOutInverted)
{
    auto mb = Make(Unity(2));
    mb->ResetBands(2, false);
    mb->GetBandLimit(0).Value().Set(std::log10(200.0));
    SetCrossover(*mb, MB::kAnalog, 2);
    mb->GetBandMute(0).Set(true);
    // Far above the point only band 1 passes: the output is the inverted input.
    const auto x = Sine(9600, 8000.0, 48000.0);
    const auto out = RunBlocks(*mb, x, x);
    double dot = 0.0, energy = 0.0;
    for (size_t i = 4800; i < x.size(); ++i) dot += double(out[0][i]) * x[i], energy += double(x[i]) * x[i];
    EXPECT_LT(dot / energy, -0.99);
}

// ---- latency and lifecycle ----------------------------------------------------------------------

TEST(MultibandLatency, BandsAlignToTheSlowestAndBypassDropsIt)
{
    auto mb = Make({BandModule::kDelay, BandModule::kUnity}, 48000.0, kPlainFlags, MB::kMasterSwitch | MB::kCompensateBandLatency);
    mb->ResetBands(2, false);
    SetCrossover(*mb, MB::kParallel);
    EXPECT_EQ(mb->GetLatency(), 64);
    const YPerBandDelayArray& align = mb->GetBandAlignDelays();
    ASSERT_EQ(align.GetBandCount(), 2);
    EXPECT_EQ(align.Get(0, 0).GetRequestedLength(), 0);
    EXPECT_EQ(align.Get(1, 0).GetRequestedLength(), 64);
    // Parallel with a delayed and an aligned band: both halves arrive together.
    const auto x = Noise(4096, 3);
    auto out = RunBlocks(*mb, x, x);
    std::vector<float> twice = x;
    for (float& v : twice) v *= 2.0f;
    EXPECT_LT(DelayErrorDb(twice, out[0], 64), -120.0);

    mb->GetBandBypass(0).Set(true);
    Feeder feeder(*mb);
    AllocationCounter allocations;
    feeder.Feed(x, x, nullptr);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(align.Get(1, 0).GetRequestedLength(), 0);
}

TEST(MultibandLatency, ALatencyBeyondTheReservedLinesWaitsForTheNextSetUp)
{
    auto mb = Make({BandModule::kDelay, BandModule::kUnity}, 48000.0, kPlainFlags, MB::kMasterSwitch | MB::kCompensateBandLatency);
    mb->ResetBands(2, false);
    SetCrossover(*mb, MB::kParallel);
    const YPerBandDelayArray& align = mb->GetBandAlignDelays();
    ASSERT_EQ(align.Get(1, 0).GetRequestedLength(), 64);
    const auto x = Noise(1024, 3);
    Feeder feeder(*mb);
    feeder.Feed(x, x, nullptr);
    mb->CancelLatencyCheck();
    mb->bands[0]->reportedLatency = 5000;
    AllocationCounter allocations;
    feeder.Feed(x, x, nullptr);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(align.Get(1, 0).GetRequestedLength(), 64);  // unchanged until the set-up
    EXPECT_GT(mb->GetLatencyCheckCountdown(), 0);
    mb->Setup();
    EXPECT_EQ(align.Get(1, 0).GetRequestedLength(), 5000);
}

TEST(MultibandLatency, SerialSumsTheBandLatenciesOtherTypesTakeTheLargest)
{
    auto mb = Make({BandModule::kDelay, BandModule::kDelay, BandModule::kUnity});
    SetCrossover(*mb, MB::kSerial);
    EXPECT_EQ(mb->GetLatency(), 128);
    SetCrossover(*mb, MB::kParallel);
    EXPECT_EQ(mb->GetLatency(), 64);
}

TEST(MultibandLatency, ANegativeBandTailGivesNoTail)
{
    auto mb = Make(Unity(3));
    SetCrossover(*mb, MB::kParallel);
    EXPECT_EQ(mb->GetTailLength(), 0);
    mb->bands[2]->tail = -1;
    EXPECT_EQ(mb->GetTailLength(), -1);
    mb->bands[2]->tail = 10;
    SetCrossover(*mb, MB::kAnalog);
    EXPECT_EQ(mb->GetTailLength(), 10 + MB::kAnalogTail);
    mb->ResetBands(1, false);
    EXPECT_EQ(mb->GetTailLength(), 0);
}

TEST(MultibandLifecycle, RowsOfInactiveBandsAreUnavailable)
{
    auto mb = Make(Unity(6));
    ASSERT_EQ(mb->GetActiveBandCount(), 3);
    EXPECT_TRUE(mb->IsBandRowAvailable(YString("Band 2 Level")));
    EXPECT_TRUE(mb->IsBandRowAvailable(YString("band 3 Level")));
    EXPECT_FALSE(mb->IsBandRowAvailable(YString("Band 4 Level")));
    EXPECT_TRUE(mb->IsBandRowAvailable(YString("Bands")));
    EXPECT_TRUE(mb->IsBandRowAvailable(YString("DryWet")));
}

TEST(MultibandLifecycle, HostParametersComeInTheirOrder)
{
    struct Rows : YParameterAutomationList
    {
        std::vector<YString> ids;
        void AddAutomationParameter(YParameter& p, const YString& group) override
        {
            YString id = group;
            if (!id.IsEmpty()) id.Append(YString(" "));
            id.Append(p.GetId().IsEmpty() ? YString(p.GetDisplayNameText()) : YString(p.GetId()));
            ids.push_back(id);
        }
        int32_t At(const char* id) const
        {
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i].CompareNoCase(YString::FromCString(id)) == 0) return int32_t(i);
            return -1;
        }
    } rows;
    auto mb = Make(Unity(3));
    mb->AddHostParameters(rows);
    const char* order[] = {"DryWet", "InputGain", "OutputGain", "Crossover type", "Crossover analog mode",
                           "CrossoverLevelSlope", "CSSpectralResolution", "Gain0", "Gain2", "Limit0", "Limit1",
                           "Pan0", "Pan2", "Mute0", "Bypass0", "Mute1", "Bypass2", "Band 1 Level", "Band 3 Level"};
    int32_t previous = -1;
    for (const char* id : order)
    {
        const int32_t at = rows.At(id);
        EXPECT_GT(at, previous) << id;
        previous = at;
    }
}

TEST(MultibandLifecycle, LinkedBandsCopyAChangeOnce)
{
    auto mb = Make(Unity(6));
    mb->LinkBands = true;
    int32_t notified = 0;
    struct Counter : YEventListener
    {
        int32_t* count;
        void On(const YEventValue&) { ++*count; }
    } counter;
    counter.count = &notified;
    for (int32_t b = 0; b < 6; ++b) mb->bands[size_t(b)]->level.m_ValueChangedEvent.Connect(&counter, &Counter::On);
    YParameterDouble& changed = mb->bands[1]->level;
    changed.SetNormalized(0.75);
    changed.NotifyChanged();
    EXPECT_DOUBLE_EQ(mb->bands[0]->level.Value().Get(), 0.75);
    EXPECT_DOUBLE_EQ(mb->bands[2]->level.Value().Get(), 0.75);
    EXPECT_DOUBLE_EQ(mb->bands[3]->level.Value().Get(), 0.0);  // not an active band
    EXPECT_EQ(notified, 3);  // the change and one copy per other active band, no echoes
}

TEST(MultibandLifecycle, ABandLimitedTo256LimitsTheContainer)
{
    auto mb = std::make_unique<TestMB>(TestMB::Descriptor(), Unity(3));
    mb->bands[1]->SetConfiguredMaxBlockSize(256);
    mb->Initialize();
    EXPECT_EQ(mb->UpdateMaxBlockSize(), 256);
    mb->bands[1]->SetConfiguredMaxBlockSize(0);
    EXPECT_EQ(mb->UpdateMaxBlockSize(), 1);
}

TEST(MultibandLifecycle, MovingPointsGainsAndPansAllocatesNothing)
{
    for (int32_t type : {MB::kAnalog, MB::kLevel, MB::kPanorama, MB::kLinearPhase, MB::kHybrid, MB::kAnalogLP, MB::kSpectrum,
                         MB::kTonalTransient})
    {
        auto mb = Make(Unity(4));
        mb->ResetBands(4, false);
        SetCrossover(*mb, type, 4);
        const auto x = Noise(2048, 5);
        Feeder feeder(*mb);
        feeder.Feed(x, x, nullptr);
        AllocationCounter allocations;
        LockWaitCounter waits;
        for (int32_t step = 0; step < 4; ++step)
        {
            mb->GetBandLimit(1).SetNormalized(0.3 + 0.05 * step);
            mb->GetBandLimit(1).NotifyChanged();
            mb->GetBandGain(2).Value().Set(-3.0 * step);
            mb->GetBandPan(0).Value().Set(0.2 * step);
            mb->CrossoverLevelValueParameter.Value().Set(0.25 * step);
            feeder.Feed(x, x, nullptr);
        }
        EXPECT_EQ(allocations.Count(), 0) << "type " << type;
        EXPECT_EQ(waits.Count(), 0) << "type " << type;
    }
}

// ---- block processing ---------------------------------------------------------------------------

TEST(MultibandProcessing, SerialIgnoresMuteAndBypassPassesTheStage)
{
    auto mb = Make({BandModule::kDouble, BandModule::kDouble, BandModule::kDouble});
    SetCrossover(*mb, MB::kSerial);
    mb->GetBandMute(1).Set(true);
    const auto x = Noise(512, 9);
    auto out = RunBlocks(*mb, x, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_FLOAT_EQ(out[0][i], 8.0f * x[i]);
    mb->GetBandBypass(2).Set(true);
    out = RunBlocks(*mb, x, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_FLOAT_EQ(out[0][i], 4.0f * x[i]);
}

TEST(MultibandProcessing, FixedDryWetSettingsOverrideTheParameter)
{
    struct Case
    {
        bool wet100, wet0;
        double parameter, expected;  // output / input with doubling bands
    };
    const Case cases[] = {{true, false, 0.0, 2.0}, {false, true, 1.0, 1.0}, {true, true, 0.0, 2.0}, {false, false, 0.5, 1.5}};
    for (const Case& c : cases)
    {
        auto mb = Make({BandModule::kDouble});
        mb->ResetBands(1, false);
        mb->DryWet100 = c.wet100;
        mb->DryWet0 = c.wet0;
        mb->DryWetParameter.Value().Set(c.parameter);
        const auto x = Noise(512, 4);
        RunBlocks(*mb, x, x);  // the first block may ramp from the starting value
        const auto out = RunBlocks(*mb, x, x);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(out[0][i], c.expected * x[i], 1e-6) << c.parameter;
    }
}

TEST(MultibandProcessing, TemporaryGainRaisesTheBandsAndLowersTheOutput)
{
    for (double dB : {6.0, -6.0})
    {
        auto mb = Make({BandModule::kUnity}, 48000.0, kPlainFlags | MB::kHasTempGain);
        mb->ResetBands(1, false);
        mb->TempGainParameter.Value().Set(dB);
        std::vector<float> seen;
        const auto x = Noise(512, 2);
        RunBlocks(*mb, x, x);
        const auto out = RunBlocks(*mb, x, x);
        // The band saw the input raised by dB; the output is the input again.
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(out[0][i], x[i], 1e-5);
        mb->TempGainFactor = 0.0;  // no reversal: the output keeps the band's gain
        const auto raised = RunBlocks(*mb, x, x);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(raised[0][i], x[i] * std::pow(10.0, dB / 20.0), 1e-5);
    }
}

TEST(MultibandProcessing, OutputGainBlendsTowardsUnityWithTheWetAmount)
{
    auto mb = Make({BandModule::kUnity});
    mb->ResetBands(1, false);
    mb->OutputGainParameter.Value().Set(12.0);
    mb->DryWet0 = true;
    const auto x = Noise(256, 1);
    const auto out = RunBlocks(*mb, x, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_FLOAT_EQ(out[0][i], x[i]);
}

TEST(MultibandProcessing, TwoOutputBusesAreEachCopiedFromTheirOwnSum)
{
    auto mb = std::make_unique<TestMB>(TestMB::Descriptor(), std::vector<BandModule::Kind>{BandModule::kUnity, BandModule::kDouble});
    mb->SetBusCounts(2, 2);
    for (BandModule* band : mb->bands) band->SetBusCounts(2, 2);
    mb->Initialize();
    mb->SetBusCounts(2, 2);
    mb->SetSampleRate(48000.0);
    mb->SetChannelCount(2);
    mb->Setup();
    mb->ResetBands(2, false);
    SetCrossover(*mb, MB::kParallel);
    const int32_t stride = mb->GetChannelStride(), n = 128;
    std::vector<std::vector<float>> in(size_t(2 * stride), std::vector<float>(size_t(n))), out = in;
    std::vector<float*> inP, outP;
    for (int32_t s = 0; s < 2 * stride; ++s)
    {
        for (int32_t i = 0; i < n; ++i) in[size_t(s)][size_t(i)] = float(s + 1) * 0.01f * float(i % 7);
        inP.push_back(in[size_t(s)].data());
        outP.push_back(out[size_t(s)].data());
    }
    mb->ProcessAudio_Gate(inP.data(), outP.data(), n, nullptr);
    // Each bus's channels: unity band plus doubling band = 3 x that bus's own input.
    for (int32_t s = 0; s < 2 * stride; ++s)
    {
        if (s % stride >= 2) continue;
        for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(out[size_t(s)][size_t(i)], 3.0f * in[size_t(s)][size_t(i)], 1e-6) << s;
    }
}

// ---- stored settings ----------------------------------------------------------------------------

YString TextAttribute(YDataTreeNode& node, const char* key)
{
    YString text;
    if (node.HasAttribute(YHashedKey::FromText(YString::FromCString(key)))) node.GetCachedAttribute().ToString(text);
    return text;
}

void SetText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}

void SetBool(YDataTreeNode& node, const char* key, bool on)
{
    YVariant v;
    v.SetBool(on);
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}

void Load(YAudioPluginMB& mb, YDataTreeNode& node) { mb.Store(YStoreContext{YStoreContext::kCurrentKeys, &node}); }
void Save(YAudioPluginMB& mb, YDataTreeNode& node) { mb.Store(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &node}); }

TEST(MultibandSettings, CrossoverTypesOfOlderVersions)
{
    struct Case
    {
        std::vector<std::pair<const char*, bool>> flags;
        const char* type;  // null: no "CrossoverType"
        int32_t expected;
    };
    const Case cases[] = {
        {{}, "Disabled", MB::kParallel},
        {{{"LinearPhaseCrossover", true}, {"LinearPhaseCrossoverFixedQ", true}}, nullptr, MB::kHybrid},
        {{{"LinearPhaseCrossover", true}}, nullptr, MB::kLinearPhase},
        {{{"CrossoverDisabled", true}, {"CrossoverLevel", true}}, nullptr, MB::kParallel},
        {{{"CrossoverLevel", true}}, nullptr, MB::kLevel},
        {{}, "spectrum", MB::kSpectrum},
        {{}, "Reserved 2", 11},
        {{}, "no such type", MB::kAnalog},
        {{}, "99", MB::kAnalog},
    };
    for (const Case& c : cases)
    {
        auto mb = Make(Unity(3));
        YDataTreeNode node;
        for (auto& [key, on] : c.flags) SetBool(node, key, on);
        if (c.type) SetText(node, "CrossoverType", c.type);
        Load(*mb, node);
        EXPECT_EQ(mb->CrossoverTypeParameter.Value().Get(), c.expected) << (c.type ? c.type : "legacy");
        if (c.type && std::string(c.type) == "Disabled")
        {
            EXPECT_EQ(TextAttribute(node, "CrossoverType").CompareNoCase(YString("Parallel")), 0);
        }
    }
}

TEST(MultibandSettings, MissingCrossoverModeGives24dBPerOctave)
{
    auto mb = Make(Unity(3));
    mb->CrossoverAnalogModeParameter.Value().Set(6);
    YDataTreeNode node;
    Load(*mb, node);
    EXPECT_EQ(mb->CrossoverAnalogModeParameter.Value().Get(), 3);
    SetText(node, "CrossoverMode", "48DB/OCT");
    Load(*mb, node);
    EXPECT_EQ(mb->CrossoverAnalogModeParameter.Value().Get(), 4);
}

TEST(MultibandSettings, ASingleBandNodeLoadsIntoBandZero)
{
    // The node a single-band module writes.
    BandModule single(TestMB::Descriptor(), BandModule::kUnity, 0);
    single.Initialize();
    single.level.Value().Set(0.625);
    YDataTreeNode node;
    single.Store(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &node});
    auto mb = Make(Unity(3));
    Load(*mb, node);
    EXPECT_EQ(mb->GetActiveBandCount(), 1);
    EXPECT_DOUBLE_EQ(mb->bands[0]->level.Value().Get(), 0.625);
}

TEST(MultibandSettings, ThreeOfSixBandsStoreBandZeroToTwoAndRoundTrip)
{
    auto mb = Make(Unity(6));
    mb->GetBandGain(1).Value().Set(-6.0);
    mb->GetBandMute(2).Set(true);
    mb->bands[2]->level.Value().Set(0.5);
    mb->bands[4]->level.Value().Set(0.25);
    YDataTreeNode first;
    Save(*mb, first);
    EXPECT_TRUE(first.HasSubItem(YString("band2")));
    EXPECT_FALSE(first.HasSubItem(YString("band3")));
    EXPECT_TRUE(first.HasSubItem(YString("CrossoverAnalyzer2")));

    auto other = Make(Unity(6));
    other->bands[4]->level.Value().Set(0.75);
    Load(*other, first);
    EXPECT_EQ(other->GetActiveBandCount(), 3);
    EXPECT_DOUBLE_EQ(other->GetBandGain(1).Value().Get(), -6.0);
    EXPECT_TRUE(other->GetBandMute(2).Get());
    EXPECT_DOUBLE_EQ(other->bands[2]->level.Value().Get(), 0.5);
    EXPECT_DOUBLE_EQ(other->bands[4]->level.Value().Get(), 0.75);  // inactive: left as it was
    YDataTreeNode second;
    Save(*other, second);
    EXPECT_EQ(first.Compare(second), 0);
}

TEST(MultibandSettings, HostileBandCountsAndTypesLoadSafely)
{
    for (int32_t count : {-5, 0, 1000})
    {
        auto mb = Make(Unity(6));
        YDataTreeNode node;
        YVariant v;
        v.SetInt(count);
        node.SetAttribute(YHashedKey::FromText(YString("BandCount")), v);
        v.SetInt(99);
        node.SetAttribute(YHashedKey::FromText(YString("CrossoverType")), v);
        node.GetOrAddSubItem(YString("band0"));
        Load(*mb, node);
        EXPECT_EQ(mb->GetActiveBandCount(), count > 6 ? 6 : 1);
        EXPECT_EQ(mb->CrossoverTypeParameter.Value().Get(), MB::kAnalog);
        mb->Setup();
        const auto x = Noise(512, 8);
        RunBlocks(*mb, x, x);
    }
}

TEST(MultibandSettings, AFreshContainerWritesItsTrueDefaultsOnlyWhereTheyDiffer)
{
    auto mb = Make(Unity(3));
    YDataTreeNode node;
    Save(*mb, node);
    EXPECT_TRUE(node.HasAttribute(YHashedKey::FromText(YString("DryWetAffectsInputGain"))));
    EXPECT_TRUE(node.HasAttribute(YHashedKey::FromText(YString("MBDryWetAffectsOutputGain"))));
    EXPECT_FALSE(node.HasAttribute(YHashedKey::FromText(YString("FilterSideChain"))));
    EXPECT_TRUE(node.HasAttribute(YHashedKey::FromText(YString("Link"))));
    YDataTreeNode empty;
    empty.GetOrAddSubItem(YString("band0"));
    Load(*mb, empty);
    EXPECT_FALSE(mb->DryWetAffectsInputGain);
    EXPECT_FALSE(mb->MBDryWetAffectsOutputGain);
}
}  // namespace YAudioPluginMBTest
