// Host-side objects that the VST 3 tests hand to an adapter: a reference-counted base, the
// parameter-change lists a host fills for a block and a memory stream for states.
#pragma once

#include "platform/vst3/Vst3Processor.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vst3_fakes
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Answers no interface and counts references, so a test can see what the adapter keeps.
template <class Interface>
class Counted : public Interface
{
public:
    int32_t references = 1;
    tresult queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++references); }
    uint32 release() override { return uint32(--references); }
};

// One parameter's points of a block (sample offset, normalized value).
class Queue final : public Counted<IParamValueQueue>
{
public:
    ParamID id = 0;
    std::vector<std::pair<int32, double>> points;
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return int32(points.size()); }
    tresult getPoint(int32 i, int32& offset, ParamValue& value) override
    {
        offset = points[size_t(i)].first;
        value = points[size_t(i)].second;
        return kResultOk;
    }
    tresult addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
};

// The block's input changes: the queues the test filled.
class Changes final : public Counted<IParameterChanges>
{
public:
    std::vector<Queue*> queues;
    int32 getParameterCount() override { return int32(queues.size()); }
    IParamValueQueue* getParameterData(int32 i) override { return queues[size_t(i)]; }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }
};

// A host's state stream over bytes in memory: reads from the start, writes append.
class MemoryStream final : public Counted<IBStream>
{
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    tresult read(void* buffer, int32 n, int32* done) override
    {
        const size_t count = std::min(size_t(std::max(n, 0)), bytes.size() - position);
        if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        if (done) *done = int32(count);
        return kResultOk;
    }
    tresult write(void* buffer, int32 n, int32* done) override
    {
        bytes.insert(bytes.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + n);
        if (done) *done = n;
        return kResultOk;
    }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }
};
}  // namespace vst3_fakes
