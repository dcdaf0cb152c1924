// Host automation through the VST 3 adapter as a host drives it: where points land in the output,
// that the audio thread neither waits nor allocates while other threads hold the instance's
// locks, that saves never lose a change, and the controller side (setParamNormalized).
#include "VST3Driver.h"
#include "VST3TestInstance.h"

#include "core/YCriticalSection.h"
#include "parameters/YParameter.h"
#include "parameters/YValue.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostAutomationQueue.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace host_automation_route_test
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_drive::Driver;
using vst3_drive::EventLockStarted;
using vst3_drive::LockHolder;
using vst3_drive::Point;

namespace
{
constexpr ParamID kGainRow = 0;  // "Gain" is the first host-visible row

// The test instance with a gain that glides to its automation target across each piece, as the
// framework's gain ramps do (the target is the value at the piece's end, so the gain reaches it
// at the next piece's first sample): the output shows the sample at which a point lands. It can
// also send a burst of MIDI to the host, and notes the program changes that reach the editor.
class TargetGain : public vst3_test::TestInstance
{
public:
    using TestInstance::TestInstance;
    int32_t burst = 0;
    std::vector<int32_t> commands;  // programs whose hook ran on the editor's thread
    void OnInstanceCommand(int32_t program, int32_t) override { commands.push_back(program); }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        const double target = Gain().GetTarget();
        const double step = count > 0 ? (target - m_Previous) / count : 0.0;
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
            for (int32_t i = 0; i < count; ++i)
                outputs[k][i] = inputs && inputs[k] ? inputs[k][i] * float(m_Previous + step * i) : 0.0f;
        m_Previous = target;
        for (int32_t i = 0; i < burst; ++i)
        {
            const uint8_t note[4] = {0x90, uint8_t(i % 128), 100, 0};
            GetHostInterface()->GenerateMIDIEvent(i % std::max(count, 1), note);
        }
    }

private:
    double m_Previous = 0.5;
};

std::unique_ptr<TargetGain> MakeInstance()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    return std::make_unique<TargetGain>(d);
}

TargetGain& Instance(Driver& driver) { return static_cast<TargetGain&>(driver.Plugin()); }

double GainOf(Driver& driver, double normalized) { return Instance(driver).Gain().Value().NormalizedToValue(normalized); }

// The first block after a set-up applies host values at once; these tests start after it.
void WarmUp(Driver& driver)
{
    const std::vector<float> ones(256, 1.0f);
    driver.Process(ones.data(), 256);
}

// A stored state read back into a fresh instance: its gain (normalized).
double GainInState(const std::vector<uint8_t>& bytes)
{
    Driver other(MakeInstance());
    struct Stream final : vst3_fakes::Counted<IBStream>
    {
        const std::vector<uint8_t>* bytes = nullptr;
        size_t at = 0;
        tresult read(void* buffer, int32 n, int32* done) override
        {
            const size_t count = std::min(size_t(n), bytes->size() - at);
            if (count) std::memcpy(buffer, bytes->data() + at, count);
            at += count;
            *done = int32(count);
            return kResultOk;
        }
        tresult write(void*, int32, int32*) override { return kResultFalse; }
        tresult seek(int64, int32, int64*) override { return kResultFalse; }
        tresult tell(int64*) override { return kResultFalse; }
    } stream;
    stream.bytes = &bytes;
    EXPECT_EQ(static_cast<IComponent*>(other.adapter)->setState(&stream), kResultOk);
    return Instance(other).Gain().GetNormalized();
}

struct Saved final : vst3_fakes::Counted<IBStream>
{
    std::vector<uint8_t> bytes;
    tresult read(void*, int32, int32*) override { return kResultFalse; }
    tresult write(void* buffer, int32 n, int32* done) override
    {
        bytes.insert(bytes.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + n);
        *done = n;
        return kResultOk;
    }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }
};

std::vector<uint8_t> GetState(Driver& driver)
{
    Saved saved;
    EXPECT_EQ(static_cast<IComponent*>(driver.adapter)->getState(&saved), kResultOk);
    return saved.bytes;
}

}  // namespace

TEST(HostAutomationRoute, APointLandsAtItsSampleOfTheBlock)
{
    for (const int32 offset : {0, 17, 255})
    {
        Driver driver(MakeInstance());
        WarmUp(driver);
        const float before = float(Instance(driver).Gain().GetTarget());
        const std::vector<float> ones(256, 1.0f);
        const std::vector<float> out = driver.Process(ones.data(), 256, {{kGainRow, offset, 0.9}});
        const float after = float(GainOf(driver, 0.9));
        ASSERT_NE(before, after);
        EXPECT_FLOAT_EQ(out[0], before) << offset;
        if (offset == 0)
        {
            // At the block's start the value applies at once; the gain glides to it over the
            // block and starts the next one there.
            EXPECT_GT(out[255], before);
            EXPECT_FLOAT_EQ(driver.Process(ones.data(), 256)[0], after);
            continue;
        }
        // The ramp from the block's start reaches the value exactly at the point's sample.
        EXPECT_FLOAT_EQ(out[size_t(offset)], after) << offset;
        EXPECT_GT(out[size_t(offset - 1)], before) << offset;
        EXPECT_LT(out[size_t(offset - 1)], after) << offset;
        for (int32 i = offset; i < 256; ++i) ASSERT_FLOAT_EQ(out[size_t(i)], after) << offset << " " << i;
    }
}

TEST(HostAutomationRoute, ThePointsLandAtTheSameSamplesWhateverTheBlockSize)
{
    // Offsets 0, 17 and 255 of 256-sample blocks.
    const std::vector<Point> points = {{kGainRow, 256, 0.2}, {kGainRow, 512 + 17, 0.8}, {kGainRow, 768 + 255, 0.4}};
    const std::vector<float> ones(1500, 1.0f);
    for (const int32 size : {256, 1, 64, 1000})
    {
        Driver driver(MakeInstance());
        WarmUp(driver);
        const std::vector<float> out = driver.Run(ones, size, points);
        for (size_t k = 0; k < points.size(); ++k)
        {
            const int32 at = points[k].offset;
            const int32 end = k + 1 < points.size() ? points[k + 1].offset : int32(out.size());
            const float value = float(GainOf(driver, points[k].value));
            // Inside a block a point is reached at its own sample; one at a block's first sample
            // is applied at once and glided to over that block. The value then holds until the
            // ramp towards the next point begins (at the start of the next point's block).
            const bool startsBlock = at % size == 0;
            const int32 from = startsBlock ? at + size : at;
            const int32 nextRamp = std::max(end / size * size, at + 1);
            for (int32 i = from; i < std::min(end, nextRamp); ++i)
                ASSERT_FLOAT_EQ(out[size_t(i)], value) << "block " << size << " sample " << i;
            if (!startsBlock)
            {
                EXPECT_NE(out[size_t(at - 1)], value) << "block " << size << " point " << k;
            }
        }
    }
}

TEST(HostAutomationRoute, BlocksNeitherWaitNorAllocateWhileOtherThreadsHoldTheLocks)
{
    EventLockStarted started;
    Driver driver(MakeInstance());
    WarmUp(driver);
    TargetGain& plugin = Instance(driver);
    const double before = plugin.Gain().GetTarget();
    // 200 blocks, each with 8 points (the last one's value is 0.7), made before the counters.
    std::vector<std::unique_ptr<vst3_drive::Block>> blocks;
    for (int b = 0; b < 200; ++b)
    {
        std::vector<Point> points;
        for (int k = 0; k < 8; ++k) points.push_back({kGainRow, 1 + 30 * k, k == 7 ? 0.7 : 0.1 * k});
        blocks.push_back(std::make_unique<vst3_drive::Block>(256, points));
        std::fill(blocks.back()->In(0).begin(), blocks.back()->In(0).end(), 1.0f);
        std::fill(blocks.back()->In(1).begin(), blocks.back()->In(1).end(), 1.0f);
    }
    int64_t waits = -1, allocations = -1;
    {
        LockHolder holder(plugin, plugin.GetHostParameterTable().GetLock(), std::chrono::milliseconds(50));
        LockWaitCounter waitCounter;
        AllocationCounter allocationCounter;
        for (auto& block : blocks) driver.adapter->process(block->data);
        waits = waitCounter.Count();
        allocations = allocationCounter.Count();
        // Meanwhile nothing reached the instance: the points wait in its queue.
        EXPECT_DOUBLE_EQ(plugin.Gain().GetTarget(), before);
        EXPECT_TRUE(plugin.HasQueuedHostAutomation());
    }
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(allocations, 0);
    // Once the locks are free the next block brings them: the last value wins, none is lost.
    const std::vector<float> ones(256, 1.0f);
    driver.Process(ones.data(), 256);
    EXPECT_FALSE(plugin.HasQueuedHostAutomation());
    EXPECT_DOUBLE_EQ(plugin.Gain().GetTarget(), GainOf(driver, 0.7));
    EXPECT_EQ(plugin.GetHostAutomationQueue().GetRefusedCount(), 0);
}

TEST(HostAutomationRoute, AMIDIBurstToTheHostAllocatesNothing)
{
    Driver driver(MakeInstance());
    WarmUp(driver);
    Instance(driver).burst = 2000;
    vst3_drive::Events out;
    vst3_drive::Block block(256, {});
    block.data.outputEvents = &out;
    {
        AllocationCounter counter;
        driver.adapter->process(block.data);
        EXPECT_EQ(counter.Count(), 0);
    }
    ASSERT_EQ(out.events.size(), 2000u);
    EXPECT_EQ(out.events[1999].noteOn.pitch, 1999 % 128);
}

TEST(HostAutomationRoute, AProgramChangeWithAnEditorOpenAllocatesNothing)
{
    EventLockStarted started;
    YEventQueue editor;
    YParameterGUI::SetUpdateQueue(&editor);
    {
        Driver driver(MakeInstance());
        WarmUp(driver);
        TargetGain& plugin = Instance(driver);
        plugin.SetMIDIActivity(true);
        // Programs 17 and 18 of the host's list, at two offsets of one block.
        const ParamID program = YAudioPluginVST3Adapter::kProgramChangeId;
        vst3_drive::Block block(256, {{program, 5, 17.5 / 128.0}, {program, 90, 18.5 / 128.0}});
        {
            AllocationCounter counter;
            driver.adapter->process(block.data);
            EXPECT_EQ(counter.Count(), 0);
        }
        EXPECT_EQ(plugin.programs, (std::vector<int32_t>{17, 18}));
        // The instance's worker queues both for the editor's thread.
        plugin.WaitForDeferredWork();
        editor.ExecutePending();
        EXPECT_EQ(plugin.commands, (std::vector<int32_t>{17, 18}));
    }
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST(HostAutomationRoute, ChangesSentWhileTheHostSavesAllArriveAndTheNextSaveHoldsThem)
{
    Driver driver(MakeInstance());
    WarmUp(driver);
    for (int round = 0; round < 200; ++round)
    {
        const double value = 0.1 + 0.8 * (round % 97) / 97.0;
        std::atomic<bool> go{false};
        // The host's audio thread sends the change while its main thread saves.
        std::thread audio([&] {
            while (!go) std::this_thread::yield();
            vst3_drive::Block flush(0, {{kGainRow, 0, value}});
            flush.data.numInputs = flush.data.numOutputs = 0;
            driver.adapter->process(flush.data);
        });
        go = true;
        GetState(driver);
        audio.join();
        const std::vector<uint8_t> next = GetState(driver);
        ASSERT_NEAR(GainInState(next), value, 1e-9) << "round " << round;
    }
}

TEST(HostAutomationRoute, AValueSetOnTheControllerReadsBackIsSavedAndPlayed)
{
    Driver driver(MakeInstance());
    WarmUp(driver);
    IEditController& controller = *driver.adapter;
    ASSERT_EQ(controller.setParamNormalized(kGainRow, 0.3), kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kGainRow), 0.3);
    // No block has run: the save still holds it, and a fresh instance reads it back.
    const std::vector<uint8_t> state = GetState(driver);
    EXPECT_NEAR(GainInState(state), 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kGainRow), 0.3);

    // Set on the controller, then blocks: the output follows.
    ASSERT_EQ(controller.setParamNormalized(kGainRow, 0.7), kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kGainRow), 0.7);
    const std::vector<float> ones(64, 1.0f);
    driver.Process(ones.data(), 64);  // the gain glides to it over this block
    const std::vector<float> out = driver.Process(ones.data(), 64);
    EXPECT_FLOAT_EQ(out[0], float(GainOf(driver, 0.7)));
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kGainRow), 0.7);
    EXPECT_NEAR(GainInState(GetState(driver)), 0.7, 1e-9);
    // Ids the controller does not publish are refused.
    EXPECT_EQ(controller.setParamNormalized(9999, 0.5), kResultFalse);
}

TEST(HostAutomationRoute, TheQueueKeepsOrderAndMovesLateBlocksPointsToTheStart)
{
    YHostAutomationQueue queue;
    queue.BeginBlock();
    EXPECT_TRUE(queue.Push(10, 1, 0.25));
    EXPECT_TRUE(queue.Push(20, 2, 0.5));
    queue.BeginBlock();
    EXPECT_TRUE(queue.Push(30, 1, 0.75));
    std::vector<std::pair<int32_t, int32_t>> seen;
    queue.Drain([&](const YHostAutomationQueue::Point& p, int32_t offset) {
        seen.emplace_back(p.m_Row, offset);
        return p.m_Row != 2;  // keeps the second point and what follows
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}}));
    seen.clear();
    queue.Drain([&](const YHostAutomationQueue::Point& p, int32_t offset) {
        seen.emplace_back(p.m_Row, offset);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {1, 30}}));
    EXPECT_TRUE(queue.IsEmpty());
    // A full ring refuses, and counts what it refused.
    for (uint32_t i = 0; i < YHostAutomationQueue::kCapacity; ++i) ASSERT_TRUE(queue.Push(0, 0, 0.0));
    EXPECT_FALSE(queue.Push(0, 0, 0.0));
    EXPECT_EQ(queue.GetRefusedCount(), 1);
}
}  // namespace host_automation_route_test
