// Seconds of audio per second of work: 60 ADSR voices with tremolo at 48 kHz (the harmonizer's
// worst case), and the per-sample log-frequency values of a modulated frequency parameter, each
// against a plain copy of the same number of samples in the same run. Counters give samples per
// second; the "AudioSecondsPerSecond" counter divides by 48000.
#include "dsp/generator/YADSR.h"
#include "parameters/YFrequencyRamp.h"
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterLogScale.h"
#include "parameters/YParameterModulation.h"

#include "ModulationBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;
constexpr int32_t kVoices = 60;
constexpr double kRate = 48000.0;

void Count(benchmark::State& state, int64_t samplesPerIteration)
{
    const double samples = double(state.iterations()) * double(samplesPerIteration);
    state.SetItemsProcessed(int64_t(samples));
    state.counters["AudioSecondsPerSecond"] =
        benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

// Reference: copying the 60 voices' worth of output samples.
void PlainCopyVoices(benchmark::State& state)
{
    std::vector<float> a(size_t(kBlock) * kVoices, 0.25f), b(a.size());
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(float));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Count(state, kBlock);
}

// 60 voices in sustain with tremolo (each with its own start), one block of 256 samples each.
void AdsrVoicesWithTremolo(benchmark::State& state)
{
    YADSR adsr;
    adsr.SampleRate = kRate;
    adsr.ActiveSettings.Tremolo = 0.4;
    adsr.ActiveSettings.Sustain = 0.7;
    adsr.ActiveSettings.Release = 2.0;
    adsr.Update();
    std::vector<std::unique_ptr<YADSRVoice>> voices;
    for (int32_t i = 0; i < kVoices; ++i)
    {
        voices.push_back(std::make_unique<YADSRVoice>());
        voices.back()->MakeIdle();
        adsr.PrepareVoice(*voices.back());
        adsr.StartVoice(*voices.back(), i * 3, nullptr);
    }
    std::vector<float> out(size_t(kBlock) * kVoices);
    int64_t block = 0;
    for (auto _ : state)
    {
        adsr.NotifyChanged(adsr.TemplateVoice, 120.0);
        for (int32_t v = 0; v < kVoices; ++v)
        {
            YADSRVoice& voice = *voices[size_t(v)];
            float* o = out.data() + size_t(v) * kBlock;
            for (int32_t k = 0; k < kBlock; ++k) o[k] = float(adsr.ProcessSample(voice, 1.0));
            // Now and then a note ends and another begins, as played notes do.
            if ((block + v) % 200 == 0) adsr.ReleaseVoice(voice, 0.0, true, nullptr);
            if ((block + v) % 200 == 100) adsr.StartVoice(voice, 0.0, nullptr);
        }
        ++block;
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, kBlock);
}


// Reference: copying one block of doubles.
void PlainCopyRamp(benchmark::State& state)
{
    std::vector<double> a(kBlock, 440.0), b(kBlock);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(double));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Count(state, kBlock);
}

// A cutoff frequency ramping over the block and modulated by a rendered source in the linear
// frequency domain.
void ModulatedFrequencyRender(benchmark::State& state)
{
    BenchModulationHost host;
    BenchSine lfo;
    host.m_List.Add(&lfo);
    YParameterLogScale cutoff(20.0, 20000.0, 1000.0);
    cutoff.Register(nullptr, YString::FromCString("Cutoff"), YString(), YString());
    cutoff.EnableModulation(&host);
    YParameterModulation& m = *cutoff.GetModulationBlock();
    m.SetDomain(YParameterModulation::kDomainLinearFrequency);
    m.SetRowCount(1);
    m.SetSlotCount(0, 1);
    m.Matrix().Slot(0, 0).SetSource(0);
    m.Matrix().m_Depth.Value().Set(0.1);
    cutoff.SetModulationActive(true);
    cutoff.SetSmoothUnderModulation(true);
    YModulationVoice voice;
    voice.Prepare(1, kBlock, 4);
    voice.SetSourceActive(0, true);
    std::vector<double> values(kBlock);
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        cutoff.SetBlockValues(flip ? 300.0 : 3000.0, flip ? 3000.0 : 300.0);
        voice.StartBlock();
        YFrequencyRamp::Render(cutoff, &voice, kBlock, values.data());
        benchmark::DoNotOptimize(values.data());
    }
    Count(state, kBlock);
}
}  // namespace

BENCHMARK(PlainCopyVoices);
BENCHMARK(AdsrVoicesWithTremolo);
BENCHMARK(PlainCopyRamp);
BENCHMARK(ModulatedFrequencyRender);
