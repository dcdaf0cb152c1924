#include "parameters/YLinkedValue.h"

void YLinkedValue::NormalizedToValueArray(double* p, int32_t n) const
{
    if (m_Referred && m_Referred != this)
        m_Referred->NormalizedToValueArray(p, n);
    else
        YValueDouble::NormalizedToValueArray(p, n);
}

void YLinkedValue::NormalizedToValueArrayFloat(float* p, int32_t n) const
{
    if (m_Referred && m_Referred != this)
        m_Referred->NormalizedToValueArrayFloat(p, n);
    else
        YValueDouble::NormalizedToValueArrayFloat(p, n);
}
