// The unison module set up for tests: constructed and registered like the variant does it, reset
// for a frame grid, and driven through a short-time Fourier framing of the tests' own (Hann
// frames, mid/side for two channels, output delayed by N), so that its frame process can be
// measured on audio before the spectral variant wraps it.
#pragma once

#include "modules/unison/YS_UnisonPlugin.h"
#include "pitch/YSpectralState.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace unison_test_rig
{
using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

inline YString Text(const char* s) { return YString::FromCString(s); }

// Hands every frame's spectra to the unison frame process.
class UnisonFraming : public YSpectralState
{
public:
    explicit UnisonFraming(YS_UnisonPlugin& unison)
        : m_Unison(unison)
    {}
    void ProcessSpectra(float* const* in, float* const* out, int n) override
    {
        m_Unison.ProcessFrame(const_cast<float**>(in), const_cast<float**>(out), n);
    }

private:
    YS_UnisonPlugin& m_Unison;
};

struct UnisonRig
{
    explicit UnisonRig(int32_t channelCount = 2, double rate = 48000.0, int32_t N = 2048, int32_t hop = 512)
        : channels(channelCount),
          sampleRate(rate)
    {
        unison.Initialize();
        SetGrid(N, hop);
    }

    // A new grid: the module's reset and the framing's set-up.
    void SetGrid(int32_t N, int32_t hop)
    {
        YUnisonFrameLayout layout;
        layout.frameSize = N;
        layout.hop = hop;
        layout.overlap = 1.0 - double(hop) / N;
        unison.SetFrameLayout(layout);
        unison.SetSampleRate(sampleRate);
        unison.SetChannelCount(channels);
        unison.Setup();
        framing.SetLayout(channels, channels, 1, 1);
        framing.UpdateOverlap(N, layout.overlap);
        framing.Prepare();
    }

    // Whole signals in blocks; two channels travel as mid and side.
    Signals Run(const Signals& in, int32_t block = 512)
    {
        const size_t n = in[0].size();
        Signals out(size_t(channels), Signal(n, 0.0f));
        Signals bin(size_t(channels), Signal(size_t(block), 0.0f));
        Signals bout = bin;
        std::vector<const float*> ip(size_t(channels), nullptr);
        std::vector<float*> op(size_t(channels), nullptr);
        for (size_t at = 0; at < n; at += size_t(block))
        {
            const int32_t m = int32_t(std::min<size_t>(size_t(block), n - at));
            for (int32_t c = 0; c < channels; ++c) std::copy_n(in[size_t(c)].data() + at, m, bin[size_t(c)].data());
            if (channels == 2)
                for (int32_t i = 0; i < m; ++i)
                {
                    const float l = bin[0][size_t(i)], r = bin[1][size_t(i)];
                    bin[0][size_t(i)] = (l + r) * 0.5f;
                    bin[1][size_t(i)] = (l - r) * 0.5f;
                }
            for (int32_t c = 0; c < channels; ++c)
                ip[size_t(c)] = bin[size_t(c)].data(), op[size_t(c)] = bout[size_t(c)].data();
            framing.Process(ip.data(), op.data(), m);
            if (channels == 2)
                for (int32_t i = 0; i < m; ++i)
                {
                    const float mid = bout[0][size_t(i)], side = bout[1][size_t(i)];
                    bout[0][size_t(i)] = mid + side;
                    bout[1][size_t(i)] = mid - side;
                }
            for (int32_t c = 0; c < channels; ++c) std::copy_n(bout[size_t(c)].data(), m, out[size_t(c)].data() + at);
        }
        return out;
    }

    int32_t channels;
    double sampleRate;
    std::unique_ptr<YS_UnisonPlugin> owner = Make();
    YS_UnisonPlugin& unison = *owner;
    UnisonFraming framing{unison};

    static std::unique_ptr<YS_UnisonPlugin> Make()
    {
        YAudioPluginDescriptor d;
        d.m_Name = Text("Sirelo");
        return std::make_unique<YS_UnisonPlugin>(d);
    }
};

// An automation write: the processing target moves, and the shown value with it.
inline void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
}

inline Signal Sine(size_t n, double frequency, double amplitude, double rate = 48000.0)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) s[i] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate));
    return s;
}

inline double Rms(const Signal& s, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > s.size()) to = s.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}
}  // namespace unison_test_rig
