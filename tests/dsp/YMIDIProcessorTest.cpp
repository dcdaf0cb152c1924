#include "dsp/YMIDIProcessor.h"

#include "core/YCriticalSection.h"
#include "dsp/YMIDIEventFilter.h"
#include "core/YException.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace midi_processor_test
{
namespace
{
// Records every call that reaches the processor, in order, as short texts.
class Recorder : public YMIDIProcessor
{
public:
    std::vector<std::string> calls;
    std::vector<YMIDINoteEvent> notes;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<int32_t> sentOffsets;

    void ProcessNote(YMIDINoteEvent& e) override
    {
        YMIDIProcessor::ProcessNote(e);
        notes.push_back(e);
        calls.push_back((e.m_Kind == YMIDINoteEvent::kNoteOn ? "on " : "off ") + std::to_string(e.m_Note));
    }
    void ProcessAftertouch(YMIDINoteEvent& e) override
    {
        YMIDIProcessor::ProcessAftertouch(e);
        notes.push_back(e);
        calls.push_back("pressure " + std::to_string(e.m_Note));
    }
    void ProcessProgramChange(int32_t o, double t, int32_t ch, uint8_t program) override
    {
        YMIDIProcessor::ProcessProgramChange(o, t, ch, program);
        calls.push_back("program " + std::to_string(ch) + " " + std::to_string(program));
    }
    void ProcessPitchBend(int32_t o, double t, int32_t ch, double value) override
    {
        YMIDIProcessor::ProcessPitchBend(o, t, ch, value);
        values.push_back(value);
        calls.push_back("bend");
    }
    bool ProcessMIDIController(int32_t o, double t, int32_t ch, int8_t controller, double value) override
    {
        calls.push_back("cc " + std::to_string(controller));
        values.push_back(value);
        times.push_back(t);
        return YMIDIProcessor::ProcessMIDIController(o, t, ch, controller, value);
    }
    void SendMIDIEvent(int32_t offset, const uint8_t* bytes) override
    {
        sentOffsets.push_back(offset);
        sent.emplace_back(bytes, bytes + 4);
    }
    std::vector<double> values;
    std::vector<double> times;
};

bool Send(YMIDIProcessor& p, std::initializer_list<uint8_t> message, int32_t offset = 0)
{
    uint8_t bytes[4] = {0, 0, 0, 1};
    int i = 0;
    for (uint8_t b : message) bytes[i++] = b;
    return p.ProcessMIDIEvent(offset, bytes);
}

bool Controller(YMIDIProcessorBase& p, int controller, double value, int channel = 0)
{
    return p.ProcessMIDIController(0, 0.0, channel, int8_t(controller), value);
}
}  // namespace

// ---- decoding --------------------------------------------------------------------------------

TEST(YMIDIProcessorTest, NotesWithVelocityZeroAndReleaseVelocity)
{
    Recorder p;
    EXPECT_TRUE(Send(p, {0x90, 0x3C, 0x64}));
    // Running status senders end notes with a note-on of velocity 0.
    EXPECT_TRUE(Send(p, {0x90, 0x3C, 0x00}));
    EXPECT_TRUE(Send(p, {0x91, 0x40, 0x7F}));
    // A real note-off with a release velocity stays a note-off.
    EXPECT_TRUE(Send(p, {0x81, 0x40, 0x40}));
    ASSERT_EQ(p.notes.size(), 4u);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"on 60", "off 60", "on 64", "off 64"}));
    EXPECT_DOUBLE_EQ(p.notes[0].m_Velocity, 100.0 / 127.0);
    EXPECT_EQ(p.notes[1].m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_DOUBLE_EQ(p.notes[1].m_Velocity, 0.0);
    EXPECT_EQ(p.notes[3].m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_EQ(p.notes[3].m_Channel, 1);
    EXPECT_DOUBLE_EQ(p.notes[3].m_Velocity, 64.0 / 127.0);
    EXPECT_EQ(p.notes[3].m_NoteCount, 0);
    EXPECT_EQ(p.GetSoundingCount(1, 64), 0);
}

TEST(YMIDIProcessorTest, PitchBendTable)
{
    struct Case
    {
        uint8_t lsb, msb;
        double value;
    };
    for (const Case& c : {Case{0x00, 0x40, 0.0}, Case{0x00, 0x00, -1.0}, Case{0x7F, 0x7F, 8191.0 / 8192.0},
                          Case{0x01, 0x40, 1.0 / 8192.0}})
    {
        Recorder p;
        EXPECT_TRUE(Send(p, {0xE3, c.lsb, c.msb}));
        ASSERT_EQ(p.values.size(), 1u);
        EXPECT_DOUBLE_EQ(p.values[0], c.value);
        EXPECT_DOUBLE_EQ(p.GetLastPitchBend(), c.value);
    }
}

TEST(YMIDIProcessorTest, ControllerScalingAndFourteenBitPairs)
{
    Recorder p;
    EXPECT_TRUE(Send(p, {0xB0, 0x07, 0x40}));
    EXPECT_DOUBLE_EQ(p.values.back(), 0.5);
    EXPECT_DOUBLE_EQ(p.GetLastVolume(), 0.5);
    // A pair: coarse 1 then fine 33 reports controller 1 twice, the second time with 14 bits.
    p.values.clear();
    p.calls.clear();
    EXPECT_FALSE(Send(p, {0xB0, 0x01, 0x40}));  // nothing handles the modulation wheel
    EXPECT_FALSE(Send(p, {0xB0, 0x21, 0x00}));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"cc 1", "cc 1"}));
    EXPECT_DOUBLE_EQ(p.values[0], 63.0 / 126.0);
    EXPECT_DOUBLE_EQ(p.values[1], 8191.0 / 16382.0);
    // The pairing was used up: another fine 33 is reported under its own number.
    p.calls.clear();
    Send(p, {0xB0, 0x21, 0x7F});
    EXPECT_EQ(p.calls, (std::vector<std::string>{"cc 33"}));
    EXPECT_DOUBLE_EQ(p.values.back(), 1.0);
    // Values 0 and 1 both map to 0.
    Send(p, {0xB0, 0x02, 0x01});
    EXPECT_DOUBLE_EQ(p.values.back(), 0.0);
}

TEST(YMIDIProcessorTest, BankSelect)
{
    Recorder p;
    Send(p, {0xB2, 0x00, 0x05});
    EXPECT_EQ(p.GetBank(2), 5);
    Send(p, {0xB2, 0x00, 0x01});
    Send(p, {0xB2, 0x20, 0x02});
    EXPECT_EQ(p.GetBank(2), 130);
    EXPECT_EQ(p.GetBank(0), 0);
}

TEST(YMIDIProcessorTest, ProgramPressureAndIgnoredBytes)
{
    Recorder p;
    EXPECT_FALSE(Send(p, {0xC4, 0x05}));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"program 4 5"}));
    p.calls.clear();
    EXPECT_TRUE(Send(p, {0xA0, 0x3C, 0x01}));
    EXPECT_TRUE(Send(p, {0xA0, 0x3C, 0x00}));
    EXPECT_TRUE(Send(p, {0xD0, 0x40}));
    ASSERT_EQ(p.notes.size(), 3u);
    EXPECT_DOUBLE_EQ(p.notes[0].m_Velocity, 0.0);
    EXPECT_DOUBLE_EQ(p.notes[1].m_Velocity, 0.0);
    EXPECT_EQ(p.notes[2].m_Note, 255);
    EXPECT_DOUBLE_EQ(p.notes[2].m_Velocity, 63.0 / 127.0);
    p.calls.clear();
    EXPECT_FALSE(Send(p, {0xF8}));
    EXPECT_FALSE(Send(p, {0x3C, 0x40}));
    EXPECT_TRUE(p.calls.empty());
}

TEST(YMIDIProcessorTest, TimeInBeats)
{
    Recorder p;
    p.m_SampleRate = 48000.0;
    p.m_Tempo = 120.0;
    p.m_Position = 0.0;
    Send(p, {0xB0, 0x07, 0x10}, 24000);
    EXPECT_DOUBLE_EQ(p.times.back(), 1.0);
    p.m_Position = 8.0;
    Send(p, {0xB0, 0x07, 0x10}, 12000);
    EXPECT_DOUBLE_EQ(p.times.back(), 8.5);
}

TEST(YMIDIProcessorTest, SendNoteBuildsTheMessage)
{
    Recorder p;
    p.SendNote(17, 3, 60, 0.5, true);
    p.SendNote(18, 3, 60, 1.0, false);
    ASSERT_EQ(p.sent.size(), 2u);
    // 0.5 * 127 = 63.5 rounds to the even 64.
    EXPECT_EQ(p.sent[0], (std::vector<uint8_t>{0x93, 60, 64, 1}));
    EXPECT_EQ(p.sent[1], (std::vector<uint8_t>{0x83, 60, 127, 1}));
    EXPECT_EQ(p.sentOffsets, (std::vector<int32_t>{17, 18}));
}

// ---- note counting and pedals ----------------------------------------------------------------

TEST(YMIDIProcessorBaseTest, NoteOnOffCounts)
{
    Recorder p;
    Send(p, {0x90, 60, 100});
    EXPECT_EQ(p.GetSoundingCount(0, 60), 1);
    EXPECT_EQ(p.GetTotal(YMIDIProcessorBase::kChannelTotals), 1);
    EXPECT_EQ(p.GetTotal(YMIDIProcessorBase::kSoundingTotals + 60), 1);
    Send(p, {0x80, 60, 0});
    EXPECT_EQ(p.notes.back().m_Held, 0);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 0);
    EXPECT_EQ(p.GetTotal(YMIDIProcessorBase::kAllChannelsTotal), 0);
}

TEST(YMIDIProcessorBaseTest, SustainHoldsAndReleases)
{
    Recorder p;
    Send(p, {0xB0, 64, 127});
    EXPECT_TRUE(p.IsSustainDown());
    Send(p, {0x90, 60, 100});
    Send(p, {0x80, 60, 0});
    EXPECT_EQ(p.notes.back().m_Held, 1);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 1);
    EXPECT_EQ(p.GetDeferredCount(0, 60), 1);
    // A second note-on of the held note: two sound; the release ends one of them.
    Send(p, {0x90, 60, 100});
    EXPECT_EQ(p.GetSoundingCount(0, 60), 2);
    p.notes.clear();
    Send(p, {0xB0, 64, 0});
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_EQ(p.notes[0].m_NoteCount, 1);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 1);
    EXPECT_EQ(p.GetDeferredCount(0, 60), 0);
}

TEST(YMIDIProcessorBaseTest, PedalThresholdAndDisabledSustain)
{
    Recorder p;
    Controller(p, 64, 0.5);
    EXPECT_TRUE(p.IsSustainDown());
    Controller(p, 64, 0.49);
    EXPECT_FALSE(p.IsSustainDown());
    p.SetSustainEnabled(false);
    Controller(p, 64, 1.0);
    Send(p, {0x90, 60, 100});
    Send(p, {0x80, 60, 0});
    EXPECT_EQ(p.notes.back().m_Held, 0);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 0);
}

TEST(YMIDIProcessorBaseTest, SostenutoCapturesSoundingNotes)
{
    Recorder p;
    Send(p, {0x90, 60, 100});
    Send(p, {0xB0, 66, 127});
    Send(p, {0x80, 60, 0});
    EXPECT_EQ(p.notes.back().m_Held, 1);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 1);
    Send(p, {0x90, 62, 100});
    Send(p, {0x80, 62, 0});
    EXPECT_EQ(p.notes.back().m_Held, 0);
    EXPECT_EQ(p.GetSoundingCount(0, 62), 0);
    p.notes.clear();
    Send(p, {0xB0, 66, 0});
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_EQ(p.notes[0].m_Note, 60);
    EXPECT_EQ(p.notes[0].m_NoteCount, 0);
    EXPECT_EQ(p.GetSoundingCount(0, 60), 0);
}

TEST(YMIDIProcessorBaseTest, NoteOffForSilentNoteIsSwallowed)
{
    Recorder p;
    Send(p, {0x80, 61, 0});
    EXPECT_EQ(p.notes.back().m_Held, 1);
    EXPECT_EQ(p.GetSoundingCount(0, 61), 0);
    EXPECT_EQ(p.GetTotal(YMIDIProcessorBase::kChannelTotals), 0);
}

TEST(YMIDIProcessorBaseTest, AllNotesOffReleasesEverything)
{
    Recorder p;
    Send(p, {0x90, 60, 100});
    Send(p, {0x90, 60, 100});
    Send(p, {0x92, 70, 100});
    p.notes.clear();
    EXPECT_TRUE(Send(p, {0xB0, 123, 0}));
    ASSERT_EQ(p.notes.size(), 3u);
    for (const YMIDINoteEvent& e : p.notes) EXPECT_EQ(e.m_Kind, YMIDINoteEvent::kNoteOff);
    EXPECT_EQ(p.notes[1].m_NoteCount, 0);
    EXPECT_EQ(p.notes[2].m_Channel, 2);
    for (int i = 0; i < YMIDIProcessorBase::kTotalCount; ++i) EXPECT_EQ(p.GetTotal(i), 0) << i;
    EXPECT_FALSE(p.HasNoteArrays(0));
}

TEST(YMIDIProcessorBaseTest, PanTable)
{
    Recorder p;
    for (auto [value, pan] : {std::pair{0.5, 0.0}, std::pair{0.0, -1.0}, std::pair{1.0, 1.0}})
    {
        EXPECT_TRUE(Controller(p, 10, value));
        EXPECT_DOUBLE_EQ(p.GetLastPan(), pan);
    }
}

TEST(YMIDIProcessorBaseTest, ChildrenFilteredByChannelAndNoteRange)
{
    Recorder parent, child;
    child.SetChannelMask(0xFFFFu & ~(1u << 5));
    child.SetNoteRange(36, 47);
    parent.AddChild(&child);
    Send(parent, {0x95, 40, 100});  // channel 5: not for the child
    EXPECT_TRUE(child.notes.empty());
    Send(parent, {0x90, 60, 100});  // outside the note range
    EXPECT_TRUE(child.notes.empty());
    Send(parent, {0x90, 40, 100});
    ASSERT_EQ(child.notes.size(), 1u);
    EXPECT_EQ(child.GetSoundingCount(0, 40), 1);
    // Controllers reach the child for every note.
    Send(parent, {0xB0, 7, 127});
    EXPECT_DOUBLE_EQ(child.GetLastVolume(), 1.0);
    // A disabled child hears nothing.
    bool off = false;
    child.SetEnabledPointer(&off);
    Send(parent, {0xB0, 7, 1});
    EXPECT_DOUBLE_EQ(child.GetLastVolume(), 1.0);
    EXPECT_TRUE(parent.RemoveChild(&child));
    EXPECT_FALSE(parent.RemoveChild(&child));
}

TEST(YMIDIProcessorBaseTest, ForwardControllerTable)
{
    // Declines every controller of number 20.
    struct DeclineTwenty : YMIDIEventFilter
    {
        bool FilterController(int32_t, double, int32_t, int32_t controller, double) override
        {
            return controller != 20;
        }
    };
    struct Case
    {
        const char* what;
        bool enabled;
        uint32_t mask;
        bool filtered;
        int32_t channel;
        int8_t controller;
        bool reaches;
        bool handled;  // only volume (7) is handled by the child
    };
    const Case cases[] = {
        {"plain unhandled controller", true, 0xFFFFFFFFu, false, 3, 20, true, false},
        {"handled controller", true, 0xFFFFFFFFu, false, 3, 7, true, true},
        {"disabled child", false, 0xFFFFFFFFu, false, 3, 7, false, false},
        {"mask without the channel", true, ~(1u << 3), false, 3, 7, false, false},
        {"mask with only the channel", true, 1u << 3, false, 3, 7, true, true},
        {"channel 31 uses the top bit", true, 1u << 31, false, 31, 20, true, false},
        {"filter declines", true, 0xFFFFFFFFu, true, 3, 20, false, false},
        {"filter passes", true, 0xFFFFFFFFu, true, 3, 7, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YMIDIProcessorBase parent;
        Recorder skipped, child;
        DeclineTwenty filter;
        skipped.SetEnabled(false);  // a child passed over does not end the walk
        child.SetEnabled(c.enabled);
        child.SetChannelMask(c.mask);
        if (c.filtered) child.SetEventFilter(&filter);
        parent.AddChild(&skipped);
        parent.AddChild(&child);
        EXPECT_EQ(parent.ForwardController(0, 0.0, c.channel, c.controller, 0.25), c.handled);
        EXPECT_TRUE(skipped.calls.empty());
        ASSERT_EQ(child.calls.size(), c.reaches ? 1u : 0u);
        if (c.reaches)
        {
            EXPECT_EQ(child.calls[0], "cc " + std::to_string(c.controller));
            EXPECT_DOUBLE_EQ(child.values[0], 0.25);
        }
        // The parent itself handles nothing: its volume stays at the start value.
        EXPECT_DOUBLE_EQ(parent.GetLastVolume(), 0.5);
    }
}

TEST(YMIDIProcessorBaseTest, NoAllocationAfterSetUp)
{
    YMIDIProcessorBase plain;
    AllocationCounter counter;
    // Every channel's first note and the pedals run on fixed storage.
    for (int ch = 0; ch < 16; ++ch)
    {
        YMIDINoteEvent e;
        e.m_Channel = uint8_t(ch);
        e.m_Note = 60;
        e.m_Kind = YMIDINoteEvent::kNoteOn;
        plain.ProcessNotePerform(e, true);
    }
    plain.ProcessMIDIController(0, 0.0, 0, 64, 1.0);
    plain.ProcessMIDIController(0, 0.0, 0, 64, 0.0);
    plain.ProcessMIDIController(0, 0.0, 0, 123, 0.0);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(YMIDIProcessorBaseTest, LockIsHeldDuringDecoding)
{
    YCriticalSection lock;
    Recorder p;
    p.SetLock(&lock);
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] {
        lock.Lock(true);
        held = true;
        while (!release) std::this_thread::yield();
        lock.Unlock();
    });
    while (!held) std::this_thread::yield();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        Send(p, {0x90, 60, 100});
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    release = true;
    sender.join();
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(p.GetSoundingCount(0, 60), 1);
}
}  // namespace midi_processor_test
