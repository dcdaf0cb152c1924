// The delay's tap engine: line lengths with Shuffle, offset-line lengths, reset and ring
// reservation, the silence tail, the Freeze and Silence states of the block process, blocks of
// no samples, the 10 s limit of a tap and a block process that allocates nothing.
#include "YDelayTestRig.h"

#include "dsp/YFractionalDelayLine.h"
#include "simd/YBiquadDesign.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

namespace YDelayTapEngineTest
{
using namespace delay_test_rig;

// Tap length and Shuffle give the main and shuffle lines' lengths (the split is 0.4981 of twice
// the length at 0, not a half).
TEST(YDelayTapEngine, ShuffleSplitsTwiceTheTapLength)
{
    struct Case
    {
        int32_t length;
        double shuffle;
        bool on;
        int32_t main, shuffleLength;
    };
    const Case cases[] = {
        {1000, 0.0, false, 1000, 0},   {1000, 1e-6, false, 1000, 0}, {1000, 1e-5, true, 996, 1004},
        {1000, 0.5, true, 1177, 823},  {1000, 1.0, true, 1336, 664}, {1000, -1.0, true, 658, 1342},
        {1000, 2.0, true, 1499, 501},  {1000, -2.0, true, 499, 1501}, {1, 1.0, true, 1, 1},
        {0, 0.0, false, 1, 0},         {-5, 1.0, true, 1, 1},
    };
    DelayRig rig(2);
    for (const Case& c : cases)
    {
        Hold(rig.module.m_Taps[0].m_Shuffle, c.shuffle);
        rig.Engine().SetTapLineLengths(rig.module, 0, 0, c.length);
        const YDelay::TapEngine::Tap& t = rig.Engine().m_Taps[0];
        EXPECT_EQ(t.m_ShuffleOn, c.on) << c.length << " " << c.shuffle;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(t.m_MainLines[ch].GetLength(), c.main) << c.length << " " << c.shuffle;
            if (c.on)
            {
                EXPECT_EQ(t.m_ShuffleLines[ch].GetLength(), c.shuffleLength) << c.length << " " << c.shuffle;
            }
        }
    }
}

// Shuffle switched off leaves the shuffle lines as they were; Modern sets the crossfade kind.
TEST(YDelayTapEngine, ShuffleOffKeepsTheShuffleLinesAndAlgorithmPicksTheKind)
{
    DelayRig rig(1);
    Hold(rig.module.m_Taps[0].m_Shuffle, 1.0);
    rig.Engine().SetTapLineLengths(rig.module, 1, 0, 1000);
    Hold(rig.module.m_Taps[0].m_Shuffle, 0.0);
    rig.Engine().SetTapLineLengths(rig.module, 1, 0, 500);
    const YDelay::TapEngine::Tap& t = rig.Engine().m_Taps[0];
    EXPECT_FALSE(t.m_ShuffleOn);
    EXPECT_EQ(t.m_ShuffleLines[0].GetLength(), 664);
    EXPECT_EQ(t.m_MainLines[0].GetKind(), YFractionalDelayLine::kKindCrossfade);
    rig.Engine().SetTapLineLengths(rig.module, 0, 0, 500);
    EXPECT_EQ(t.m_MainLines[0].GetKind(), YFractionalDelayLine::kKindFractional);
}

// Offsets at 48 kHz: a positive offset delays its own channel, a negative one the other channel.
TEST(YDelayTapEngine, OffsetLinesTakeTheirLengthsInStereoOnly)
{
    struct Case
    {
        double left, right;
        int32_t leftLength, rightLength;
    };
    const Case cases[] = {{0, 0, 0, 0},           {0.01, 0, 480, 0},      {-0.01, 0, 0, 480},
                          {0.01, 0.005, 480, 240}, {-0.01, 0.005, 0, 720}, {0.01, -0.005, 720, 0},
                          {-0.01, -0.005, 0, 240}, {-0.01, 0.02, 0, 1440}, {-0.01, -0.02, 480, 0},
                          {0.1, -0.1, 9600, 0}};
    for (int32_t channels : {2, 1, 3})
    {
        DelayRig rig(channels);
        for (const Case& c : cases)
        {
            TapSettings s;
            s.leftOffset = c.left;
            s.rightOffset = c.right;
            rig.Set(1, s);
            const YDelay::TapEngine::Tap& t = rig.Engine().m_Taps[1];
            const bool stereo = channels == 2;
            EXPECT_EQ(t.m_LeftOffsetLine.GetLength(), stereo ? c.leftLength : 0) << channels << " " << c.left << " " << c.right;
            EXPECT_EQ(t.m_RightOffsetLine.GetLength(), stereo ? c.rightLength : 0) << channels << " " << c.left << " " << c.right;
            EXPECT_EQ(rig.Engine().m_Taps[0].m_LeftOffsetLine.GetLength(), 0);
        }
    }
}

// Reset: one line per channel and tap, each empty with the 50 ms crossfade, rings reserved for
// the longest lengths the parameters reach; surplus lines go when the channels shrink.
TEST(YDelayTapEngine, ResetSizesLinesForChannelsAndTheLongestDelay)
{
    struct Case
    {
        int32_t channels;
        double rate;
        int32_t fade;
    };
    for (const Case& c : {Case{1, 48000.0, 2400}, Case{2, 44100.0, 2205}, Case{3, 48000.0, 2400}})
    {
        DelayRig rig(c.channels, c.rate);
        YDelay::TapEngine& e = rig.Engine();
        int32_t longMain = 0, shortShuffle = 0, shortMain = 0, longShuffle = 0;
        const int32_t longest = YDelay::GetLongestLength(c.rate);
        EXPECT_EQ(longest, int32_t(10 * c.rate));
        YDelay::TapEngine::ShuffleLengths(longest, 2.0, longMain, shortShuffle);
        YDelay::TapEngine::ShuffleLengths(longest, -2.0, shortMain, longShuffle);
        for (const YDelay::TapEngine::Tap& t : e.m_Taps)
        {
            ASSERT_EQ(t.m_MainLines.GetCount(), c.channels);
            ASSERT_EQ(t.m_ShuffleLines.GetCount(), c.channels);
            EXPECT_EQ(int32_t(t.m_HighPassState.size()), c.channels);
            EXPECT_EQ(int32_t(t.m_SaturatorState.size()), c.channels);
            for (int32_t ch = 0; ch < c.channels; ++ch)
                for (const YDelayLineArray* lines : {&t.m_MainLines, &t.m_ShuffleLines})
                {
                    EXPECT_EQ((*lines)[ch].GetLength(), 0);
                    EXPECT_EQ((*lines)[ch].GetFadeLength(), c.fade);
                    EXPECT_GE((*lines)[ch].GetLongestLength(), std::max(longMain, longShuffle));
                }
            EXPECT_GE(t.m_LeftOffsetLine.GetLongestLength(), int32_t(0.2 * c.rate));
            EXPECT_GE(t.m_RightOffsetLine.GetLongestLength(), int32_t(0.2 * c.rate));
            EXPECT_EQ(t.m_LeftOffsetLine.GetLength(), 0);
        }
        EXPECT_EQ(int32_t(e.m_InputLowPassState.size()), c.channels);
    }
    // Four channels, then one: the surplus lines are dropped (capacity 1).
    DelayRig rig(4);
    rig.module.SetChannelCount(1);
    rig.module.SetChannelMode(YAudioPlugin::kModeLeftRight);
    rig.module.Setup();
    EXPECT_EQ(rig.Engine().m_Taps[1].m_MainLines.GetCount(), 1);
    EXPECT_EQ(rig.Engine().m_Taps[1].m_MainLines.GetCapacity(), 1);
}

TEST(YDelayTapEngine, SilenceTailIsTwiceTheLinesPlusEight)
{
    DelayRig rig(2);
    EXPECT_EQ(rig.module.GetSleepTail(), 8);
    rig.Engine().SetTapLineLengths(rig.module, 0, 0, 100);
    rig.Engine().SetTapLineLengths(rig.module, 0, 1, 100);
    EXPECT_EQ(rig.module.GetSleepTail(), 408);
    Hold(rig.module.m_Taps[0].m_Shuffle, 1.0);
    rig.Engine().SetTapLineLengths(rig.module, 0, 0, 1000);  // 1336 + 664
    EXPECT_EQ(rig.module.GetSleepTail(), 2 * (2000 + 100) + 8);
}

// A tap switched off empties its lines without giving their rings back, and starts silent
// when switched on again.
TEST(YDelayTapEngine, ATapSwitchedOffRestartsEmpty)
{
    DelayRig rig(2);
    rig.Set(0, TapSettings{.mode = 1, .delay = 100, .feedback = 0.0});
    rig.Run(Impulses({1.0f, 1.0f}, 50));
    const float* ring = rig.Engine().m_Taps[0].m_MainLines[0].GetBuffer();
    rig.Set(0, TapSettings{.on = false});
    EXPECT_EQ(rig.Engine().m_Taps[0].m_MainLines[0].GetLength(), 0);
    EXPECT_EQ(rig.Engine().m_Taps[0].m_MainLines[0].GetBuffer(), ring);
    rig.Set(0, TapSettings{.mode = 1, .delay = 100, .feedback = 0.0});
    const Signals out = rig.Run({Signal(300, 0.0f), Signal(300, 0.0f)});
    for (float v : out[0]) ASSERT_EQ(v, 0.0f);
}

// Freeze's crossfade state at the start of a block: a new Freeze rises from 0; switched off it
// falls until a block finds the level at 1e-10 or below; switched on again while falling it
// rises again from the level reached. The Freeze form of the block then moves the level by its
// step per sample.
TEST(YDelayTapEngine, FreezeStateRestartsTheRiseFromTheLevelReached)
{
    struct Case
    {
        bool fading;
        float level;
        bool freeze;
        bool fadingAfter;
        float levelAtStart;  // the level the block's loop starts from
        double stepSign;  // 0: step unchanged
    };
    const Case cases[] = {
        {false, 0.7f, true, true, 0.0f, 1.0},     // idle, switched on: from 0
        {true, 0.4f, true, true, 0.4f, 1.0},      // falling, switched on again: from the level reached
        {true, 0.4f, false, true, 0.4f, -1.0},    // switched off: falls
        {true, 1e-11f, false, false, 1e-11f, 0},  // fallen: idle
        {false, 0.0f, false, false, 0.0f, 0},     // idle stays idle
    };
    for (const Case& c : cases)
    {
        DelayRig rig(2);
        rig.Set(0, TapSettings{.delay = 100});
        YDelay::TapEngine::Tap& t = rig.Engine().m_Taps[0];
        t.m_FreezeFading = c.fading;
        t.m_FreezeLevel = c.level;
        t.m_FreezeStep = 0.5f;
        rig.module.m_Taps[0].m_Freeze.Set(c.freeze);
        rig.Run({Signal(64, 0.0f), Signal(64, 0.0f)});
        EXPECT_EQ(t.m_FreezeFading, c.fadingAfter) << c.level << " " << c.freeze;
        const float step = c.stepSign == 0 ? 0.5f : float(c.stepSign * 100.0 / 48000.0);
        const float moved = c.fadingAfter ? c.levelAtStart + 64.0f * step : c.levelAtStart;
        EXPECT_NEAR(t.m_FreezeLevel, std::clamp(moved, 0.0f, 1.0f), 1e-5) << c.level << " " << c.freeze;
        EXPECT_FLOAT_EQ(t.m_FreezeStep, step) << c.level << " " << c.freeze;
    }
}

// Silence switched on: the main lines' next samples fade from 1 down (over 10 ms, or the block
// when it is shorter, or nothing in a block of no samples) and the rest of each ring is cleared;
// only the first block after the switch fades.
TEST(YDelayTapEngine, SilenceFadesTheMainLinesOnceWhenSwitchedOn)
{
    struct Case
    {
        int32_t block;
        int32_t faded;
    };
    for (const Case& c : {Case{1024, 480}, Case{256, 256}, Case{0, 0}})
    {
        DelayRig rig(1);
        rig.Set(0, TapSettings{.mode = 1, .delay = 1500, .feedback = 0.0, .gain = 1.0});
        // A constant input fills the ring (2048 long) with 1.
        rig.Run({Signal(4096, 1.0f)});
        YFractionalDelayLine& line = rig.Engine().m_Taps[0].m_MainLines[0];
        const int32_t read = line.GetReadPos(), size = line.GetSize();
        ASSERT_EQ(size, 2048);
        rig.module.m_Taps[0].m_Silence.Set(true);
        std::vector<float> in(size_t(std::max(c.block, 1)), 0.0f), out(in.size(), 0.0f);
        float* ip[] = {in.data()};
        float* op[] = {out.data()};
        if (c.block > 0)
        {
            // The fade runs before the loop, which reads the faded samples back (at gain 1).
            rig.module.ProcessBasicPlugin(ip, op, c.block);
            for (int32_t i = 0; i < c.block; ++i)
            {
                const double expect = i < c.faded ? 1.0 - double(i) / c.faded : 0.0;
                ASSERT_NEAR(out[size_t(i)], expect, 1e-6) << c.block << " " << i;
            }
        }
        else
        {
            rig.module.ProcessBasicPlugin(ip, op, 0);
            const float* ring = line.GetBuffer();
            for (int32_t i = 0; i < size; ++i) ASSERT_EQ(ring[(read + i) & (size - 1)], 0.0f) << i;
        }
        // Held on: no second fade (the lines run on; Silence's own loop is not built yet).
        const float* ring = line.GetBuffer();
        std::vector<float> before(ring, ring + size);
        rig.module.ProcessBasicPlugin(ip, op, 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), line.GetBuffer()));
    }
}

// A block of no samples touches no sample and divides by nothing, but takes the parameters'
// new values as the next block's start.
TEST(YDelayTapEngine, ABlockOfNoSamplesComputesNoRampSteps)
{
    DelayRig rig(2);
    rig.Set(0, TapSettings{.mode = 1, .delay = 10, .feedback = 0.0, .gain = 0.5});
    Move(rig.module.m_Taps[0].m_Gain, 0.707106781186);
    Move(rig.module.m_Taps[0].m_Panorama, 0.5);
    Move(rig.module.m_Saturation, 0.3);
    float in0 = 3.0f, out0 = 7.0f;
    float* ip[] = {&in0, &in0};
    float* op[] = {&out0, &out0};
    std::feclearexcept(FE_ALL_EXCEPT);
    rig.module.ProcessBasicPlugin(ip, op, 0);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    EXPECT_EQ(out0, 7.0f);
    EXPECT_DOUBLE_EQ(rig.module.m_Taps[0].m_Gain.GetPrevious(), 0.707106781186);
    EXPECT_DOUBLE_EQ(rig.module.m_Taps[0].m_Panorama.GetPrevious(), 0.5);
    EXPECT_DOUBLE_EQ(rig.module.m_Saturation.GetPrevious(), 0.3);
    // The next block runs with the new values held: right output = delayed input x g2 (1 + p).
    Hold(rig.module.m_Taps[0].m_Panorama, 0.0);
    const Signals out = rig.Run(Impulses({1.0f, 1.0f}, 64));
    EXPECT_NEAR(out[1][10], 1.0, 1e-6);
}

// A tap's length stays within the "Delay" range: 10 s, also when a sync period is longer.
TEST(YDelayTapEngine, TapLengthIsLimitedToTenSeconds)
{
    DelayRig rig(2);
    YDelay& m = rig.module;
    Hold(m.m_Taps[0].m_Delay, 10.0);
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 120.0), 480000);
    Hold(m.m_Taps[0].m_Delay, 0.0);
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 120.0), 1);
    Hold(m.m_Taps[0].m_Delay, std::nan(""));
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 120.0), 1);
    YTempoSync& sync = m.m_TapSync[0];
    sync.Switch().Set(true);
    sync.Length().Value().Set(YTempoSync::kRegisteredLengthIndex);  // 1 / 4
    sync.UpdateLength();
    Hold(m.m_Taps[0].m_Delay, 0.3);
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 120.0), 12000);  // half of 24000
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 1e-6), 480000);  // a period past the int32 range
    EXPECT_EQ(m.GetTapLength(0, 48000.0, 1.0), 480000);   // 2.88 million samples
    EXPECT_EQ(m.GetTapLength(0, 48000.0, -1.0), 14400);   // no tempo: the time
}

// Blocks whose delay, sync, Shuffle, Algorithm, mode, offsets and tap switches change allocate
// nothing: the rings were reserved at reset, also for a Modern crossfade that ends into a longer
// pending length.
TEST(YDelayTapEngine, ChangingBlocksAllocateNothing)
{
    for (int32_t channels : {2, 1, 3})
    {
        DelayRig rig(channels);
        Hold(rig.module.m_Dry, 1.0);
        rig.Set(0, TapSettings{.delay = 100});
        rig.Set(1, TapSettings{.mode = 2, .delay = 50, .algorithm = 1});
        for (YTempoSync& sync : rig.module.m_TapSync) sync.UpdateLength();
        const float* first = rig.Engine().m_Taps[0].m_MainLines[0].GetBuffer();
        std::vector<Signal> in(size_t(channels), Signal(256, 0.25f)), out(size_t(channels), Signal(256));
        std::vector<float*> ip, op;
        for (int32_t c = 0; c < channels; ++c) ip.push_back(in[size_t(c)].data()), op.push_back(out[size_t(c)].data());
        AllocationCounter counter;
        for (int32_t b = 0; b < 120; ++b)
        {
            YDelay::TapParameters& p = rig.module.m_Taps[b % 2];
            Move(p.m_Delay, b % 7 == 0 ? 10.0 : 0.001 * (b % 23 + 1) + (b % 5) * 2.0);
            Move(p.m_Shuffle, (b % 5 - 2) * 0.9);
            Move(p.m_Gain, 0.3 + 0.01 * (b % 9));
            Move(p.m_Panorama, (b % 3 - 1) * 0.7);
            Move(p.m_Feedback, 0.1 * (b % 8));
            p.m_Algorithm.Value().Set(b % 3 == 0 ? 1 : 0);
            p.m_Mode.Value().Set(b % 3);
            Move(p.m_LeftOffset, (b % 4 - 2) * 0.03);
            Move(p.m_RightOffset, (b % 6 - 3) * 0.02);
            if (b % 17 == 0) p.m_TapSwitch.Set(!p.m_TapSwitch.Get());
            if (b % 13 == 0) rig.module.m_TapSync[b % 2].Switch().Set(!rig.module.m_TapSync[b % 2].IsEnabled());
            if (b % 29 == 0) rig.module.m_DelayMode.Value().Set(1 - rig.module.m_DelayMode.Value().Get());
            rig.Apply();
            rig.module.ProcessBasicPlugin(ip.data(), op.data(), b % 11 == 0 ? 0 : 256);
        }
        EXPECT_EQ(counter.Count(), 0) << channels << " channels";
        EXPECT_EQ(rig.Engine().m_Taps[0].m_MainLines[0].GetBuffer(), first);
        for (const Signal& o : out)
            for (float v : o) ASSERT_TRUE(std::isfinite(v));
    }
}
// Modern: a delay that grows every block queues its lengths behind the running crossfade; the
// crossfades that end inside the loop start the next one into a longer ring, which grows within
// the reservation.
TEST(YDelayTapEngine, ModernCrossfadesIntoLongerRingsWithoutAllocating)
{
    DelayRig rig(2);
    rig.Set(0, TapSettings{.delay = 100, .algorithm = 1});
    Signals in{Signal(256, 0.5f), Signal(256, -0.5f)}, out{Signal(256), Signal(256)};
    float* ip[] = {in[0].data(), in[1].data()};
    float* op[] = {out[0].data(), out[1].data()};
    rig.module.ProcessBasicPlugin(ip, op, 256);
    const YFractionalDelayLine& line = rig.Engine().m_Taps[0].m_MainLines[1];
    const float* ring = line.GetBuffer();
    EXPECT_EQ(line.GetSize(), 128);
    AllocationCounter counter;
    int32_t last = 100;
    for (int32_t b = 1; b <= 40; ++b)
    {
        if (b <= 20) last = 100 + 3000 * b;
        Hold(rig.module.m_Taps[0].m_Delay, SecondsFor(last, 48000.0));
        rig.module.ProcessBasicPlugin(ip, op, 256);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(line.GetBuffer(), ring);
    EXPECT_EQ(line.GetLength(), last);
    EXPECT_EQ(line.GetSize(), YFractionalDelayLine::RingSizeFor(last));
    EXPECT_EQ(line.GetRemaining(), 0);
}

// A block longer than the reset prepared for runs in pieces with the same result.
TEST(YDelayTapEngine, LongBlocksRunInPiecesWithTheSameResult)
{
    Signals result[2];
    int32_t longBlock = 0;
    for (int32_t k = 0; k < 2; ++k)
    {
        DelayRig rig(2);
        Hold(rig.module.m_Dry, 0.5);
        rig.Set(0, TapSettings{.mode = 2, .delay = 300, .panorama = 0.3});
        rig.Set(1, TapSettings{.delay = 700, .shuffle = 1.0});
        YDelay::TapEngine& e = rig.Engine();
        e.m_LowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, 3000.0, 48000.0, 0.7);
        e.m_LowPassOn = true;
        longBlock = 2 * e.m_FilterScratchLength + 17;
        result[k] = rig.Run(Impulses({1.0f, -0.5f}, size_t(3 * longBlock)), k == 0 ? 256 : longBlock);
    }
    ASSERT_GT(longBlock, 256);
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < result[0][size_t(c)].size(); ++i)
            ASSERT_EQ(result[0][size_t(c)][i], result[1][size_t(c)][i]) << c << " " << i;
}
}  // namespace YDelayTapEngineTest
