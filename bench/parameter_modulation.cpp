// Cost of a parameter's modulation block on the parameter's per-block road: the same continuous
// parameter read and rendered without a block, with an empty block (no sources, drift off) and,
// for scale, with two rows of rendered sources, in the same run. Counters give samples per
// second; an empty block should cost the same as none.
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"

#include "ModulationBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;


struct Road
{
    BenchModulationHost host;
    BenchSine lfo;
    YParameterPercent parameter;
    YModulationVoice voice;
    std::vector<float> out = std::vector<float>(kBlock);
    bool flip = false;

    // kind 0: no block; 1: an empty block; 2: two rows of sources.
    explicit Road(int kind)
    {
        host.m_List.Add(&lfo);
        parameter.Register(nullptr, YString::FromCString("Cutoff"), YString(), YString());
        voice.Prepare(1, kBlock, 4);
        voice.SetSourceActive(0, true);
        if (kind >= 1) parameter.EnableModulation(&host);
        if (kind == 2)
        {
            YParameterModulation& block = *parameter.GetModulationBlock();
            block.SetRowCount(2);
            for (int32_t r = 0; r < 2; ++r)
            {
                block.SetSlotCount(r, 1);
                block.Matrix().Slot(r, 0).SetSource(0);
            }
            block.Matrix().m_Depth.Value().Set(0.5);
        }
    }

    // One block as a module runs it: decide whether the parameter moves or is modulated, then
    // render its values (a ramp when it moves).
    float Run()
    {
        flip = !flip;
        parameter.SetBlockValues(flip ? 0.2 : 0.6, flip ? 0.6 : 0.2);
        YParameterModulation* block = parameter.GetModulationBlock();
        const bool modulated =
            block && block->IsEnabled() && (block->GetRowCount() > 0 || block->IsActive());
        parameter.SetModulationActive(modulated);
        voice.StartBlock();
        parameter.RenderBlock(&voice, kBlock, out.data());
        return out[kBlock - 1];
    }
};

void Run(benchmark::State& state, int kind)
{
    Road road(kind);
    for (auto _ : state) benchmark::DoNotOptimize(road.Run());
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

// The single-value read of a block whose modulation holds: the target, or the block's Apply.
void Read(benchmark::State& state, int kind)
{
    Road road(kind);
    double x = 0.3;
    for (auto _ : state)
    {
        YParameterModulation* block = road.parameter.GetModulationBlock();
        double v = road.parameter.GetTarget() + x;
        if (block && block->IsEnabled() && (block->GetRowCount() > 0 || block->IsActive()))
            v = block->Apply(v, &road.voice, 0);
        benchmark::DoNotOptimize(v);
        x = x > 0.5 ? 0.1 : x + 1e-3;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
}  // namespace

BENCHMARK_CAPTURE(Run, WithoutBlock, 0);
BENCHMARK_CAPTURE(Run, EmptyBlock, 1);
BENCHMARK_CAPTURE(Run, TwoSourceRows, 2);
BENCHMARK_CAPTURE(Read, WithoutBlock, 0);
BENCHMARK_CAPTURE(Read, EmptyBlock, 1);
