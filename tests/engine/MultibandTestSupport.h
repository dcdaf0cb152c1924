// A multiband container for tests: band processors that pass their input at unity, double it or
// delay it by N samples, with a settable latency report, tail, sleep tail and block limit.
#pragma once

#include "engine/YAudioPluginMB.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace multiband_test
{
class BandModule : public YAudioPlugin
{
public:
    enum Kind { kUnity, kDouble, kDelay };
    BandModule(const YAudioPluginDescriptor& d, Kind kind, int32_t delay) : YAudioPlugin(d), kind(kind), delay(delay)
    {
        level.Value().SetRange(0.0, 1.0);
    }

    Kind kind;
    int32_t delay;
    int32_t tail = 0;
    int32_t sleepTail = 0;
    int64_t processed = 0;
    YParameterDouble level;
    // The delay line per channel slot (made at set-up).
    std::vector<std::vector<float>> lines;
    std::vector<int32_t> positions;

    void RegisterParameters() override
    {
        YAudioPlugin::RegisterParameters();
        level.Register(this, YString("Level"), YString("Level"), YString());
    }
    void Setup_Locked() override
    {
        YAudioPlugin::Setup_Locked();
        const int32_t slots = std::max(GetInputBusCount(), 1) * GetChannelStride();
        lines.assign(size_t(slots), std::vector<float>(size_t(std::max(delay, 1)), 0.0f));
        positions.assign(size_t(slots), 0);
    }
    // A latency report that differs from what the module does (-1: the true one).
    int32_t reportedLatency = -1;
    int32_t GetLatency() override { return reportedLatency >= 0 ? reportedLatency : (kind == kDelay ? delay : 0); }
    int32_t GetTailLength() override { return tail; }
    int32_t GetSleepTail() override { return sleepTail; }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        const int32_t stride = GetChannelStride();
        for (int32_t g = 0; g < GetOutputBusCount(); ++g)
            for (int32_t c = 0; c < GetProcessingChannelCount(); ++c)
            {
                const int32_t slot = g * stride + c;
                float* out = outputs[slot];
                const float* in = inputs && g < GetInputBusCount() ? inputs[slot] : nullptr;
                if (!out) continue;
                for (int32_t i = 0; i < count; ++i)
                {
                    const float x = in ? in[i] : 0.0f;
                    if (kind == kDelay && delay > 0)
                    {
                        auto& line = lines[size_t(slot)];
                        int32_t& p = positions[size_t(slot)];
                        out[i] = line[size_t(p)];
                        line[size_t(p)] = x;
                        p = (p + 1) % delay;
                    }
                    else
                        out[i] = kind == kDouble ? 2.0f * x : x;
                }
            }
        processed += count;
    }
};

class TestMB : public YAudioPluginMB
{
public:
    // kinds: one entry per band processor (at most six are accepted).
    TestMB(const YAudioPluginDescriptor& d, const std::vector<BandModule::Kind>& kinds, int32_t delay = 64)
        : YAudioPluginMB(d)
    {
        SetIdentity(YString("YTestMB"), YString("Tools"));
        for (BandModule::Kind k : kinds) Add(k, delay);
    }
    void Add(BandModule::Kind kind, int32_t delay)
    {
        auto band = std::make_unique<BandModule>(Descriptor(), kind, delay);
        bands.push_back(band.get());
        AddBandProcessor(std::move(band));
    }
    void AddMaster() { SetMasterProcessor(std::make_unique<BandModule>(Descriptor(), BandModule::kUnity, 0)); }
    static YAudioPluginDescriptor Descriptor()
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Band");
        return d;
    }
    std::vector<BandModule*> bands;
};

inline std::vector<BandModule::Kind> Unity(int32_t n) { return std::vector<BandModule::Kind>(size_t(n), BandModule::kUnity); }

// A container made, registered and set up: rate, stereo, blocks of up to 1024.
inline std::unique_ptr<TestMB> Make(const std::vector<BandModule::Kind>& kinds, double rate = 48000.0,
                                    uint8_t flags = YAudioPluginMB::kHasDryWet | YAudioPluginMB::kHasInputGain |
                                                    YAudioPluginMB::kHasOutputGain,
                                    uint8_t flags2 = YAudioPluginMB::kMasterSwitch, int32_t delay = 64)
{
    auto mb = std::make_unique<TestMB>(TestMB::Descriptor(), kinds, delay);
    mb->FeatureFlags = flags;
    mb->FeatureFlags2 = flags2;
    mb->Initialize();
    mb->SetSampleRate(rate);
    mb->SetChannelCount(2);
    mb->Setup();
    return mb;
}

// Sets the crossover type and slope and rebuilds as the menus' handler does.
inline void SetCrossover(YAudioPluginMB& mb, int32_t type, int32_t slope = YAudioPluginMB::kDefaultSlope)
{
    mb.CrossoverTypeParameter.Value().Set(type);
    mb.CrossoverAnalogModeParameter.Value().Set(slope);
    mb.ReInitializeCrossover(true);
    mb.Setup();
}

// Feeds a container blocks of stereo input with every buffer made beforehand, so that a
// counter around Feed sees only what the container does.
class Feeder
{
public:
    explicit Feeder(YAudioPlugin& p, int32_t block = 256) : m_Plugin(p), m_Block(block)
    {
        const int32_t stride = p.GetChannelStride();
        const int32_t slots = std::max(std::max(p.GetInputBusCount(), p.GetOutputBusCount()), 1) * stride;
        m_In.assign(size_t(slots), std::vector<float>(size_t(block), 0.0f));
        m_Out = m_In;
        m_InP.assign(size_t(slots), nullptr);
        m_OutP.assign(size_t(slots), nullptr);
    }
    // Runs the signals (both of one length) and appends the two output channels to out (whose
    // room the caller reserved, or that is null).
    void Feed(const std::vector<float>& left, const std::vector<float>& right, std::vector<std::vector<float>>* out)
    {
        const int32_t total = int32_t(left.size());
        for (int32_t at = 0; at < total; at += m_Block)
        {
            const int32_t n = std::min(m_Block, total - at);
            for (int32_t i = 0; i < n; ++i)
            {
                m_In[0][size_t(i)] = left[size_t(at + i)];
                m_In[1][size_t(i)] = right[size_t(at + i)];
            }
            for (size_t s = 0; s < m_In.size(); ++s) m_InP[s] = m_In[s].data(), m_OutP[s] = m_Out[s].data();
            m_Plugin.ProcessAudio_Gate(m_InP.data(), m_OutP.data(), n, nullptr);
            if (out)
                for (size_t c = 0; c < 2; ++c) (*out)[c].insert((*out)[c].end(), m_Out[c].begin(), m_Out[c].begin() + n);
        }
    }

private:
    YAudioPlugin& m_Plugin;
    int32_t m_Block;
    std::vector<std::vector<float>> m_In, m_Out;
    std::vector<float*> m_InP, m_OutP;
};

// Runs stereo signals through the container's gate in blocks; returns both output channels.
inline std::vector<std::vector<float>> RunBlocks(YAudioPlugin& p, const std::vector<float>& left,
                                                 const std::vector<float>& right, int32_t block = 256)
{
    Feeder feeder(p, block);
    std::vector<std::vector<float>> result(2);
    feeder.Feed(left, right, &result);
    return result;
}

inline std::vector<float> Impulse(int32_t length, int32_t at = 0)
{
    std::vector<float> x(size_t(length), 0.0f);
    x[size_t(at)] = 1.0f;
    return x;
}

inline std::vector<float> Noise(int32_t length, uint32_t seed)
{
    std::vector<float> x(size_t(length), 0.0f);
    uint32_t s = seed;
    for (float& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = float(int32_t(s >> 8) - (1 << 23)) / float(1 << 24);
    }
    return x;
}

inline std::vector<float> Sine(int32_t length, double hz, double rate, double amplitude = 0.5)
{
    std::vector<float> x(size_t(length), 0.0f);
    for (int32_t i = 0; i < length; ++i) x[size_t(i)] = float(amplitude * std::sin(2.0 * 3.141592653589793 * hz * i / rate));
    return x;
}
}  // namespace multiband_test
