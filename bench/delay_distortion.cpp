// The delay lines while they change length (Tape gliding, Modern crossfading), the tap delay and
// the distortion with every section on, stereo at 48 kHz in 512-sample blocks, each in seconds of
// audio per second ("audio_s_per_s") next to a plain copy of the same audio in the same run.
#include "BenchHost.h"

#include "dsp/YCrossfadeDelayLine.h"
#include "dsp/YFractionalDelayLine.h"
#include "modules/delay/YDelayTap.h"
#include "modules/distortion/YDistortion.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr size_t kSecond = 94 * kBlock;  // about one second at 48 kHz

std::vector<float> Noise(size_t n, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kSecond) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> l = Noise(kSecond, 1, 0.5f), r = Noise(kSecond, 2, 0.5f);
    std::vector<float> outL(kSecond), outR(kSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock)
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

// range(0): 0 Tape (a new length every block: always gliding), 1 Modern (a new length every block:
// always crossfading), 2 Tape at a fixed length (the plain delay).
void BM_LinesChangingLength(benchmark::State& state)
{
    const int kind = int(state.range(0));
    std::vector<float> data[2] = {Noise(kSecond, 1, 0.5f), Noise(kSecond, 2, 0.5f)};
    YFractionalDelayLine lines[2];
    for (auto& line : lines)
    {
        line.Reserve(int32_t(kRate));
        line.Restart(int32_t(0.05 * kRate));
    }
    int32_t block = 0;
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock, ++block)
        {
            const int32_t length = kind == 2 ? 4800 : 4800 + 2400 * (block % 3);
            for (int c = 0; c < 2; ++c)
            {
                if (kind == 1)
                {
                    YCrossfadeDelayLine::SetLength(lines[c], length);
                    YCrossfadeDelayLine::ProcessBlock(lines[c], data[c].data() + at, kBlock);
                }
                else
                {
                    lines[c].SetLength(length);
                    lines[c].ProcessBlock(data[c].data() + at, kBlock);
                }
            }
        }
        benchmark::DoNotOptimize(data[0].data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_LinesChangingLength)->Arg(0)->Arg(1)->Arg(2);

using bench::Host;

template <class Module>
Module& Attach(Host& host)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto made = std::make_unique<Module>(d);
    Module& module = *made;
    module.SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(2, 2);
    host.UpdateSetup(false);
    return module;
}

void RunHost(benchmark::State& state, Host& host)
{
    const std::vector<float> l = Noise(kSecond, 1, 0.5f), r = Noise(kSecond, 2, 0.5f);
    std::vector<float> outL(kSecond), outR(kSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock)
        {
            float* in[2] = {const_cast<float*>(l.data()) + at, const_cast<float*>(r.data()) + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            host.ProcessAudio(in, out, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.ResetTarget();
    p.ResetRamp();
}

// range(0): the algorithm (0 Tape, 1 Modern); 0.3 s, gain, volume and panorama away from unity.
void BM_TapDelay(benchmark::State& state)
{
    Host host;
    YDelayTap& tap = Attach<YDelayTap>(host);
    tap.m_Algorithm.Value().Set(int32_t(state.range(0)));
    Set(tap.m_Delay, 0.3);
    Set(tap.m_Volume, 0.8);
    Set(tap.m_Gain, 3.0);
    Set(tap.m_Panorama, 0.3);
    Set(tap.m_PanoramaLaw, 3.0);
    RunHost(state, host);
}
BENCHMARK(BM_TapDelay)->Arg(0)->Arg(1);

void BM_DistortionAllSections(benchmark::State& state)
{
    Host host;
    YDistortion& d = Attach<YDistortion>(host);
    d.m_Destroyer.SetNormalized(1.0);
    d.m_Style.Value().Set(4);
    for (YParameterDouble* p : {&d.m_Devastator, &d.m_Fatalizer, &d.m_Annihilator, &d.m_Demolisher})
        Set(*p, 0.3);
    Set(d.m_Reducer, 9000.0);
    Set(d.m_SampleHold, 0.4);
    Set(d.m_Crusher, 0.5);
    Set(d.m_DryWet, 0.8);
    Set(d.m_GateThreshold, -60.0);
    d.ApplyParameterChanges();
    RunHost(state, host);
}
BENCHMARK(BM_DistortionAllSections);
}  // namespace
