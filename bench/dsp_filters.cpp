// Throughput of a 5-section biquad cascade and of the oversampler's x4 round trip (IIR and
// linear-phase), in samples per second, next to a plain copy of the same buffer in the same run.
#include "dsp/YOversampler.h"
#include "simd/YSimdFilterKernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr size_t kSamples = 48000;

std::vector<float> Noise()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(kSamples);
    for (auto& x : v)
        x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> input = Noise();
    std::vector<float> output(input.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            std::memcpy(output.data() + at, input.data() + at, std::min<size_t>(kBlock, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopy);

void BM_Cascade5(benchmark::State& state)
{
    const bool pairing = state.range(0) != 0;
    const std::vector<float> input = Noise();
    std::vector<float> output(input.size());
    YBiquadDesign sections[5];
    const double q[5] = {3.1962, 1.1013, 0.7071, 0.5612, 0.5062};
    for (int k = 0; k < 5; ++k)
        sections[k].SetFilter(YBiquadDesign::kLowPass, 0.0, 5000.0, kRate, q[k]);
    sections[0].Pairable = 1;
    YBiquadState states[5];
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            YSimdKernelTable::VecBiquadCascade(sections, states, 5, input.data() + at, output.data() + at,
                                               int32_t(std::min<size_t>(kBlock, input.size() - at)), pairing);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_Cascade5)->Arg(0)->Arg(1)->ArgName("pairing");

void BM_OversamplerX4RoundTrip(benchmark::State& state)
{
    const bool linear = state.range(0) != 0;
    const std::vector<float> input = Noise();
    std::vector<float> output(input.size());
    YOversampler os;
    os.SetMaxFrames(kBlock);
    os.Configure(kRate, 4, linear);
    YOversamplerChannel channel;
    os.ResetChannel(channel);
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
        {
            const int32_t n = int32_t(std::min<size_t>(kBlock, input.size() - at));
            os.Upsample(channel, input.data() + at, n);
            std::memcpy(channel.GetHighOutput(), channel.GetHighInput(), size_t(channel.GetHighCount()) * sizeof(float));
            os.Downsample(channel, output.data() + at, n, false);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_OversamplerX4RoundTrip)->Arg(0)->Arg(1)->ArgName("linear_phase");
}  // namespace
