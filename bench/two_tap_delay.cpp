// The two-tap delay "Delay", stereo at 48 kHz: one tap at its defaults (100 ms, "Classic"), two
// taps with Shuffle, each in seconds of audio per second ("audio_s_per_s") next to a plain copy
// of the same audio in the same run.
#include "ModuleBench.h"

#include "modules/delay/YDelay.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace module_bench;

void BM_PlainCopyStereo(benchmark::State& state) { PlainCopyStereo(state); }
BENCHMARK(BM_PlainCopyStereo);

// range(0): the algorithm (0 Tape, 1 Modern); tap 1 alone at its defaults, panned a little so
// that the stereo matrix mixes both lines.
void BM_DelayOneTap(benchmark::State& state)
{
    YDelay delay(Descriptor());
    SetUp(delay, 1);
    delay.m_Taps[0].m_Algorithm.Value().Set(int32_t(state.range(0)));
    Set(delay.m_Taps[0].m_Panorama, 0.3);
    Run(state, delay, 1);
}
BENCHMARK(BM_DelayOneTap)->Arg(0)->Arg(1);

// range(0): the tap order (0 "Parallel", 1 "Serial"); both taps on, each with its pair of shuffle
// lines, different times and modes.
void BM_DelayTwoTapsWithShuffle(benchmark::State& state)
{
    YDelay delay(Descriptor());
    SetUp(delay, 1);
    delay.m_DelayMode.Value().Set(int32_t(state.range(0)));
    delay.m_Taps[1].m_TapSwitch.SetNormalized(1.0);
    delay.m_Taps[1].m_TapSwitch.NotifyChanged();
    Set(delay.m_Taps[0].m_Shuffle, 1.0);
    Set(delay.m_Taps[1].m_Shuffle, -0.5);
    Set(delay.m_Taps[1].m_Delay, 0.37);
    Set(delay.m_Taps[1].m_Panorama, -0.6);
    delay.m_Taps[1].m_Mode.Value().Set(2);  // "PingPong"
    Run(state, delay, 1);
}
BENCHMARK(BM_DelayTwoTapsWithShuffle)->Arg(0)->Arg(1);
}  // namespace
