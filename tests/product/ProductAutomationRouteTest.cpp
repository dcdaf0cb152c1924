// The product's host automation through the VST 3 adapter as a host drives it: macro controls
// reach their targets at the points' samples whatever the block size, the audio thread neither
// waits nor allocates while other threads hold the locks on the way, and the feedback bus of the
// delay branch is ready before the first block.
#include "ProductTestSupport.h"

#include "core/YEvent.h"
#include "engine/YAudioPluginModular.h"
#include "hosts/VST3Driver.h"
#include "support/AllocationCounter.h"
#include "support/EventLockHolder.h"
#include "support/LockWaitCounter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <chrono>
#include <thread>

namespace product_automation_route_test
{

using namespace product_test;
using vst3_drive::Driver;
using vst3_drive::EventLockStarted;
using vst3_drive::LockHolder;
using vst3_drive::Point;

namespace
{
constexpr Steinberg::Vst::ParamID kIntensity = 4;  // "Sirelo Intensity": the corrector's depth
constexpr Steinberg::Vst::ParamID kSpeed = 5;      // "Speed" of the correction

CustomPlugin& Product(Driver& driver) { return dynamic_cast<CustomPlugin&>(driver.Plugin()); }

YParameterBase& Depth(Driver& driver)
{
    YParameterBase* p = Row(Product(driver), "Velmora 1 - Automatic tuning - Depth");
    EXPECT_NE(p, nullptr);
    return *p;
}

// A voice-like tone that the corrector works on.
std::vector<float> Voice(int32_t n)
{
    std::vector<float> v(size_t(n), 0.0f);
    for (int32_t i = 0; i < n; ++i)
    {
        const double t = i / 48000.0;
        for (int h = 1; h <= 6; ++h) v[size_t(i)] += float(0.3 / h * std::sin(2.0 * M_PI * 231.0 * h * t));
    }
    return v;
}

void WarmUp(Driver& driver)
{
    const std::vector<float> v = Voice(512);
    driver.Run(v, 256);
}

}  // namespace

TEST(ProductAutomation, MacroPointsGiveTheSameOutputWhateverTheBlockSize)
{
    // Offsets 0, 17 and 255 of 256-sample blocks, on two macro controls.
    const std::vector<Point> points = {{kIntensity, 256, 0.2}, {kSpeed, 512 + 17, 0.9}, {kIntensity, 768 + 255, 0.7}};
    const std::vector<float> voice = Voice(8192);
    std::vector<std::vector<float>> outputs;
    for (const int32_t size : {256, 1, 64, 1000})  // index 1: one-sample blocks
    {
        Driver driver(CreatePluginInstance(EntryDescriptor()));
        WarmUp(driver);
        outputs.push_back(driver.Run(voice, size, points));
        EXPECT_NEAR(Product(driver).GetMultiParameterAt(kIntensity).GetAutomationTarget(), 0.7, 1e-9) << size;
        EXPECT_NEAR(Product(driver).GetMultiParameterAt(kSpeed).GetAutomationTarget(), 0.9, 1e-9) << size;
        EXPECT_NE(Depth(driver).GetTargetNormalized(), 0.0) << size;
    }
    // The macro controls glide (their speed) and hand each piece's value to the corrector, which
    // reads it when a piece starts: blocks of 64 and 1000 give the same output (measured: equal
    // to the bit). With one-sample blocks the points at offsets 17 and 255 land as jumps instead
    // of ramps from their blocks' starts, so the glides turn and arrive later, and the corrector's
    // first frames read a depth that has not arrived yet (measured: -62 dB; the bound on the
    // glide is shown below).
    double signal = 0.0;
    for (float x : outputs[0]) signal += double(x) * x;
    for (size_t k = 1; k < outputs.size(); ++k)
    {
        ASSERT_EQ(outputs[k].size(), outputs[0].size());
        double error = 0.0;
        for (size_t i = 0; i < outputs[0].size(); ++i) error += std::pow(double(outputs[k][i]) - outputs[0][i], 2.0);
        const double db = 10.0 * std::log10(std::max(error, 1e-30) / signal);
        RecordProperty("split_" + std::to_string(k) + "_difference_dB", std::to_string(db));
        EXPECT_LT(db, k == 1 ? -55.0 : -100.0) << "split " << k;
    }
}

// A macro control that gets a second point while it glides: its glide depends on where the host's
// blocks begin, by a bounded amount. A point inside a block ramps the macro's target from the
// block's first sample (at a block's first sample it applies at once), so the glide may turn up to
// a block earlier; and a piece hands on the glide's value at the piece's end, which a module reads
// at the piece's start (up to one piece, 32 samples while a ramp runs). Over that span the two
// glides may head in opposite directions, so at every block end the glide stays within twice
// (block + piece) samples of travel of the one-sample run, and all runs agree to the bit once the
// glides have arrived.
TEST(ProductAutomation, AGlidingMacroWithASecondPointStaysWithinABlockOfTravel)
{
    const std::vector<Point> points = {{kIntensity, 256, 0.2}, {kIntensity, 768 + 255, 0.7}};
    const std::vector<float> voice = Voice(6144);
    constexpr int32_t kPiece = 32;
    std::vector<double> reference;  // the one-sample run's glide after every sample
    double travel = 0.0;            // the glide's travel per sample
    int32_t arrival = 0;            // the sample at which the one-sample run's glide arrives
    for (const int32_t size : {1, 2, 64, 256, 1000})
    {
        SCOPED_TRACE(size);
        Driver driver(CreatePluginInstance(EntryDescriptor()));
        WarmUp(driver);
        YMultiParameter& intensity = Product(driver).GetMultiParameterAt(kIntensity);
        travel = 1.0 / (intensity.GetSpeed() * 48000.0);
        ASSERT_GT(travel, 0.0);
        double worst = 0.0;
        for (int32_t at = 0; at < int32_t(voice.size()); at += size)
        {
            const int32_t n = std::min<int32_t>(size, int32_t(voice.size()) - at);
            std::vector<Point> inBlock;
            for (const Point& p : points)
                if (p.offset >= at && p.offset < at + n) inBlock.push_back(Point{p.id, p.offset - at, p.value});
            driver.Process(voice.data() + at, n, inBlock);
            const double glide = intensity.m_AppliedValue;
            if (size == 1)
            {
                reference.push_back(glide);
                continue;
            }
            const double difference = std::fabs(glide - reference[size_t(at + n - 1)]);
            worst = std::max(worst, difference);
            ASSERT_LE(difference, 2 * (size + kPiece) * travel + 1e-12) << "sample " << at + n;
            // Arrived within twice a block and a piece of the one-sample run, and there to stay.
            if (at + n > arrival + 2 * (size + kPiece))
            {
                ASSERT_EQ(glide, 0.7) << "sample " << at + n;
            }
        }
        if (size == 1)
        {
            arrival = int32_t(std::find(reference.begin(), reference.end(), 0.7) - reference.begin()) + 1;
            ASSERT_LT(arrival, int32_t(voice.size()) - 2 * (1000 + kPiece));
        }
        if (size > 1) RecordProperty("block_" + std::to_string(size) + "_worst_travel_samples", std::to_string(worst / travel));
        EXPECT_EQ(intensity.m_AppliedValue, 0.7);
    }
}

TEST(ProductAutomation, BlocksNeitherWaitNorAllocateWhileOtherThreadsHoldTheLocks)
{
    EventLockStarted started;
    Driver driver(CreatePluginInstance(EntryDescriptor()));
    WarmUp(driver);
    CustomPlugin& product = Product(driver);
    YMultiParameter& intensity = product.GetMultiParameterAt(kIntensity);
    const double before = intensity.GetAutomationTarget();
    const double depthBefore = Depth(driver).GetTargetNormalized();
    const std::vector<float> voice = Voice(256);
    std::vector<std::unique_ptr<vst3_drive::Block>> blocks;
    for (int b = 0; b < 200; ++b)
    {
        std::vector<Point> points;
        for (int k = 0; k < 8; ++k) points.push_back({kIntensity, 1 + 30 * k, k == 7 ? 0.25 : 0.1 * k});
        blocks.push_back(std::make_unique<vst3_drive::Block>(256, points));
        for (int c = 0; c < 2; ++c) std::copy(voice.begin(), voice.end(), blocks.back()->In(c).begin());
    }
    int64_t waits = -1, allocations = -1;
    {
        LockHolder holder(product, product.GetControls().GetTable().GetLock(), std::chrono::milliseconds(50));
        LockWaitCounter waitCounter;
        AllocationCounter allocationCounter;
        for (auto& block : blocks) driver.adapter->process(block->data);
        waits = waitCounter.Count();
        allocations = allocationCounter.Count();
        EXPECT_DOUBLE_EQ(intensity.GetAutomationTarget(), before);
    }
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(allocations, 0);
    // The value arrives with the next block that gets the locks, and reaches the target.
    driver.Run(voice, 256);
    EXPECT_NEAR(intensity.GetAutomationTarget(), 0.25, 1e-9);
    EXPECT_NE(Depth(driver).GetTargetNormalized(), depthBefore);

    // Unlocked, the same blocks still neither wait nor allocate.
    LockWaitCounter waitCounter;
    AllocationCounter allocationCounter;
    for (auto& block : blocks) driver.adapter->process(block->data);
    EXPECT_EQ(waitCounter.Count(), 0);
    EXPECT_EQ(allocationCounter.Count(), 0);
}

// Macro controls that switch modules on and off ("Tune in ON" also changes the latency): the
// blocks that carry the switches neither allocate nor wait; the instance's worker rebuilds the
// plan, which then follows the switch, and the latency the host reads follows it too.
TEST(ProductAutomation, ModuleSwitchesNeitherAllocateNorWaitOnTheAudioThread)
{
    struct Case
    {
        const char* name;
        Steinberg::Vst::ParamID id;
        const char* slot;
    } cases[] = {{"Tune in ON", 3, "Velmora 1"}, {"Stereo Voice On", 14, "Brisvane 1"}, {"Delay ON", 18, "Modular 1"}};
    // The macro controls glide (about 0.2 s for a full travel): a switch holds for 50 blocks.
    constexpr int kBlocks = 200, kHold = 50;
    const std::vector<float> voice = Voice(256);
    for (const Case& c : cases)
    {
        Driver driver(CreatePluginInstance(EntryDescriptor()));
        WarmUp(driver);
        CustomPlugin& product = Product(driver);
        YAudioPluginModular::Processor& slot = Slot(product, c.slot);
        // Off, on, off, on, at offset 17 of the first block of each hold.
        std::vector<std::unique_ptr<vst3_drive::Block>> blocks;
        for (int b = 0; b < kBlocks; ++b)
        {
            std::vector<Point> points;
            if (b % kHold == 0) points.push_back({c.id, 17, (b / kHold) % 2 ? 1.0 : 0.0});
            blocks.push_back(std::make_unique<vst3_drive::Block>(256, points));
            for (int ch = 0; ch < 2; ++ch) std::copy(voice.begin(), voice.end(), blocks.back()->In(ch).begin());
        }
        std::array<bool, kBlocks> enabled{};
        {
            LockWaitCounter waits;
            AllocationCounter allocations;
            for (int b = 0; b < kBlocks; ++b)
            {
                driver.adapter->process(blocks[size_t(b)]->data);
                enabled[size_t(b)] = slot.GetEnabled().Get();
                // A host's next block comes a block's time (5.3 ms) later, when the worker's
                // rebuild (0.05 to 6 ms measured on a loaded machine) is done; waiting for it here,
                // which neither waits for a lock nor allocates on this thread, keeps the test's
                // blocks from outrunning it.
                product.WaitForDeferredWork();
            }
            EXPECT_EQ(waits.Count(), 0) << c.name;
            EXPECT_EQ(allocations.Count(), 0) << c.name;
        }
        int switches = 0;
        for (int b = 1; b < kBlocks; ++b) switches += enabled[size_t(b)] != enabled[size_t(b - 1)];
        EXPECT_GE(switches, 3) << c.name;
        for (const double last : {1.0, 0.0})
        {
            if (last == 0.0) driver.Process(voice.data(), 256, {{c.id, 0, 0.0}});
            for (int b = 0; b < kHold; ++b) driver.Process(voice.data(), 256);
            EXPECT_EQ(slot.IsActiveInPlan(), last == 1.0) << c.name;
            if (c.id == 3)
            {
                // The corrector's frame and the first harmonizer's "Vocoder" frame.
                EXPECT_EQ(driver.adapter->getLatencySamples(), last == 1.0 ? 1024u + 2048u : 0u) << c.name;
            }
        }
    }
}

// A switch whose change event found the event lock busy (another thread of the host in an
// event) is not lost: the skipped handler runs with the first block after the lock is free, and
// the module then joins the plan.
TEST(ProductAutomation, ASwitchWhoseEventFoundTheEventLockBusyIsMadeUp)
{
    EventLockStarted started;
    Driver driver(CreatePluginInstance(EntryDescriptor()));
    WarmUp(driver);
    CustomPlugin& product = Product(driver);
    YAudioPluginModular::Processor& slot = Slot(product, "Brisvane 1");
    ASSERT_FALSE(slot.IsActiveInPlan());
    const std::vector<float> voice = Voice(256);
    std::vector<std::unique_ptr<vst3_drive::Block>> blocks;
    for (int b = 0; b < 60; ++b)
    {
        std::vector<Point> points;
        if (b == 0) points.push_back({14, 0, 1.0});  // "Stereo Voice On"
        blocks.push_back(std::make_unique<vst3_drive::Block>(256, points));
        for (int ch = 0; ch < 2; ++ch) std::copy(voice.begin(), voice.end(), blocks.back()->In(ch).begin());
    }
    EventLockHolder other;
    for (auto& block : blocks) driver.adapter->process(block->data);
    // The macro control reached the switch, but its change event was skipped.
    EXPECT_TRUE(slot.GetEnabled().Get());
    EXPECT_GT(YEvent::GetMissedCallCount(), 0);
    product.WaitForDeferredWork();
    EXPECT_FALSE(slot.IsActiveInPlan());
    other.Release();
    for (int b = 0; b < 2; ++b) driver.Process(voice.data(), 256);
    EXPECT_TRUE(slot.IsActiveInPlan());
    EXPECT_EQ(YEvent::GetMissedCallCount(), 0);
}

TEST(ProductAutomation, TheFeedbackBusIsReadyBeforeTheFirstBlock)
{
    Driver driver(CreatePluginInstance(EntryDescriptor()));
    YAudioPluginModular::YBusFeedbackBuffer* records = Product(driver).GetFeedbackBuffers();
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0].sampleCount, 0);
    // The delay branch (its slot off by default) is switched on by the user.
    YParameterSwitch& delay = Slot(Product(driver), "Modular 1").GetEnabled();
    if (delay.SetNormalized(1.0)) delay.SetTargetNormalized(1.0);
    ASSERT_TRUE(delay.Get());
    const std::vector<float> voice = Voice(4096);
    vst3_drive::Block block(4096, {});
    for (int c = 0; c < 2; ++c) std::copy(voice.begin(), voice.end(), block.In(c).begin());
    {
        AllocationCounter counter;
        driver.adapter->process(block.data);
        EXPECT_EQ(counter.Count(), 0);
    }
    // The delay branch's slot sent its output (the bus's reader resets the count).
    EXPECT_GT(records[0].sampleCount, 0);
}

TEST(ProductAutomation, HostStateSavedBeforeThisRouteLoadsUnchanged)
{
    // Saved by the product as it was before host automation took one route: four macro controls
    // automated at offset 0 of one block (rows 1, 4, 5 and 9), then 100 more blocks.
    std::ifstream file("tests/product/data/host-state-with-automation.bin", std::ios::binary);
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(stored.empty());
    Driver driver(CreatePluginInstance(EntryDescriptor()));
    struct Stream final : vst3_fakes::Counted<Steinberg::IBStream>
    {
        std::vector<uint8_t> bytes;
        size_t at = 0;
        Steinberg::tresult read(void* buffer, Steinberg::int32 n, Steinberg::int32* done) override
        {
            const size_t count = std::min(size_t(n), bytes.size() - at);
            if (count) std::memcpy(buffer, bytes.data() + at, count);
            at += count;
            *done = Steinberg::int32(count);
            return Steinberg::kResultOk;
        }
        Steinberg::tresult write(void* buffer, Steinberg::int32 n, Steinberg::int32* done) override
        {
            bytes.insert(bytes.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + n);
            *done = n;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult seek(Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kResultFalse; }
        Steinberg::tresult tell(Steinberg::int64*) override { return Steinberg::kResultFalse; }
    } in, out;
    in.bytes = stored;
    ASSERT_EQ(static_cast<Steinberg::Vst::IComponent*>(driver.adapter)->setState(&in), Steinberg::kResultOk);
    Steinberg::Vst::IEditController& controller = *driver.adapter;
    const std::pair<Steinberg::Vst::ParamID, double> automated[] = {{1, 0.33}, {4, 0.8}, {5, 0.25}, {9, 0.6}};
    // Stepped controls hold the step nearest to what the host sent (row 9 has 13 steps).
    for (const auto& [row, value] : automated) EXPECT_NEAR(controller.getParamNormalized(row), value, 1.0 / 24) << row;
    ASSERT_EQ(static_cast<Steinberg::Vst::IComponent*>(driver.adapter)->getState(&out), Steinberg::kResultOk);
    EXPECT_EQ(out.bytes, stored);

    // The same automation sent through today's route saves the same bytes.
    Driver fresh(CreatePluginInstance(EntryDescriptor()));
    std::vector<float> tone(512);
    for (int i = 0; i < 512; ++i) tone[size_t(i)] = float(0.1 * std::sin(0.05 * i));
    std::vector<Point> points;
    for (const auto& [row, value] : automated) points.push_back({row, 0, value});
    fresh.Process(tone.data(), 512, points);
    for (int b = 0; b < 100; ++b) fresh.Process(tone.data(), 512);
    Stream again;
    ASSERT_EQ(static_cast<Steinberg::Vst::IComponent*>(fresh.adapter)->getState(&again), Steinberg::kResultOk);
    EXPECT_EQ(again.bytes, stored);
    for (const auto& [row, value] : automated)
        EXPECT_DOUBLE_EQ(static_cast<Steinberg::Vst::IEditController*>(fresh.adapter)->getParamNormalized(row),
                         controller.getParamNormalized(row))
            << row;
}
}  // namespace product_automation_route_test
