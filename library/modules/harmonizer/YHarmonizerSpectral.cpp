// The harmonizer's spectral engine (modes 2..9): the processor sets, the mode set-up, the two
// frame hooks and the block process with its mid/side path.
#include "modules/harmonizer/YHarmonizerSpectral.h"

#include "core/YCriticalSection.h"
#include "dsp/generator/YADSR.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kSpectralEpsilon = 1e-10;
// ln 2 / 12 and 12 / ln 2.
constexpr double kSpectralSemitoneLog = 0.057762265046662105;
constexpr double kSemitonesPerLog = 17.31234049066756;
// 1 / 440 Hz, and the C of MIDI note 60.
constexpr double kInverseA4 = 0.0022727272727272726;
constexpr double kMiddleC = 261.6255653005986;
}  // namespace

// ---- the processor ------------------------------------------------------------------------------------

YHarmonizer::SpectralProcessor::SpectralProcessor(YHarmonizer& owner, int32_t channel)
    : channelIndex(channel), m_Owner(owner)
{
}

bool YHarmonizer::SpectralProcessor::ReadsEnvelope() const
{
    return std::fabs(m_Owner.m_KeepFormants.GetTarget()) >= kSpectralEpsilon ||
           std::fabs(m_Owner.m_FormantShift.GetTarget()) >= kSpectralEpsilon;
}

void YHarmonizer::SpectralProcessor::ModifySpectrum(int n, float* spectrum)
{
    formantAmount = m_Owner.m_KeepFormants.GetTarget();
    formantFactor = std::exp(-m_Owner.m_FormantShift.GetTarget() * kSpectralSemitoneLog);
    tune = m_Owner.m_Tune.GetTarget();
    // The frame's own spectrum is the dry part (the drum variant adds its dry input undelayed).
    if (m_Owner.m_DrumVariant)
        ippsZero_32f(spectrum, n);
    else
        ippsMulC_32f_I(float(m_Owner.m_SpectralDryGain), spectrum, n);
    const double sharpness = m_Owner.m_Sharpness.GetTarget();
    if (std::fabs(sharpness) < kSpectralEpsilon || n < 4) return;
    float* m = analysis.magnitudes.GetData();
    const int half = GetFrameSize() / 2;
    float top = 0.0f;
    for (int i = 0; i < half; ++i) top = std::max(top, m[i]);
    const double e = std::exp2(sharpness);
    const double scale = 1.0 / std::max(double(top), kSpectralEpsilon);
    for (int i = 1; i < n / 2; ++i) m[i] = float(double(top) * std::pow(double(m[i]) * scale, e));
}

void YHarmonizer::SpectralProcessor::ShiftSpectrum(float* spectrum)
{
    YHarmonizer& o = m_Owner;
    const int32_t frame = m_Frames++;
    // The detector and the shifter's flags, for the frames to come.
    const bool keep = o.m_KeepBelowPitch.Get(), kill = o.m_KillBelowPitch.Get();
    analysis.detectEnabled = keep || kill || harmonizerMode;
    analysis.keepBelowPitch = keep;
    analysis.killBelowPitch = kill;

    const double f0 = analysis.pitch;
    double reference = 0.0;
    if (f0 > 0.0)
    {
        const double note = std::log(f0 * kInverseA4) * kSemitonesPerLog + 69.0;
        reference = 440.0 * std::exp((std::nearbyint(note) - 69.0) * kSpectralSemitoneLog);
    }
    const bool formants = std::fabs(formantAmount) >= kSpectralEpsilon || std::fabs(formantFactor - 1.0) >= kSpectralEpsilon;
    std::array<YSpectrumBuffer, kKeyCount>& states = *o.m_PhaseStates[size_t(channelIndex)];
    auto addVoice = [&](int32_t key, double gain) {
        double ratio = o.m_Ratios[size_t(key)][size_t(channelIndex)];
        if (harmonizerMode && f0 > 0.0) ratio *= kMiddleC / (reference + (f0 - reference) * tune);
        YSpectrumBuffer& state = states[size_t(key)];
        if (formants)
            analysis.ShiftFrameWithFormants(ratio, gain, formantAmount, formantFactor, state, spectrum, true);
        else
            analysis.ShiftFrame(ratio, gain, formantAmount, formantFactor, state, spectrum, true);
    };
    const double wet = o.m_SpectralWetGain;
    if (o.UsesEnvelopes())
    {
        const int32_t hop = GetFrameSize() - GetOverlapCount();
        for (int32_t k = 0; k < kKeyCount; ++k)
        {
            if (!o.m_VoiceOn[size_t(k)]) continue;
            const double level = o.FrameEnvelopeLevel(channelIndex, frame, k, hop);
            if (level >= 0.0) addVoice(k, level * wet);
        }
        return;
    }
    for (int32_t j = 0; j < o.m_ActiveCount; ++j) addVoice(o.m_ActiveKeys[size_t(j)], wet);
}

double YHarmonizer::FrameEnvelopeLevel(int32_t channel, int32_t frame, int32_t key, int32_t hop)
{
    double& slot = m_FrameLevels[size_t((frame % m_FrameLevelRing) * kKeyCount + key)];
    // The first channel's frame advances the envelope; the others take its level.
    if (channel == 0)
    {
        YADSRVoice* v = LiveEnvelope(key);
        slot = v ? m_Envelope->ProcessSample(*v, double(hop)) : -1.0;
    }
    return slot;
}

// ---- set-up ---------------------------------------------------------------------------------------------

void YHarmonizer::BuildSpectralSets(int32_t channels, double sampleRate)
{
    // The distinct frame settings of modes 2..9 at this rate.
    struct Setting
    {
        int32_t size;
        double overlap;
    };
    std::array<Setting, kModeCount> settings{};
    int32_t count = 0;
    m_ModeConfig.fill(0);
    for (int32_t mode = kVocoderMinLatency; mode < kModeCount; ++mode)
    {
        const Setting s{SpectralFrameSize(mode, sampleRate, m_DrumVariant), SpectralOverlap(mode)};
        int32_t found = -1;
        for (int32_t i = 0; i < count && found < 0; ++i)
            if (settings[size_t(i)].size == s.size && std::fabs(settings[size_t(i)].overlap - s.overlap) < kSpectralEpsilon)
                found = i;
        if (found < 0)
        {
            found = count++;
            settings[size_t(found)] = s;
        }
        m_ModeConfig[size_t(mode)] = found;
    }
    m_Spectral.clear();
    m_SpectralChannels = channels;
    m_ConfigCount = channels > 0 ? count : 0;
    int32_t largest = 0, shortestHop = kSpectralPiece;
    for (int32_t s = 0; s < m_ConfigCount; ++s)
    {
        const Setting& setting = settings[size_t(s)];
        largest = std::max(largest, setting.size);
        shortestHop = std::min(shortestHop, setting.size - YOverlapCount(setting.overlap, setting.size));
        for (int32_t c = 0; c < channels; ++c)
        {
            auto p = std::make_unique<SpectralProcessor>(*this, c);
            p->analysis.sampleRate = sampleRate;
            p->UpdateOverlap(setting.size, setting.overlap);
            p->SetSampleRate(sampleRate);
            p->Prepare();
            m_Spectral.push_back(std::move(p));
        }
    }
    m_ActiveConfig = 0;
    m_FrameLevelRing = kSpectralPiece / std::max(shortestHop, int32_t(1)) + 2;
    m_FrameLevels.assign(size_t(m_FrameLevelRing) * kKeyCount, 0.0);
    // Phase states with room for the largest frame of any mode.
    m_PhaseStates.resize(size_t(channels));
    for (auto& block : m_PhaseStates)
    {
        if (!block) block = std::make_unique<std::array<YSpectrumBuffer, kKeyCount>>();
        for (YSpectrumBuffer& state : *block) state.SetSize(std::max(largest, int32_t(2)));
    }
}

void YHarmonizer::SetupSpectralMode(int32_t mode)
{
    if (m_ConfigCount <= 0) return;
    m_ActiveConfig = std::clamp(m_ModeConfig[size_t(mode)], int32_t(0), m_ConfigCount - 1);
    for (int32_t c = 0; c < m_SpectralChannels; ++c)
    {
        SpectralProcessor& p = *ActiveProcessor(c);
        // The set was sized by the reset: this restarts its stream without allocating.
        p.Prepare();
        p.harmonizerMode = mode >= kHarmonizerMinLatency;
        p.ResetFrameCount();
    }
}

void YHarmonizer::UpdateSpectralFrames()
{
    YLock lock(GetBlockLock(), true, 1);
    if (m_ConfigCount <= 0) return;
    for (int32_t c = 0; c < m_SpectralChannels && size_t(c) < m_PhaseStates.size(); ++c)
    {
        SpectralProcessor& p = *ActiveProcessor(c);
        const int32_t half = p.GetFrameSize() / 2;
        for (YSpectrumBuffer& state : *m_PhaseStates[size_t(c)])
        {
            // Within the room the reset made: no allocation.
            state.phases.SetCountKeepingStorage(half);
            state.phases.Zero();
            state.silent = false;
            state.useAlternate = false;
        }
    }
}

// ---- block process ----------------------------------------------------------------------------------------

void YHarmonizer::ProcessSpectral(float** inputs, float** outputs, int32_t channels, int32_t count, double mix)
{
    const double dry = std::min(2.0 - mix, 1.0);
    m_SpectralDryGain = dry;
    m_SpectralWetGain = std::min(mix, 1.0);
    if (m_ConfigCount <= 0 || m_SpectralChannels < channels)
    {
        for (int32_t c = 0; c < channels; ++c) std::fill_n(outputs[c], count, 0.0f);
        return;
    }
    float* copy = m_SpectralWork.GetData();
    float* mid = copy + kSpectralPiece;
    float* side = mid + kSpectralPiece;
    const bool midSide = channels == 2 && std::fabs(m_Width.GetTarget()) < kSpectralEpsilon;
    for (int32_t at = 0; at < count; at += kSpectralPiece)
    {
        const int32_t m = std::min(kSpectralPiece, count - at);
        if (midSide)
        {
            float* left = outputs[0] + at;
            float* right = outputs[1] + at;
            YSimdKernelTable::VecLRToMidSide(mid, side, inputs[0] + at, inputs[1] + at, m);
            ActiveProcessor(0)->Process(mid, left, m);
            ActiveProcessor(1)->Process(side, right, m);
            YSimdKernelTable::VecMidSideToLR(left, right, left, right, m);
            if (m_DrumVariant)
            {
                // The undelayed input: mid + side and mid - side.
                YSimdKernelTable::VecAddScaled(left, mid, m, float(dry));
                YSimdKernelTable::VecAddScaled(left, side, m, float(dry));
                YSimdKernelTable::VecAddScaled(right, mid, m, float(dry));
                YSimdKernelTable::VecAddScaled(right, side, m, float(-dry));
            }
            continue;
        }
        for (int32_t c = 0; c < channels; ++c)
        {
            // A copy first: the outputs may be the inputs.
            std::memcpy(copy, inputs[c] + at, size_t(m) * sizeof(float));
            ActiveProcessor(c)->Process(copy, outputs[c] + at, m);
            if (m_DrumVariant) YSimdKernelTable::VecAddScaled(outputs[c] + at, copy, m, float(dry));
        }
    }
}
