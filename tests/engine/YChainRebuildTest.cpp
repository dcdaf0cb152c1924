// The processing plan and the audio road of the modular engine: direct through, direct output
// routes, sends with latency compensation, parallel paths, same-column readers, unwritten buses,
// the latency stage's rings, mute, bypass, a mono host, feedback buses and a throwing module.
#include "EngineTestSupport.h"

#include "core/YException.h"
#include "core/YLockWait.h"
#include "engine/YPassThroughModule.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace chain_rebuild_test
{
using namespace engine_test;
using Cell = YAudioPluginModular::Cell;

namespace
{
// Copies every channel of input bus 0 to output bus 0, scaled; optionally delayed by a fixed
// number of samples that it reports as its latency.
class TestModule : public YAudioPlugin
{
public:
    TestModule(const YAudioPluginDescriptor& d, float gain, int32_t delay) : YAudioPlugin(d), m_Gain(gain), m_Delay(delay) {}
    int32_t GetLatency() override { return m_Delay; }
    void Setup() override
    {
        ++m_Setups;
        YAudioPlugin::Setup();
    }
    int Setups() const { return m_Setups; }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        ++Blocks();
        if (Throws()) throw std::runtime_error("module fault");
        const int32_t channels = GetChannelCountInUse();
        if (m_Lines.size() < size_t(channels)) m_Lines.resize(size_t(channels));
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* in = inputs ? inputs[c] : nullptr;
            float* out = outputs[c];
            if (!out) continue;
            auto& line = m_Lines[size_t(c)];
            if (int32_t(line.size()) != m_Delay) line.assign(size_t(m_Delay), 0.0f);
            for (int32_t i = 0; i < count; ++i)
            {
                float x = in ? in[i] * m_Gain : 0.0f;
                if (m_Delay > 0)
                {
                    const float y = line[size_t(m_Position[c % 8] % m_Delay)];
                    line[size_t(m_Position[c % 8] % m_Delay)] = x;
                    ++m_Position[c % 8];
                    x = y;
                }
                out[i] = x;
            }
        }
    }
    static int& Blocks()
    {
        static int blocks = 0;
        return blocks;
    }
    static bool& Throws()
    {
        static bool throws = false;
        return throws;
    }

private:
    float m_Gain;
    int32_t m_Delay;
    std::vector<std::vector<float>> m_Lines;
    int64_t m_Position[8] = {};
    int m_Setups = 0;
};

int Setups(YAudioPluginModular::Processor& slot) { return dynamic_cast<TestModule&>(*slot.GetPlugin()).Setups(); }

class ThrowingModule : public TestModule
{
public:
    explicit ThrowingModule(const YAudioPluginDescriptor& d) : TestModule(d, 1.0f, 0) {}
    void ProcessBasicPlugin(float**, float**, int32_t) override { throw std::runtime_error("fault"); }
};

// The registry's stand-in, counting the blocks its instance processes.
class CountingStandIn : public YPassThroughModule
{
public:
    explicit CountingStandIn(const YAudioPluginDescriptor& d) : YPassThroughModule(d, "Stand-in", kNoParameters) {}
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        ++Blocks();
        YPassThroughModule::ProcessBasicPlugin(inputs, outputs, count);
    }
    static int& Blocks()
    {
        static int blocks = 0;
        return blocks;
    }

private:
    static constexpr const char* kNoParameters[] = {nullptr};
};

class ChainEngine : public ProbeEngine
{
public:
    explicit ChainEngine(const YAudioPluginDescriptor& d) : ProbeEngine(d)
    {
        Registry().AddType(YString("StandIn"), YString(), YString(), YString("Test"), &MakeStandIn, 1, 1, false);
        Registry().AddType(YString("StandInMix"), YString(), YString(), YString("Test"), &MakeStandIn, 2, 1, false);
        Add("Unity", [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<TestModule>(x, 1.0f, 0); });
        Add("Double", [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<TestModule>(x, 2.0f, 0); });
        Add("Delay64", [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<TestModule>(x, 1.0f, 64); });
        Add("Delay100", [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<TestModule>(x, 1.0f, 100); });
        Add("Thrower", [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<ThrowingModule>(x); });
    }
    using YAudioPluginModular::RebuildChain;
    using YAudioPluginModular::RebuildMode;

private:
    static std::unique_ptr<YAudioPlugin> MakeStandIn(const YAudioPluginDescriptor& d) { return std::make_unique<CountingStandIn>(d); }
    void Add(const char* name, YModuleTypeFactory factory)
    {
        Registry().AddType(YString::FromCString(name), YString(), YString(), YString("Test"), factory, 1, 1, false);
    }
};

// A stereo block of n samples per bus with distinct, non-silent content per bus and channel.
struct Buffers
{
    Buffers(int32_t buses, int32_t stride, int32_t n) : count(n)
    {
        in.assign(size_t(buses * stride), std::vector<float>(size_t(n)));
        out.assign(size_t(buses * stride), std::vector<float>(size_t(n), 7.0f));
        for (size_t k = 0; k < in.size(); ++k)
        {
            for (int32_t i = 0; i < n; ++i) in[k][size_t(i)] = float(0.25 * std::sin(0.05 * double(i + start) * double(k + 1)) + 0.01 * double(k + 1));
            inPointers.push_back(in[k].data());
            outPointers.push_back(out[k].data());
        }
    }
    // Writes the input signal for the block starting at sample `first`.
    void Refill(int64_t first)
    {
        start = first;
        for (size_t k = 0; k < in.size(); ++k)
            for (int32_t i = 0; i < count; ++i) in[k][size_t(i)] = Signal(k, first + i);
    }
    static float Signal(size_t k, int64_t i) { return float(0.25 * std::sin(0.05 * double(i) * double(k + 1)) + 0.01 * double(k + 1)); }
    int32_t count;
    int64_t start = 0;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
};

class Chain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestModule::Throws() = false;
        engine.Initialize();
        engine.SetSampleRate(48000.0);
        engine.SetChannelCount(2);
        engine.Setup();
    }
    YAudioPluginModular::Processor& Make(Cell cell, const char* type) { return engine.CreateProcessor(cell, engine.Type(type)); }

    // Runs `blocks` blocks of n samples and returns output bus 0 channel c, with input channel c
    // of bus 0 as it was fed.
    std::vector<std::vector<float>> Run(int32_t blocks, int32_t n)
    {
        Buffers b(std::max(engine.GetInputBusCount(), engine.GetOutputBusCount()), engine.GetChannelStride(), n);
        std::vector<std::vector<float>> result(2);
        for (int32_t k = 0; k < blocks; ++k)
        {
            b.Refill(int64_t(k) * n);
            engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), n, nullptr);
            for (int32_t c = 0; c < 2; ++c) result[size_t(c)].insert(result[size_t(c)].end(), b.out[size_t(c)].begin(), b.out[size_t(c)].end());
        }
        return result;
    }

    // The input of bus 0, channel c at sample i.
    static float In(int32_t channel, int64_t i) { return Buffers::Signal(size_t(channel), i); }

    ChainEngine engine{Descriptor()};
};

void ExpectDelayed(const std::vector<float>& out, int32_t channel, int32_t delay, float gain, int64_t from = 0)
{
    for (int64_t i = from; i < int64_t(out.size()); ++i)
    {
        const float expected = i < delay ? 0.0f : gain * Buffers::Signal(size_t(channel), i - delay);
        ASSERT_NEAR(out[size_t(i)], expected, 1e-6f) << "sample " << i << " channel " << channel;
    }
}

// Measures the delay between input and output by the best match of the first nonzero sample.
int32_t MeasuredDelay(const std::vector<float>& out, int32_t channel)
{
    for (int32_t d = 0; d < 1000; ++d)
    {
        bool match = true;
        for (int64_t i = d; i < int64_t(out.size()) && match; ++i)
            match = std::fabs(out[size_t(i)] - Buffers::Signal(size_t(channel), i - d)) < 1e-6f;
        if (match) return d;
    }
    return -1;
}
}  // namespace

TEST_F(Chain, AllSlotsOffPassesTheInputThrough)
{
    auto& a = Make({0, 0}, "Double");
    auto& b = Make({0, 1}, "Delay64");
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetChainEntryCount(), 2);
    a.GetEnabled().SetNormalized(0.0);
    b.GetEnabled().SetNormalized(0.0);
    EXPECT_EQ(engine.GetChainEntryCount(), 0);
    for (int32_t bus = 0; bus < engine.GetBusCount(); ++bus) EXPECT_TRUE(engine.IsDirectThrough(bus)) << bus;
    EXPECT_EQ(engine.GetLatency(), 0);
    EXPECT_FALSE(engine.GetClearOutputs());
    {
        const auto out = Run(3, 128);
        for (int32_t c = 0; c < 2; ++c) ExpectDelayed(out[size_t(c)], c, 0, 1.0f);
    }
}

TEST_F(Chain, NoSlotsAtAllCopiesTheInput)
{
    engine.RebuildChainLocked();
    {
        const auto out = Run(2, 64);
        for (int32_t c = 0; c < 2; ++c) ExpectDelayed(out[size_t(c)], c, 0, 1.0f);
    }
}

TEST_F(Chain, OneSlotWritesTheOutputsDirectly)
{
    Make({0, 0}, "Double");
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 1);
    EXPECT_EQ(engine.GetSendCount(), 0);
    EXPECT_EQ(engine.GetLatency(), 0);
    EXPECT_FALSE(engine.GetClearOutputs());
    const auto& entry = engine.GetChainEntry(0);
    EXPECT_EQ(entry.OutputRoute[0], 0);
    EXPECT_EQ(entry.OutputRoute[1], 1);
    // It reads the plug-in's input directly.
    EXPECT_EQ(entry.InputRoute[0], 0);
    EXPECT_EQ(entry.InputRoute[1], 1);
    {
        const auto out = Run(3, 128);
        for (int32_t c = 0; c < 2; ++c) ExpectDelayed(out[size_t(c)], c, 0, 2.0f);
    }
}

TEST_F(Chain, ALatentSlotReportsAndDelaysByItsLatency)
{
    Make({0, 0}, "Delay64");
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetLatency(), 64);
    EXPECT_TRUE(engine.GetClearOutputs());
    ASSERT_EQ(engine.GetSendCount(), 1);
    EXPECT_EQ(engine.GetSend(0).bus, 0);
    EXPECT_EQ(engine.GetChainEntry(0).OutputRoute[0], -1);
    const auto out = Run(4, 100);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(MeasuredDelay(out[size_t(c)], c), 64);
        ExpectDelayed(out[size_t(c)], c, 64, 1.0f);
    }
}

TEST_F(Chain, SeriesLatenciesAddUp)
{
    Make({0, 0}, "Delay64");
    Make({0, 1}, "Double");
    Make({0, 2}, "Delay100");
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetLatency(), 164);
    ExpectDelayed(Run(5, 128)[1], 1, 164, 2.0f);
}

TEST_F(Chain, ParallelPathsAreAlignedToTheSlowest)
{
    // Bus 0 is processed at latency 0, bus 1 at latency 100; both reach the single output.
    Make({0, 0}, "Double");
    Make({1, 0}, "Delay100");
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetLatency(), 100);
    ASSERT_EQ(engine.GetChainEntryCount(), 2);
    const auto* stage = engine.GetChainEntry(1).latencyStage.get();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetDelay(0), 100);
    EXPECT_EQ(stage->GetDelay(1), 0);
    // Both buses are sent: 2x + 1x of the input, both delayed by 100.
    EXPECT_EQ(engine.GetSendCount(), 2);
    {
        const auto out = Run(4, 128);
        for (int32_t c = 0; c < 2; ++c) ExpectDelayed(out[size_t(c)], c, 100, 3.0f);
    }
}

TEST_F(Chain, UnprocessedBusesAreDelayedWithTheRest)
{
    // Only bus 1 is processed; the unprocessed main input on bus 0 is delayed to match.
    Make({1, 0}, "Delay64");
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetLatency(), 64);
    ExpectDelayed(Run(3, 128)[0], 0, 64, 2.0f);
}

TEST_F(Chain, AReaderInTheWritersColumnSeesTheSignalBeforeIt)
{
    // Column 0 writes bus 0 (x2). Column 1: bus 0 doubles again, and the slot on bus 1 reads
    // bus 0 in the same column: it must see the x2 signal, not the x4.
    Make({0, 0}, "Double");
    Make({0, 1}, "Double");
    auto& reader = Make({1, 1}, "Unity");
    reader.GetRouting().InputIndex[0] = 0;
    engine.SetOutputEnabled(0, false);
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 2);  // the slot on bus 0 of column 1 feeds nothing
    ExpectDelayed(Run(2, 128)[0], 0, 0, 2.0f);

    engine.SetOutputEnabled(0, true);
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetChainEntryCount(), 3);
    // Output: bus 0 (x4) + bus 1 (the x2 read before the column).
    ExpectDelayed(Run(2, 128)[1], 1, 0, 6.0f);
}

TEST_F(Chain, UnwrittenBusesReadThePluginInput)
{
    auto& reader = Make({0, 0}, "Double");
    reader.GetRouting().InputIndex[0] = 2;
    engine.RebuildChainLocked();
    EXPECT_EQ(engine.GetChainEntry(0).InputRoute[0], 0);
    ExpectDelayed(Run(2, 128)[0], 0, 0, 2.0f);
}

TEST(ChainSideChain, BusesThreeToFiveReadTheSideChain)
{
    YAudioPluginDescriptor d = Descriptor();
    ChainEngine engine(d);
    engine.SetBusCounts(2, 1);
    engine.Initialize();
    engine.SetSampleRate(48000.0);
    engine.SetChannelCount(2);
    engine.Setup();
    ASSERT_EQ(engine.GetInputBusCount(), 2);
    ASSERT_EQ(engine.GetInputBusNames().size(), 2u);
    auto& s3 = engine.CreateProcessor({0, 0}, engine.Type("Unity"));
    s3.GetRouting().InputIndex[0] = 4;
    auto& s2 = engine.CreateProcessor({0, 1}, engine.Type("Double"));
    s2.GetRouting().InputIndex[0] = 2;
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 1);  // column 1's slot overwrites column 0's bus 0
    // Bus 2 is a main-input bus: stride 2 → input channel 0 and 1.
    EXPECT_EQ(engine.GetChainEntry(0).InputRoute[0], 0);
    s2.GetRouting().InputIndex[0] = 3;
    engine.RebuildChainLocked();
    // Bus 3 starts with the side-chain: input bus 1.
    EXPECT_EQ(engine.GetChainEntry(0).InputRoute[0], 2);
    EXPECT_EQ(engine.GetChainEntry(0).InputRoute[1], 3);
}

TEST_F(Chain, LatencyStageRingsRoundToPowersOfTwo)
{
    struct Case
    {
        int32_t delay, capacity;
    };
    for (const Case& k : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{64, 64}, Case{1000, 1024}})
    {
        YAudioPluginModular::LatencyStage stage;
        stage.Resize(1, 1);
        std::vector<float> buffer(16, 1.0f);
        stage.SetBus(0, k.delay, -1);
        stage.SetChannelBuffer(0, 0, buffer.data());
        stage.Prepare(1);
        ASSERT_NE(stage.GetLine(0, 0), nullptr);
        EXPECT_EQ(stage.GetLine(0, 0)->capacity, k.capacity) << k.delay;
        EXPECT_EQ(stage.GetLine(0, 0)->delay, k.delay);
    }
}

TEST_F(Chain, LatencyStageSourcesAndDelayChanges)
{
    YAudioPluginModular::LatencyStage stage;
    stage.Resize(2, 1);
    std::vector<float> own(8), loaded(8, 9.0f), in0(8), in1(8);
    for (int i = 0; i < 8; ++i)
    {
        own[size_t(i)] = float(i + 1);
        in1[size_t(i)] = float(-(i + 1));
    }
    float* inputs[4] = {in0.data(), nullptr, in1.data(), nullptr};
    stage.SetBus(0, 2, -1);
    stage.SetBus(1, 3, 1);
    stage.SetChannelBuffer(0, 0, own.data());
    stage.SetChannelBuffer(1, 0, loaded.data());
    YAudioPluginModular::BlockContext context;
    context.inputs = inputs;
    context.count = 8;
    context.channels = 1;
    context.stride = 2;
    stage.Process(context);
    EXPECT_EQ(own, (std::vector<float>{0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(loaded, (std::vector<float>{0, 0, 0, -1, -2, -3, -4, -5}));
    // A new delay restarts the line with silence.
    for (int i = 0; i < 8; ++i) own[size_t(i)] = float(i + 1);
    stage.SetBus(0, 4, -1);
    stage.Process(context);
    EXPECT_EQ(own, (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4}));
    // Every delay 0: nothing changes and nothing is allocated.
    stage.SetBus(0, 0, -1);
    stage.SetBus(1, 0, 1);
    for (int i = 0; i < 8; ++i) own[size_t(i)] = float(i + 1);
    AllocationCounter counter;
    stage.Process(context);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(own[0], 1.0f);
}

TEST_F(Chain, MutedSlotRunsButIsSilent)
{
    auto& slot = Make({0, 0}, "Double");
    slot.GetRouting().Mute = 1;
    engine.RebuildChainLocked();
    const int before = TestModule::Blocks();
    const auto out = Run(2, 64)[0];
    EXPECT_GT(TestModule::Blocks(), before);
    for (float x : out) ASSERT_EQ(x, 0.0f);
}

TEST_F(Chain, BypassedSlotWithDryWetBypassTouchesNothing)
{
    auto& first = Make({0, 0}, "Double");
    auto& second = Make({0, 1}, "Double");
    engine.RebuildChainLocked();
    ExpectDelayed(Run(1, 64)[0], 0, 0, 4.0f);
    (void)first;
    second.GetPlugin()->SetBypass(true);
    second.GetRouting().DWB = 1;
    // The second slot writes the outputs directly; skipped, it leaves them as they were.
    Buffers b(engine.GetInputBusCount(), 2, 64);
    b.Refill(0);
    const int before = TestModule::Blocks();
    engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 64, nullptr);
    EXPECT_EQ(TestModule::Blocks(), before + 1);
    for (float x : b.out[0]) ASSERT_EQ(x, 7.0f);
}

TEST_F(Chain, AThrowingModuleEndsOnlyItsOwnStep)
{
    Make({0, 0}, "Thrower");
    Make({1, 0}, "Double");
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 2);
    const int before = TestModule::Blocks();
    Run(2, 64);
    EXPECT_EQ(TestModule::Blocks(), before + 2);
}

TEST_F(Chain, FeedbackOverwritesThenAdds)
{
    auto& a = Make({0, 0}, "Unity");
    auto& b = Make({1, 0}, "Double");
    a.GetRouting().FeedbackChannel = 3;
    b.GetRouting().FeedbackChannel = 3;
    a.GetRouting().FeedbackGain = 0.5;
    engine.RebuildChainLocked();
    Run(1, 64);
    auto& record = engine.GetFeedbackBuffers()[3];
    EXPECT_EQ(record.sampleCount, 64);
    EXPECT_EQ(record.channelCount, 2);
    // Same block length: the second writer overwrites the first.
    EXPECT_NEAR(record.channels[0][10], 2.0f * Buffers::Signal(0, 10), 1e-6f);

    // A shorter block adds into what the longer one stored.
    YAudioPluginModular::YBusFeedbackBuffer r;
    EXPECT_TRUE(YAudioPluginModular::YBusFeedbackBuffer::Prepare(r, 64, 2));
    EXPECT_FALSE(YAudioPluginModular::YBusFeedbackBuffer::Prepare(r, 32, 2));
    EXPECT_TRUE(YAudioPluginModular::YBusFeedbackBuffer::Prepare(r, 64, 2));
    // A reader resets the record: the next writer overwrites.
    r.sampleCount = 0;
    r.channelCount = 0;
    EXPECT_TRUE(YAudioPluginModular::YBusFeedbackBuffer::Prepare(r, 16, 2));
}

TEST(ChainMono, MonoHostFeedsBothChannelsOfAStereoModule)
{
    ChainEngine engine(Descriptor());
    engine.Initialize();
    engine.SetSampleRate(48000.0);
    engine.SetChannelCount(1);
    engine.Setup();
    auto& slot = engine.CreateProcessor({0, 0}, engine.Type("Double"));
    slot.GetPlugin()->SetMinimumChannelCount(2);
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChannelCountInUse(), 1);
    ASSERT_EQ(slot.GetPlugin()->GetChannelCountInUse(), 2);
    Buffers b(engine.GetInputBusCount(), engine.GetChannelStride(), 64);
    b.Refill(0);
    b.out[1].assign(64, 7.0f);
    engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 64, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_NEAR(b.out[0][size_t(i)], 2.0f * Buffers::Signal(0, i), 1e-6f);
    // The module's right output went to the scratch buffer, not to the host.
    EXPECT_EQ(b.out[1][0], 7.0f);
}

TEST_F(Chain, BlocksAfterTheRebuildAllocateNothing)
{
    Make({0, 0}, "Delay64");
    Make({1, 0}, "Unity");
    engine.RebuildChainLocked();
    Buffers b(engine.GetInputBusCount(), 2, 128);
    b.Refill(0);
    engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 128, nullptr);
    AllocationCounter counter;
    for (int k = 0; k < 4; ++k) engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 128, nullptr);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(Chain, RebuildDuringARebuildDoesNothingAndRefreshWaitsForNoOne)
{
    Make({0, 0}, "Delay64");
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 1);
    // A full rebuild runs the plug-in's set-up, whose own rebuild finds the guard set: the plan
    // stays the outer one's, and it is complete.
    EXPECT_EQ(engine.GetLatency(), 64);
    EXPECT_EQ(engine.GetSendCount(), 1);

    // The latency refresh gives way to a processing lock held elsewhere.
    std::atomic<bool> held{false}, release{false};
    std::thread editor([&] {
        engine.GetProcessingLock()->Lock(true, YPluginObject::kExclusive, false);
        held = true;
        while (!release) std::this_thread::yield();
        engine.GetProcessingLock()->Unlock(YPluginObject::kExclusive);
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(engine.RefreshLatency());
    EXPECT_EQ(engine.GetChainEntryCount(), 1);
    release = true;
    editor.join();
    EXPECT_TRUE(engine.RefreshLatency());
    EXPECT_EQ(engine.GetChainEntryCount(), 1);
    EXPECT_EQ(engine.GetLatency(), 64);
}

namespace
{
std::unique_ptr<ChainEngine> SetUpEngine(int32_t channels)
{
    auto engine = std::make_unique<ChainEngine>(Descriptor());
    engine->Initialize();
    engine->SetSampleRate(48000.0);
    engine->SetChannelCount(channels);
    engine->Setup();
    return engine;
}

// Every output channel in use, blocks of uneven lengths one after the other.
std::vector<std::vector<float>> RunBlocks(ChainEngine& engine, const std::vector<int32_t>& lengths)
{
    const int32_t T = engine.GetChannelStride();
    const int32_t used = engine.GetOutputBusCount() * T;
    std::vector<std::vector<float>> result(static_cast<size_t>(used));
    int64_t at = 0;
    for (int32_t n : lengths)
    {
        Buffers b(std::max(engine.GetInputBusCount(), engine.GetOutputBusCount()), T, n);
        b.Refill(at);
        engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), n, nullptr);
        for (int32_t k = 0; k < used; ++k)
            if (k % T < engine.GetChannelCountInUse())
                result[size_t(k)].insert(result[size_t(k)].end(), b.out[size_t(k)].begin(), b.out[size_t(k)].end());
        at += n;
    }
    return result;
}
}  // namespace

// Stand-ins that pass through unchanged are copied by the plan instead of run: every output is
// that of running their instances, sample for sample, in series, across buses, beside a latent
// module, muted, with two inputs, bypassed and with an output row off, on mono and stereo hosts.
TEST(ChainStandIns, CopiedStandInsSoundAsTheirInstancesDo)
{
    struct Layout
    {
        const char* name;
        std::function<void(ChainEngine&)> build;
    } layouts[] = {
        {"in series around a module",
         [](ChainEngine& e) {
             e.CreateProcessor({0, 0}, e.Type("StandIn"));
             e.CreateProcessor({0, 1}, e.Type("Double"));
             e.CreateProcessor({0, 2}, e.Type("StandIn"));
             e.CreateProcessor({0, 3}, e.Type("StandIn"));
         }},
        {"only stand-ins", [](ChainEngine& e) {
             e.CreateProcessor({0, 0}, e.Type("StandIn"));
             e.CreateProcessor({0, 5}, e.Type("StandIn"));
         }},
        {"a copy of bus 0 on bus 1, summed at the output",
         [](ChainEngine& e) {
             e.CreateProcessor({0, 0}, e.Type("Unity"));
             e.CreateProcessor({1, 1}, e.Type("StandIn")).GetRouting().InputIndex[0] = 0;
         }},
        {"beside a latent module, then muted",
         [](ChainEngine& e) {
             e.CreateProcessor({0, 1}, e.Type("Delay64"));
             e.CreateProcessor({1, 0}, e.Type("StandIn")).GetRouting().InputIndex[0] = 0;
             e.CreateProcessor({1, 2}, e.Type("StandIn")).GetRouting().Mute = 1;
             e.CreateProcessor({0, 3}, e.Type("StandIn"));
         }},
        {"two inputs", [](ChainEngine& e) {
             e.CreateProcessor({1, 0}, e.Type("Double"));
             auto& mix = e.CreateProcessor({0, 1}, e.Type("StandInMix"));
             mix.GetRouting().InputIndex[0] = 0;
             mix.GetRouting().InputIndex[1] = 1;
         }},
        {"bypassed, and an output row off",
         [](ChainEngine& e) {
             e.CreateProcessor({0, 0}, e.Type("StandIn")).GetPlugin()->SetBypass(true);
             e.CreateProcessor({1, 0}, e.Type("StandIn")).GetRouting().InputIndex[0] = 0;
             e.CreateProcessor({2, 1}, e.Type("Double")).GetRouting().InputIndex[0] = 1;
             e.SetOutputEnabled(1, false);
         }},
    };
    const std::vector<int32_t> lengths = {64, 200, 37, 256, 1, 128, 511};
    for (const Layout& layout : layouts)
        for (int32_t channels : {1, 2})
        {
            SCOPED_TRACE(std::string(layout.name) + (channels == 1 ? ", mono" : ", stereo"));
            auto copied = SetUpEngine(channels);
            auto run = SetUpEngine(channels);
            run->SetCopyThroughStandIns(false);
            layout.build(*copied);
            layout.build(*run);
            copied->RebuildChainLocked();
            run->RebuildChainLocked();

            int before = CountingStandIn::Blocks();
            const auto expected = RunBlocks(*run, lengths);
            EXPECT_GT(CountingStandIn::Blocks(), before) << "the reference runs its stand-ins";
            before = CountingStandIn::Blocks();
            const auto out = RunBlocks(*copied, lengths);
            EXPECT_EQ(CountingStandIn::Blocks(), before) << "copied stand-ins do not run";
            ASSERT_EQ(out.size(), expected.size());
            for (size_t k = 0; k < out.size(); ++k)
                for (size_t i = 0; i < out[k].size(); ++i)
                    ASSERT_EQ(out[k][i], expected[k][i]) << "channel " << k << " sample " << i;
        }
}

// What makes a stand-in's own path change the sound keeps it running: then it is no copy.
TEST(ChainStandIns, AStandInWhosePathChangesTheSoundRuns)
{
    struct Case
    {
        const char* name;
        std::function<void(YAudioPlugin&)> set;
        bool copied;
    } cases[] = {
        {"as made", [](YAudioPlugin&) {}, true},
        {"bypassed", [](YAudioPlugin& p) { p.SetBypass(true); }, true},
        {"oversampled", [](YAudioPlugin& p) { p.SetOversamplingIndex(1); }, false},
        {"limiter", [](YAudioPlugin& p) { p.SetLimiterEnabled(true); }, false},
        {"auto gain", [](YAudioPlugin& p) { p.SetAutoGainEnabled(true); }, false},
        {"difference", [](YAudioPlugin& p) { p.SetAuditionDifference(true); }, false},
        {"mid channel", [](YAudioPlugin& p) { p.SetChannelMode(YAudioPlugin::kModeMono); }, false},
        {"right channel at half volume", [](YAudioPlugin& p) { p.SetSurroundVolume(1, 0.5); }, false},
    };
    for (const Case& c : cases)
    {
        auto engine = SetUpEngine(2);
        auto& slot = engine->CreateProcessor({0, 0}, engine->Type("StandIn"));
        c.set(*slot.GetPlugin());
        engine->RebuildChainLocked();
        ASSERT_EQ(engine->GetChainEntryCount(), 1) << c.name;
        EXPECT_EQ(engine->GetChainEntry(0).copyThrough, c.copied) << c.name;
        const int before = CountingStandIn::Blocks();
        RunBlocks(*engine, {64});
        EXPECT_EQ(CountingStandIn::Blocks() == before, c.copied) << c.name;
    }
}

// A slot measures only the meters something watches; an unwatched one keeps its last peak.
TEST(ChainStandIns, OnlyWatchedMetersAreMeasured)
{
    for (bool copied : {true, false})
    {
        auto engine = SetUpEngine(2);
        engine->SetCopyThroughStandIns(copied);
        auto& first = engine->CreateProcessor({0, 0}, engine->Type("Double"));
        auto& second = engine->CreateProcessor({0, 1}, engine->Type("StandIn"));
        first.SetMeterWatched(1, true);
        second.SetMeterWatched(0, true);
        second.SetMeterWatched(1, true);
        second.SetMeterWatched(1, false);
        engine->RebuildChainLocked();
        RunBlocks(*engine, {256});
        // The input: 0.25 sin(0.05 i) + 0.01 on the left, 0.25 sin(0.1 i) + 0.02 on the right.
        EXPECT_NEAR(first.GetMeterPeak(1), 2.0f * 0.27f, 0.002f) << copied;
        EXPECT_NEAR(second.GetMeterPeak(0), 2.0f * 0.27f, 0.002f) << copied;
        EXPECT_EQ(first.GetMeterPeak(0), 0.0f) << copied;
        EXPECT_EQ(second.GetMeterPeak(1), 0.0f) << copied;
    }
}

// A switch that changes the latency sets up only the module switched on: a module that keeps
// running is not set up again (its buffers and tails go on), and the engine reports the new
// latency at once.
TEST_F(Chain, ALatencyChangingSwitchSetsUpOnlyTheModuleSwitchedOn)
{
    auto& running = Make({0, 0}, "Delay64");
    auto& switched = Make({0, 1}, "Delay100");
    switched.GetEnabled().SetNormalized(0.0);
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetLatency(), 64);
    Run(2, 128);
    const int runningSetups = Setups(running), switchedSetups = Setups(switched);

    switched.GetEnabled().SetNormalized(1.0);
    EXPECT_EQ(engine.GetLatency(), 164);
    EXPECT_EQ(engine.GetStoredLatency(), 164);
    EXPECT_EQ(Setups(running), runningSetups);
    EXPECT_EQ(Setups(switched), switchedSetups + 1);

    switched.GetEnabled().SetNormalized(0.0);
    EXPECT_EQ(engine.GetLatency(), 64);
    EXPECT_EQ(engine.GetStoredLatency(), 64);
    EXPECT_EQ(Setups(running), runningSetups);
}

// On the audio thread a switch neither allocates nor waits: the block goes on with the plan it
// has, and the engine's worker rebuilds it and takes the new latency.
TEST_F(Chain, ASwitchOnTheAudioThreadIsRebuiltByTheWorker)
{
    auto& a = Make({0, 0}, "Double");
    auto& b = Make({0, 1}, "Delay64");
    engine.RebuildChainLocked();
    Run(2, 128);
    ASSERT_EQ(engine.GetChainEntryCount(), 2);
    ASSERT_EQ(engine.GetStoredLatency(), 64);
    {
        // As in a block: the audio thread holds the locks shared, so the worker's rebuild waits.
        YLock processing(engine.GetProcessingLock(), true, YPluginObject::kShared);
        YLock block(engine.GetBlockLock(), true, YPluginObject::kShared);
        YRealTimeScope realTime;
        AllocationCounter allocations;
        LockWaitCounter waits;
        b.GetEnabled().SetNormalized(0.0);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_TRUE(engine.IsSwitchPending());
        EXPECT_EQ(engine.GetChainEntryCount(), 2);
    }
    engine.WaitForDeferredWork();
    EXPECT_FALSE(engine.IsSwitchPending());
    EXPECT_EQ(engine.GetChainEntryCount(), 1);
    EXPECT_EQ(engine.GetLatency(), 0);
    EXPECT_EQ(engine.GetStoredLatency(), 0);
    const auto out = Run(2, 128);
    for (int32_t c = 0; c < 2; ++c) ExpectDelayed(out[size_t(c)], c, 0, 2.0f);
    EXPECT_TRUE(a.IsActiveInPlan());
    EXPECT_FALSE(b.IsActiveInPlan());
}
}  // namespace chain_rebuild_test
