// Undo and redo of an instance: recording parameter edits (grouped by time) and settings
// snapshots, and stepping through them.
#include "plugin/YAudioPluginBase.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "io/YStoreContext.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YPluginClock.h"
#include "plugin/YUndoHistory.h"

#include <cmath>

namespace
{
// A gesture continues for edits closer than this to the previous one; another row joins it only
// within the shorter time.
constexpr uint64_t kGroupMilliseconds = 2000;
constexpr uint64_t kJoinMilliseconds = 200;
// Values closer than this count as equal when a new entry carries earlier rows forward.
constexpr double kSameValue = 1e-6;

std::atomic<int32_t> g_GlobalUndoSuspendCount{0};

// Raises both counters for a scope.
class SuspendScope
{
public:
    explicit SuspendScope(std::atomic<int32_t>& own) : m_Own(own)
    {
        m_Own.fetch_add(1);
        g_GlobalUndoSuspendCount.fetch_add(1);
    }
    ~SuspendScope()
    {
        g_GlobalUndoSuspendCount.fetch_sub(1);
        m_Own.fetch_sub(1);
    }
    SuspendScope(const SuspendScope&) = delete;
    SuspendScope& operator=(const SuspendScope&) = delete;

private:
    std::atomic<int32_t>& m_Own;
};
}  // namespace

std::atomic<int32_t>& YAudioPluginBase::GetGlobalUndoSuspendCount() { return g_GlobalUndoSuspendCount; }

namespace
{
// The table whose rows the entries name: the instance's own, else its host services' one.
YHostParameterTable* TableOf(YAudioPluginBase& plugin)
{
    if (YHostParameterTable* table = plugin.GetHostParameterTable()) return table;
    auto* services = dynamic_cast<YHostInstanceServices*>(&plugin);
    return services ? &services->GetHostParameterTable() : nullptr;
}

bool Suspended(const std::atomic<int32_t>& own) { return own.load() > 0 || g_GlobalUndoSuspendCount.load() > 0; }
}  // namespace

void YAudioPluginBase::SetUndoButtons(YParameterControl* undo, YParameterControl* redo)
{
    m_UndoButton = undo;
    m_RedoButton = redo;
    if (m_UndoButton) m_UndoButton->Enable(m_UndoHistory->CanUndo());
    if (m_RedoButton) m_RedoButton->Enable(m_UndoHistory->CanRedo());
}

void YAudioPluginBase::GetUndoState(int32_t& position, int32_t& count) const
{
    position = m_UndoHistory->GetPosition();
    count = m_UndoHistory->GetCount();
}

void YAudioPluginBase::EndUndoGroup()
{
    m_UndoGroup = nullptr;
    m_LastUndoEditTime = 0;
}

void YAudioPluginBase::OnParameterReleased(int32_t /*row*/, double /*value*/) { EndUndoGroup(); }

void YAudioPluginBase::ClearUndoHistory()
{
    m_UndoHistory->Clear();
    EndUndoGroup();
    SetUndoButtons(m_UndoButton, m_RedoButton);
}

void YAudioPluginBase::UndoStore(int32_t row, double oldValue)
{
    if (Suspended(m_UndoSuspendCount)) return;
    const uint64_t now = YPluginClock::Milliseconds();
    const uint64_t since = now - m_LastUndoEditTime;
    YUndoHistory& history = *m_UndoHistory;
    if (m_UndoGroup && since < kGroupMilliseconds && (since < kJoinMilliseconds || m_UndoGroup->HasRow(row)))
    {
        // A row already in the group keeps its oldest value.
        if (!m_UndoGroup->HasRow(row)) m_UndoGroup->AddItem(row, oldValue);
    }
    else
    {
        auto entry = std::make_unique<YUndoEntry>(YUndoEntry::kParameters);
        const int32_t position = history.GetPosition();
        const bool hasPrevious = position > 1 || (position == 1 && history.GetCount() == 1);
        const YUndoEntry* previous = hasPrevious ? history.GetEntry(position - 1) : nullptr;
        bool found = false;
        if (previous && previous->GetKind() == YUndoEntry::kParameters)
        {
            // Rows of the previous entry that have moved since are carried forward with their
            // current values, so that undoing this entry does not also undo them.
            YHostParameterTable* table = TableOf(*this);
            for (int32_t i = 0; i < previous->GetItemCount(); ++i)
            {
                const YUndoEntry::Item& item = previous->GetItem(i);
                if (item.m_Row == row)
                {
                    entry->AddItem(row, oldValue);
                    found = true;
                    continue;
                }
                const YParameterBase* parameter = table ? table->GetParameter(item.m_Row) : nullptr;
                if (!parameter) continue;
                const double current = parameter->GetNormalized();
                if (std::fabs(current - item.m_Value) >= kSameValue) entry->AddItem(item.m_Row, current);
            }
        }
        if (!found) entry->AddItem(row, oldValue);
        m_UndoGroup = history.Push(std::move(entry), false);
    }
    m_LastUndoEditTime = now;
    SetUndoButtons(m_UndoButton, m_RedoButton);
}

void YAudioPluginBase::UndoStoreSettings(bool noMerge)
{
    if (Suspended(m_UndoSuspendCount)) return;
    YCatchConvention("YAudioPluginBase::UndoStoreSettings", [&] {
        EndUndoGroup();
        auto entry = std::make_unique<YUndoEntry>(YUndoEntry::kSettings);
        Store(YStoreContext{YStoreContext::kStore, &entry->GetTree()});
        m_UndoHistory->Push(std::move(entry), !noMerge);
        EndUndoGroup();
        SetUndoButtons(m_UndoButton, m_RedoButton);
        if (YHostParameterTable* table = TableOf(*this))
            for (int32_t row = 0; row < table->GetRowCount(); ++row)
                if (const YParameterBase* p = table->GetParameter(row)) table->GetRow(row).m_LastSentValue = p->GetNormalized();
    });
}

void YAudioPluginBase::Undo()
{
    YCatchConvention("YAudioPluginBase::Undo", [&] {
        // While an entry is being applied anywhere in the library, the history does not move.
        if (Suspended(m_UndoSuspendCount)) return;
        YUndoHistory& history = *m_UndoHistory;
        const int32_t p = history.GetPosition(), c = history.GetCount();
        if (p < 2 && !(p == 1 && c == 1)) return;
        EndUndoGroup();
        if (p == c)
        {
            // The present gets an entry of its own, so that Redo can come back to it.
            YUndoEntry* last = history.GetEntry(p - 1);
            if (last->GetKind() == YUndoEntry::kParameters)
            {
                YHostParameterTable* table = TableOf(*this);
                auto present = std::make_unique<YUndoEntry>(YUndoEntry::kParameters);
                for (int32_t i = 0; i < last->GetItemCount(); ++i)
                {
                    const int32_t row = last->GetItem(i).m_Row;
                    const YParameterBase* parameter = table ? table->GetParameter(row) : nullptr;
                    present->AddItem(row, parameter ? parameter->GetNormalized() : 0.0);
                }
                history.Push(std::move(present), true);
            }
            else
                UndoStoreSettings(true);
        }
        ApplyUndoEntry(*history.StepBack());
        EndUndoGroup();
        SetUndoButtons(m_UndoButton, m_RedoButton);
    });
}

void YAudioPluginBase::Redo()
{
    YCatchConvention("YAudioPluginBase::Redo", [&] {
        if (Suspended(m_UndoSuspendCount) || !m_UndoHistory->CanRedo()) return;
        EndUndoGroup();
        ApplyUndoEntry(*m_UndoHistory->StepForward());
        EndUndoGroup();
        SetUndoButtons(m_UndoButton, m_RedoButton);
    });
}

void YAudioPluginBase::ApplyUndoEntry(YUndoEntry& entry)
{
    if (Suspended(m_UndoSuspendCount)) return;
    SuspendScope suspend(m_UndoSuspendCount);
    if (entry.GetKind() == YUndoEntry::kParameters)
    {
        YHostParameterTable* table = TableOf(*this);
        if (!table) return;
        for (int32_t i = 0; i < entry.GetItemCount(); ++i)
        {
            const YUndoEntry::Item& item = entry.GetItem(i);
            YParameterBase* parameter = table->GetParameter(item.m_Row);
            if (!parameter) continue;
            table->GetRow(item.m_Row).m_LastSentValue = item.m_Value;
            if (parameter->SetNormalized(item.m_Value)) parameter->SetTargetNormalized(item.m_Value);
            // Inside a gesture, like an edit of the user's, and muted against the host's echo.
            if (m_HostInterface) m_HostInterface->SendAutomation(item.m_Row, item.m_Value);
        }
        return;
    }
    // A snapshot is applied like a preset: the global options and the locked parameters stay.
    YDataTreeNode& tree = entry.GetTree();
    const uint8_t flags = tree.m_Flags;
    tree.m_Flags |= YStoreContext::kPresetTreeFlag;
    {
        YLock processing(GetProcessingLock(), true, kExclusive);
        YLock block(GetBlockLock(), true, kExclusive);
        Store(YStoreContext{0, &tree});
        RefreshEditor();
    }
    tree.m_Flags = flags;
}
