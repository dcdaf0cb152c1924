#include "parameters/YParameterRangeForward.h"

#include "parameters/YAssignAllOption.h"
#include "parameters/YParameterLink.h"
#include "parameters/YRangeLinkList.h"

YParameterRangeForward::YParameterRangeForward() { SetOption(kOptionKeepSecondLast, false); }

void YParameterRangeForward::Attach(YRangeLinkList* list, int32_t targetIndex, int32_t part)
{
    m_List = list;
    m_TargetIndex = targetIndex;
    m_Part = part;
    SetForwardLock(list ? &list->GetRangeLinkLock() : nullptr);
}

YParameterBase* YParameterRangeForward::GetForwardTarget() const
{
    if (!m_List || m_TargetIndex < 0 || m_TargetIndex >= m_List->GetRangeLinkCount()) return nullptr;
    YParameterLink& link = *m_List->GetRangeLink(m_TargetIndex);
    switch (m_Part)
    {
    case kValue: return &link.GetBaseValue();
    case kMaxValue: return &link.GetHighValue();
    case kRange: return &link.GetWidthParameter();
    default: return nullptr;
    }
}

std::unique_ptr<YParameterRangeRecord[]> YParameterRangeRecord::CreateRecords(YRangeLinkList* list)
{
    auto records = std::make_unique<YParameterRangeRecord[]>(kRecordCount);
    static const char* const kPartNames[kPartCount] = {" Value", " MaxValue", " Range"};
    for (int32_t n = 0; n < kRecordCount; ++n)
        for (int32_t p = 0; p < kPartCount; ++p)
        {
            YParameterRangeForward& part = records[n].m_Parts[p];
            part.Attach(list, n, p);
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

bool YParameterRangeRecord::UpdateRecords(std::unique_ptr<YParameterRangeRecord[]>& records, YRangeLinkList* list,
                                          bool wanted)
{
    if (wanted || YAssignAllOption::IsOn())
    {
        if (records) return false;
        records = CreateRecords(list);
        return true;
    }
    if (!records) return false;
    records.reset();
    return true;
}
