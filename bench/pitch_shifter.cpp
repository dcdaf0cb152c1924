// Throughput of the pitch shifter at 48 kHz mono, in seconds of audio processed per second (the
// "times real time" figure), next to a plain copy of the same buffer measured in the same run.
// Two inputs: a steady harmonic tone, and a voice-like signal (a glottal-pulse-like harmonic
// series with vibrato and a slow glide, shaped by three vowel formants, with breath noise and
// pauses). The shifter runs as the corrector uses it (frame 1024, detection on), without and with
// formant correction.
//
// Run with --benchmark_repetitions=N --benchmark_report_aggregates_only=true and read the
// medians: the machine may be shared.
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

// Two seconds of a sung vowel: f0 around 180 Hz with a 5.5 Hz vibrato of +-30 cents and a glide
// of a fifth, harmonics falling at 12 dB per octave, weighted by formants at 700, 1220 and
// 2600 Hz; breath noise at -40 dB; a 200 ms pause every second.
std::vector<float> SungVowel()
{
    constexpr double kPi = std::numbers::pi;
    std::vector<float> v(size_t(kRate) * 2);
    uint32_t noise = 12345;
    double phase = 0.0;
    const double formants[3][3] = {{700.0, 110.0, 1.0}, {1220.0, 120.0, 0.5}, {2600.0, 160.0, 0.25}};
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double f0 = 180.0 * std::pow(1.5, t / 2.0) * std::pow(2.0, 30.0 / 1200.0 * std::sin(2.0 * kPi * 5.5 * t));
        phase += 2.0 * kPi * f0 / kRate;
        double s = 0.0;
        for (int h = 1; h * f0 < 5000.0; ++h)
        {
            const double f = h * f0;
            double gain = 0.0;
            for (const auto& fm : formants)
                gain += fm[2] / (1.0 + std::pow((f - fm[0]) / fm[1], 2.0));
            s += (0.05 + gain) / (h * h) * std::sin(h * phase);
        }
        noise = noise * 1664525u + 1013904223u;
        s += 0.01 * (double(noise >> 8) / double(1u << 24) - 0.5);
        const bool pause = std::fmod(t, 1.0) >= 0.8;
        v[i] = pause ? 0.0f : float(0.3 * s);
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

void Shift(benchmark::State& state, const std::vector<float>& input, double keepAmount)
{
    std::vector<float> output(input.size());
    YPitchShifter shifter;
    shifter.UpdateOverlap(1024, shifter.GetOverlapRatio());  // the corrector's frame at 48 kHz
    shifter.ratio = 1.0595;
    shifter.keepAmount = keepAmount;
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

void BM_PitchShifter(benchmark::State& state)
{
    Shift(state, Voice(), 0.0);
}

void BM_PitchShifterSungVowel(benchmark::State& state)
{
    Shift(state, SungVowel(), 0.0);
}

void BM_PitchShifterSungVowelFormants(benchmark::State& state)
{
    Shift(state, SungVowel(), 1.0);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchShifter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PitchShifterSungVowel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PitchShifterSungVowelFormants)->Unit(benchmark::kMillisecond);

}  // namespace
