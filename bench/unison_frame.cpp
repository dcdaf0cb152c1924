// Throughput of the unison module's frame process with 4, 16 and 50 voices, stereo at 48 kHz on
// its default frame grid (N 2048, hop 512), framed the way the spectral variant frames it (Hann
// frames, mid/side), in seconds of audio processed per second, next to a plain copy of the same
// buffers and the framing alone (no voices, the dry part only) measured in the same run.
#include "BenchHost.h"

#include "modules/unison/YS_UnisonPlugin.h"
#include "pitch/YSpectralState.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChannels = 2;

class Framing : public YSpectralState
{
public:
    explicit Framing(YS_UnisonPlugin& unison) : m_Unison(unison) {}
    void ProcessSpectra(float* const* in, float* const* out, int n) override
    {
        m_Unison.ProcessFrame(const_cast<float**>(in), const_cast<float**>(out), n);
    }

private:
    YS_UnisonPlugin& m_Unison;
};

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> input = bench::Voice();
    std::vector<std::vector<float>> output(kChannels, std::vector<float>(input.size()));
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            for (auto& out : output)
                std::memcpy(out.data() + at, input.data() + at, std::min<size_t>(kBlock, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output[0].data());
        benchmark::ClobberMemory();
    }
    Report(state, input.size());
}

// range(0): the "Voices" value (0: the framing and the dry part alone).
void BM_UnisonFrames(benchmark::State& state)
{
    const std::vector<float> input = bench::Voice();
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = YString::FromCString("Sirelo");
    auto unison = std::make_unique<YS_UnisonPlugin>(descriptor);
    unison->Initialize();
    YUnisonFrameLayout layout;
    unison->SetFrameLayout(layout);
    unison->SetSampleRate(kRate);
    unison->SetChannelCount(kChannels);
    unison->Setup();
    const double voices = double(state.range(0));
    unison->m_Voices.Value().Set(voices);
    unison->m_Voices.SetTarget(voices);
    Framing framing(*unison);
    framing.SetLayout(kChannels, kChannels, 1, 1);
    framing.UpdateOverlap(layout.frameSize, layout.overlap);
    framing.Prepare();
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kBlock)), out = in;
    std::vector<const float*> ip(kChannels);
    std::vector<float*> op(kChannels);
    for (auto _ : state)
    {
        for (size_t at = 0; at + kBlock <= input.size(); at += kBlock)
        {
            for (int c = 0; c < kChannels; ++c)
            {
                // Mid carries the voice, side a little of it: the frames the variant hands over.
                for (int i = 0; i < kBlock; ++i) in[size_t(c)][size_t(i)] = input[at + size_t(i)] * (c == 0 ? 1.0f : 0.1f);
                ip[size_t(c)] = in[size_t(c)].data();
                op[size_t(c)] = out[size_t(c)].data();
            }
            framing.Process(ip.data(), op.data(), kBlock);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    Report(state, input.size() / kBlock * kBlock);
}
}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnisonFrames)->Arg(0)->Arg(4)->Arg(16)->Arg(50)->Unit(benchmark::kMillisecond);
