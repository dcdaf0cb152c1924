// Editor edits towards the host and the undo history, the parameter menu and the parameter
// replacement log.
#include "core/YCriticalSection.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterMenuItem.h"

#include <cmath>
#include <vector>

namespace
{
// Changes smaller than this from the value last sent are neither sent nor recorded.
constexpr double kSendThreshold = 1e-8;
constexpr int32_t kIconDefaultValue = 116;
constexpr int32_t kIconHelp = 30;

// The style of each tag that help texts use, as {set name, markup tags}.
constexpr const char* kHelpTagSets[][2] = {
    {"name", "<l1><cred>"},     {"shortcut", "<p><cgreen>"}, {"shortcutnop", "<cgreen>"}, {"control", "<cgreen>"},
    {"value", "<cgreen>"},      {"reference", "<cred><i>"},  {"symbol", "<cgreen>"},      {"example", "<i>"},
    {"range", "<cgreen>"},      {"module", "<b><cred>"},
};

// Resets one row's parameter to the default of the row it stands for, then announces the edit.
// Returns the parameter's normalized value afterwards.
double ResetRowToDefault(YHostParameterTable& table, int32_t row)
{
    const int32_t own = table.GetRow(row).m_Row;
    YParameterBase* target = table.GetParameter(own);
    const double value = target ? target->GetDefaultNormalized() : 0.0;
    if (target && target->SetNormalized(value)) target->SetAutomationTarget(value);
    YParameterBase* parameter = table.GetParameter(row);
    if (auto* announced = dynamic_cast<YParameter*>(parameter)) announced->SetChanged(true, false, true);
    return parameter ? parameter->GetNormalized() : value;
}
}

void YAudioPlugin::SetParameter(int32_t row, double value)
{
    YHostParameterTable* table = GetHostParameterTable();
    if (table && m_HostInterface && m_HostAutomationMute.load() <= 0)
    {
        double last = 0.0;
        bool inTable = false;
        {
            YLock guard(table->GetLock());
            inTable = row >= 0 && row < table->GetRowCount();
            if (inTable) last = table->GetRow(row).m_LastSentValue;
        }
        if (inTable && std::fabs(value - last) >= kSendThreshold)
        {
            if (row < GetHostParameterCount()) m_HostInterface->SendAutomation(row, value);
            UndoStore(row, last);
            YLock guard(table->GetLock());
            if (row < table->GetRowCount()) table->GetRow(row).m_LastSentValue = value;
        }
    }
    OnParameterChanged(row, value);
}

void YAudioPlugin::OnParameterChanged(int32_t row, double value)
{
    YParameterChangedArgs args;
    args.m_Sender = this;
    args.m_Row = row;
    args.m_Value = value;
    m_ParameterChangedEvent.ExecuteImmediately(args);
}

void YAudioPlugin::GetParameterMenuItems(int32_t row, std::vector<YParameterMenuItem>& items)
{
    items.push_back({YString("Default value"), YParameterMenuItem::kTagDefaultValue,
                     YString("Resets the parameter to its default value."), kIconDefaultValue});
    if (YHostParameterTable* table = GetHostParameterTable())
    {
        YLock guard(table->GetLock());
        if (row >= 0 && row < table->GetRowCount())
        {
            YParameterBase* parameter = table->GetParameter(row);
            if (!parameter || parameter->GetHelpText().IsEmpty()) return;
        }
    }
    items.push_back({YString("Help"), YParameterMenuItem::kTagHelp, YString("Displays information about the parameter."),
                     kIconHelp});
}

void YAudioPlugin::ExecuteParameterMenuItem(int32_t row, int32_t tag, int32_t /*flags*/)
{
    YHostParameterTable* table = GetHostParameterTable();
    if (tag == YParameterMenuItem::kTagHelp)
    {
        YString text;
        if (table)
        {
            YLock guard(table->GetLock());
            if (YParameterBase* parameter = table->GetParameter(row)) text = parameter->GetHelpText();
        }
        YString markup = GetHelpTagSetHeader();
        markup.Append(text);
        ShowParameterHelp(markup);
        return;
    }
    if (tag != YParameterMenuItem::kTagDefaultValue || !table) return;
    // The row first, then each parameter of its ring (followed until it comes back, ends or
    // repeats), each reset once and sent to the host as an edit.
    std::vector<std::pair<int32_t, double>> edits;
    {
        YLock guard(table->GetLock());
        if (row < 0 || row >= table->GetRowCount()) return;
        YParameterBase* first = table->GetParameter(row);
        edits.emplace_back(row, ResetRowToDefault(*table, row));
        std::vector<YParameterBase*> seen{first};
        for (YParameterBase* linked = first ? first->GetRingLink() : nullptr; linked && linked != first;
             linked = linked->GetRingLink())
        {
            if (std::find(seen.begin(), seen.end(), linked) != seen.end()) break;
            seen.push_back(linked);
            const int32_t linkedRow = table->FindAutomationRow(linked);
            if (linkedRow >= 0)
                edits.emplace_back(linkedRow, ResetRowToDefault(*table, linkedRow));
            else if (auto* announced = dynamic_cast<YParameter*>(linked))
                announced->SetChanged(true, false, true);
        }
    }
    for (const auto& [editedRow, value] : edits) SetParameter(editedRow, value);
}

void YAudioPlugin::WriteParameterReplacementLog(bool show)
{
    if (m_ReplacementLog.IsEmpty()) return;
    if (show && HasEditor()) ShowParameterReplacementLog(m_ReplacementLog);
    m_ReplacementLog.Clear();
}

YString YAudioPlugin::GetHelpTagSetHeader()
{
    YString header;
    for (const auto& set : kHelpTagSets)
    {
        header.Append(YString("<tagset name=\""));
        header.Append(YString::FromCString(set[0]));
        header.Append(YString("\">"));
        header.Append(YString::FromCString(set[1]));
        header.Append(YString("</tagset>"));
    }
    return header;
}
