// The delay module driven block by block at the level of its block process: parameters held at
// values (no ramps unless a test asks for them), the engine's parameter application, then whole
// signals through ProcessBasicPlugin with separate input and output buffers.
#pragma once

#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayTapEngine.h"

#include "ModuleTestSupport.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace delay_test_rig
{
using Signal = module_test::Signal;
using Signals = module_test::Signals;

// The value, the processing target and the previous block value all at v: no ramp.
inline void Hold(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
}

// The target alone moves: the next block ramps from the previous value.
inline void Move(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
}

// A "delay" time that gives exactly `samples` at the rate.
inline double SecondsFor(int32_t samples, double rate) { return (double(samples) + 0.5) / rate; }

struct TapSettings
{
    bool on = true;
    int32_t mode = 0;  // Default, Classic, PingPong
    int32_t delay = 1000;  // samples
    double shuffle = 0.0;
    double feedback = 0.4;
    double gain = 0.707106781186;
    double panorama = 0.0;
    double leftOffset = 0.0;  // seconds
    double rightOffset = 0.0;
    int32_t algorithm = 0;  // Tape, Modern
};

struct DelayRig
{
    explicit DelayRig(int32_t channels = 2, double rate = 48000.0)
        : instance(std::make_unique<YDelay>(module_test::Descriptor()), channels, rate), module(instance.module)
    {
        this->channels = channels;
        this->rate = rate;
        Hold(module.m_Dry, 0.0);
        Hold(module.m_Saturation, 0.0);
        module.m_DelayMode.Value().Set(YDelay::kParallel);
        for (int32_t t = 0; t < YDelay::kTapCount; ++t) Set(t, TapSettings{.on = false});
    }

    void Set(int32_t tap, const TapSettings& s)
    {
        YDelay::TapParameters& p = module.m_Taps[tap];
        p.m_TapSwitch.Set(s.on);
        p.m_Mode.Value().Set(s.mode);
        Hold(p.m_Delay, SecondsFor(s.delay, rate));
        Hold(p.m_Shuffle, s.shuffle);
        Hold(p.m_Feedback, s.feedback);
        Hold(p.m_Gain, s.gain);
        Hold(p.m_Panorama, s.panorama);
        Hold(p.m_LeftOffset, s.leftOffset);
        Hold(p.m_RightOffset, s.rightOffset);
        p.m_Algorithm.Value().Set(s.algorithm);
        Apply();
    }

    // The parameter application the host runs before a block whose parameters changed: the
    // engine's switches and offset lines (the band-pass stays as a test leaves it).
    void Apply() { module.GetEngine().SetOffsetLineLengths(module); }

    // Whole signals in blocks of `block` samples.
    Signals Run(const Signals& in, int32_t block = 256)
    {
        const size_t n = in[0].size();
        Signals out(in.size(), Signal(n, 0.0f));
        Signals inCopy = in;
        std::vector<float*> ip(in.size()), op(in.size());
        for (size_t at = 0; at < n; at += size_t(block))
        {
            for (size_t c = 0; c < in.size(); ++c)
            {
                ip[c] = inCopy[c].data() + at;
                op[c] = out[c].data() + at;
            }
            module.ProcessBasicPlugin(ip.data(), op.data(), int32_t(std::min(size_t(block), n - at)));
        }
        return out;
    }

    YDelay::TapEngine& Engine() { return module.GetEngine(); }

    module_test::Rig<YDelay> instance;
    YDelay& module;
    int32_t channels = 2;
    double rate = 48000.0;
};

// Uniform noise in -0.5 .. 0.5 on every channel, n samples, from a seed.
inline Signals Noise(int32_t channels, size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    Signals s(size_t(channels), Signal(n, 0.0f));
    for (Signal& c : s)
        for (float& x : c) x = u(gen);
    return s;
}

// Impulses of the given heights at sample 0, n samples long.
inline Signals Impulses(const std::vector<float>& heights, size_t n)
{
    Signals s(heights.size(), Signal(n, 0.0f));
    for (size_t c = 0; c < heights.size(); ++c) s[c][0] = heights[c];
    return s;
}
}  // namespace delay_test_rig
