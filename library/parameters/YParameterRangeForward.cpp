#include "parameters/YParameterRangeForward.h"

#include "parameters/YMultiParameter.h"

YParameterRangeForward::YParameterRangeForward() { SetOption(kOptionKeepSecondLast, false); }

void YParameterRangeForward::Attach(YParameterController* controller, int32_t targetIndex, int32_t part)
{
    m_Controller = controller;
    m_TargetIndex = targetIndex;
    m_Part = part;
    SetForwardLock(controller ? &controller->GetTargetLock() : nullptr);
}

YParameterBase* YParameterRangeForward::GetForwardTarget() const
{
    if (!m_Controller || m_TargetIndex < 0 || m_TargetIndex >= m_Controller->GetTargetCount()) return nullptr;
    YMultiParameterTarget& link = *m_Controller->GetTarget(m_TargetIndex);
    switch (m_Part)
    {
    case kValue: return &link.GetBaseValue();
    case kMaxValue: return &link.GetHighValue();
    case kRange: return &link.GetWidthParameter();
    default: return nullptr;
    }
}
