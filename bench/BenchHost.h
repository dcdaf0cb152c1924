// What several benchmarks share: a host interface that answers nothing, one second of a sung
// "ah" 30 cents above A3 at 48 kHz, so that a pitch corrector corrects all the time, and the
// seconds-of-audio-per-second counter.
#pragma once

#include "plugin/YAudioPluginInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace bench
{
constexpr double kVoiceRate = 48000.0;

class Host : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};

inline std::vector<float> Voice()
{
    std::vector<float> v(static_cast<size_t>(kVoiceRate));
    const double f = 220.0 * std::exp2(0.3 / 12.0);
    const double formants[3][3] = {{800.0, 80.0, 1.0}, {1150.0, 90.0, 0.5}, {2900.0, 120.0, 0.25}};
    for (size_t i = 0; i < v.size(); ++i)
    {
        double s = 0.0;
        for (int h = 1; h * f < 5000.0; ++h)
        {
            double w = 0.03;
            for (const auto& F : formants) w += F[2] / (1.0 + std::pow((h * f - F[0]) / F[1], 2.0));
            s += w / std::sqrt(double(h)) * std::sin(2.0 * std::numbers::pi * f * h * double(i) / kVoiceRate + 0.7 * h * h);
        }
        v[i] = float(0.1 * s);
    }
    return v;
}
// The "audio_s_per_s" counter: `samples` at `rate` processed once per iteration.
inline void ReportAudioRate(benchmark::State& state, size_t samples, double rate)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / rate * double(state.iterations()), benchmark::Counter::kIsRate);
}
}  // namespace bench
