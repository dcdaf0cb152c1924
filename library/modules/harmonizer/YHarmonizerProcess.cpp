// The harmonizer's block process: the dry/wet and normalisation ramps, the envelope refresh, and
// the two granular engines. Each granular sample is
//   out = in x dry + S x wet x t,
// S the sum of the voices' strum-delayed outputs (each scaled by its envelope level when the
// envelopes are in use), t the normalisation gain that walks towards 1/sqrt(voices) by 1/fs per
// sample.
#include "modules/harmonizer/YHarmonizer.h"

#include "dsp/generator/YADSR.h"
#include "pitch/YBlockFFT.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kRampEpsilon = 1e-10;
// The adaptive grains follow pitches in this range (Hz).
constexpr double kLowestTrackedPitch = 20.0;
constexpr double kHighestTrackedPitch = 2000.0;

// The voices of one granular mode: read a key's voice on a channel, and write the input.
template <class Channels>
struct HarmonizerRingVoices
{
    Channels& channels;
    float Read(size_t c, int32_t k) { return channels[c]->heads[size_t(k)].Read(channels[c]->ring); }
    void Write(size_t c, float x) { channels[c]->ring.Write(x); }
};

template <class Channels>
struct HarmonizerCaptureVoices
{
    Channels& channels;
    float Read(size_t c, int32_t k) { return channels[c]->adaptiveHeads[size_t(k)].Read(channels[c]->capture); }
    void Write(size_t c, float x) { channels[c]->capture.Write(x); }
};

// One step of the normalisation gain towards its target, never past it.
double StepNormalization(double t, double step, double target)
{
    if (step == 0.0) return t;
    t += step;
    return step > 0.0 ? std::min(t, target) : std::max(t, target);
}
}  // namespace

YHarmonizer::BlockRamps YHarmonizer::TakeBlockRamps(int32_t count)
{
    BlockRamps r;
    const double e = m_DryWet.GetTarget();
    const double s = m_MixStart;
    if (std::fabs(e - s) >= kRampEpsilon && count > 0)
    {
        r.mix = s;
        r.mixStep = (e - s) / double(count);
        m_MixStart = e;
    }
    else
        r.mix = e;
    const double fs = GetProcessingSampleRate();
    r.norm = m_NormGain;
    r.normTarget = m_NormTarget;
    // A gain of 0 waits for the first voice to set it (after a reset with no key on); a ramp from
    // 0 would let that voice fade in over up to a second.
    if (r.norm != 0.0 && std::fabs(r.norm - r.normTarget) >= kRampEpsilon && fs > 0.0)
        r.normStep = r.normTarget > r.norm ? 1.0 / fs : -1.0 / fs;
    return r;
}

void YHarmonizer::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min({GetChannelCountInUse(), GetChannelStride(), int32_t(m_Grains.size())});
    if (channels <= 0 || !inputs || !outputs || count <= 0) return;
    for (int32_t c = 0; c < channels; ++c)
        if (!inputs[c] || !outputs[c]) return;
    BlockRamps ramps = TakeBlockRamps(count);
    if (UsesEnvelopes()) RefreshEnvelope();
    switch (m_SetupMode)
    {
    case kGranular: ProcessGranular(inputs, outputs, channels, count, ramps); break;
    case kGranularAdaptive: ProcessAdaptive(inputs, outputs, channels, count, ramps); break;
    default: ProcessSpectral(inputs, outputs, channels, count, ramps.mix); break;
    }
}

void YHarmonizer::ProcessGranular(float** inputs, float** outputs, int32_t channels, int32_t count, BlockRamps& ramps)
{
    HarmonizerRingVoices<decltype(m_Grains)> voices{m_Grains};
    RunGranular(voices, inputs, outputs, channels, count, ramps);
}

void YHarmonizer::ProcessAdaptive(float** inputs, float** outputs, int32_t channels, int32_t count, BlockRamps& ramps)
{
    TrackPitch(inputs[0], count);
    HarmonizerCaptureVoices<decltype(m_Grains)> voices{m_Grains};
    RunGranular(voices, inputs, outputs, channels, count, ramps);
}

void YHarmonizer::TrackPitch(const float* input, int32_t count)
{
    YPitchTracker& tracker = *m_Tracker;
    if (tracker.GetFrameSize() <= 0 || m_Grains.empty()) return;
    tracker.Process(input, count);
    const double f = tracker.detector.pitch;
    if (!(f > kLowestTrackedPitch && f < kHighestTrackedPitch)) return;
    const double fs = GetProcessingSampleRate();
    const double period = tracker.detector.sampleRate / f;
    const double grain = std::floor(fs * m_GrainSize.GetTarget());
    // The largest power-of-two multiple of the period within the grain size, at least two periods.
    const double ratio = grain / period;
    const int32_t d = ratio > 0.0 ? int32_t(std::log(ratio) * 1.4426950408889634) : 0;
    const int32_t length = int32_t(std::ldexp(period, std::max(d, int32_t(1)))) & ~1;
    for (std::unique_ptr<GrainChannel>& g : m_Grains) g->capture.SetNextLength(length);
}

template <class Voices>
void YHarmonizer::RunGranular(Voices& voices, float** inputs, float** outputs, int32_t channels, int32_t count,
                              BlockRamps& ramps)
{
    const size_t n = size_t(channels);
    if (UsesEnvelopes())
    {
        // Sample by sample, the channels inside: every key's level once per sample (first
        // channel), reused by the others.
        double h = ramps.mix, t = ramps.norm;
        for (int32_t i = 0; i < count; ++i)
        {
            const double dry = std::min(2.0 - h, 1.0), wet = std::min(h, 1.0);
            for (size_t c = 0; c < n; ++c)
            {
                const float x = inputs[c][i];
                YHarmonizerStrumMixer& strum = m_Grains[c]->strum;
                for (int32_t k = 0; k < kKeyCount; ++k)
                {
                    if (!m_VoiceOn[size_t(k)]) continue;
                    if (c == 0)
                    {
                        YADSRVoice* v = LiveEnvelope(k);
                        m_Levels[size_t(k)] = v ? m_Envelope->ProcessSample(*v, 1.0) : -1.0;
                    }
                    const double level = m_Levels[size_t(k)];
                    if (level < 0.0) continue;
                    const float y = voices.Read(c, k);
                    strum.Add(float(double(y) * level), std::max(m_StrumDelays[size_t(k)], int32_t(1)));
                }
                const float s = strum.Take();
                voices.Write(c, x);
                outputs[c][i] = float(double(x) * dry + double(s) * wet * t);
            }
            t = StepNormalization(t, ramps.normStep, ramps.normTarget);
            h += ramps.mixStep;
        }
        m_NormGain = t;
        return;
    }
    // Channel by channel, each from the stored gain; the last channel's gain is kept.
    double t = ramps.norm;
    for (size_t c = 0; c < n; ++c)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        YHarmonizerStrumMixer& strum = m_Grains[c]->strum;
        double h = ramps.mix;
        t = ramps.norm;
        for (int32_t i = 0; i < count; ++i)
        {
            const double dry = std::min(2.0 - h, 1.0), wet = std::min(h, 1.0);
            const float x = in[i];
            for (int32_t j = 0; j < m_ActiveCount; ++j)
            {
                const int32_t k = m_ActiveKeys[size_t(j)];
                strum.Add(voices.Read(c, k), std::max(m_StrumDelays[size_t(k)], int32_t(1)));
            }
            const float s = strum.Take();
            voices.Write(c, x);
            out[i] = float(double(x) * dry + double(s) * wet * t);
            t = StepNormalization(t, ramps.normStep, ramps.normTarget);
            h += ramps.mixStep;
        }
    }
    m_NormGain = t;
}
