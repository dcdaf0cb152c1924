// The pitch-correction module driven like a host drives it: parameters, scale state, MIDI note
// classes, latency and correction measured on the output (aubio's yinfft as the outside
// tracker).
#include "modules/YVelmora.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include "core/YVariant.h"
#include "engine/YQuintorEngine.h"
#include "io/YDataTreeNode.h"
#include "modules/YBuiltModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace velmora_test
{
namespace {

YString S(const char* s) { return YString::FromCString(s); }
std::string U(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

class Host : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};

struct Instance
{
    explicit Instance(double rate = 48000.0, int32_t channels = 2, const char* name = "Sirelo")
    {
        YAudioPluginDescriptor d;
        d.m_Name = S(name);
        auto made = YVelmora::Create(d);
        module = static_cast<YVelmora*>(made.get());
        module->SetSleepOnSilence(false);
        host.AttachPlugin(std::move(made), S("Test"));
        host.SetSampleRate(rate);
        host.SetChannelCounts(channels, channels);
        host.UpdateSetup(false);
    }

    // Whole signals through the host's block road (channel count as set up).
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& in, int block = 256)
    {
        const size_t channels = in.size();
        const int n = int(in[0].size());
        std::vector<std::vector<float>> out(channels, std::vector<float>(in[0].size()));
        std::vector<std::vector<float>> bin(channels, std::vector<float>(size_t(block))),
            bout(channels, std::vector<float>(size_t(block)));
        std::vector<float*> ip(channels), op(channels);
        for (int at = 0; at < n; at += block)
        {
            const int m = std::min(block, n - at);
            for (size_t k = 0; k < channels; ++k)
            {
                std::copy_n(in[k].data() + at, m, bin[k].data());
                ip[k] = bin[k].data();
                op[k] = bout[k].data();
            }
            host.ProcessAudio(ip.data(), op.data(), m);
            for (size_t k = 0; k < channels; ++k) std::copy_n(bout[k].data(), m, out[k].data() + at);
        }
        return out;
    }

    void Note(int32_t offset, uint8_t status, uint8_t note, uint8_t velocity)
    {
        const uint8_t bytes[4] = {status, note, velocity, 0};
        module->ScheduleMIDIEvent(offset, bytes);
    }

    Host host;
    YVelmora* module = nullptr;
};

struct Expected
{
    const char* id;
    const char* name;
    double min, max, defaultValue;
    int32_t tag;
};

TEST(YVelmora, RegistersTheParametersInOrder)
{
    Instance k;
    YVelmora& m = *k.module;
    // Groups and menu first by position; continuous ranges are checked on their value objects.
    const char* const ids[] = {"AutoTune", "AutoTuneDepth", "AutoTuneSpeed", "Detune", "Base", "Effects", "DryWet",
                               "Width", "KeepFormants", "FormantShift", "Detector", "PitchDetectionMode",
                               "Threshold", "Stabilization", "MinFrequency", "MaxFrequency"};
    ASSERT_EQ(m.GetOwnParameterCount(), 16 + 1 + 12);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(U(YString(m.GetOwnParameter(i).GetId())), ids[i]) << i;

    const Expected continuous[] = {
        {"AutoTuneDepth", "Depth", 0.0, 1.0, 0.5, 0},        {"AutoTuneSpeed", "Speed", 0.0, 1.0, 0.5, 0},
        {"Detune", "Detune", -100.0, 100.0, 0.0, 0},         {"Base", "Base frequency", 400.0, 480.0, 440.0, 120000},
        {"DryWet", "Dry/Wet", 0.0, 2.0, 2.0, 0},             {"Width", "Width", -100.0, 100.0, 0.0, 0},
        {"KeepFormants", "Keep formants", 0.0, 1.0, 1.0, 0}, {"FormantShift", "Formant shift", -12.0, 12.0, 0.0, 0},
        {"Threshold", "Threshold", 0.0, 1.0, 0.0, 91400},    {"Stabilization", "Stabilization", 0.0, 1.0, 0.0, 91400},
        {"MinFrequency", "Min frequency", 20.0, 20000.0, 20.0, 91400},
        {"MaxFrequency", "Max frequency", 20.0, 20000.0, 1000.0, 91400},
    };
    for (const Expected& e : continuous)
    {
        SCOPED_TRACE(e.id);
        YParameterDouble* p = nullptr;
        for (int32_t i = 0; i < 16; ++i)
            if (U(YString(m.GetOwnParameter(i).GetId())) == e.id) p = dynamic_cast<YParameterDouble*>(&m.GetOwnParameter(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(U(p->GetName(false)), e.name);
        EXPECT_DOUBLE_EQ(p->Value().GetMin(), e.min);
        EXPECT_DOUBLE_EQ(p->Value().GetMax(), e.max);
        EXPECT_DOUBLE_EQ(p->Value().GetDefault(), e.defaultValue);
        EXPECT_DOUBLE_EQ(p->Value().Get(), e.defaultValue);
        EXPECT_EQ(p->GetTag(), e.tag);
        // Every help text starts with the name element.
        EXPECT_EQ(U(p->GetHelpText()).rfind("<name>", 0), 0u);
    }
    EXPECT_EQ(U(m.m_Base.GetName(true)), "Base");
    EXPECT_EQ(U(m.m_Detune.NormalizedToText(0.5625)), "+12.5 cents");
    EXPECT_EQ(U(m.m_Base.NormalizedToText(0.25)), "420.00 Hz");
    EXPECT_EQ(U(m.m_DryWet.GetValueText()), "100% wet, 0% dry");
    EXPECT_EQ(U(m.m_MaxFrequency.GetValueText()), U(m.m_MaxFrequency.Frequency().FormatValue()));

    EXPECT_EQ(U(m.m_PitchDetectionMode.GetName(false)), "Pitch detection mode");
    EXPECT_EQ(m.m_PitchDetectionMode.Value().GetCount(), 3);
    EXPECT_EQ(U(m.m_PitchDetectionMode.GetValueText()), "Robust");
    EXPECT_EQ(U(m.m_PitchDetectionMode.NormalizedToText(1.0)), "Loudest frequency");
    EXPECT_EQ(m.m_PitchDetectionMode.GetTag(), 160500);
    EXPECT_EQ(m.m_Detector.GetTag(), 91400);
    EXPECT_NE(m.m_Detector.GetPanelOptions() & YParameterGroup::kPanelCollapsedByDefault, 0);
    EXPECT_EQ(U(m.m_AutoTune.GetName(false)), "Automatic tuning");

    // The hidden group, then the twelve note switches: no id, not stored, on.
    const char* const notes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int32_t i = 0; i < 12; ++i)
    {
        YParameter& p = m.GetOwnParameter(17 + i);
        EXPECT_EQ(&p, &m.m_NoteSwitches[i]);
        EXPECT_EQ(U(p.GetName(false)), notes[i]);
        EXPECT_TRUE(U(YString(p.GetId())).empty());
        EXPECT_FALSE(p.HasOption(YParameterBase::kOptionStored));
        EXPECT_EQ(p.GetNormalized(), 1.0);
        EXPECT_TRUE(m.IsNoteEnabled(i));
    }
    EXPECT_EQ(m.GetTailLength(), 4096);
    EXPECT_FALSE(m.IsVariant());
}

TEST(YVelmora, TheSwitchesAreTheActiveScale)
{
    Instance k;
    k.module->m_NoteSwitches[4].SetNormalized(0.0);
    EXPECT_FALSE(k.module->IsNoteEnabled(4));
    EXPECT_EQ(k.module->GetCore().quantizer.FindNearestNote(64.2), 65);
    k.module->m_NoteSwitches[4].SetNormalized(1.0);
    EXPECT_EQ(k.module->GetCore().quantizer.FindNearestNote(64.2), 64);
}

TEST(YVelmora, ScaleRoundTripsAndAWrongLengthChangesNothing)
{
    Instance a;
    for (int32_t i : {1, 3, 6, 8, 10}) a.module->SetNoteEnabled(i, false);  // C major
    a.module->SetScaleType(3);
    a.module->m_Detune.Value().Set(12.5);
    YDataTreeNode node(S("Velmora"));
    YStoreContext store;
    store.m_Flags = YStoreContext::kStore;
    store.m_Node = &node;
    a.module->Store(store);
    EXPECT_EQ(node.GetAttributeString(YHashedKey::FromText(S("Scale")), YString()), S("101011010101"));
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromText(S("ScaleType"))).AsInt(), 3);
    EXPECT_FALSE(node.HasAttribute(YHashedKey::FromText(S("ScaleNote"))));  // 0 is not written

    Instance b;
    b.module->SetScaleNote(7);
    YStoreContext load;
    load.m_Flags = YStoreContext::kCurrentKeys;
    load.m_Node = &node;
    b.module->Store(load);
    for (int32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(b.module->IsNoteEnabled(i), a.module->IsNoteEnabled(i)) << i;
        EXPECT_EQ(b.module->GetStoredScale()[i] != 0, a.module->IsNoteEnabled(i)) << i;
        EXPECT_EQ(b.module->m_NoteSwitches[i].Get(), a.module->IsNoteEnabled(i)) << i;
    }
    EXPECT_EQ(b.module->GetScaleType(), 3);
    EXPECT_EQ(b.module->GetScaleNote(), 0);  // missing: back to 0
    EXPECT_DOUBLE_EQ(b.module->m_Detune.Value().Get(), 12.5);

    // Eleven or thirteen characters, or none: the scale stays as it is.
    for (const char* text : {"10101101010", "1010110101011", ""})
    {
        SCOPED_TRACE(text);
        YDataTreeNode bad(S("Velmora"));
        YVariant v;
        v.SetText(S(text));
        bad.SetAttribute(YHashedKey::FromText(S("Scale")), v);
        load.m_Node = &bad;
        b.module->Store(load);
        for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(b.module->IsNoteEnabled(i), a.module->IsNoteEnabled(i)) << i;
    }
    // Characters other than '1' disable their class.
    YDataTreeNode odd(S("Velmora"));
    YVariant v;
    v.SetText(S("1x1 11111112"));
    odd.SetAttribute(YHashedKey::FromText(S("Scale")), v);
    load.m_Node = &odd;
    b.module->Store(load);
    const bool expected[12] = {true, false, true, false, true, true, true, true, true, true, true, false};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(b.module->IsNoteEnabled(i), expected[i]) << i;
}

TEST(YVelmora, MIDINotesSwitchTheirClasses)
{
    Instance k;
    for (int32_t i = 0; i < 12; ++i) k.module->SetNoteEnabled(i, false);
    std::vector<std::vector<float>> silence(2, std::vector<float>(256, 0.0f));

    k.Note(0, 0x90, 61, 100);  // C#4 on
    k.Note(10, 0x90, 67, 100); // G4 on
    k.Run(silence);
    EXPECT_TRUE(k.module->IsNoteEnabled(1));
    EXPECT_TRUE(k.module->IsNoteEnabled(7));
    EXPECT_TRUE(k.module->m_NoteSwitches[1].Get());
    EXPECT_FALSE(k.module->IsNoteEnabled(0));

    // The same note held by a second key: its first release keeps the class.
    k.Note(0, 0x90, 61, 90);
    k.Run(silence);
    k.Note(0, 0x80, 61, 0);
    k.Run(silence);
    EXPECT_TRUE(k.module->IsNoteEnabled(1));
    k.Note(0, 0x80, 61, 0);
    k.Run(silence);
    EXPECT_FALSE(k.module->IsNoteEnabled(1));
    EXPECT_FALSE(k.module->m_NoteSwitches[1].Get());
    // A note on with velocity 0 is a note off; other octaves reach the same class.
    k.Note(0, 0x90, 43, 0);
    k.Run(silence);
    EXPECT_FALSE(k.module->IsNoteEnabled(7));
    k.Note(0, 0x90, 24 + 9, 64);
    k.Run(silence);
    EXPECT_TRUE(k.module->IsNoteEnabled(9));
}

TEST(YVelmora, ReportsTheCorrectorsFrameAsLatency)
{
    struct Case
    {
        double rate;
        int32_t latency;
    };
    for (const Case c : {Case{8000.0, 128}, Case{22050.0, 512}, Case{44100.0, 1024}, Case{48000.0, 1024},
                         Case{96000.0, 2048}, Case{192000.0, 4096}})
    {
        SCOPED_TRACE(c.rate);
        Instance k(c.rate);
        EXPECT_EQ(k.module->GetLatency(), c.latency);
        EXPECT_EQ(k.module->GetReportedLatency(), c.latency);
        EXPECT_EQ(k.module->GetCore().GetCorrectorCount(), 2);
    }
    // Measured on the output with dry/wet at dry: an impulse comes out after the latency.
    Instance k(48000.0);
    k.module->m_DryWet.Value().Set(0.0);
    k.module->m_DryWet.ResetTarget();
    std::vector<std::vector<float>> in(2, std::vector<float>(6000, 0.0f));
    in[0][1500] = 0.5f;
    in[1][1500] = -0.25f;
    const auto out = k.Run(in, 333);
    const auto peak = std::max_element(out[0].begin(), out[0].end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - out[0].begin(), 1500 + k.module->GetReportedLatency());
    EXPECT_NEAR(*peak, 0.5f, 1e-3f);
    EXPECT_NEAR(out[1][size_t(1500 + k.module->GetReportedLatency())], -0.25f, 1e-3f);
}

TEST(YVelmora, CorrectsAStereoVoiceThroughTheHostRoad)
{
    TempFolder folder;
    const double rate = 48000.0;
    const int n = int(1.0 * rate);
    const auto in = SungVowel(NoteHz(57.35), rate, n, kVowels[0]);
    auto track = [&](const std::vector<float>& x, const char* name) {
        const std::string path = folder / (std::string(name) + ".wav");
        WriteMonoWav16(path, x, int(rate));
        return MedianOf(ReadingsBetween(AubioPitchTrack(path), 0.2, 1.0, 4096.0 / rate));
    };
    const double reference = track(SungVowel(NoteHz(57), rate, n, kVowels[0]), "reference");
    ASSERT_GT(reference, 0.0) << "aubiopitch (aubio-tools) did not run";
    {
        Instance k(rate);
        const auto out = k.Run({in, in});
        EXPECT_NEAR(CentsBetween(track(out[0], "left"), reference), 0.0, 1.0);
        EXPECT_NEAR(CentsBetween(track(out[1], "right"), reference), 0.0, 1.0);
    }
    {
        // Width 20 spreads the channels 20 cents apart around the note; the applied factors
        // follow a parameter change at the next block.
        Instance k(rate);
        k.module->m_Width.SetNormalized(0.6);  // 20 cents
        k.module->SetPendingUpdate();
        const auto out = k.Run({in, in});
        const double left = track(out[0], "left"), right = track(out[1], "right");
        EXPECT_NEAR(CentsBetween(right, left), 20.0, 2.0);
        EXPECT_NEAR(CentsBetween(left, reference), -10.0, 2.0);
    }
}

TEST(YVelmora, TheVariantAddsTheUndelayedInput)
{
    Instance k(48000.0, 1, "YPallowin Drums");
    EXPECT_TRUE(k.module->IsVariant());
    EXPECT_EQ(k.module->GetOwnParameterCount(), 16);  // no switches in the variant
    k.module->m_DryWet.Value().Set(0.0);
    k.module->m_DryWet.ResetTarget();
    std::vector<std::vector<float>> in(1, std::vector<float>(3000, 0.0f));
    in[0][700] = 0.5f;
    const auto out = k.Run(in);
    EXPECT_NEAR(out[0][700], 0.5f, 1e-6f);
    for (size_t i = 701; i < out[0].size(); ++i) ASSERT_NEAR(out[0][i], 0.0f, 1e-6f) << i;
}

TEST(YVelmora, ProcessingAllocatesNothing)
{
    Instance k(48000.0);
    const auto voice = SungVowel(NoteHz(60.3), 48000.0, 12000, kVowels[1]);
    k.Run({voice, voice});  // warm-up
    std::vector<float> l(voice.begin(), voice.begin() + 512), r(l);
    std::vector<float> ol(512), orr(512);
    float* ip[2] = {l.data(), r.data()};
    float* op[2] = {ol.data(), orr.data()};
    AllocationCounter counter;
    for (int i = 0; i < 8; ++i) k.host.ProcessAudio(ip, op, 512);
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace

namespace {

TEST(YVelmora, TheEngineCreatesItUnderItsTypeName)
{
    YRegisterBuiltModules();
    YAudioPluginDescriptor d;
    d.m_Name = S("Sirelo");
    YQuintorEngine engine(d);
    const YModuleType* type = engine.GetRegistry().FindType(S("Velmora"));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->Factory, nullptr);
    auto made = type->Factory(d);
    auto* module = dynamic_cast<YVelmora*>(made.get());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(U(module->GetIdentityText(1)), "YVelmora");
    // Other types keep their stand-ins.
    const YModuleType* other = engine.GetRegistry().FindType(S("Harmonizer"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<YVelmora*>(other->Factory(d).get()), nullptr);
}

}  // namespace
}  // namespace velmora_test
