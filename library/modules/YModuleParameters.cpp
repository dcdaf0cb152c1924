#include "modules/YModuleParameters.h"

#include "core/YValueText.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YPluginModulationHost.h"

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

bool YModuleParameter::IsInnerOf(const YAudioPlugin& instance, const char* identifier)
{
    const YAudioPlugin* outer = instance.GetOuter();
    if (!outer) return false;
    const YString& id = outer->GetIdentityText(1);
    const YString text = YString::FromCString(identifier);
    return id.GetLength() == text.GetLength() && id.CompareNoAccent(0, text, 0, text.GetLength()) == 0;
}
