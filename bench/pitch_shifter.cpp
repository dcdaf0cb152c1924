// Throughput of the pitch shifter at 48 kHz mono, in seconds of audio processed per second, next
// to a plain copy of the same buffer measured in the same run.
#include "pitch/YPitchShifter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kSeconds = 1;
constexpr int kBlock = 512;

std::vector<float> Voice()
{
    std::vector<float> v(size_t(kRate) * kSeconds);
    for (size_t i = 0; i < v.size(); ++i)
    {
        double s = 0.0;
        for (int h = 1; h <= 8; ++h)
            s += std::sin(2.0 * std::numbers::pi * 220.0 * h * double(i) / kRate) / h;
        v[i] = float(0.2 * s);
    }
    return v;
}

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> input = Voice();
    std::vector<float> output(input.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            std::memcpy(output.data() + at, input.data() + at, std::min<size_t>(kBlock, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state, input.size());
}

void BM_PitchShifter(benchmark::State& state)
{
    const std::vector<float> input = Voice();
    std::vector<float> output(input.size());
    YPitchShifter shifter;
    shifter.UpdateOverlap(1024, shifter.GetOverlapRatio());  // the corrector's frame at 48 kHz
    shifter.ratio = 1.0595;
    shifter.analysis.detectEnabled = true;
    shifter.SetSampleRate(kRate);
    shifter.Prepare();
    shifter.phaseState.SetSize(shifter.GetFrameSize());
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            shifter.Process(input.data() + at, output.data() + at, int(std::min<size_t>(kBlock, input.size() - at)));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state, input.size());
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchShifter)->Unit(benchmark::kMillisecond);

}  // namespace
