// The harmonizer's voices: keys from MIDI notes and the key switches, pitch bend, the per-key
// envelopes, and ApplyParameterChanges, which turns the enabled keys and the global pitch into the
// active voice list, one ratio per voice and channel, the strum delays and the normalisation
// target.
#include "modules/harmonizer/YHarmonizer.h"

#include "dsp/generator/YADSR.h"
#include "dsp/YMIDIProcessorBase.h"
#include "modules/harmonizer/YHarmonizerSpectral.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln 2 / 12: semitones to the natural logarithm of a ratio.
constexpr double kSemitoneLog = 0.057762265046662105;
constexpr double kHarmonizerEpsilon = 1e-10;
// Positions at or below this never started.
constexpr double kNeverStarted = -1e10;
}  // namespace

// ---- keys ------------------------------------------------------------------------------------------

void YHarmonizer::SetKeyEnabled(int32_t key, bool on)
{
    if (key < 0 || key >= kKeyCount) return;
    m_KeyFlags[size_t(key)] = on ? 1 : 0;
    m_Keys[size_t(key)].SetChanged(false, false, true);
    // A drum variant's switches have no owner: mark the instance here.
    SetPendingUpdate();
}

void YHarmonizer::ProcessNote(YMIDINoteEvent& event)
{
    if (event.m_Kind == YMIDINoteEvent::kPressure)
    {
        YAudioPlugin::ProcessNote(event);
        return;
    }
    const bool on = event.m_Kind == YMIDINoteEvent::kNoteOn && event.m_Velocity > 0.0;
    const int32_t note = event.m_Note;
    // A note-off of a note still held elsewhere, and notes outside the keyboard, go to the base.
    if ((!on && event.m_NoteCount > 0) || note < kFirstNote || note >= kFirstNote + kKeyCount)
    {
        YAudioPlugin::ProcessNote(event);
        return;
    }
    const size_t k = size_t(note - kFirstNote);
    m_KeyFlags[k] = on ? 1 : 0;
    if (m_ReportedFlags[k] != m_KeyFlags[k])
    {
        m_ReportedFlags[k] = m_KeyFlags[k];
        // Runs the switch's notification, which follows the envelope; the explicit start below
        // restarts a note that was already on.
        if (!m_DrumVariant) m_Keys[k].SetChanged(true, false, true);
    }
    if (!m_DrumVariant && m_EnvelopeEnabled)
    {
        YADSRVoice& v = (*m_EnvelopeVoices)[k];
        if (on)
            m_Envelope->StartVoice(v, 0.0, nullptr);
        else
            m_Envelope->ReleaseVoice(v, 0.0, true, nullptr);
    }
    SetPendingUpdate();
}

void YHarmonizer::ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value)
{
    YAudioPlugin::ProcessPitchBend(sampleOffset, time, channel, value);
    m_PitchBendOffset = value * m_PitchBendRange.Value().Get();
    SetPendingUpdate();
}

// ---- envelopes -------------------------------------------------------------------------------------

void YHarmonizer::FollowKeyEnvelope(int32_t key)
{
    if (m_DrumVariant || !m_EnvelopeEnabled) return;
    YADSRVoice& v = (*m_EnvelopeVoices)[size_t(key)];
    if (m_KeyFlags[size_t(key)])
        m_Envelope->StartVoice(v, 0.0, nullptr);
    else
        m_Envelope->ReleaseVoice(v, 0.0, true, nullptr);
}

void YHarmonizer::RestartEnvelopes()
{
    for (int32_t k = 0; k < kKeyCount; ++k)
    {
        YADSRVoice& v = (*m_EnvelopeVoices)[size_t(k)];
        v.MakeIdle();
        if (m_KeyFlags[size_t(k)]) m_Envelope->StartVoice(v, 0.0, nullptr);
    }
}

YADSRVoice* YHarmonizer::LiveEnvelope(int32_t key)
{
    YADSRVoice& v = (*m_EnvelopeVoices)[size_t(key)];
    if (v.Stopped) return nullptr;
    if (v.Position >= v.ReleaseEnd || v.Position <= kNeverStarted)
    {
        v.Stopped = true;
        return nullptr;
    }
    return &v;
}

void YHarmonizer::RefreshEnvelope()
{
    if (m_Envelope->UpdatePending)
    {
        m_Envelope->UpdatePending = false;
        m_Envelope->TryUpdate();
    }
    m_Envelope->NotifyChanged(m_Envelope->TemplateVoice, GetTransport().m_Tempo);
}

// ---- parameter changes -----------------------------------------------------------------------------

void YHarmonizer::SetupGrains(int32_t mode)
{
    const double fs = GetProcessingSampleRate();
    const size_t channels = m_Grains.size();
    if (mode == kGranular)
    {
        int32_t length = int32_t(std::min(std::max(fs * m_GrainSize.GetTarget(), 0.0), 1073741824.0));
        length &= ~1;
        for (size_t c = 0; c < channels; ++c) m_Grains[c]->ring.SetGrainLength(length);
        return;
    }
    // The adaptive mode starts with 40 ms grains until the tracker hears a pitch.
    if (channels == 0 || m_Grains[0]->capture.GetNextLength() > 2) return;
    const int32_t length = int32_t(std::max(0.04 * fs, 0.0)) & ~1;
    for (size_t c = 0; c < channels; ++c) m_Grains[c]->capture.SetNextLength(length);
}

void YHarmonizer::ApplyParameterChanges()
{
    const int32_t n = int32_t(m_Grains.size());
    const double fs = GetProcessingSampleRate();
    const double bend = m_PitchBendOffset;
    const double octaves = double(m_Octaves.Value().Get());
    const double cents = m_Cents.GetTarget();
    const double pitch = m_Pitch.GetTarget();
    const double semitones = double(m_Semitones.Value().Get());
    const int32_t mode = std::clamp(m_Mode.Value().Get(), int32_t(0), kModeCount - 1);

    if (mode != m_SetupMode)
    {
        m_VoiceOn.fill(0);
        m_WasActive.fill(0);
        if (n > 0 && mode >= kVocoderMinLatency) SetupSpectralMode(mode);
        UpdateSpectralFrames();
        m_SetupMode = mode;
        const bool spectral = mode >= kVocoderMinLatency && m_ConfigCount > 0 && m_SpectralChannels > 0;
        m_Latency = spectral ? ActiveProcessor(0)->GetBlockSize() : 0;
    }
    if (mode <= kGranular) SetupGrains(mode);

    m_ActiveCount = 0;
    const double width = m_Width.GetTarget();
    const double spread = n > 0 ? double(n / 2) * width / double(n) : 0.0;
    const double step = n > 1 ? std::exp(width * kSemitoneLog / double(n - 1)) : 1.0;
    const int32_t strum = int32_t(std::clamp(fs * m_Strumming.GetTarget(), 0.0, fs * kLongestStrumSeconds));
    m_EnvelopeLatched = m_EnvelopeEnabled;
    const double global = cents / 100.0 + pitch + bend + 12.0 * octaves + semitones - double(kUnisonKey) - spread;

    for (int32_t k = 0; k < kKeyCount; ++k)
    {
        const bool joins = !m_WasActive[size_t(k)];
        m_WasActive[size_t(k)] = m_KeyFlags[size_t(k)];
        if (!m_KeyFlags[size_t(k)]) continue;
        const int32_t j = m_ActiveCount;
        double ratio = std::exp((double(k) + global) * kSemitoneLog);
        std::vector<double>& ratios = m_Ratios[size_t(k)];
        for (int32_t c = 0; c < n && size_t(c) < ratios.size(); ++c)
        {
            ratios[size_t(c)] = ratio;
            if (mode == kGranular)
            {
                YHarmonizerGrainRing& ring = m_Grains[size_t(c)]->ring;
                YHarmonizerGrainHead& head = m_Grains[size_t(c)]->heads[size_t(k)];
                if (joins || std::fabs(head.GetRate() - ratio) >= kHarmonizerEpsilon || ring.IsResized())
                    head.Setup(ring, ratio);
            }
            else if (mode == kGranularAdaptive)
            {
                YHarmonizerAdaptiveHead& head = m_Grains[size_t(c)]->adaptiveHeads[size_t(k)];
                if (std::fabs(head.GetRate() - ratio) >= kHarmonizerEpsilon) head.Setup(ratio);
            }
            ratio *= step;
        }
        // The delay the voice asks for; its line delays by at least one sample.
        m_StrumDelays[size_t(k)] = j * strum;
        m_ActiveKeys[size_t(j)] = k;
        if (m_EnvelopeLatched) m_VoiceOn[size_t(k)] = 1;
        ++m_ActiveCount;
    }
    if (m_ActiveCount > 0)
    {
        m_NormTarget = 1.0 / std::sqrt(double(m_ActiveCount));
        if (m_NormGain == 0.0) m_NormGain = m_NormTarget;
    }
}
