#include "ArpTestFixture.h"
#include "support/AllocationCounter.h"

#include <cfenv>
#include <cstdlib>

namespace arp_sequencer_test
{
using midi_test::ArpRig;
using midi_test::Note;

namespace
{
constexpr int64_t kStep = 6000;  // a sixteenth at 120 bpm and 48 kHz

struct SequenceRig : ArpRig
{
    SequenceRig()
    {
        arp.GetRateParameter().Value().Set(4);  // "1/16x"
        arp.GetOctavesParameter().Value().Set(2);
    }
    YArpBank& Bank() { return *arp.GetBank(1); }
    // Only this note row in every column.
    void OnlyRow(int32_t row)
    {
        std::fill(std::begin(Bank().m_Matrix), std::end(Bank().m_Matrix), 0);
        std::fill(Bank().m_Matrix + row * 32, Bank().m_Matrix + row * 32 + 32, 1);
    }
    void FillLevels(uint8_t* matrix, int32_t row)
    {
        std::fill(matrix, matrix + 4 * 32, 0);
        if (row >= 0) std::fill(matrix + row * 32, matrix + row * 32 + 32, 1);
    }
    std::vector<int32_t> NoteNumbers(size_t count)
    {
        std::vector<int32_t> result;
        for (const Note& n : Notes())
            if (result.size() < count) result.push_back(n.note);
        return result;
    }
};

class ArpSequence : public ::testing::Test, public SequenceRig
{
};
}  // namespace

TEST_F(ArpSequence, SixteenthsAtOneHundredTwentyFollowTheUpOrderOverTwoOctaves)
{
    PlayChord({48, 52, 55});
    Advance(13 * kStep, 512);
    const std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 12u);
    const int32_t expected[12] = {48, 52, 55, 60, 64, 67, 48, 52, 55, 60, 64, 67};
    // The sequence starts at the first grid point, a few samples in (the grid is read four
    // samples early, so the played chord is in before the first step).
    EXPECT_GE(notes[0].on, 0);
    EXPECT_LE(notes[0].on, 8);
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(notes[i].note, expected[i]) << "step " << i;
        EXPECT_NEAR(double(notes[i].on - notes[0].on), double(i * kStep), 1.0) << "step " << i;
        EXPECT_EQ(notes[i].channel, 0);
    }
}

TEST_F(ArpSequence, GeneratorOrders)
{
    struct Case
    {
        int32_t row;
        int32_t sequenceLength;
        std::vector<int32_t> notes;
    };
    const Case cases[] = {
        {YArpBank::kUp, 4, {48, 52, 55, 60, 48, 52, 55, 60}},
        {YArpBank::kDown, 32, {67, 64, 60, 55, 52, 48, 67, 64}},
        {YArpBank::kUpAlternating, 32, {48, 55, 64, 52, 60, 67, 48, 55}},
        {YArpBank::kUpDown, 32, {48, 52, 55, 60, 64, 67, 64, 60, 55, 52, 48, 52}},
        {YArpBank::kUpDownInclusive, 32, {48, 52, 55, 60, 64, 67, 67, 64, 60, 55, 52, 48, 48}},
        {YArpBank::kSecondLowest, 32, {52, 52, 52}},
        {0, 32, {60, 60}},
    };
    for (const Case& c : cases)
    {
        SequenceRig run;
        run.OnlyRow(c.row);
        run.arp.GetSequenceLengthParameter().Value().Set(c.sequenceLength);
        run.PlayChord({48, 52, 55});
        run.Advance(int64_t(c.notes.size() + 1) * kStep, 700);
        EXPECT_EQ(run.NoteNumbers(c.notes.size()), c.notes) << "row " << c.row;
    }
}

TEST_F(ArpSequence, UpAlternatingWithFourPositions)
{
    // W = 4: positions 0, 2, 1, 3, 0 ...
    arp.GetOctavesParameter().Value().Set(1);
    OnlyRow(YArpBank::kUpAlternating);
    PlayChord({40, 45, 50, 55});
    Advance(6 * kStep, 300);
    EXPECT_EQ(NoteNumbers(5), (std::vector<int32_t>{40, 50, 45, 55, 40}));
}

TEST_F(ArpSequence, ChordAndOctaveRowsPlayEveryNoteOfTheStep)
{
    OnlyRow(YArpBank::kChord);
    // Rows 0 and 4: two octaves up and two down; note 10 has nothing two octaves down.
    std::fill(std::begin(Bank().m_OctaveMatrix), std::end(Bank().m_OctaveMatrix), 0);
    std::fill(Bank().m_OctaveMatrix, Bank().m_OctaveMatrix + 32, 1);
    std::fill(Bank().m_OctaveMatrix + 4 * 32, Bank().m_OctaveMatrix + 5 * 32, 1);
    PlayChord({10, 60});
    Advance(kStep / 2, 256);
    EXPECT_EQ(NoteNumbers(10), (std::vector<int32_t>{34, 84, 36}));
}

TEST_F(ArpSequence, NoteLengthEndsEachNoteBeforeTheNext)
{
    struct Case
    {
        double length;
        bool times8;
        int32_t lengthRow;
        int64_t expected;
    };
    const Case cases[] = {
        {1.0, false, 0, 5998},  // legato: 2 samples before the next note-on
        {0.0, false, 0, 1},
        {0.5, false, 0, 2998},
        {1.0, false, 1, 4498},  // length level 0.75
        {0.25, true, 0, 11998},  // eight times a quarter: two steps
    };
    for (const Case& c : cases)
    {
        SequenceRig run;
        run.arp.GetNoteLengthParameter().Value().Set(c.length);
        run.arp.m_NoteLength8 = c.times8;
        run.FillLevels(run.Bank().m_LengthMatrix, c.lengthRow);
        run.PlayChord({48, 52, 55});
        run.Advance(8 * kStep, 333);
        const std::vector<Note> notes = run.Notes();
        ASSERT_GE(notes.size(), 6u);
        for (size_t i = 0; i + 1 < 6; ++i)
        {
            EXPECT_EQ(notes[i].off - notes[i].on, c.expected) << "length " << c.length << " note " << i;
            if (!c.times8)
            {
                EXPECT_LT(notes[i].off, notes[i + 1].on);
            }
        }
    }
}

TEST_F(ArpSequence, ShuffleDelaysOddStepsOnly)
{
    struct Case
    {
        double shuffle;
        int64_t delay;
    };
    const Case cases[] = {{0.5, 1000}, {1.0, 2000}, {2.0, 3000}};
    for (const Case& c : cases)
    {
        SequenceRig run;
        run.arp.GetShuffleParameter().Value().Set(c.shuffle);
        run.PlayChord({48, 52, 55});
        run.Advance(9 * kStep, 512);
        const std::vector<Note> notes = run.Notes();
        ASSERT_GE(notes.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
        {
            const int64_t grid = notes[0].on + int64_t(i) * kStep;
            EXPECT_NEAR(double(notes[i].on), double(i % 2 ? grid + c.delay : grid), 1.0)
                << "shuffle " << c.shuffle << " step " << i;
        }
    }
}

TEST_F(ArpSequence, BlockSizesGiveTheSameNotesAndTimes)
{
    std::vector<std::vector<Note>> results;
    for (int32_t block : {64, 256, 1000})
    {
        SequenceRig run;
        run.arp.GetShuffleParameter().Value().Set(0.7);
        run.arp.GetNoteLengthParameter().Value().Set(0.8);
        run.PlayChord({48, 52, 55});
        run.Advance(20 * kStep + 17, block);
        results.push_back(run.Notes());
    }
    ASSERT_GE(results[0].size(), 19u);
    for (size_t r = 1; r < results.size(); ++r)
    {
        ASSERT_EQ(results[r].size(), results[0].size());
        for (size_t i = 0; i < results[0].size(); ++i)
        {
            EXPECT_EQ(results[r][i].note, results[0][i].note);
            EXPECT_NEAR(double(results[r][i].on), double(results[0][i].on), 1.0) << "run " << r << " note " << i;
            if (results[0][i].off >= 0)
            {
                EXPECT_NEAR(double(results[r][i].off), double(results[0][i].off), 1.0) << "run " << r << " note " << i;
            }
        }
    }
}

TEST_F(ArpSequence, RandomChoicesFollowTheDocumentedGeneratorAndRepeatAfterReset)
{
    OnlyRow(YArpBank::kRandom);
    FillLevels(Bank().m_ProbabilityMatrix, -1);  // level 0: a note plays one time in five
    auto play = [&] {
        instance.host.messages.clear();
        PlayChord({48, 52, 55});
        Advance(60 * kStep, 480);
        return Notes();
    };
    const std::vector<Note> first = play();
    // The oracle: the C library's 48-bit generator with the same start state gives the draws
    // (jrand48 returns bits 16..47 of the new state).
    unsigned short state[3] = {uint16_t(235342 & 0xFFFF), uint16_t(235342 >> 16), 0};
    std::vector<int32_t> expected;
    const int32_t held[3] = {48, 52, 55};
    for (int step = 0; step < 60; ++step)
    {
        uint32_t v = uint32_t(jrand48(state));
        if (v >= 6) v %= 6;
        const uint32_t chance = uint32_t(jrand48(state));
        if (chance % 5 == 0) expected.push_back(held[v % 3] + 12 * int32_t(v / 3));
    }
    std::vector<int32_t> got;
    for (const Note& n : first) got.push_back(n.note);
    EXPECT_EQ(got, expected);
    EXPECT_GT(expected.size(), 3u);
    EXPECT_LT(expected.size(), 30u);

    // A reset brings the generator back: the same input gives the same choices.
    instance.ResetProcessing();
    now = 0;
    const std::vector<Note> second = play();
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(second[i].note, first[i].note);
        EXPECT_EQ(second[i].on, first[i].on);
    }
}

TEST_F(ArpSequence, VelocityMapping)
{
    struct Case
    {
        int32_t row;      // velocity row set in every column (-1: none)
        bool ignore;      // IgnoreVelocity
        int32_t expected;  // MIDI velocity sent for a played velocity of 100
    };
    const Case cases[] = {
        {0, true, 127}, {1, true, 95}, {2, true, 64}, {3, true, 32}, {-1, true, 0},
        {0, false, 100}, {2, false, 50}, {1, false, 75},
    };
    for (const Case& c : cases)
    {
        SequenceRig run;
        run.arp.m_IgnoreVelocity = c.ignore;
        run.FillLevels(run.Bank().m_VelocityMatrix, c.row);
        run.PlayChord({48}, 100);
        run.Advance(kStep, 256);
        bool seen = false;
        for (const auto& m : run.instance.host.messages)
            if ((m.status & 0xF0) == 0x90)
            {
                EXPECT_EQ(m.data2, c.expected) << "row " << c.row << " ignore " << c.ignore;
                EXPECT_EQ(m.data3, 1);
                seen = true;
                break;
            }
        EXPECT_TRUE(seen);
    }
}

TEST_F(ArpSequence, ChannelSetsTheGeneratedNotesChannel)
{
    arp.GetChannelParameter().Value().Set(16);
    PlayChord({48});
    Advance(2 * kStep, 256);
    const std::vector<Note> notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].channel, 15);
}

TEST_F(ArpSequence, WithoutHeldNotesStepsStillAdvance)
{
    Advance(3 * kStep + 100, 512);
    EXPECT_TRUE(instance.host.messages.empty());
    // The clock has run: the next step is the fourth.
    EXPECT_EQ(arp.GetStepIndex(), 4);
}

TEST_F(ArpSequence, ANoteOnRestartsAtTheGridPointItFollowsClosely)
{
    // The block starts 300 samples (a twentieth of a step) after the grid point at 60000: the
    // sequence restarts on that grid point, so the first note plays at once.
    Advance(10 * kStep + 300, 100);
    PlayChord({60});
    RunBlock(512);
    const std::vector<Note> notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].on, 10 * kStep + 300);
    EXPECT_EQ(arp.GetStepIndex(), 1);
}

TEST_F(ArpSequence, ANoteOnLaterInAStepRestartsAtTheNextGridPoint)
{
    Advance(10 * kStep + 3000, 1000);  // half a step past a grid point
    instance.host.messages.clear();
    PlayChord({60});
    Advance(kStep, 700);
    const std::vector<Note> notes = Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_NEAR(double(notes[0].on), double(11 * kStep + 4), 1.0);
}

TEST_F(ArpSequence, PendingNoteOffsAtOneOffsetGoOutInChannelOrder)
{
    // Two notes, long enough to end in a later block: both note-offs wait, then leave in order.
    OnlyRow(YArpBank::kChord);
    PlayChord({60, 64});
    RunBlock(1000);
    ASSERT_EQ(arp.GetPendingNoteOffCount(), 2);
    Advance(kStep, 1000);
    std::vector<int32_t> offs;
    for (const auto& m : instance.host.messages)
        if ((m.status & 0xF0) == 0x80) offs.push_back(m.data1);
    ASSERT_GE(offs.size(), 2u);
    EXPECT_EQ(offs[0], 60);
    EXPECT_EQ(offs[1], 64);
}

TEST_F(ArpSequence, HostStoppedTheArpeggiatorKeepsRunningAtTheHostTempo)
{
    playing = false;
    PlayChord({48, 52, 55});
    Advance(7 * kStep, 500);
    const std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 6u);
    for (size_t i = 1; i < 6; ++i) EXPECT_NEAR(double(notes[i].on - notes[i - 1].on), double(kStep), 1.0);
}

TEST_F(ArpSequence, OwnTempoRunsOnItsOwnClock)
{
    // 60 bpm of its own while the host plays at 120: a sixteenth is 12000 samples.
    arp.GetTempoParameter().Value().Set(60.0);
    PlayChord({48, 52});
    Advance(5 * 12000, 512);
    const std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(double(notes[i].on - notes[i - 1].on), 12000.0, 1.0);
}

TEST_F(ArpSequence, HoldTogglesKeysAndIgnoresReleases)
{
    arp.GetHoldParameter().SetNormalized(1.0);
    PlayChord({60});
    Queue(10, 0x80, 60, 0);
    RunBlock(256);
    EXPECT_EQ(arp.GetHeldCount(60), 1);
    Queue(0, 0x90, 60, 90);
    RunBlock(256);
    EXPECT_EQ(arp.GetHeldCount(60), 0);
}

TEST_F(ArpSequence, ReleasedKeysLeaveTheHeldSet)
{
    PlayChord({60, 62});
    Queue(5, 0x80, 62, 0);
    RunBlock(256);
    EXPECT_EQ(arp.GetHeldCount(60), 1);
    EXPECT_EQ(arp.GetHeldCount(62), 0);
    EXPECT_NEAR(arp.GetNoteVelocity(60), 100.0 / 127.0, 1e-12);
    arp.ResetSequencer();
    EXPECT_EQ(arp.GetHeldCount(60), 0);
    EXPECT_EQ(arp.GetNoteVelocity(60), 1.0);
    EXPECT_EQ(arp.GetStepIndex(), 0);
}

TEST_F(ArpSequence, ADisabledArpeggiatorKeepsItsPendingNoteOffs)
{
    OnlyRow(YArpBank::kChord);
    PlayChord({60});
    RunBlock(1000);
    ASSERT_EQ(arp.GetPendingNoteOffCount(), 1);
    arp.GetEnabledParameter().Set(false);  // without the change event: the list stays
    Advance(3 * kStep, 1000);
    EXPECT_EQ(arp.GetPendingNoteOffCount(), 1);
}

TEST_F(ArpSequence, SteadyStateAllocatesNothing)
{
    arp.GetShuffleParameter().Value().Set(0.4);
    arp.m_NoteLength8 = true;  // note-offs wait over several blocks
    OnlyRow(YArpBank::kChord);
    PlayChord({48, 52, 55, 59, 62});
    Advance(4 * kStep, 256);
    AllocationCounter counter;
    Queue(17, 0x90, 67, 80);
    Queue(300, 0x80, 67, 0);
    Advance(40 * kStep, 256);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(instance.host.messages.size(), 100u);
}

TEST(ArpRounding, StepTimesDoNotDependOnTheThreadsRoundingMode)
{
    auto times = [](int mode) {
        SequenceRig run;
        run.arp.GetShuffleParameter().Value().Set(0.3);
        std::fesetround(mode);
        run.PlayChord({48, 52, 55});
        run.Advance(9 * kStep, 500);
        std::fesetround(FE_TONEAREST);
        std::vector<int64_t> on;
        for (const Note& n : run.Notes()) on.push_back(n.on);
        return on;
    };
    const std::vector<int64_t> nearest = times(FE_TONEAREST);
    ASSERT_GE(nearest.size(), 8u);
    // Plain arithmetic rounds its last bit by the mode too (a sample either way); a step rounded by
    // the mode would move a whole grid step.
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        const std::vector<int64_t> other = times(mode);
        ASSERT_EQ(other.size(), nearest.size()) << mode;
        for (size_t i = 0; i < nearest.size(); ++i) EXPECT_NEAR(double(other[i]), double(nearest[i]), 1.0) << mode;
    }
}
}  // namespace arp_sequencer_test
