// Throughput of the double tracker "Brisvane" and the "Mixer": stereo, 48 kHz, 256-sample blocks
// through the instance's gate, in seconds of audio processed per second, next to a plain copy of
// the same stereo buffers in the same run. The doubler runs at its defaults (with cubic and with
// sinc reads), with "Focus" at 200 Hz and with saturation; the mixer sums two inputs, and merges
// the second into the first by ring modulation and by frequency modulation.
#include "ModuleBench.h"
#include "modules/brisvane/YBrisvane.h"
#include "modules/mixer/YMixer.h"

#include <benchmark/benchmark.h>


namespace
{
using namespace module_bench;

void BM_PlainCopyStereo(benchmark::State& state) { PlainCopyStereo(state); }
BENCHMARK(BM_PlainCopyStereo);

void BM_Doubler(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1);
    Run(state, m, 1);
}
BENCHMARK(BM_Doubler);

void BM_DoublerSinc(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1, true);
    Run(state, m, 1);
}
BENCHMARK(BM_DoublerSinc);

void BM_DoublerFocusSaturation(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1);
    Set(m.m_Focus, 200.0);
    Set(m.m_Saturation, 0.3);
    Run(state, m, 1);
}
BENCHMARK(BM_DoublerFocusSaturation);

void BM_MixerTwoInputs(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    Set(m.GetInput(2).panorama, 0.3);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerTwoInputs);

void BM_MixerRingModulation(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    m.GetInput(2).mode.SetNormalized(3.0 / 7.0);
    Set(m.GetInput(2).dryWet, 1.5);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerRingModulation);

void BM_MixerFrequencyModulation(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    m.GetInput(2).mode.SetNormalized(1.0 / 7.0);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerFrequencyModulation);
}  // namespace
