// The product as a VST 3 host drives it: made by the entry's creation, wrapped in the adapter,
// initialised, set up and activated, then fed stereo blocks through `process` with the host's
// parameter changes, and its state moved through `getState`/`setState`.
#pragma once

#include "ProductTestSupport.h"

#include "hosts/VST3HostFakes.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace product_test
{
class ProductHost
{
public:
    static constexpr Steinberg::Vst::ParamID kBypass = 32767;

    explicit ProductHost(double rate = 48000.0, int32_t maximumBlock = 4096,
                         Steinberg::int32 mode = Steinberg::Vst::kRealtime)
        : m_Rate(rate), m_Mode(mode)
    {
        m_Adapter = new YAudioPluginVST3Adapter(CreatePluginInstance(EntryDescriptor()));
        m_Adapter->initialize(nullptr);
        Steinberg::Vst::ProcessSetup setup{mode, Steinberg::Vst::kSample32, maximumBlock, rate};
        m_Adapter->setupProcessing(setup);
        m_Adapter->setActive(true);
        m_Adapter->setProcessing(true);
    }
    ~ProductHost()
    {
        m_Adapter->setProcessing(false);
        m_Adapter->setActive(false);
        m_Adapter->terminate();
        static_cast<Steinberg::Vst::IComponent*>(m_Adapter)->release();
    }
    ProductHost(const ProductHost&) = delete;
    ProductHost& operator=(const ProductHost&) = delete;

    YAudioPluginVST3Adapter& Adapter() { return *m_Adapter; }
    CustomPlugin& Product() { return *dynamic_cast<CustomPlugin*>(m_Adapter->GetPlugin()); }
    double Rate() const { return m_Rate; }
    int32_t Latency() { return int32_t(m_Adapter->getLatencySamples()); }

    // A change the host sends with the next block, at offset 0.
    void Set(Steinberg::Vst::ParamID id, double value) { m_Changes.push_back({id, value}); }

    // Stereo input through blocks of the given lengths (the last repeats until the input ends);
    // each block carries the changes set before it. Returns both output channels.
    std::vector<std::vector<float>> Render(const std::vector<float>& left, const std::vector<float>& right,
                                           std::vector<int32_t> blocks = {256})
    {
        std::vector<std::vector<float>> out(2, std::vector<float>(left.size(), 0.0f));
        size_t at = 0, b = 0;
        std::vector<float> in[2], o[2];
        while (at < left.size())
        {
            const int32_t n = blocks[std::min(b++, blocks.size() - 1)];
            const size_t m = std::min(size_t(n), left.size() - at);
            for (int c = 0; c < 2; ++c)
            {
                const std::vector<float>& source = c == 0 ? left : right;
                in[c].assign(source.begin() + long(at), source.begin() + long(at + m));
                o[c].assign(m, 0.0f);
            }
            Block(in, o, int32_t(m));
            for (int c = 0; c < 2; ++c) std::copy(o[c].begin(), o[c].end(), out[size_t(c)].begin() + long(at));
            at += m;
        }
        return out;
    }

    std::vector<uint8_t> SaveState()
    {
        vst3_fakes::MemoryStream stream;
        static_cast<Steinberg::Vst::IComponent*>(m_Adapter)->getState(&stream);
        return stream.bytes;
    }
    Steinberg::tresult LoadState(const std::vector<uint8_t>& bytes)
    {
        vst3_fakes::MemoryStream stream;
        stream.bytes = bytes;
        return static_cast<Steinberg::Vst::IComponent*>(m_Adapter)->setState(&stream);
    }

private:
    void Block(std::vector<float>* in, std::vector<float>* out, int32_t frames)
    {
        std::vector<vst3_fakes::Queue> queues(m_Changes.size());
        vst3_fakes::Changes changes;
        for (size_t i = 0; i < m_Changes.size(); ++i)
        {
            queues[i].id = m_Changes[i].first;
            queues[i].points = {{0, m_Changes[i].second}};
            changes.queues.push_back(&queues[i]);
        }
        m_Changes.clear();
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        Steinberg::Vst::AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;
        Steinberg::Vst::ProcessData data{};
        data.processMode = m_Mode;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        m_Adapter->process(data);
        // As a host's audio rate would: the instance's worker is done before the next block.
        m_Adapter->GetPlugin()->WaitForDeferredWork();
    }

    YAudioPluginVST3Adapter* m_Adapter = nullptr;
    double m_Rate;
    Steinberg::int32 m_Mode;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> m_Changes;
};

// A sung-like tone: a 220 Hz fundamental with falling harmonics and a slow vibrato, at about
// -12 dBFS peak.
inline std::vector<float> SungTone(double rate, double seconds, double hz = 220.0)
{
    const size_t n = size_t(rate * seconds);
    std::vector<float> x(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / rate;
        phase += 2.0 * 3.14159265358979323846 * hz * (1.0 + 0.003 * std::sin(2.0 * 3.14159265358979323846 * 5.0 * t)) / rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / double(h * h);
        x[i] = float(0.17 * v);
    }
    return x;
}
}  // namespace product_test
