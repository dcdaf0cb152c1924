#include "MIDIQueueContention.h"
#include "VST3TestInstance.h"

#include "hosts/aax/YAAXDescription.h"
#include "hosts/aax/YAAXEntry.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "plugin/YParameterTouchEvent.h"
#include "support/AllocationCounter.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vst3_test
{
extern bool g_FailCreation;
}

namespace YAudioPluginAAXAdapterTest
{
using namespace Aax;

constexpr TypeID kBkfd = FourCC('B', 'k', 'f', 'd');

class FakeTransport final : public ITransport
{
public:
    double tempo = 120.0;
    int32_t numerator = 4, denominator = 4;
    bool playing = false;
    int64_t ticks = 0;
    bool looping = false;
    int64_t loopStart = 0, loopEnd = 0;
    Result sampleResult = kSuccess;
    int64_t sample = 0;
    Result GetCurrentTempo(double* bpm) override { *bpm = tempo; return kSuccess; }
    Result GetCurrentMeter(int32_t* n, int32_t* d) override { *n = numerator; *d = denominator; return kSuccess; }
    Result IsTransportPlaying(bool* p) override { *p = playing; return kSuccess; }
    Result GetCurrentTickPosition(int64_t* t) override { *t = ticks; return kSuccess; }
    Result GetCurrentLoopPosition(bool* l, int64_t* s, int64_t* e) override
    {
        *l = looping;
        *s = loopStart;
        *e = loopEnd;
        return kSuccess;
    }
    Result GetCurrentNativeSampleLocation(int64_t* s) override
    {
        *s = sample;
        return sampleResult;
    }
};

class FakeController final : public IController
{
public:
    FakeTransport transport;
    int32_t inputStem = kStemFormatStereo, outputStem = kStemFormatStereo;
    int32_t latency = -1;
    Result GetSampleRate(float* rate) override { *rate = 48000.0f; return kSuccess; }
    Result GetInputStemFormat(int32_t* f) override { *f = inputStem; return kSuccess; }
    Result GetOutputStemFormat(int32_t* f) override { *f = outputStem; return kSuccess; }
    Result SetSignalLatency(int32_t samples) override { latency = samples; return kSuccess; }
    ITransport* GetTransport() override { return &transport; }
    Result PostPacket(int32_t, const void*, int32_t) override { return kSuccess; }
};

// The host's automation: a set request comes straight back as the host's update.
class EchoingAutomation final : public IAutomationDelegate
{
public:
    IEffectParameters* effect = nullptr;
    std::vector<std::string> touches;
    Result TouchParameter(const char* id) override { touches.push_back(std::string("touch ") + id); return kSuccess; }
    Result ReleaseParameter(const char* id) override { touches.push_back(std::string("release ") + id); return kSuccess; }
    Result PostSetValueRequest(const char* id, double value) override
    {
        return effect->UpdateParameterNormalizedValue(id, value, UpdateSource::kAutomation);
    }
};

// A MIDI node: the packets of the block for an input, and room for what an output receives.
class FakeNode final : public IMidiNode
{
public:
    FakeNode() { posted.reserve(64); }
    std::vector<MidiPacket> packets;
    MidiStream stream{};
    std::vector<MidiPacket> posted;
    MidiStream* GetNodeBuffer() override
    {
        stream.mBufferSize = uint32_t(packets.size());
        stream.mBuffer = packets.data();
        return &stream;
    }
    Result PostMIDIPacket(MidiPacket* packet) override
    {
        if (posted.size() < posted.capacity()) posted.push_back(*packet);
        return kSuccess;
    }
};

class FakeContainer final : public IViewContainer
{
public:
    uint32_t modifiers = 0x40;
    std::vector<std::string> calls;
    Result GetModifiers(uint32_t* m) override { *m = modifiers; return kSuccess; }
    Result SetViewSize(float vertical, float horizontal) override
    {
        calls.push_back("size " + std::to_string(int(horizontal)) + "x" + std::to_string(int(vertical)));
        return kSuccess;
    }
    Result HandleParameterMouseDown(const char* id, uint32_t m) override
    {
        calls.push_back(std::string("down ") + id + " " + std::to_string(m));
        return kSuccess;
    }
    Result HandleParameterMouseUp(const char* id, uint32_t m) override
    {
        calls.push_back(std::string("up ") + id + " " + std::to_string(m));
        return kSuccess;
    }
};

class RecordingInstance final : public vst3_test::TestInstance
{
public:
    explicit RecordingInstance(const YAudioPluginDescriptor& d) : TestInstance(d) { scheduled.reserve(64); }
    std::vector<std::pair<int32_t, std::array<uint8_t, 4>>> scheduled;
    void ScheduleMIDIFromHost(int32_t offset, const uint8_t* m) override
    {
        if (scheduled.size() < scheduled.capacity()) scheduled.push_back({offset, {m[0], m[1], m[2], m[3]}});
        TestInstance::ScheduleMIDIFromHost(offset, m);
    }
};

class AAXAdapterTest : public ::testing::Test
{
protected:
    void Open(bool midi = false)
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        auto instance = std::make_unique<RecordingInstance>(d);
        if (midi) instance->SetConfigurationByte(0, uint8_t(instance->GetConfigurationByte(0) | 0x06));
        plugin = instance.get();
        adapter = new YAudioPluginAAXAdapter(std::move(instance));
        automation.effect = adapter;
        ASSERT_EQ(adapter->Initialize(&controller, &automation), kSuccess);
        adapter->ResetFieldData(YAudioPluginAAXAdapter::kFieldPrivateData, &privateData, sizeof(privateData));
    }
    void TearDown() override
    {
        if (adapter) adapter->Release();
    }
    // One block through the process procedure.
    void Block(int32_t frames = 64, FakeNode* in = nullptr, FakeNode* out = nullptr)
    {
        float* inputs[2] = {input[0].data(), input[1].data()};
        float* outputs[2] = {output[0].data(), output[1].data()};
        length = frames;
        ProcessContext context{};
        context.fields[0] = inputs;
        context.fields[2] = outputs;
        context.fields[3] = &length;
        context.fields[5] = in;
        context.fields[6] = out;
        context.fields[7] = &privateData;
        ProcessContext* contexts[1] = {&context};
        YAAXProcessCallback(contexts, contexts + 1);
    }
    double Value(const char* id)
    {
        double v = -1.0;
        adapter->GetParameterNormalizedValue(id, &v);
        return v;
    }

    FakeController controller;
    EchoingAutomation automation;
    YAudioPluginAAXAdapter* adapter = nullptr;
    RecordingInstance* plugin = nullptr;
    uint64_t privateData = 0;
    int32_t length = 0;
    std::vector<float> input[2] = {std::vector<float>(256, 0.25f), std::vector<float>(256, 0.25f)};
    std::vector<float> output[2] = {std::vector<float>(256), std::vector<float>(256)};
};

std::vector<uint32_t> NativeNumbers(const YAAXEffectDescriptor& effect)
{
    std::vector<uint32_t> numbers;
    for (int32_t i = 0; i < effect.GetComponentCount(); ++i)
    {
        const IComponentDescription* c = effect.GetComponent(i);
        for (int32_t k = 0; k < c->GetPropertyCount(); ++k)
            if (c->GetProperty(k)->id == kPropertyPlugInIDNative) numbers.push_back(uint32_t(c->GetProperty(k)->value) - kBkfd);
    }
    return numbers;
}

TEST(AAXDescription, ConfigurationsFollowTheInstancesChannelRange)
{
    struct Case
    {
        int32_t lowest, highest;
        std::vector<uint32_t> numbers;
    } cases[] = {
        {1, 8, {0, 1, 2, 5, 9, 14, 20, 27, 35}},
        {3, 8, {5, 9, 14, 20, 27, 35}},
        {1, 1, {0}},
        {2, 2, {1, 2}},
        {1, 16, {0, 1, 2, 5, 9, 14, 20, 27, 35, 36, 37, 38}},
        {9, 9, {37}},
    };
    for (const Case& c : cases)
    {
        YAAXCollection collection;
        YAAXEffectDescriptor* effect = collection.NewDescriptor();
        const YAAXPluginInformation info{2, 1, c.lowest, c.highest, false, false};
        YAAXDescribeConfigurations(effect, info);
        EXPECT_EQ(NativeNumbers(*effect), c.numbers) << c.lowest << ".." << c.highest;
    }
    // The ambisonic stems, and ids apart from the plain ones.
    EXPECT_EQ(YAAXStemFormat(4, true), 0x000E0004);
    EXPECT_EQ(YAAXStemFormat(9, true), 0x00120009);
    EXPECT_EQ(YAAXStemFormat(16, true), 0x00130010);
    EXPECT_EQ(YAAXStemFormat(4, false), kStemFormatQuad);
    EXPECT_EQ(YAAXStemFormat(0, false), kStemFormatNone);
    EXPECT_EQ(YAAXStemFormat(9, false), kStemFormatNone);
}

TEST(AAXDescription, FieldsFollowTheBusesAndMIDIFlags)
{
    YAAXCollection collection;
    YAAXEffectDescriptor* effect = collection.NewDescriptor();
    YAAXDescribeConfiguration(effect, YAAXPluginInformation{1, 1, 1, 8, false, false}, 2, 2, 2, false);
    YAAXDescribeConfiguration(effect, YAAXPluginInformation{2, 3, 1, 8, true, true}, 2, 2, 2, false);
    auto kinds = [](const IComponentDescription* c) {
        std::vector<std::pair<int32_t, FieldKind>> fields;
        for (int32_t i = 0; i < c->GetFieldCount(); ++i) fields.emplace_back(c->GetField(i)->index, c->GetField(i)->kind);
        return fields;
    };
    using F = FieldKind;
    EXPECT_EQ(kinds(effect->GetComponent(0)),
              (std::vector<std::pair<int32_t, FieldKind>>{
                  {0, F::kAudioInput}, {2, F::kAudioOutput}, {3, F::kAudioBufferLength}, {4, F::kDataInPort}, {7, F::kPrivateData}}));
    EXPECT_EQ(effect->GetComponent(0)->GetAuxOutputStemCount(), 0);
    const IComponentDescription* full = effect->GetComponent(1);
    EXPECT_EQ(kinds(full), (std::vector<std::pair<int32_t, FieldKind>>{{0, F::kAudioInput},
                                                                       {1, F::kSideChainInput},
                                                                       {2, F::kAudioOutput},
                                                                       {3, F::kAudioBufferLength},
                                                                       {4, F::kDataInPort},
                                                                       {5, F::kMidiNodeLocalInput},
                                                                       {6, F::kMidiNodeLocalOutput},
                                                                       {7, F::kPrivateData}}));
    EXPECT_STREQ(full->GetField(5)->name, "Sirelo");
    EXPECT_STREQ(full->GetField(6)->name, "Sirelo Out");
    EXPECT_EQ(full->GetField(5)->channelMask, 0xFFFFu);
    ASSERT_EQ(full->GetAuxOutputStemCount(), 2);
    EXPECT_STREQ(full->GetAuxOutputStem(0)->name, "Output 2");
    EXPECT_STREQ(full->GetAuxOutputStem(1)->name, "Output 3");
    EXPECT_EQ(full->GetAuxOutputStem(1)->format, kStemFormatStereo);
    std::vector<int32_t> order;
    for (int32_t k = 0; k < full->GetPropertyCount(); ++k) order.push_back(full->GetProperty(k)->id);
    EXPECT_EQ(order, (std::vector<int32_t>{11, 12, 60, 51, 52, 13, 14, 304, 308}));
}

TEST_F(AAXAdapterTest, OnlyDecimalIdsAddressParameters)
{
    Open();
    adapter->SetParameterNormalizedValue("0", 0.5);
    struct
    {
        const char* id;
        int32_t index;
    } cases[] = {{"0", 0}, {"2", 2}, {"3", -1}, {"17", -1}, {"0x", -1}, {"1x", -1}, {"x", -1},
                 {"", -1}, {"-1", -1}, {"+1", -1}, {"9999999999", -1}, {"MasterBypassID", -1}, {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(adapter->ParameterIndex(c.id), c.index) << (c.id ? c.id : "null");
    // Text that merely begins with a digit once reached that row.
    EXPECT_EQ(adapter->SetParameterNormalizedValue("0x", 0.9), kSuccess);
    EXPECT_EQ(adapter->UpdateParameterNormalizedValue("0abc", 0.9, UpdateSource::kAutomation), kErrorNullObject);
    EXPECT_DOUBLE_EQ(Value("0"), 0.5);
    EXPECT_EQ(Value("17"), 0.0);
    Text name;
    adapter->GetParameterName("17", &name);
    EXPECT_STREQ(name.chars, "");
    adapter->GetParameterName("0", &name);
    EXPECT_STREQ(name.chars, "Gain");
}

TEST_F(AAXAdapterTest, RelativeChangesAreClamped)
{
    Open();
    adapter->SetParameterNormalizedValue("0", 0.8);
    adapter->SetParameterNormalizedRelative("0", 0.5);
    EXPECT_DOUBLE_EQ(Value("0"), 1.0);
    adapter->SetParameterNormalizedRelative("0", -2.0);
    EXPECT_DOUBLE_EQ(Value("0"), 0.0);
    EXPECT_EQ(adapter->SetParameterNormalizedRelative(YAudioPluginAAXAdapter::kBypassId, 1.0), kSuccess);
    EXPECT_FALSE(plugin->IsBypassed());
}

TEST_F(AAXAdapterTest, TheInstancesOwnBypassEchoStaysOut)
{
    Open();
    adapter->SendBypassAutomation(true);
    double value = 0.0;
    adapter->GetParameterNormalizedValue(YAudioPluginAAXAdapter::kBypassId, &value);
    EXPECT_EQ(value, 1.0) << "the host's bypass parameter follows";
    EXPECT_FALSE(plugin->IsBypassedForHost()) << "the echo does not reach the instance";
    EXPECT_EQ(plugin->HostAutomationMute().load(), 0);
    adapter->UpdateParameterNormalizedValue(YAudioPluginAAXAdapter::kBypassId, 1.0, UpdateSource::kAutomation);
    EXPECT_TRUE(plugin->IsBypassedForHost()) << "the host's own change does";
    adapter->BeginEdit(1);
    adapter->EndEdit(1);
    EXPECT_EQ(automation.touches, (std::vector<std::string>{"touch 1", "release 1"}));
}

TEST_F(AAXAdapterTest, NamesValueTextsAndInitialisation)
{
    Open();
    EXPECT_EQ(plugin->GetSampleRate(), 48000.0);
    EXPECT_EQ(controller.latency, 0);
    EXPECT_EQ(adapter->GetInputChannels(), 2);
    int32_t count = 0;
    adapter->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 4) << "the bypass and three host rows";
    Text text;
    struct
    {
        const char* id;
        double value;
        int32_t n;
        const char* expected;
    } cases[] = {{"MasterBypassID", 0.3, 8, "Bypassed"}, {"MasterBypassID", 0.3, 7, "Byp"}, {"MasterBypassID", 0.0, 8, "Off"},
                 {"1", 0.25, 32, "Two"},                 {"1", 0.25, 2, "Tw"},           {"5", 0.25, 32, ""}};
    for (const auto& c : cases)
    {
        adapter->GetParameterStringFromValue(c.id, c.value, &text, c.n);
        EXPECT_STREQ(text.chars, c.expected) << c.id << " " << c.value << " in " << c.n;
    }
    double fallback = -1.0;
    adapter->GetParameterDefaultNormalizedValue("0", &fallback);
    EXPECT_DOUBLE_EQ(fallback, 0.5);
}

TEST_F(AAXAdapterTest, ChunksKeepOneSnapshotAndNeverOutgrowTheReportedSize)
{
    Open();
    int32_t chunks = 0;
    adapter->GetNumberOfChunks(&chunks);
    EXPECT_EQ(chunks, 2);
    TypeID id = 1;
    EXPECT_EQ(adapter->GetChunkIDFromIndex(2, &id), kErrorInvalidChunkIndex);
    EXPECT_EQ(id, 0u);

    const TypeID talv = YAudioPluginAAXAdapter::kStateChunkID;
    uint32_t size = 0;
    ASSERT_EQ(adapter->GetChunkSize(talv, &size), kSuccess);
    // A change between the size and the chunk does not reach this snapshot.
    adapter->SetParameterNormalizedValue("1", 0.75);
    std::vector<uint8_t> record(kChunkHeaderSize + size + 16, 0xAB);
    auto* chunk = reinterpret_cast<PlugInChunk*>(record.data());
    ASSERT_EQ(adapter->GetChunk(talv, chunk), kSuccess);
    EXPECT_EQ(chunk->fSize, int32_t(size));
    const std::vector<uint8_t> first(record.begin() + kChunkHeaderSize, record.begin() + ptrdiff_t(kChunkHeaderSize + size));

    // A fresh snapshot has grown past what the host made room for: refused, nothing written.
    std::vector<uint8_t> guard(kChunkHeaderSize + size, 0xCD);
    auto* second = reinterpret_cast<PlugInChunk*>(guard.data());
    second->fSize = 0;
    EXPECT_EQ(adapter->GetChunk(talv, second), kErrorIncorrectChunkSize);
    for (size_t i = kChunkHeaderSize; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0xCD);

    // Back to the first state: the round trip is byte-identical.
    ASSERT_EQ(adapter->SetChunk(talv, chunk), kSuccess);
    uint32_t againSize = 0;
    adapter->GetChunkSize(talv, &againSize);
    std::vector<uint8_t> again(kChunkHeaderSize + againSize);
    adapter->GetChunk(talv, reinterpret_cast<PlugInChunk*>(again.data()));
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + kChunkHeaderSize, again.end()), first);

    std::vector<uint8_t> junk(kChunkHeaderSize + 8, 0x11);
    reinterpret_cast<PlugInChunk*>(junk.data())->fSize = 8;
    EXPECT_EQ(adapter->SetChunk(talv, reinterpret_cast<PlugInChunk*>(junk.data())), kErrorIncorrectChunkSize);
}

TEST_F(AAXAdapterTest, TransportComesFromTheHostsTicksAndMeter)
{
    Open();
    struct
    {
        int64_t ticks;
        int32_t numerator, denominator;
        double musical, bar;
        int32_t expectedNumerator;
    } cases[] = {
        {1440000, 4, 4, 1.5, 0.0, 4},  {4320000, 6, 8, 4.5, 3.0, 6}, {1440000, 3, 4, 1.5, 0.0, 3},
        {4800000, 3, 4, 5.0, 3.0, 3},  {4800000, 0, 4, 5.0, 4.0, 4}, {5760000, 7, 8, 6.0, 3.5, 7},
    };
    FakeTransport& t = controller.transport;
    for (const auto& c : cases)
    {
        t.ticks = c.ticks;
        t.numerator = c.numerator;
        t.denominator = c.denominator;
        adapter->GetPlaybackInfo();
        const YTransportInfo& info = adapter->GetTransport();
        EXPECT_DOUBLE_EQ(info.m_MusicalPosition, c.musical) << c.ticks;
        EXPECT_DOUBLE_EQ(info.m_BarStart, c.bar) << c.ticks << " " << c.numerator << "/" << c.denominator;
        EXPECT_EQ(info.m_Numerator, c.expectedNumerator);
    }
    t.looping = true;
    t.loopStart = 960000;
    t.loopEnd = 3840000;
    t.playing = true;
    t.sampleResult = -1;
    adapter->GetPlaybackInfo();
    const YTransportInfo& info = adapter->GetTransport();
    EXPECT_EQ(info.m_CycleStart, 1.0);
    EXPECT_EQ(info.m_CycleEnd, 4.0);
    EXPECT_EQ(info.m_SamplePosition, -1) << "a failed sample location leaves none";
    EXPECT_EQ(info.m_State & YTransportInfo::kPlaying, YTransportInfo::kPlaying);
}

TEST_F(AAXAdapterTest, MIDIComesInAtItsTimeStampsAndGoesOutInOrder)
{
    Open(true);
    FakeNode in, out;
    in.packets = {MidiPacket{12, 3, {0x90, 60, 100, 0}, 0}, MidiPacket{40, 3, {0x80, 60, 0, 0}, 1}};
    const uint8_t a[4] = {0xB0, 7, 100, 0}, b[4] = {0xB0, 7, 50, 0};
    adapter->GenerateMIDIEvent(5, a);
    adapter->GenerateMIDIEvent(2, b);
    Block(64, &in, &out);
    ASSERT_EQ(plugin->scheduled.size(), 2u);
    EXPECT_EQ(plugin->scheduled[0].first, 12);
    EXPECT_EQ(plugin->scheduled[1].first, 40);
    EXPECT_EQ(plugin->scheduled[1].second, (std::array<uint8_t, 4>{0x80, 60, 0, 0}));
    ASSERT_EQ(out.posted.size(), 2u);
    EXPECT_EQ(out.posted[0].mTimestamp, 5u);
    EXPECT_EQ(out.posted[0].mData[2], 100);
    EXPECT_EQ(out.posted[1].mTimestamp, 2u);
    EXPECT_EQ(out.posted[1].mLength, 4u);
    in.packets.clear();
    Block(64, &in, &out);
    EXPECT_EQ(out.posted.size(), 2u) << "the queue is empty after its block";

    for (int32_t i = 0; i < YAudioPluginAAXAdapter::kMIDIQueueRoom + 3; ++i) adapter->GenerateMIDIEvent(i, a);
    EXPECT_EQ(adapter->GetDroppedMIDIEvents(), 3);
    TestDebugLog log;
    EXPECT_EQ(adapter->ReportRefusedEntries(), 3);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"MIDI events to the AAX host: 3 entries refused, no room left"});
    EXPECT_EQ(adapter->ReportRefusedEntries(), 0);
}

TEST_F(AAXAdapterTest, TheProcessCallbackAllocatesNothingWithMIDIInAndOut)
{
    Open(true);
    FakeNode in, out;
    in.packets = {MidiPacket{3, 3, {0x90, 64, 90, 0}, 0}};
    const uint8_t note[4] = {0x80, 64, 0, 0};
    adapter->GenerateMIDIEvent(1, note);
    Block(64, &in, &out);
    out.posted.clear();
    AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
    {
        adapter->GenerateMIDIEvent(1, note);
        Block(64, &in, &out);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(out.posted.size(), 4u);
    EXPECT_FLOAT_EQ(output[0][63], 0.125f) << "the block ran at the gain of one half";
}

// Another thread adding MIDI never makes the audio thread wait for the queue's lock: the block
// only tries it, and every event reaches the host or is counted as refused.
TEST_F(AAXAdapterTest, OutgoingMIDIFromAnotherThreadNeverMakesTheBlockWait)
{
    TestWatchdog watchdog;
    Open(true);
    FakeNode in, out;
    Block(64, &in, &out);  // the first block settles what set-up leaves for it
    out.posted.clear();
    out.posted.reserve(midi_queue_contention::kHostRoom);
    const midi_queue_contention::Result r =
        midi_queue_contention::Run(*adapter, [&] { Block(64, &in, &out); }, 500, 4);
    EXPECT_EQ(r.waits, 0);
    EXPECT_EQ(r.allocations, 0);
    EXPECT_EQ(int64_t(out.posted.size()) + adapter->GetDroppedMIDIEvents(), r.generated);
    EXPECT_GT(out.posted.size(), 0u);
}

TEST_F(AAXAdapterTest, TouchesAndResizesReachTheViewContainerOnlyWithAViewAndAnEditor)
{
    Open();
    FakeContainer container;
    YParameterTouchEvent event;
    adapter->TouchAutomation(1, event);
    EXPECT_EQ(adapter->GetOpenGestureCount(), 0) << "without a view nothing happens at all";
    adapter->SetViewContainer(&container);
    adapter->TouchAutomation(1, event);
    EXPECT_TRUE(container.calls.empty()) << "nor without an editor";
    plugin->editor = true;
    struct
    {
        int32_t kind;
        const char* call;
    } cases[] = {{0, "down 1 64"}, {1, "down 1 80"}, {2, "down 1 80"}, {3, "up 1 64"}, {4, "up 1 80"}, {5, "up 1 80"}};
    for (const auto& c : cases)
    {
        container.calls.clear();
        event.m_Kind = c.kind;
        adapter->TouchAutomation(1, event);
        ASSERT_EQ(container.calls.size(), 1u) << c.kind;
        EXPECT_EQ(container.calls[0], c.call);
    }
    container.calls.clear();
    event.m_Kind = 0;
    adapter->TouchAutomation(3, event);
    EXPECT_TRUE(container.calls.empty()) << "a row past the host's count";
    EXPECT_EQ(adapter->ChangeEditorSize(900, 600), 0);
    ASSERT_TRUE(adapter->TryTakeEditorSizeGuard());
    EXPECT_EQ(adapter->ChangeEditorSize(700, 400), 0);
    adapter->ReleaseEditorSizeGuard();
    EXPECT_EQ(container.calls, (std::vector<std::string>{"size 900x600"}));
    adapter->EndAllTouches();
    adapter->SetViewContainer(nullptr);
}

TEST(AAXInputs, TheSideChainGroupTakesOnlyChannelsInsideTheHostsArray)
{
    float a = 0, b = 0, s = 0;
    float* host[3] = {&a, &b, &s};
    struct Case
    {
        const char* what;
        int32_t channels;
        const int32_t* sideChain;
        std::array<float*, 4> expected;
    };
    const int32_t two = 2, seven = 7, minus = -1, one = 1;
    const Case cases[] = {
        {"no side chain", 2, nullptr, {&a, &b, nullptr, nullptr}},
        {"side chain after a stereo input", 2, &two, {&a, &b, &s, nullptr}},
        {"index past the array", 2, &seven, {&a, &b, nullptr, nullptr}},
        {"negative index", 2, &minus, {&a, &b, nullptr, nullptr}},
        {"index inside the main channels", 2, &one, {&a, &b, &b, &s}},
    };
    for (const Case& c : cases)
    {
        std::array<float*, 4> arranged{};
        YAudioPluginAAXAdapter::ArrangeInputs(host, c.channels, c.sideChain, 2, 2, arranged.data());
        EXPECT_EQ(arranged, c.expected) << c.what;
    }
    std::array<float*, 4> arranged{};
    YAudioPluginAAXAdapter::ArrangeInputs(nullptr, 2, &two, 2, 2, arranged.data());
    EXPECT_EQ(arranged, (std::array<float*, 4>{}));
}

TEST_F(AAXAdapterTest, HostNotificationsReachTheInstanceOnlyWhenTheyChangeSomething)
{
    Open();
    const char name[] = "Lead vocal";
    adapter->NotificationReceived(kNotificationTrackNameChanged, name, sizeof(name) - 1);
    adapter->NotificationReceived(kNotificationTrackNameChanged, name, sizeof(name) - 1);
    EXPECT_EQ(plugin->trackInfoChanges, 1);
    EXPECT_TRUE(adapter->GetTrackName() == YString("Lead vocal"));
    adapter->NotificationReceived(kNotificationSessionPathChanged, "/s", 2);
    EXPECT_EQ(plugin->trackInfoChanges, 2);
    adapter->NotificationReceived(kNotificationEnteringOfflineMode, nullptr, 0);
    EXPECT_TRUE(plugin->IsOffline());
    adapter->NotificationReceived(kNotificationExitingOfflineMode, nullptr, 0);
    EXPECT_FALSE(plugin->IsOffline());
}

TEST(AAXEntry, CreationFailsCleanlyAndTheLibraryKnowsWhenItMayUnload)
{
    vst3_test::g_FailCreation = true;
    EXPECT_EQ(YAAXDispatchCreateInstance("Sirelo", ""), nullptr);
    vst3_test::g_FailCreation = false;
    EXPECT_EQ(ACFCanUnloadNow(nullptr), kACFOk);
    YAudioPluginAAXAdapter* adapter = YAAXDispatchCreateInstance("Sirelo", "");
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(ACFCanUnloadNow(nullptr), kACFFalse);
    adapter->Release();
    EXPECT_EQ(ACFCanUnloadNow(nullptr), kACFOk);
    EXPECT_EQ(ACFRegisterPlugin(nullptr, nullptr), kACFPointer);
    const IComponentDescription* none = nullptr;
    EXPECT_NE(ACFRegisterComponent(nullptr, 0, &none), kACFOk) << "nothing registered yet";
}
}  // namespace YAudioPluginAAXAdapterTest
