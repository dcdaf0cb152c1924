// Throughput of the band-pass module (high- and low-pass both at 120 dB per octave, standing
// still and with the cut-offs moving every block) and of the vibrato (cubic and sinc reads), stereo
// at 48 kHz through the instance's audio road in 256-sample blocks, in seconds of audio per second,
// next to a plain copy of the same buffers measured in the same run.
#include "BenchHost.h"

#include "modules/YBandPass.h"
#include "modules/YVibrato.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginGlobalOptions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChannels = 2;

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

template <class M>
M* Attach(bench::Host& host)
{
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = YString::FromCString("Sirelo");
    auto made = M::Create(descriptor);
    made->SetSleepOnSilence(false);
    M* module = static_cast<M*>(made.get());
    host.AttachPlugin(std::move(made), YString::FromCString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(kChannels, kChannels);
    host.UpdateSetup(false);
    return module;
}

void SetNormalized(YParameterBase& p, double x)
{
    p.SetNormalized(x);
    p.SetTargetNormalized(x);
}

// One second through the host's road; `perBlock` runs before each block.
template <class F>
void RunSecond(bench::Host& host, const std::vector<float>& input, F perBlock)
{
    std::vector<float> in[kChannels], out[kChannels];
    float* ip[kChannels];
    float* op[kChannels];
    for (int k = 0; k < kChannels; ++k)
    {
        in[k].resize(kBlock);
        out[k].resize(kBlock);
        ip[k] = in[k].data();
        op[k] = out[k].data();
    }
    int block = 0;
    for (size_t at = 0; at + kBlock <= input.size(); at += kBlock, ++block)
    {
        for (int k = 0; k < kChannels; ++k) std::memcpy(in[k].data(), input.data() + at, kBlock * sizeof(float));
        perBlock(block);
        host.ProcessAudio(ip, op, kBlock);
    }
    benchmark::DoNotOptimize(out[0].data());
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> input = bench::Voice();
    std::vector<std::vector<float>> output(kChannels, std::vector<float>(input.size()));
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            for (auto& out : output)
                std::memcpy(out.data() + at, input.data() + at, std::min<size_t>(kBlock, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output[0].data());
        benchmark::ClobberMemory();
    }
    Report(state, input.size());
}

// range(0): 0 cut-offs standing still, 1 both moving every block.
void BM_BandPass120(benchmark::State& state)
{
    const std::vector<float> input = bench::Voice();
    bench::Host host;
    YBandPass* m = Attach<YBandPass>(host);
    for (YBandPass::FilterParameters* f : {&m->m_HighPass, &m->m_LowPass})
    {
        SetNormalized(f->enable, 1.0);
        SetNormalized(f->slope, 1.0);  // "HP 120" / "LP 120"
    }
    SetNormalized(m->m_HighPass.frequency, 0.3);
    SetNormalized(m->m_LowPass.frequency, 0.8);
    const bool moving = state.range(0) != 0;
    for (auto _ : state)
        RunSecond(host, input, [&](int block) {
            if (!moving) return;
            SetNormalized(m->m_HighPass.frequency, 0.3 + 0.05 * std::sin(0.1 * block));
            SetNormalized(m->m_LowPass.frequency, 0.8 + 0.05 * std::sin(0.13 * block));
        });
    Report(state, input.size() / kBlock * kBlock);
}

// range(0): 0 cubic, 1 sinc.
void BM_Vibrato(benchmark::State& state)
{
    const std::vector<float> input = bench::Voice();
    bench::Host host;
    YVibrato* m = Attach<YVibrato>(host);
    m->GetOutermost()->GetProcessingOptions()->m_Sinc = state.range(0) != 0 ? 1 : 0;
    host.UpdateSetup(false);
    SetNormalized(m->m_DepthTime, 0.3);
    for (auto _ : state) RunSecond(host, input, [](int) {});
    Report(state, input.size() / kBlock * kBlock);
}
}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandPass120)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vibrato)->Arg(0)->Arg(1)->ArgName("sinc")->Unit(benchmark::kMillisecond);
