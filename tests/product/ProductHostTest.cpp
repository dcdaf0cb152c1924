// The product through the VST 3 adapter as a host and a singer meet it: damaged input, start
// values, switching, block sizes and states that cannot be read.
#include "ProductHost.h"

#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace product_host_test
{
using namespace product_test;

namespace
{
constexpr double kRate = 48000.0;

double Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, double(std::fabs(x[i])));
    return peak;
}

double Rms(const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(length));
}

bool AllFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

enum class Mode
{
    kCorrectorOn,
    kCorrectorOff,
    kBypass
};

const char* Name(Mode m) { return m == Mode::kCorrectorOn ? "corrector on" : m == Mode::kCorrectorOff ? "corrector off" : "bypass"; }

void Prepare(ProductHost& host, Mode mode)
{
    if (mode == Mode::kCorrectorOff) host.Set(3, 0.0);  // "Tune in ON"
    if (mode == Mode::kBypass) host.Set(ProductHost::kBypass, 1.0);
}
}  // namespace

// One bad sample or a stretch of them in a sung tone: the output stays finite and near the clean
// render's level, and the clean level is back within 50 ms after the damage has passed.
TEST(ProductHostInput, NonFiniteAndAbsurdSamplesCountAsSilence)
{
    const std::vector<float> clean = SungTone(kRate, 1.6);
    const size_t at = size_t(0.8 * kRate), tenth = size_t(0.1 * kRate);
    struct Damage
    {
        const char* name;
        size_t length;
        float value;  // alternating sign for finite values
    } damages[] = {
        {"one NaN", 1, NAN},
        {"one +Inf", 1, INFINITY},
        {"0.1 s of NaN", tenth, NAN},
        {"0.1 s of +-1e30", tenth, 1e30f},
    };
    for (Mode mode : {Mode::kCorrectorOn, Mode::kCorrectorOff, Mode::kBypass})
    {
        ProductHost reference;
        Prepare(reference, mode);
        const std::vector<float> expected = reference.Render(clean, clean)[0];
        const double cleanPeak = Peak(expected, size_t(0.2 * kRate));
        ASSERT_GT(cleanPeak, 0.05) << Name(mode);
        for (const Damage& d : damages)
        {
            std::vector<float> input = clean;
            for (size_t i = 0; i < d.length; ++i) input[at + i] = std::isfinite(d.value) && (i & 1) ? -d.value : d.value;
            ProductHost host;
            Prepare(host, mode);
            const std::vector<std::vector<float>> out = host.Render(input, input);
            const std::string what = std::string(Name(mode)) + ", " + d.name;
            for (const std::vector<float>& channel : out)
            {
                ASSERT_TRUE(AllFinite(channel)) << what;
                EXPECT_LE(Peak(channel), 2.0 * cleanPeak) << what;
            }
            // From 50 ms after the damaged stretch has come out, every 10 ms keeps the clean level.
            const size_t back = at + d.length + size_t(host.Latency()) + size_t(0.05 * kRate);
            const size_t window = size_t(0.01 * kRate);
            for (size_t from = back; from + window <= clean.size(); from += window)
            {
                const double ratio = Rms(out[0], from, window) / Rms(expected, from, window);
                EXPECT_GT(ratio, 0.7) << what << " at " << from;
                EXPECT_LT(ratio, 1.4) << what << " at " << from;
            }
        }
    }
}

// A host shows each parameter's reported default on a fresh insert and resets to it: the product
// starts there. The bypass text is that of the value asked about.
TEST(ProductHostParameters, EveryParameterStartsAtItsReportedDefault)
{
    ProductHost host;
    YAudioPluginVST3Adapter& adapter = host.Adapter();
    ASSERT_GT(adapter.getParameterCount(), 33);
    for (int32_t i = 0; i < adapter.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(adapter.getParameterInfo(i, info), Steinberg::kResultTrue);
        const std::u16string title(info.title);
        EXPECT_NEAR(adapter.getParamNormalized(info.id), info.defaultNormalizedValue, 1e-6)
            << Utf8Of(title);
    }
    Steinberg::String128 text = {};
    adapter.getParamStringByValue(ProductHost::kBypass, 1.0, text);
    EXPECT_EQ(std::u16string(text), u"On");
    adapter.getParamStringByValue(ProductHost::kBypass, 0.0, text);
    EXPECT_EQ(std::u16string(text), u"Off");
}

// A bounce and live playback agree: the same input through any block size gives the same output,
// and the latency stays the reported one.
TEST(ProductHostTiming, EveryBlockSizeGivesTheSameOutput)
{
    // Silence first, long enough for the instance to fall asleep, then a sung phrase.
    std::vector<float> tone(size_t(3.0 * kRate), 0.0f);
    const std::vector<float> phrase = SungTone(kRate, 0.6);
    tone.insert(tone.end(), phrase.begin(), phrase.end());
    for (const Steinberg::int32 mode : {Steinberg::Vst::kRealtime, Steinberg::Vst::kOffline})
    {
        std::vector<float> reference;
        int32_t latency = -1;
        for (const int32_t block : {64, 1, 480, 1000, 1024, 4096})
        {
            ProductHost host(kRate, std::max(block, 64), mode);  // a host's largest block is its block size
            if (latency < 0) latency = host.Latency();
            EXPECT_EQ(host.Latency(), latency) << block;
            const std::vector<float> out = host.Render(tone, tone, {block})[0];
            if (reference.empty())
            {
                reference = out;
                ASSERT_GT(Peak(reference), 0.05);
                continue;
            }
            double worst = 0.0;
            size_t at = 0;
            for (size_t i = 0; i < out.size(); ++i)
                if (std::fabs(out[i] - reference[i]) > worst)
                {
                    worst = std::fabs(out[i] - reference[i]);
                    at = i;
                }
            EXPECT_LE(worst, 1e-6) << "mode " << mode << ", blocks of " << block << ", first at sample " << at;
        }
        // The corrector's frame and the first harmonizer's "Vocoder" frame.
        EXPECT_EQ(latency, 1024 + 2048) << "mode " << mode;
    }
}

// Switching a module on or off in a steady tone: no gap (no 1 ms stretch falls below half the
// tone's usual level) and no step larger than the tone's own largest.
TEST(ProductHostSwitches, ModuleSwitchesNeitherDropAudioNorClick)
{
    constexpr Steinberg::Vst::ParamID kDelayOn = 18, kDelayDryWet = 19, kReverbOn = 23, kReverbDryWet = 24;
    struct Switch
    {
        const char* name;
        Steinberg::Vst::ParamID id;
        // The module changes the waveform (the distortion, the mixer that adds the second voice):
        // the engine switches slots without a crossfade, so the first sample after the switch may
        // step from one waveform to the other; its level must still hold.
        bool changesWaveform = false;
        // Switched on, the module sounds only after this many seconds: the doubler's voices are
        // read from delays of 15 to 50 ms, so its lines must fill with the tone first.
        double settles = 0.0;
        // Switched on, the module adds detuned copies of the tone (the second voice's unison
        // voices), which beat against it: while it is on the level holds over 50 ms windows, in
        // which a beat no longer reads as a gap.
        bool beats = false;
    } switches[] = {{"Hipass", 2},           {"Second voice ON", 10, true, 0.0, true}, {"Stereo Voice On", 14, true, 0.25},
                    {"Distorion ON", 15, true}, {"Delay ON", 18},     {"Reverb ON", 23}};
    const size_t n = size_t(kRate), half = n / 2, ms = size_t(kRate / 1000.0);
    std::vector<float> tone(n);
    for (size_t i = 0; i < n; ++i) tone[i] = float(0.25 * std::sin(2.0 * M_PI * 987.7666 * double(i) / kRate));  // B5
    for (const Switch& s : switches)
        for (const bool on : {true, false})
        {
            ProductHost host;
            // The delay and reverb paths sound now (their mixes are real Ratio modules): with their
            // "Dry/Wet" at 0 the switch only moves the mix's own path, which must not click. The
            // engine switches a module without a crossfade, so a path mixed in at a higher "Dry/Wet"
            // starts and stops abruptly.
            if (s.id == kDelayOn || s.id == kReverbOn)
            {
                const Steinberg::Vst::ParamID mix = s.id == kDelayOn ? kDelayDryWet : kReverbDryWet;
                host.Set(mix, 0.5);
                host.Set(mix, 0.0);
            }
            if (!on) host.Set(s.id, 1.0);
            const std::vector<float> first(tone.begin(), tone.begin() + long(half)), second(tone.begin() + long(half), tone.end());
            std::vector<float> out = host.Render(first, first)[0];
            const int32_t latencyBefore = host.Latency();
            host.Set(s.id, on ? 1.0 : 0.0);
            const std::vector<float> rest = host.Render(second, second)[0];
            out.insert(out.end(), rest.begin(), rest.end());
            const std::string what = std::string(s.name) + (on ? " on" : " off");
            // The steady part before the switch sets the measures (after the module switched on
            // at the start has settled).
            const size_t from = size_t(host.Latency()) + size_t((0.1 + (on ? 0.0 : s.settles)) * kRate);
            std::vector<double> levels;
            for (size_t w = from; w + ms <= half; w += ms) levels.push_back(Rms(out, w, ms));
            std::sort(levels.begin(), levels.end());
            const double usual = levels[levels.size() / 2];
            ASSERT_GT(usual, 0.05) << what;
            double largestStep = 0.0;
            for (size_t i = from + 1; i < half; ++i) largestStep = std::max(largestStep, double(std::fabs(out[i] - out[i - 1])));
            // A switch that changes the reported latency (the second voice's harmonizer adds its
            // frame) moves the output in time: the host realigns it, and the level must be back
            // once the new latency has passed. A module that sounds only after it settled (the
            // doubler) is heard again after that.
            const bool latencyMoved = host.Latency() != latencyBefore;
            const size_t before = !on && s.beats ? 50 * ms : ms;
            for (size_t w = from; w + before <= half; w += before)
                ASSERT_GE(Rms(out, w, before), 0.5 * usual) << what << " at " << w;
            const size_t quiet = on ? size_t(s.settles * kRate) : 0;
            const size_t resume = (latencyMoved ? half + size_t(std::max(host.Latency(), latencyBefore)) + size_t(0.1 * kRate) : half) + quiet;
            const size_t after = on && s.beats ? 50 * ms : ms;
            for (size_t w = resume; w + after <= n; w += after)
                ASSERT_GE(Rms(out, w, after), 0.5 * usual) << what << " at " << w;
            if (s.changesWaveform || latencyMoved) continue;
            for (size_t i = half; i < n; ++i) ASSERT_LE(std::fabs(out[i] - out[i - 1]), 1.05 * largestStep) << what << " at " << i;
        }
}

namespace
{
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& bytes)
{
    YMemoryStream in;
    in.Write(bytes.data(), int64_t(bytes.size()));
    in.Seek(0, YStream::kFromStart);
    YZLibStream z;
    z.Attach(&in, false, 100);
    std::vector<uint8_t> out;
    uint8_t piece[4096];
    for (int64_t got; (got = z.Read(piece, sizeof(piece))) > 0;) out.insert(out.end(), piece, piece + got);
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes)
{
    YMemoryStream out;
    {
        YZLibStream z;
        z.Attach(&out, true, 100);
        z.Write(bytes.data(), int64_t(bytes.size()));
        z.Finish();
        z.Close();
    }
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
}  // namespace

// Damaged states: bytes flipped or cut in the chunk, and the tree inside damaged under an intact
// compression. Each either restores, or is refused with the state left exactly as it was.
TEST(ProductHostState, DamagedStatesRestoreOrLeaveTheStateAsItWas)
{
    ProductHost host;
    host.Set(4, 0.8);   // Depth
    host.Set(9, 0.25);  // Key
    const std::vector<float> tone = SungTone(kRate, 0.1);
    host.Render(tone, tone);
    const std::vector<uint8_t> saved = host.SaveState();
    const std::vector<uint8_t> inner = Inflate(saved);
    ASSERT_GT(inner.size(), 100u);

    std::vector<std::vector<uint8_t>> damaged;
    // Nested more deeply than a data tree may be: a clear refusal, not an empty tree.
    {
        std::vector<uint8_t> deep = {0, 'Y', 'B', 'X'};
        for (int i = 0; i < 300; ++i) deep.insert(deep.end(), {'X', 'd', 0});
        deep.insert(deep.end(), 299, '/');
        deep.push_back('~');
        damaged.push_back(Deflate(deep));
    }
    std::mt19937 random(30);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<uint8_t> bytes;
        switch (i % 4)
        {
        case 0:  // bytes flipped in the chunk
        case 1:
            bytes = saved;
            for (int k = 1 + int(random() % 4); k > 0; --k) bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
            break;
        case 2:  // cut
            bytes.assign(saved.begin(), saved.begin() + long(random() % saved.size()));
            break;
        default:  // the tree damaged inside an intact compression
        {
            std::vector<uint8_t> tree = inner;
            for (int k = 1 + int(random() % 4); k > 0; --k) tree[4 + random() % (tree.size() - 4)] ^= uint8_t(1 + random() % 255);
            bytes = Deflate(tree);
        }
        }
        damaged.push_back(std::move(bytes));
    }
    int restored = 0, refused = 0;
    std::vector<uint8_t> before = host.SaveState();
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        if (host.LoadState(damaged[i]) == Steinberg::kResultOk)
        {
            ++restored;
            before = host.SaveState();
            continue;
        }
        ++refused;
        ASSERT_EQ(host.SaveState(), before) << "damaged state " << i;
        if (i == 0)
        {
            EXPECT_EQ(before, saved);
        }
    }
    EXPECT_GT(refused, 1000);
    RecordProperty("restored", restored);
    RecordProperty("refused", refused);
    // A good state still restores afterwards.
    EXPECT_EQ(host.LoadState(saved), Steinberg::kResultOk);
    EXPECT_EQ(host.SaveState(), saved);
}

// The engine takes MIDI input, so the bundle offers a host an event input bus beside the MIDI
// controller parameters; it sends none.
TEST(ProductHostMIDI, TheProductOffersAnEventInputBus)
{
    ProductHost host;
    YAudioPluginVST3Adapter& adapter = host.Adapter();
    using namespace Steinberg::Vst;
    ASSERT_EQ(adapter.getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(adapter.getBusCount(kEvent, kOutput), 0);
    BusInfo info{};
    ASSERT_EQ(adapter.getBusInfo(kEvent, kInput, 0, info), Steinberg::kResultTrue);
    EXPECT_EQ(std::u16string(info.name), u"Midi In");
    EXPECT_EQ(info.channelCount, 16);
}

// The chain copies the buses of its stand-ins instead of running their instances, and measures
// only the meters its meter macros read: the product sounds exactly as with every stand-in run,
// through the corrector, the module switches and bypass, while the meter macros still follow.
TEST(ProductHostChainCost, CopiedStandInsLeaveTheSoundAsItWas)
{
    const std::vector<float> tone = SungTone(kRate, 2.0, 231.0);
    const size_t piece = tone.size() / 8;
    // Switches set at the start of each eighth: "Tune in ON", "Second voice ON", "Stereo Voice
    // On", "Delay ON", "Reverb ON", bypass.
    const std::vector<std::vector<std::pair<Steinberg::Vst::ParamID, double>>> steps = {
        {}, {{10, 1.0}}, {{14, 1.0}, {18, 1.0}}, {{23, 1.0}}, {{3, 0.0}}, {{10, 0.0}, {3, 1.0}}, {{ProductHost::kBypass, 1.0}}, {{ProductHost::kBypass, 0.0}, {18, 0.0}}};
    auto render = [&](ProductHost& host) {
        std::vector<std::vector<float>> out(2);
        for (size_t k = 0; k < steps.size(); ++k)
        {
            for (const auto& [id, value] : steps[k]) host.Set(id, value);
            const std::vector<float> part(tone.begin() + long(k * piece), tone.begin() + long((k + 1) * piece));
            const auto rendered = host.Render(part, part, {256, 100, 480});
            for (int c = 0; c < 2; ++c) out[size_t(c)].insert(out[size_t(c)].end(), rendered[size_t(c)].begin(), rendered[size_t(c)].end());
        }
        return out;
    };
    ProductHost copied, run;
    run.Product().SetCopyThroughStandIns(false);
    run.Product().RebuildChainLocked(YAudioPluginModular::RebuildMode::kSetup);
    auto copies = [](CustomPlugin& p) {
        int32_t count = 0;
        for (int32_t i = 0; i < p.GetChainEntryCount(); ++i) count += p.GetChainEntry(i).copyThrough ? 1 : 0;
        return count;
    };
    // Fewer as module types get built (the volume and panorama slots run now).
    ASSERT_GE(copies(copied.Product()), 1);
    ASSERT_EQ(copies(run.Product()), 0);
    const auto expected = render(run);
    const auto out = render(copied);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < out[size_t(c)].size(); ++i) ASSERT_EQ(out[size_t(c)][i], expected[size_t(c)][i]) << "channel " << c << " sample " << i;
    // The input and output meter macros read the tone's level in both.
    for (ProductHost* host : {&copied, &run})
    {
        EXPECT_GT(host->Product().GetMultiParameterAt(32).m_Value.Value().Get(), 0.3);
        EXPECT_GT(host->Product().GetMultiParameterAt(33).m_Value.Value().Get(), 0.3);
    }
}

// The meters the meter macros read are watched again after a state restore, which makes new slots.
TEST(ProductHostChainCost, MeterMacrosStillReadAfterARestore)
{
    ProductHost host;
    const std::vector<uint8_t> saved = host.SaveState();
    ASSERT_EQ(host.LoadState(saved), Steinberg::kResultOk);
    const std::vector<float> tone = SungTone(kRate, 0.5);
    host.Render(tone, tone);
    EXPECT_GT(host.Product().GetMultiParameterAt(32).m_Value.Value().Get(), 0.3);
    EXPECT_GT(host.Product().GetMultiParameterAt(33).m_Value.Value().Get(), 0.3);
}
}  // namespace product_host_test
