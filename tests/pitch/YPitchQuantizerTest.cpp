#include "pitch/YPitchQuantizer.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <initializer_list>

namespace pitch_quantizer_test
{
namespace {

YPitchQuantizer WithClasses(std::initializer_list<int> classes)
{
    YPitchQuantizer q;
    for (auto& flag : q.noteEnabled)
        flag = 0;
    for (int c : classes)
        q.noteEnabled[c] = 1;
    return q;
}

struct NearestCase
{
    const char* what;
    std::initializer_list<int> classes;
    double x;
    int expected;
};

TEST(YPitchQuantizer, FindNearestNoteTable)
{
    const std::initializer_list<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const NearestCase cases[] = {
        {"all enabled, plain rounding", all, 64.3, 64},
        {"all enabled, tie to even below", all, 60.5, 60},
        {"all enabled, tie to even above", all, 61.5, 62},
        {"on a disabled note the lower neighbour wins", {0, 2}, 61.0, 60},
        {"above a disabled note the upper neighbour wins", {0, 2}, 61.2, 62},
        {"below a disabled note the lower neighbour wins", {0, 2}, 60.8, 60},
        {"only the tritone: r + 6d comes before r - 6d", {6}, 60.0, 54},
        {"only the tritone from above", {6}, 60.2, 66},
        {"C major, F# goes down to F when exactly on it", {0, 2, 4, 5, 7, 9, 11}, 66.0, 65},
        {"C major, nearer note beats side preference", {0, 2, 4, 5, 7, 9, 11}, 63.4, 64},
        {"single class far away: search reaches five below", {7}, 60.0, 55},
        {"negative note", all, -0.7, -1},
        {"no class enabled", {}, 60.0, -1},
    };
    for (const auto& c : cases)
    {
        YPitchQuantizer q = WithClasses(c.classes);
        EXPECT_EQ(q.FindNearestNote(c.x), c.expected) << c.what;
    }
}

TEST(YPitchQuantizer, NoEnabledClassPassesTheInputThrough)
{
    YPitchQuantizer q = WithClasses({});
    q.rateScale = 48000;
    q.UpdateRates();
    q.Process(61.37, 1536);
    EXPECT_EQ(q.targetNote, -1);
    EXPECT_EQ(q.outputNote, 61.37);
    EXPECT_EQ(q.inputNote, 61.37);
}

TEST(YPitchQuantizer, FullDepthFullSpeedSnapsOnTheSecondCall)
{
    YPitchQuantizer q;
    q.speed = 1.0;
    q.depth = 1.0;
    q.rateScale = 44100;
    q.UpdateRates();
    q.Process(60.3, 1024);
    EXPECT_EQ(q.targetNote, 60);
    EXPECT_DOUBLE_EQ(q.outputNote, 60.3);  // progress was still 0
    q.Process(60.3, 1024);
    EXPECT_DOUBLE_EQ(q.outputNote, 60.0);
    // A new target restarts the correction.
    q.Process(62.2, 1024);
    EXPECT_EQ(q.targetNote, 62);
    EXPECT_DOUBLE_EQ(q.outputNote, 62.2);
    q.Process(62.2, 1024);
    EXPECT_DOUBLE_EQ(q.outputNote, 62.0);
}

TEST(YPitchQuantizer, SpeedSetsHowManyStepsTheCorrectionTakes)
{
    // Speed 0: progress grows by steps / (k + 1) per call, so at k = 9999 and 1000 steps per call
    // the held offset is removed a tenth more on every call and fully on the eleventh.
    YPitchQuantizer q;
    q.speed = 0.0;
    q.depth = 1.0;
    q.rateScale = 9999;
    q.UpdateRates();
    for (int i = 0; i < 12; ++i)
    {
        q.Process(67.4, 1000);
        const double expected = 67.4 - 0.4 * std::min(i * 0.1, 1.0);
        EXPECT_NEAR(q.outputNote, expected, 1e-9) << "call " << i;
    }
}

TEST(YPitchQuantizer, LowDepthKeepsFastMovementsAndRemovesTheSlowOffset)
{
    // Depth 0 at 48 kHz: the deviation is smoothed over 48000 steps. A vibrato of +-0.3 semitones
    // around 60.1 alternating every 480 steps keeps most of its swing, while its slow centre
    // offset (0.1) is pulled towards the target over time.
    YPitchQuantizer q;
    q.speed = 1.0;
    q.depth = 0.0;
    q.rateScale = 48000;
    q.UpdateRates();
    double lastHigh = 0, lastLow = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const double x = 60.1 + ((i & 1) ? -0.3 : 0.3);
        q.Process(x, 480);
        EXPECT_EQ(q.targetNote, 60);
        (i & 1 ? lastLow : lastHigh) = q.outputNote;
    }
    EXPECT_NEAR(lastHigh - lastLow, 0.6, 0.02);                 // the vibrato passes
    EXPECT_NEAR(0.5 * (lastHigh + lastLow), 60.0, 0.01);        // the centre is corrected

    // Full depth removes the whole deviation, vibrato included.
    YPitchQuantizer full;
    full.speed = 1.0;
    full.depth = 1.0;
    full.rateScale = 48000;
    full.UpdateRates();
    for (int i = 0; i < 10; ++i)
        full.Process(60.1 + ((i & 1) ? -0.3 : 0.3), 480);
    EXPECT_DOUBLE_EQ(full.outputNote, 60.0);
}

// A host may leave the thread in another rounding mode; a tie between two notes still goes to
// the even one, as it does in the default mode.
TEST(YPitchQuantizer, TiesGoToTheEvenNoteInEveryRoundingMode)
{
    YPitchQuantizer q;
    const double x[] = {60.5, 61.5, 62.5, 63.4, 63.6, 0.5};
    const int expected[] = {60, 62, 62, 63, 64, 0};
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        ASSERT_EQ(std::fesetround(mode), 0);
        int found[6];
        for (int i = 0; i < 6; ++i)
            found[i] = q.FindNearestNote(x[i]);
        std::fesetround(FE_TONEAREST);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(found[i], expected[i]) << "mode " << mode << ", note " << x[i];
    }
}

}  // namespace
}  // namespace pitch_quantizer_test
