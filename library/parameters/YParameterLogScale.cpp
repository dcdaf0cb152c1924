#include "parameters/YParameterLogScale.h"

#include <cmath>

YParameterLogScale::YParameterLogScale(double min, double max, double defaultValue, double* variable)
    : YParameterDouble(std::make_unique<YValueFrequency>(
          YValueBinding{defaultValue, variable, uint8_t(variable ? 0 : 1)}, min, max))
{
    m_LogarithmicTarget = true;
    ResetTarget();
}

YParameterLogScale::~YParameterLogScale() = default;

double YParameterLogScale::ToModulationDomain(double frequency) const { return std::log10(frequency); }

double YParameterLogScale::FromModulationDomain(double y) const
{
    const double v = std::exp(y * 2.302585092994046);
    if (v < m_Value->GetMin() + 0.0001) return m_Value->GetMin();
    if (v > m_Value->GetMax() - 0.0001) return m_Value->GetMax();
    return v;
}

void YParameterLogScale::SetRangeAndDefault(double min, double max, double defaultValue)
{
    m_Value->SetRange(min, max);
    m_Value->SetDefault(defaultValue);
    m_Value->Set(defaultValue);
    m_Value->Clamp();
    ResetTarget();
}
