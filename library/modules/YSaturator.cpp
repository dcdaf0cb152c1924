// The saturator module's construction, variant decision, parameters and stored state.
#include "modules/YSaturator.h"

#include "io/YDataTreeNode.h"
#include "modules/YModuleParameters.h"
#include "parameters/YStoreAttributes.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "runtime/YFrameworkGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
YString SatText(const char* text) { return YString::FromCString(text); }
YString SatResource(const char* name) { return GetResourceText(YString::FromCString(name)); }

constexpr double kSatGainRange = 24.0;
constexpr double kLimiterDryWet = 0.2;
constexpr double kSilentThreshold = 1e-40;
constexpr double kEvenHarmonicsMax = 5.0;
constexpr double kEvenHarmonicsDefault = 0.5;
constexpr double kCompanderOutputRange = 20.0;
constexpr double kCompanderThresholdMin = 0.01;  // -80 dB as a level
constexpr double kCompanderThresholdDefault = 0.1;  // -40 dB
constexpr double kCompanderRatioMax = 20.0;
constexpr double kCompanderAttackDefault = 0.01;
constexpr double kCompanderReleaseMin = 0.001;
constexpr double kCompanderReleaseMax = 10.0;
constexpr double kCompanderReleaseDefault = 0.1;

// The curve types of the waveshaper, in its order; the limiter form offers all but "Disabled".
const char* const kSaturatorModes[YSaturator::kModeCount] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",   "Clip 1",
                                                             "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"};
}  // namespace

YSaturator::YSaturator(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_InputGain(-kSatGainRange, kSatGainRange),
      m_OutputGain(-kSatGainRange, kSatGainRange),
      m_DryWet(0.0, 1.0),
      m_Threshold(kSilentThreshold, 1.0),
      m_EvenHarmonics(0.0, kEvenHarmonicsMax),
      m_HarmonicsGain(-kSatGainRange, kSatGainRange),
      m_Harmonic{YParameterPercent(-1.0, 1.0), YParameterPercent(-1.0, 1.0), YParameterPercent(-1.0, 1.0),
                 YParameterPercent(-1.0, 1.0)},
      m_CompanderDryWet(0.0, 1.0),
      m_CompanderOutput(-kCompanderOutputRange, kCompanderOutputRange),
      m_CompanderThreshold(kCompanderThresholdMin, 1.0),
      m_CompanderRatio(1.0, kCompanderRatioMax),
      m_CompanderAttack(0.0, 1.0),
      m_CompanderRelease(kCompanderReleaseMin, kCompanderReleaseMax)
{
    m_Shaper.SetCurve(0, 0.0, true, false);
    SetIdentity(SatText("YSaturator"), SatText("Distortion"));
    m_DrumProduct = descriptor.m_Name.FindNoCase(YString("YPallowin")) >= 0;
}

YSaturator::~YSaturator() = default;

std::unique_ptr<YAudioPlugin> YSaturator::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YSaturator>(descriptor);
}

bool YSaturator::IsOuter(const char* identifier) const { return YModuleParameter::IsInnerOf(*this, identifier); }

void YSaturator::DecideVariant()
{
    const bool inMultiband = IsOuter("YSaturatorMB");
    if (m_ParameterModulation)
    {
        // The modulated saturator: every section, standard identifiers.
        m_LimiterForm = false;
        m_StandardIdentifiers = m_ClippingSection = m_CompanderSection = true;
        return;
    }
    m_LimiterForm = IsOuter("YLimiterMB") || IsOuter("YPyrrowen");
    const YString& own = GetIdentityText(1);
    m_StandardIdentifiers = !inMultiband && !m_LimiterForm && !IsOuter("YPyrrowen") && own == YString("YSaturator");
    m_ClippingSection = inMultiband || m_StandardIdentifiers;
    m_CompanderSection = inMultiband || m_StandardIdentifiers;
}

void YSaturator::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    using YModuleParameter::SetRange;
    DecideVariant();
    const bool standardIds = m_StandardIdentifiers;

    if (m_LimiterForm)
    {
        SetRange(m_OutputGain, -kSatGainRange, 0.0, 0.0);
        m_OutputGain.Value().m_Origin = 0.0;
        m_OutputGain.Register(this, SatText("OutputGain"), SatText("Ceiling"),
                              SatText("<name>Ceiling</name> defines the gain applied to the output after the saturation, "
                                      "hence this is the maximal level that the output can reach."));
        SetOutputCeiling(1.0);
    }
    else
    {
        SetRange(m_InputGain, -kSatGainRange, kSatGainRange, 0.0);
        m_InputGain.Register(this, SatText(standardIds ? "Gain" : "GainIn"), SatText("Gain"),
                             SatText("<name>Input gain</name> defines the input gain."));
        m_InputGain.SetShortName(SatText("Input"));
        SetRange(m_OutputGain, -kSatGainRange, kSatGainRange, 0.0);
        m_OutputGain.Register(this, SatText("OutputGain"), SatText("Output gain"),
                              SatText("<name>Output gain</name> defines the gain applied to the output."));
        m_OutputGain.SetShortName(SatText("Output"));
    }
    SetRange(m_DryWet, 0.0, 1.0, m_LimiterForm ? kLimiterDryWet : 1.0);
    m_DryWet.Register(this, SatText("depth"), SatText("Dry/Wet"),
                      SatText("<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully "
                              "processed, 0% means no processing at all."));
    SetRange(m_Threshold, kSilentThreshold, 1.0, kSilentThreshold);
    m_Threshold.Register(this, SatText("threshold"), SatText("Threshold"),
                         SatText("<name>Threshold</name> determines the minimal signal level above which the effect "
                                 "starts to apply. By lowering the threshold you increase loudness and also distortion."));
    SetRange(m_EvenHarmonics, 0.0, kEvenHarmonicsMax, kEvenHarmonicsDefault);
    m_EvenHarmonics.Register(this, SatText("evenharmonics"), SatText("Even harmonics"),
                             SatText("<name>Analog</name> determines the amount of even harmonics added to the signal in "
                                     "addition to the main saturation, which is typical for analogue saturation. The "
                                     "amount of the harmonics is dependent on the saturation signal, unlike the full "
                                     "harmonic control in the <reference>Harmonics</reference> panel, which is "
                                     "completely independent of the actual saturation processing."));
    m_EvenHarmonics.SetShortName(SatText("Analog"));
    m_Mode.Value().SetItems(kSaturatorModes, m_LimiterForm ? kLimiterModeCount : kModeCount);
    m_Mode.Register(this, SatText("mode"), SatText("Mode"),
                    m_LimiterForm ? SatText("<name>Mode</name> defines the limiting shape.")
                                  : SatText("<name>Mode</name> defines the limiting shape. When disabled the whole "
                                            "saturation unit is disabled leaving only the harmonics processor."),
                    0);
    if (m_ClippingSection)
    {
        m_Clip.Register(this, SatText("Clip"), SatText("Enable clipping"),
                        SatText("<name>Enable clipping</name> activates the clipper performed after the saturation and "
                                "before the harmonics generator."),
                        true, 0, false);
        m_ClipAtEnd.Register(this, SatText("ClipAtEnd"), SatText("Clipping at the end"),
                             SatText("<name>Clipping at the end</name> makes the optional clipping performed at the end "
                                     "of the signal chain as opposed to after saturation."),
                             false, 0, false);
    }
    if (!m_LimiterForm)
    {
        m_Antialiasing.Register(this, SatText("Antialiasing"), SatText("Antialiasing"),
                                SatText("<name>Antialiasing</name> activates the integrated antialiasing system which "
                                        "lowers the level of aliasing without the need for oversampling."),
                                true, 0, false);
        m_Harmonics.RegisterWithValue(this, SatText("Harmonics"), SatText("Harmonics"),
                                      SatText("<name>Harmonics panel</name> provides a generator of additional harmonics. "
                                              "This processing is applied after the saturation. It is well-known "
                                              "phenomenon, that transistors and digital shaping devices generate only odd "
                                              "harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog "
                                              "devices create even harmonics (2nd, 4th) too."),
                                      false, false);
        SetRange(m_HarmonicsGain, -kSatGainRange, kSatGainRange, 0.0);
        m_HarmonicsGain.Register(this, SatText(standardIds ? "HGain" : "Gain"), SatText("Gain"),
                                 SatText("<name>Gain</name> defines the input gain when the harmonics control is enabled. "
                                         "It may come in handy as the character of each harmonic depends on the input "
                                         "level and also the clipper being the last module in the plugin could cause hard "
                                         "digital distortion if overdriven by generated harmonics."));
        const char* const ids[4] = {"H2", "H3", "H4", "H5"};
        const char* const names[4] = {"2nd", "3rd", "4th", "5th"};
        const char* const helps[4] = {
            "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.",
            "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.",
            "<name>4th</name> controls the amount of 4th harmonic typical for tubes.",
            "<name>5th</name> controls the amount of 5th harmonic typical for transistors."};
        for (int32_t i = 0; i < 4; ++i)
        {
            SetRange(m_Harmonic[i], -1.0, 1.0, 0.0);
            m_Harmonic[i].Register(this, SatText(ids[i]), SatText(names[i]), SatText(helps[i]));
        }
    }
    if (m_CompanderSection)
    {
        m_Compander.RegisterWithValue(this, SatText("EnableCompander"), SatText("Compander"),
                                      SatText("<name>Compander panel</name> controls the integrated compander dynamics "
                                              "section, which works like this: a compressor processes the input so that "
                                              "the levels are more stable for the saturation section and afterwards the "
                                              "compressor effect is undone. This feature greatly improves the saturation "
                                              "stability and produces sort of analogue behaviour, which is generally "
                                              "dynamic."),
                                      false, false);
        SetRange(m_CompanderDryWet, 0.0, 1.0, 1.0);
        m_CompanderDryWet.Register(this, SatText("CompanderDryWet"), SatText("Dry/Wet"), SatResource("Comp_DryWet"));
        SetRange(m_CompanderOutput, -kCompanderOutputRange, kCompanderOutputRange, 0.0);
        m_CompanderOutput.Register(this, SatText("CompanderOutput"), SatText("Output"),
                                   SatText("<name>Output gain</name> defines the power modification applied to the output "
                                           "signal. The compressor generally lowers the level, it is reasonable to amplify "
                                           "the output, so that the saturator can produce the desired effect. Since the "
                                           "gain is undone by the compander output, it mostly controls the amount of "
                                           "saturation actually."));
        SetRange(m_CompanderThreshold, kCompanderThresholdMin, 1.0, kCompanderThresholdDefault);
        m_CompanderThreshold.Register(this, SatText("CompanderThreshold"), SatText("Threshold"), SatResource("D_Threshold"));
        SetRange(m_CompanderRatio, 1.0, kCompanderRatioMax, kCompanderRatioMax);
        m_CompanderRatio.Register(this, SatText("CompanderRatio"), SatText("Ratio"), SatResource("D_Ratio"));
        SetRange(m_CompanderAttack, 0.0, 1.0, kCompanderAttackDefault);
        m_CompanderAttack.Register(this, SatText("CompanderAttack"), SatText("Attack"), SatResource("D_Attack"));
        SetRange(m_CompanderRelease, kCompanderReleaseMin, kCompanderReleaseMax, kCompanderReleaseDefault);
        m_CompanderRelease.Register(this, SatText("CompanderRelease"), SatText("Release"), SatResource("D_Release"));
    }
    if (m_ParameterModulation)
    {
        YModuleParameter::EnableModulation(*this, {&m_InputGain, &m_DryWet});
        if (!m_LimiterForm) YModuleParameter::EnableModulation(*this, {&m_OutputGain});
    }
    // The output gain and Dry/Wet are read every block.
    m_OutputGain.SetOption(YParameterBase::kOptionMarksOwner, false);
    m_DryWet.SetOption(YParameterBase::kOptionMarksOwner, false);
    m_SaturationOn = true;
}

void YSaturator::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YAudioPlugin::Store(context);
    if (!m_DrumProduct) return;
    // The drum product once stored its input gain at half scale: an old state (no "halfgain",
    // or "halfgain" on) doubles it.
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey key = YStoreAttributes::Key("halfgain");
    if (context.IsStoring())
    {
        YStoreAttributes::WriteBool(node, "halfgain", false);
        return;
    }
    const bool half = !node.HasAttribute(key) || node.GetCachedAttribute().AsBool();
    const double gain = m_InputGain.Value().Get();
    if (half && std::fabs(gain) >= 1e-10)
    {
        const double doubled = std::clamp(2.0 * gain, m_InputGain.Value().GetMin(), m_InputGain.Value().GetMax());
        m_InputGain.Value().Set(doubled);
        m_InputGain.SetTarget(doubled);
    }
}
