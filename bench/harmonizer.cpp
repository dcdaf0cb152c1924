// Throughput of the harmonizer at 48 kHz in stereo, 256-sample host blocks through the instance's
// audio road: "Vocoder" and "Granular" with the unison key alone and with a three-note chord, in
// seconds of audio processed per second, next to a plain copy of the same buffers measured in the
// same run.
#include "BenchHost.h"

#include "modules/harmonizer/YHarmonizer.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChannels = 2;

using bench::Host;
using bench::Voice;

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> input = Voice();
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

// range(0): the mode; range(1): the number of keys (1: the unison, 3: a major chord).
void BM_Harmonizer(benchmark::State& state)
{
    const std::vector<float> input = Voice();
    Host host;
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = YString::FromCString("Sirelo");
    auto made = YHarmonizer::Create(descriptor);
    auto* harmonizer = static_cast<YHarmonizer*>(made.get());
    made->SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString::FromCString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(kChannels, kChannels);
    harmonizer->m_Mode.Value().Set(int32_t(state.range(0)));
    if (state.range(1) == 3)
        for (int32_t key : {28, 31}) harmonizer->SetKeyEnabled(key, true);
    host.UpdateSetup(false);
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kBlock)), out(kChannels, std::vector<float>(kBlock));
    std::vector<float*> ip(kChannels), op(kChannels);
    for (auto _ : state)
    {
        for (size_t at = 0; at + kBlock <= input.size(); at += kBlock)
        {
            for (size_t k = 0; k < kChannels; ++k)
            {
                std::memcpy(in[k].data(), input.data() + at, kBlock * sizeof(float));
                ip[k] = in[k].data();
                op[k] = out[k].data();
            }
            host.ProcessAudio(ip.data(), op.data(), kBlock);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    Report(state, input.size() / kBlock * kBlock);
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Harmonizer)
    ->Args({YHarmonizer::kVocoder, 1})
    ->Args({YHarmonizer::kVocoder, 3})
    ->Args({YHarmonizer::kGranular, 1})
    ->Args({YHarmonizer::kGranular, 3})
    ->ArgNames({"mode", "keys"})
    ->Unit(benchmark::kMillisecond);
