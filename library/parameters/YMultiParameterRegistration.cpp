// A multiparameter's own parameters in the instance's automation list, with their host numbers.
#include "parameters/YMultiParameter.h"
#include "parameters/YParameterRangeForward.h"
#include "parameters/YAssignAllOption.h"

#include "core/YLockWait.h"

#include <algorithm>

namespace
{
constexpr int32_t kEnabledNumber = 100500;
constexpr int32_t kSpeedNumber = 80501;
constexpr int32_t kStepCountNumber = 100400;
constexpr int32_t kLaterRangesNumber = 71;
constexpr int32_t kLargerMinimum = 30;
constexpr int32_t kValueMinimum = 0;
constexpr int32_t kSettingsMinimum = 3;
constexpr int32_t kSpecialWithSubObject = -1;
constexpr int32_t kSpecialWithout = -2;
// The range records from the fifth on carry this host number and are not automatable.
constexpr int32_t kFirstQuietRecord = 4;
constexpr int32_t kQuietRecordNumber = 120000;

enum class Automatable { kLeave, kOff };

// One parameter into the list under the group, its host number raised to at least `number`.
void SetParameterInfo(YParameterAutomationList& list, YParameter& parameter, const YString& group, int32_t number,
                      Automatable automatable)
{
    parameter.SetTag(std::max(parameter.GetTag(), number));
    if (automatable == Automatable::kOff) parameter.SetOption(YParameterBase::kOptionAutomatable, false);
    list.AddAutomationParameter(parameter, group);
}

void RegisterRangeRecord(YParameterAutomationList& list, YParameterRangeRecord& record, const YString& group, int32_t number)
{
    for (YParameterRangeForward& part : record.m_Parts) SetParameterInfo(list, part, group, number, Automatable::kOff);
}
}

bool YMultiParameter::CreateRangeParameters()
{
    if (!m_ParameterRangesEnabled && !YAssignAllOption::IsOn())
    {
        if (!m_ParameterRanges) return false;
        // The list goes before its parameters: nothing reaches a half-destroyed record.
        std::unique_ptr<YParameterRangeRecord[]> gone = std::move(m_ParameterRanges);
        return true;
    }
    if (m_ParameterRanges) return false;
    auto records = std::make_unique<YParameterRangeRecord[]>(YParameterRangeRecord::kRecordCount);
    static const char* const kPartNames[YParameterRangeRecord::kPartCount] = {" Value", " MaxValue", " Range"};
    for (int32_t n = 0; n < YParameterRangeRecord::kRecordCount; ++n)
        for (int32_t p = 0; p < YParameterRangeRecord::kPartCount; ++p)
        {
            YParameterRangeForward& part = records[n].m_Parts[p];
            part.Attach(this, n, p);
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
            // A host moving a target's value or range moves the target at once.
            part.m_ValueChangedEvent.Connect(this, &YMultiParameter::OnRangeChanged);
        }
    m_ParameterRanges = std::move(records);
    return true;
}

void YMultiParameter::OnRangeChanged(const YEventValue&) { ApplyWith(false, false, !YRealTimeScope::IsCurrentThread()); }

void YMultiParameter::RegisterParameters(YParameterAutomationList& list, const YMultiParameterRegistration& settings)
{
    const int32_t c = settings.m_Number > 0 && m_Index >= settings.m_NumberFrom ? settings.m_Number : 0;
    const int32_t valueMinimum = settings.m_LargerMinimums ? kLargerMinimum : kValueMinimum;
    SetParameterName();
    if (m_Index < settings.m_SpecialCount)
        m_Value.SetTag(settings.m_HasSubObject ? kSpecialWithSubObject : kSpecialWithout);
    else
        m_Value.SetTag(std::max(c, valueMinimum));
    list.AddAutomationParameter(m_Value, YString());

    YString group("MultiParameters - ");
    group.Append(YString(m_Value.GetId()));
    const int32_t l = std::max(c, settings.m_LargerMinimums ? kLargerMinimum : kSettingsMinimum);
    SetParameterInfo(list, m_Enabled, group, std::max(l, kEnabledNumber), Automatable::kOff);
    SetParameterInfo(list, m_Visible, group, 0, Automatable::kLeave);
    if (!settings.m_FurtherParameters) return;
    if (m_ParameterRanges) RegisterRangeRecord(list, m_ParameterRanges[0], group, l);
    SetParameterInfo(list, m_SwitchTime, group, l, Automatable::kOff);
    SetParameterInfo(list, m_Speed, group, std::max(c, kSpeedNumber), Automatable::kOff);
    SetParameterInfo(list, m_StepCount, group, std::max(c, kStepCountNumber), Automatable::kOff);
    if (m_ParameterRanges)
        for (int32_t n = 1; n < YParameterRangeRecord::kRecordCount; ++n)
            RegisterRangeRecord(list, m_ParameterRanges[n], group, std::max(c, kLaterRangesNumber));
}

YParameterRangeRecord& YMultiParameter::GetRangeRecord(int32_t n) { return m_ParameterRanges[n]; }
