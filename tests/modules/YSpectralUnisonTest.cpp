// The unison module as the registry makes it: both registry types create the spectral variant;
// its "Spectral settings" panel; the latency it reports is the delay an impulse measures for
// every frame size, resolution and rate; changes of "Buffer size" and "Resolution" made on the
// audio thread allocate nothing there and take effect through the worker; steady blocks allocate
// nothing; hostile stored frame settings load clamped.
#include "ModuleTestHost.h"
#include "ModuleTestSupport.h"

#include "engine/YQuintorEngine.h"
#include "io/YDataTreeNode.h"
#include "modules/YBuiltModules.h"
#include "modules/unison/YSpectralUnison.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"
#include "support/TreeText.h"

#include "core/YLockWait.h"
#include "core/YValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace YSpectralUnisonTest
{
using namespace module_test;

std::unique_ptr<YSpectralUnison> Made() { return std::unique_ptr<YSpectralUnison>(static_cast<YSpectralUnison*>(YSpectralUnison::Create(Descriptor()).release())); }

// "Buffer size" as an edit or a host sets it (the value, then the change announced).
void SetExponent(YSpectralUnison& m, int32_t exponent)
{
    m.m_BufferSize.Value().Set(exponent);
    m.m_BufferSize.NotifyChanged();
}

// Only the dry part at unity gain: "Voices" 0 and "Dry/Wet" 0.
void DryOnly(YSpectralUnison& m)
{
    SetValue(m.m_Voices, 0.0);
    SetValue(m.m_DryWet, 0.0);
}

Signal ImpulseAt(size_t n, size_t at)
{
    Signal s(n, 0.0f);
    s[at] = 1.0f;
    return s;
}

// Stereo blocks of a 220 Hz tone through the gate, from buffers made once, so that a block
// allocates nothing of its own.
struct TonePlayer
{
    explicit TonePlayer(YAudioPlugin& module) : m(module)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c] = Sine(kBlock, 220.0, 0.3);
            out[c].assign(kBlock, 0.0f);
            ip[c] = in[c].data();
            op[c] = out[c].data();
        }
    }
    void Play(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b) m.ProcessAudio_Gate(ip, op, int32_t(kBlock), nullptr);
    }
    static constexpr size_t kBlock = 512;
    YAudioPlugin& m;
    Signal in[2], out[2];
    float* ip[2];
    float* op[2];
};

size_t LoudestAt(const Signal& s)
{
    return size_t(std::max_element(s.begin(), s.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                  s.begin());
}

TEST(YSpectralUnison, BothRegistryTypesCreateTheSpectralVariant)
{
    for (const char* type : {"Unison", "UnisonEx"})
    {
        SCOPED_TRACE(type);
        module_test_host::RegistryMade made = module_test_host::MakeFromRegistry(type);
        ASSERT_NE(made.module, nullptr);
        EXPECT_EQ(Utf8(made.category), "Spectral");
        EXPECT_NE(dynamic_cast<YSpectralUnison*>(made.module.get()), nullptr);
        // No stand-in parameter paths are left for the type.
        EXPECT_EQ(YQuintorEngine::GetStandInParameterPaths(Text(type))[0], nullptr);
    }
}

TEST(YSpectralUnison, TheSpectralSettingsPanelFollowsTheUnisonParameters)
{
    Rig<YSpectralUnison> rig(Made());
    YSpectralUnison& m = rig.module;
    const int32_t count = m.GetParameterCount();
    ASSERT_GE(count, 4);
    const char* ids[] = {"SpectralSettings", "FFTSize", "Resolution", "MS"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Utf8(YString(m.GetParameter(count - 4 + i)->GetId())), ids[i]);
    EXPECT_EQ(Utf8(YString(m.m_SpectralSettings.GetDisplayNameText())), "Spectral settings");
    EXPECT_EQ(m.m_SpectralSettings.GetCollapsed(), 1);
    EXPECT_EQ(Utf8(YString(m.m_BufferSize.GetDisplayNameText())), "Buffer size");
    EXPECT_EQ(Utf8(m.m_BufferSize.GetValueText()), "2048");
    EXPECT_EQ(Utf8(m.m_BufferSize.NormalizedToText(0.0)), "256");
    EXPECT_EQ(Utf8(m.m_BufferSize.NormalizedToText(1.0)), "16384");
    // A typed size chooses the largest power of two not above it.
    EXPECT_EQ(m.m_BufferSize.ValueOf(m.m_BufferSize.TextToNormalized(Text("3000"))), 11);
    EXPECT_EQ(m.m_Resolution.Value().Get(), 0.025);
    EXPECT_EQ(m.m_Resolution.Value().GetMin(), 0.001);
    EXPECT_EQ(m.m_Resolution.Value().GetMax(), 0.1);
    EXPECT_EQ(Utf8(m.m_Resolution.GetValueText()), Utf8(FormatTimeMs(0.025)));
    // Square law: the middle of the control is a quarter of the way up the range.
    EXPECT_NEAR(m.m_Resolution.Value().NormalizedToValue(0.5), 0.001 + 0.099 * 0.25, 1e-12);
    EXPECT_TRUE(m.m_MidSide.Get());
    EXPECT_EQ(Utf8(YString(m.m_MidSide.GetDisplayNameText())), "M/S processing");
}

TEST(YSpectralUnison, ReportedLatencyIsTheMeasuredDelay)
{
    struct Case
    {
        double rate;
        int32_t exponent;
        double resolution;
        int32_t latency, hop;
    };
    const Case cases[] = {
        {48000.0, 11, 0.025, 2048, 512},
        {48000.0, 14, 0.025, 16384, 1200},
        {96000.0, 11, 0.025, 4096, 1024},
        {44100.0, 11, 0.025, 2048, 512},
        {22050.0, 8, 0.025, 128, 32},
        {48000.0, 11, 0.004, 2048, 192},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, exponent " << c.exponent << ", " << c.resolution << " s");
        Rig<YSpectralUnison> rig(Made(), 2, c.rate);
        YSpectralUnison& m = rig.module;
        DryOnly(m);
        SetExponent(m, c.exponent);
        SetValue(m.m_Resolution, c.resolution);
        EXPECT_EQ(m.GetLatency(), c.latency);
        EXPECT_EQ(m.GetHostLatency(), c.latency);
        EXPECT_EQ(m.GetFrameProcessor().GetHop(), c.hop);
        EXPECT_EQ(m.GetFrameLayout().frameSize, c.latency);
        EXPECT_EQ(m.GetFrameLayout().hop, c.hop);
        // The latency re-check after the set-up runs on the worker, whose locks let the blocks
        // meanwhile pass unprocessed: it is over before the measurement.
        rig.Run({Signal(512), Signal(512)});
        m.WaitForDeferredWork();
        const size_t at = 3000, n = at + size_t(c.latency) + 3000;
        const Signals out = rig.Run({ImpulseAt(n, at), ImpulseAt(n, at)});
        for (const Signal& s : out)
        {
            EXPECT_EQ(LoudestAt(s), at + size_t(c.latency));
            EXPECT_NEAR(s[at + size_t(c.latency)], 1.0f, 2e-3);
        }
    }
}

TEST(YSpectralUnison, TheDefaultVoicesKeepTheDryPartOnTheLatency)
{
    // The voices come later ("DelayTime") and detuned; the dry part at cos(pi / 4) comes first.
    Rig<YSpectralUnison> rig(Made());
    const size_t at = 5000, n = 16000;
    const Signals out = rig.Run({ImpulseAt(n, at), ImpulseAt(n, at)});
    for (const Signal& s : out)
    {
        for (size_t i = 0; i + 64 < at + 2048; ++i) ASSERT_LT(std::fabs(s[i]), 0.05f) << i;
        EXPECT_NEAR(s[at + 2048], std::cos(std::numbers::pi / 4.0), 0.05);
    }
}

TEST(YSpectralUnison, FramingChangesOnTheAudioThreadWaitForTheWorker)
{
    Rig<YSpectralUnison> rig(Made());
    YSpectralUnison& m = rig.module;
    TonePlayer player(m);
    player.Play(20);
    {
        YRealTimeScope audio;
        AllocationCounter allocations;
        LockWaitCounter waits;
        SetExponent(m, 12);
        SetValue(m.m_Resolution, 0.01);
        // The blocks run on while the worker sets the frames up: they neither allocate nor wait.
        player.Play(20);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(waits.Count(), 0);
    }
    m.WaitForDeferredWork();
    EXPECT_EQ(m.GetLatency(), 4096);
    EXPECT_EQ(m.GetFrameProcessor().GetHop(), 480);
    {
        YRealTimeScope audio;
        SetValue(m.m_Resolution, 0.005);
    }
    m.WaitForDeferredWork();
    EXPECT_EQ(m.GetFrameProcessor().GetHop(), 240);
    // Asked for off the audio thread, the set-up runs at once.
    SetExponent(m, 9);
    EXPECT_EQ(m.GetLatency(), 512);
    player.Play(40);
    for (const Signal& s : player.out)
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(Rms(player.out[0]), 0.05);
}

// Every automatable parameter but the two frame settings (whose set-ups the test above shows)
// moves before each block, as AutomateEveryParameter moves them.
void AutomateAllButFraming(YSpectralUnison& m, int32_t block)
{
    static constexpr double kStops[] = {0.0, 1.0, 0.5, 0.1, 0.9, 0.3, 0.7};
    for (int32_t i = 0; i < m.GetParameterCount(); ++i)
    {
        YParameter* p = m.GetParameter(i);
        if (!p->HasOption(YParameter::kOptionAutomatable) || p == &m.m_BufferSize || p == &m.m_Resolution) continue;
        const double x = kStops[(block + 3 * i) % std::size(kStops)];
        if (dynamic_cast<YParameterDouble*>(p))
            p->SetTargetNormalized(x);
        else
            p->SetNormalized(x);
    }
}

TEST(YSpectralUnison, SteadyAutomatedBlocksAllocateNothing)
{
    Rig<YSpectralUnison> rig(Made());
    YSpectralUnison& m = rig.module;
    SetValue(m.m_Voices, 16.0);
    TonePlayer player(m);
    player.Play(20);
    YRealTimeScope audio;
    AllocationCounter allocations;
    for (int32_t block = 0; block < 40; ++block)
    {
        AutomateAllButFraming(m, block);
        player.Play(2);
    }
    EXPECT_EQ(allocations.Count(), 0);
}

TEST(YSpectralUnison, HostileFrameSettingsLoadClamped)
{
    struct Case
    {
        const char* size;
        const char* resolution;
        int32_t latency, hop;
    };
    const Case cases[] = {
        {"99", "1e300", 16384, 4096},
        {"-5", "-1e300", 256, 48},
        {"nan", "nan", 256, 64},  // a text that is no number reads as 0: the smallest size
        {"12", "inf", 4096, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.resolution);
        Rig<YSpectralUnison> rig(Made());
        YSpectralUnison& m = rig.module;
        YDataTreeNode node;
        LoadXML(node, std::string("<PluginSettings parameterFFTSize=\"") + c.size + "\" parameterResolution=\"" +
                          c.resolution + "\" parameterVoices=\"3\"/>");
        m.StoreNested(YStoreContext{0, &node});
        EXPECT_GE(m.m_BufferSize.Value().Get(), 8);
        EXPECT_LE(m.m_BufferSize.Value().Get(), 14);
        EXPECT_EQ(m.GetLatency(), c.latency);
        EXPECT_EQ(m.GetFrameProcessor().GetHop(), c.hop);
        // The rest of the settings is kept.
        EXPECT_EQ(m.m_Voices.Value().Get(), 3.0);
        const Signals out = rig.Run({Sine(8192, 220.0, 0.3), Sine(8192, 330.0, 0.3)});
        for (const Signal& s : out)
            for (float v : s) ASSERT_TRUE(std::isfinite(v));
    }
}
}  // namespace YSpectralUnisonTest

namespace YSpectralUnisonTest
{
// Silence stops every frame at the gate, so a sleep through it changes nothing: woken on the
// frame grid (whole hops), the instance goes on exactly as one that processed the silence.
TEST(YSpectralUnison, SleepingThroughSilenceKeepsTheFrameGrid)
{
    const size_t tone = 24000, silence = 3 * 48000 + 77;
    Signal left(2 * tone + silence, 0.0f), right = left;
    const Signal a = Sine(tone, 220.0, 0.3), b = Sine(tone, 330.0, 0.3);
    std::copy(a.begin(), a.end(), left.begin());
    std::copy(b.begin(), b.end(), right.begin());
    std::copy(b.begin(), b.end(), left.begin() + long(tone + silence));
    std::copy(a.begin(), a.end(), right.begin() + long(tone + silence));
    Signals outputs[2];
    for (bool sleep : {false, true})
    {
        Rig<YSpectralUnison> rig(Made());
        SetValue(rig.module.m_Resolution, 0.0075);  // a hop of 360, which no block size divides
        rig.module.SetSleepOnSilence(sleep);
        rig.module.Setup();
        outputs[sleep] = rig.Run({left, right}, {}, 500);
    }
    for (size_t c = 0; c < 2; ++c)
    {
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i) worst = std::max(worst, double(std::fabs(outputs[0][c][i] - outputs[1][c][i])));
        EXPECT_LT(worst, 1e-6) << c;
        EXPECT_GT(Rms(outputs[1][c], tone + silence + 4096), 0.05) << c;
    }
}
}  // namespace YSpectralUnisonTest
