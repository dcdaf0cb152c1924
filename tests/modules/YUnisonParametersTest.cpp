// The unison module's parameters as a new instance shows them: texts, square-law positions, the
// typed threshold, the interlock of the two "below pitch" switches, the harmonizer's defaults and
// the automation list of a top-level instance.
#include "UnisonTestRig.h"

#include "parameters/YParameter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace unison_parameters_test
{
using namespace unison_test_rig;

std::string Utf8(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YParameter* Find(YS_UnisonPlugin& u, const char* id)
{
    for (int32_t i = 0; i < u.GetParameterCount(); ++i)
        if (Utf8(YString(u.GetParameter(i)->GetId())) == id) return u.GetParameter(i);
    return nullptr;
}

std::string TextOf(YS_UnisonPlugin& u, const char* id)
{
    YParameter* p = Find(u, id);
    return p ? Utf8(p->GetValueText()) : std::string("<missing ") + id + ">";
}

class UnisonParameters : public ::testing::Test
{
protected:
    UnisonRig rig;
    YS_UnisonPlugin& u = rig.unison;
};

TEST_F(UnisonParameters, NewInstanceShowsItsDefaults)
{
    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {{"Voices", "4.00"}, {"FollowVoices", "2.50x"}, {"DryWet", "50.0%"}, {"Threshold", "-80.0 dB"},
        {"FormantShift", "0"}, {"AutoSpeed", "Off"}, {"DelayTime", "40 ms"}, {"HarmonizerVoicing", "Set 5"},
        {"HarmonizerScale", "C"}, {"HarmonizerScaleType", "Major"}, {"HarmonizerMIDIChannel", "All Channels"},
        {"KeepFormants", "100.0%"}, {"PitchDepth", "0.10"}, {"Gain", "0.00 dB"}};
    for (const auto& c : cases) EXPECT_EQ(TextOf(u, c.id), c.text) << c.id;
    EXPECT_TRUE(u.m_KeepBelowPitch.Get());
    EXPECT_FALSE(u.m_KillBelowPitch.Get());
    EXPECT_FALSE(u.GetHarmonizer().m_SelectLower.Get());
    EXPECT_TRUE(u.GetHarmonizer().m_ToggleVoices.Get());
    EXPECT_FALSE(u.GetHarmonizer().IsEnabled());
    // Stored and automated under their ids; the display names repeat from panel to panel.
    EXPECT_EQ(Utf8(YString(u.m_PitchDepth.GetDisplayNameText())), "Depth");
    EXPECT_EQ(Utf8(YString(u.m_StereoDepth.GetDisplayNameText())), "Depth");
}

TEST_F(UnisonParameters, TextsOfSetValues)
{
    u.m_FormantShift.Value().Set(3.5);
    EXPECT_EQ(Utf8(u.m_FormantShift.GetValueText()), "+3.50");
    u.m_FormantShift.Value().Set(4e-11);
    EXPECT_EQ(Utf8(u.m_FormantShift.GetValueText()), "0");
    u.m_Threshold.Value().Set(0.0);
    EXPECT_EQ(Utf8(u.m_Threshold.GetValueText()), "silence");
    u.m_AutoSpeed.Value().Set(0.25);
    EXPECT_EQ(Utf8(u.m_AutoSpeed.GetValueText()), "25.0%");
}

TEST_F(UnisonParameters, SquareLawPositions)
{
    const struct
    {
        YParameterDouble* p;
        double x, value;
    } cases[] = {{&u.m_Voices, 0.5, 12.5}, {&u.m_Voices, 1.0, 50.0}, {&u.m_Voices, 0.0, 0.0},
        {&u.m_PitchDepth, 0.5, 0.25}, {&u.m_FormantDepth, 0.5, 0.25}, {&u.m_DelayTime, 0.5, 0.25},
        {&u.m_FollowVoices, 0.5, 3.0}, {&u.m_Gain, 0.5, 0.0}};
    for (const auto& c : cases)
    {
        c.p->SetNormalized(c.x);
        EXPECT_NEAR(c.p->Value().Get(), c.value, 1e-12) << Utf8(YString(c.p->GetId())) << " at " << c.x;
        EXPECT_NEAR(c.p->GetNormalized(), c.x, 1e-12) << Utf8(YString(c.p->GetId()));
    }
}

TEST_F(UnisonParameters, TypedThresholdIsDecibelsOfTheSquare)
{
    EXPECT_NEAR(u.m_Threshold.Value().GetDefault(), 0.01, 1e-15);
    u.m_Threshold.SetNormalized(u.m_Threshold.TextToNormalized(Text("-40")));
    EXPECT_NEAR(u.m_Threshold.Value().Get(), 0.1, 1e-9);
    EXPECT_EQ(Utf8(u.m_Threshold.GetValueText()), "-40.0 dB");
}

TEST_F(UnisonParameters, BelowPitchSwitchesExcludeEachOther)
{
    // Kill on: keep goes off.
    u.m_KillBelowPitch.SetNormalized(1.0);
    EXPECT_TRUE(u.m_KillBelowPitch.Get());
    EXPECT_FALSE(u.m_KeepBelowPitch.Get());
    // Keep on: kill goes off; keep off again leaves kill off.
    u.m_KeepBelowPitch.SetNormalized(1.0);
    EXPECT_TRUE(u.m_KeepBelowPitch.Get());
    EXPECT_FALSE(u.m_KillBelowPitch.Get());
    u.m_KeepBelowPitch.SetNormalized(0.0);
    EXPECT_FALSE(u.m_KeepBelowPitch.Get());
    EXPECT_FALSE(u.m_KillBelowPitch.Get());
    // Through the host's road (the target) too.
    u.m_KillBelowPitch.SetTargetNormalized(1.0);
    u.m_KillBelowPitch.SetNormalized(1.0);
    u.m_KeepBelowPitch.SetNormalized(1.0);
    EXPECT_FALSE(u.m_KillBelowPitch.Get());
}

class AutomationNames : public YParameterAutomationList
{
public:
    void AddAutomationParameter(YParameter& parameter, const YString&) override
    {
        ids.insert(Utf8(YString(parameter.GetId())));
        ++count;
    }
    std::set<std::string> ids;
    int32_t count = 0;
};

TEST_F(UnisonParameters, AutomationListOfATopLevelInstance)
{
    AutomationNames list;
    u.AddAutomationParameters(list, YString());
    for (const char* id :
        {"Voices", "PitchDepth", "DryWet", "Threshold", "Gain", "DelayTime", "HarmonizerVoicing", "HarmonizerScale",
            "HarmonizerScaleType", "HarmonizerMIDIChannel", "V1Int1", "V12Level8", "V10Int3", "StereoVariateSpeed"})
        EXPECT_EQ(list.ids.count(id), 1u) << id;
    for (const char* id : {"KeepBelowPitch", "KillBelowPitch", "ProcessDry", "HarmonizerSelectLower",
             "HarmonizerToggleVoices", "HarmonizerEnable", "Globals", "Pitch", "Stereo", "Formants", "Delay"})
        EXPECT_EQ(list.ids.count(id), 0u) << id;
    int32_t entries = 0;
    for (const std::string& id : list.ids)
        if (id.size() > 1 && id[0] == 'V' && id[1] >= '1' && id[1] <= '9') ++entries;
    EXPECT_EQ(entries, 192);
    // Every own parameter but the panels and the five switches, each once: eight globals, four
    // harmonizer menus, four per variation panel and the entries.
    EXPECT_EQ(list.count, int32_t(list.ids.size()));
    EXPECT_EQ(list.count, 8 + 4 + 4 * 4 + 192);
}

TEST_F(UnisonParameters, InstanceSettings)
{
    EXPECT_FALSE(u.OffersOversampling());
    EXPECT_TRUE(u.TakesMIDIInput());
    EXPECT_EQ(Utf8(u.GetIdentityText(1)), "YUnison");
    // Top level ("UnisonEx"): 64 macro controls and 4 LFOs; inside another instance ("Unison")
    // none.
    EXPECT_EQ(u.GetMacroControlCount(), 64);
    EXPECT_EQ(u.GetLFOCount(), 4);
    YAudioPluginDescriptor d;
    d.m_Name = Text("Sirelo");
    YS_UnisonPlugin inner(d);
    u.AttachInner(&inner, false);
    EXPECT_EQ(inner.GetMacroControlCount(), 0);
    EXPECT_EQ(inner.GetLFOCount(), 0);
    // Only "PitchDepth" marks the module modified.
    EXPECT_TRUE(u.m_PitchDepth.HasOption(YParameterBase::kOptionMarksOwner));
    for (YParameter* p : {static_cast<YParameter*>(&u.m_Voices), static_cast<YParameter*>(&u.m_DryWet),
             static_cast<YParameter*>(&u.m_KeepBelowPitch),
             static_cast<YParameter*>(&u.GetHarmonizer().GetSet(3).levels[2])})
        EXPECT_FALSE(p->HasOption(YParameterBase::kOptionMarksOwner)) << Utf8(YString(p->GetId()));
}

TEST_F(UnisonParameters, HarmonizerSetsAndEntries)
{
    YUnisonHarmonizer& h = u.GetHarmonizer();
    const int32_t set9[] = {0, 7, -5};
    EXPECT_EQ(h.GetSet(8).count, 3);
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(h.GetSet(8).intervals[j].Value().Get(), set9[j]);
    const int32_t set12[] = {0, 12, -12, 7, -5, 3, -3, 3};
    EXPECT_EQ(h.GetSet(11).count, 8);
    for (int32_t j = 0; j < 8; ++j) EXPECT_EQ(h.GetSet(11).intervals[j].Value().Get(), set12[j]);
    for (int32_t s = 0; s < 8; ++s) EXPECT_EQ(h.GetSet(s).count, s + 1);
    const YParameterInt& interval = h.GetSet(9).intervals[2];
    EXPECT_EQ(Utf8(YString(interval.GetId())), "V10Int3");
    EXPECT_EQ(Utf8(YString(interval.GetDisplayNameText())), "Voicing 10 - Interval 3");
    EXPECT_EQ(interval.Value().Get(), -5);
    const YParameterVolume& level = h.GetSet(9).levels[2];
    EXPECT_EQ(Utf8(YString(level.GetId())), "V10Level3");
    EXPECT_EQ(Utf8(YString(level.GetDisplayNameText())), "Voicing 10 - Level 3");
    EXPECT_EQ(Utf8(level.GetValueText()), "0.00 dB");
    // The major pattern is active; "Type" changes replace it, Custom keeps the last one.
    const uint8_t major[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    const uint8_t minor[12] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(h.GetActiveScale()[i] != 0, major[i] != 0) << i;
    for (int32_t type : {YUnisonHarmonizer::kMinor, YUnisonHarmonizer::kCustom})
    {
        h.m_Type.Value().Set(type);
        h.OnScaleTypeChanged(YEventValue());
    }
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(h.GetActiveScale()[i] != 0, minor[i] != 0) << i;
    h.m_Type.Value().Set(YUnisonHarmonizer::kChromatic);
    h.OnScaleTypeChanged(YEventValue());
    for (int32_t i = 0; i < 12; ++i) EXPECT_NE(h.GetActiveScale()[i], 0) << i;
    // The voice-count value follows the selected set and cannot leave 1..8.
    h.m_Voicing.Value().Set(9);
    h.UpdateEntryControls();
    EXPECT_EQ(h.GetVoiceCountValue().Get(), 3);
    EXPECT_EQ(h.GetVoiceCountValue().m_Min, 1);
    EXPECT_EQ(h.GetVoiceCountValue().m_Max, 8);
}
}  // namespace unison_parameters_test
