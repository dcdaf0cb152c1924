// What the macro controls do through the product, its stored state and its audio.
#include "ProductTestSupport.h"

#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YRandom48.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YVelmora.h"
#include "plugin/YHostStateChunk.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include <random>

namespace product_behaviour_test
{
using namespace product_test;

namespace
{
// Sets a public macro control as a host does (its row is its index) and lets the blocks carry it.
void HostSets(CustomPlugin& p, int32_t number, double value)
{
    p.QueueHostAutomation(0, number - 1, value);
    Settle(p, 24000);
}

std::vector<uint8_t> SaveState(CustomPlugin& p)
{
    YMemoryStream stream;
    YHostStateChunk::SaveSettings(p, p, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}
}  // namespace

TEST(ProductBehaviour, TuneInOffDisablesTheCorrectorTheFirstHarmonizerAndItsDependentMacro)
{
    auto p = MakeProduct();
    EXPECT_TRUE(Slot(*p, "Velmora 1").GetEnabled().Get());
    EXPECT_TRUE(p->GetMultiParameterAt(27).IsEnabled());
    HostSets(*p, 4, 0.0);
    EXPECT_FALSE(Slot(*p, "Velmora 1").GetEnabled().Get());
    EXPECT_FALSE(Slot(*p, "Harmonizer 1").GetEnabled().Get());
    EXPECT_FALSE(p->GetMultiParameterAt(27).IsEnabled());
    HostSets(*p, 4, 1.0);
    EXPECT_TRUE(Slot(*p, "Velmora 1").GetEnabled().Get());
    EXPECT_TRUE(p->GetMultiParameterAt(27).IsEnabled());
}

TEST(ProductBehaviour, AKeyBankSetsTheCorrectorsNotesToThatKey)
{
    auto p = MakeProduct();
    auto& velmora = dynamic_cast<YVelmora&>(*Slot(*p, "Velmora 1").GetPlugin());
    struct Case
    {
        int bank;
        const char* notes;  // C to B
    };
    const Case cases[] = {{6, "101011010110"} /* D min */, {1, "101011010101"} /* C Maj */,
                          {22, "110101101010"} /* A# min */, {0, "111111111111"}};
    for (const Case& c : cases)
    {
        HostSets(*p, 10, double(c.bank) / 24.0);
        std::string got;
        for (int k = 0; k < 12; ++k) got += velmora.IsNoteEnabled(k) ? '1' : '0';
        EXPECT_EQ(got, c.notes) << "bank " << c.bank;
    }
}

TEST(ProductBehaviour, DepthAndSpeedReachTheCorrector)
{
    auto p = MakeProduct();
    auto& velmora = dynamic_cast<YVelmora&>(*Slot(*p, "Velmora 1").GetPlugin());
    EXPECT_NEAR(velmora.m_Depth.Value().Get(), 0.5, 1e-6);
    HostSets(*p, 5, 0.9);
    HostSets(*p, 6, 0.2);
    EXPECT_NEAR(velmora.m_Depth.Value().Get(), 0.9, 1e-6);
    EXPECT_NEAR(velmora.m_Speed.Value().Get(), 0.2, 1e-6);
}

TEST(ProductState, AFreshStoreWritesNoBypassOversamplingOrSlotKeys)
{
    auto p = MakeProduct();
    YDataTreeNode* root = YDataTreeNode::Create(YString("Sirelosettings"));
    p->Store(YStoreContext{YStoreContext::kStore, root});
    for (const char* key : {"Bypass", "Oversampling", "AB"})
        EXPECT_FALSE(root->HasAttribute(YHashedKey::FromText(YString::FromCString(key)))) << key;
    EXPECT_NE(root->FindSubItem(YString("a")), nullptr);
    EXPECT_NE(root->FindSubItem(YString("b")), nullptr);
    EXPECT_EQ(Utf8(root->GetAttributeString(YHashedKey::FromLiteral("EditorSize2"), YString())), "1920,934");
    YDataTreeNode::Release(root);
}

TEST(ProductState, EditorSizeRestoresWithEitherSeparator)
{
    auto p = MakeProduct();
    for (const char* text : {"800,600", "800;600"})
    {
        YDataTreeNode* root = YDataTreeNode::Create(YString("Sirelosettings"));
        YVariant v;
        v.SetText(YString::FromCString(text));
        root->SetAttribute(YHashedKey::FromLiteral("EditorSize2"), v);
        p->SetEditorSize(1, 1);
        p->Store(YStoreContext{0, root});
        EXPECT_EQ(p->GetEditorWidth(), 800) << text;
        EXPECT_EQ(p->GetEditorHeight(), 600) << text;
        YDataTreeNode::Release(root);
    }
}

TEST(ProductState, ASlotWithFewerValuesFillsTheRestWithDefaults)
{
    auto p = MakeProduct();
    YDataTreeNode* root = YDataTreeNode::Create(YString("Sirelosettings"));
    std::vector<double> ten(10, 0.25);
    root->GetOrAddSubItem(YString("a"))->SetValueData(ten.data(), int64_t(ten.size() * 8), true);
    p->Store(YStoreContext{0, root});
    const YDoubleArray& a = p->GetCustomState()->GetSlotValues(0);
    ASSERT_EQ(a.GetCount(), 32);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], 0.25) << i;
    for (int i = 10; i < 32; ++i)
        EXPECT_EQ(a[i], p->GetMultiParameterAt(i).m_Value.Value().GetDefault()) << i;
    EXPECT_NEAR(p->GetMultiParameterAt(4).m_Value.Value().Get(), 0.25, 1e-12);
    YDataTreeNode::Release(root);
}

TEST(ProductState, HostStateRoundTripsByteForByteIntoAFreshInstance)
{
    auto p = MakeProduct();
    HostSets(*p, 5, 0.8);
    HostSets(*p, 10, 6.0 / 24.0);
    const std::vector<uint8_t> first = SaveState(*p);
    auto q = MakeProduct();
    ASSERT_TRUE(YHostStateChunk::LoadSettings(*q, *q, first.data(), int64_t(first.size())));
    EXPECT_EQ(SaveState(*q), first);
    EXPECT_NEAR(q->GetMultiParameterAt(4).m_Value.Value().Get(), 0.8, 1e-12);
}

// With the corrector's dry/wet at dry it passes its input delayed by its own latency, so clicks
// show the latency of the whole path: each comes out once, at the reported latency, at its level,
// with nothing else in its period (no comb from a parallel row, no echo). Random block lengths.
TEST(ProductAudio, ClicksComeOutOnceAtTheReportedLatency)
{
    auto p = MakeProduct();
    TransposeByNothing(*p);
    auto& velmora = dynamic_cast<YVelmora&>(*Slot(*p, "Velmora 1").GetPlugin());
    velmora.m_DryWet.Value().Set(0.0);
    velmora.m_DryWet.ResetTarget();
    const int32_t n = 48000 * 2;
    std::vector<float> left(size_t(n), 0.0f), right(size_t(n), 0.0f);
    const int period = 12000;
    for (int i = 3000; i < n; i += period)
    {
        left[size_t(i)] = 0.5f;
        right[size_t(i)] = -0.25f;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> length(1, 4096);
    std::vector<int32_t> blocks;
    for (int32_t total = 0; total < n; total += blocks.back()) blocks.push_back(length(random));
    const auto out = product_test::Run(*p, left, right, blocks);
    for (const auto& channel : out)
        for (float s : channel) ASSERT_TRUE(std::isfinite(s));
    const int32_t latency = p->GetReportedLatency();
    EXPECT_GT(latency, 0);
    for (int i = 3000; i + period < n; i += period)
        for (int c = 0; c < 2; ++c)
            for (int k = i; k < i + period; ++k)
            {
                const float expected = k == i + latency ? (c == 0 ? 0.5f : -0.25f) : 0.0f;
                ASSERT_NEAR(out[size_t(c)][size_t(k)], expected, 0.005f) << "channel " << c << " sample " << k - i;
            }
}

// A voice on its note keeps its level: the input meter's row (an unprocessed copy of the input)
// adds nothing, which would raise the level by 6 dB, and the meter macro still shows the input.
TEST(ProductAudio, AVoiceOnItsNoteKeepsItsLevelAndTheInputMeterReadsIt)
{
    auto p = MakeProduct();
    const double fs = 48000.0;
    const int n = int(fs * 2.0);
    const std::vector<float> voice = SungVowel(NoteHz(57.0), fs, n, kVowels[1]);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> length(1, 4096);
    std::vector<int32_t> blocks;
    for (int32_t total = 0; total < n; total += blocks.back()) blocks.push_back(length(random));
    const auto out = product_test::Run(*p, voice, voice, blocks);
    auto rms = [](const std::vector<float>& x, int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; ++i) sum += double(x[size_t(i)]) * x[size_t(i)];
        return std::sqrt(sum / double(to - from));
    };
    const double ratio = rms(out[0], n / 2, n) / rms(voice, n / 2, n);
    EXPECT_NEAR(20.0 * std::log10(ratio), 0.0, 1.0);
    EXPECT_GT(p->GetMultiParameterAt(32).m_Value.Value().Get(), 0.3);
}

// The whole product's audio path at defaults: once running, a block allocates nothing (macro
// controls, meters, the chain and the corrector included).
TEST(ProductAudio, SteadyBlocksAllocateNothing)
{
    auto p = MakeProduct();
    const int32_t block = 512;
    const std::vector<float> voice = SungVowel(NoteHz(57.3), 48000.0, 48000, kVowels[0]);
    product_test::Run(*p, voice, voice, std::vector<int32_t>(48000 / block, block));
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].assign(voice.begin(), voice.begin() + block);
        out[c].assign(size_t(block), 0.0f);
    }
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i) p->ProcessAudio_Gate(ins, outs, block, nullptr);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(ProductAudio, ASharpSungVowelComesOutOnTheNote)
{
    auto p = MakeProduct();
    TransposeByNothing(*p);
    const double fs = 48000.0;
    const int n = int(fs * 3.0);
    const double note = 57.0;  // A3
    const std::vector<float> voice = SungVowel(NoteHz(note + 0.4), fs, n, kVowels[0]);
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> length(1, 4096);
    std::vector<int32_t> blocks;
    for (int32_t total = 0; total < n; total += blocks.back()) blocks.push_back(length(random));
    const auto out = product_test::Run(*p, voice, voice, blocks);
    TempFolder folder;
    // Measured against the same tracker's reading of the vowel sung on the note, so that the
    // tracker's own bias on this timbre cancels.
    auto track = [&](const std::vector<float>& x, const char* name) {
        const std::string wav = folder / (std::string(name) + ".wav");
        WriteMonoWav16(wav, x, int(fs));
        return MedianOf(ReadingsBetween(AubioPitchTrack(wav), 1.5, 3.0, 4096.0 / fs));
    };
    const double reference = track(SungVowel(NoteHz(note), fs, n, kVowels[0]), "reference");
    if (reference <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
    EXPECT_NEAR(CentsBetween(track(out[0], "out"), reference), 0.0, 3.0);
}

// The lowest note the corrector follows, as the README states it: a sung "ah" 40 cents sharp
// comes out on its note (within 10 cents, against the tracker's reading of the vowel sung on the
// note) at the stated note and above, at 44.1, 48 and 96 kHz; at D#2 (78 Hz) it passes
// uncorrected. Between the two the correction is partial and erratic. The figures go into the
// test report.
TEST(ProductAudio, TheCorrectorFollowsNotesDownToTheStatedLowest)
{
    constexpr int kUncorrected = 39;
    struct Rate
    {
        double fs;
        int lowest;  // MIDI note: A#2 (117 Hz) at 44.1 kHz, C3 (131 Hz) above
    } rates[] = {{44100.0, 46}, {48000.0, 48}, {96000.0, 48}};
    TempFolder folder;
    for (const Rate& r : rates)
    {
        const int n = int(r.fs * 1.5);
        auto track = [&](const std::vector<float>& x) {
            const std::string wav = folder / "take.wav";
            WriteMonoWav16(wav, x, int(r.fs));
            return MedianOf(ReadingsBetween(AubioPitchTrack(wav), 0.75, 1.5, 4096.0 / r.fs));
        };
        for (const int note : {r.lowest + 3, r.lowest + 1, r.lowest, kUncorrected})
        {
            auto p = MakeProduct(r.fs);
            TransposeByNothing(*p);
            const std::vector<float> sharp = SungVowel(NoteHz(note + 0.4), r.fs, n, kVowels[0]);
            const auto out = product_test::Run(*p, sharp, sharp, std::vector<int32_t>(size_t(n / 256 + 1), 256));
            const double reference = track(SungVowel(NoteHz(note), r.fs, n, kVowels[0]));
            if (reference <= 0.0) GTEST_SKIP() << "aubiopitch did not run";
            const double cents = CentsBetween(track(out[0]), reference);
            RecordProperty("cents_" + std::to_string(int(r.fs)) + "_" + std::to_string(note), std::to_string(cents));
            if (note == kUncorrected)
                EXPECT_GT(std::fabs(cents), 30.0) << r.fs << " Hz, note " << note;
            else
                EXPECT_LT(std::fabs(cents), 10.0) << r.fs << " Hz, note " << note;
        }
    }
}

TEST(ProductState, TheEngineEntryStoresTheChainInsteadOfTheProductKeys)
{
    auto p = MakeProduct();
    YDataTreeNode* root = YDataTreeNode::Create(YString("Quintorsettings"));
    p->StoreEngineSettings(YStoreContext{YStoreContext::kStore, root});
    YDataTreeNode* plugins = root->FindSubItem(YString("Plugins"));
    ASSERT_NE(plugins, nullptr);
    EXPECT_EQ(plugins->m_SubItems.m_Count, 21);
    EXPECT_EQ(root->FindSubItem(YString("a")), nullptr);
    YDataTreeNode::Release(root);
}
}  // namespace product_behaviour_test
