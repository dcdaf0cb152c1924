// Host-side objects that the VST 3 tests hand to an adapter: a reference-counted base and the
// parameter-change lists a host fills for a block.
#pragma once

#include "platform/vst3/Vst3Processor.h"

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
}  // namespace vst3_fakes
