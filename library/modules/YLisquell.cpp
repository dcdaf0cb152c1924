#include "modules/YLisquell.h"

#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YChannelHelpers.h"
#include "runtime/YFrameworkGlobals.h"

namespace
{
YString VolPanText(const char* text) { return YString::FromCString(text); }

// Ranges and defaults (dB unless said).
constexpr double kVolPanGainRange = 24.0;
constexpr double kVolPanLawRange = 12.0;
// With this law a fully panned mono signal comes out 6.02 dB louder on its side than either
// side at the centre: the linear pan law, which needs no correction factor.
constexpr double kDefaultLaw = 6.0;
constexpr double kWideningMin = -1.0;
constexpr double kWideningMax = 2.0;
// The widening value's zero as a normalised position of -1..2, where a bipolar control draws from.
constexpr double kWideningOrigin = 0.0;
}  // namespace

YLisquell::YLisquell(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Volume(0.0, 1.0),
      m_Gain(-kVolPanGainRange, kVolPanGainRange),
      m_PanoramaLaw(-kVolPanGainRange, kVolPanGainRange),
      m_GainLeft(-kVolPanGainRange, kVolPanGainRange),
      m_GainRight(-kVolPanGainRange, kVolPanGainRange),
      m_Widening(kWideningMin, kWideningMax, VolPanText("Mono"))
{
    SetIdentity(VolPanText("YLisquell"), VolPanText("Filter"));
}

YLisquell::~YLisquell() = default;

std::unique_ptr<YAudioPlugin> YLisquell::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YLisquell>(descriptor);
}

void YLisquell::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    using YModuleParameter::SetRange;

    SetRange(m_Volume, 0.0, 1.0, 1.0);
    m_Volume.Register(this, VolPanText("Volume"), VolPanText("Volume"),
                      VolPanText("<name>Volume</name> controls the output level."));
    SetRange(m_Gain, -kVolPanGainRange, kVolPanGainRange, 0.0);
    m_Gain.Register(this, VolPanText("Gain"), VolPanText("Gain"),
                    VolPanText("<name>Output gain</name> defines the output gain."));
    m_Gain.SetShortName(VolPanText("Output"));
    m_Panorama.Register(this, VolPanText("Panorama"), VolPanText("Panorama"),
                        VolPanText("<name>Panorama</name> defines the output panorama."));
    SetRange(m_PanoramaLaw, -kVolPanLawRange, kVolPanLawRange, kDefaultLaw);
    m_PanoramaLaw.Register(this, VolPanText("PanoramaLaw"), VolPanText("Panorama law"),
                           GetResourceText(VolPanText("P_PanLaw")));
    SetRange(m_GainLeft, -kVolPanGainRange, kVolPanGainRange, 0.0);
    m_GainLeft.Register(this, VolPanText("GainLeft"), VolPanText("Gain left"),
                        VolPanText("<name>Gain left</name> defines the output volume adjustment for the left channel."));
    SetRange(m_GainRight, -kVolPanGainRange, kVolPanGainRange, 0.0);
    m_GainRight.Register(this, VolPanText("GainRight"), VolPanText("Gain right"),
                         VolPanText("<name>Gain right</name> defines the output volume adjustment for the right channel."));
    SetRange(m_Widening, kWideningMin, kWideningMax, 0.0);
    m_Widening.Value().m_Origin = kWideningOrigin;
    m_Widening.Register(this, VolPanText("Widening"), VolPanText("Widening"), GetResourceText(VolPanText("P_Widening")));

    // Every value is read per block: no change needs ApplyParameterChanges.
    for (YParameterDouble* p : {static_cast<YParameterDouble*>(&m_Volume), static_cast<YParameterDouble*>(&m_Gain),
                                static_cast<YParameterDouble*>(&m_Panorama), static_cast<YParameterDouble*>(&m_PanoramaLaw),
                                static_cast<YParameterDouble*>(&m_GainLeft), static_cast<YParameterDouble*>(&m_GainRight),
                                static_cast<YParameterDouble*>(&m_Widening)})
        p->SetOption(YParameterBase::kOptionMarksOwner, false);
    if (m_ParameterModulation)
        YModuleParameter::EnableModulation(*this, {&m_Volume, &m_Gain, &m_Panorama, &m_PanoramaLaw, &m_Widening});
}

void YLisquell::ResetProcessing()
{
    ResetBasic();
    YModuleParameter::HoldRamps({&m_Volume, &m_Gain, &m_Panorama, &m_PanoramaLaw, &m_GainLeft, &m_GainRight, &m_Widening});
}

void YLisquell::ApplyTrims(float** channels, int32_t count)
{
    if (channels[0]) GetChannelHelpers().ApplyParameterGainTo(m_GainLeft, channels[0], channels[0], count, false);
    if (GetChannelCountInUse() > 1 && channels[1])
        GetChannelHelpers().ApplyParameterGainTo(m_GainRight, channels[1], channels[1], count, false);
}

void YLisquell::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    if (!outputs || !inputs || GetChannelCountInUse() < 1) return;
    if (m_ParameterModulation)
    {
        ProcessModulatedBlock(inputs, outputs, count);
        return;
    }
    GetChannelHelpers().ApplyGainTo(m_Gain, inputs, outputs, count, false);
    GetChannelHelpers().ApplyGain(m_Volume, outputs, count);
    ApplyTrims(outputs, count);
    // The pan law is the block value of PanoramaLaw; the position ramps and stays in -1..1.
    GetChannelHelpers().MixDryWetLevel(m_Panorama, m_PanoramaLaw, outputs, outputs, count, false);
    GetChannelHelpers().ApplyStereoWidth(m_Widening, outputs, count, true);
}

void YLisquell::ProcessModulatedBlock(float** inputs, float** outputs, int32_t count)
{
    if (!outputs || !inputs || GetChannelCountInUse() < 1) return;
    GetChannelHelpers().ApplyModulatedGain(m_Gain, inputs, outputs, count, 1.0);
    GetChannelHelpers().ApplyModulatedGainTo(m_Volume, outputs, outputs, count, false);
    if (GetChannelCountInUse() == 2)
        GetChannelHelpers().MixModulatedDryWet(m_Panorama, m_PanoramaLaw, outputs, outputs, count, false);
    ApplyTrims(outputs, count);
    GetChannelHelpers().ApplyModulatedWidth(m_Widening, outputs, count);
}
