// Throughput of the volume and panorama, Ratio, dynamics and saturator modules (and the
// multiband forms of the last three): stereo, 48 kHz, 256-sample blocks through the instance's
// gate, in seconds of audio processed per second, next to a plain copy of the same stereo
// buffers in the same run. Each module runs with a setting that makes it work: panned and
// widened, a ratio between its inputs, a compressor with RMS detection and look-ahead, a driven
// curve with harmonics and the compander.
#include "ModuleBench.h"
#include "modules/YDynamics.h"
#include "modules/YLisquell.h"
#include "modules/YSaturator.h"
#include "modules/YSaturatorMB.h"
#include "modules/ratio/YRatio.h"
#include "modules/ratio/YRatioMB.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace module_bench;

void BM_PlainCopyStereo(benchmark::State& state) { PlainCopyStereo(state); }
BENCHMARK(BM_PlainCopyStereo);

void BM_VolPan(benchmark::State& state)
{
    YLisquell m(Descriptor());
    SetUp(m, 1);
    Set(m.m_Gain, 3.0);
    Set(m.m_Panorama, 0.3);
    Set(m.m_PanoramaLaw, 3.0);
    Set(m.m_Widening, 0.5);
    Run(state, m, 1);
}
BENCHMARK(BM_VolPan);

void BM_Ratio(benchmark::State& state)
{
    YRatio m(Descriptor());
    SetUp(m, 2);
    Set(m.m_Ratio, 0.3);
    Set(m.m_Panorama, -0.2);
    Run(state, m, 2);
}
BENCHMARK(BM_Ratio);

void Compress(YDynamics& m)
{
    m.m_Processor[0].group.Set(true);
    m.m_Processor[0].group.NotifyChanged();
    Set(m.m_Processor[0].threshold, 0.3);
    Set(m.m_Processor[0].ratio, 4.0);
    Set(m.m_RMSLength, 0.01);
    Set(m.m_LookAhead, 0.005);
}

void BM_Dynamics(benchmark::State& state)
{
    YDynamics m(Descriptor());
    SetUp(m, 2);
    Compress(m);
    Run(state, m, 2);
}
BENCHMARK(BM_Dynamics);

void BM_Saturator(benchmark::State& state)
{
    YSaturator m(Descriptor());
    SetUp(m, 1);
    Set(m.m_InputGain, 6.0);
    Set(m.m_Threshold, 0.5);
    m.m_Harmonics.Set(true);
    m.m_Harmonics.NotifyChanged();
    Set(m.m_Harmonic[1], 0.2);
    m.m_Compander.Set(true);
    m.m_Compander.NotifyChanged();
    Run(state, m, 1);
}
BENCHMARK(BM_Saturator);

template <class Container>
void RunMultiband(benchmark::State& state, int32_t buses)
{
    Container m(Descriptor());
    SetUp(m, buses);
    m.ResetBands(6, true);
    m.ReInitializeCrossover(true);
    Run(state, m, buses);
}
void BM_SatMB(benchmark::State& state) { RunMultiband<YSaturatorMB>(state, 1); }
BENCHMARK(BM_SatMB);
void BM_RatioMB(benchmark::State& state) { RunMultiband<YRatioMB>(state, 2); }
BENCHMARK(BM_RatioMB);
}  // namespace
