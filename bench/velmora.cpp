// Throughput of the pitch-correction module at 48 kHz, mono and stereo, 256-sample host blocks
// through the instance's audio road, in seconds of audio processed per second, next to a plain
// copy of the same buffers measured in the same run.
#include "BenchHost.h"

#include "modules/YVelmora.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using bench::Host;
using bench::Voice;

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const int channels = int(state.range(0));
    const std::vector<float> input = Voice();
    std::vector<std::vector<float>> output(static_cast<size_t>(channels), std::vector<float>(input.size()));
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

void BM_Velmora(benchmark::State& state)
{
    const int channels = int(state.range(0));
    const std::vector<float> input = Voice();
    Host host;
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = YString::FromCString("Sirelo");
    auto made = YVelmora::Create(descriptor);
    made->SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString::FromCString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(channels, channels);
    host.UpdateSetup(false);
    const size_t count = static_cast<size_t>(channels);
    std::vector<std::vector<float>> in(count, std::vector<float>(kBlock)), out(count, std::vector<float>(kBlock));
    std::vector<float*> ip(count), op(count);
    for (auto _ : state)
    {
        for (size_t at = 0; at + kBlock <= input.size(); at += kBlock)
        {
            for (int k = 0; k < channels; ++k)
            {
                std::memcpy(in[size_t(k)].data(), input.data() + at, kBlock * sizeof(float));
                ip[size_t(k)] = in[size_t(k)].data();
                op[size_t(k)] = out[size_t(k)].data();
            }
            host.ProcessAudio(ip.data(), op.data(), kBlock);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    Report(state, input.size() / kBlock * kBlock);
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Velmora)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
