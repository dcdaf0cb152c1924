// Renders per second of the signal generator's Update in Normal mode (the default sine morph,
// and a full chain of operations) and in Harmonics mode, next to a plain copy of one table in
// the same run.
#include "dsp/generator/YSignalGenerator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t N = YSignalGenerator::kTableSize;

void Report(benchmark::State& state)
{
    state.counters["renders_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<float> a(N, 0.5f), b(N);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), N * sizeof(float));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopy);

void BM_NormalDefault(benchmark::State& state)
{
    YSignalGenerator g;
    double value = 5.0;
    for (auto _ : state)
    {
        g.ActiveSettings.value = value;
        value = value < 14.0 ? value + 0.37 : 0.0;
        g.Update();
        benchmark::DoNotOptimize(g.GetTable());
    }
    Report(state);
}
BENCHMARK(BM_NormalDefault);

void BM_NormalFullChain(benchmark::State& state)
{
    YSignalGenerator g;
    YSignalGenerator::Settings& s = g.PendingSettings;
    s.EnvelopeDepth = 0.3;
    s.StepDepth = 0.4;
    s.Phase = 0.1;
    s.Skew = 0.5;
    s.FullSkew = -0.2;
    s.Halve = 0.3;
    s.Harmonic[1] = 0.3;
    s.Smoothness = 0.5;
    s.PostEnable = true;
    g.TransformEnable = true;
    g.AmplitudeTransformEnable = true;
    g.CommitSettings();
    for (auto _ : state)
    {
        g.Update();
        benchmark::DoNotOptimize(g.GetTable());
    }
    Report(state);
}
BENCHMARK(BM_NormalFullChain);

void BM_Harmonics(benchmark::State& state)
{
    YSignalGenerator g;
    g.Mode = YSignalGenerator::kHarmonics;
    g.Count = int32_t(state.range(0));
    for (int32_t k = 0; k < g.Count; ++k)
        g.PendingHarmonics.Magnitudes[k] = 1.0f / float(k + 1);
    g.CommitSettings();
    for (auto _ : state)
    {
        g.Update();
        benchmark::DoNotOptimize(g.GetTable());
    }
    Report(state);
}
BENCHMARK(BM_Harmonics)->Arg(32)->Arg(256);
}  // namespace
