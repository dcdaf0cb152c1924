#include "modules/YVibrato.h"

#include "modules/YModuleParameters.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
YString VibratoText(const char* text) { return YString::FromCString(text); }

constexpr double kVibratoRampThreshold = 1e-10;
constexpr int32_t kLFOChunk = 256;

void SetVibratoRange(YParameterDouble& p, double min, double max, double defaultValue)
{
    p.Value().SetRange(min, max);
    p.Value().SetDefault(defaultValue);
    p.Value().Set(defaultValue);
    p.ResetTarget();
}

// The glide's target for a new block: the first block after a reset starts at it, later ones
// move towards it at no more than the glide step per sample.
void SetGlideTarget(YVibratoVoice::Glide& g, double depth)
{
    g.target = depth;
    if (g.current == 0.0)
    {
        g.current = depth;
        g.lastTarget = depth;
        g.step = 0.0;
    }
    else if (std::fabs(g.lastTarget - depth) >= kVibratoRampThreshold)
    {
        g.step = std::clamp(depth - g.current, -YVibrato::kGlideStep, YVibrato::kGlideStep);
        g.lastTarget = depth;
    }
}

inline void AdvanceGlide(YVibratoVoice::Glide& g)
{
    double next = g.current + g.step;
    if ((g.step > 0.0 && g.target <= next) || (g.step <= 0.0 && g.target > next))
    {
        next = g.target;
        g.step = 0.0;
    }
    g.current = next;
}
}  // namespace

// The per-block values both entries share.
struct YVibrato::BlockRamps
{
    double depth = 1.0;
    double increment = 0.0;
    double tremoloStart = 0.0, tremoloStep = 0.0;
    double phaseStart = 0.0, phaseStep = 0.0;
    bool invert = false;
};

void YVibratoVoice::Reset(int32_t channels, double sampleRate, int32_t span, bool highQuality)
{
    channels = std::max(channels, 0);
    ResetLFO(channels, sampleRate);
    lines.Resize(channels);
    for (int32_t i = 0; i < channels; ++i) lines[i].Setup(std::max(2 * span, 1), highQuality);
    glide = Glide{};
}

YVibrato::YVibrato(const YAudioPluginDescriptor& descriptor)
    : YModulationPluginBase(descriptor),
      m_DepthTime(0.0, 1.0),
      m_DepthPercent(0.0, 1.0),
      m_Width(0.0, 1.0),
      m_Tremolo(0.0, 1.0),
      m_TremoloPhase(0.0, 1.0)
{
    SetIdentity(VibratoText("YVibrato"), VibratoText("Modulation"));
}

YVibrato::~YVibrato() = default;

std::unique_ptr<YAudioPlugin> YVibrato::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YVibrato>(descriptor);
}

bool YVibrato::IsHighQuality()
{
    // The option lives in the settings of the outermost instance (the product's "Sinc").
    return YModuleParameter::UsesSinc(*this);
}

void YVibrato::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FixedProduct = (GetOptionByte(0) & kFixedProductOption) != 0;
    const YString depthHelp = VibratoText("<name>Depth</name> defines how powerful the effect is.");
    if (m_FixedProduct)
    {
        SetVibratoRange(m_DepthTime, 0.0, 0.01, 0.001);
        m_DepthTime.Power().SetExponent((GetOptionByte(0) & kSecondProductOption) ? 2 : 1);
        m_DepthTime.Register(this, VibratoText("depth"), VibratoText("Depth"), depthHelp);
        m_DepthTime.SetOption(YParameterBase::kOptionMarksOwner, false);
    }
    else
    {
        SetVibratoRange(m_DepthPercent, 0.0, 1.0, 0.4);
        m_DepthPercent.Register(this, VibratoText("depth"), VibratoText("Depth"), depthHelp);
        m_DepthPercent.SetOption(YParameterBase::kOptionMarksOwner, false);
    }
    RegisterRate(0.01, m_FixedProduct ? 100.0 : 20.0, 4.0);

    SetVibratoRange(m_Width, -1.0, 1.0, 0.0);
    m_Width.Value().m_Origin = 0.0;  // the middle of -1..1
    m_Width.Register(this, VibratoText("phasediff"), VibratoText("Phase difference"),
        VibratoText("<name>Width</name> defines the phase difference between particular channels. This is very "
                    "simple and often practical way to accomplish a kind of stereo expansion."));
    m_Width.SetShortName(VibratoText("Width"));
    m_Width.SetOption(YParameterBase::kOptionMarksOwner, false);

    SetVibratoRange(m_Tremolo, 0.0, 1.0, 0.0);
    m_Tremolo.Register(this, VibratoText("tremolodepth"), VibratoText("Tremolo"),
        VibratoText("<name>Tremolo</name> defines how powerful the additional tremolo effect is."));
    m_Tremolo.SetOption(YParameterBase::kOptionMarksOwner, false);

    SetVibratoRange(m_TremoloPhase, 0.0, 1.0, 0.0);
    m_TremoloPhase.Register(this, VibratoText("TremoloPhase"), VibratoText("Tremolo phase"),
        VibratoText("<name>Tremolo phase</name> defines the phase offset of the tremolo generator to the vibrato "
                    "shape generator."));
    m_TremoloPhase.SetOption(YParameterBase::kOptionMarksOwner, false);

    RegisterLFOOverride();

    m_TremoloInvert.Register(this, VibratoText("tremoloinvert"), VibratoText("Invert tremolo phase"),
        VibratoText("<name>Invert tremolo phase</name> inverts the resulting tremolo shape."), false, 0, false);
    m_TremoloInvert.SetOption(YParameterBase::kOptionMarksOwner, false);
    m_ClassicMode.Register(this, VibratoText("ClassicMode"), VibratoText("Simulate realistic shapes"),
        VibratoText("<name>Simulate realistic shapes</name> enables advanced processing which tries to approximate "
                    "the response of real vibrato. This is unfortunately not possible with digital signals, only "
                    "synthesizers can do that when generating the sound."),
        false, 0, false);
    m_ClassicMode.m_ValueChangedEvent.Connect(this, &YVibrato::OnClassicModeChanged);

    YTempoSync& sync = GetTempoSync();
    if (OffersParameterModulation()) sync.SetOptions(uint8_t(sync.GetOptions() & ~YTempoSync::kOptionPhase));
    sync.RegisterParameters(this);
    sync.UpdateLength();
    RegisterMIDITrigger();
    RegisterShape();
    m_TremoloPrevious = m_Tremolo.GetTarget();
    m_TremoloPhasePrevious = m_TremoloPhase.GetTarget();
    m_RealisticRebuild = true;
}

void YVibrato::ResetProcessing()
{
    ResetBasic();
    ResetLFO();
    const double rate = GetProcessingSampleRate();
    m_Span = int32_t(rate * (m_FixedProduct ? kFixedProductSpanSeconds : kSpanShare));
    InitVoiceState(m_Voice);
    m_RealisticRebuild = true;
    BindGeneratorLock(m_Realistic);
}

void YVibrato::InitVoiceState(YVibratoVoice& voice)
{
    const int32_t channels = std::min(GetProcessingChannelCount(), GetChannelStride());
    voice.Reset(channels, GetProcessingSampleRate(), m_Span, IsHighQuality());
    // Without a "VoicePhase" parameter every voice starts at phase 0.
    voice.phase = 0.0;
}

int32_t YVibrato::GetTailLength()
{
    if (m_Voice.lines.GetCount() == 0) return -1;
    return m_Voice.lines[0].GetSize();
}

double YVibrato::GetDepthSamples()
{
    const double rate = GetProcessingSampleRate();
    double depth = m_FixedProduct ? rate * m_DepthTime.GetTarget()
                                  : std::min(m_DepthPercent.GetTarget() * kSpanShare * rate, double(m_Span));
    return std::max(depth, 1.0);
}

void YVibrato::RebuildRealisticTable()
{
    m_Realistic.Assign(GetGenerator());
    if (m_Realistic.Changed.exchange(false))
    {
        m_Realistic.CommitSettings();
        m_Realistic.Update();
    }
    // The running sum, brought to -1..1, its end blended towards its start when they differ.
    m_Realistic.Integrate(true);
    ++m_RealisticRebuilds;
}

void YVibrato::SelectActiveGenerator()
{
    if (!m_ClassicMode.Get())
    {
        SetActiveGenerator(GetGenerator());
        return;
    }
    if (m_RealisticRebuild)
    {
        m_RealisticRebuild = false;
        RebuildRealisticTable();
    }
    SetActiveGenerator(m_Realistic);
}

template <bool Gliding, bool Tremolo>
void YVibrato::RunChannel(YVibratoVoice& voice, int32_t channel, const float* input, float* output, int32_t count,
                          double startPhase, const BlockRamps& ramps, float* lfo)
{
    YModulatedDelayLine& line = voice.lines[channel];
    const YSignalGenerator& shape = GetGenerator();
    for (int32_t done = 0; done < count; done += kLFOChunk)
    {
        const int32_t m = std::min(kLFOChunk, count - done);
        RenderLFO(voice, channel, startPhase + done * ramps.increment, ramps.increment, lfo, m, done);
        for (int32_t j = 0; j < m; ++j) lfo[j] = std::clamp(lfo[j], -1.0f, 1.0f);
        for (int32_t j = 0; j < m; ++j)
        {
            const int32_t k = done + j;
            const double depth = Gliding ? voice.glide.current : ramps.depth;
            const float x = input[k];
            const float y = line.Read((double(lfo[j]) - 1.0) * depth);
            line.Write(x);
            if constexpr (Tremolo)
            {
                const double tremolo = ramps.tremoloStart + k * ramps.tremoloStep;
                const double a = shape.ValueAt(startPhase + (k + 1) * ramps.increment + ramps.phaseStart +
                                               k * ramps.phaseStep);
                const double g = 1.0 - tremolo * (ramps.invert ? 1.0 + a : 1.0 - a) * 0.5;
                output[k] = float(g * y);
            }
            else
                output[k] = y;
            if constexpr (Gliding) AdvanceGlide(voice.glide);
        }
    }
}

void YVibrato::Run(YVibratoVoice& voice, float** inputs, float** outputs, int32_t count, bool alwaysTremolo)
{
    if (!outputs || count <= 0) return;
    float** source = inputs ? inputs : outputs;
    SetGlideTarget(voice.glide, GetDepthSamples());
    // The block process takes an override change as a step at the block start, the per-voice
    // process as a ramp over the block.
    PrepareLFO(count, !alwaysTremolo);
    UpdateLFOIncrement(voice, count);
    SelectActiveGenerator();

    BlockRamps ramps;
    ramps.depth = voice.glide.current;
    ramps.increment = voice.increment;
    ramps.invert = m_TremoloInvert.Get();
    bool tremoloMoves = false;
    const double tremolo = m_Tremolo.GetTarget();
    if (std::fabs(tremolo - m_TremoloPrevious) >= kVibratoRampThreshold)
    {
        ramps.tremoloStart = m_TremoloPrevious;
        ramps.tremoloStep = (tremolo - m_TremoloPrevious) / count;
        m_TremoloPrevious = tremolo;
        tremoloMoves = true;
    }
    else
        ramps.tremoloStart = tremolo;
    const double tremoloPhase = m_TremoloPhase.GetTarget();
    if (std::fabs(tremoloPhase - m_TremoloPhasePrevious) >= kVibratoRampThreshold)
    {
        ramps.phaseStart = m_TremoloPhasePrevious;
        ramps.phaseStep = (tremoloPhase - m_TremoloPhasePrevious) / count;
        m_TremoloPhasePrevious = tremoloPhase;
    }
    else
        ramps.phaseStart = tremoloPhase;
    const bool applyTremolo = alwaysTremolo || tremoloMoves || std::fabs(tremolo) >= kVibratoRampThreshold;
    const bool gliding = std::fabs(voice.glide.step) >= kVibratoRampThreshold;

    const double width = m_Width.GetTarget();
    const double base = width < 0.0 ? -8.0 * width : 0.0;
    const int32_t channels = std::min({GetProcessingChannelCount(), GetChannelStride(), voice.lines.GetCount()});
    const YVibratoVoice::Glide start = voice.glide;
    alignas(32) float lfo[kLFOChunk];
    for (int32_t i = 0; i < channels; ++i)
    {
        if (!source[i] || !outputs[i]) continue;
        // Every channel glides from the block's start; the state after the loop is the block's end.
        voice.glide = start;
        const double phase = voice.phase + base + i * width;
        if (gliding && applyTremolo)
            RunChannel<true, true>(voice, i, source[i], outputs[i], count, phase, ramps, lfo);
        else if (gliding)
            RunChannel<true, false>(voice, i, source[i], outputs[i], count, phase, ramps, lfo);
        else if (applyTremolo)
            RunChannel<false, true>(voice, i, source[i], outputs[i], count, phase, ramps, lfo);
        else
            RunChannel<false, false>(voice, i, source[i], outputs[i], count, phase, ramps, lfo);
    }
    if (channels == 0 && gliding)
        for (int32_t k = 0; k < count; ++k) AdvanceGlide(voice.glide);
    voice.phase = AdvancePhase(voice.phase, voice.increment, count);
}

void YVibrato::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    Run(m_Voice, inputs, outputs, count, false);
}

void YVibrato::ProcessVoice(YVibratoVoice& voice, float** inputs, float** outputs, int32_t count)
{
    Run(voice, inputs, outputs, count, true);
}
