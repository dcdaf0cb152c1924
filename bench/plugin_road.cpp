// Cost of the instance's audio road: a stereo gain instance driven through the host-facing
// interface (gate, event split with one automation ramp and one MIDI event per block, bypass
// bookkeeping with latency-aligned dry lines, safety limiter), next to calling the same gain
// directly on the same buffers in the same run. Counters give samples per second; the ratio of
// the two is the road's overhead.
//
// Host automation through the VST 3 adapter: 256-sample blocks with 0, 8 or 64 points of the
// gain per block (the queue, the gate's drain, the pending edits and the event split), blocks
// per second; the run with 0 points is the reference.
#include "BenchHost.h"

#include "hosts/YHostEntry.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// The adapter's library also carries the host entry, which asks the product for its instances;
// here the adapter is built directly and the entry never runs, so the product's creation step is
// a stand-in (the test binaries keep one alike).
std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor&)
{
    return nullptr;
}

namespace
{
constexpr double kRate = 48000.0;

class Gain : public YAudioPlugin
{
public:
    explicit Gain(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}
    float gain = 0.5f;
    int32_t GetLatency() override { return 64; }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
            for (int32_t i = 0; i < count; ++i) outputs[k][i] = inputs[k][i] * gain;
    }
};

using bench::Host;

class Target : public YAutomationTarget
{
public:
    double value = 0.0;
    void SetAutomationTarget(double v) override { value = v; }
};

std::vector<float> Signal(int32_t n, double phase)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) v[size_t(i)] = float(0.5 * std::sin(phase + 0.01 * i));
    return v;
}

void Report(benchmark::State& state, int32_t frames)
{
    state.counters["samples_per_s"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(frames) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GainDirect(benchmark::State& state)
{
    const int32_t frames = int32_t(state.range(0));
    std::vector<float> l = Signal(frames, 0.0), r = Signal(frames, 1.0), ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    YAudioPluginDescriptor d;
    Gain gain(d);
    gain.SetSampleRate(kRate);
    gain.Setup();
    for (auto _ : state)
    {
        gain.ProcessBasicPlugin(in, out, frames);
        benchmark::DoNotOptimize(out[0][0]);
    }
    Report(state, frames);
}

void BM_GainThroughTheRoad(benchmark::State& state)
{
    const int32_t frames = int32_t(state.range(0));
    std::vector<float> l = Signal(frames, 0.0), r = Signal(frames, 1.0), ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
    Host host;
    YAudioPluginDescriptor d;
    auto owned = std::make_unique<Gain>(d);
    Gain* gain = owned.get();
    gain->SetLimiterEnabled(true);
    gain->SetSleepOnSilence(false);
    host.AttachPlugin(std::move(owned), YString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(2, 2);
    host.UpdateSetup(false);
    Target target;
    const uint8_t note[4] = {0x90, 60, 100, 1};
    for (auto _ : state)
    {
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        gain->ScheduleMIDIEvent(frames / 2, note);
        YParameterEdit* ramp = gain->GetParameterEdits().Add(&target, 0, false);
        ramp->AddPoint(0, 0.0);
        ramp->AddPoint(frames / 4, 1.0);
        host.ProcessAudio(in, out, frames);
        benchmark::DoNotOptimize(out[0][0]);
    }
    Report(state, frames);
}
}  // namespace

// A gain whose one host row is automated; it follows its automation target piece by piece.
class AutomatedGain : public YAudioPlugin, public YHostInstanceServices
{
public:
    explicit AutomatedGain(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}
    ~AutomatedGain() override { m_Table.Clear(); }
    void RegisterParameters() override
    {
        YAudioPlugin::RegisterParameters();
        m_Gain.Register(this, YString("Gain"), YString("Gain"), YString());
    }
    void RebuildParameterTable(bool) override
    {
        m_Table.Rebuild([this](YHostParameterTable& t) { t.AddAutomationParameter(&m_Gain, YString(), YString("Gain"), true); },
                        false);
    }
    void ClearParameters() override { m_Table.Clear(); }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        const float g = float(m_Gain.GetTarget());
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
            for (int32_t i = 0; i < count; ++i) outputs[k][i] = inputs[k][i] * g;
    }
    YAudioPlugin& GetServedInstance() override { return *this; }
    YHostParameterTable& GetHostParameterTable() override { return m_Table; }
    void StoreState(const YStoreContext&) override {}
    std::atomic<int32_t>& GetHostAutomationMute() override { return HostAutomationMute(); }

private:
    YParameterDouble m_Gain;
    YHostParameterTable m_Table;
};

using namespace Steinberg;
using namespace Steinberg::Vst;

template <class Interface>
class Fixed : public Interface
{
public:
    tresult queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
};

class GainQueue final : public Fixed<IParamValueQueue>
{
public:
    int32 count = 0;
    int32 frames = 256;
    ParamID getParameterId() override { return 0; }
    int32 getPointCount() override { return count; }
    tresult getPoint(int32 i, int32& offset, ParamValue& value) override
    {
        offset = count > 0 ? i * frames / count : 0;
        value = 0.25 + 0.5 * double(i % 2);
        return kResultOk;
    }
    tresult addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
};

class OneQueue final : public Fixed<IParameterChanges>
{
public:
    GainQueue queue;
    int32 getParameterCount() override { return queue.count > 0 ? 1 : 0; }
    IParamValueQueue* getParameterData(int32) override { return &queue; }
    IParamValueQueue* addParameterData(const ParamID&, int32&) override { return nullptr; }
};

void BM_AutomationThroughTheAdapter(benchmark::State& state)
{
    constexpr int32_t frames = 256;
    YAudioPluginDescriptor d;
    auto* adapter = new YAudioPluginVST3Adapter(std::make_unique<AutomatedGain>(d));
    adapter->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 4096, kRate};
    adapter->setupProcessing(setup);
    adapter->setActive(true);
    adapter->setProcessing(true);
    std::vector<float> l = Signal(frames, 0.0), r = Signal(frames, 1.0), ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    AudioBusBuffers inputs{}, outputs{};
    inputs.numChannels = outputs.numChannels = 2;
    inputs.channelBuffers32 = in;
    outputs.channelBuffers32 = out;
    OneQueue changes;
    changes.queue.count = int32(state.range(0));
    changes.queue.frames = frames;
    ProcessData data{};
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = &changes;
    for (auto _ : state)
    {
        adapter->process(data);
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.counters["blocks_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    adapter->setProcessing(false);
    adapter->setActive(false);
    adapter->terminate();
    static_cast<IComponent*>(adapter)->release();
}

BENCHMARK(BM_GainDirect)->Arg(64)->Arg(512);
BENCHMARK(BM_AutomationThroughTheAdapter)->Arg(0)->Arg(8)->Arg(64);
BENCHMARK(BM_GainThroughTheRoad)->Arg(64)->Arg(512);
