#include "MIDIQueueContention.h"
#include "VST3TestInstance.h"

#include "core/YException.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst2/YVST2Entry.h"
#include "io/YDataTreeNode.h"
#include "plugin/YPluginConfiguration.h"
#include "support/AllocationCounter.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vst3_test
{
extern bool g_FailCreation;
}

namespace YAudioPluginVSTAdapterTest
{
using namespace Vst2;

// A VST 2 host: answers its version, product, process level and time info, and records what the
// effect sends it. Made before the effect; the callback finds it through a pointer (tests run one
// host at a time).
struct FakeHost
{
    int32_t version = 2400;
    const char* product = "FakeHost";
    int32_t processLevel = 0;
    bool giveTime = true;
    VstTimeInfo time{};
    std::vector<int32_t> opcodes;
    std::vector<std::array<uint8_t, 4>> sentEvents;  // the four bytes of each event sent (room made up front)
    std::vector<int32_t> sentOffsets;
    std::vector<std::pair<int32_t, float>> automated;
    // Calls setParameter back from inside audioMasterAutomate, as some hosts do.
    bool echoAutomation = false;
    bool agreeSize = true;
    std::vector<std::pair<int32_t, intptr_t>> sizes;

    static FakeHost* current;
    static intptr_t Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        FakeHost& h = *current;
        // Only the requests a block makes are not recorded: recording allocates.
        if (opcode != audioMasterGetTime && opcode != audioMasterGetCurrentProcessLevel &&
            opcode != audioMasterProcessEvents)
            h.opcodes.push_back(opcode);
        switch (opcode)
        {
        case audioMasterVersion: return h.version;
        case audioMasterGetProductString: std::strcpy(static_cast<char*>(ptr), h.product); return 1;
        case audioMasterGetCurrentProcessLevel: return h.processLevel;
        case audioMasterGetTime: return h.giveTime ? reinterpret_cast<intptr_t>(&h.time) : 0;
        case audioMasterProcessEvents:
        {
            auto* events = static_cast<VstEvents*>(ptr);
            for (int32_t i = 0; i < events->numEvents; ++i)
            {
                auto* e = reinterpret_cast<VstMidiEvent*>(VstEventList(events)[i]);
                if (h.sentEvents.size() < h.sentEvents.capacity())
                {
                    h.sentEvents.push_back({e->midiData[0], e->midiData[1], e->midiData[2], e->midiData[3]});
                    h.sentOffsets.push_back(e->deltaFrames);
                }
            }
            return 1;
        }
        case audioMasterSizeWindow:
            h.sizes.emplace_back(index, value);
            return h.agreeSize ? 1 : 0;
        case audioMasterAutomate:
            h.automated.emplace_back(index, opt);
            if (h.echoAutomation && effect) effect->setParameter(effect, index, opt);
            return 1;
        default: (void)value; return 0;
        }
    }
};
FakeHost* FakeHost::current = nullptr;

// The test instance, recording what the adapter schedules for it (room made up front).
class RecordingInstance final : public vst3_test::TestInstance
{
public:
    explicit RecordingInstance(const YAudioPluginDescriptor& d) : TestInstance(d) { scheduled.reserve(4096); }
    struct Message
    {
        int32_t offset;
        std::array<uint8_t, 4> bytes;
    };
    std::vector<Message> scheduled;
    void ScheduleMIDIFromHost(int32_t offset, const uint8_t* message) override
    {
        if (scheduled.size() < scheduled.capacity())
            scheduled.push_back(Message{offset, {message[0], message[1], message[2], message[3]}});
        TestInstance::ScheduleMIDIFromHost(offset, message);
    }
};

class VSTAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeHost::current = &host;
        host.sentEvents.reserve(2048);
        host.sentOffsets.reserve(2048);
    }
    void TearDown() override
    {
        if (adapter) Close();
        FakeHost::current = nullptr;
    }
    void Open(int32_t inputBuses = 1, bool midi = false, int32_t maximumChannels = 0)
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        auto instance = std::make_unique<RecordingInstance>(d);
        instance->SetBusCounts(inputBuses, 1);
        if (midi) instance->SetConfigurationByte(0, uint8_t(instance->GetConfigurationByte(0) | 0x06));
        if (maximumChannels > 0) instance->SetMaximumChannelCount(maximumChannels);
        instance->SetOptionByte(1, uint8_t(instance->GetOptionByte(1) & ~YAudioPluginVSTAdapter::kOptionWideChannels));
        plugin = instance.get();
        adapter = new YAudioPluginVSTAdapter(&FakeHost::Callback, std::move(instance), FourCC('S', 'r', 'l', 'o'));
        effect = adapter->GetAEffect();
        Call(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Call(effMainsChanged, 0, 1);
    }
    void Close()
    {
        Call(effClose);
        adapter = nullptr;
    }
    intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void Block(int32_t frames = 64)
    {
        float* in[2] = {input[0].data(), input[1].data()};
        float* out[2] = {output[0].data(), output[1].data()};
        effect->processReplacing(effect, in, out, frames);
    }

    FakeHost host;
    YAudioPluginVSTAdapter* adapter = nullptr;
    RecordingInstance* plugin = nullptr;
    AEffect* effect = nullptr;
    std::vector<float> input[2] = {std::vector<float>(256, 0.25f), std::vector<float>(256, 0.25f)};
    std::vector<float> output[2] = {std::vector<float>(256), std::vector<float>(256)};
};

TEST_F(VSTAdapterTest, TransportFollowsTheHostsTimeInfo)
{
    struct Case
    {
        const char* what;
        int32_t processLevel;
        bool giveTime;
        VstTimeInfo time;
        YTransportInfo expected;
    };
    auto info = [](double sample, double ppq, double tempo, double bar, double cycleStart, double cycleEnd, int32_t num,
                   int32_t den, int32_t flags) {
        VstTimeInfo t{};
        t.samplePos = sample;
        t.ppqPos = ppq;
        t.tempo = tempo;
        t.barStartPos = bar;
        t.cycleStartPos = cycleStart;
        t.cycleEndPos = cycleEnd;
        t.timeSigNumerator = num;
        t.timeSigDenominator = den;
        t.flags = flags;
        return t;
    };
    auto transport = [](double tempo, double musical, double bar, int64_t sample, int32_t num, int32_t den,
                        double cycleStart, double cycleEnd, bool playing) {
        YTransportInfo t;
        t.m_Tempo = tempo;
        t.m_MusicalPosition = musical;
        t.m_BarStart = bar;
        t.m_SamplePosition = sample;
        t.m_Numerator = num;
        t.m_Denominator = den;
        t.m_CycleStart = cycleStart;
        t.m_CycleEnd = cycleEnd;
        t.m_State = playing ? YTransportInfo::kPlaying : 0;
        return t;
    };
    const int32_t all = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    const Case cases[] = {
        {"no time info, offline", 4, false, {}, transport(-1, -1, -1, -1, 4, 4, -1, -1, false)},
        {"offline at zero", 4, true, info(0, 0, 120, 0, 0, 0, 4, 4, all), transport(120, -1, 0, -1, 4, 4, -1, -1, true)},
        {"online at zero", 0, true, info(0, 0, 120, 0, 0, 0, 4, 4, all), transport(120, 0, 0, 0, 4, 4, -1, -1, false)},
        {"tempo 1.0 is none", 0, true, info(10.4, 1, 1.0, 0, 0, 0, 4, 4, kVstTempoValid | kVstTransportPlaying),
         transport(-1, -1, -1, 10, 4, 4, -1, -1, true)},
        {"tempo 1.0001 is kept", 0, true, info(10.6, 1, 1.0001, 0, 0, 0, 4, 4, kVstTempoValid),
         transport(1.0001, -1, -1, 11, 4, 4, -1, -1, false)},
        {"6/8 snaps the bar to halves", 0, true, info(0, 3, 100, 2.7, 0, 0, 6, 8, all),
         transport(100, 3, 2.5, 0, 6, 8, -1, -1, false)},
        {"7/16 snaps to quarters", 0, true, info(0, 3, 100, 2.6, 0, 0, 7, 16, all),
         transport(100, 3, 2.5, 0, 7, 16, -1, -1, false)},
        {"3/2 snaps to whole quarters", 0, true, info(0, 3, 100, 2.6, 0, 0, 3, 2, all),
         transport(100, 3, 3, 0, 3, 2, -1, -1, false)},
        {"numerator 0 keeps 4/4", 0, true, info(0, 3, 100, 2.6, 0, 0, 0, 8, all),
         transport(100, 3, 3, 0, 4, 4, -1, -1, false)},
        {"cycle 4 to 4 is dropped", 0, true, info(0, 0, 0, 0, 4, 4, 4, 4, kVstCyclePosValid),
         transport(-1, -1, -1, 0, 4, 4, -1, -1, false)},
        {"cycle 4 to 8 without its flag is kept", 0, true, info(0, 0, 0, 0, 4, 8, 4, 4, 0),
         transport(-1, -1, -1, 0, 4, 4, 4, 8, false)},
    };
    Open();
    for (const Case& c : cases)
    {
        host.processLevel = c.processLevel;
        host.giveTime = c.giveTime;
        host.time = c.time;
        Block();
        const YTransportInfo& t = adapter->GetTransport();
        const YTransportInfo& e = c.expected;
        EXPECT_EQ(t.m_Tempo, e.m_Tempo) << c.what;
        EXPECT_EQ(t.m_MusicalPosition, e.m_MusicalPosition) << c.what;
        EXPECT_EQ(t.m_BarStart, e.m_BarStart) << c.what;
        EXPECT_EQ(t.m_SamplePosition, e.m_SamplePosition) << c.what;
        EXPECT_EQ(t.m_Numerator, e.m_Numerator) << c.what;
        EXPECT_EQ(t.m_Denominator, e.m_Denominator) << c.what;
        EXPECT_EQ(t.m_CycleStart, e.m_CycleStart) << c.what;
        EXPECT_EQ(t.m_CycleEnd, e.m_CycleEnd) << c.what;
        EXPECT_EQ(t.m_State & YTransportInfo::kPlaying, e.m_State) << c.what;
    }
}

TEST_F(VSTAdapterTest, AnEmptyBlockTouchesNothing)
{
    Open();
    host.time.tempo = 130;
    host.time.flags = kVstTempoValid;
    Block(0);
    effect->processReplacing(effect, nullptr, nullptr, 64);
    EXPECT_EQ(adapter->GetTransport().m_Tempo, -1.0);
}

TEST_F(VSTAdapterTest, DreamIIIsNeverRenderingOffline)
{
    host.product = "dReAm iI";
    host.processLevel = kVstProcessLevelOffline;
    Open();
    host.giveTime = false;
    Block();
    EXPECT_FALSE(plugin->IsOffline());
    EXPECT_EQ(adapter->GetTransport().m_State & YTransportInfo::kPlaying, 0);
}

TEST_F(VSTAdapterTest, NotesArriveInOrderAndOtherEventsAreDropped)
{
    Open(1, true);
    VstMidiEvent on{kVstMidiType, 32, 5, 0, 0, 0, {0x90, 60, 100, 0}, 0, 0, 0, 0};
    VstEvent sysex{kVstSysExType, 32, 7, 0, {}};
    VstMidiEvent off{kVstMidiType, 32, 9, 0, 0, 0, {0x80, 60, 0, 0}, 0, 0, 0, 0};
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[3];
    } list{3, 0, {reinterpret_cast<VstEvent*>(&on), &sysex, reinterpret_cast<VstEvent*>(&off)}};
    EXPECT_EQ(Call(effProcessEvents, 0, 0, &list), 1);
    Block();
    ASSERT_EQ(plugin->scheduled.size(), 2u);
    EXPECT_EQ(plugin->scheduled[0].offset, 5);
    EXPECT_EQ(plugin->scheduled[0].bytes, (std::array<uint8_t, 4>{0x90, 60, 100, 0}));
    EXPECT_EQ(plugin->scheduled[1].offset, 9);
    EXPECT_EQ(plugin->scheduled[1].bytes, (std::array<uint8_t, 4>{0x80, 60, 0, 0}));
}

TEST_F(VSTAdapterTest, MIDIQueuesKeepTheirRoomAndCountWhatOverflows)
{
    Open(1, true);
    const int32_t n = YAudioPluginVSTAdapter::kMIDIQueueRoom + 76;
    std::vector<VstMidiEvent> notes(size_t(n), VstMidiEvent{kVstMidiType, 32, 0, 0, 0, 0, {0xB0, 1, 2, 0}, 0, 0, 0, 0});
    std::vector<uint8_t> block(offsetof(VstEvents, events) + sizeof(VstEvent*) * size_t(n));
    auto* list = reinterpret_cast<VstEvents*>(block.data());
    list->numEvents = n;
    for (int32_t i = 0; i < n; ++i) VstEventList(list)[i] = reinterpret_cast<VstEvent*>(&notes[size_t(i)]);
    Call(effProcessEvents, 0, 0, list);
    const uint8_t bytes[4] = {0x90, 64, 1, 0};
    for (int32_t i = 0; i < n; ++i) adapter->GenerateMIDIEvent(i, bytes);
    Block();
    EXPECT_EQ(adapter->GetDroppedMIDIEvents(), 2 * 76);
    EXPECT_EQ(int32_t(plugin->scheduled.size()), YAudioPluginVSTAdapter::kMIDIQueueRoom);
    EXPECT_EQ(int32_t(host.sentEvents.size()), YAudioPluginVSTAdapter::kMIDIQueueRoom);
    // The timer logs each direction's drops once.
    TestDebugLog log;
    adapter->OnTimer();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"MIDI events from the VST 2 host: 76 entries refused, no room left",
                                                    "MIDI events to the VST 2 host: 76 entries refused, no room left"}));
    adapter->OnTimer();
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(VSTAdapterTest, GeneratedMIDIReachesTheHostAtTheBlocksEndInOrder)
{
    Open(1, true);
    const uint8_t a[4] = {0x90, 60, 100, 0}, b[4] = {0x80, 60, 0, 0};
    adapter->GenerateMIDIEvent(3, a);
    adapter->GenerateMIDIEvent(40, b);
    EXPECT_TRUE(host.sentEvents.empty());
    Block();
    ASSERT_EQ(host.sentEvents.size(), 2u);
    EXPECT_EQ(host.sentEvents[0], (std::array<uint8_t, 4>{0x90, 60, 100, 0}));
    EXPECT_EQ(host.sentEvents[1], (std::array<uint8_t, 4>{0x80, 60, 0, 0}));
    EXPECT_EQ(host.sentOffsets, (std::vector<int32_t>{3, 40}));
    Block();
    EXPECT_EQ(host.sentEvents.size(), 2u) << "the queue is empty after the block";
}

TEST_F(VSTAdapterTest, TheAudioRoadAllocatesNothingWithMIDIInAndOut)
{
    Open(1, true);
    host.time.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
    host.time.tempo = 120;
    VstMidiEvent on{kVstMidiType, 32, 5, 0, 0, 0, {0x90, 60, 100, 0}, 0, 0, 0, 0};
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[2];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&on), nullptr}};
    const uint8_t out[4] = {0x80, 60, 0, 0};
    Call(effProcessEvents, 0, 0, &list);
    adapter->GenerateMIDIEvent(1, out);
    Block();  // the first block settles what set-up leaves for it
    AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
    {
        Call(effProcessEvents, 0, 0, &list);
        adapter->GenerateMIDIEvent(1, out);
        Block();
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(host.sentEvents.size(), 5u);
}

// Another thread adding MIDI never makes the audio thread wait for the queue's lock: the block
// only tries it, and every event reaches the host or is counted as refused.
TEST_F(VSTAdapterTest, OutgoingMIDIFromAnotherThreadNeverMakesTheBlockWait)
{
    TestWatchdog watchdog;
    Open(1, true);
    Block();  // the first block settles what set-up leaves for it
    host.sentEvents.clear();
    host.sentEvents.reserve(midi_queue_contention::kHostRoom);
    host.sentOffsets.reserve(midi_queue_contention::kHostRoom);
    const midi_queue_contention::Result r = midi_queue_contention::Run(*adapter, [&] { Block(); }, 500, 4);
    EXPECT_EQ(r.waits, 0);
    EXPECT_EQ(r.allocations, 0);
    EXPECT_EQ(int64_t(host.sentEvents.size()) + adapter->GetDroppedMIDIEvents(), r.generated);
    EXPECT_GT(host.sentEvents.size(), 0u);
}

TEST_F(VSTAdapterTest, AMonoHostFeedsBothSlotsAndAnUnconnectedSideChainIsSilent)
{
    Open(2);
    EXPECT_EQ(effect->numInputs, 4);
    VstPinProperties pin{};
    ASSERT_EQ(Call(effGetInputProperties, 2, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Sidechain 1");
    EXPECT_EQ(Call(effGetInputProperties, 4, 0, &pin), 0);

    VstSpeakerArrangement mono{}, stereo{};
    mono.numChannels = 1;
    stereo.numChannels = 2;
    ASSERT_EQ(Call(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo), 1);
    EXPECT_FALSE(adapter->IsFullLayout());
    Call(effMainsChanged, 0, 0);
    Call(effMainsChanged, 0, 1);
    std::fill(input[1].begin(), input[1].end(), 9.0f);  // not the host's: must not be read
    float* in[1] = {input[0].data()};
    float* out[2] = {output[0].data(), output[1].data()};
    for (int i = 0; i < 8; ++i) effect->processReplacing(effect, in, out, 64);
    EXPECT_FLOAT_EQ(output[0][63], 0.125f);
    EXPECT_FLOAT_EQ(output[1][63], 0.125f);
    EXPECT_EQ(in[0], input[0].data()) << "the host's array is left as it was";
}

TEST_F(VSTAdapterTest, EditorResizesAskTheHostOnlyWhileAttached)
{
    Open();
    EXPECT_EQ(adapter->ChangeEditorSize(900, 600), 0) << "no editor";
    plugin->editor = true;
    EXPECT_EQ(adapter->ChangeEditorSize(900, 600), 0) << "an editor not attached";
    EXPECT_TRUE(host.sizes.empty());
    plugin->GetOptions().m_EditorActive = 1;
    EXPECT_EQ(adapter->ChangeEditorSize(900, 600), 1);
    host.agreeSize = false;
    EXPECT_EQ(adapter->ChangeEditorSize(800, 500), 0) << "a host that refuses: false, nothing else resized";
    ASSERT_TRUE(adapter->TryTakeEditorSizeGuard());  // an attach under way
    EXPECT_EQ(adapter->ChangeEditorSize(700, 400), 0);
    adapter->ReleaseEditorSizeGuard();
    EXPECT_EQ(host.sizes, (std::vector<std::pair<int32_t, intptr_t>>{{900, 600}, {800, 500}}));
    plugin->GetOptions().m_EditorActive = 0;
}

TEST_F(VSTAdapterTest, PinsAreNamedAfterTheirBuses)
{
    Open(3);
    struct
    {
        int32_t index;
        const char* label;
    } cases[] = {{0, "In 1 ch 1"}, {1, "In 1 ch 2"}, {5, "In 3 ch 2"}};
    for (const auto& c : cases)
    {
        VstPinProperties pin{};
        ASSERT_EQ(Call(effGetInputProperties, c.index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.label);
    }
    VstPinProperties pin{};
    EXPECT_EQ(Call(effGetInputProperties, 6, 0, &pin), 0);
    ASSERT_EQ(Call(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Out 2");
}

TEST_F(VSTAdapterTest, AnOldHostSeesTwoInputsAndAnInstrumentWithoutInputsIsASynth)
{
    host.version = 99;
    Open(0, true);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->flags & effFlagsIsSynth, effFlagsIsSynth);
    EXPECT_EQ(Call(effGetPlugCategory), kPlugCategSynth);
    host.opcodes.clear();
    Call(effMainsChanged, 0, 1);
    EXPECT_NE(std::find(host.opcodes.begin(), host.opcodes.end(), int32_t(audioMasterWantMidi)), host.opcodes.end())
        << "a synth asks the host for MIDI when switched on";
}

TEST_F(VSTAdapterTest, TheSurroundOptionOffersEveryChannelOfTheInstance)
{
    auto apply = [](bool on) {
        YDataTreeNode root(YString("Configuration"));
        YVariant value;
        value.SetInt(on ? 1 : 0);
        root.SetAttribute(YHashedKey::FromText(YString("Surround")), value);
        YPluginConfiguration::Apply(root);
    };
    apply(true);
    Open(1, false, 8);
    apply(false);
    EXPECT_EQ(adapter->GetChannelsPerBus(), 8);
    EXPECT_EQ(effect->numInputs, 8);
    VstPinProperties pin{};
    ASSERT_EQ(Call(effGetOutputProperties, 7, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Out 8");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinUseSpeaker);
    EXPECT_EQ(pin.arrangementType, kSpeakerArr80Music);
    Close();

    Open(1, false, 8);  // the options off: two channels a bus whatever the instance offers
    EXPECT_EQ(adapter->GetChannelsPerBus(), 2);
    EXPECT_EQ(effect->numOutputs, 2);
}

TEST_F(VSTAdapterTest, ParametersFromTheHostAreClampedAndMutedEchoesIgnored)
{
    Open();
    struct
    {
        float value;
        float expected;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        effect->setParameter(effect, 0, c.value);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), c.expected) << c.value;
    }
    EXPECT_EQ(effect->getParameter(effect, effect->numParams), 0.0f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);

    // The instance's own edit: the host calls setParameter back inside audioMasterAutomate.
    host.echoAutomation = true;
    adapter->PerformEdit(0, 0.75);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_FLOAT_EQ(host.automated[0].second, 0.75f);
    EXPECT_EQ(plugin->HostAutomationMute().load(), 0);
}

TEST_F(VSTAdapterTest, NamesAndTextsStayInsideTheHostsBuffers)
{
    Open();
    char text[64];
    std::memset(text, 'x', sizeof(text));
    Call(effGetParamName, 0, 0, text);
    EXPECT_STREQ(text, "Gain");
    Call(effGetParamName, effect->numParams, 0, text);
    EXPECT_STREQ(text, "");
    Call(effGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "");

    struct
    {
        const char* name;
        const char* host;
    } programs[] = {{"Factory~Bright vocal", "Bright vocal"},
                    {"a~b~Last", "Last"},
                    {"A program name of thirty characters", "A program name of thirt"},
                    {"", ""}};
    for (const auto& p : programs)
    {
        const YString shown = YAudioPluginVSTAdapter::HostProgramName(YString::FromCString(p.name));
        std::string narrow;
        for (int32_t i = 0; i < shown.GetLength(); ++i) narrow += char(shown[i]);
        EXPECT_EQ(narrow, p.host) << p.name;
    }
}

TEST_F(VSTAdapterTest, CanDoAnswersItsTable)
{
    Open();
    struct
    {
        const char* text;
        intptr_t answer;
    } cases[] = {{"bypass", -1},          {"Bypass", 0},          {"receiveVstEvents", -1}, {"sendVstMidiEvent", -1},
                 {"receiveVstTimeInfo", 1}, {"plugAsChannelInsert", 1}, {"canMono", 1},           {"unknown", 0}};
    for (const auto& c : cases) EXPECT_EQ(Call(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    Close();
    Open(1, true);
    EXPECT_EQ(Call(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(Call(effCanDo, 0, 0, const_cast<char*>("sendVstEvents")), 1);
}

TEST_F(VSTAdapterTest, ChunksRoundTripAndBadBytesAreRefused)
{
    Open();
    effect->setParameter(effect, 0, 0.8f);
    void* first = nullptr;
    const intptr_t size = Call(effGetChunk, 0, 0, &first);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + size);
    effect->setParameter(effect, 0, 0.1f);
    void* second = nullptr;
    const intptr_t secondSize = Call(effGetChunk, 1, 0, &second);
    EXPECT_NE(std::vector<uint8_t>(static_cast<uint8_t*>(second), static_cast<uint8_t*>(second) + secondSize), saved)
        << "the second getChunk hands out the second save";
    std::vector<uint8_t> copy = saved;
    EXPECT_EQ(Call(effSetChunk, 0, intptr_t(copy.size()), copy.data()), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.8f);
    std::vector<uint8_t> junk(16, 0xEE);
    EXPECT_EQ(Call(effSetChunk, 0, intptr_t(junk.size()), junk.data()), 0);
    EXPECT_EQ(Call(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.8f);
}

TEST_F(VSTAdapterTest, ASampleRateOfOneHundredOrLessDoesNotReachTheInstance)
{
    Open();
    Call(effSetSampleRate, 0, 0, nullptr, 50.0f);
    EXPECT_EQ(adapter->getSampleRate(), 50.0f);
    EXPECT_EQ(plugin->GetSampleRate(), 44100.0);
    Call(effSetProgram, 0, 3);
    EXPECT_EQ(Call(effGetProgram), 0);
}

TEST_F(VSTAdapterTest, EntryRefusesVersionZeroHostsAndFailedCreations)
{
    host.version = 0;
    EXPECT_EQ(VSTPluginMain(&FakeHost::Callback), nullptr);
    host.version = 2400;
    vst3_test::g_FailCreation = true;
    EXPECT_EQ(YVST2DispatchCreateInstance("Sirelo", "", 1, &FakeHost::Callback), nullptr);
    vst3_test::g_FailCreation = false;
    AEffect* made = VSTPluginMain(&FakeHost::Callback);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->uniqueID, FourCC('S', 'r', 'l', 'o'));
    EXPECT_EQ(made->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(made->numInputs, 2) << "a 2.4 host still gets two channels per bus";
    made->dispatcher(made, effClose, 0, 0, nullptr, 0.0f);
}
}  // namespace YAudioPluginVSTAdapterTest
