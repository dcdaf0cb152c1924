// Drives an instance through the VST 3 adapter as a host does: set-up and activation, then stereo
// blocks whose parameter changes and buffers are built before the call, so that a test can count
// what the adapter's process call itself allocates or waits for.
#pragma once

#include "VST3HostFakes.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "plugin/YAudioPlugin.h"

#include "core/YCriticalSection.h"
#include "support/EventLockHolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vst3_drive
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// One point of host automation: parameter id, sample offset (absolute position for Run), value.
struct Point
{
    ParamID id;
    int32 offset;
    double value;
};

// A host's output event list with room made beforehand.
class Events final : public vst3_fakes::Counted<IEventList>
{
public:
    Events() { events.reserve(8192); }
    std::vector<Event> events;
    int32 getEventCount() override { return int32(events.size()); }
    tresult getEvent(int32 i, Event& e) override
    {
        e = events[size_t(i)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
};

// One block, ready to hand to process: its queues (one per parameter id, points in order), its
// stereo input and output buffers.
class Block
{
public:
    Block(int32 frames, const std::vector<Point>& points) : m_In(2, std::vector<float>(size_t(frames), 0.0f)),
                                                           m_Out(2, std::vector<float>(size_t(frames), 0.0f))
    {
        for (const Point& p : points)
        {
            auto q = std::find_if(m_Queues.begin(), m_Queues.end(), [&](const auto& x) { return x->id == p.id; });
            if (q == m_Queues.end())
            {
                m_Queues.push_back(std::make_unique<vst3_fakes::Queue>());
                m_Queues.back()->id = p.id;
                q = m_Queues.end() - 1;
            }
            (*q)->points.emplace_back(p.offset, p.value);
        }
        for (auto& q : m_Queues) m_Changes.queues.push_back(q.get());
        for (int c = 0; c < 2; ++c)
        {
            m_InPointers[c] = m_In[size_t(c)].data();
            m_OutPointers[c] = m_Out[size_t(c)].data();
        }
        m_Inputs.numChannels = 2;
        m_Inputs.channelBuffers32 = m_InPointers;
        m_Outputs.numChannels = 2;
        m_Outputs.channelBuffers32 = m_OutPointers;
        data.numSamples = frames;
        data.numInputs = 1;
        data.inputs = &m_Inputs;
        data.numOutputs = 1;
        data.outputs = &m_Outputs;
        data.inputParameterChanges = &m_Changes;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::vector<float>& In(int c) { return m_In[size_t(c)]; }
    const std::vector<float>& Out(int c) const { return m_Out[size_t(c)]; }
    ProcessData data{};

private:
    std::vector<std::unique_ptr<vst3_fakes::Queue>> m_Queues;
    vst3_fakes::Changes m_Changes;
    std::vector<std::vector<float>> m_In, m_Out;
    float* m_InPointers[2] = {};
    float* m_OutPointers[2] = {};
    AudioBusBuffers m_Inputs{};
    AudioBusBuffers m_Outputs{};
};

// An adapter around the instance, initialised, set up for stereo at the rate and active.
class Driver
{
public:
    explicit Driver(std::unique_ptr<YAudioPlugin> plugin, double rate = 48000.0, int32 maxBlock = 4096)
        : adapter(new YAudioPluginVST3Adapter(std::move(plugin)))
    {
        adapter->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        adapter->setupProcessing(setup);
        adapter->setActive(true);
        adapter->setProcessing(true);
    }
    ~Driver()
    {
        adapter->setProcessing(false);
        adapter->setActive(false);
        adapter->terminate();
        static_cast<IComponent*>(adapter)->release();
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    YAudioPlugin& Plugin() { return *adapter->GetPlugin(); }

    // A block with these points and the same input on both channels; returns the left output.
    std::vector<float> Process(const float* input, int32 frames, const std::vector<Point>& points = {})
    {
        Block block(frames, points);
        for (int c = 0; c < 2; ++c) std::copy(input, input + frames, block.In(c).begin());
        adapter->process(block.data);
        // A host's blocks come at the audio rate, and the instance's worker (a module switch's
        // rebuild, a latency change) is done long before the next one: waiting for it here makes
        // that so whatever the machine's load.
        adapter->GetPlugin()->WaitForDeferredWork();
        return block.Out(0);
    }

    // The whole input in blocks of `size`; points carry absolute positions and go to the block
    // that holds them, at their offset inside it. Returns the left output.
    std::vector<float> Run(const std::vector<float>& input, int32 size, const std::vector<Point>& points = {})
    {
        std::vector<float> out;
        out.reserve(input.size());
        for (int32 at = 0; at < int32(input.size()); at += size)
        {
            const int32 n = std::min<int32>(size, int32(input.size()) - at);
            std::vector<Point> inBlock;
            for (const Point& p : points)
                if (p.offset >= at && p.offset < at + n) inBlock.push_back(Point{p.id, p.offset - at, p.value});
            const std::vector<float> o = Process(input.data() + at, n, inBlock);
            out.insert(out.end(), o.begin(), o.end());
        }
        return out;
    }

    YAudioPluginVST3Adapter* adapter;
};
// Holds the instance's table lock, its block lock and the process-wide event lock on another
// thread until released (and at least `least`, at most two seconds).
class LockHolder : public LocksHeldElsewhere
{
public:
    LockHolder(YAudioPlugin& plugin, YCriticalSection& table, std::chrono::milliseconds least)
        : LocksHeldElsewhere(
              [&plugin, &table] {
                  table.Lock(true);
                  plugin.GetBlockLock()->Lock(true, YPluginObject::kExclusive, false);
                  YGlobalLock::Enter();
              },
              [&plugin, &table] {
                  YGlobalLock::Leave();
                  plugin.GetBlockLock()->Unlock(YPluginObject::kExclusive);
                  table.Unlock();
              },
              least)
    {
    }
};

// The event lock is entered only once the framework has started; the tests start it.
struct EventLockStarted
{
    bool before = YGlobalLock::IsStarted();
    EventLockStarted() { YGlobalLock::SetStarted(true); }
    ~EventLockStarted() { YGlobalLock::SetStarted(before); }
};
}  // namespace vst3_drive
