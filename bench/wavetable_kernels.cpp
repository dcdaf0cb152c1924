// Throughput of the wavetable oscillators and the cubic table read, in samples per second, next
// to a plain copy of the same count in the same run: 48000 samples in blocks of 512.
#include "simd/YSimdWavetableKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kBlock = 512;
constexpr int kSamples = 48000;
constexpr int kPoints = 8192;

// One period of a saw-like wave with its guard points (one before, two after).
struct Table
{
    std::vector<float> storage = std::vector<float>(kPoints + 3);
    const float* points = storage.data() + 1;
    Table()
    {
        float* p = storage.data() + 1;
        for (int k = 0; k < kPoints; ++k) p[k] = float(std::sin(6.283185307179586 * k / kPoints) + 0.2 * std::sin(0.01 * k * k));
        p[-1] = p[kPoints - 1], p[kPoints] = p[0], p[kPoints + 1] = p[1];
    }
};

void Report(benchmark::State& state)
{
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<float> input(kSamples, 0.25f), output(kSamples);
    for (auto _ : state)
    {
        for (int at = 0; at < kSamples; at += kBlock)
            std::memcpy(output.data() + at, input.data() + at, size_t(std::min(kBlock, kSamples - at)) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopy);

template <class Entry>
void RunOscillator(benchmark::State& state, const Entry& entry)
{
    const Table table;
    std::vector<float> output(kSamples);
    double phase = 0.1;
    for (auto _ : state)
    {
        for (int at = 0; at < kSamples; at += kBlock)
            phase = entry(&table.points, output.data() + at, phase, 440.0 / 48000.0, std::min(kBlock, kSamples - at));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Oscillator(benchmark::State& state) { RunOscillator(state, YSimdKernelTable::VecWavetableOscillator); }
BENCHMARK(BM_Oscillator);

void BM_OscillatorCubic(benchmark::State& state) { RunOscillator(state, YSimdKernelTable::VecWavetableOscillatorCubic); }
BENCHMARK(BM_OscillatorCubic);

// The cubic read at given phases (the lookup the shape kernels use), random phases in 0..1.
void BM_LookupCubic(benchmark::State& state)
{
    const Table table;
    std::vector<float> phases(kSamples), output(kSamples);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    for (float& p : phases) p = d(rng);
    for (auto _ : state)
    {
        for (int at = 0; at < kSamples; at += kBlock)
            YSimdKernelTable::VecWavetableLookupCubic(&table.points, output.data() + at, phases.data() + at,
                                                      std::min(kBlock, kSamples - at));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_LookupCubic);
}  // namespace
