#include "modules/YModuleParameters.h"

#include "core/YValueText.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YPluginGlobalOptions.h"
#include "plugin/YPluginModulationHost.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double kPanoramaFineStep = 0.0005;
constexpr double kPanoramaCoarseStep = 0.005;
}  // namespace

YString YValuePanorama::FormatValue() const { return FormatPanorama(Get()); }

YString YValuePanorama::NormalizedToText(double x) const { return FormatPanorama(NormalizedToValue(x)); }

YParameterPanorama::YParameterPanorama()
    : YParameterDouble(std::make_unique<YValuePanorama>(BindValue(nullptr, 0.0), -1.0, 1.0, YString4()))
{
    m_Value->m_Fine = kPanoramaFineStep;
    m_Value->m_Coarse = kPanoramaCoarseStep;
    ResetTarget();
}

YParameterVolumeSquareLaw::YParameterVolumeSquareLaw(double min, double max)
    : YParameterDouble(std::make_unique<YValueVolumeSquareLaw>(BindValue(nullptr, max), min, max, YString4()))
{
    m_GainKind = GainKind::kLevel;
    ResetTarget();
}

namespace
{
// u |u| with u = 2x - 1, as a fraction of the range -1..1.
double BipolarFraction(double x)
{
    const double u = 2.0 * x - 1.0;
    return 0.5 * (u * std::fabs(u) + 1.0);
}
}  // namespace

double YValuePercentBipolar::Curve(double x) const { return BipolarFraction(x); }

double YValuePercentBipolar::InverseCurve(double fraction) const
{
    const double v = 2.0 * std::clamp(fraction, 0.0, 1.0) - 1.0;
    return 0.5 * (std::copysign(std::sqrt(std::fabs(v)), v) + 1.0);
}

void YValuePercentBipolar::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = BipolarFraction(p[i]);
}

void YValuePercentBipolar::CurveArrayFloat(float* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = float(BipolarFraction(p[i]));
}

YParameterPercentBipolar::YParameterPercentBipolar()
    : YParameterDouble(std::make_unique<YValuePercentBipolar>(BindValue(nullptr, 0.0), -1.0, 1.0, YString4()))
{
    ResetTarget();
}

void YModuleParameter::SetRange(YParameterDouble& parameter, double min, double max, double defaultValue)
{
    YValueDouble& value = parameter.Value();
    value.SetRange(min, max);
    value.SetDefault(defaultValue);
    value.Set(defaultValue);
    parameter.ResetTarget();
}

void YModuleParameter::EnableModulation(YAudioPlugin& instance, std::initializer_list<YParameterDouble*> parameters)
{
    for (YParameterDouble* parameter : parameters) parameter->EnableModulation(&instance.GetModulationHost());
}

void YModuleParameter::HoldRamps(std::initializer_list<YParameterDouble*> parameters)
{
    for (YParameterDouble* parameter : parameters) parameter->SetPrevious(parameter->GetTarget());
}

bool YModuleParameter::UsesSinc(YAudioPlugin& instance)
{
    const YPluginGlobalOptions* options = instance.GetOutermost()->GetProcessingOptions();
    return options && options->m_Sinc != 0;
}

bool YModuleParameter::IsInnerOf(const YAudioPlugin& instance, const char* identifier)
{
    const YAudioPlugin* outer = instance.GetOuter();
    if (!outer) return false;
    const YString& id = outer->GetIdentityText(1);
    const YString text = YString::FromCString(identifier);
    return id.GetLength() == text.GetLength() && id.CompareNoAccent(0, text, 0, text.GetLength()) == 0;
}
