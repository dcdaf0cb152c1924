// The delay lines while they change length (Tape gliding, Modern crossfading), the tap delay and
// the distortion with every section on, stereo at 48 kHz in 512-sample blocks, each in seconds of
// audio per second ("audio_s_per_s") next to a plain copy of the same audio in the same run.
#include "BenchStereo.h"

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
constexpr double kRate = bench::kStereoRate;
constexpr int32_t kBlock = bench::kStereoBlock;
constexpr size_t kSecond = bench::kStereoSecond;
using bench::Noise;

void BM_PlainCopyStereo(benchmark::State& state) { bench::PlainCopyStereo(state); }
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
    bench::ReportStereoSecond(state);
}
BENCHMARK(BM_LinesChangingLength)->Arg(0)->Arg(1)->Arg(2);

using bench::Host;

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
    YDelayTap& tap = bench::AttachStereo<YDelayTap>(host);
    tap.m_Algorithm.Value().Set(int32_t(state.range(0)));
    Set(tap.m_Delay, 0.3);
    Set(tap.m_Volume, 0.8);
    Set(tap.m_Gain, 3.0);
    Set(tap.m_Panorama, 0.3);
    Set(tap.m_PanoramaLaw, 3.0);
    bench::RunStereoHost(state, host);
}
BENCHMARK(BM_TapDelay)->Arg(0)->Arg(1);

void BM_DistortionAllSections(benchmark::State& state)
{
    Host host;
    YDistortion& d = bench::AttachStereo<YDistortion>(host);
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
    bench::RunStereoHost(state, host);
}
BENCHMARK(BM_DistortionAllSections);
}  // namespace
