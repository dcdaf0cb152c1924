#include "plugin/YUndoHistory.h"

#include "core/YException.h"

#include <algorithm>
#include <utility>

namespace
{
int32_t PowerOfTwoAtLeast(int32_t n)
{
    int32_t capacity = 2;
    while (capacity < n) capacity <<= 1;
    return capacity;
}
}  // namespace

YUndoEntry::YUndoEntry(int32_t kind) : m_Kind(kind), m_Tree(YString("Undo")) {}

YUndoEntry::~YUndoEntry() = default;

void YUndoEntry::AddItem(int32_t row, double value)
{
    // Storage in powers of two, as every growing list of the instance.
    if (m_Items.size() == m_Items.capacity()) m_Items.reserve(size_t(PowerOfTwoAtLeast(int32_t(m_Items.size()) + 1)));
    m_Items.push_back(Item{row, value});
}

bool YUndoEntry::HasRow(int32_t row) const
{
    return std::any_of(m_Items.begin(), m_Items.end(), [row](const Item& item) { return item.m_Row == row; });
}

YUndoHistory::~YUndoHistory() { Clear(); }

void YUndoHistory::Reserve(int32_t capacity)
{
    if (capacity == m_Capacity) return;
    if (capacity == 0)
    {
        m_Entries.reset();
        m_Capacity = 0;
        return;
    }
    auto entries = std::make_unique<std::unique_ptr<YUndoEntry>[]>(size_t(capacity));
    for (int32_t i = 0; i < m_Count; ++i) entries[i] = std::move(m_Entries[i]);
    m_Entries = std::move(entries);
    m_Capacity = capacity;
}

void YUndoHistory::Shrink() { Reserve(m_Count == 0 ? 0 : PowerOfTwoAtLeast(m_Count)); }

YUndoEntry* YUndoHistory::Push(std::unique_ptr<YUndoEntry> entry, bool merge, int32_t limit)
{
    if (m_Position != m_Count) TruncateFrom(m_Position - 1);
    if (merge && m_Count > 0)
    {
        YUndoEntry* last = m_Entries[m_Count - 1].get();
        if (last->GetKind() == YUndoEntry::kSettings && entry->GetKind() == YUndoEntry::kSettings &&
            last->GetTree().Compare(entry->GetTree()) == 0)
        {
            m_Position = m_Count;
            return nullptr;
        }
    }
    if (m_Count == m_Capacity) Reserve(PowerOfTwoAtLeast(m_Count + 1));
    YUndoEntry* kept = entry.get();
    m_Entries[m_Count++] = std::move(entry);
    while (m_Count > limit) RemoveAt(0, true);
    m_Position = m_Count;
    return kept;
}

YUndoEntry* YUndoHistory::StepBack()
{
    if (m_Position <= 1) throw YException(YString("Undo is not available."));
    --m_Position;
    return m_Entries[m_Position - 1].get();
}

YUndoEntry* YUndoHistory::StepForward()
{
    if (m_Position >= m_Count) throw YException(YString("Redo is not available."));
    return m_Entries[m_Position++].get();
}

void YUndoHistory::Clear()
{
    for (int32_t i = 0; i < m_Count; ++i) m_Entries[i].reset();
    m_Entries.reset();
    m_Capacity = 0;
    m_Count = 0;
    m_Position = 0;
}

void YUndoHistory::RemoveAt(int32_t index, bool shrink)
{
    if (index < 0 || index >= m_Count) throw YException(YString("Index out of range."));
    m_Entries[index].reset();
    for (int32_t i = index; i + 1 < m_Count; ++i) m_Entries[i] = std::move(m_Entries[i + 1]);
    --m_Count;
    if (m_Position > m_Count) m_Position = m_Count;
    if (shrink) Shrink();
}

void YUndoHistory::TruncateFrom(int32_t index)
{
    index = std::max(index, 0);
    if (index >= m_Count) return;
    for (int32_t i = index; i < m_Count; ++i) m_Entries[i].reset();
    m_Count = index;
    if (m_Position > m_Count) m_Position = m_Count;
    Shrink();
}
