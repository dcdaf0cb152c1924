// Cost of the instance's audio road: a stereo gain instance driven through the host-facing
// interface (gate, event split with one automation ramp and one MIDI event per block, bypass
// bookkeeping with latency-aligned dry lines, safety limiter), next to calling the same gain
// directly on the same buffers in the same run. Counters give samples per second; the ratio of
// the two is the road's overhead.
#include "BenchHost.h"

#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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

BENCHMARK(BM_GainDirect)->Arg(64)->Arg(512);
BENCHMARK(BM_GainThroughTheRoad)->Arg(64)->Arg(512);
