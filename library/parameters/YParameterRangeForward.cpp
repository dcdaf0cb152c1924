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

std::unique_ptr<YParameterRangeRecord[]> YParameterRangeRecord::CreateRecords(YParameterController* controller)
{
    auto records = std::make_unique<YParameterRangeRecord[]>(kRecordCount);
    static const char* const kPartNames[kPartCount] = {" Value", " MaxValue", " Range"};
    for (int32_t n = 0; n < kRecordCount; ++n)
        for (int32_t p = 0; p < kPartCount; ++p)
        {
            YParameterRangeForward& part = records[n].m_Parts[p];
            part.Attach(controller, n, p);
            YString id("Parameter ");
            id.Append(YString::FromInteger(n + 1));
            id.Append(YString::FromCString(kPartNames[p]));
            part.Register(nullptr, id, id, YString());
            part.SetOwnName(id);
            if (n >= kFirstQuietRecord)
            {
                part.SetTag(kQuietRecordNumber);
                part.SetOption(YParameterBase::kOptionAutomatable, false);
            }
        }
    return records;
}
