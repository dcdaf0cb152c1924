// The tap delay driven like a host drives it: parameters, the length arithmetic, gains, the
// panorama law, both length-change algorithms, real-time behaviour and hostile stored settings.
#include "modules/delay/YDelayTap.h"

#include "ModuleTestHost.h"

#include "core/YVariant.h"
#include "dsp/YFractionalDelayLine.h"
#include "engine/YModuleRegistry.h"
#include "engine/YQuintorEngine.h"
#include "io/YDataTreeNode.h"
#include "modules/YBuiltModules.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace delay_tap_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
std::string U(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i)
        out += char(s[i]);
    return out;
}

using Instance = module_test_host::ModuleInstance<YDelayTap>;

std::vector<float> Sine(int n, double frequency, double rate, double amplitude = 0.5)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
    return v;
}

// A module outside a host, for the length arithmetic alone.
struct Bare
{
    Bare()
    {
        YAudioPluginDescriptor d;
        d.m_Name = S("Sirelo");
        module = std::make_unique<YDelayTap>(d);
        module->RegisterParameters();
    }
    std::unique_ptr<YDelayTap> module;
};
}  // namespace

TEST(YDelayTap, RegistersTheFifteenParametersInOrder)
{
    Instance k;
    YDelayTap& m = *k.module;
    struct Row
    {
        const char* id;
        const char* name;
    } rows[] = {{"Basic", "Basic"},
                {"Volume", "Volume"},
                {"Gain", "Gain"},
                {"panorama", "Panorama"},
                {"panlaw2", "Panorama law"},
                {"Algorithm", "Algorithm"},
                {"MusicalDelay", "Musical delay"},
                {"Delay", "Delay"},
                {"DelaySub", "Delay subtract"},
                {"DelaySync", "Sync"},
                {"SyncMul", "Sync mul"},
                {"ScientificDelay", "Scientific delay"},
                {"DelaySamples", "Samples"},
                {"DelaySamplesConvert", "Convert"},
                {"DelaySamplesSub", "Samples subtract"}};
    ASSERT_EQ(m.GetParameterCount() - m.GetFirstOwnParameter(), 15);
    for (int32_t i = 0; i < 15; ++i)
    {
        const YParameter& p = *m.GetParameter(m.GetFirstOwnParameter() + i);
        EXPECT_EQ(U(YString(p.GetId())), rows[i].id) << i;
        EXPECT_EQ(U(YString(p.GetDisplayNameText())), rows[i].name) << i;
    }
    // Ranges and defaults.
    EXPECT_EQ(m.m_Volume.Value().GetDefault(), 1.0);
    EXPECT_EQ(m.m_Gain.Value().GetMin(), -24.0);
    EXPECT_EQ(m.m_Gain.Value().GetMax(), 24.0);
    EXPECT_EQ(m.m_PanoramaLaw.Value().GetDefault(), 6.0);
    EXPECT_EQ(m.m_PanoramaLaw.Value().GetMin(), -12.0);
    EXPECT_EQ(m.m_Delay.Value().GetMax(), 10.0);
    EXPECT_EQ(m.m_SyncMul.Value().m_Min, 1);
    EXPECT_EQ(m.m_SyncMul.Value().m_Max, 64);
    EXPECT_EQ(m.m_DelaySamples.Value().m_Max, 1000000);
    EXPECT_EQ(m.m_DelaySamples.Value().m_Fine, 250);
    EXPECT_EQ(m.m_DelaySamples.Value().m_Coarse, 2500);
    EXPECT_EQ(m.m_DelaySync.Value().GetCount(), 40);
    EXPECT_EQ(U(m.m_DelaySync.Value().GetItemText(17)), "1/4");
    EXPECT_EQ(U(m.m_DelaySync.Value().GetItemText(39)), "32 D");
    EXPECT_EQ(U(m.m_DelaySamplesConvert.Value().GetItemText(4)), "From 48000 Hz, 2^n round up");
    EXPECT_EQ(U(m.m_Algorithm.Value().GetItemText(1)), "Modern");
    EXPECT_EQ(U(m.m_Gain.GetName(true)), "Input");
    // Only the captions mark the module for a parameter pass.
    EXPECT_TRUE(m.m_BasicPanel.HasOption(YParameter::kOptionMarksOwner));
    EXPECT_FALSE(m.m_Delay.HasOption(YParameter::kOptionMarksOwner));
    // Panorama texts.
    m.m_Panorama.Value().Set(0.5);
    EXPECT_EQ(U(m.m_Panorama.GetValueText()), "50% right");
    m.m_Panorama.Value().Set(-0.25);
    EXPECT_EQ(U(m.m_Panorama.GetValueText()), "25% left");
    m.m_Panorama.Value().Set(0.0);
    EXPECT_EQ(U(m.m_Panorama.GetValueText()), "center");
}

TEST(YDelayTap, LengthsFollowTheTimeSyncAndSampleParts)
{
    struct Case
    {
        double rate, delay, delaySub;
        int32_t sync, syncMul, samples, convert, samplesSub;
        double tempo;
        int32_t want;
    } cases[] = {
        {44100, 0.5, 0, 0, 1, 0, 0, 0, 120, 22050},
        {88200, 0, 0, 0, 1, 1000, YDelayTap::kFrom44100, 0, 120, 2000},
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kFrom48000, 0, 120, 2000},
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kFrom48000PowerDown, 0, 120, 1024},
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kFrom48000PowerUp, 0, 120, 2048},
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kConvertOff, 0, 120, 1000},
        {22050, 0, 0, 0, 1, 1000, YDelayTap::kConvertOff, 0, 120, 1000},
        {44100, 0, 0, 0, 1, 1, YDelayTap::kFrom48000PowerDown, 0, 120, 1},
        {44100, 0, 0, 0, 1, 1, YDelayTap::kFrom48000PowerUp, 0, 120, 1},
        {48000, 0, 0, 17, 1, 0, 0, 0, 120, 24000},       // "1/4" at 120 bpm
        {48000, 0, 0, 17, 7, 0, 0, 0, 120, 168000},      // 7/4
        {48000, 0, 0, 16, 1, 0, 0, 0, 120, 16000},       // "1/4 T"
        {48000, 0, 0, 18, 1, 0, 0, 0, 120, 36000},       // "1/4 D"
        {48000, 0, 0, 17, 1, 0, 0, 0, -1, 0},            // no tempo: the musical part is left out
        {48000, 0, 0, 17, 1, 0, 0, 0, 0, 0},             // a tempo of 0 as well
        {48000, 0.25, 0, 17, 1, 0, 0, 0, std::numeric_limits<double>::quiet_NaN(), 12000},
        {48000, 0.1, 0.2, 0, 1, 0, 0, 0, 120, 0},        // more subtracted than set: 0, not negative
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kFrom48000PowerUp, 512, 120, 2048 - 512},
        {96000, 0, 0, 0, 1, 1000, YDelayTap::kFrom44100, 512, 120, 2177 - 512},
        // The longest: 10 s, however the parts add up (32 D x 64 at 1 bpm would be days).
        {48000, 10, 0, 39, 64, 1000000, YDelayTap::kFrom44100, 0, 1, 480000},
        {192000, 10, 0, 0, 1, 1000000, YDelayTap::kFrom44100, 0, 120, 1920000},
    };
    Bare b;
    YDelayTap& m = *b.module;
    for (const Case& c : cases)
    {
        m.m_Delay.Value().Set(c.delay);
        m.m_DelaySub.Value().Set(c.delaySub);
        m.m_DelaySync.Value().Set(c.sync);
        m.m_SyncMul.Value().Set(c.syncMul);
        m.m_DelaySamples.Value().Set(c.samples);
        m.m_DelaySamplesConvert.Value().Set(c.convert);
        m.m_DelaySamplesSub.Value().Set(c.samplesSub);
        EXPECT_EQ(m.GetDelaySamples(c.rate, c.tempo), c.want)
            << c.rate << " delay " << c.delay << " sync " << c.sync << " x" << c.syncMul << " samples " << c.samples
            << " convert " << c.convert;
    }
}

TEST(YDelayTap, OutOfRangeValuesNeverOverflowTheLength)
{
    Bare b;
    YDelayTap& m = *b.module;
    // Values no parameter lets through, as a foreign caller might write them.
    m.m_DelaySamples.Value().Set(std::numeric_limits<int32_t>::max());
    m.m_DelaySamplesSub.Value().Set(std::numeric_limits<int32_t>::min());
    m.m_SyncMul.Value().Set(std::numeric_limits<int32_t>::max());
    m.m_DelaySync.Value().Set(39);
    m.m_Delay.Value().Set(1e300);
    m.m_DelaySub.Value().Set(-1e300);
    for (double tempo : {1e-300, 1.0, 120.0, 1e300})
    {
        const int32_t length = m.GetDelaySamples(192000.0, tempo);
        EXPECT_GE(length, 0);
        EXPECT_LE(length, YDelayTap::GetLongestLength(192000.0));
    }
    m.m_Delay.Value().Set(std::numeric_limits<double>::quiet_NaN());
    m.m_DelaySync.Value().Set(-3);
    m.m_DelaySamples.Value().Set(-5);
    m.m_DelaySamplesSub.Value().Set(0);
    EXPECT_EQ(m.GetDelaySamples(48000.0, 120.0), 0);
    EXPECT_EQ(m.GetDelaySamples(std::numeric_limits<double>::infinity(), 120.0), 0);
    // An absurd rate asks for no more than a line may reserve.
    EXPECT_EQ(YDelayTap::GetLongestLength(1e12), YFractionalDelayLine::kLongestReservable);
    EXPECT_EQ(YDelayTap::GetLongestLength(-48000.0), 0);
}

TEST(YDelayTap, WithoutLengthTheOutputIsTheInputTimesVolumeSquaredAndGain)
{
    Instance k(48000.0, 1);
    const std::vector<float> x = Sine(1024, 440.0, 48000.0);
    // Defaults pass the input unchanged and undelayed.
    EXPECT_EQ(k.Run({x})[0], x);
    k.module->m_Volume.Value().Set(0.5);
    k.module->m_Volume.ResetTarget();
    k.module->m_Volume.ResetRamp();
    k.module->m_Gain.Value().Set(6.0);
    k.module->m_Gain.ResetTarget();
    k.module->m_Gain.ResetRamp();
    const std::vector<float> out = k.Run({x})[0];
    const double g = 0.25 * std::pow(10.0, 6.0 / 20.0);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(out[i], x[i] * g, 1e-6) << i;
}

TEST(YDelayTap, HalfASecondAt44100DelaysAnImpulseBy22050Samples)
{
    for (int algorithm : {YDelayTap::kTape, YDelayTap::kModern})
    {
        Instance k(44100.0, 2);
        k.module->m_Delay.Value().Set(0.5);
        k.module->m_Algorithm.Value().Set(algorithm);
        std::vector<float> x(30000, 0.0f);
        x[100] = 1.0f;
        const auto out = k.Run({x, x}, 512);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ(out[c][i], i == 100 + 22050 ? 1.0f : 0.0f) << algorithm << " " << c << " " << i;
    }
}

TEST(YDelayTap, PanoramaLawsMoveTheSignalToOneSide)
{
    struct Case
    {
        double pan, law, left, right;
        int channels;
    } cases[] = {
        {1.0, 6.0, 0.0, 2.0, 2},
        {1.0, 0.0, 0.0, 2.0 * 0.50118723362727224, 2},
        {-1.0, 6.0, 2.0, 0.0, 2},
        {0.5, 6.0, 0.5, 1.5, 2},
        {0.5, 12.0, 0.5 * (1 + (1.9952623149688795 - 1) * 0.5), 1.5 * (1 + (1.9952623149688795 - 1) * 0.5), 2},
        {1.0, 6.0, 1.0, 1.0, 1},  // mono: no panning
    };
    for (const Case& c : cases)
    {
        Instance k(48000.0, c.channels);
        k.module->m_Panorama.Value().Set(c.pan);
        k.module->m_Panorama.ResetTarget();
        k.module->m_Panorama.ResetRamp();
        k.module->m_PanoramaLaw.Value().Set(c.law);
        k.module->m_PanoramaLaw.ResetTarget();
        std::vector<float> ones(256, 1.0f);
        std::vector<std::vector<float>> in(size_t(c.channels), ones);
        const auto out = k.Run(in);
        EXPECT_NEAR(out[0][200], c.left, 1e-5) << c.pan << " " << c.law;
        if (c.channels == 2)
            EXPECT_NEAR(out[1][200], c.right, 1e-5) << c.pan << " " << c.law;
    }
}

TEST(YDelayTap, ModernCrossfadesOver50MillisecondsAndTapeGlides)
{
    const double rate = 48000.0;
    const std::vector<float> x = Sine(48000, 997.0, rate);
    {
        Instance k(rate, 1);
        k.module->m_Algorithm.Value().Set(YDelayTap::kModern);
        k.module->m_DelaySamples.Value().Set(1000);
        std::vector<float> out = k.Run({std::vector<float>(x.begin(), x.begin() + 4096)}, 512)[0];
        k.module->m_DelaySamples.Value().Set(3000);
        // A further change during the crossfade is taken when it ends.
        const auto second = k.Run({std::vector<float>(x.begin() + 4096, x.begin() + 4096 + 512)}, 512)[0];
        k.module->m_DelaySamples.Value().Set(1500);
        const auto rest = k.Run({std::vector<float>(x.begin() + 4608, x.end())}, 512)[0];
        out.insert(out.end(), second.begin(), second.end());
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_EQ(out[4096], x[4096 - 1000]) << "the first sample of the block is still the old tap";
        // 2400 samples of crossfade to 3000, then 2400 more to 1500, then 1500 alone.
        const size_t settled = 4096 + 2400 + 2400;
        for (size_t i = settled; i < out.size(); ++i)
            ASSERT_EQ(out[i], x[i - 1500]) << i;
        const YFractionalDelayLine& line = k.module->GetLineState().GetLines()[0];
        EXPECT_EQ(line.GetFadeLength(), 2400);
        EXPECT_EQ(line.GetKind(), YFractionalDelayLine::kKindCrossfade);
    }
    {
        Instance k(rate, 1);
        k.module->m_DelaySamples.Value().Set(1000);
        std::vector<float> out = k.Run({std::vector<float>(x.begin(), x.begin() + 4096)}, 512)[0];
        k.module->m_DelaySamples.Value().Set(3000);
        const auto rest = k.Run({std::vector<float>(x.begin() + 4096, x.end())}, 512)[0];
        out.insert(out.end(), rest.begin(), rest.end());
        // The glide reaches the new length after as many samples as it is long.
        for (size_t i = 4096 + 3000; i < out.size(); ++i)
            ASSERT_EQ(out[i], x[i - 3000]) << i;
        // Meanwhile the read position moves at a third of the speed: the pitch falls.
        const YFractionalDelayLine& line = k.module->GetLineState().GetLines()[0];
        EXPECT_EQ(line.GetKind(), YFractionalDelayLine::kKindFractional);
        EXPECT_EQ(line.GetLength(), 3000);
    }
}

TEST(YDelayTap, BlocksWithEveryParameterMovingAllocateNothing)
{
    Instance k(48000.0, 2);
    YDelayTap& m = *k.module;
    std::vector<float> l(256), r(256), ol(256), orr(256);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = float(std::sin(0.05 * double(i)));
    k.host.ProcessAudio(in, out, 256);  // warm
    AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        m.m_Algorithm.Value().Set(block % 7 < 3 ? 1 : 0);
        m.m_Delay.Value().Set(0.001 * double(block % 50) * 10.0);
        m.m_DelaySamples.Value().Set((block * 997) % 1000000);
        m.m_DelaySamplesConvert.Value().Set(block % 5);
        m.m_DelaySync.Value().Set(block % 40);
        m.m_SyncMul.Value().Set(1 + block % 64);
        m.m_DelaySub.Value().Set(0.0005 * double(block % 9));
        m.m_DelaySamplesSub.Value().Set(block % 300);
        m.m_Volume.Value().Set(0.5 + 0.002 * block);
        m.m_Gain.Value().Set(double(block % 48) - 24.0);
        m.m_Panorama.Value().Set(std::sin(double(block)));
        m.m_PanoramaLaw.Value().Set(double(block % 24) - 12.0);
        k.host.GetTransport().m_Tempo = block % 11 == 0 ? -1.0 : 40.0 + block;
        k.host.ProcessAudio(in, out, 256);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YDelayTap, RingsAreSizedAtResetForTheLongestLength)
{
    struct Case
    {
        double rate;
        int32_t capacity;
    } cases[] = {{44100, 524288}, {48000, 524288}, {96000, 1048576}, {192000, 2097152}};
    for (const Case& c : cases)
    {
        Instance k(c.rate, 2);
        YDelayLineArray& lines = k.module->GetLineState().GetLines();
        ASSERT_EQ(lines.GetCount(), 2);
        EXPECT_TRUE(lines.IsInline());
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(lines[i].GetCapacity(), c.capacity) << c.rate;
            EXPECT_GE(lines[i].GetLongestLength(), YDelayTap::GetLongestLength(c.rate));
            EXPECT_EQ(lines[i].GetLength(), 0);
            EXPECT_EQ(lines[i].GetFadeLength(), int32_t(std::nearbyint(0.05 * c.rate)));
        }
    }
}

TEST(YDelayTap, HostileStoredSettingsLoadClampedTheRestKept)
{
    Instance a;
    a.module->m_Delay.Value().Set(0.25);
    a.module->m_DelaySync.Value().Set(17);
    a.module->m_SyncMul.Value().Set(3);
    YDataTreeNode node(S("DelayTap"));
    module_test_host::StoreModule(*a.module, node, true);

    auto set = [&](const char* key, auto value) { module_test_host::SetStoredAttribute(node, key, value); };
    set("#Algorithm", 7);
    set("#DelaySamplesConvert", -4);
    set("#DelaySamples", -100000);
    set("#DelaySamplesSub", 2147483647);
    set("#panlaw2", 1e300);
    set("#Volume", "not a number");

    Instance b;
    module_test_host::StoreModule(*b.module, node, false);
    YDelayTap& m = *b.module;
    EXPECT_GE(m.m_Algorithm.Value().Get(), 0);
    EXPECT_LE(m.m_Algorithm.Value().Get(), 1);
    EXPECT_GE(m.m_DelaySamplesConvert.Value().Get(), 0);
    EXPECT_LE(m.m_DelaySamplesConvert.Value().Get(), 4);
    EXPECT_EQ(m.m_DelaySamples.Value().Get(), 0);
    EXPECT_EQ(m.m_DelaySamplesSub.Value().Get(), 1000000);
    EXPECT_LE(m.m_PanoramaLaw.Value().Get(), 12.0);
    EXPECT_GE(m.m_Volume.Value().Get(), 0.0);
    EXPECT_LE(m.m_Volume.Value().Get(), 1.0);
    // The rest kept.
    EXPECT_DOUBLE_EQ(m.m_Delay.Value().Get(), 0.25);
    EXPECT_EQ(m.m_DelaySync.Value().Get(), 17);
    EXPECT_EQ(m.m_SyncMul.Value().Get(), 3);
    // And it runs.
    const auto out = b.Run({std::vector<float>(512, 0.5f), std::vector<float>(512, 0.5f)});
    for (float v : out[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST(YDelayTap, TheEngineCreatesTheTapDelayForItsType)
{
    YRegisterBuiltModules();
    EXPECT_EQ(YModuleRegistry::GetBuiltModuleFactory(S("DelayTap")), &YDelayTap::Create);
}
}  // namespace delay_tap_test
