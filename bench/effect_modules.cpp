// Throughput of the volume and panorama, Ratio, dynamics and saturator modules (and the
// multiband forms of the last three): stereo, 48 kHz, 256-sample blocks through the instance's
// gate, in seconds of audio processed per second, next to a plain copy of the same stereo
// buffers in the same run. Each module runs with a setting that makes it work: panned and
// widened, a ratio between its inputs, a compressor with RMS detection and look-ahead, a driven
// curve with harmonics and the compander.
#include "BenchHost.h"

#include "modules/YDynamics.h"
#include "modules/YLisquell.h"
#include "modules/YSaturator.h"
#include "modules/YSaturatorMB.h"
#include "modules/ratio/YRatio.h"
#include "modules/ratio/YRatioMB.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr size_t kSamples = 188 * kBlock;  // about one second of whole blocks
constexpr int32_t kChannels = 2;

std::vector<float> Noise(unsigned seed) { return bench::Noise(kSamples, seed); }

void Report(benchmark::State& state) { bench::ReportAudioRate(state, kSamples, kRate); }

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString::FromCString("Sirelo");
    return d;
}

void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
    p.NotifyChanged();
}

void SetUp(YAudioPlugin& m, int32_t buses)
{
    m.SetSleepOnSilence(false);
    m.Initialize();
    m.SetSampleRate(kRate);
    m.SetChannelCount(kChannels);
    m.SetBusCounts(buses, 1);
    m.Setup();
}

// Whole signals through the gate in blocks; the side chain on bus 1 when there are two buses.
void Run(benchmark::State& state, YAudioPlugin& m, int32_t buses)
{
    const std::vector<float> l = Noise(1), r = Noise(2), sl = Noise(3), sr = Noise(4);
    std::vector<float> outL(kSamples), outR(kSamples);
    const int32_t stride = std::max(m.GetChannelStride(), kChannels);
    std::vector<float*> in(size_t(stride * buses), nullptr), out(size_t(stride), nullptr);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            in[0] = const_cast<float*>(l.data() + at);
            in[1] = const_cast<float*>(r.data() + at);
            if (buses > 1)
            {
                in[size_t(stride)] = const_cast<float*>(sl.data() + at);
                in[size_t(stride) + 1] = const_cast<float*>(sr.data() + at);
            }
            out[0] = outL.data() + at;
            out[1] = outR.data() + at;
            m.ProcessAudio_Gate(in.data(), out.data(), kBlock, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            std::memcpy(outL.data() + at, l.data() + at, kBlock * sizeof(float));
            std::memcpy(outR.data() + at, r.data() + at, kBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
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
