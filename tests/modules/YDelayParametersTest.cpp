// The delay's parameters: the 43 entries of its list with ids, names, defaults and which of them
// re-apply or get modulation blocks; "Set delay by sync" (a synchronised line length copied into
// "Delay", limited to 10 s); the band-pass flags and designs its parameter application gives; the
// older stored keys of the tap modes and the tap order; blocks that allocate nothing while the
// delay, tempo, sync, Shuffle and Algorithm change.
#include "ModuleTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TreeText.h"

#include "io/YDataTreeNode.h"
#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayTapEngine.h"
#include "plugin/YTransportInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace YDelayParametersTest
{
using namespace module_test;

constexpr double kRate = 48000.0;

std::unique_ptr<YDelay> MakeDelay(const char* name = "Sirelo", bool modulation = false)
{
    auto delay = std::make_unique<YDelay>(Descriptor(name));
    delay->SetParameterModulation(modulation);
    return delay;
}

// Blocks of a quiet tone through the gate with the host's tempo (not above 0: none).
void RunBlocks(YDelay& m, int32_t blocks, double tempo, int32_t n = 256)
{
    std::vector<std::vector<float>> in(4, std::vector<float>(size_t(n), 0.01f)), out = in;
    std::vector<float*> ip, op;
    for (size_t c = 0; c < in.size(); ++c) ip.push_back(in[c].data()), op.push_back(out[c].data());
    YTransportInfo transport;
    transport.m_Tempo = tempo;
    for (int32_t b = 0; b < blocks; ++b) m.ProcessAudio_Gate(ip.data(), op.data(), n, &transport);
}

struct Row
{
    const char* id;
    const char* name;
    double defaultValue;  // value, menu index, or 0 / 1 for switches and panels
    bool reapply;         // a change asks for the parameter application
    bool modulated;       // gets a modulation block with the modulation flag
};

// The whole list in order: the seven module-wide parameters, tap 1, tap 2, then both sync panels.
const Row kRows[] = {
    {"Dry", "Dry", 1.0, true, true},
    {"DelayMode", "Delay mode", 0, false, false},
    {"FilterMode", "Filter mode", 0, true, false},
    {"MinFrequency", "Min frequency", 20.0, true, true},
    {"MaxFrequency", "Max frequency", 20000.0, true, true},
    {"Resonance", "Resonance", 0.5, true, true},
    {"Saturation", "Saturation", 0.0, true, true},
    {"tap", "Tap 1", 1, true, false},
    {"feedback", "Feedback", 0.4, false, true},
    {"gain", "Gain", 0.707106781186, false, true},
    {"panorama", "Panorama", 0.0, false, true},
    {"delay", "Delay", 0.1, false, true},
    {"LeftOffset", "Left offset", 0.0, true, false},
    {"RightOffset", "Right offset", 0.0, true, false},
    {"Algorithm", "Algorithm", 0, false, false},
    {"mode", "Mode", 1, false, false},
    {"Freeze", "Freeze", 0, false, false},
    {"Silence", "Silence", 0, false, false},
    {"Shuffle", "Shuffle", 0.0, false, false},
    {"X", "Set delay by sync", 0, false, false},
    {"tap1", "Tap 2", 0, true, false},
    {"feedback1", "Feedback", 0.4, false, true},
    {"gain1", "Gain", 0.707106781186, false, true},
    {"panorama1", "Panorama", 0.0, false, true},
    {"delay1", "Delay", 0.1, false, true},
    {"LeftOffset1", "Left offset", 0.0, true, false},
    {"RightOffset1", "Right offset", 0.0, true, false},
    {"Algorithm1", "Algorithm", 0, false, false},
    {"mode1", "Mode", 1, false, false},
    {"Freeze1", "Freeze", 0, false, false},
    {"Silence1", "Silence", 0, false, false},
    {"Shuffle1", "Shuffle", 0.0, false, false},
    {"X", "Set delay by sync", 0, false, false},
    {"sync1", "Synchronization 1", 0, true, false},
    {"synclength__1", "Length", 9, true, false},
    {"synctype1", "Type", 0, true, false},
    {"syncmodify1", "Modify", 1.0, true, false},
    {"synccount1", "Count", 1, true, false},
    {"sync2", "Synchronization 2", 0, true, false},
    {"synclength__2", "Length", 9, true, false},
    {"synctype2", "Type", 0, true, false},
    {"syncmodify2", "Modify", 1.0, true, false},
    {"synccount2", "Count", 1, true, false},
};

// A parameter's default and current value as one number.
void DefaultAndValue(YParameter& p, double& defaultValue, double& value)
{
    if (auto* d = dynamic_cast<YParameterDouble*>(&p))
        defaultValue = d->Value().GetDefault(), value = d->Value().Get();
    else if (auto* menu = dynamic_cast<YParameterMenu*>(&p))
        defaultValue = menu->Value().GetDefault(), value = menu->Value().Get();
    else if (auto* i = dynamic_cast<YParameterInt*>(&p))
        defaultValue = i->Value().m_Default, value = i->Value().Get();
    else
        defaultValue = p.GetDefaultNormalized(), value = p.GetNormalized();
}

TEST(DelayParameters, FortyThreeInOrderWithIdsNamesAndDefaults)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    const int32_t first = m.GetFirstOwnParameter();
    ASSERT_EQ(m.GetParameterCount() - first, int32_t(std::size(kRows)));
    for (size_t i = 0; i < std::size(kRows); ++i)
    {
        const Row& row = kRows[i];
        YParameter& p = *m.GetParameter(first + int32_t(i));
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(YString(p.GetId())), row.id);
        EXPECT_EQ(Utf8(YString(p.GetDisplayNameText())), row.name);
        double defaultValue = 0.0, value = 0.0;
        DefaultAndValue(p, defaultValue, value);
        EXPECT_NEAR(defaultValue, row.defaultValue, 1e-12);
        EXPECT_NEAR(value, row.defaultValue, 1e-12);
        EXPECT_EQ(p.HasOption(YParameterBase::kOptionMarksOwner), row.reapply);
        EXPECT_EQ(p.GetModulationBlock(), nullptr);
        EXPECT_EQ(p.HasOption(YParameterBase::kOptionStored), std::string(row.id) != "X");
    }
}

// With the modulation flag exactly the continuous parameters the modulated process reads get
// blocks (whose controls join the list after them).
TEST(DelayParameters, TheModulationFlagGivesBlocksToTheModulatedParametersOnly)
{
    Rig<YDelay> rig(MakeDelay("Sirelo", true));
    YDelay& m = rig.module;
    std::multiset<std::string> expected, found;
    for (const Row& row : kRows)
        if (row.modulated) expected.insert(row.id);
    for (int32_t i = m.GetFirstOwnParameter(); i < m.GetParameterCount(); ++i)
        if (m.GetParameter(i)->GetModulationBlock()) found.insert(Utf8(YString(m.GetParameter(i)->GetId())));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), 13u);
}

TEST(DelayParameters, TextsAndMenusAsAUserSeesThem)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    EXPECT_EQ(Utf8(m.m_MinFrequency.GetValueText()), "Off");
    EXPECT_EQ(Utf8(m.m_MaxFrequency.GetValueText()), "Off");
    EXPECT_EQ(Utf8(m.m_Taps[0].m_Panorama.GetValueText()), "center");
    EXPECT_EQ(Utf8(m.m_Taps[0].m_Mode.GetValueText()), "Classic");
    EXPECT_EQ(Utf8(m.m_Taps[1].m_Algorithm.GetValueText()), "Tape");
    EXPECT_EQ(Utf8(m.m_TapSync[0].Length().GetValueText()), "1 / 8");
    EXPECT_EQ(Utf8(m.m_TapSync[0].Length().Value().GetItemText(0)), "64");
    EXPECT_EQ(Utf8(m.m_TapSync[1].Length().Value().GetItemText(14)), "1 / 256");
    EXPECT_EQ(m.m_TapSync[0].Length().Value().GetCount(), 15);
    // The offsets are linear over -100 .. 100 ms: the control's middle is 0, a quarter -50 ms.
    EXPECT_NEAR(m.m_Taps[0].m_LeftOffset.Value().NormalizedToValue(0.25), -0.05, 1e-12);
    EXPECT_NEAR(m.m_Taps[1].m_RightOffset.Value().NormalizedToValue(0.5), 0.0, 1e-12);
    // The delay time keeps its fourth-power curve: the middle is 10 s / 16.
    EXPECT_NEAR(m.m_Taps[0].m_Delay.Value().NormalizedToValue(0.5), 0.625, 1e-12);
    EXPECT_EQ(m.m_Taps[0].m_Shuffle.Value().GetMin(), -2.0);
    EXPECT_EQ(m.m_Taps[0].m_Shuffle.Value().GetMax(), 2.0);
    EXPECT_FALSE(m.m_Taps[0].m_Feedback.GetHelpText().IsEmpty());
    EXPECT_TRUE(m.m_Taps[0].m_SetDelayBySyncSwitch.GetHelpText().IsEmpty());
}

TEST(DelayParameters, TheMultibandDelaysBandsStartWithoutDrySignal)
{
    for (const char* name : {"YDelayMB", "Sirelo", "YDelay"})
    {
        Rig<YDelay> rig(MakeDelay(name));
        EXPECT_EQ(rig.module.m_Dry.Value().Get(), std::string(name) == "YDelayMB" ? 0.0 : 1.0) << name;
    }
}

// ---- "Set delay by sync" ---------------------------------------------------------------------

struct SyncCase
{
    const char* what;
    bool sync;
    double tempo;
    int32_t lengthIndex;  // of "64" .. "1 / 256"
    double shuffle;
    double delay;     // the "delay" parameter before
    double expected;  // seconds after
};

TEST(DelayParameters, SetDelayBySyncCopiesTheSynchronisedDelay)
{
    const SyncCase cases[] = {
        // 120 bpm: a whole note is 2 s; "1 / 8" is a period of 0.5 s, the delay half of it.
        {"1 / 8 at 120 bpm", true, 120.0, 9, 0.0, 0.1, 0.25},
        {"1 / 4 at 90 bpm", true, 90.0, 8, 0.0, 0.1, 240.0 / 90.0 / 4.0},
        // A shuffled tap keeps its delay, not the sum of its pair of lines.
        {"1 / 8 at 120 bpm, Shuffle 1", true, 120.0, 9, 1.0, 0.1, 0.25},
        // A tempo of 0 (the audio road reads a missing one as 120 bpm): the tap runs at its own
        // "delay", which stays (whole samples).
        {"tempo 0", true, 0.0, 9, 0.0, 0.123456, std::floor(0.123456 * kRate) / kRate},
        {"sync off", false, 120.0, 9, 0.0, 0.2, 0.2},
        // 64 whole notes at 5 bpm would be 1536 s: the tap stops at 10 s, and so does "delay".
        {"beyond 10 s", true, 5.0, 0, 0.0, 0.1, 10.0},
    };
    for (const SyncCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig<YDelay> rig(MakeDelay());
        YDelay& m = rig.module;
        SetValue(m.m_Taps[0].m_Delay, c.delay);
        SetValue(m.m_Taps[0].m_Shuffle, c.shuffle);
        m.m_TapSync[0].Switch().SetNormalized(c.sync ? 1.0 : 0.0);
        m.m_TapSync[0].Length().Value().Set(c.lengthIndex);
        m.m_TapSync[0].Length().NotifyChanged();
        RunBlocks(m, 2, c.tempo);
        // The switch's handler runs it when the switch is on.
        YParameterSwitch& bySync = m.m_Taps[0].m_SetDelayBySyncSwitch;
        bySync.Set(true);
        YEventValue args;
        args.m_Sender = static_cast<YParameter*>(&bySync);
        bySync.m_GUIUpdateEvent.ExecuteImmediately(args);
        EXPECT_NEAR(m.m_Taps[0].m_Delay.Value().Get(), c.expected, 0.5 / kRate);
        EXPECT_NEAR(m.m_Taps[0].m_Delay.GetTarget(), c.expected, 0.5 / kRate);
        EXPECT_EQ(m.m_Taps[1].m_Delay.Value().Get(), 0.1) << "the other tap keeps its delay";
    }
}

TEST(DelayParameters, ASwitchedOffSetDelayBySyncChangesNothing)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    m.m_TapSync[1].Switch().SetNormalized(1.0);
    m.m_Taps[1].m_TapSwitch.SetNormalized(1.0);
    m.m_Taps[1].m_TapSwitch.NotifyChanged();
    RunBlocks(m, 2, 120.0);
    YParameterSwitch& bySync = m.m_Taps[1].m_SetDelayBySyncSwitch;
    YEventValue args;
    args.m_Sender = static_cast<YParameter*>(&bySync);
    bySync.m_GUIUpdateEvent.ExecuteImmediately(args);
    EXPECT_EQ(m.m_Taps[1].m_Delay.Value().Get(), 0.1);
    bySync.Set(true);
    bySync.m_GUIUpdateEvent.ExecuteImmediately(args);
    EXPECT_NEAR(m.m_Taps[1].m_Delay.Value().Get(), 0.25, 0.5 / kRate);
}

TEST(DelayParameters, WithTheModulationFlagSetDelayBySyncSetsTheLinesItself)
{
    Rig<YDelay> rig(MakeDelay("Sirelo", true));
    YDelay& m = rig.module;
    // Without its sync panel nothing changes.
    m.SetDelayBySync(0);
    EXPECT_EQ(m.m_Taps[0].m_Delay.Value().Get(), 0.1);
    m.m_TapSync[0].Switch().SetNormalized(1.0);
    m.m_TapSync[0].UpdateLength();
    RunBlocks(m, 1, 120.0);
    m.SetDelayBySync(0);
    EXPECT_NEAR(m.m_Taps[0].m_Delay.Value().Get(), 0.25, 0.5 / kRate);
}

// ---- parameter application ---------------------------------------------------------------------

TEST(DelayParameters, TheBandPassSectionsFollowTheirFrequenciesAndMode)
{
    struct Case
    {
        double rate, min, max;
        int32_t filterMode;
        bool highPass, lowPass, feedbackFilter;
    };
    const Case cases[] = {
        {48000.0, 20.0, 20000.0, 0, false, false, false},  // both at "Off"
        {48000.0, 21.0, 20000.0, 0, true, false, false},
        {48000.0, 20.9, 20000.0, 1, false, false, false},  // nothing on: no feedback filter either
        {48000.0, 20.0, 19999.0, 1, false, true, true},
        {32000.0, 20.0, 19999.0, 0, false, false, false},  // above 0.499 of the rate
        {32000.0, 1000.0, 15000.0, 1, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.min) + " " + std::to_string(c.max));
        Rig<YDelay> rig(MakeDelay(), 2, c.rate);
        YDelay& m = rig.module;
        SetValue(m.m_MinFrequency, c.min);
        SetValue(m.m_MaxFrequency, c.max);
        m.m_FilterMode.Value().Set(c.filterMode);
        m.ApplyParameterChanges();
        const YDelay::TapEngine& e = m.GetEngine();
        EXPECT_EQ(e.m_HighPassOn, c.highPass);
        EXPECT_EQ(e.m_LowPassOn, c.lowPass);
        EXPECT_EQ(e.m_FeedbackFilter, c.feedbackFilter);
        if (c.highPass)
        {
            EXPECT_EQ(e.m_HighPass.Type, YBiquadDesign::kHighPass);
            EXPECT_EQ(e.m_HighPass.Frequency, c.min);
            EXPECT_EQ(e.m_HighPass.SampleRate, c.rate);
        }
        if (c.lowPass)
        {
            EXPECT_EQ(e.m_LowPass.Type, YBiquadDesign::kLowPass);
            EXPECT_EQ(e.m_LowPass.Frequency, c.max);
        }
    }
}

TEST(DelayParameters, ResonanceGivesTheSectionsTheirQuality)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    SetValue(m.m_MinFrequency, 200.0);
    SetValue(m.m_MaxFrequency, 5000.0);
    for (const auto& [resonance, q] : {std::pair{0.5, 0.5}, {1.0, double(0.9f)}, {0.0, double(0.1f)}})
    {
        SetValue(m.m_Resonance, resonance);
        m.ApplyParameterChanges();
        EXPECT_EQ(m.GetEngine().m_LowPass.Q, q) << resonance;
        EXPECT_EQ(m.GetEngine().m_HighPass.Q, q) << resonance;
    }
    EXPECT_EQ(m.GetEngine().m_LowPass.Q, 0.10000000149011612);
}

// The taps' switches reach the engine at the next block; a change of "delay" does not ask for the
// application, one of a tap panel does.
TEST(DelayParameters, TapSwitchesReachTheEngineAtTheNextBlock)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    RunBlocks(m, 1, -1.0);
    EXPECT_TRUE(m.GetEngine().m_Taps[0].m_TapOn);
    EXPECT_FALSE(m.GetEngine().m_Taps[1].m_TapOn);
    m.m_Taps[1].m_TapSwitch.SetNormalized(1.0);
    m.m_Taps[1].m_TapSwitch.NotifyChanged();
    m.m_Taps[0].m_TapSwitch.SetNormalized(0.0);
    m.m_Taps[0].m_TapSwitch.NotifyChanged();
    EXPECT_TRUE(m.IsParameterUpdatePending());
    RunBlocks(m, 1, -1.0);
    EXPECT_FALSE(m.GetEngine().m_Taps[0].m_TapOn);
    EXPECT_TRUE(m.GetEngine().m_Taps[1].m_TapOn);
    SetValue(m.m_Taps[1].m_Delay, 0.3);
    EXPECT_FALSE(m.IsParameterUpdatePending());
}

// ---- stored settings ------------------------------------------------------------------------------

struct StoredCase
{
    const char* attributes;
    int32_t mode1, mode2, delayMode;
};

TEST(DelayParameters, TheOlderKeysMapOntoTheModesAndTheTapOrder)
{
    const StoredCase cases[] = {
        {"", 1, 1, 0},
        {"parameterclassicmode=\"1\"", 1, 0, 0},  // no second key: the second tap "Default"
        {"parameterclassicmode=\"0\" parameterclassicmode1=\"2abc\"", 0, 2, 0},
        {"parameterclassicmode=\"2\" parameterclassicmode1=\"-1\"", 2, 0, 0},
        {"parameterclassicmode=\"9\" parameterclassicmode1=\"7\"", 2, 2, 0},
        {"parameterclassicmode=\"-4\" parameterclassicmode1=\"x1\"", 0, 0, 0},
        {"parameterclassicmode=\"1\" parameterclassicmode1=\"99999999999999999999\"", 1, 2, 0},
        // The second key alone is not read.
        {"parameterclassicmode1=\"2\"", 1, 1, 0},
        {"parameterserialmode=\"1\"", 1, 1, 1},
        {"parameterserialmode=\"5\"", 1, 1, 1},
        {"parameterserialmode=\"-2\"", 1, 1, 0},
        // The older keys win over the parameters' own.
        {"parametermode=\"2\" parametermode1=\"2\" parameterDelayMode=\"1\" parameterclassicmode=\"0\" "
         "parameterclassicmode1=\"1\" parameterserialmode=\"0\"",
         0, 1, 0},
        {"parametermode=\"2\" parametermode1=\"0\" parameterDelayMode=\"1\"", 2, 0, 1},
    };
    for (const StoredCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Rig<YDelay> rig(MakeDelay());
        YDelay& m = rig.module;
        YDataTreeNode node;
        LoadXML(node, std::string("<PluginSettings ") + c.attributes + "/>");
        m.StoreNested(YStoreContext{0, &node});
        EXPECT_EQ(m.m_Taps[0].m_Mode.Value().Get(), c.mode1);
        EXPECT_EQ(m.m_Taps[1].m_Mode.Value().Get(), c.mode2);
        EXPECT_EQ(m.m_DelayMode.Value().Get(), c.delayMode);
    }
}

TEST(DelayParameters, StoringWritesNeitherTheOlderKeysNorSetDelayBySync)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    m.m_Taps[0].m_Mode.Value().Set(2);
    m.m_DelayMode.Value().Set(1);
    m.m_Taps[0].m_SetDelayBySyncSwitch.Set(true);
    SetValue(m.m_Taps[1].m_Delay, 0.75);
    YDataTreeNode saved;
    m.StoreNested(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &saved});
    const std::string text = SavedXML(saved);
    for (const char* key : {"classicmode", "serialmode", "\"X\"", " X="})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " in " << text;

    Rig<YDelay> other(MakeDelay());
    other.module.StoreNested(YStoreContext{YStoreContext::kCurrentKeys, &saved});
    EXPECT_EQ(other.module.m_Taps[0].m_Mode.Value().Get(), 2);
    EXPECT_EQ(other.module.m_DelayMode.Value().Get(), 1);
    EXPECT_NEAR(other.module.m_Taps[1].m_Delay.Value().Get(), 0.75, 1e-12);
    EXPECT_FALSE(other.module.m_Taps[0].m_SetDelayBySyncSwitch.Get());
}

// Values far outside their ranges load limited, the ones inside are kept, "Set delay by sync"
// is not read, and the blocks after stay finite.
TEST(DelayParameters, HostileStoredSettingsLoadLimitedAndTheRestKept)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    YDataTreeNode node;
    LoadXML(node, "<PluginSettings parameterDry=\"1e300\" parameterDelayMode=\"7\" parameterFilterMode=\"-3\" "
                  "parameterMinFrequency=\"-1e300\" parameterResonance=\"0.25\" parametertap1=\"1\" "
                  "parameterfeedback1=\"0.3\" parameterdelay=\"1e308\" parameterdelay1=\"-1\" "
                  "parameterLeftOffset=\"3\" parameterRightOffset1=\"-0.05\" parameterAlgorithm=\"5\" "
                  "parametermode1=\"-9\" parameterShuffle=\"1e9\" parameterShuffle1=\"-0.5\" parameterX=\"1\" "
                  "parametersync1=\"1\" parametersynclength__1=\"-99\" parametersynclength__2=\"12\"/>");
    m.StoreNested(YStoreContext{0, &node});
    const YDelay::TapParameters &a = m.m_Taps[0], &b = m.m_Taps[1];
    // Limited.
    EXPECT_EQ(m.m_Dry.Value().Get(), 1.0);
    EXPECT_EQ(m.m_DelayMode.Value().Get(), 1);
    EXPECT_EQ(m.m_FilterMode.Value().Get(), 0);
    EXPECT_EQ(m.m_MinFrequency.Value().Get(), 20.0);
    EXPECT_EQ(a.m_Delay.Value().Get(), 10.0);
    EXPECT_EQ(b.m_Delay.Value().Get(), 0.0);
    EXPECT_EQ(a.m_LeftOffset.Value().Get(), 0.1);
    EXPECT_EQ(a.m_Algorithm.Value().Get(), 1);
    EXPECT_EQ(b.m_Mode.Value().Get(), 0);
    EXPECT_EQ(a.m_Shuffle.Value().Get(), 2.0);
    EXPECT_EQ(m.m_TapSync[0].Length().Value().Get(), 0);
    // Kept.
    EXPECT_EQ(m.m_Resonance.Value().Get(), 0.25);
    EXPECT_TRUE(b.m_TapSwitch.Get());
    EXPECT_EQ(b.m_Feedback.Value().Get(), 0.3);
    EXPECT_EQ(b.m_RightOffset.Value().Get(), -0.05);
    EXPECT_EQ(b.m_Shuffle.Value().Get(), -0.5);
    EXPECT_TRUE(m.m_TapSync[0].IsEnabled());
    EXPECT_EQ(m.m_TapSync[1].Length().Value().Get(), 12);
    EXPECT_FALSE(a.m_SetDelayBySyncSwitch.Get());
    EXPECT_FALSE(b.m_SetDelayBySyncSwitch.Get());
    const Signals out = rig.Run({Sine(4096, 440.0, 0.5), Sine(4096, 550.0, 0.5)});
    for (const Signal& channel : out)
        for (float v : channel) ASSERT_TRUE(std::isfinite(v));
    EXPECT_TRUE(m.GetEngine().m_Taps[1].m_TapOn);
}

// ---- real time ------------------------------------------------------------------------------------

TEST(DelayParameters, BlocksAllocateNothingWhileDelayTempoSyncShuffleAndAlgorithmChange)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    m.m_Taps[1].m_TapSwitch.SetNormalized(1.0);
    m.m_Taps[1].m_TapSwitch.NotifyChanged();
    RunBlocks(m, 2, 120.0);
    const int32_t n = 256;
    std::vector<std::vector<float>> in(4, std::vector<float>(size_t(n), 0.25f)), out = in;
    std::vector<float*> ip, op;
    for (size_t c = 0; c < in.size(); ++c) ip.push_back(in[c].data()), op.push_back(out[c].data());
    YTransportInfo transport;
    const double delays[] = {0.01, 9.5, 0.3, 10.0, 0.0, 2.0, 0.004, 7.0};
    const double shuffles[] = {0.0, 1.0, -2.0, 2.0, 1e-6, -0.5, 0.0, 1.5};
    AllocationCounter counter;
    for (int k = 0; k < 8; ++k)
    {
        for (int32_t t = 0; t < YDelay::kTapCount; ++t)
        {
            SetValue(m.m_Taps[t].m_Delay, delays[(k + t) % 8], true);
            SetValue(m.m_Taps[t].m_Shuffle, shuffles[(k + 3 * t) % 8]);
            m.m_Taps[t].m_Algorithm.Value().Set((k + t) % 2);
            m.m_TapSync[t].Switch().SetNormalized(k % 3 == 0 ? 0.0 : 1.0);
            m.m_TapSync[t].Length().Value().Set((k * 5 + t) % 15);
            m.m_TapSync[t].Length().NotifyChanged();
        }
        transport.m_Tempo = 20.0 + 40.0 * k;
        for (int b = 0; b < 3; ++b) m.ProcessAudio_Gate(ip.data(), op.data(), n, &transport);
    }
    EXPECT_EQ(counter.Count(), 0);
    for (const auto& channel : out)
        for (float v : channel) ASSERT_TRUE(std::isfinite(v));
}

// A synchronised period far beyond the int32 range still gives a tap of at most 10 s.
TEST(DelayParameters, ATapLengthStopsAtTenSeconds)
{
    Rig<YDelay> rig(MakeDelay());
    YDelay& m = rig.module;
    m.m_TapSync[0].Switch().SetNormalized(1.0);
    m.m_TapSync[0].Length().Value().Set(0);
    m.m_TapSync[0].UpdateLength();
    for (double tempo : {1e-300, 0.001, 1.0, 60.0})
    {
        const int32_t length = m.GetTapLength(0, kRate, tempo);
        EXPECT_GE(length, 1) << tempo;
        EXPECT_LE(length, int32_t(10.0 * kRate)) << tempo;
    }
    SetValue(m.m_Taps[0].m_Delay, 1e300);
    m.m_TapSync[0].Switch().SetNormalized(0.0);
    EXPECT_EQ(m.GetTapLength(0, kRate, 120.0), int32_t(10.0 * kRate));
}
}  // namespace YDelayParametersTest
