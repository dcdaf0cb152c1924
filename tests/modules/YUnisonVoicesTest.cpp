// The unison frame process measured: the dry part alone without voices, the level gate, voices
// held within a semitone of the sung pitch (scipy's peaks), the one voice detuned down by the
// full depth, centred and delayed, the stereo spread growing with the number of voices, equal
// set-ups giving equal output, and frames that allocate nothing.
#include "ModuleTestSupport.h"
#include "UnisonTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace unison_voices_test
{
using namespace unison_test_rig;

// Spectral peaks of a signal between low and high hertz within floorDb of the largest.
std::vector<std::vector<double>> Peaks(const Signal& s, double low, double high, double floorDb)
{
    const std::string file = module_test::FloatFile(s, "unison_peaks");
    const auto rows = module_test::Oracle("spectral_peaks.py", "",
        "'" + file + "' 48000 " + std::to_string(low) + " " + std::to_string(high) + " " + std::to_string(floorDb));
    std::remove(file.c_str());
    return rows;
}

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

Signal Tail(const Signal& s, size_t from) { return Signal(s.begin() + std::ptrdiff_t(from), s.end()); }

double Correlation(const Signal& a, const Signal& b, size_t from)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = from; i < a.size(); ++i)
        ab += double(a[i]) * b[i], aa += double(a[i]) * a[i], bb += double(b[i]) * b[i];
    return ab / std::sqrt(aa * bb);
}

// A vowel-like source: 220 Hz with its first eight harmonics falling off.
Signal Voice220(size_t n)
{
    Signal s(n, 0.0f);
    for (int32_t k = 1; k <= 8; ++k)
    {
        const Signal h = Sine(n, 220.0 * k, 0.3 / k);
        for (size_t i = 0; i < n; ++i) s[i] += h[i];
    }
    return s;
}

// The variation held still: every voice sits at its fixed offset.
void NoVariation(YS_UnisonPlugin& u)
{
    for (YUnisonVariation* v : {&u.m_Pitch, &u.m_Stereo, &u.m_Formant, &u.m_Delay}) Set(v->variate, 0.0);
}

// Random analysis spectra of N floats for each channel, loud enough for the default gate.
std::vector<Signal> RandomSpectra(int32_t channels, int32_t N, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 20.0f);
    std::vector<Signal> s(size_t(channels), Signal(size_t(N), 0.0f));
    for (Signal& c : s)
        for (float& v : c) v = g(rng);
    return s;
}

std::vector<float*> Pointers(std::vector<Signal>& s)
{
    std::vector<float*> p;
    for (Signal& c : s) p.push_back(c.data());
    return p;
}

TEST(UnisonVoices, NoVoicesGiveTheDryPartOnly)
{
    const struct
    {
        double dryWet, gainDb;
    } cases[] = {{0.5, 0.0}, {0.2, 6.0}, {1.0, 0.0}, {0.0, -12.0}};
    for (const auto& c : cases)
    {
        UnisonRig rig;
        YS_UnisonPlugin& u = rig.unison;
        Set(u.m_Voices, 0.0);
        Set(u.m_DryWet, c.dryWet);
        Set(u.m_Gain, c.gainDb);
        const double dry = std::pow(10.0, c.gainDb / 20.0) * std::cos(c.dryWet * M_PI / 2.0);
        std::vector<Signal> in = RandomSpectra(2, 2048, 7), out = RandomSpectra(2, 2048, 8);
        std::vector<float*> ip = Pointers(in), op = Pointers(out);
        for (int32_t frame = 0; frame < 3; ++frame) u.ProcessFrame(ip.data(), op.data(), 2048);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < 2048; ++i)
                ASSERT_NEAR(out[ch][i], in[ch][i] * dry, 1e-5 * (std::fabs(in[ch][i]) + 1.0))
                    << "dry/wet " << c.dryWet << " channel " << ch << " float " << i;
    }
}

TEST(UnisonVoices, FramesBelowTheThresholdGetNoVoicesAndStandStill)
{
    UnisonRig rig;
    YS_UnisonPlugin& u = rig.unison;
    Set(u.m_Voices, 8.0);
    Set(u.m_Threshold, 1.0);  // a level no frame of these spectra reaches
    for (YUnisonVariation* v : {&u.m_Pitch, &u.m_Stereo, &u.m_Formant, &u.m_Delay}) Set(v->speed, 1.0);
    std::vector<Signal> in = RandomSpectra(2, 2048, 3), out = in;
    std::vector<float*> ip = Pointers(in), op = Pointers(out);
    const double points = u.GetVoice(0).curves[0].points[3];
    for (bool processDry : {false, true})
    {
        u.m_ProcessDry.Set(processDry);
        u.ProcessFrame(ip.data(), op.data(), 2048);
        const double dry = std::cos(0.5 * M_PI / 2.0);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < 2048; ++i) ASSERT_NEAR(out[ch][i], in[ch][i] * dry, 1e-4) << processDry << " " << i;
    }
    // At speed 1 a new point enters every frame that voices run; none did.
    EXPECT_EQ(u.GetVoice(0).curves[0].points[3], points);
    EXPECT_EQ(u.GetVoice(0).curves[0].phase, 0.0);
    Set(u.m_Threshold, 0.0);
    u.ProcessFrame(ip.data(), op.data(), 2048);
    EXPECT_NE(u.GetVoice(0).curves[0].points[3], points);
}

TEST(UnisonVoices, PartialsStayWithinASemitoneOfTheSungPitch)
{
    // Depth 1 semitone times a follow factor of 2.2 at eight voices, with full variation: the
    // detuning is asked to reach up to 4.4 semitones and stops at one. At speed 0 every voice
    // keeps its seeded variation, so each is a steady partial that scipy's peaks resolve.
    UnisonRig rig;
    YS_UnisonPlugin& u = rig.unison;
    Set(u.m_Voices, 8.0);
    Set(u.m_PitchDepth, 1.0);
    Set(u.m_FollowVoices, 5.0);
    Set(u.m_Pitch.variate, 1.0);
    Set(u.m_Pitch.speed, 0.0);
    Set(u.m_DryWet, 1.0);
    const size_t n = 48000 * 3;
    const Signal tone = Sine(n, 220.0, 0.5);
    const Signals out = rig.Run({tone, tone});
    const Signal steady = Tail(out[0], 24000);
    const auto peaks = Peaks(steady, 100.0, 400.0, 30.0);
    ASSERT_FALSE(peaks.empty());
    double lowest = 1e9, highest = 0.0;
    for (const auto& p : peaks) lowest = std::min(lowest, p[0]), highest = std::max(highest, p[0]);
    EXPECT_GE(Cents(lowest, 220.0), -100.0 - 5.0) << lowest;
    EXPECT_LE(Cents(highest, 220.0), 100.0 + 5.0) << highest;
    // The voices do spread: not every partial sits on the sung pitch.
    EXPECT_GT(Cents(highest, 220.0) - Cents(lowest, 220.0), 50.0);
}

TEST(UnisonVoices, OneVoiceIsDetunedDownByTheDepthCentredAndDelayed)
{
    const double delay = 0.1, depth = 0.5;
    auto run = [&](double voices, double dryWet) {
        UnisonRig rig;
        YS_UnisonPlugin& u = rig.unison;
        NoVariation(u);
        Set(u.m_Voices, voices);
        Set(u.m_PitchDepth, depth);
        Set(u.m_DelayTime, delay);
        Set(u.m_DryWet, dryWet);
        const size_t n = 48000 * 2, start = 12000;
        Signal tone(n, 0.0f);
        const Signal s = Sine(n - start, 440.0, 0.5);
        std::copy(s.begin(), s.end(), tone.begin() + std::ptrdiff_t(start));
        return rig.Run({tone, tone});
    };
    // The onset: the first sample whose magnitude reaches half the steady level.
    auto onset = [](const Signal& s) {
        const double level = Rms(s, 60000) * std::sqrt(2.0);
        for (size_t i = 0; i < s.size(); ++i)
            if (std::fabs(s[i]) >= 0.5 * level) return double(i);
        return -1.0;
    };
    const Signals wet = run(1.0, 1.0), dry = run(0.0, 0.0);
    // Centred: both outputs carry the voice alike.
    double difference = 0.0;
    for (size_t i = 0; i < wet[0].size(); ++i)
        difference = std::max(difference, double(std::fabs(wet[0][i] - wet[1][i])));
    EXPECT_LT(difference, 1e-4 * (Rms(wet[0], 60000) + 1e-9));
    // Detuned down by the whole depth (the follow factor is 1 at one voice).
    const auto peaks = Peaks(Tail(wet[0], 60000), 300.0, 600.0, 20.0);
    ASSERT_FALSE(peaks.empty());
    double loudest = peaks[0][0];
    for (const auto& p : peaks)
        if (p[1] == 0.0) loudest = p[0];
    EXPECT_NEAR(Cents(loudest, 440.0), -100.0 * depth, 3.0) << loudest;
    // Delayed by "DelayTime" against the dry path through the same framing.
    EXPECT_NEAR(onset(wet[0]) - onset(dry[0]), delay * 48000.0, 256.0) << onset(wet[0]) << " " << onset(dry[0]);
}

TEST(UnisonVoices, OneChannelTakesTheVoiceOnceTwoInTheCentreTwice)
{
    // One undetuned, undelayed voice, wet only: its gain is 1 (sin of a quarter turn over the
    // square root of one voice); in the centre of two channels each output receives it twice.
    const size_t n = 48000;
    const Signal tone = Sine(n, 440.0, 0.25);
    double levels[3] = {};
    for (int32_t channels : {1, 2})
    {
        UnisonRig rig(channels);
        NoVariation(rig.unison);
        Set(rig.unison.m_Voices, 1.0);
        Set(rig.unison.m_PitchDepth, 0.0);
        Set(rig.unison.m_DelayTime, 0.0);
        Set(rig.unison.m_DryWet, 1.0);
        const Signals out = rig.Run(Signals(size_t(channels), tone));
        for (int32_t c = 0; c < channels; ++c) levels[channels - 1 + c] = Rms(out[size_t(c)], 12000) / Rms(tone, 12000);
    }
    // The shifter's resynthesis of a lone sine keeps its level within about a tenth.
    EXPECT_NEAR(levels[0], 1.0, 0.1);
    EXPECT_NEAR(levels[1] / levels[0], 2.0, 0.01);
    EXPECT_NEAR(levels[2] / levels[0], 2.0, 0.01);
}

TEST(UnisonVoices, StereoCorrelationFallsAsVoicesGrow)
{
    const size_t n = 48000 * 2;
    const Signal source = Voice220(n);
    // The spread opens as the second voice comes in (1 to 2 voices) and stays open above.
    const double counts[] = {1.0, 1.25, 1.5, 1.75, 2.0, 4.0, 8.0, 16.0};
    std::vector<double> correlations;
    for (double voices : counts)
    {
        UnisonRig rig;
        Set(rig.unison.m_Voices, voices);
        Set(rig.unison.m_DryWet, 1.0);
        const Signals out = rig.Run({source, source});
        correlations.push_back(Correlation(out[0], out[1], 24000));
    }
    EXPECT_GT(correlations[0], 0.999);
    for (size_t k = 1; k < 5; ++k) EXPECT_LT(correlations[k], correlations[k - 1]) << "voices " << counts[k];
    for (size_t k = 4; k < correlations.size(); ++k) EXPECT_LT(correlations[k], 0.9) << "voices " << counts[k];
}

TEST(UnisonVoices, EqualSetUpsGiveEqualOutput)
{
    const size_t n = 48000;
    const Signal source = Voice220(n);
    auto run = [&](UnisonRig& rig) {
        Set(rig.unison.m_Voices, 6.5);
        for (YUnisonVariation* v :
            {&rig.unison.m_Pitch, &rig.unison.m_Stereo, &rig.unison.m_Formant, &rig.unison.m_Delay})
            Set(v->variate, 1.0), Set(v->speed, 0.7);
        return rig.Run({source, source});
    };
    UnisonRig a, b;
    const Signals first = run(a), second = run(b);
    EXPECT_EQ(first, second);
    // A reset restarts the variation from the same seeds.
    a.SetGrid(2048, 512);
    EXPECT_EQ(run(a), first);
}

TEST(UnisonVoices, QueuesAreSizedAtResetForTheLongestDelay)
{
    UnisonRig rig;
    YS_UnisonPlugin& u = rig.unison;
    // One second at 48 kHz in hops of 512: 93 whole hops, one slot more for the new spectrum.
    EXPECT_EQ(u.GetQueueCapacity(), 94);
    rig.SetGrid(16384, 1200);
    EXPECT_EQ(u.GetQueueCapacity(), 41);
    // The finest grid (a hop of 1 ms) would ask for some 590 MiB; the queues keep to the budget.
    rig.SetGrid(2048, 48);
    double bytes = 0.0;
    for (int32_t w = 0; w < YS_UnisonPlugin::kVoiceCount; ++w)
        for (int32_t c = 0; c < 2; ++c) bytes += double(u.GetVoice(w).queues[c].GetCapacity()) * 2048.0 * sizeof(float);
    EXPECT_LE(bytes, double(YS_UnisonPlugin::kQueueBudgetBytes));
    EXPECT_GT(bytes, 0.9 * double(YS_UnisonPlugin::kQueueBudgetBytes));
    rig.SetGrid(2048, 512);

    Set(u.m_Voices, 50.0);
    Set(u.m_Delay.shape, 1.0);
    std::vector<Signal> in = RandomSpectra(2, 2048, 11), out = in;
    std::vector<float*> ip = Pointers(in), op = Pointers(out);
    AllocationCounter counter;
    // The delay swept from nothing to its longest and back: queues fill, drop and refill.
    for (int32_t frame = 0; frame < 240; ++frame)
    {
        const double t = frame < 120 ? frame / 119.0 : (239 - frame) / 119.0;
        Set(u.m_DelayTime, t);
        u.ProcessFrame(ip.data(), op.data(), 2048);
    }
    EXPECT_EQ(counter.Count(), 0);
    for (int32_t w = 0; w < YS_UnisonPlugin::kVoiceCount; ++w)
        EXPECT_LE(u.GetVoice(w).queues[0].GetCount(), u.GetVoice(w).queues[0].GetCapacity()) << w;
}

TEST(UnisonVoices, FramesAllocateNothingWithEverythingAutomated)
{
    UnisonRig rig;
    YS_UnisonPlugin& u = rig.unison;
    u.GetHarmonizer().m_Panel.Set(true);
    std::vector<Signal> in = RandomSpectra(2, 2048, 5), out = in;
    std::vector<float*> ip = Pointers(in), op = Pointers(out);
    AllocationCounter counter;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        module_test::AutomateEveryParameter(u, frame);
        YMIDINoteEvent note;
        note.m_Kind = YMIDINoteEvent::kNoteOn;
        note.m_Note = uint8_t((frame * 7) % 40);
        note.m_Velocity = (frame % 3) ? 0.8 : 0.0;
        u.ProcessNote(note);
        u.ProcessFrame(ip.data(), op.data(), 2048);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace unison_voices_test
