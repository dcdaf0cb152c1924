// The modular engine's block road: a chain of eight unity modules on bus 0 at 128-sample blocks,
// stereo at 48 kHz, against a plain copy of the same block in the same run.
#include "engine/YQuintorPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 128;

class Unity : public YAudioPlugin
{
public:
    explicit Unity(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
            if (inputs[c] != outputs[c]) std::memcpy(outputs[c], inputs[c], size_t(count) * sizeof(float));
    }
};

std::unique_ptr<YAudioPlugin> MakeUnity(const YAudioPluginDescriptor& d) { return std::make_unique<Unity>(d); }

class Engine : public YQuintorPlugin
{
public:
    explicit Engine(const YAudioPluginDescriptor& d) : YQuintorPlugin(d, 6)
    {
        Registry().AddType(YString("Unity"), YString(), YString(), YString("Bench"), &MakeUnity, 1, 1, false);
    }
};

struct Block
{
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    explicit Block(int32_t channels)
    {
        in.assign(size_t(channels), std::vector<float>(kBlock, 0.25f));
        out.assign(size_t(channels), std::vector<float>(kBlock, 0.0f));
        for (int32_t c = 0; c < channels; ++c)
        {
            in[size_t(c)][0] = 0.5f;
            inPointers.push_back(in[size_t(c)].data());
            outPointers.push_back(out[size_t(c)].data());
        }
    }
};

void BM_ChainOfEightUnityModules(benchmark::State& state)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Bench");
    Engine engine(d);
    engine.Initialize();
    engine.SetSampleRate(48000.0);
    engine.SetChannelCount(2);
    engine.Setup();
    for (int32_t column = 0; column < 8; ++column)
        engine.CreateProcessor({0, column}, *engine.GetRegistry().FindType(YString("Unity")));
    engine.RebuildChainLocked();
    Block b(engine.GetInputBusCount() * engine.GetChannelStride());
    for (auto _ : state)
    {
        engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(b.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ChainOfEightUnityModules);

void BM_PlainCopy(benchmark::State& state)
{
    Block b(2);
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c) std::memcpy(b.outPointers[size_t(c)], b.inPointers[size_t(c)], kBlock * sizeof(float));
        benchmark::DoNotOptimize(b.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainCopy);
}  // namespace
