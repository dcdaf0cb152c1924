// The mixer "Mixer": its registry row and per-input parameters, the mix of its inputs with mute,
// solo, volume, gain and panorama and two merge modes against a numpy model, the lazy merger mode
// change, inputs the engine opens without a reset, and blocks that allocate nothing.
#include "ModuleTestHost.h"
#include "ModuleTestSupport.h"

#include "modules/mixer/YMixer.h"
#include "dsp/YSignalMerger.h"
#include "engine/YModuleRegistry.h"
#include "engine/YQuintorEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace YMixerTest
{
using namespace module_test;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

// Input k (from 1), channel c, as the numpy model makes it.
Signal Source(int32_t k, int32_t c, size_t n)
{
    return Sine(n, 150.0 + 110.0 * k + 53.0 * c, 0.3, kRate, 0.3 * k);
}

// A mixer set up with `buses` active inputs; Run feeds every bus its source signal.
struct MixerRig
{
    explicit MixerRig(int32_t buses, bool modulation = false)
        : owner(std::make_unique<YMixer>(Descriptor())), mixer(*owner)
    {
        mixer.SetParameterModulation(modulation);
        mixer.SetSleepOnSilence(false);
        mixer.Initialize();
        mixer.SetSampleRate(kRate);
        mixer.SetChannelCount(2);
        mixer.SetBusCounts(buses, 1);
        mixer.Setup();
    }

    // With `allocations`, the allocations made by the blocks themselves.
    Signals Run(size_t n, int32_t buses, int64_t* allocations = nullptr)
    {
        const size_t stride = size_t(std::max(mixer.GetChannelStride(), 2));
        Signals in(size_t(buses) * stride, Signal(n)), out(2, Signal(n));
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < 2; ++c) in[size_t(b) * stride + size_t(c)] = Source(b + 1, c, n);
        std::vector<float*> ip(std::max<size_t>(in.size(), stride), nullptr), op(stride, nullptr);
        AllocationCounter counter;
        for (size_t at = 0; at < n; at += kBlock)
        {
            const int32_t m = int32_t(std::min<size_t>(kBlock, n - at));
            for (size_t k = 0; k < in.size(); ++k) ip[k] = in[k].data() + at;
            for (size_t c = 0; c < 2; ++c) op[c] = out[c].data() + at;
            mixer.ProcessAudio_Gate(ip.data(), op.data(), m, nullptr);
        }
        if (allocations) *allocations = counter.Count();
        return out;
    }

    std::unique_ptr<YMixer> owner;
    YMixer& mixer;
};

struct InputSetting
{
    bool mute = false, solo = false;
    double volume = 1.0, gainDb = 0.0, panorama = 0.0;
    int32_t mode = 0;
    double dryWet = 1.0;
};

void Apply(YMixer& m, int32_t number, const InputSetting& s)
{
    YMixer::Input& in = m.GetInput(number);
    in.mute.SetNormalized(s.mute ? 1.0 : 0.0);
    in.solo.SetNormalized(s.solo ? 1.0 : 0.0);
    SetValue(in.volume, s.volume);
    SetValue(in.gain, s.gainDb);
    SetValue(in.panorama, s.panorama);
    if (number >= 2)
    {
        in.mode.SetNormalized(s.mode / 7.0);
        SetValue(in.dryWet, s.dryWet);
    }
}

std::string ModelLine(size_t n, const std::vector<InputSetting>& inputs)
{
    std::ostringstream line;
    line << n << ' ' << inputs.size();
    for (const InputSetting& s : inputs)
        line << ' ' << s.mute << ' ' << s.solo << ' ' << s.volume << ' ' << s.gainDb << ' ' << s.panorama << ' '
             << s.mode << ' ' << s.dryWet;
    return line.str() + "\n";
}

TEST(YMixer, RegistryRowAndOnePanelPerRoutingBuffer)
{
    YRegisterBuiltModules();
    YQuintorEngine engine(Descriptor());
    const YModuleType* type = engine.GetRegistry().FindType(Text("Mixer"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->InputCount, -1) << "a selectable set of routing inputs";
    EXPECT_EQ(type->Category, Text("Building blocks"));
    ASSERT_NE(dynamic_cast<YMixer*>(type->Factory(Descriptor()).get()), nullptr);

    MixerRig rig(2);
    YMixer& m = rig.mixer;
    EXPECT_EQ(m.GetIdentityText(1), Text("YMixer"));
    ASSERT_EQ(m.GetInputCount(), YMixer::kDefaultInputCount);
    const char* const first[] = {"Input1", "Mute1", "Solo1", "Volume1", "Gain1", "Panorama1"};
    const char* const second[] = {"Input2", "Mute2", "Solo2", "Volume2", "Gain2", "Panorama2", "DryWet2", "Depth2", "Mode2"};
    std::vector<std::string> ids;
    for (int32_t i = 0; i < m.GetParameterCount(); ++i)
    {
        ids.push_back(Utf8(YString(m.GetParameter(i)->GetId())));
        EXPECT_FALSE(m.GetParameter(i)->HasOption(YParameter::kOptionMarksOwner)) << ids.back();
    }
    auto at = std::find(ids.begin(), ids.end(), "Input1");
    ASSERT_NE(at, ids.end());
    for (const char* id : first) EXPECT_EQ(*at++, id);
    for (const char* id : second) EXPECT_EQ(*at++, id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "Mode6"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "Mode1"), ids.end()) << "the first input has no merge mode";
    EXPECT_EQ(YString(m.GetInput(2).panel.GetDisplayNameText()), Text("Input 2"));
    EXPECT_EQ(YString(m.GetInput(2).volume.GetDisplayNameText()), Text("Volume"));
    EXPECT_DOUBLE_EQ(m.GetInput(3).volume.Value().GetMax(), 2.0);
    EXPECT_DOUBLE_EQ(m.GetInput(3).gain.Value().GetMin(), -48.0);
    EXPECT_DOUBLE_EQ(m.GetInput(3).dryWet.Value().GetMin(), -2.0);
    EXPECT_EQ(m.GetInput(2).mode.GetValueText(), Text("Mix"));
    // The level's control is square-law: half way is a quarter of the range.
    EXPECT_NEAR(m.GetInput(2).volume.Value().NormalizedToValue(0.5), 0.5, 1e-12);
    const std::pair<double, const char*> texts[] = {{0.0, "center"}, {-0.25, "25% left"}, {0.004, "0% right"}};
    for (const auto& [value, text] : texts)
    {
        SetValue(m.GetInput(1).panorama, value);
        EXPECT_EQ(m.GetInput(1).panorama.GetValueText(), Text(text)) << value;
    }

    // With modulation on: the modulatable volume, and no merge settings.
    MixerRig modulated(2, true);
    for (int32_t i = 0; i < modulated.mixer.GetParameterCount(); ++i)
        EXPECT_NE(Utf8(YString(modulated.mixer.GetParameter(i)->GetId())), "Mode2");
    EXPECT_NE(modulated.mixer.GetInput(2).modulatedVolume.GetModulationBlock(), nullptr);
}

TEST(YMixer, MuteSoloVolumeGainPanoramaAndMergesFollowTheModel)
{
    using S = InputSetting;
    struct Case
    {
        const char* what;
        std::vector<InputSetting> inputs;
    };
    const Case cases[] = {
        {"three summed", {S{}, S{}, S{}}},
        {"second muted", {S{}, S{true}, S{}}},
        {"third soloed", {S{}, S{}, S{false, true}}},
        {"soloed and muted stays silent", {S{true, true}, S{}, S{}}},
        {"two soloed, levels and positions",
         {S{}, S{false, true, 0.5, 0.0, -0.5}, S{false, true, 1.5, -6.0, 0.75}}},
        {"first muted, the rest added onto silence", {S{true}, S{false, false, 1.2, 3.0, 0.3}, S{}}},
        {"first with level, gain and position", {S{false, false, 0.8, 6.0, -1.0}}},
        {"ring modulation replaces", {S{}, S{false, false, 1.0, 0.0, 0.0, 3, 2.0}}},
        {"ring modulation added at half", {S{false, false, 0.9}, S{false, false, 1.1, 2.0, 0.2, 3, 0.5}}},
        {"maximization, then a third mixed", {S{}, S{false, false, 1.0, 0.0, 0.0, 5, 1.0}, S{false, false, 0.5}}},
        {"maximization subtracted", {S{}, S{false, false, 1.0, 0.0, -0.4, 5, -1.0}}},
    };
    const size_t n = 4096;
    std::string model;
    for (const Case& c : cases) model += ModelLine(n, c.inputs);
    const auto expected = Oracle("mixer.py", model);
    ASSERT_EQ(expected.size(), 2 * std::size(cases)) << "numpy did not answer";
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const int32_t buses = int32_t(c.inputs.size());
        MixerRig rig(buses);
        for (int32_t i = 0; i < buses; ++i) Apply(rig.mixer, i + 1, c.inputs[size_t(i)]);
        const Signals out = rig.Run(n, buses);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const std::vector<double>& e = expected[2 * k + ch];
            ASSERT_EQ(e.size(), n / 16);
            for (size_t i = 0; i < e.size(); ++i) ASSERT_NEAR(out[ch][16 * i], e[i], 2e-5) << ch << " at " << 16 * i;
        }
    }
}

TEST(YMixer, NoActiveInputIsSilence)
{
    MixerRig rig(0);
    const Signals out = rig.Run(1024, 1);
    EXPECT_EQ(Peak(out[0]), 0.0);
    EXPECT_EQ(Peak(out[1]), 0.0);
}

TEST(YMixer, AMergerTakesItsModeAtItsNextBlockAndMixBypassesIt)
{
    MixerRig rig(2);
    EXPECT_EQ(rig.mixer.GetMerger(2).GetMode(), YSignalMerger::kMix) << "reset sets every merger to Mix";
    rig.mixer.GetInput(2).mode.SetNormalized(3.0 / 7.0);
    EXPECT_EQ(rig.mixer.GetMerger(2).GetMode(), YSignalMerger::kMix) << "not before the next block";
    rig.Run(kBlock, 2);
    EXPECT_EQ(rig.mixer.GetMerger(2).GetMode(), YSignalMerger::kRingModulation);
    // Back to "Mix": summed again, the merger left as it was.
    rig.mixer.GetInput(2).mode.SetNormalized(0.0);
    const Signals out = rig.Run(kBlock, 2);
    EXPECT_EQ(rig.mixer.GetMerger(2).GetMode(), YSignalMerger::kRingModulation);
    const Signal a = Source(1, 0, kBlock), b = Source(2, 0, kBlock);
    for (size_t i = 0; i < size_t(kBlock); ++i) ASSERT_NEAR(out[0][i], a[i] + b[i], 1e-6) << i;
}

TEST(YMixer, AnInputOpenedWithoutAResetMergesAtOnceAndAllocatesNothing)
{
    // Reset with two active inputs; the engine then opens a third without a reset.
    MixerRig rig(2);
    EXPECT_EQ(rig.mixer.GetMergerCount(), rig.mixer.GetInputCount()) << "a merger for every input it can select";
    Apply(rig.mixer, 3, InputSetting{false, false, 1.0, 0.0, 0.0, 3, 2.0});
    rig.mixer.SetBusCounts(3, 1);
    rig.Run(kBlock, 3);  // the first block after the switch (the mode takes effect)
    const auto expected = Oracle("mixer.py", ModelLine(kBlock, {InputSetting{}, InputSetting{},
                                                                  InputSetting{false, false, 1.0, 0.0, 0.0, 3, 2.0}}));
    ASSERT_EQ(expected.size(), 2u);
    // Three inputs through a fresh merger: the ring product of (input 1 + input 2) and input 3.
    MixerRig fresh(3);
    Apply(fresh.mixer, 3, InputSetting{false, false, 1.0, 0.0, 0.0, 3, 2.0});
    int64_t allocations = -1;
    const Signals grown = rig.Run(kBlock, 3, &allocations);
    EXPECT_EQ(allocations, 0);
    const Signals reference = fresh.Run(kBlock, 3);
    for (size_t i = 0; i < expected[0].size(); ++i)
        ASSERT_NEAR(reference[0][16 * i], expected[0][i], 2e-5) << 16 * i;
    for (size_t i = 0; i < size_t(kBlock); ++i) ASSERT_NEAR(grown[0][i], reference[0][i], 1e-6) << i;
}

TEST(YMixer, BlocksAllocateNothingWhileEveryParameterMoves)
{
    for (const bool modulated : {false, true})
    {
        MixerRig rig(3, modulated);
        YMixer& m = rig.mixer;
        const size_t stride = size_t(std::max(m.GetChannelStride(), 2));
        Signals in(3 * stride, Source(1, 0, kBlock)), out(2, Signal(kBlock));
        std::vector<float*> ip(in.size()), op(stride, nullptr);
        for (size_t k = 0; k < in.size(); ++k) ip[k] = in[k].data();
        for (size_t c = 0; c < 2; ++c) op[c] = out[c].data();
        m.ProcessAudio_Gate(ip.data(), op.data(), kBlock, nullptr);
        AllocationCounter counter;
        for (int32_t b = 0; b < 300; ++b)
        {
            AutomateEveryParameter(m, b);
            m.ProcessAudio_Gate(ip.data(), op.data(), kBlock, nullptr);
            for (const Signal& s : out)
                for (float v : s) ASSERT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(counter.Count(), 0) << "modulated " << modulated;
    }
}
}  // namespace YMixerTest
