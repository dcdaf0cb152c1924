#include "modules/brisvane/YBrisvane.h"

#include "engine/YCrossoverNames.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YChannelHelpers.h"
#include "runtime/YFrameworkGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
YString BrisvaneText(const char* text) { return YString::FromCString(text); }

constexpr double kFocusMin = 20.0;
constexpr double kFocusMax = 20000.0;
// A saturation amount that moved less than this since the previous block holds still; one held
// at or below kSaturationOff skips the curve.
constexpr double kSaturationUnchanged = 1e-10;
constexpr double kSaturationOff = 1e-8;
// The saturation curve: "Soft 3" (a parabola) with even harmonics at half the amount.
constexpr int32_t kSaturationCurve = 2;
constexpr float kSaturationEven = 0.5f;
constexpr uint32_t kFocusColour = 0xFF007F1Bu;
constexpr uint32_t kSaturationColour = 0xFF7F0000u;

struct AmountRow
{
    YParameterDouble* parameter;
    const char* id;
    const char* name;
    double defaultValue;
    const char* help;
};
}  // namespace

YBrisvane::State::State()
{
    shaper.SetCurve(0, 0.0, true, false);
}

YBrisvane::YBrisvane(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_DryWet(0.0, 1.0),
      m_Focus(kFocusMin, kFocusMax, kFocusMin),
      m_Space(0.0, 1.0),
      m_Saturation(0.0, 1.0),
      m_Gain(-kGainRange, kGainRange),
      m_Depth(0.0, 1.0),
      m_Delay(0.0, 1.0),
      m_Detune(0.0, 1.0)
{
    SetIdentity(BrisvaneText("YBrisvane"), BrisvaneText("Stereo"));
    // The doubler writes two channels: a mono chain runs it in stereo.
    SetMinimumChannelCount(2);
}

YBrisvane::~YBrisvane() = default;

std::unique_ptr<YAudioPlugin> YBrisvane::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YBrisvane>(descriptor);
}

void YBrisvane::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    using YModuleParameter::SetRange;
    // Read per block: they do not ask for a parameter pass.
    auto quiet = [](YParameter& p) { p.SetOption(YParameter::kOptionMarksOwner, false); };

    SetRange(m_DryWet, 0.0, 1.0, 1.0);
    m_DryWet.Register(this, BrisvaneText("DryWet"), BrisvaneText("Dry/Wet"),
        BrisvaneText("<name>Dry/Wet</name> defines how powerful the effect is, thus this is the ratio between dry and wet "
                     "signals.In most cases you will want to keep this at 100%, since with lower values you a phase "
                     "cancellation will occur, leading to a sort of phasey results, which can however sound interesting "
                     "on guitars for example."));
    quiet(m_DryWet);
    m_Focus.Frequency().SetMinimumText(BrisvaneText("Off"));
    SetRange(m_Focus, kFocusMin, kFocusMax, kFocusMin);
    m_Focus.Register(this, BrisvaneText("Focus"), BrisvaneText("Focus"),
        BrisvaneText("<name>Focus</name> defines the minimal frequency used for the stereo expansion. You can use this to "
                     "get rid of widening and phasiness in the low part of spectrum. <p>Human brains are adjusted to "
                     "resolve phase below about 1kHz. Frequencies above are just too quick for the brain to catch the "
                     "time differences accurately. This has the disadvantage, that big changes in phase in lower "
                     "frequencies can cause dispersion, especially for transient signals. For example acoustic bass "
                     "drums may sound almost synthetic when passed through the stereo expansion algorithm with a high "
                     "number of bands. By setting Min frequency to say 100Hz you can usually get rid of these "
                     "artifacts. This is only relevant if you are looking for the most natural results of course."));
    m_Focus.m_Colour = kFocusColour;
    SetRange(m_Space, 0.0, 1.0, 0.5);
    m_Space.Register(this, BrisvaneText("Space"), BrisvaneText("Space"),
        BrisvaneText("<name>Space</name> controls the delay sizes used by the algorithm ending with a feeling of smaller "
                     "(lower values) or bigger (higher values) space. You can control the stereo field character with "
                     "this parameter."));
    SetRange(m_Saturation, 0.0, 1.0, 0.0);
    m_Saturation.Register(this, BrisvaneText("Saturation"), BrisvaneText("Saturation"),
        BrisvaneText("<name>Saturation</name> defines the amount of saturation applied to the stereo expanded signal. "
                     "Saturation naturally generates higher harmonics, which makes the signal richer and exciting. As a "
                     "secondary result, this may cause the stereo field to appear even wider. However be cautious with "
                     "this, as saturation is technically a form of distortion."));
    m_Saturation.m_Colour = kSaturationColour;
    quiet(m_Saturation);
    SetRange(m_Gain, -kGainRange, kGainRange, 0.0);
    m_Gain.Register(this, BrisvaneText("Gain"), BrisvaneText("Gain"),
        BrisvaneText("<name>Output gain</name> defines the power modification applied to the output signal, which is "
                     "useful to make the output signal similar in loudness to the input, so that using "
                     "<reference>Dry/Wet</reference> works well and avoids differences in loudness."));
    m_Gain.SetShortName(BrisvaneText("Output"));
    quiet(m_Gain);
    m_Algorithm.Register(this, BrisvaneText("Algorithm"), BrisvaneText("Algorithm"),
        BrisvaneText("<name>Algorithm panel</name> contains more advanced parameters of the underlying algorithm. For "
                     "most audio materials you will be fine with defaults or presets, but if you need more control, here "
                     "you can access every aspect of the technology."),
        false);

    const AmountRow algorithm[] = {
        {&m_Depth, "Depth", "Depth", 0.5,
         "<name>Depth</name> defines the length of the delays being used. Longer delays provide more natural results "
         "and spaceness, but also the tightness gets lost."},
        {&m_DepthWidth, "DepthWidth", "Depth width", 0.0,
         "<name>Depth width</name> controls the difference of the depth between channels. This way you can make both "
         "channels more different hence appearing wider and bigger."},
        {&m_Delay, "Delay", "Delay", 0.25,
         "<name>Delay</name> lets you delay the stereo signals to the dry signal. This can be thought as a form of "
         "variating haas delay, which naturally creates a stereo width. It doesn't really have any useful effect "
         "(except for the delay itself) when the <reference>Dry/Wet</reference> is 100% and <reference>Delay "
         "width</reference> is 0%."},
        {&m_DelayWidth, "DelayWidth", "Delay width", 0.0,
         "<name>Delay width</name> controls the difference of the delay between channels. This way you can make both "
         "channels more different hence appearing wider and bigger."},
        {&m_Detune, "Detune", "Detune", 0.25,
         "<name>Detune</name> defines the pitch shift applied on both channels. The higher the shift, the more "
         "different both channels are, but also more \"honky tonky\" the results sound, especially when mixed with the "
         "dry signal using <reference>Dry/Wet</reference>.The default settings are pretty low and provide nicely "
         "smooth and natural results in most cases."},
        {&m_DetuneWidth, "DetuneWidth", "Detune width", 0.0,
         "<name>Detune width</name> controls the difference of the detuning between channels. The algorithm naturally "
         "detunes both channels oppositely, but this way you can make both channels even more different hence "
         "appearing wider and bigger. And it gets especially useful for surround processing."},
    };
    for (const AmountRow& row : algorithm)
    {
        YParameterDouble& p = *row.parameter;
        SetRange(p, p.Value().GetMin(), p.Value().GetMax(), row.defaultValue);
        p.Register(this, BrisvaneText(row.id), BrisvaneText(row.name), BrisvaneText(row.help));
    }
    m_Slope.Value().SetItems(YCrossoverNames::kSlopes, YCrossoverNames::kSlopeCount);
    m_Slope.Register(this, BrisvaneText("Slope"), BrisvaneText("Slope"),
                     GetResourceText(BrisvaneText("Cross_Slope")), 0);
    m_Mono.Register(this, BrisvaneText("Mono"), BrisvaneText("Mono"),
        BrisvaneText("<name>Mono</name> switch lets you audition the output collapsed to mono. Since the algorithm is not "
                     "mono compatible (similarly to true double tracking), this is a handy feature that lets you adjust "
                     "the parameters for maximum mono compatibility, if that is a relevant property for your audio "
                     "results."),
        false, 1, false);
    if (m_ParameterModulation) YModuleParameter::EnableModulation(*this, {&m_DryWet, &m_Gain});
}

void YBrisvane::ApplyParameterChanges()
{
    YBrisvaneCore& d = m_Doubler;
    d.splitFrequency = m_Focus.GetTarget();
    d.range = m_Space.GetTarget();
    d.depthSetting = m_Depth.GetTarget();
    d.depthWidth = m_DepthWidth.GetTarget();
    d.delaySetting = m_Delay.GetTarget();
    d.delayWidth = m_DelayWidth.GetTarget();
    d.detune = m_Detune.GetTarget();
    d.detuneWidth = m_DetuneWidth.GetTarget();
    d.splitKind = std::clamp(int32_t(m_Slope.Value().Get()), 0, YCrossoverNames::kSlopeCount - 1);
    // Before the first reset the doubler has no rate: the reset applies the settings.
    if (m_SetUp) d.UpdateVoices();
}

void YBrisvane::PrepareState(State& state)
{
    const int32_t channels = std::max(GetChannelCountInUse(), 0);
    state.shaperStates.assign(size_t(channels), YShaperChannelState{});
    m_Doubler.PrepareVoices(state.voices);
}

void YBrisvane::ResetProcessing()
{
    ResetBasic();
    m_Doubler.quality = YModuleParameter::UsesSinc(*this);
    ApplyParameterChanges();
    m_Doubler.Setup(GetProcessingSampleRate(), std::max(GetChannelCountInUse(), 0));
    m_SetUp = true;
    PrepareState(m_State);
    m_PreviousSaturation = m_Saturation.GetTarget();
    YModuleParameter::HoldRamps({&m_DryWet, &m_Gain});
}

int32_t YBrisvane::GetTailLength() { return m_SetUp ? m_Doubler.GetMaxDelay() : 0; }

void YBrisvane::Saturate(State& state, float** outputs, int32_t channels, int32_t count)
{
    const double current = m_Saturation.GetTarget(), previous = m_PreviousSaturation;
    double start = current, step = 0.0;
    if (std::fabs(current - previous) >= kSaturationUnchanged)
    {
        start = previous;
        step = (current - previous) / count;
        m_PreviousSaturation = current;
    }
    else if (current <= kSaturationOff)
        return;
    state.shaper.curve.Even = kSaturationEven;
    state.shaper.SetCurve(kSaturationCurve, 0.0, true, false);
    const int32_t shaped = std::min(channels, int32_t(state.shaperStates.size()));
    for (int32_t c = 0; c < shaped; ++c)
        if (outputs[c]) state.shaper.Process(state.shaperStates[size_t(c)], outputs[c], outputs[c], count, start, step);
}

void YBrisvane::FoldToMono(float** outputs, int32_t count)
{
    float* left = outputs[0];
    float* right = outputs[1];
    if (!left || !right) return;
    for (int32_t i = 0; i < count; ++i)
    {
        const float mono = (left[i] + right[i]) * 0.5f;
        left[i] = mono;
        right[i] = mono;
    }
}

void YBrisvane::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = GetChannelCountInUse();
    if (!outputs || count <= 0 || channels <= 0) return;
    YChannelHelpers& helpers = GetChannelHelpers();
    if (!inputs)
    {
        helpers.ClearChannels(outputs, count);
        return;
    }
    // One channel, or voices not prepared: the input passes.
    if (channels < YBrisvaneCore::kChannels || int32_t(m_State.voices.size()) < YBrisvaneCore::kChannels ||
        !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
    {
        helpers.CopyChannels(inputs, outputs, count);
        return;
    }
    // The channels after the first two carry the input (as they do in place).
    for (int32_t c = YBrisvaneCore::kChannels; c < channels; ++c)
        if (inputs[c] && outputs[c] && inputs[c] != outputs[c]) std::copy_n(inputs[c], count, outputs[c]);
    m_Doubler.Process(m_State.voices, inputs, outputs, count);
    Saturate(m_State, outputs, channels, count);
    if (m_ParameterModulation)
    {
        // The gain scales the whole mix.
        helpers.ApplyModulatedStereo(m_DryWet, inputs, outputs, count, false);
        helpers.ApplyModulatedGain(m_Gain, outputs, outputs, count, 1.0);
    }
    else
    {
        // The gain scales only the wet signal.
        helpers.ApplyGain(m_Gain, outputs, count);
        helpers.MixDryWet(m_DryWet, inputs, outputs, count, false);
    }
    if (m_Mono.Get()) FoldToMono(outputs, count);
}
