#include "modules/distortion/YDistortion.h"

#include "modules/distortion/YDistortionStyles.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
YString DistortionName(const char* text) { return YString::FromCString(text); }

// The amount of a stage for one piece: a ramp from the previous block's value when it moved,
// else the value; `active` is false for a steady 0, whose stage is skipped.
struct DistortionStageAmount
{
    double start = 0.0, step = 0.0;
    bool active = false;
    double At(int32_t i) const { return start + double(i) * step; }
};

DistortionStageAmount TakeDistortionStageAmount(YParameterDouble& parameter, int32_t count)
{
    DistortionStageAmount a;
    const double value = parameter.GetTarget(), previous = parameter.GetPrevious();
    if (std::fabs(value - previous) >= 1e-10 && count > 0)
    {
        a.start = previous;
        a.step = (value - previous) / double(count);
        a.active = true;
        parameter.SetPrevious(value);
        return a;
    }
    a.start = value;
    a.active = std::fabs(value) >= 1e-10;
    return a;
}

// The gain ramp of a decibel parameter times a factor, in place on every channel.
void RampDistortionChannels(YParameterDouble& gain, double factor, float** channels, int32_t channelCount,
                            int32_t count)
{
    double start = 1.0, step = 0.0;
    gain.GetGainRamp(count, &start, &step, factor);
    for (int32_t c = 0; c < channelCount; ++c)
        YChannelHelpers::ApplyGainRampTo(channels[c], channels[c], count, start, step, false);
}

constexpr double kDistortionFilterQ = 0.7;
constexpr double kDistortionAntiAliasTop = 15000.0;
constexpr double kDistortionNyquistShare = 0.499;
constexpr double kDistortionLargestSample = 3.4028234663852886e38;  // the largest float
}  // namespace

YDistortion::YDistortion(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_DryWet(0.0, 1.0),
      m_OutputGain(-24.0, 24.0),
      m_GateThreshold(-120.0, 0.0),
      m_Drive(-6.0, 48.0),
      m_Bias(-1.0, 1.0),
      m_Reducer(20.0, 20000.0, 20000.0),
      m_Bass(-12.0, 12.0),
      m_Middle(-12.0, 12.0),
      m_Presence(-12.0, 12.0),
      m_Treble(-12.0, 12.0)
{
    m_VariantFlag = descriptor.m_Name.FindNoCase(YString("YPallowin")) >= 0;
    SetIdentity(DistortionName("YDistortion"), DistortionName("Distortion"));
}

YDistortion::~YDistortion() = default;

std::unique_ptr<YAudioPlugin> YDistortion::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDistortion>(descriptor);
}

void YDistortion::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();

    auto setRange = [](YParameterDouble& p, double min, double max, double defaultValue) {
        p.Value().SetRange(min, max);
        p.Value().SetDefault(defaultValue);
        p.Value().Set(defaultValue);
        p.ResetTarget();
    };
    // The Destroyer's stages and the output stage read their values per block: no parameter pass.
    auto quiet = [](YParameter& p) { p.SetOption(YParameter::kOptionMarksOwner, false); };
    const bool variant = m_VariantFlag;

    setRange(m_DryWet, 0.0, 1.0, 1.0);
    m_DryWet.Register(this, DistortionName("depth"), DistortionName("Dry/Wet"),
        DistortionName("<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, "
                       "0% means no processing at all."));
    quiet(m_DryWet);
    setRange(m_OutputGain, -24.0, 24.0, 0.0);
    m_OutputGain.Register(this, DistortionName("OutputGain"), DistortionName("Output gain"),
        DistortionName("<name>Output gain</name> defines the power modification applied to the output signal."));
    m_OutputGain.SetShortName(DistortionName("Output"));
    quiet(m_OutputGain);
    setRange(m_GateThreshold, -120.0, 0.0, -70.0);
    m_GateThreshold.Register(this, DistortionName("GateThreshold"), DistortionName("Gate threshold"),
        DistortionName("<name>Gate threshold</name> defines the minimum level accepted by the processor. Any signal "
                       "below this level will be attenuated or discarded. This is useful to eliminate noises causing "
                       "big problems when amplified by the high-gain distortion processor."));

    m_AmpSimulator.RegisterWithValue(this, DistortionName("Distortion"), DistortionName("Amp simulator"),
        DistortionName("<name>Amp simulator panel</name> contains the parameters of the distortion amp simulator. "
                       "Please note that even if this is disabled, the sound will be distorted if the input level "
                       "plus the drive is high enough. However the amp simulator provides a much nicer sound with "
                       "tube emulation and other algorithms."),
        false, !variant);
    m_Style.Value().SetItems(GetDistortionStyleNames(), kDistortionStyleCount);
    m_Style.Register(this, DistortionName("Style"), DistortionName("Style"),
        DistortionName("<name>Style</name> provides simulations of typical amp characteristics listed by style."), 0);
    setRange(m_Drive, -6.0, 48.0, 30.0);
    m_Drive.Register(this, DistortionName("Drive"), DistortionName("Drive"),
        DistortionName("<name>Drive</name> defines the input gain, the power modification applied to the incoming "
                       "signal."));
    quiet(m_Drive);
    struct AmountRow
    {
        YParameterDouble* parameter;
        const char* id;
        const char* name;
        double defaultValue;
        const char* help;
    };
    const AmountRow amp[] = {
        {&m_AmpDryWet, "DistortionDryWet", "Dry/Wet", 1.0,
         "<name>Dry/Wet</name> defines how powerful the distortion is, thus this is the ratio between dry and wet "
         "signals."},
        {&m_Color, "DistortionColor", "Color", 0.3,
         "<name>Color</name> affects the frequency range being distorted and the harmonics being generated, thus the "
         "color of the resulting sound."},
        {&m_Feedback, "DistortionFeedback", "Feedback", 0.8,
         "<name>Feedback</name> controls the amount of signal getting back into the amp heavily affecting its "
         "color."},
        {&m_Character, "DistortionCharacter", "Character", 1.0,
         "<name>Character</name> defines the colorization of the feedback sound."},
        {&m_Bias, "DistortionBias", "Bias", 0.0,
         "<name>Bias</name> defines the sound color. Zero simulates a transistor sound, nonzero a tube."},
        {&m_Harshness, "DistortionDepth", "Harshness", 0.2,
         "<name>Harshness</name> defines the sound character of the distortion."},
        {&m_Imperfection, "DistortionImperfection", "Imperfection", 0.2,
         "<name>Imperfection</name> defines how far the plugin emulates imperfect analog circuits, rather than "
         "perfect digital distortions."},
    };
    for (const AmountRow& row : amp)
    {
        setRange(*row.parameter, row.parameter == &m_Bias ? -1.0 : 0.0, 1.0, row.defaultValue);
        row.parameter->Register(this, DistortionName(row.id), DistortionName(row.name), DistortionName(row.help));
    }

    m_Destroyer.RegisterWithValue(this, DistortionName("Destroyer"), DistortionName("Destroyer"),
        DistortionName("<name>Destroyer panel</name> contains parameters of specific proprietary distortion "
                       "algorithms."),
        false, variant);
    quiet(m_Destroyer);
    const AmountRow destroyer[] = {
        {&m_Devastator, "Destroyer3", "Devastator", 0.0, ""},
        {&m_Fatalizer, "Destroyer4", "Fatalizer", 0.0, ""},
        {&m_Annihilator, "Destroyer1", "Annihilator", 0.0, ""},
        {&m_Demolisher, "Destroyer2", "Demolisher", 0.0, ""},
    };
    for (const AmountRow& row : destroyer)
    {
        setRange(*row.parameter, 0.0, 1.0, row.defaultValue);
        row.parameter->Register(this, DistortionName(row.id), DistortionName(row.name), YString());
        quiet(*row.parameter);
    }
    m_Reducer.Frequency().SetMaximumText(DistortionName("Off"));
    m_Reducer.Value().SetDefault(20000.0);
    m_Reducer.Value().Set(20000.0);
    m_Reducer.ResetTarget();
    m_Reducer.Register(this, DistortionName("Reducer"), DistortionName("Reducer"), YString());
    quiet(m_Reducer);
    setRange(m_SampleHold, 0.0, 1.0, 0.0);
    m_SampleHold.Register(this, DistortionName("DestroyerSH"), DistortionName("S&H"), YString());
    quiet(m_SampleHold);
    setRange(m_SampleHoldCharacter, 0.0, 1.0, 0.1);
    m_SampleHoldCharacter.Register(this, DistortionName("PDestroyerSHLength"), DistortionName("S&H character"),
                                   YString());
    quiet(m_SampleHoldCharacter);
    setRange(m_Crusher, 0.0, 1.0, 0.0);
    m_Crusher.Register(this, DistortionName("CrusherDryWet"), DistortionName("Crusher"),
        DistortionName("<name>Crusher</name> defines how powerful the bit crusher effect is, thus this is the ratio "
                       "between dry and wet signals."));
    quiet(m_Crusher);
    setRange(m_CrusherBits, 1.0, 5.0, 2.0);
    m_CrusherBits.Value().SetFormat(YString4(DistortionName("{0.2}")));
    m_CrusherBits.Register(this, DistortionName("CrusherBits"), DistortionName("Crusher bits"),
        DistortionName("<name>Crusher bits</name> defines number of bits the result is smashed to by the bit "
                       "crusher. The lower the number, the higher the distortion."));
    quiet(m_CrusherBits);

    m_Equalizer.RegisterWithValue(this, DistortionName("EqEnabled"), DistortionName("Equalizer"),
        DistortionName("<name>Equalizer panel</name> contains the parameters of the equalizer processing the "
                       "distorted signal. You can use it to emulate specific cabinets as well."),
        false, !variant);
    const AmountRow bands[] = {{&m_Bass, "EqBass", "Bass", 3.0, ""},
                               {&m_Middle, "EqMiddle", "Middle", -3.0, ""},
                               {&m_Presence, "EqPresence", "Presence", 3.0, ""},
                               {&m_Treble, "EqTreble", "Treble", 0.0, ""}};
    for (const AmountRow& row : bands)
    {
        setRange(*row.parameter, -12.0, 12.0, row.defaultValue);
        row.parameter->Register(this, DistortionName(row.id), DistortionName(row.name), YString());
    }
}

// ---- parameter pass -----------------------------------------------------------------------------

void YDistortion::DesignFilters()
{
    const double fs = GetProcessingSampleRate();
    if (!(fs > 0.0))
        return;
    const double colour = m_Color.Value().Get() * 1000.0 + 20.0;
    const double treble = m_Treble.Value().Get();
    struct Design
    {
        FixedFilter section;
        int32_t type;
        double gainDb, frequency, q;
    } designs[] = {
        {kAntiAlias, YBiquadDesign::kLowPass, 0.0, std::min(kDistortionNyquistShare * fs, kDistortionAntiAliasTop),
         kDistortionFilterQ},
        {kColour, YBiquadDesign::kHighPass, 0.0, colour, kDistortionFilterQ},
        {kFeedbackHighPass, YBiquadDesign::kHighPass, 0.0, colour, kDistortionFilterQ},
        {kBass, YBiquadDesign::kLowShelf, m_Bass.Value().Get(), 200.0, 0.7},
        {kMiddle, YBiquadDesign::kPeak, m_Middle.Value().Get() - 6.0, 750.0, 1.0},
        {kPresence, YBiquadDesign::kPeak, m_Presence.Value().Get(), 2500.0, 0.6},
        {kTreble, YBiquadDesign::kHighShelf, treble - 21.0, 4000.0, 0.9},
        {kLowCut, YBiquadDesign::kHighPass, 0.0, 50.0, 0.7},
        {kTrebleLowPass, YBiquadDesign::kLowPass, 0.0, treble * 166.66666666666666 + 8000.0, 1.0},
    };
    for (const Design& d : designs)
        m_Filters[d.section].SetFilter(d.type, d.gainDb, std::min(d.frequency, kDistortionNyquistShare * fs), fs, d.q);
}

void YDistortion::LoadStyle()
{
    const int32_t style = std::clamp(m_Style.Value().Get(), int32_t(0), kDistortionStyleCount - 1);
    if (style == m_CachedStyle)
        return;
    m_CachedStyle = style;
    ++m_StyleLoads;
    const YDistortionStyle& s = GetDistortionStyle(style);
    m_StyleCount = s.sectionCount;
    m_StyleGain = float(std::pow(10.0, s.gainDb / 20.0));
    const double fs = GetProcessingSampleRate();
    if (style == 0 || !(fs > 0.0))
        return;
    for (int32_t i = 0; i < std::max(s.sectionCount, int32_t(1)); ++i)
    {
        const YDistortionStyle::Section& section = s.sections[i];
        const double frequency = std::min(section.frequency, kDistortionNyquistShare * fs);
        m_StyleFilters[i].SetFilter(section.type, section.gainDb, frequency, fs, section.q);
    }
}

void YDistortion::ApplyParameterChanges()
{
    m_Gate.SetThreshold(m_GateThreshold.Value().Get());
    DesignFilters();
    LoadStyle();
}

// ---- set-up -------------------------------------------------------------------------------------

void YDistortion::ResetProcessing()
{
    ResetBasic();
    const double fs = GetProcessingSampleRate();
    const int32_t channels = std::max(std::min(GetProcessingChannelCount(), GetChannelStride()), int32_t(0));
    m_State.Prepare(channels, fs, m_Harshness.Value().Get(), m_Bias.Value().Get(), m_Imperfection.Value().Get());
    m_CachedStyle = -1;
    m_Gate.SetSampleRate(fs);
    // The dry side of the mix for blocks of up to the instance's limit (longer ones go in pieces).
    m_DryLength = std::max(GetEffectiveMaxBlockSize(), int32_t(1));
    m_Dry.SetCount(std::max(channels, int32_t(1)) * m_DryLength);
    m_DryChannels.assign(size_t(channels), nullptr);
    for (int32_t c = 0; c < channels; ++c)
        m_DryChannels[size_t(c)] = m_Dry.GetData() + size_t(c) * size_t(m_DryLength);
    m_PieceInputs.assign(size_t(channels), nullptr);
    m_PieceOutputs.assign(size_t(channels), nullptr);
    ApplyParameterChanges();
}

// ---- block process ------------------------------------------------------------------------------

void YDistortion::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min({GetChannelCountInUse(), GetChannelStride(), m_State.GetChannelCount(),
                                       int32_t(m_DryChannels.size())});
    if (channels <= 0 || !inputs || !outputs || count <= 0 || m_DryLength <= 0)
        return;
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = std::min(count - done, m_DryLength);
        for (int32_t c = 0; c < channels; ++c)
        {
            m_PieceInputs[size_t(c)] = inputs[c] ? inputs[c] + done : nullptr;
            m_PieceOutputs[size_t(c)] = outputs[c] ? outputs[c] + done : nullptr;
            if (!m_PieceInputs[size_t(c)] || !m_PieceOutputs[size_t(c)])
                return;
        }
        ProcessPiece(m_PieceInputs.data(), m_PieceOutputs.data(), channels, n);
        done += n;
    }
}

void YDistortion::ProcessPiece(float** inputs, float** outputs, int32_t channels, int32_t count)
{
    // The unprocessed input: the gate reads it and the mix takes it as the dry side.
    float** dry = m_DryChannels.data();
    for (int32_t c = 0; c < channels; ++c)
        std::memcpy(dry[c], inputs[c], size_t(count) * sizeof(float));
    if (m_Gate.IsInUse())
        m_Gate.Process(m_State.gate, dry, outputs, channels, count);
    else
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] != dry[c])
                std::memcpy(outputs[c], dry[c], size_t(count) * sizeof(float));

    const bool amp = m_AmpSimulator.Get();
    if (amp)
        ProcessAmp(outputs, channels, count);
    if (m_Destroyer.Get())
        ProcessDestroyer(outputs, channels, count);
    for (int32_t c = 0; c < channels; ++c)
        YSimdKernelTable::VecClamp(outputs[c], outputs[c], count, -1.0f, 1.0f);
    if (amp && m_StyleCount > 0)
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t s = 0; s < m_StyleCount; ++s)
                YSimdKernelTable::VecBiquadFilter(&m_StyleFilters[s], &m_State.GetChannel(c).style[s], outputs[c],
                                                  outputs[c], count);
    if (m_Equalizer.Get())
    {
        const FixedFilter order[] = {kBass, kMiddle, kPresence, kTreble, kLowCut, kTrebleLowPass};
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t s = 0; s < YDistortionState::kEqualiserSections; ++s)
                YSimdKernelTable::VecBiquadFilter(Section(order[s]), &m_State.GetChannel(c).equaliser[s], outputs[c],
                                                  outputs[c], count);
    }
    RampDistortionChannels(m_OutputGain, double(m_StyleGain) * (amp ? 0.5 : 1.0), outputs, channels, count);
    GetChannelHelpers().MixDryWet(m_DryWet, dry, outputs, count, false);
}

void YDistortion::ProcessAmp(float** channels, int32_t channelCount, int32_t count)
{
    // 1. Drive, 14 times the decibel gain.
    RampDistortionChannels(m_Drive, 14.0, channels, channelCount, count);
    // 2. The imperfection drifts from the 257th block on.
    const double harshness = m_Harshness.GetTarget(), bias = m_Bias.GetTarget();
    if (m_State.blockCount++ >= 256)
        m_State.AdvanceDrift(GetProcessingSampleRate(), harshness, bias, m_Imperfection.GetTarget());
    // 3. Colour high-pass, then the anti-alias low-pass.
    for (int32_t c = 0; c < channelCount; ++c)
    {
        YDistortionState::Channel& state = m_State.GetChannel(c);
        YSimdKernelTable::VecBiquadFilter(Section(kColour), &state.colour, channels[c], channels[c], count);
        YSimdKernelTable::VecBiquadFilter(Section(kAntiAlias), &state.antiAlias, channels[c], channels[c], count);
    }
    // 4. Feedback weights: the last fed-back sample and the one 10 ms earlier.
    const double feedback = std::sqrt(std::max(m_Feedback.GetTarget(), 0.0));
    const double h = (1.0 - 0.4 * std::fabs(bias)) * (0.8 - 0.3 * harshness) * feedback;
    const double w1 = m_Character.GetTarget() * h, w2 = h - w1;
    // 5. The shaper with its feedback path.
    const DistortionStageAmount mix = TakeDistortionStageAmount(m_AmpDryWet, count);
    if (!mix.active)
        return;
    const YBiquadDesign& hp = m_Filters[kFeedbackHighPass];
    for (int32_t c = 0; c < channelCount; ++c)
    {
        YDistortionState::Channel& state = m_State.GetChannel(c);
        float* x = channels[c];
        float* ring = state.ring.data();
        const int32_t ringLength = int32_t(state.ring.size());
        int32_t position = state.ringPosition;
        double memory = state.feedbackMemory;
        YBiquadState f = state.feedbackHighPass;
        for (int32_t i = 0; i < count; ++i)
        {
            const double in = x[i];
            const double s = in + w1 * memory + w2 * double(ring[position]);
            const double y = state.curve.Evaluate(s);
            double v = hp.b0 * y + hp.b1 * f.x1 + hp.b2 * f.x2 + hp.a1n * f.y1 + hp.a2n * f.y2;
            v = std::clamp(v, -100000.0, 100000.0);
            f.x2 = f.x1;
            f.x1 = y;
            f.y2 = f.y1;
            f.y1 = v;
            memory = std::clamp(v, -1000.0, 1000.0);
            ring[position] = float(memory);
            if (++position >= ringLength)
                position = 0;
            x[i] = float(in + mix.At(i) * (y - in));
        }
        state.ringPosition = position;
        state.feedbackMemory = memory;
        state.feedbackHighPass = f;
    }
}

void YDistortion::ProcessDestroyer(float** channels, int32_t channelCount, int32_t count)
{
    // The four shapers: y = x + a (shape(x) - x).
    struct Shaper
    {
        YParameterDouble* amount;
        double (*shape)(double);
    } shapers[] = {
        {&m_Devastator, [](double x) { return x >= 0.0 ? std::sqrt(x) : -std::sqrt(-x); }},
        {&m_Fatalizer, [](double x) { return x * x; }},
        {&m_Annihilator, [](double x) { return x - (4.0 / 27.0) * x * x * x; }},
        {&m_Demolisher, [](double x) { return std::sin(x * 1.5707963267948966); }},
    };
    for (const Shaper& shaper : shapers)
    {
        const DistortionStageAmount a = TakeDistortionStageAmount(*shaper.amount, count);
        if (!a.active)
            continue;
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < count; ++i)
            {
                // Held within the float range: a squared or cubed loud sample would otherwise
                // become infinite, and the next stage's sine of it not a number.
                const double x = channels[c][i];
                const double y = x + a.At(i) * (shaper.shape(x) - x);
                channels[c][i] = float(std::clamp(y, -kDistortionLargestSample, kDistortionLargestSample));
            }
    }

    // Reducer: a new sample every 1 / r samples, interpolated linearly (single precision).
    const double fs = GetProcessingSampleRate();
    const double reducer = m_Reducer.GetTarget();
    if (reducer < 19999.9999999999 && fs > 0.0)
    {
        const float r = float(std::min(reducer / fs, 1.0));
        if (r < 0.9999999999f)
            for (int32_t c = 0; c < channelCount; ++c)
            {
                YDistortionState::Channel& s = m_State.GetChannel(c);
                s.reducerStep = r;
                for (int32_t i = 0; i < count; ++i)
                {
                    if (s.reducerPhase >= 1.0f)
                    {
                        s.reducerPrevious = s.reducerCurrent;
                        s.reducerCurrent = channels[c][i];
                        s.reducerPhase -= 1.0f;
                    }
                    channels[c][i] = s.reducerPrevious + (s.reducerCurrent - s.reducerPrevious) * s.reducerPhase;
                    s.reducerPhase += s.reducerStep;
                }
            }
    }

    // Sample-and-hold across all channels.
    const float hold = float(m_SampleHold.GetTarget());
    if (std::fabs(hold) >= 1e-10f)
    {
        const int32_t period = int32_t(std::nearbyint(m_SampleHoldCharacter.GetTarget() * 0.001 * fs));
        for (int32_t i = 0; i < count; ++i)
        {
            if (m_State.holdCountdown > 0)
            {
                for (int32_t c = 0; c < channelCount; ++c)
                {
                    const float x = channels[c][i];
                    channels[c][i] = x + (m_State.GetChannel(c).hold - x) * hold;
                }
                --m_State.holdCountdown;
            }
            else
            {
                for (int32_t c = 0; c < channelCount; ++c)
                    m_State.GetChannel(c).hold = channels[c][i];
                m_State.holdCountdown = period;
            }
        }
    }

    // Bit crusher: steps of 2^-bits.
    const DistortionStageAmount crush = TakeDistortionStageAmount(m_Crusher, count);
    if (crush.active)
    {
        const double q = std::exp(m_CrusherBits.GetTarget() * 0.6931471805599453);
        for (int32_t c = 0; c < channelCount; ++c)
            for (int32_t i = 0; i < count; ++i)
            {
                const double x = channels[c][i];
                channels[c][i] = float(x + crush.At(i) * (std::nearbyint(q * x) / q - x));
            }
    }
}
