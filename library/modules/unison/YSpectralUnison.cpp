#include "modules/unison/YSpectralUnison.h"

#include "modules/YModuleParameters.h"
#include "modules/unison/YUnisonValues.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
YString SpectralText(const char* text) { return YString::FromCString(text); }

// Caption colour of the panel (ARGB), as the unison's Pitch and Formants panels.
constexpr uint32_t kSpectralSettingsCaption = 0xFF7F0032u;
}  // namespace

YSpectralUnison::YSpectralUnison(const YAudioPluginDescriptor& descriptor)
    : YS_UnisonPlugin(descriptor),
      m_Frames(*this),
      m_BufferSize(YUnisonFrameProcessor::kMinExponent, YUnisonFrameProcessor::kMaxExponent),
      m_Resolution(kMinResolution, kMaxResolution)
{
    m_Resolution.Time().SetShape(YValueTime::Shape::kSquare);
}

YSpectralUnison::~YSpectralUnison() = default;

std::unique_ptr<YAudioPlugin> YSpectralUnison::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YSpectralUnison>(descriptor);
}

std::unique_ptr<YAudioPlugin> YSpectralUnison::CreateEx(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YSpectralUnison>(descriptor);
}

void YSpectralUnison::RegisterParameters()
{
    YS_UnisonPlugin::RegisterParameters();

    m_SpectralSettings.Register(this, SpectralText("SpectralSettings"), SpectralText("Spectral settings"),
        YUnisonHelp("Spectral settings", "holds the settings of the frames the voices are made in."), false);
    m_SpectralSettings.SetPanelOptions(uint8_t(m_SpectralSettings.GetPanelOptions() |
                                               YParameterGroup::kPanelStoreCollapsed |
                                               YParameterGroup::kPanelCollapsedByDefault));
    m_SpectralSettings.SetCollapsed(1);
    m_SpectralSettings.m_Colour = kSpectralSettingsCaption;

    m_BufferSize.Register(this, SpectralText("FFTSize"), SpectralText("Buffer size"),
        YUnisonHelp("Buffer size", "defines the length of the frames in samples at 48 kHz (the same duration at "
                                    "other rates). Longer frames resolve the pitch more finely and add latency."),
        kDefaultExponent);
    m_BufferSize.Value().m_Default = kDefaultExponent;

    YModuleParameter::SetRange(m_Resolution, kMinResolution, kMaxResolution, kDefaultResolution);
    m_Resolution.Register(this, SpectralText("Resolution"), SpectralText("Resolution"),
        YUnisonHelp("Resolution", "defines the time between frames. Shorter times follow the voice more closely and "
                                   "cost more."));

    m_MidSide.Register(this, SpectralText("MS"), SpectralText("M/S processing"),
        YUnisonHelp("M/S processing", "makes the voices from the sum and the difference of the channels instead of "
                                       "from left and right."),
        true, 0, false);

    m_BufferSize.m_ValueChangedEvent.Connect(this, &YSpectralUnison::OnFramingChanged);
    m_Resolution.m_ValueChangedEvent.Connect(this, &YSpectralUnison::OnFramingChanged);
}

int32_t YSpectralUnison::GetWantedExponent() const
{
    return std::clamp(m_BufferSize.Value().Get(), YUnisonFrameProcessor::kMinExponent,
                      YUnisonFrameProcessor::kMaxExponent);
}

double YSpectralUnison::GetWantedResolution() const
{
    const double seconds = m_Resolution.GetTarget();
    if (!std::isfinite(seconds)) return kDefaultResolution;
    return std::clamp(seconds, kMinResolution, kMaxResolution);
}

void YSpectralUnison::OnFramingChanged(const YEventValue&)
{
    if (GetWantedExponent() == m_AppliedExponent.load() && GetWantedResolution() == m_AppliedResolution.load()) return;
    RequestSetup();
}

void YSpectralUnison::ResetProcessing()
{
    const int32_t exponent = GetWantedExponent();
    const double resolution = GetWantedResolution();
    const int32_t channels = std::max(std::min(GetProcessingChannelCount(), GetChannelStride()), 0);
    m_Frames.Configure(channels, GetChannelStride(), GetInputBusCount(), GetOutputBusCount(), exponent, resolution,
                       GetProcessingSampleRate());
    m_AppliedExponent.store(exponent);
    m_AppliedResolution.store(resolution);

    YUnisonFrameLayout layout;
    layout.frameSize = m_Frames.GetFrameSize();
    layout.hop = m_Frames.GetHop();
    layout.overlap = m_Frames.GetOverlapRatio();
    SetFrameLayout(layout);
    YS_UnisonPlugin::ResetProcessing();
}

int32_t YSpectralUnison::GetProcessingPeriod() { return std::max(m_Frames.GetHop(), 1); }

void YSpectralUnison::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    m_Frames.ProcessBlock(inputs, outputs, count, m_MidSide.Get());
}

void YSpectralUnison::ProcessSpectralFrame(float* const* analysis, float* const* synthesis, int32_t n)
{
    // The frame process reads the analysis spectra and writes only the synthesis spectra.
    ProcessFrame(const_cast<float**>(analysis), const_cast<float**>(synthesis), n);
}
