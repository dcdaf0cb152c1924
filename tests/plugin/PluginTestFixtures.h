// A small gain instance with a settable latency and sleep tail, a fake oversampler, a fake host
// adapter, and a fixture that drives them like a host does.
#pragma once

#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YPluginOversampler.h"
#include "support/HeldElsewhere.h"
#include "support/IdleEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace plugin_test
{
using ::HeldElsewhere;

// Oversampling by sample repetition and decimation: exact for step signals, with a settable latency.
class FakeOversampler : public YPluginOversampler
{
public:
    int32_t latency = 12;
    int32_t tail = 5;
    int32_t factor = 1;

    void Configure(double, int32_t f, bool) override { factor = f; }
    void PrepareChannels(int32_t channels, int32_t maximumFrames) override
    {
        high.assign(size_t(channels), std::vector<float>(size_t(maximumFrames * factor), 0.0f));
        highOut = high;
    }
    int32_t GetLatency() const override { return latency; }
    int32_t GetTailLength() const override { return tail; }
    void Upsample(int32_t ch, const float* input, int32_t frames) override
    {
        for (int32_t i = 0; i < frames * factor; ++i)
        {
            high[size_t(ch)][size_t(i)] = input ? input[i / factor] : 0.0f;
            highOut[size_t(ch)][size_t(i)] = 0.0f;
        }
    }
    void UpsampleSilence(int32_t ch, int32_t frames) override
    {
        std::fill_n(highOut[size_t(ch)].begin(), frames * factor, 0.0f);
    }
    void Downsample(int32_t ch, float* output, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i) output[i] = highOut[size_t(ch)][size_t(i * factor)];
    }
    float* GetHighRateInput(int32_t ch) override { return high[size_t(ch)].data(); }
    float* GetHighRateOutput(int32_t ch) override { return highOut[size_t(ch)].data(); }

    std::vector<std::vector<float>> high, highOut;
};

// Records the values a ramp gives it.
class RecordingTarget : public YAutomationTarget
{
public:
    RecordingTarget() { values.reserve(256); }
    void SetAutomationTarget(double normalized) override { values.push_back(normalized); }
    std::vector<double> values;
};

class GainPlugin : public YAudioPlugin
{
public:
    explicit GainPlugin(const YAudioPluginDescriptor& d) : YAudioPlugin(d)
    {
        pieces.reserve(4096);
        notes.reserve(256);
        sideOutputs.reserve(256);
    }

    // With it set the instance builds an editor that shows nothing (tests of the editor's tick).
    bool withEditor = false;
    std::unique_ptr<YPluginEditor> BuildEditor() override
    {
        return withEditor ? std::make_unique<IdleEditor>() : nullptr;
    }

    float gain = 0.5f;
    int32_t latency = 0;
    int32_t sleepTail = 0;
    bool useOversampler = false;
    bool realOversampler = false;
    int32_t oversamplerLatency = 12;
    // Sends a note at this local offset during the piece with this index (-1: never).
    int32_t sendInPiece = -1;
    int32_t sendAtOffset = 0;

    std::vector<int32_t> pieces;
    struct Note
    {
        int32_t piece;
        uint8_t note;
        uint8_t kind;
    };
    std::vector<Note> notes;
    int64_t processedSamples = 0;
    int32_t applyCount = 0;

    // A real parameter of the instance's list: a change marks the instance.
    YParameterDouble level;
    // Calls of the hooks the instance events and the editor side run.
    int32_t clearCount = 0, rebuildCount = 0, notifiedRebuildCount = 0, resetCount = 0, relayoutCount = 0,
            refreshCount = 0;
    std::vector<std::pair<int32_t, int32_t>> commands;
    std::vector<std::pair<int32_t, int32_t>> sideOutputs;

    void RegisterParameters() override
    {
        YAudioPlugin::RegisterParameters();
        level.Register(this, YString("Level"), YString("Level"), YString());
        level.SetOption(YParameterBase::kOptionMarksOwner, true);
    }
    void ClearParameters() override { ++clearCount; }
    void ChooseOversamplingAtFirstSetup() { m_SleepAndCeilingFlags |= kChooseOversamplingAtFirstSetup; }
    void RebuildParameterTable(bool notify) override
    {
        ++rebuildCount;
        notifiedRebuildCount += notify ? 1 : 0;
    }
    // The latency a reset gives the instance (-1: it keeps its own), as a module whose frames
    // follow a setting.
    int32_t latencyAfterReset = -1;
    void ResetBasic() override
    {
        ++resetCount;
        if (latencyAfterReset >= 0) latency = latencyAfterReset;
    }
    void OnInstanceCommand(int32_t low, int32_t high) override { commands.emplace_back(low, high); }
    void RelayoutEditor() override { ++relayoutCount; }
    void UpdateEditorContents() override { ++refreshCount; }
    void SendSideOutput(int32_t channels, int32_t count) override
    {
        if (sideOutputs.size() < sideOutputs.capacity()) sideOutputs.emplace_back(channels, count);
    }

    int32_t GetLatency() override { return latency; }
    int32_t GetSleepTail() override { return sleepTail; }
    void ApplyParameterChanges() override { ++applyCount; }
    std::unique_ptr<YPluginOversampler> CreateOversampler() override
    {
        if (realOversampler) return YAudioPlugin::CreateOversampler();
        if (!useOversampler) return nullptr;
        auto o = std::make_unique<FakeOversampler>();
        o->latency = oversamplerLatency;
        return o;
    }
    void ProcessNote(YMIDINoteEvent& e) override
    {
        YAudioPlugin::ProcessNote(e);
        notes.push_back(Note{int32_t(pieces.size()), e.m_Note, e.m_Kind});
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
        {
            float* out = outputs[k];
            const float* in = inputs ? inputs[k] : nullptr;
            for (int32_t i = 0; i < count; ++i) out[i] = in ? in[i] * gain : 0.0f;
        }
        if (int32_t(pieces.size()) == sendInPiece) SendNote(sendAtOffset, 0, 64, 1.0, true);
        pieces.push_back(count);
        processedSamples += count;
    }
};

class FakeAdapter : public YAudioPluginInterface
{
public:
    FakeAdapter()
    {
        midiOffsets.reserve(64);
        latencies.reserve(64);
    }
    std::vector<int32_t> midiOffsets;
    std::vector<int32_t> latencies;
    // The thread of each report (VST 3 hosts want it on their UI thread).
    std::vector<std::thread::id> latencyThreads;
    std::vector<int32_t> begun, ended;
    std::vector<std::pair<int32_t, double>> performed;

    void BeginEdit(int32_t p) override { begun.push_back(p); }
    void PerformEdit(int32_t p, double v) override { performed.emplace_back(p, v); }
    void EndEdit(int32_t p) override { ended.push_back(p); }
    void GenerateMIDIEvent(int32_t offset, const uint8_t*) override { midiOffsets.push_back(offset); }
    void ReportLatency(int32_t latency) override
    {
        YAudioPluginInterface::ReportLatency(latency);
        latencies.push_back(latency);
        latencyThreads.push_back(std::this_thread::get_id());
    }
};

// Stereo buffers of one host block.
struct Block
{
    explicit Block(int32_t frames, int32_t channels = 2)
        : in(size_t(channels), std::vector<float>(size_t(frames), 0.0f)),
          out(size_t(channels), std::vector<float>(size_t(frames), 0.0f))
    {
        for (auto& c : in) inPointers.push_back(c.data());
        for (auto& c : out) outPointers.push_back(c.data());
    }
    void Fill(float v)
    {
        for (auto& c : in) std::fill(c.begin(), c.end(), v);
    }
    // The adapter rewrites the pointer arrays; each block starts from the buffers.
    void ResetPointers()
    {
        for (size_t c = 0; c < in.size(); ++c) inPointers[c] = in[c].data();
        for (size_t c = 0; c < out.size(); ++c) outPointers[c] = out[c].data();
    }
    int32_t Frames() const { return int32_t(in[0].size()); }
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
};

class PluginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPlugin::SetPluginSleepOnSilence(true);
        YAudioPluginDescriptor d;
        d.m_Name = YString("Gain");
        auto p = std::make_unique<GainPlugin>(d);
        plugin = p.get();
        adapter.AttachPlugin(std::move(p), YString("Test"));
    }
    void Start(double rate = 48000.0, int32_t inputs = 2, int32_t outputs = 2)
    {
        adapter.SetSampleRate(rate);
        adapter.SetChannelCounts(inputs, outputs);
        adapter.UpdateSetup(false);
    }
    void Run(Block& b)
    {
        b.ResetPointers();
        adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), b.Frames());
    }

    FakeAdapter adapter;
    GainPlugin* plugin = nullptr;
};
}  // namespace plugin_test
