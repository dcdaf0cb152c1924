// The harmonizer: its keys and stored harmony, the voices' ratios from the global pitch, width,
// MIDI notes and pitch bend, the frame sizes and latency of the spectral modes, the pitch of
// shifted and harmonized voices (aubio), the granular engines' delay, grains and normalisation
// (numpy models), the key envelopes against a numpy ADSR, and blocks that allocate nothing.
#include "modules/harmonizer/YHarmonizer.h"

#include "ModuleTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include "core/YVariant.h"
#include "dsp/YMIDIProcessorBase.h"
#include "dsp/generator/YADSR.h"
#include "engine/YQuintorEngine.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YBuiltModules.h"
#include "modules/harmonizer/YHarmonizerSpectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace YHarmonizerTest
{
using namespace module_test;

constexpr double kRate = 48000.0;

std::unique_ptr<YHarmonizer> Make(const char* name) { return std::make_unique<YHarmonizer>(Descriptor(name)); }

// A harmonizer set up as the engine sets up a slot's module.
struct Harm : Rig<YHarmonizer>
{
    explicit Harm(int32_t channels = 2, double rate = kRate, const char* name = "Sirelo")
        : Rig<YHarmonizer>(Make(name), channels, rate)
    {
    }
    // A mode change announces a new latency, which a top-level instance takes at the end of its
    // next block on its worker, under the instance's locks (a block that finds them taken passes
    // its input by). The tests take it at once instead, as the engine's modules do.
    void SetMode(int32_t mode)
    {
        module.m_Mode.Value().Set(mode);
        module.m_Mode.NotifyChanged();
        module.ApplyParameterChanges();
        TakeLatency();
    }
    void TakeLatency()
    {
        module.ApplyLatencyChange();
        module.CancelLatencyCheck();
    }
    void SetInt(YParameterInt& p, int32_t v)
    {
        p.Value().Set(v);
        p.NotifyChanged();
    }
    // Exactly these keys on.
    void Keys(std::initializer_list<int32_t> keys)
    {
        for (int32_t k = 0; k < YHarmonizer::kKeyCount; ++k)
            module.SetKeyEnabled(k, std::find(keys.begin(), keys.end(), k) != keys.end());
    }
    // A fresh start with the current parameters (the mix starts where it is).
    void Reset()
    {
        module.Setup();
        TakeLatency();
    }
};

void StoreInto(YAudioPlugin& m, YDataTreeNode& node, bool storing)
{
    YStoreContext context;
    context.m_Flags = storing ? YStoreContext::kStore : YStoreContext::kCurrentKeys;
    context.m_Node = &node;
    m.Store(context);
}

std::string StoredText(YDataTreeNode& node, const char* key)
{
    return Utf8(node.GetAttributeString(YHashedKey::FromText(Text(key)), YString()));
}

void Note(YHarmonizer& h, int32_t note, bool on, int32_t held)
{
    YMIDINoteEvent e;
    e.m_Note = uint8_t(note);
    e.m_Kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
    e.m_Velocity = on ? 1.0 : 0.0;
    e.m_NoteCount = held;
    h.ProcessNote(e);
}

std::string EnabledKeys(const YHarmonizer& h)
{
    std::string keys;
    for (int32_t k = 0; k < YHarmonizer::kKeyCount; ++k)
        if (h.IsKeyEnabled(k)) keys += std::to_string(k) + " ";
    return keys;
}

// The lag (0 .. maxLag) at which the cross-correlation of input and output peaks (numpy).
int32_t MeasuredLag(const Signal& in, const Signal& out, int32_t maxLag, bool envelope = false)
{
    const std::string a = FloatFile(in, "harm_in"), b = FloatFile(out, "harm_out");
    const auto rows = Oracle("harmonizer.py", "",
                             "lag '" + a + "' '" + b + "' " + std::to_string(maxLag) + (envelope ? " envelope" : ""));
    std::remove(a.c_str());
    std::remove(b.c_str());
    return rows.empty() || rows[0].empty() ? -1 : int32_t(rows[0][0]);
}

// The median pitch that aubio's yinfft reads between from and to seconds.
double TrackedHz(const Signal& x, double from, double to, TempFolder& folder)
{
    const std::string wav = folder / "take.wav";
    WriteMonoWav16(wav, x, int(kRate));
    return MedianOf(ReadingsBetween(AubioPitchTrack(wav), from, to, 4096.0 / kRate));
}

// ---- registry, keys and stored harmony -------------------------------------------------------------

TEST(YHarmonizer, TheRegistryMakesItUnderBothNames)
{
    YRegisterBuiltModules();
    YAudioPluginDescriptor d = Descriptor();
    YQuintorEngine engine(d);
    for (const char* name : {"Harmoni", "Harmonizer"})
    {
        const YModuleType* type = engine.GetRegistry().FindType(Text(name));
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(Utf8(type->Category), "Spectral");
        auto made = type->Factory(d);
        auto* h = dynamic_cast<YHarmonizer*>(made.get());
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(Utf8(h->GetIdentityText(1)), "YHarmonizer");
    }
}

TEST(YHarmonizerKeys, ANewInstanceHasMiddleCAloneAndStoresItSo)
{
    Harm h;
    EXPECT_EQ(EnabledKeys(h.module), "24 ");
    YDataTreeNode node(Text("Harmonizer"));
    StoreInto(h.module, node, true);
    EXPECT_EQ(StoredText(node, "Harmony"), std::string(24, '0') + "1" + std::string(35, '0'));
    // Chord values of 0 and envelopes off are not written.
    for (const char* key : {"ChordType", "ChordSpread", "Enable9", "ADSREnabled"})
        EXPECT_FALSE(node.HasAttribute(YHashedKey::FromText(Text(key)))) << key;
    EXPECT_NE(node.FindSubItem(Text("ADSR")), nullptr);
    // At ratio 1 on both channels.
    EXPECT_EQ(h.module.GetActiveVoiceCount(), 1);
    EXPECT_EQ(h.module.GetRatio(24, 0), 1.0);
    EXPECT_EQ(h.module.GetRatio(24, 1), 1.0);
}

TEST(YHarmonizerKeys, OnlyAHarmonyOfSixtyCharactersIsRestored)
{
    struct Case
    {
        size_t length;
        std::string expected;
    } cases[] = {{59, "24 "}, {61, "24 "}, {60, "0 7 59 "}};
    for (const Case& c : cases)
    {
        Harm h;
        std::string text(c.length, '0');
        for (size_t k : {0u, 7u, 59u})
            if (k < c.length) text[k] = '1';
        YDataTreeNode node(Text("Harmonizer"));
        YVariant v;
        v.SetText(Text(text.c_str()));
        node.SetAttribute(YHashedKey::FromText(Text("Harmony")), v);
        YVariant chord;
        chord.SetInt(5);
        node.SetAttribute(YHashedKey::FromText(Text("ChordType")), chord);
        StoreInto(h.module, node, false);
        EXPECT_EQ(EnabledKeys(h.module), c.expected) << c.length;
        EXPECT_EQ(h.module.GetChordType(), 5);
    }
}

TEST(YHarmonizerKeys, MIDINotesSwitchKeysOnlyOnTheKeyboard)
{
    struct Case
    {
        int32_t note;
        bool on;
        int32_t held;
        std::string keys;
    } cases[] = {{35, true, 1, "24 "},     {96, true, 1, "24 "},     {36, true, 1, "0 24 "},
                 {95, true, 1, "24 59 "},  {60, false, 1, "24 "},    {60, false, 0, ""}};
    for (const Case& c : cases)
    {
        Harm h;
        Note(h.module, c.note, c.on, c.held);
        EXPECT_EQ(EnabledKeys(h.module), c.keys) << "note " << c.note << (c.on ? " on" : " off") << ", held " << c.held;
    }
}

TEST(YHarmonizerKeys, KeepAndKillBelowPitchExcludeEachOther)
{
    Harm h;
    YParameterSwitch& keep = h.module.m_KeepBelowPitch;
    YParameterSwitch& kill = h.module.m_KillBelowPitch;
    keep.SetNormalized(1.0);
    EXPECT_TRUE(keep.Get());
    EXPECT_FALSE(kill.Get());
    kill.SetNormalized(1.0);
    EXPECT_TRUE(kill.Get());
    EXPECT_FALSE(keep.Get());
    kill.SetNormalized(0.0);
    EXPECT_FALSE(kill.Get());
    EXPECT_FALSE(keep.Get());
}

// Each change of "Mode" tells an outer instance at once that the latency may have moved.
TEST(YHarmonizerKeys, AModeChangeAnnouncesTheLatencyOnce)
{
    struct Listener : YEventListener
    {
        int32_t calls = 0;
        void On(const YEventValue&) { ++calls; }
    } listener;
    Harm h;
    h.module.GetInstanceEvent(YAudioPlugin::kEventLatencyChanged).Connect(&listener, &Listener::On);
    // As a host's automation sets it: the value, then the announcement.
    for (const double x : {1.0 / 9.0, 5.0 / 9.0})
    {
        h.module.m_Mode.SetNormalized(x);
        h.module.m_Mode.SetTargetNormalized(x);
    }
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(h.module.m_Mode.Value().Get(), 5);
}

// ---- ratios -----------------------------------------------------------------------------------------

TEST(YHarmonizerRatios, GlobalPitchAndWidthGiveEachChannelsRatio)
{
    struct Case
    {
        const char* name;
        int32_t key, channels, octaves, semitones;
        double cents, pitch, width;
        std::vector<double> semitonesPerChannel;
    } cases[] = {
        {"unison", 24, 2, 0, 0, 0.0, 0.0, 0.0, {0.0, 0.0}},
        {"octave up", 24, 2, 1, 0, 0.0, 0.0, 0.0, {12.0, 12.0}},
        {"key 36 an octave down", 36, 1, -1, 0, 0.0, 0.0, 0.0, {0.0}},
        {"width 12", 24, 2, 0, 0, 0.0, 0.0, 12.0, {-6.0, 6.0}},
        {"width 12 on three channels", 24, 3, 0, 0, 0.0, 0.0, 12.0, {-4.0, 2.0, 8.0}},
        {"every global part", 31, 1, -1, 5, -50.0, 1.5, 0.0, {7.0 - 12.0 + 5.0 - 0.5 + 1.5}},
    };
    for (const Case& c : cases)
    {
        Harm h(c.channels);
        h.Keys({c.key});
        h.SetInt(h.module.m_Octaves, c.octaves);
        h.SetInt(h.module.m_Semitones, c.semitones);
        SetValue(h.module.m_Cents, c.cents);
        SetValue(h.module.m_Pitch, c.pitch);
        SetValue(h.module.m_Width, c.width);
        h.module.ApplyParameterChanges();
        ASSERT_EQ(h.module.GetActiveVoiceCount(), 1) << c.name;
        for (int32_t ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(h.module.GetRatio(c.key, ch), std::exp2(c.semitonesPerChannel[size_t(ch)] / 12.0), 1e-12)
                << c.name << ", channel " << ch;
    }
}

TEST(YHarmonizerRatios, ThreeKeysShareTheGainAndStrumInKeyOrder)
{
    Harm h;
    h.Keys({31, 24, 28});
    SetValue(h.module.m_Strumming, 0.01);
    h.module.ApplyParameterChanges();
    ASSERT_EQ(h.module.GetActiveVoiceCount(), 3);
    EXPECT_EQ(h.module.GetActiveVoice(0), 24);
    EXPECT_NEAR(h.module.GetNormalizationTarget(), 1.0 / std::sqrt(3.0), 1e-15);
    EXPECT_EQ(h.module.GetStrumDelay(24), 0);
    EXPECT_EQ(h.module.GetStrumDelay(28), 480);
    EXPECT_EQ(h.module.GetStrumDelay(31), 960);
    // No key: no voice, and the target stays.
    h.Keys({});
    h.module.ApplyParameterChanges();
    EXPECT_EQ(h.module.GetActiveVoiceCount(), 0);
    EXPECT_NEAR(h.module.GetNormalizationTarget(), 1.0 / std::sqrt(3.0), 1e-15);
}

TEST(YHarmonizerRatios, PitchBendMovesEveryVoiceByItsRange)
{
    struct Case
    {
        double bend, range, semitones;
    } cases[] = {{1.0, 2.0, 2.0}, {-0.5, 2.0, -1.0}, {1.0, 12.0, 12.0}};
    for (const Case& c : cases)
    {
        Harm h;
        h.Keys({24, 28});
        SetValue(h.module.m_PitchBendRange, c.range);
        h.module.ProcessPitchBend(0, 0.0, 0, c.bend);
        h.Run({Constant(256, 0.0f), Constant(256, 0.0f)});
        EXPECT_NEAR(h.module.GetRatio(24, 0), std::exp2(c.semitones / 12.0), 1e-12) << c.bend;
        EXPECT_NEAR(h.module.GetRatio(28, 1), std::exp2((c.semitones + 4.0) / 12.0), 1e-12) << c.bend;
    }
}

// ---- spectral modes -----------------------------------------------------------------------------------

TEST(YHarmonizerSpectral, FrameSizesAndLatencyFollowTheModeAndTheRate)
{
    struct Case
    {
        int32_t mode;
        double rate;
        const char* product;
        int32_t frame;
        double overlap;
    } cases[] = {
        {YHarmonizer::kVocoderMinLatency, 48000.0, "Sirelo", 512, 0.75},
        {YHarmonizer::kVocoderLowLatency, 48000.0, "Sirelo", 1024, 0.75},
        {YHarmonizer::kVocoder, 48000.0, "Sirelo", 2048, 0.75},
        {YHarmonizer::kVocoderHighQuality, 48000.0, "Sirelo", 2048, 0.875},
        {YHarmonizer::kHarmonizerMinLatency, 48000.0, "Sirelo", 512, 0.75},
        {YHarmonizer::kHarmonizerLowLatency, 48000.0, "Sirelo", 1024, 0.75},
        {YHarmonizer::kHarmonizerMode, 48000.0, "Sirelo", 2048, 0.875},
        {YHarmonizer::kHarmonizerHighQuality, 48000.0, "Sirelo", 2048, 0.96875},
        {YHarmonizer::kVocoder, 44100.0, "Sirelo", 2048, 0.75},
        {YHarmonizer::kVocoder, 96000.0, "Sirelo", 4096, 0.75},
        {YHarmonizer::kVocoder, 192000.0, "Sirelo", 4096, 0.75},
        {YHarmonizer::kVocoderMinLatency, 22050.0, "Sirelo", 256, 0.75},
        {YHarmonizer::kVocoderMinLatency, 48000.0, "yPallowIN drums", 256, 0.75},
        {YHarmonizer::kVocoder, 48000.0, "YPallowin", 1024, 0.75},
        {YHarmonizer::kGranular, 48000.0, "Sirelo", 0, 0.0},
        {YHarmonizer::kGranularAdaptive, 48000.0, "Sirelo", 0, 0.0},
    };
    for (const Case& c : cases)
    {
        Harm h(2, c.rate, c.product);
        h.SetMode(c.mode);
        // After a reset the latency waits for the next parameter pass.
        h.module.ResetProcessing();
        h.Run({Constant(64, 0.0f), Constant(64, 0.0f)});
        EXPECT_EQ(h.module.GetLatency(), c.frame) << c.mode << " at " << c.rate << " in " << c.product;
        EXPECT_EQ(h.module.GetTailLength(), 4096);
        if (c.frame == 0) continue;
        EXPECT_EQ(h.module.GetSpectralProcessor(1).GetFrameSize(), c.frame);
        EXPECT_DOUBLE_EQ(h.module.GetSpectralProcessor(0).GetOverlapRatio(), c.overlap);
    }
}

TEST(YHarmonizerSpectral, TheDrumVariantStartsInLowLatencyWithoutKeysOrEnvelopes)
{
    Harm h(2, kRate, "YPallowin");
    EXPECT_TRUE(h.module.IsDrumVariant());
    EXPECT_EQ(h.module.m_Mode.Value().Get(), YHarmonizer::kVocoderLowLatency);
    EXPECT_NEAR(h.module.m_GrainSize.GetTarget(), 0.005, 1e-12);
    for (int32_t i = 0; i < h.module.GetParameterCount(); ++i)
        EXPECT_NE(Utf8(h.module.GetParameter(i)->GetName(false)), "Pitch-bend range");
    YDataTreeNode node(Text("Harmonizer"));
    h.module.SetEnvelopeEnabled(true);
    StoreInto(h.module, node, true);
    EXPECT_FALSE(node.HasAttribute(YHashedKey::FromText(Text("ADSREnabled"))));
    EXPECT_EQ(node.FindSubItem(Text("ADSR")), nullptr);
}

// The reported latency is where the input comes out: the frames' dry part exactly (a burst, so
// that the period does not make several lags alike), and the unison voice's envelope within a
// sixteenth of the frame (its phases run on their own).
TEST(YHarmonizerSpectral, TheReportedLatencyIsTheMeasuredOne)
{
    const size_t n = size_t(kRate);
    Signal burst = SungVowel(180.0, kRate, int(n), kVowels[0]);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / kRate;
        burst[i] *= float(t > 0.2 && t < 0.45 ? std::sin(M_PI * (t - 0.2) / 0.25) : 0.0);
    }
    for (int32_t mode : {YHarmonizer::kVocoderMinLatency, YHarmonizer::kVocoder, YHarmonizer::kVocoderHighQuality,
                         YHarmonizer::kHarmonizerHighQuality})
    {
        Harm dry(1);
        dry.SetMode(mode);
        SetValue(dry.module.m_DryWet, 0.0);
        dry.Reset();
        const Signal a = dry.Run({burst})[0];
        const int32_t latency = dry.module.GetLatency();
        EXPECT_EQ(MeasuredLag(burst, a, 6000), latency) << "mode " << mode;
        if (mode >= YHarmonizer::kHarmonizerMinLatency) continue;
        Harm wet(1);
        wet.SetMode(mode);
        const Signal b = wet.Run({burst})[0];
        const int32_t lag = MeasuredLag(burst, b, 6000, true);
        RecordProperty("envelope_lag_mode_" + std::to_string(mode), std::to_string(lag));
        EXPECT_NEAR(lag, latency, latency / 16) << "mode " << mode;
    }
}

TEST(YHarmonizerSpectral, DryWetZeroIsTheDelayedInputAndTwoLeavesNoDryPart)
{
    const size_t n = 24000;
    const Signal x = SungVowel(220.0, kRate, int(n), kVowels[1]);
    Harm dry(1);
    SetValue(dry.module.m_DryWet, 0.0);
    dry.Reset();
    const Signal a = dry.Run({x})[0];
    const size_t latency = size_t(dry.module.GetLatency());
    ASSERT_EQ(latency, 2048u);
    double worst = 0.0;
    for (size_t i = latency; i < n; ++i) worst = std::max(worst, double(std::fabs(a[i] - x[i - latency])));
    EXPECT_LT(worst, 1e-4);

    Harm wet(1);
    wet.Keys({});
    const Signal b = wet.Run({x})[0];
    EXPECT_LT(Peak(b), 1e-6);
}

TEST(YHarmonizerSpectral, StereoAtWidthZeroRunsAsMidAndSide)
{
    const Signal x = SungVowel(200.0, kRate, 12000, kVowels[0]);
    for (const double width : {0.0, 0.01})
    {
        Harm h(2);
        SetValue(h.module.m_Width, width);
        const Signals out = h.Run({x, x});
        // Identical channels leave the side silent: its processor sees nothing.
        if (width == 0.0)
        {
            EXPECT_EQ(h.module.GetSpectralProcessor(1).analysis.level, 0.0f);
            for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(out[0][i], out[1][i]) << i;
        }
        else
            EXPECT_GT(h.module.GetSpectralProcessor(1).analysis.level, 0.0f);
    }
}

// Sung vowels shifted by the global pitch in "Vocoder" come out on their interval, against the
// tracker's reading of the vowel sung there.
TEST(YHarmonizerSpectral, ShiftedVowelsComeOutOnTheirInterval)
{
    struct Case
    {
        double hz;
        int32_t semitones;
    } cases[] = {{150.0, 12}, {200.0, 7}, {300.0, -5}, {400.0, -12}, {250.0, -12}};
    TempFolder folder;
    const int n = int(kRate * 2.0);
    for (const Case& c : cases)
    {
        Harm h(1);
        h.SetInt(h.module.m_Semitones, c.semitones);
        const Signal out = h.Run({SungVowel(c.hz, kRate, n, kVowels[0])})[0];
        const double target = c.hz * std::exp2(c.semitones / 12.0);
        const double reference = TrackedHz(SungVowel(target, kRate, n, kVowels[0]), 0.5, 2.0, folder);
        if (reference <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
        const double cents = CentsBetween(TrackedHz(out, 0.5, 2.0, folder), reference);
        RecordProperty("cents_" + std::to_string(int(c.hz)) + "_" + std::to_string(c.semitones), std::to_string(cents));
        EXPECT_NEAR(cents, 0.0, 5.0) << c.hz << " Hz by " << c.semitones;
    }
}

// "Harmonizer" with "Tune" 1 puts the unison key's voice on middle C whatever the input's pitch;
// "Tune" 0 keeps the input's distance from its nearest tempered note.
TEST(YHarmonizerSpectral, HarmonizerModePutsTheVoiceOnItsKeysNote)
{
    struct Case
    {
        double hz, tune, expected;
    } cases[] = {{220.0, 1.0, 261.6255653005986},
                 {220.0 * std::exp2(0.3 / 12.0), 1.0, 261.6255653005986},
                 {220.0 * std::exp2(0.3 / 12.0), 0.0, 261.6255653005986 * std::exp2(0.3 / 12.0)}};
    TempFolder folder;
    const int n = int(kRate * 2.0);
    for (const Case& c : cases)
    {
        Harm h(1);
        h.SetMode(YHarmonizer::kHarmonizerMode);
        SetValue(h.module.m_Tune, c.tune);
        const Signal out = h.Run({SungVowel(c.hz, kRate, n, kVowels[0])})[0];
        const double reference = TrackedHz(SungVowel(c.expected, kRate, n, kVowels[0]), 0.5, 2.0, folder);
        if (reference <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
        const double cents = CentsBetween(TrackedHz(out, 0.5, 2.0, folder), reference);
        RecordProperty("cents_tune_" + std::to_string(c.tune) + "_" + std::to_string(c.hz), std::to_string(cents));
        EXPECT_NEAR(cents, 0.0, 3.0) << c.hz << " Hz, tune " << c.tune;
    }
}

// ---- granular modes ------------------------------------------------------------------------------------

// Also for a key switched on after a reset without keys: it joins at the write position and at
// its full gain.
TEST(YHarmonizerGranular, TheUnisonVoiceIsTheInputHalfAGrainAndOneSampleLater)
{
    struct Case
    {
        double grain;
        int32_t delay;
        bool joinsLater;
    } cases[] = {{0.05, 1201, false}, {0.0125, 301, false}, {0.05, 1201, true}};
    Signal noise(24000);
    uint32_t seed = 1;
    for (float& v : noise) v = float(int32_t((seed = seed * 1664525u + 1013904223u) >> 8) % 2001 - 1000) * 2.5e-4f;
    for (const Case& c : cases)
    {
        Harm h(1);
        h.SetMode(YHarmonizer::kGranular);
        SetValue(h.module.m_GrainSize, c.grain);
        if (c.joinsLater) h.Keys({});
        h.Reset();
        if (c.joinsLater)
        {
            h.Run({Signal(noise.rbegin(), noise.rend())});
            h.Keys({24});
        }
        const Signal out = h.Run({noise})[0];
        EXPECT_EQ(MeasuredLag(noise, out, 4000), c.delay) << c.grain;
        // At full wet and the unison's gain of 1 the voice is the input itself.
        for (size_t i = size_t(c.delay); i < noise.size(); ++i)
            ASSERT_NEAR(out[i], noise[i - size_t(c.delay)], 1e-6) << i << (c.joinsLater ? ", joined later" : "");
    }
}

TEST(YHarmonizerGranular, DryWetZeroGivesTheInputAndAChangeRampsOverTheNextBlock)
{
    Harm h(1);
    h.SetMode(YHarmonizer::kGranular);
    SetValue(h.module.m_DryWet, 0.0);
    h.Reset();
    const Signal x = Sine(2048, 330.0, 0.5);
    const Signal y = h.Run({x})[0];
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], x[i]) << i;
    // A steady 0.25 fills the grain; then 0 to 1 over one block of 256: the voice (the same
    // constant) comes in linearly, the dry part stays.
    h.Run({Constant(4800, 0.25f)});
    SetValue(h.module.m_DryWet, 1.0, true);
    const Signal z = h.Run({Constant(256, 0.25f)})[0];
    for (size_t i = 0; i < z.size(); ++i) ASSERT_NEAR(z[i], 0.25 + 0.25 * double(i) / 256.0, 1e-6) << i;
}

// Constant input: every voice gives the constant, so the output is the voice count times the
// normalisation gain, which walks from 1/sqrt(2) to 1/sqrt(3) by 1/fs per sample (numpy model).
TEST(YHarmonizerGranular, AThirdVoiceLowersTheGainTowardsItsShareOneStepPerSample)
{
    Harm h(1);
    h.SetMode(YHarmonizer::kGranular);
    h.Keys({24, 28});
    h.Reset();
    h.Run({Constant(9600, 1.0f)});
    EXPECT_NEAR(h.module.GetNormalizationGain(), 1.0 / std::sqrt(2.0), 1e-12);
    h.Keys({24, 28, 31});
    const int32_t count = 8192;
    const Signal out = h.Run({Constant(size_t(count), 1.0f)})[0];
    const auto rows = Oracle("harmonizer.py", "",
                             "gain 48000 " + std::to_string(1.0 / std::sqrt(2.0)) + " " +
                                 std::to_string(1.0 / std::sqrt(3.0)) + " 3 " + std::to_string(count));
    ASSERT_EQ(rows.size(), size_t(count));
    // The new voice sounds one sample after it was read (its strum delay); its grain holds the
    // constant already.
    for (int32_t i = 1; i < count; ++i) ASSERT_NEAR(out[size_t(i)], rows[size_t(i)][0], 2e-5) << i;
    EXPECT_NEAR(out.back(), std::sqrt(3.0), 2e-5);
}

TEST(YHarmonizerGranular, AdaptiveGrainsAreThePowerOfTwoMultipleOfThePeriodWithinTheGrainSize)
{
    struct Case
    {
        double grain;
        int32_t length;
    } cases[] = {{0.05, 1920}, {0.1, 3840}, {0.004, 480}};
    for (const Case& c : cases)
    {
        Harm h(1);
        h.SetMode(YHarmonizer::kGranularAdaptive);
        SetValue(h.module.m_GrainSize, c.grain);
        h.Reset();
        // Right after the reset the capture asks for 40 ms grains.
        EXPECT_EQ(h.module.GetGrainCapture(0).GetNextLength(), 1920);
        h.Run({SungVowel(200.0, kRate, int(kRate), kVowels[1])});
        EXPECT_EQ(h.module.GetGrainCapture(0).GetNextLength(), c.length) << c.grain;
        const YHarmonizerAdaptiveHead& head = h.module.GetAdaptiveHead(0, 24);
        // The grain it holds was cut at the period as tracked then.
        EXPECT_NEAR(head.GetGrainLength(head.GetCurrent()), c.length, c.length / 200) << c.grain;
    }
}

// The adaptive voice at ratio 1 passes a steady tone at its level once it holds captured grains.
TEST(YHarmonizerGranular, AdaptiveUnisonKeepsTheLevelOfASteadyTone)
{
    Harm h(1);
    h.SetMode(YHarmonizer::kGranularAdaptive);
    h.Reset();
    const Signal x = Sine(size_t(kRate), 200.0, 0.5);
    const Signal y = h.Run({x})[0];
    EXPECT_NEAR(Rms(y, size_t(0.5 * kRate)), Rms(x, size_t(0.5 * kRate)), 0.05 * Rms(x));
}

// Mode 1's ring stretched to a new grain length keeps its ends and the write position's place.
TEST(YHarmonizerGrains, ANewGrainLengthStretchesTheRing)
{
    YHarmonizerGrainRing ring;
    ring.Allocate(100);
    ring.SetGrainLength(4);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) ring.Write(v);
    ASSERT_EQ(ring.GetWritePosition(), 2);
    ring.SetGrainLength(8);
    EXPECT_TRUE(ring.IsResized());
    EXPECT_EQ(ring.GetLength(), 8);
    EXPECT_EQ(ring.GetHalf(), 4);
    EXPECT_EQ(ring.GetWritePosition(), 4);
    EXPECT_EQ(ring.GetSamples()[0], 5.0f);
    EXPECT_EQ(ring.GetSamples()[7], 4.0f);
    ring.SetGrainLength(8);
    EXPECT_FALSE(ring.IsResized());
    // An odd length is made even; lengths beyond the room are limited to it.
    ring.SetGrainLength(9);
    EXPECT_EQ(ring.GetLength(), 8);
    ring.SetGrainLength(1000);
    EXPECT_LE(ring.GetLength(), ring.GetCapacity());
}

// While the voices hold every pooled grain, the capture keeps its newest grain unpublished; a
// grain given back lets the next one through.
TEST(YHarmonizerGrains, ACaptureWithEveryGrainHeldPublishesNothingNew)
{
    YHarmonizerGrainCapture capture;
    capture.Allocate(2048);
    capture.SetNextLength(4);
    auto grain = [&](float v) {
        const int32_t length = capture.GetGrainLength(capture.GetWriting());
        bool switched = false;
        for (int32_t i = 0; i < length; ++i)
        {
            capture.Write(v);
            switched = switched || capture.IsSwitched();
        }
        return switched;
    };
    std::vector<int32_t> held;
    for (int32_t g = 0; g < YHarmonizerGrainCapture::kSlotCount - 2; ++g)
    {
        ASSERT_TRUE(grain(float(g + 1))) << g;
        held.push_back(capture.TakeCompleted());
        EXPECT_EQ(capture.GetGrain(held.back())[0], float(g + 1));
    }
    // The capture's own last grain, the one being written, and six held: nothing free.
    ASSERT_TRUE(grain(10.0f));
    const int32_t last = capture.GetCompleted();
    EXPECT_FALSE(grain(11.0f));
    EXPECT_EQ(capture.GetCompleted(), last);
    EXPECT_EQ(capture.GetGrain(last)[0], 10.0f);
    capture.Release(held.front());
    EXPECT_TRUE(grain(12.0f));
    EXPECT_EQ(capture.GetGrain(capture.GetCompleted())[0], 12.0f);
    for (int32_t slot : held) EXPECT_GE(capture.GetReferences(slot), 0);
}

// ---- key envelopes ----------------------------------------------------------------------------------------

// With "ADSREnabled" and a stored "ADSR", a played note's voice follows the envelope from its note
// on through its release (windowed RMS against a numpy ADSR model): sample by sample in
// "Granular", frame by frame in "Vocoder" (where the voice comes a frame later).
TEST(YHarmonizerEnvelope, ANotesVoiceFollowsTheStoredEnvelope)
{
    YDataTreeNode node(Text("Harmonizer"));
    {
        Harm source(1);
        YADSR& adsr = source.module.GetEnvelope();
        adsr.ActiveSettings.Attack = 0.1;
        adsr.ActiveSettings.Decay = 0.1;
        adsr.ActiveSettings.Sustain = 0.5;
        adsr.ActiveSettings.Release = 0.2;
        adsr.PendingSettings = adsr.ActiveSettings;
        source.module.SetEnvelopeEnabled(true);
        source.Keys({});
        StoreInto(source.module, node, true);
    }
    EXPECT_EQ(StoredText(node, "Harmony"), std::string(60, '0'));
    struct Case
    {
        int32_t mode;
        int32_t delay;  // samples from the input to the voice
        double tolerance;  // of a window's RMS (the input's is 0.354)
    } cases[] = {{YHarmonizer::kGranular, 1201, 1e-3}, {YHarmonizer::kVocoder, 2048, 0.02}};
    for (const Case& c : cases)
    {
        Harm h(1);
        StoreInto(h.module, node, false);
        h.SetMode(c.mode);
        h.Reset();
        ASSERT_TRUE(h.module.IsEnvelopeEnabled());

        const size_t n = size_t(1.5 * kRate), on = 4864, off = 24064;
        const Signal x = Sine(n, 440.0, 0.5);
        Signal out;
        auto run = [&](size_t from, size_t to) {
            const Signal piece(x.begin() + long(from), x.begin() + long(to));
            const Signal y = h.Run({piece})[0];
            out.insert(out.end(), y.begin(), y.end());
        };
        run(0, on);
        Note(h.module, 60, true, 1);
        run(on, off);
        Note(h.module, 60, false, 0);
        run(off, n);

        // The granular voice's level applies one sample before its strum delay. A spectral frame
        // takes the level its envelope had when the frame began its hop (the voice advances a hop
        // per frame), and the frame's middle is heard half a frame after it was taken: the
        // envelope comes half a frame and half a hop (512 samples) after the note.
        const size_t shift = c.mode == YHarmonizer::kGranular ? 1 : size_t(c.delay / 2 + 256);
        const std::string in = FloatFile(x, "harm_adsr");
        const auto rows = Oracle("harmonizer.py", "",
                                 "adsr '" + in + "' 48000 " + std::to_string(c.delay) + " 0.1 0.1 0.5 0.2 " +
                                     std::to_string(on + shift) + " " + std::to_string(off + shift) + " 480");
        std::remove(in.c_str());
        ASSERT_EQ(rows.size(), n / 480);
        double worst = 0.0;
        for (size_t w = 0; w < rows.size(); ++w)
        {
            const double measured = Rms(Signal(out.begin() + long(w * 480), out.begin() + long(w * 480 + 480)));
            worst = std::max(worst, std::fabs(measured - rows[w][0]));
        }
        RecordProperty("envelope_worst_window_rms_error_mode_" + std::to_string(c.mode), std::to_string(worst));
        EXPECT_LT(worst, c.tolerance) << "mode " << c.mode;
    }
}

// The drum variant adds its dry input undelayed to frames that carry no dry part.
TEST(YHarmonizerEnvelope, TheDrumVariantsDryInputIsNotDelayed)
{
    Harm h(1, kRate, "YPallowin");
    h.Keys({});
    SetValue(h.module.m_DryWet, 1.0);
    h.Reset();
    const Signal x = SungVowel(200.0, kRate, 9600, kVowels[0]);
    const Signal y = h.Run({x})[0];
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-6) << i;
}

// ---- real time ----------------------------------------------------------------------------------------------

// After the reset no block allocates: every parameter, the mode, keys, notes, pitch bend and the
// envelopes changing, the longest grain and strum with every key on, and adaptive grains of a
// low voice (the buffers were sized for them at the reset).
TEST(YHarmonizerRealTime, BlocksAllocateNothingWhateverChanges)
{
    Harm h(2);
    h.module.SetEnvelopeEnabled(true);
    h.Reset();
    constexpr int32_t kBlock = 256;
    Signal left = SungVowel(60.0, kRate, kBlock * 64, kVowels[0]);
    Signal right = SungVowel(310.0, kRate, kBlock * 64, kVowels[2]);
    float* in[2] = {left.data(), right.data()};
    Signal o0(static_cast<size_t>(kBlock), 0.0f), o1(static_cast<size_t>(kBlock), 0.0f);
    float* out[2] = {o0.data(), o1.data()};
    auto block = [&](int32_t b) {
        float* ins[2] = {in[0] + (b % 64) * kBlock, in[1] + (b % 64) * kBlock};
        h.module.ProcessAudio_Gate(ins, out, kBlock, nullptr);
    };
    // The mode as an edit sets it (the instance's worker takes the new latency).
    auto mode = [&](int32_t m) {
        h.module.m_Mode.Value().Set(m);
        h.module.m_Mode.NotifyChanged();
    };
    AllocationCounter counter;
    // The longest buffers first: every key, the longest grain and strum, both granular modes.
    for (int32_t k = 0; k < YHarmonizer::kKeyCount; ++k) h.module.SetKeyEnabled(k, true);
    h.module.m_GrainSize.SetTargetNormalized(1.0);
    h.module.m_Strumming.SetTargetNormalized(1.0);
    for (int32_t m : {YHarmonizer::kGranular, YHarmonizer::kGranularAdaptive})
    {
        mode(m);
        for (int32_t b = 0; b < 200; ++b) block(b);
    }
    // Then everything moving.
    for (int32_t b = 0; b < 400; ++b)
    {
        AutomateEveryParameter(h.module, b);
        mode(b / 8 % YHarmonizer::kModeCount);
        Note(h.module, 36 + (b * 7) % 60, b % 3 != 0, b % 5 == 0 ? 1 : 0);
        if (b % 11 == 0) h.module.ProcessPitchBend(0, 0.0, 0, std::sin(double(b)));
        block(b);
    }
    EXPECT_EQ(counter.Count(), 0);
    for (float v : o0) ASSERT_TRUE(std::isfinite(v));
}
}  // namespace YHarmonizerTest
