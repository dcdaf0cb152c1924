// The unison frame process: analysis of every channel, the level gate, the automatic tuner, the
// dry path and the voices (detune, formant, stereo position, whole-hop and sub-hop delay,
// harmonizer intervals); and the reset that sizes their state.
#include "modules/unison/YS_UnisonPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kUnisonTwoPi = 6.283185307179586;
constexpr double kUnisonHalfPi = 1.5707963267948966;
// Decibels to a linear gain: exp(dB * ln(10) / 20).
constexpr double kUnisonDecibelToLog = 0.11512925464970228;
// 12 / ln 2 and 1 / 440: a frequency to a fractional MIDI note.
constexpr double kUnisonSemitonesPerLog = 17.31234049066756;
constexpr double kUnisonInverseA4 = 0.0022727272727272726;
constexpr int32_t kUnisonA4Note = 69;
constexpr int32_t kUnisonHighestNote = 127;
constexpr double kUnisonTiny = 1e-10;

double UnisonClamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

double UnisonFiniteOr(double x, double fallback) { return std::isfinite(x) ? x : fallback; }

double UnisonNoteOfFrequency(double hertz)
{
    return std::log(hertz * kUnisonInverseA4) * kUnisonSemitonesPerLog + kUnisonA4Note;
}

// A voice's offset in one family: its fixed share plus the curve's value u (0..1) mapped onto
// -variation .. +variation, kept within -limit .. limit.
double UnisonSpread(double fixed, double u, double variation, double limit)
{
    return UnisonClamp(fixed + (2.0 * u - 1.0) * variation, -limit, limit);
}

// The delay of voice w in samples at the voice's position r, before the whole-hop split.
int32_t UnisonVoiceDelay(double r, double exponent, double seconds, double rate)
{
    return int32_t(std::lround(std::pow(r, exponent) * seconds * rate));
}

// The voice's position along the delay and formant spread (1 for the first voice).
double UnisonVoicePosition(int32_t w, double voices) { return 1.0 - double(w) / std::max(2.0, voices); }
}  // namespace

// What one frame reads of the parameters, computed once at its start.
struct YS_UnisonPlugin::FrameSettings
{
    double voices = 0.0;
    double follow = 1.0;
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    double threshold = 0.0;
    double pitchDepth = 0.0, pitchVariation = 0.0, pitchExponent = 1.0;
    double stereoDepth = 0.0, stereoVariation = 0.0, stereoExponent = 1.0;
    double formantDepth = 0.0, formantVariation = 0.0, formantExponent = 1.0;
    double delayExponent = 1.0, delayVariationRange = 0.0, delaySeconds = 0.0;
    double speeds[YUnisonVoice::kCurveCount] = {};
    int32_t voiceCount = 0;
    int32_t evenCount = 0;
    double lastWeight = 0.0;
    bool autoTuning = false;
    bool detection = false;
    bool keepBelow = false;
    bool killBelow = false;
    bool processDry = false;
    bool harmonizer = false;
    double keepFormants = 0.0;
    double formantShift = 0.0;
    double autoSpeed = 0.0;
};

YS_UnisonPlugin::FrameSettings YS_UnisonPlugin::ComputeFrameSettings(int32_t N) const
{
    FrameSettings s;
    const double V = UnisonClamp(UnisonFiniteOr(m_Voices.GetTarget(), 0.0), 0.0, double(kVoiceCount));
    s.voices = V;
    s.follow = 1.0 + (m_FollowVoices.GetTarget() - 1.0) * std::log10(std::max(V * 0.25, 1.0));
    const double g = std::exp(m_Gain.GetTarget() * kUnisonDecibelToLog);
    const float x = float(m_DryWet.GetTarget() * kUnisonHalfPi);
    s.dryGain = float(g) * std::cos(x);
    s.wetGain = float(g) * std::sin(x);
    const double t = m_Threshold.GetTarget();
    s.threshold = t * t * (N / 2);
    s.pitchDepth = m_PitchDepth.GetTarget() * s.follow;
    s.pitchVariation = m_Pitch.variate.GetTarget() * s.pitchDepth;
    s.pitchExponent = std::pow(3.0, -m_Pitch.shape.GetTarget());
    s.stereoDepth = UnisonClamp(V - 1.0, 0.0, 1.0) * m_StereoDepth.GetTarget();
    s.stereoVariation = m_Stereo.variate.GetTarget() * s.stereoDepth;
    s.stereoExponent = std::pow(5.0, -m_Stereo.shape.GetTarget());
    const double formant = m_FormantDepth.GetTarget();
    s.formantDepth = formant * formant * 4.0 * s.follow;
    s.formantVariation = m_Formant.variate.GetTarget() * s.formantDepth;
    s.formantExponent = std::pow(3.0, -m_Formant.shape.GetTarget());
    s.delayExponent = std::pow(3.0, -m_Delay.shape.GetTarget());
    s.delayVariationRange = m_Delay.variate.GetTarget() * N;
    s.delaySeconds = UnisonClamp(UnisonFiniteOr(m_DelayTime.GetTarget(), 0.0), 0.0, m_DelayTime.Value().GetMax());
    const YUnisonVariation* families[YUnisonVoice::kCurveCount] = {&m_Pitch, &m_Stereo, &m_Formant, &m_Delay};
    for (int32_t k = 0; k < YUnisonVoice::kCurveCount; ++k)
    {
        const double speed = families[k]->speed.GetTarget();
        s.speeds[k] = (speed * speed) * (speed * speed);
    }
    s.voiceCount = int32_t(std::ceil(V));
    s.evenCount = int32_t(V) / 2 * 2;
    s.lastWeight = std::max(0.0, V - 1.0 - s.evenCount);
    s.autoSpeed = m_AutoSpeed.GetTarget();
    s.autoTuning = s.autoSpeed - kUnisonTiny > 0.0;
    s.keepBelow = m_KeepBelowPitch.Get();
    s.killBelow = m_KillBelowPitch.Get();
    s.harmonizer = m_Harmonizer.IsEnabled();
    s.detection = s.keepBelow || s.killBelow || s.harmonizer || s.autoTuning;
    s.processDry = m_ProcessDry.Get();
    s.keepFormants = m_KeepFormants.GetTarget();
    s.formantShift = m_FormantShift.GetTarget();
    return s;
}

void YS_UnisonPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    ProcessFrame(inputs, outputs, count);
}

void YS_UnisonPlugin::ProcessFrame(float** analysis, float** synthesis, int32_t N)
{
    if (!analysis || !synthesis || m_Channels < 1) return;
    if (N != m_Layout.frameSize || N < 4)
    {
        // Not the grid of the last reset: pass the spectra through untouched.
        for (int32_t c = 0; c < m_Channels; ++c)
            if (analysis[c] != synthesis[c])
                std::memcpy(synthesis[c], analysis[c], size_t(std::max(N, 0)) * sizeof(float));
        return;
    }
    const FrameSettings s = ComputeFrameSettings(N);
    const YTuningTable& tuning =
        m_Harmonizer.UsesOwnTuning() ? m_Harmonizer.GetTuning() : GetEnvironment().m_NoteFrequencies;
    m_FrameTuning = tuning;
    if (!AnalyseChannels(analysis, synthesis, N, s)) return;
    const double tuningRatio = s.autoTuning ? UpdateTuner(s) : 1.0;
    if (s.processDry) ProcessDryPath(synthesis, s, tuningRatio);
    for (int32_t w = 0; w < s.voiceCount && w < kVoiceCount; ++w) RenderVoice(w, synthesis, N, s, tuningRatio);
}

bool YS_UnisonPlugin::AnalyseChannels(float** analysis, float** synthesis, int32_t N, const FrameSettings& s)
{
    const int32_t half = N / 2;
    float loudest = 0.0f;
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        const float* in = analysis[c];
        if (!s.processDry)
        {
            float* out = synthesis[c];
            for (int32_t i = 0; i < N; ++i) out[i] = in[i] * s.dryGain;
        }
        YSpectralFrame& detector = m_Detectors[c];
        detector.detectEnabled = s.detection;
        detector.keepBelowPitch = s.keepBelow;
        detector.killBelowPitch = s.killBelow;
        detector.ComputeBinFrequencies(in, 1, half);
        if (detector.detectEnabled) detector.DetectPitch();
        detector.peakCount = FindSpectralPeaks(
            detector.magnitudes.GetData(), half, detector.peaks.GetData(), detector.regions.GetData(), half);
        SmoothSpectrumExp(detector.magnitudes.GetData(), detector.envelope.GetData(), half, detector.sampleRate);
        const float* m = detector.magnitudes.GetData();
        float peak = 0.0f;
        for (int32_t i = 0; i < half; ++i) peak = std::max(peak, m[i]);
        m_ChannelPeaks[c] = peak;
        loudest = std::max(loudest, peak);
    }
    if (s.threshold > loudest)
    {
        // Below the gate: the dry part only; curves, queues and tuner stand still.
        if (s.processDry)
            for (int32_t c = 0; c < m_Channels; ++c)
                for (int32_t i = 0; i < N; ++i) synthesis[c][i] = analysis[c][i] * s.dryGain;
        return false;
    }
    return true;
}

double YS_UnisonPlugin::UpdateTuner(const FrameSettings& s)
{
    if (std::fabs(m_Tuner.speed - s.autoSpeed) >= kUnisonTiny || m_Tuner.depth != 1.0)
    {
        m_Tuner.speed = s.autoSpeed;
        m_Tuner.depth = 1.0;
        m_Tuner.UpdateRates();
    }
    const uint8_t* scale = m_Harmonizer.GetActiveScale();
    const int32_t root = m_Harmonizer.GetRoot();
    for (int32_t i = 0; i < YUnisonHarmonizer::kNoteClassCount; ++i)
        m_Tuner.noteEnabled[i] = s.harmonizer ? scale[(12 + i - root) % 12] : 1;
    const double pitch = m_Detectors[0].pitch;
    if (!(pitch >= kLowestPitch)) return 1.0;
    m_Tuner.Process(UnisonNoteOfFrequency(pitch), double(m_Layout.hop));
    if (!(m_Tuner.outputNote >= 0.0)) return 1.0;
    return std::exp2((m_Tuner.outputNote - m_Tuner.inputNote) / 12.0);
}

void YS_UnisonPlugin::ProcessDryPath(float** synthesis, const FrameSettings& s, double tuningRatio)
{
    const double formantScale = std::exp2(-s.formantShift / 12.0);
    const bool formants = std::fabs(s.keepFormants) >= kUnisonTiny || std::fabs(formantScale - 1.0) >= kUnisonTiny;
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        YSpectralFrame& detector = m_Detectors[c];
        if (formants)
            detector.ShiftFrameWithFormants(
                tuningRatio, s.dryGain, s.keepFormants, formantScale, m_DryStates[c], synthesis[c], false);
        else
            detector.ShiftFrame(
                tuningRatio, s.dryGain, s.keepFormants, formantScale, m_DryStates[c], synthesis[c], false);
    }
}

bool YS_UnisonPlugin::Harmonize(int32_t w, double pitch, bool autoTuning, double& ratio, double& gain) const
{
    if (!(pitch >= kLowestPitch)) return false;
    const YTuningTable& T = m_FrameTuning;
    double m;
    if (T.m_CustomTuning)
    {
        int32_t i = 0;
        while (i < YTuningTable::kNoteCount && !(pitch < T.m_Frequencies[i])) ++i;
        if (i == YTuningTable::kNoteCount)
            m = kUnisonHighestNote;
        else if (i == 0)
            m = 0.0;
        else
        {
            const double lo = T.m_Frequencies[i - 1], hi = T.m_Frequencies[i];
            if (!(hi > lo) || !(hi - lo > 1e-6)) return false;
            m = (i - 1) + (pitch - lo) / (hi - lo);
        }
    }
    else
        m = UnisonNoteOfFrequency(pitch);
    if (!(m >= 0.0)) return false;
    // The tuner's note, or an octave below the sung note.
    int32_t base = autoTuning ? m_Tuner.targetNote : int32_t(std::floor(m - 12.0 + 0.5));
    const YUnisonHarmonizer::VoicingSet& set = m_Harmonizer.GetSelectedSet();
    const int32_t count = std::clamp(set.count, int32_t(1), YUnisonHarmonizer::kEntryCount);
    const int32_t j = w % count;
    int32_t target = m_Harmonizer.SnapToScale(
        base + set.intervals[j].Value().Get(), m_Harmonizer.GetRoot(), m_Harmonizer.SelectsLower());
    if (target == YUnisonHarmonizer::kNoNote) return false;
    double factor = 1.0;
    if (target < 0)
    {
        const int32_t octaves = (-target) / 12 + 1;
        target += 12 * octaves;
        factor = std::exp2(-double(octaves));
    }
    target = std::clamp(target, int32_t(0), kUnisonHighestNote);
    base = std::clamp(base, int32_t(0), kUnisonHighestNote);
    const double level = set.levels[j].Value().Get();
    ratio = factor * ratio * T.m_Frequencies[target] / T.m_Frequencies[base];
    gain = level * level * gain;
    return true;
}

void YS_UnisonPlugin::RenderVoice(int32_t w, float** synthesis, int32_t N, const FrameSettings& s, double tuningRatio)
{
    YUnisonVoice& voice = m_VoiceStates[w];
    double u[YUnisonVoice::kCurveCount];
    for (int32_t k = 0; k < YUnisonVoice::kCurveCount; ++k)
    {
        voice.curves[k].increment = s.speeds[k];
        u[k] = UnisonClamp(voice.curves[k].Advance(), 0.0, 1.0);
    }
    const double V = s.voices;
    const double q = 1.0 - double(w / 2) / std::max(V / 2.0, 2.0);
    const double r = UnisonVoicePosition(w, V);

    const double stereoSign = (w % 4 == 0 || w % 4 == 3) ? -1.0 : 1.0;
    const double stereoWeight = w >= s.evenCount ? s.lastWeight : 1.0;
    const double stereo = UnisonSpread(stereoSign * std::pow(q, s.stereoExponent) * s.stereoDepth * stereoWeight,
        u[YUnisonVoice::kStereo], s.stereoVariation, 1.0);
    const double pitchSign = (w % 2 == 0) ? -1.0 : 1.0;
    const double detune = UnisonSpread(pitchSign * std::pow(q, s.pitchExponent) * s.pitchDepth, u[YUnisonVoice::kPitch],
        s.pitchVariation, kDetuneLimit);
    const double voiceRatio = std::exp2(detune / 12.0);
    const double formant = UnisonSpread(pitchSign * std::pow(r, s.formantExponent) * s.formantDepth,
        u[YUnisonVoice::kFormant], s.formantVariation, 1.0);
    const double formantScale = std::exp2(formant * 0.25 - s.formantShift / 12.0);

    const double rate = GetProcessingSampleRate();
    const int32_t hop = std::max(m_Layout.hop, 1);
    const int32_t d = UnisonVoiceDelay(r, s.delayExponent, s.delaySeconds, rate);
    // The queues were sized at reset for the longest delay; a longer one (another rate) stops there.
    const int32_t D = std::min(d / hop, std::max(m_QueueCapacity - 1, 0));
    const int32_t R = d % hop;
    const double variation = r * s.delayVariationRange * u[YUnisonVoice::kDelay];
    const double slope = (R + variation) * kUnisonTwoPi / N;

    const double voiceGain = std::min(V - w, 1.0) * s.wetGain / std::sqrt(std::max(V, 1.0));
    const bool formants = std::fabs(formantScale - 1.0) >= kUnisonTiny || std::fabs(s.keepFormants) >= kUnisonTiny;

    float* scratch = m_Scratch.GetData();
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        float* spectrum = scratch + size_t(c) * size_t(N);
        YSpectralFrame& detector = m_Detectors[c];
        if (s.threshold > m_ChannelPeaks[c])
            std::memset(spectrum, 0, size_t(N) * sizeof(float));
        else
        {
            double ratio = voiceRatio, gain = voiceGain;
            if (s.harmonizer) Harmonize(w, detector.pitch, s.autoTuning, ratio, gain);
            ratio *= tuningRatio;
            if (formants)
                detector.ShiftFrameWithFormants(
                    ratio, gain, s.keepFormants, formantScale, voice.phaseStates[c], spectrum, false);
            else
                detector.ShiftFrame(ratio, gain, s.keepFormants, formantScale, voice.phaseStates[c], spectrum, false);
        }
        if (D >= 1) voice.queues[c].Delay(spectrum, D);
    }

    if (slope - kUnisonTiny > 0.0 && N >= 4)
    {
        // exp(-i slope k) for bins 1 .. N/2 - 1, by a rotation recurrence in double precision.
        float* rotation = scratch + size_t(m_Channels) * size_t(N);
        const double stepRe = std::cos(slope), stepIm = -std::sin(slope);
        double re = stepRe, im = stepIm;
        for (int32_t k = 1; k < N / 2; ++k)
        {
            rotation[2 * k] = float(re);
            rotation[2 * k + 1] = float(im);
            const double nextRe = re * stepRe - im * stepIm;
            im = re * stepIm + im * stepRe;
            re = nextRe;
        }
        for (int32_t c = 0; c < m_Channels; ++c)
        {
            float* spectrum = scratch + size_t(c) * size_t(N);
            for (int32_t k = 1; k < N / 2; ++k)
            {
                const float a = spectrum[2 * k], b = spectrum[2 * k + 1];
                const float x = rotation[2 * k], y = rotation[2 * k + 1];
                spectrum[2 * k] = a * x - b * y;
                spectrum[2 * k + 1] = a * y + b * x;
            }
        }
    }

    if (m_Channels == 1)
    {
        float* out = synthesis[0];
        for (int32_t i = 0; i < N; ++i) out[i] += scratch[i];
        return;
    }
    float a, b, c2, e;
    if (stereo >= 0.0)
        a = float(1.0 - stereo), b = 0.0f, c2 = float(stereo), e = 1.0f;
    else
        a = 1.0f, b = float(-stereo), c2 = 0.0f, e = float(1.0 + stereo);
    const float k00 = a + b + c2 + e, k01 = (a - b) + c2 - e;
    const float k10 = (b + a) - (e + c2), k11 = (a - b) - c2 + e;
    const float* s0 = scratch;
    const float* s1 = scratch + N;
    float* out0 = synthesis[0];
    float* out1 = synthesis[1];
    for (int32_t i = 0; i < N; ++i)
    {
        const float x0 = s0[i], x1 = s1[i];
        out0[i] += k00 * x0 + k01 * x1;
        out1[i] += k10 * x0 + k11 * x1;
    }
    for (int32_t c = 2; c < m_Channels; ++c)
    {
        const float* from = scratch + size_t(c) * size_t(N);
        for (int32_t i = 0; i < N; ++i) synthesis[c][i] += from[i];
    }
}

void YS_UnisonPlugin::ResetProcessing()
{
    ResetBasic();
    const int32_t channels = std::max(std::min(GetProcessingChannelCount(), GetChannelStride()), 0);
    const int32_t N = std::max(m_Layout.frameSize, 0);
    const double rate = GetProcessingSampleRate();
    m_Channels = channels;

    m_Detectors.Resize(channels);
    m_DryStates.Resize(channels);
    for (int32_t c = 0; c < channels; ++c)
    {
        YSpectralFrame& detector = m_Detectors[c];
        detector.SetupWithSpectra(m_Layout.overlap, rate, N);
        detector.minFrequency = kLowestPitch;
        detector.UpdateSearchRange();
        detector.pitch = -1.0;
        detector.pitchBin = -1;
        m_DryStates[c].SetSize(N);
    }

    // Every voice's queue holds the longest whole-hop delay "DelayTime" can ask of it: its
    // position is at most 1 - w / 50 (the first voice 1), raised to the smallest exponent. Over
    // the memory budget (fine frame grids at high rates) every queue shrinks alike, and the
    // longest delays stop at what the queues hold.
    const int32_t hop = std::max(m_Layout.hop, 1);
    const double longest = m_DelayTime.Value().GetMax();
    const double smallestExponent = 1.0 / 3.0;
    int32_t capacities[kVoiceCount];
    double spectra = 0.0;
    for (int32_t w = 0; w < kVoiceCount; ++w)
    {
        const double r = w == 0 ? 1.0 : 1.0 - double(w) / double(kVoiceCount);
        const int32_t hops = rate > 0.0 ? UnisonVoiceDelay(r, smallestExponent, longest, rate) / hop : 0;
        capacities[w] = hops > 0 ? hops + 1 : 0;
        spectra += capacities[w];
    }
    const double bytes = spectra * double(N) * double(std::max(channels, 1)) * sizeof(float);
    const double share = bytes > double(kQueueBudgetBytes) ? double(kQueueBudgetBytes) / bytes : 1.0;
    m_QueueCapacity = 0;
    for (int32_t w = 0; w < kVoiceCount; ++w)
    {
        int32_t capacity = capacities[w];
        if (share < 1.0 && capacity > 0) capacity = std::max(int32_t(capacity * share), 2);
        m_QueueCapacity = std::max(m_QueueCapacity, capacity);
        m_VoiceStates[w].Seed(w);
        m_VoiceStates[w].SetUp(channels, N, capacity);
    }

    m_Tuner.rateScale = rate;
    m_Tuner.UpdateRates();
    m_ChannelPeaks.SetCount(std::max(channels, 1));
    m_Scratch.SetCount((channels + 1) * N);
}
