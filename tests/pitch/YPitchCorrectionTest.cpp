#include "pitch/YPitchCorrection.h"
#include "core/YCriticalSection.h"
#include "support/AllocationCounter.h"
#include "support/AubioPitch.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace pitch_correction_test
{
namespace {

constexpr double kRate = 48000.0;
// The tracker's analysis window at kRate (aubiopitch -B 4096).
constexpr double kWindow = 4096.0 / kRate;

// A corrector set with the module's defaults: chromatic, speed and depth 0.5, wet only.
struct Correction
{
    explicit Correction(int channels, double fs = kRate)
    {
        core.Reset(channels, fs, nullptr);
        core.SetMix(2.0);
        core.SetSpeedAndDepth(0.5, 0.5);
        core.SetDetector(20.0, 1000.0, 0.0, 0.0, 0);
        core.ApplyChannelFactors(0.0, 0.0);
    }

    // Runs whole signals through in blocks.
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& in, int block = 256)
    {
        const int channels = int(in.size());
        const int n = int(in[0].size());
        std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(n)));
        std::vector<const float*> ip(static_cast<size_t>(channels));
        std::vector<float*> op(static_cast<size_t>(channels));
        for (int at = 0; at < n; at += block)
        {
            const int m = std::min(block, n - at);
            for (int k = 0; k < channels; ++k)
            {
                ip[size_t(k)] = in[size_t(k)].data() + at;
                op[size_t(k)] = out[size_t(k)].data() + at;
            }
            core.Process(ip.data(), op.data(), channels, m);
        }
        return out;
    }
    std::vector<float> RunMono(const std::vector<float>& in, int block = 256) { return Run({in}, block)[0]; }

    YPitchCorrection core;
};

class Tracker
{
public:
    // Readings of the signal whose analysis windows lie inside [from, to) seconds.
    std::vector<double> Track(const std::vector<float>& signal, double from, double to, double fs = kRate)
    {
        const std::string path = m_Folder / ("t" + std::to_string(m_Serial++) + ".wav");
        if (!WriteMonoWav16(path, signal, int(fs))) return {};
        const double window = 4096.0 / fs;
        return ReadingsBetween(AubioPitchTrack(path), from, to, window);
    }
    double Median(const std::vector<float>& signal, double from, double to, double fs = kRate)
    {
        return MedianOf(Track(signal, from, to, fs));
    }

private:
    TempFolder m_Folder;
    int m_Serial = 0;
};

// Largest magnitude of the difference between out and in delayed by `delay`, after `skip`.
double DelayedError(const std::vector<float>& out, const std::vector<float>& in, int delay, int skip)
{
    double e = 0.0;
    for (size_t i = size_t(skip); i < out.size(); ++i)
        e = std::max(e, std::fabs(double(out[i]) - (i >= size_t(delay) ? double(in[i - size_t(delay)]) : 0.0)));
    return e;
}

// The lag (0 .. maxLag) at which out best matches in.
int BestLag(const std::vector<float>& out, const std::vector<float>& in, int maxLag)
{
    int best = -1;
    double bestValue = -1e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double s = 0.0;
        for (size_t i = size_t(lag); i < out.size(); ++i) s += double(out[i]) * double(in[i - size_t(lag)]);
        if (s > bestValue) bestValue = s, best = lag;
    }
    return best;
}

// Level of the component at f (Hz) over the signal from `from` on (a single-bin DFT, Hann-weighted).
double LevelAt(const std::vector<float>& x, double f, double fs, int from)
{
    double re = 0.0, im = 0.0;
    const int n = int(x.size()) - from;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        const double phase = 2.0 * std::numbers::pi * f * i / fs;
        re += w * x[size_t(from + i)] * std::cos(phase);
        im += w * x[size_t(from + i)] * std::sin(phase);
    }
    return std::hypot(re, im) / n;
}

std::vector<float> WhiteNoise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& s : v) s = d(rng);
    return v;
}

// The measured error of one case in the test report (--gtest_output=xml), for the error table.
void RecordMeasurement(int note, double detune, double medianCents, double worstCents)
{
    char key[64], value[64];
    std::snprintf(key, sizeof key, "note %d detuned %+g cents", note, detune);
    std::snprintf(value, sizeof value, "median %.2f, worst %.2f cents", medianCents, worstCents);
    testing::Test::RecordProperty(key, value);
}

TEST(YPitchCorrection, FrameSizeAndLatencyFollowTheRate)
{
    struct Case
    {
        double fs;
        int N;
    };
    for (const Case c : {Case{8000.0, 128}, Case{22050.0, 512}, Case{44100.0, 1024}, Case{48000.0, 1024},
                         Case{96000.0, 2048}, Case{192000.0, 4096}})
    {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz");
        EXPECT_EQ(YPitchCorrection::FrameSizeForRate(c.fs), c.N);
        Correction k(1, c.fs);
        ASSERT_EQ(k.core.GetLatency(), c.N);
        // Measured: at dry/wet "dry" the output is the input delayed by exactly the latency.
        k.core.SetMix(0.0);
        const auto noise = WhiteNoise(3 * c.N + 700, 7);
        const auto out = k.RunMono(noise, 300);
        EXPECT_EQ(BestLag(out, noise, 2 * c.N), c.N);
        // Within the window's reconstruction ripple (largest at the short frames of low rates).
        EXPECT_LT(DelayedError(out, noise, c.N, 2 * c.N), 1e-3);
    }
    // The frame never grows beyond 4096, and a tie takes the smaller size.
    EXPECT_EQ(YPitchCorrection::FrameSizeForRate(384000.0), 4096);
    EXPECT_EQ(YPitchCorrection::FrameSizeForRate(36000.0), 512);  // d = 768 lies midway
}

TEST(YPitchCorrection, InTuneToneComesOutDelayedByTheLatency)
{
    Correction k(1);
    const int n = int(0.5 * kRate);
    const auto tone = SungVowel(NoteHz(57), kRate, n, kVowels[0]);
    const auto out = k.RunMono(tone);
    // One period is 4.6 ms: the best lag within a period around the frame size is the frame.
    int best = -1;
    double bestValue = -1e300;
    for (int lag = 1024 - 100; lag <= 1024 + 100; ++lag)
    {
        double s = 0.0;
        for (size_t i = size_t(lag) + 8000; i < out.size(); ++i) s += double(out[i]) * tone[i - size_t(lag)];
        if (s > bestValue) bestValue = s, best = lag;
    }
    EXPECT_NEAR(best, k.core.GetLatency(), 1);
}

// Sung vowels detuned from chromatic notes come out at the note.
TEST(YPitchCorrection, CorrectsSungVowelsToTheNearestNote)
{
    Tracker tracker;
    struct Case
    {
        int note;
        double cents;
    };
    // Fundamentals from 185 to 392 Hz (F#3 .. G4), each detune at least twice.
    const Case cases[] = {{54, 30.0}, {54, -45.0}, {58, -30.0}, {58, 45.0},
                          {62, 45.0}, {62, 30.0},  {67, -30.0}, {67, 45.0}};
    const int n = int(1.0 * kRate);
    int index = 0;
    for (const Case c : cases)
    {
        const VowelFormants& vowel = kVowels[index++ % 3];
        SCOPED_TRACE(testing::Message() << "note " << c.note << " " << c.cents << " cents, vowel " << vowel.name);
        const double inputHz = NoteHz(c.note + c.cents / 100.0);
        const double noteHz = NoteHz(c.note);
        Correction k(1);
        const auto out = k.RunMono(SungVowel(inputHz, kRate, n, vowel));
        // The tracker's own bias at this pitch: it reads the same vowel sung at the note.
        const double reference = tracker.Median(SungVowel(noteHz, kRate, n, vowel), 0.1, 1.0);
        ASSERT_GT(reference, 0.0) << "aubiopitch (aubio-tools) did not run";
        ASSERT_NEAR(CentsBetween(reference, noteHz), 0.0, 1.5);
        const auto readings = tracker.Track(out, 0.2, 1.0);
        ASSERT_GT(readings.size(), 50u);
        double worst = 0.0;
        for (double hz : readings) worst = std::max(worst, std::fabs(CentsBetween(hz, reference)));
        EXPECT_LE(worst, 3.0);
        EXPECT_LE(std::fabs(CentsBetween(MedianOf(readings), reference)), 1.0);
        RecordMeasurement(c.note, c.cents, CentsBetween(MedianOf(readings), reference), worst);
    }
}

// Below 180 Hz the 1024-point frame (47 Hz bins) holds few periods and the detector's reading
// wobbles from frame to frame. Measured on these vowels (frame-to-frame spread of the detected
// note, harmonic picks left out): "ah", whose fundamental is strong, ±21 cents at 98-104 Hz, ±17
// at 123 Hz, ±10 at 110 and 131 Hz, ±3.5 from 147 Hz up; "ee" and "oo", whose first formant sits
// on the second and third harmonic, ±30 to ±64 cents below 135 Hz with many harmonic picks, ±10
// at 147 Hz and ±4 from 155 Hz up. The output stays on the note while the sung pitch plus that
// wobble stays on the note's side of the midpoint to the next note; otherwise the target flips
// and the correction keeps restarting. So the bound is: from 145 to 180 Hz every vowel, detuned
// by up to 30 cents (45 cents from 160 Hz up), within 3 cents (median 1); from 100 to 145 Hz only a voice with a strong
// fundamental, detuned by up to 30 cents, within 3 cents (median 1); "ee" and "oo" there are
// not corrected reliably.
TEST(YPitchCorrection, CorrectsLowVoicesWithinTheFrameSizeBound)
{
    Tracker tracker;
    const int n = int(1.0 * kRate);
    struct Case
    {
        int note;
        double cents;
        int vowel;
    };
    const Case cases[] = {{44, 30.0, 0}, {45, -30.0, 0}, {47, -30.0, 0}, {48, 30.0, 0},
                          {50, 45.0, 0}, {51, -30.0, 1}, {52, 45.0, 2}, {53, -45.0, 1}};
    for (const Case c : cases)
    {
        const VowelFormants& vowel = kVowels[c.vowel];
        SCOPED_TRACE(testing::Message() << "note " << c.note << " " << c.cents << " cents, vowel " << vowel.name);
        Correction k(1);
        const auto out = k.RunMono(SungVowel(NoteHz(c.note + c.cents / 100.0), kRate, n, vowel));
        const double reference = tracker.Median(SungVowel(NoteHz(c.note), kRate, n, vowel), 0.1, 1.0);
        ASSERT_GT(reference, 0.0);
        const auto readings = tracker.Track(out, 0.2, 1.0);
        ASSERT_GT(readings.size(), 50u);
        double worst = 0.0;
        for (double hz : readings) worst = std::max(worst, std::fabs(CentsBetween(hz, reference)));
        EXPECT_LE(worst, 3.0);
        EXPECT_LE(std::fabs(CentsBetween(MedianOf(readings), reference)), 1.0);
        RecordMeasurement(c.note, c.cents, CentsBetween(MedianOf(readings), reference), worst);
    }
}

TEST(YPitchCorrection, AllNotesOffLeavesThePitchAlone)
{
    Tracker tracker;
    const int n = int(1.0 * kRate);
    for (const double hz : {NoteHz(55.3), NoteHz(63.45)})
    {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        Correction k(1);
        std::fill(std::begin(k.core.quantizer.noteEnabled), std::end(k.core.quantizer.noteEnabled), uint8_t(0));
        const auto in = SungVowel(hz, kRate, n, kVowels[1]);
        const auto out = k.RunMono(in);
        const double inputPitch = tracker.Median(in, 0.2, 1.0);
        const double outputPitch = tracker.Median(out, 0.2, 1.0);
        ASSERT_GT(inputPitch, 0.0);
        ASSERT_GT(outputPitch, 0.0);
        EXPECT_NEAR(CentsBetween(outputPitch, inputPitch), 0.0, 1.0);
        EXPECT_DOUBLE_EQ(k.core.frameRatio, 1.0);
    }
}

// At depth 1 the corrected note (the module shows it) ramps from the sung note to the target in
// the number of frames the speed gives: the progress gains 0.75 N / ((1 - speed)^4 fs + 1) per
// frame; the output ends at the note.
TEST(YPitchCorrection, SpeedSetsTheTimeToFullCorrectionAtDepthOne)
{
    Tracker tracker;
    const int N = 1024, hop = 256;
    const double inputHz = NoteHz(57.4);  // 40 cents above A3
    for (const double speed : {0.0, 0.2, 0.5})
    {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        Correction k(1);
        k.core.SetSpeedAndDepth(speed, 1.0);
        const double perFrame = 0.75 * N / (std::pow(1.0 - speed, 4.0) * kRate + 1.0);
        const int expectedFrames = int(std::ceil(1.0 / perFrame - 1e-9));

        const int n = int(1.0 * kRate);
        const auto in = SungVowel(inputHz, kRate, n, kVowels[0]);
        std::vector<float> out(in.size());
        std::vector<double> remaining;
        int firstDetection = 0;
        // One block per hop: every block after the first fill runs exactly one frame.
        for (int at = 0, b = 0; at < n; at += hop, ++b)
        {
            const float* ip = in.data() + at;
            float* op = out.data() + at;
            k.core.Process(&ip, &op, 1, std::min(hop, n - at));
            // The frames that fill the first window detect junk; the ramp starts when the
            // target becomes the sung note's for good.
            if (k.core.quantizer.targetNote != 57) firstDetection = b + 1;
            // The part of the sung deviation from the target that is still left in the output.
            const double deviation = k.core.displayInputNote - k.core.displayTargetNote;
            remaining.push_back(std::fabs(deviation) > 1e-6
                                    ? (k.core.displayOutputNote - k.core.displayTargetNote) / deviation : 0.0);
        }
        ASSERT_LT(firstDetection, 20);
        // The part left: all of it at the first frame, then falling to none as the progress
        // reaches 1, without overshoot.
        int reached = -1;
        for (size_t b = size_t(firstDetection); b < remaining.size(); ++b)
        {
            EXPECT_GE(remaining[b], -1e-9);
            if (b > size_t(firstDetection))
            {
                EXPECT_LE(remaining[b], remaining[b - 1] + 1e-9);
            }
            if (reached < 0 && remaining[b] < 1e-9) reached = int(b);
        }
        EXPECT_NEAR(remaining[size_t(firstDetection)], 1.0, 1e-9);
        ASSERT_GE(reached, 0);
        EXPECT_NEAR(reached - firstDetection, expectedFrames, 1) << "frames of " << hop << " samples";
        // A ramp: halfway through, about half of the correction is done.
        if (expectedFrames >= 20)
        {
            EXPECT_NEAR(remaining[size_t(firstDetection + expectedFrames / 2)], 0.5, 0.05);
        }
        // And the output ends at the note.
        const double reference = tracker.Median(SungVowel(NoteHz(57), kRate, n, kVowels[0]), 0.1, 1.0);
        EXPECT_NEAR(CentsBetween(tracker.Median(out, 0.5, 1.0), reference), 0.0, 1.0);
    }
}

TEST(YPitchCorrection, DetuneAndWidthMoveTheChannels)
{
    Tracker tracker;
    const int n = int(1.0 * kRate);
    const double noteHz = NoteHz(60);
    const auto in = SungVowel(noteHz, kRate, n, kVowels[2]);
    const double inputPitch = tracker.Median(in, 0.2, 1.0);
    ASSERT_GT(inputPitch, 0.0);
    {
        Correction k(1);
        k.core.ApplyChannelFactors(100.0, 0.0);
        const double out = tracker.Median(k.RunMono(in), 0.2, 1.0);
        EXPECT_NEAR(CentsBetween(out, inputPitch), 100.0, 2.0);
    }
    {
        // Width 20 around a detune of -50: left at -60, right at -40 cents.
        Correction k(2);
        k.core.ApplyChannelFactors(-50.0, 20.0);
        const auto out = k.Run({in, in});
        const double left = tracker.Median(out[0], 0.2, 1.0);
        const double right = tracker.Median(out[1], 0.2, 1.0);
        EXPECT_NEAR(CentsBetween(right, left), 20.0, 2.0);
        EXPECT_NEAR(CentsBetween(left, inputPitch), -60.0, 2.0);
        EXPECT_NEAR(CentsBetween(right, inputPitch), -40.0, 2.0);
    }
    {
        // Three channels: only the first detects; the others follow its ratio with their own
        // factors (width 20: -6.67, +3.33, +13.33 cents).
        Correction k(3);
        k.core.ApplyChannelFactors(0.0, 20.0);
        EXPECT_TRUE(k.core.GetCorrector(0).analysis.detectEnabled);
        EXPECT_FALSE(k.core.GetCorrector(1).analysis.detectEnabled);
        EXPECT_FALSE(k.core.GetCorrector(2).analysis.detectEnabled);
        const auto out = k.Run({in, in, in});
        const double expected[3] = {-20.0 / 3.0, 10.0 / 3.0, 40.0 / 3.0};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(CentsBetween(tracker.Median(out[size_t(c)], 0.2, 1.0), inputPitch), expected[c], 2.0)
                << "channel " << c;
    }
}

// Two channels without width run as mid and side through one pitch analysis: a voice panned
// left with a different voice on the right keeps its stereo image and both are corrected by the
// mid's ratio.
TEST(YPitchCorrection, StereoWithoutWidthRunsAsMidAndSide)
{
    Tracker tracker;
    const int n = int(1.0 * kRate);
    const auto voice = SungVowel(NoteHz(59.3), kRate, n, kVowels[0]);
    std::vector<float> left(voice), right(voice);
    for (size_t i = 0; i < right.size(); ++i) right[i] *= 0.5f;
    Correction k(2);
    EXPECT_TRUE(k.core.GetCorrector(0).analysis.detectEnabled);
    EXPECT_FALSE(k.core.GetCorrector(1).analysis.detectEnabled);
    const auto out = k.Run({left, right});
    const double reference = tracker.Median(SungVowel(NoteHz(59), kRate, n, kVowels[0]), 0.1, 1.0);
    EXPECT_NEAR(CentsBetween(tracker.Median(out[0], 0.2, 1.0), reference), 0.0, 1.0);
    EXPECT_NEAR(CentsBetween(tracker.Median(out[1], 0.2, 1.0), reference), 0.0, 1.0);
    // The level ratio of the two channels survives.
    double l = 0.0, r = 0.0;
    for (size_t i = size_t(kRate / 2); i < out[0].size(); ++i) l += out[0][i] * out[0][i], r += out[1][i] * out[1][i];
    EXPECT_NEAR(std::sqrt(r / l), 0.5, 0.03);
}

TEST(YPitchCorrection, DryWetEndsGiveTheDelayedInputAndTheWetVoiceOnly)
{
    const int n = int(0.6 * kRate);
    const double inputHz = NoteHz(62.45);  // 45 cents above D4: corrected down to 293.7 Hz
    const auto in = SungVowel(inputHz, kRate, n, kVowels[0]);
    const int N = 1024;

    auto run = [&](double x) {
        Correction k(1);
        k.core.SetMix(x);
        return k.RunMono(in);
    };
    const auto dry = run(0.0), both = run(1.0), wet = run(2.0);
    // Dry: the input delayed by the latency.
    EXPECT_LT(DelayedError(dry, in, N, 2 * N), 1e-4);
    // Both at full level: the dry part is exactly what the wet-only output lacks.
    std::vector<float> difference(both.size());
    for (size_t i = 0; i < both.size(); ++i) difference[i] = both[i] - wet[i];
    EXPECT_LT(DelayedError(difference, in, N, 2 * N), 1e-4);
    // Wet only: the voice at the note, nothing left at the input's pitch.
    const int from = int(0.2 * kRate);
    const double atInput = LevelAt(wet, inputHz, kRate, from);
    const double atNote = LevelAt(wet, NoteHz(62), kRate, from);
    EXPECT_LT(atInput, atNote * 0.03) << "input pitch " << atInput << ", note " << atNote;
    EXPECT_GT(LevelAt(dry, inputHz, kRate, from), LevelAt(dry, NoteHz(62), kRate, from) * 10.0);
}

TEST(YPitchCorrection, OutputsMayBeTheInputsAndNullInputsAreSilence)
{
    const int n = 5000;
    const auto in = SungVowel(NoteHz(60.2), kRate, n, kVowels[1]);
    Correction a(2), b(2);
    a.core.ApplyChannelFactors(0.0, 10.0);
    b.core.ApplyChannelFactors(0.0, 10.0);
    const auto expected = a.Run({in, in}, 700);
    std::vector<float> l(in), r(in);
    for (int at = 0; at < n; at += 700)
    {
        float* p[2] = {l.data() + at, r.data() + at};
        const float* q[2] = {p[0], p[1]};
        b.core.Process(q, p, 2, std::min(700, n - at));
    }
    EXPECT_EQ(l, expected[0]);
    EXPECT_EQ(r, expected[1]);

    Correction c(1);
    std::vector<float> out(3000, 1.0f);
    float* op = out.data();
    const float* none = nullptr;
    c.core.Process(&none, &op, 1, 3000);
    for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(YPitchCorrection, BlocksLongerThanAPieceMatchSmallBlocks)
{
    const int n = 9000;
    const auto in = SungVowel(NoteHz(64.3), kRate, n, kVowels[2]);
    Correction a(2), b(2);
    const auto small = a.Run({in, in}, 128);
    const auto large = b.Run({in, in}, 4100);
    EXPECT_EQ(small, large);
}

TEST(YPitchCorrection, ResetResizesTheChannelsAndKeepsTheScaleAndGlide)
{
    YPitchCorrection core;
    core.Reset(3, 44100.0, nullptr);
    EXPECT_EQ(core.GetCorrectorCount(), 3);
    EXPECT_EQ(core.GetPhaseStateCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(core.GetCorrector(i).channelIndex, i);
        EXPECT_EQ(core.GetCorrector(i).GetOverlapCount(), 768);
        EXPECT_EQ(core.GetPhaseState(i).phases.GetCount(), 512);
    }
    core.quantizer.noteEnabled[4] = 0;
    core.quantizer.targetNote = 61;
    core.frameRatio = 1.05;
    const YPitchCorrection::Corrector* first = &core.GetCorrector(0);
    core.Reset(1, 96000.0, nullptr);
    EXPECT_EQ(core.GetCorrectorCount(), 1);
    EXPECT_EQ(core.GetPhaseStateCount(), 1);
    EXPECT_EQ(&core.GetCorrector(0), first);  // re-used, not rebuilt
    EXPECT_EQ(core.GetLatency(), 2048);
    EXPECT_EQ(core.GetPhaseState(0).phases.GetCount(), 1024);
    EXPECT_EQ(core.frameRatio, 1.0);
    EXPECT_EQ(core.quantizer.noteEnabled[4], 0);
    EXPECT_EQ(core.quantizer.targetNote, 61);
    EXPECT_EQ(core.quantizer.rateScale, 96000.0);
    core.Reset(0, 48000.0, nullptr);
    EXPECT_EQ(core.GetLatency(), 0);
}

TEST(YPitchCorrection, ResetHoldsTheBlockLock)
{
    // A lockable that records whether it was held while the phase states were sized.
    struct Probe : YLockable
    {
        bool Lock(bool, int32_t, bool) override { return ++depth, ++taken, true; }
        void Unlock(int32_t) override { --depth; }
        int depth = 0, taken = 0;
    } probe;
    YPitchCorrection core;
    core.Reset(2, 48000.0, &probe);
    EXPECT_GE(probe.taken, 1);
    EXPECT_EQ(probe.depth, 0);
}

TEST(YPitchCorrection, FormantSettingsPickTheShiftForm)
{
    YPitchCorrection core;
    core.Reset(1, 48000.0, nullptr);
    auto& c = core.GetCorrector(0);
    std::vector<float> spectrum(1024, 1.0f);
    core.keepFormants = 0.0;
    core.formantShift = 0.0;
    core.dryGain = 0.25;
    c.ModifySpectrum(1024, spectrum.data());
    EXPECT_EQ(c.formantScale, 1.0);
    EXPECT_EQ(spectrum[0], 1.0f);  // DC is left alone
    EXPECT_EQ(spectrum[1], 0.25f);
    EXPECT_EQ(spectrum[1023], 0.25f);
    core.formantShift = 12.0;
    c.ModifySpectrum(1024, spectrum.data());
    EXPECT_DOUBLE_EQ(c.formantScale, 0.5);
    core.variantFlag = true;
    c.ModifySpectrum(1024, spectrum.data());
    for (float v : spectrum) ASSERT_EQ(v, 0.0f);
}

TEST(YPitchCorrection, ProcessingAllocatesNothing)
{
    Correction k(2);
    k.core.ApplyChannelFactors(0.0, 0.0);
    const auto in = SungVowel(NoteHz(57.3), kRate, 20000, kVowels[0]);
    k.Run({in, in}, 512);  // warm-up: the first frames may make pooled scratch blocks
    std::vector<float> l(2048), r(2048);
    const float* ip[2] = {in.data(), in.data()};
    float* op[2] = {l.data(), r.data()};
    AllocationCounter counter;
    k.core.Process(ip, op, 2, 2048);
    k.core.ApplyChannelFactors(10.0, 20.0);
    k.core.Process(ip, op, 2, 2048);
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace pitch_correction_test
