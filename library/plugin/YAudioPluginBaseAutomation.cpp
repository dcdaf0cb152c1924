// Parameter values between the instance and the host: automation from the host as pending,
// sample-accurate edits, controller values, and the editor's gestures on a row.
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParameterTouchEvent.h"
#include "plugin/YPluginClock.h"

#include <climits>
#include <cmath>
#include <limits>

namespace
{
// A change smaller than this is no change.
constexpr double kEditEpsilon = 1e-8;
// Audio counts as running while the last block began less than this many milliseconds ago.
constexpr uint64_t kAudioRunningMilliseconds = 1025;

// Releases what a successful try took, in reverse order.
class TriedLock
{
public:
    TriedLock(YLockable* lock, int32_t mode) : m_Lock(lock), m_Mode(mode) { m_Held = lock && lock->Lock(false, mode, false); }
    ~TriedLock()
    {
        if (m_Held) m_Lock->Unlock(m_Mode);
    }
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;
    bool IsHeld() const { return m_Held; }

private:
    YLockable* m_Lock;
    int32_t m_Mode;
    bool m_Held = false;
};

// Queues one deferred call of the parameter's value-changed event (so the editor follows on its
// own thread), unless one is pending or nobody listens.
void QueueValueChanged(YParameterBase& parameter)
{
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    if (!queue) return;
    // On the audio thread only tried: the editor reads the value when it next refreshes.
    YEventLockScope lock;
    if (!lock.IsHeld()) return;
    if (parameter.m_ValueChangedEvent.GetHandlerCount() < 1 || parameter.m_ValueChangedEvent.GetPendingCount() > 0)
        return;
    YEventValue args;
    args.m_Sender = &parameter;
    parameter.m_ValueChangedEvent.ExecuteDelayed(queue, args);
}
}  // namespace

int32_t YAudioPluginBase::GetHostParameterCount()
{
    return m_HostParameterTable ? m_HostParameterTable->GetHostParameterCount() : 0;
}

bool YAudioPluginBase::QueueHostAutomation(int32_t offset, int32_t row, double value)
{
    if (m_HostAutomation->Push(offset, row, value)) return true;
    OnQueueRefused();
    return false;
}

// ---- full queues ------------------------------------------------------------------------------

YAudioPluginBase::RefusedEntries YAudioPluginBase::GetRefusedEntries() const
{
    RefusedEntries r;
    r.m_HostAutomation = m_HostAutomation->GetRefusedCount();
    r.m_HandedEdits = m_DeferredEdits->GetRefusedCount();
    r.m_ProgramChanges = m_ProgramCommands->GetRefusedCount();
    return r;
}

int64_t YAudioPluginBase::ReportRefusedEntries()
{
    return m_HostAutomation->ReportRefused("Host automation queue") +
           m_DeferredEdits->ReportRefused("Queue of edits for the next block") +
           m_ProgramCommands->ReportRefused("Program change queue");
}

void YAudioPluginBase::OnQueueRefused()
{
    if (!YRealTimeScope::IsCurrentThread())
        ReportRefusedEntries();
    else
        RequestRefusalReport();
}

void YAudioPluginBase::BeginHostAutomationBlock() { m_HostAutomation->BeginBlock(); }

bool YAudioPluginBase::HasQueuedHostAutomation() const
{
    return !m_HostAutomation->IsEmpty() || !m_DeferredEdits->IsEmpty();
}

void YAudioPluginBase::ApplyQueuedHostAutomation()
{
    // Edits handed off earlier come before this block's points.
    RecordDeferredEdits();
    if (m_HostAutomation->IsEmpty()) return;
    // The caller holds the processing lock. The editor holding the inline lock, or a rebuild
    // holding the table's, keeps the points for a later block.
    TriedLock inlineLock(&GetInlineLock(), kExclusive);
    if (!inlineLock.IsHeld()) return;
    YHostParameterTable* table = m_HostParameterTable;
    TriedLock tableLock(table ? &table->GetLock() : nullptr, 0);
    if (table && !tableLock.IsHeld()) return;
    m_HostAutomation->Drain([&](const YHostAutomationQueue::Point& p, int32_t offset) {
        ApplyHostAutomation(offset, p.m_Row, p.m_Value);
        return true;
    });
}

void YAudioPluginBase::SetParameterFromHost(int32_t offset, int32_t row, double value)
{
    // A restore, a set-up or the editor holding either lock makes the change go.
    TriedLock inlineLock(&GetInlineLock(), kExclusive);
    if (!inlineLock.IsHeld()) return;
    TriedLock processing(GetProcessingLock(), kShared);
    if (!processing.IsHeld()) return;
    ApplyHostAutomation(offset, row, value);
}

void YAudioPluginBase::ApplyHostAutomation(int32_t offset, int32_t row, double value)
{
    YHostParameterTable* table = m_HostParameterTable;
    if (!table || row < 0 || row >= table->GetRowCount()) return;
    if (m_HostInterface && row >= GetHostParameterCount()) return;
    YParameterBase* parameter = table->GetParameter(row);
    if (!parameter) return;

    // A parameter of another instance (a module's, forwarded into this table) is that
    // instance's to schedule.
    auto* owner = dynamic_cast<YAudioPluginBase*>(parameter->GetOwner());
    if (owner && owner != this && owner->GetHostParameterTable())
    {
        const int32_t innerRow = owner->GetHostParameterTable()->FindAutomationRow(parameter);
        if (innerRow >= 0) owner->SetParameterFromHost(offset, innerRow, value);
        return;
    }

    if (!parameter->SetNormalized(value)) return;
    if (parameter->HasOption(YParameterBase::kOptionAppliedAtOnce) || IsFreshSetup())
    {
        parameter->SetAutomationTarget(parameter->GetNormalized());
        QueueValueChanged(*parameter);
    }
    else
        SetParameterEdited(offset, row, value);
}

void YAudioPluginBase::SetParameterEdited(int32_t offset, int32_t row, double value)
{
    YCatchConvention("YAudioPluginBase::SetParameterEdited", [&] {
        if (YRealTimeScope::IsCurrentThread())
        {
            // The audio thread only tries the block lock (it holds it already inside its block:
            // the lock is recursive). Edits that wait keep their order: a later one waits too.
            if (m_DeferredEdits->IsEmpty())
            {
                TriedLock block(GetBlockLock(), kExclusive);
                if (block.IsHeld())
                {
                    RecordParameterEdit(offset, row, value);
                    return;
                }
            }
            if (!m_DeferredEdits->Push(offset, row, value)) OnQueueRefused();
            return;
        }
        YLock block(GetBlockLock(), true, kExclusive);
        RecordDeferredEdits();
        RecordParameterEdit(offset, row, value);
    });
}

void YAudioPluginBase::RecordDeferredEdits()
{
    if (m_DeferredEdits->IsEmpty()) return;
    TriedLock block(GetBlockLock(), kExclusive);
    if (!block.IsHeld()) return;
    m_DeferredEdits->Drain([&](const YHostAutomationQueue::Point& p, int32_t offset) {
        YCatchConvention("YAudioPluginBase::SetParameterEdited", [&] { RecordParameterEdit(offset, p.m_Row, p.m_Value); });
        return true;
    });
}

void YAudioPluginBase::RecordParameterEdit(int32_t offset, int32_t row, double value)
{
    if (std::isnan(value))
    {
        if (YParameterEdit* edit = m_ParameterEdits.Find(row)) m_ParameterEdits.Recycle(edit);
        return;
    }
    YHostParameterTable* table = m_HostParameterTable;
    YParameterBase* parameter = table ? table->GetParameter(row) : nullptr;
    if (!parameter) return;
    if (offset < 1 || !m_SampleAccurateEvents || IsSleeping())
    {
        if (std::fabs(parameter->GetTargetNormalized() - value) >= kEditEpsilon) parameter->SetAutomationTarget(value);
        return;
    }
    YCatchConvention("ScheduleAutomationEvent", [&] { ScheduleAutomationEvent(offset, row, value); });
}

void YAudioPluginBase::ScheduleAutomationEvent(int32_t offset, int32_t row, double value)
{
    YParameterBase* parameter = m_HostParameterTable->GetParameter(row);
    int32_t position = YParameterEdit::kEndOfBlock;
    if (offset == YParameterEdit::kEndOfBlock)
        SetNewRamp();
    else
    {
        // An offset so late that the factor would overflow stays short of the end marker.
        const int64_t scaled = int64_t(offset) * int64_t(std::max(m_OversamplingFactorCopy, 1));
        position = int32_t(std::min<int64_t>(scaled, int64_t(YParameterEdit::kEndOfBlock) - 1));
    }
    if (YParameterEdit* edit = m_ParameterEdits.Find(row))
    {
        edit->InsertPoint(position, value);
        return;
    }
    const double target = parameter->GetTargetNormalized();
    if (std::fabs(target - value) < kEditEpsilon) return;
    // Parameters applied at once jump; the others glide between the points.
    const bool smooth = !parameter->HasOption(YParameterBase::kOptionAppliedAtOnce);
    YParameterEdit* edit = m_ParameterEdits.AddFirst(parameter, row, smooth);
    edit->AddPoint(0, target);
    edit->AddPoint(position, value);
}

void YAudioPluginBase::SetParameterByController(int32_t row, double value)
{
    const uint64_t now = YPluginClock::Milliseconds();
    const uint64_t last = GetLastBlockTime();
    const uint64_t age = now >= last ? now - last : last - now;
    // On the audio thread audio runs, whatever the clock says.
    if (age < kAudioRunningMilliseconds || YRealTimeScope::IsCurrentThread())
    {
        SetParameterEdited(m_TwentyMilliseconds, row, value);
        return;
    }
    // No audio runs: nothing would play a pending edit.
    CancelParameterEdit(row);
    if (YParameterBase* parameter = m_HostParameterTable ? m_HostParameterTable->GetParameter(row) : nullptr)
        parameter->SetAutomationTarget(value);
}

void YAudioPluginBase::CancelParameterEdit(int32_t row)
{
    // A cancel travels as an edit without a value, so that it keeps its place among the edits.
    SetParameterEdited(0, row, std::numeric_limits<double>::quiet_NaN());
}

void YAudioPluginBase::TouchAutomation(int32_t row, YParameterTouchEvent& event)
{
    YCatchConvention("YAudioPluginBase::Parameter::TouchAutomation", [&] {
        if (m_HostInterface) m_HostInterface->TouchAutomation(row, event);
        YParameterBase* parameter = m_HostParameterTable ? m_HostParameterTable->GetParameter(row) : nullptr;
        const double value = parameter ? parameter->GetNormalized() : 0.0;
        switch (event.m_Kind)
        {
        case YParameterTouchEvent::kLeftDown:
            OnParameterChanged(row, value);
            break;
        case YParameterTouchEvent::kLeftUp:
            OnParameterReleased(row, value);
            break;
        case YParameterTouchEvent::kRightUp:
        {
            // The switch swaps which right-click (plain or with a modifier) asks for the menu.
            const bool plain = (event.m_Modifiers & YParameterTouchEvent::kModifierMask) == 0;
            if (plain != YAudioPluginInterface::GetMenuModifierOption() && ShowParameterMenu(row, event.m_Payload))
                event.m_Kind = YParameterTouchEvent::kHandled;
            break;
        }
        default:
            break;
        }
    });
}
