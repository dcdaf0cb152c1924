// The feedback module inside an engine: a slot's output sent into a feedback bus returns after
// the delay at the square-law level, the block limit follows short delays, the synchronised delay
// follows the tempo, one reader takes a bus's audio, and blocks allocate nothing.
#include "modules/feedback/YFeedback.h"

#include "support/AllocationCounter.h"
#include "engine/YQuintorPlugin.h"
#include "modules/YBuiltModules.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YTransportInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace feedback_test
{
using Processor = YAudioPluginModular::Processor;

void SetValue(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.ResetTarget();
    p.ResetRamp();
}

// An engine of two bus rows at 48 kHz, stereo, whose slots the test places.
class FeedbackChain : public ::testing::Test
{
protected:
    static YAudioPluginDescriptor Descriptor()
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        return d;
    }

    void SetUp() override { NewEngine(); }

    // A fresh engine: no slot, no pending feedback.
    void NewEngine()
    {
        YRegisterBuiltModules();
        holder = std::make_unique<YQuintorPlugin>(Descriptor(), 6);
        YQuintorPlugin& e = *holder;
        e.Initialize();
        e.SetSampleRate(48000.0);
        e.SetChannelCount(2);
        e.Setup();
    }

    // A "Feedback" slot with its input added at full level; `send` >= 0 sends its output into
    // that bus at gain 1.
    YFeedback& Place(YAudioPluginModular::Cell cell, int32_t send)
    {
        const YModuleType* type = Engine().GetRegistry().FindType(YString("Feedback"));
        EXPECT_NE(type, nullptr);
        Processor& slot = Engine().CreateProcessor(cell, *type);
        slot.GetRouting().FeedbackChannel = send;
        slot.GetRouting().FeedbackGain = 1.0;
        auto* module = dynamic_cast<YFeedback*>(slot.GetPlugin());
        EXPECT_NE(module, nullptr);
        SetValue(module->m_InputVolume, 1.0);
        return *module;
    }

    // `blocks` blocks of n samples, an impulse of `height` at sample 0 of channel 0; channel 0 out.
    std::vector<float> Run(int32_t blocks, int32_t n, float height = 1.0f, double tempo = -1.0)
    {
        const int32_t stride = Engine().GetChannelStride();
        const int32_t buses = std::max(Engine().GetInputBusCount(), Engine().GetOutputBusCount());
        std::vector<std::vector<float>> in(size_t(buses * stride), std::vector<float>(size_t(n)));
        std::vector<std::vector<float>> out = in;
        std::vector<float*> ip, op;
        for (size_t k = 0; k < in.size(); ++k) ip.push_back(in[k].data()), op.push_back(out[k].data());
        YTransportInfo transport;
        transport.m_Tempo = tempo;
        std::vector<float> result;
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (auto& channel : in) std::fill(channel.begin(), channel.end(), 0.0f);
            if (b == 0) in[0][0] = height;
            Engine().ProcessAudio_Gate(ip.data(), op.data(), n, &transport);
            result.insert(result.end(), out[0].begin(), out[0].end());
        }
        return result;
    }

    std::unique_ptr<YQuintorPlugin> holder;
    YQuintorPlugin& Engine() { return *holder; }
};

TEST_F(FeedbackChain, AnImpulseReturnsAfterTheDelayAtTheSquareLawGain)
{
    struct Case
    {
        double position;  // normalized "Volume"; negative: the default
        double gain;      // linear gain of one pass
    };
    const Case cases[] = {{-1.0, 0.5}, {0.5, 0.0625}, {1.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        NewEngine();
        YFeedback& fb = Place({0, 0}, 0);
        if (c.position >= 0.0)
        {
            fb.m_Volume.SetNormalized(c.position);
            fb.m_Volume.ResetTarget();
            fb.m_Volume.ResetRamp();
        }
        Engine().RebuildChainLocked();
        const std::vector<float> y = Run(8, 480);
        EXPECT_EQ(fb.GetDelayLength(), 480);
        // Dry impulse, then one return per 480 samples, each a further pass through the level.
        double expected = 1.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            if (i % 480 == 0)
            {
                ASSERT_NEAR(y[i], expected, 1e-6) << i;
                expected *= c.gain;
            }
            else
                ASSERT_EQ(y[i], 0.0f) << i;
        }
    }
}

TEST_F(FeedbackChain, ShortDelaysLimitTheEngineBlock)
{
    YFeedback& fb = Place({0, 0}, -1);
    Engine().RebuildChainLocked();
    Run(1, 256);
    EXPECT_EQ(fb.GetDelayLength(), 480);
    EXPECT_EQ(fb.GetEffectiveMaxBlockSize(), 480);
    EXPECT_EQ(Engine().GetEffectiveMaxBlockSize(), 480);
    EXPECT_EQ(fb.m_Delay.GetValueText(), YString("10 ms (480 samples)"));
    // 1 s leaves the limit at 1024; "Delay" 0 gives one sample and blocks of one.
    SetValue(fb.m_Delay, 1.0);
    Run(1, 256);
    EXPECT_EQ(fb.GetDelayLength(), 48000);
    EXPECT_EQ(Engine().GetEffectiveMaxBlockSize(), 1024);
    SetValue(fb.m_Delay, 0.0);
    Run(1, 256);
    EXPECT_EQ(fb.GetDelayLength(), 1);
    EXPECT_EQ(Engine().GetEffectiveMaxBlockSize(), 1);
}

TEST_F(FeedbackChain, TheSynchronisedDelayFollowsTheTempoAndIsLimited)
{
    YFeedback& fb = Place({0, 0}, -1);
    Engine().RebuildChainLocked();
    fb.m_TempoSync.Switch().SetNormalized(1.0);
    fb.m_TempoSync.Length().Value().Set(8);
    EXPECT_EQ(fb.m_TempoSync.Length().GetValueText(), YString("1 / 4"));
    fb.m_SyncMul.Value().Set(7);
    // A quarter note at 120 bpm is 24000 samples, seven of them 168000.
    Run(2, 256, 0.5f, 120.0);
    EXPECT_EQ(fb.GetDelayLength(), 168000);
    // Without a tempo the delay follows "Delay".
    EXPECT_EQ(fb.ComputeDelayLength(48000.0, -1.0), 480);
    EXPECT_EQ(fb.ComputeDelayLength(48000.0, 0.0), 480);
    // 64 quarter notes at 20 bpm would be 192 s: limited to the 10 s of the "Delay" range.
    fb.m_SyncMul.Value().Set(64);
    Run(2, 256, 0.5f, 20.0);
    EXPECT_EQ(fb.GetDelayLength(), 480000);
    EXPECT_EQ(fb.GetTailLength(), 480000);
}

TEST_F(FeedbackChain, OnlyTheFirstReaderTakesTheBus)
{
    // The first slot reads bus 0; the second reads it too and sends its output into it.
    Place({0, 0}, -1);
    Place({0, 1}, 0);
    Engine().RebuildChainLocked();
    const std::vector<float> y = Run(3, 480);
    EXPECT_NEAR(y[0], 1.0f, 1e-6);
    // One return at 0.5: the second reader added nothing of its own.
    EXPECT_NEAR(y[480], 0.5f, 1e-6);
    EXPECT_NEAR(y[960], 0.25f, 1e-6);
}

TEST_F(FeedbackChain, InputVolumeAndClipping)
{
    // Input volume 0 (the default) passes no input; with the clip off a return above 1 passes.
    YFeedback& fb = Place({0, 0}, 0);
    SetValue(fb.m_Volume, 1.0);
    Engine().RebuildChainLocked();
    fb.m_Clip.SetNormalized(0.0);
    std::vector<float> y = Run(2, 480, 3.0f);
    EXPECT_NEAR(y[0], 3.0f, 1e-6);
    EXPECT_NEAR(y[480], 3.0f, 1e-6);
    NewEngine();
    YFeedback& clipping = Place({0, 0}, 0);
    SetValue(clipping.m_Volume, 1.0);
    Engine().RebuildChainLocked();
    y = Run(2, 480, 3.0f);
    EXPECT_NEAR(y[480], 1.0f, 1e-6);
    NewEngine();
    YFeedback& quiet = Place({0, 0}, 0);
    SetValue(quiet.m_InputVolume, 0.0);
    Engine().RebuildChainLocked();
    y = Run(3, 480, 3.0f);
    for (float v : y) ASSERT_EQ(v, 0.0f);
}

TEST_F(FeedbackChain, BlocksAllocateNothingWhileDelaySyncAndTempoChange)
{
    YFeedback& fb = Place({0, 0}, 0);
    Engine().RebuildChainLocked();
    Run(2, 256, 0.5f);
    const int32_t n = 256;
    const int32_t stride = Engine().GetChannelStride();
    const int32_t buses = std::max(Engine().GetInputBusCount(), Engine().GetOutputBusCount());
    std::vector<std::vector<float>> in(size_t(buses * stride), std::vector<float>(size_t(n), 0.25f));
    std::vector<std::vector<float>> out = in;
    std::vector<float*> ip, op;
    for (size_t k = 0; k < in.size(); ++k) ip.push_back(in[k].data()), op.push_back(out[k].data());
    YTransportInfo transport;
    const double delays[] = {0.01, 9.5, 0.3, 10.0, 0.0, 2.0, 0.004};
    AllocationCounter counter;
    for (int k = 0; k < 7; ++k)
    {
        SetValue(fb.m_Delay, delays[k]);
        fb.m_TempoSync.Switch().SetNormalized(k % 2 ? 1.0 : 0.0);
        fb.m_SyncMul.Value().Set(1 + 10 * k);
        fb.m_TempoSync.Length().Value().Set(k);
        transport.m_Tempo = 40.0 + 30.0 * k;
        for (int b = 0; b < 3; ++b) Engine().ProcessAudio_Gate(ip.data(), op.data(), n, &transport);
    }
    const int64_t allocations = counter.Count();
    EXPECT_EQ(allocations, 0);
    // The longest delay was reached on the way (sync at 64 whole notes ... limited to 10 s).
    EXPECT_GT(fb.GetTailLength(), 0);
}

TEST(Feedback, DelayTextShowsTheSamples)
{
    YAudioPluginDescriptor d;
    YFeedback fb(d);
    fb.RegisterParameters();
    EXPECT_EQ(fb.m_Channel.GetValueText(), YString("1"));
    EXPECT_EQ(fb.m_Channel.TextToNormalized(YString("16")), 1.0);
    // The control's middle: 0.625 s on the quartic curve; the volume's middle a gain of 0.0625.
    EXPECT_NEAR(fb.m_Delay.Value().NormalizedToValue(0.5), 0.625, 1e-12);
    EXPECT_NEAR(fb.m_Volume.Value().NormalizedToValue(0.5), 0.25, 1e-12);
    EXPECT_NEAR(fb.m_Volume.Value().ValueToNormalized(0.25), 0.5, 1e-12);
}
}  // namespace feedback_test

namespace feedback_test
{
// At 192 kHz the longest delay (1.92 million samples) lies above the length from which a ring
// gives memory back when it shortens: the room made at reset must still be kept.
TEST(FeedbackHighRate, LongDelaysAt192kHzAllocateNothing)
{
    YRegisterBuiltModules();
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    YQuintorPlugin engine(d, 6);
    engine.Initialize();
    engine.SetSampleRate(192000.0);
    engine.SetChannelCount(2);
    engine.Setup();
    auto& slot = engine.CreateProcessor({0, 0}, *engine.GetRegistry().FindType(YString("Feedback")));
    slot.GetRouting().FeedbackChannel = 0;
    auto& fb = *dynamic_cast<YFeedback*>(slot.GetPlugin());
    SetValue(fb.m_InputVolume, 1.0);
    engine.RebuildChainLocked();
    const int32_t n = 512;
    std::vector<std::vector<float>> in(size_t(engine.GetInputBusCount() * engine.GetChannelStride() + 8),
                                       std::vector<float>(size_t(n), 0.25f));
    std::vector<std::vector<float>> out = in;
    std::vector<float*> ip, op;
    for (size_t k = 0; k < in.size(); ++k) ip.push_back(in[k].data()), op.push_back(out[k].data());
    engine.ProcessAudio_Gate(ip.data(), op.data(), n, nullptr);
    AllocationCounter counter;
    for (double seconds : {10.0, 7.0, 9.0, 8.0, 10.0, 6.6})
    {
        SetValue(fb.m_Delay, seconds);
        for (int b = 0; b < 3; ++b) engine.ProcessAudio_Gate(ip.data(), op.data(), n, nullptr);
        EXPECT_EQ(fb.GetDelayLength(), int32_t(192000.0 * seconds));
    }
    const int64_t allocations = counter.Count();
    EXPECT_EQ(allocations, 0);
}
}  // namespace feedback_test
