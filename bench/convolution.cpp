// The zero-latency convolution engine with 1 s and 4 s kernels at 48 kHz, in blocks of 64, 256
// and 1024 samples, as seconds of audio per second (the "audio_s_per_s" counter), next to a
// plain copy of the same blocks in the same run. The larger tiers run on a pool of two workers.
#include "core/YWorkerPool.h"
#include "dsp/convolution/YConvolution.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr size_t kSamples = 48000 * 4;  // audio per iteration

std::vector<float> Noise(size_t n, uint32_t seed, double decay)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = d(rng) * float(decay > 0 ? std::exp(-double(i) / decay) : 1.0);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kSamples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const size_t block = size_t(state.range(0));
    const std::vector<float> input = Noise(kSamples, 1, 0.0);
    std::vector<float> output(input.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += block)
            std::memcpy(output.data() + at, input.data() + at, std::min(block, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopy)->Arg(64)->Arg(256)->Arg(1024);

// Arguments: kernel seconds, block length.
void BM_Convolution(benchmark::State& state)
{
    const int32_t length = int32_t(state.range(0) * kRate);
    const size_t block = size_t(state.range(1));
    static YWorkerPool pool;
    if (pool.GetThreadCount() == 0)
        pool.SetThreadCount(2);
    const std::vector<float> kernel = Noise(size_t(length), 2, length / 4.0);
    YConvolution engine(YConvolution::kModuleTiers, &pool);
    engine.Initialize(kernel.data(), length, true);
    YConvolution::State channel;
    engine.InitializeState(channel);
    const std::vector<float> input = Noise(kSamples, 3, 0.0);
    std::vector<float> output(input.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += block)
            engine.ProcessChannel(channel, input.data() + at, output.data() + at, int32_t(std::min(block, input.size() - at)));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_Convolution)->ArgsProduct({{1, 4}, {64, 256, 1024}})->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
