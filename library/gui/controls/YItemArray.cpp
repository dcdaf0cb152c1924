#include "gui/controls/YItemArray.h"

#include "core/YMergeSort.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YGuiLists.h"

#include <algorithm>

YItemArray::YItemArray() : m_Owned(std::make_unique<YListItemArray>()), m_Items(m_Owned.get()) {}

YItemArray::YItemArray(std::unique_ptr<YListItemArray> items) : m_Owned(std::move(items)), m_Items(m_Owned.get()) {}

YItemArray::YItemArray(YListItemArray* items) : m_Items(items) {}

YItemArray::~YItemArray()
{
    if (!m_Owned) return;
    for (YListItem* item : *m_Owned) delete item;
    m_Owned->Clear(true, true);
}

int32_t YItemArray::GetCount() const { return m_Items ? m_Items->GetCount() : 0; }

YListItem* YItemArray::GetItem(int32_t index) const { return (*m_Items)[index]; }

int32_t YItemArray::IndexOf(const YListItem* item) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if ((*m_Items)[i] == item) return i;
    return -1;
}

void YItemArray::Move(int32_t from, int32_t to)
{
    const int32_t count = GetCount();
    if (count == 0) return;
    from = std::clamp(from, 0, count - 1);
    to = std::clamp(to, 0, count - 1);
    if (from == to) return;
    YListItem** items = m_Items->GetData();
    if (from < to) std::rotate(items + from, items + from + 1, items + to + 1);
    else std::rotate(items + to, items + from, items + from + 1);
}

void YItemArray::Append(std::unique_ptr<YListItem> item)
{
    if (!m_Owned) return;
    m_Owned->Append(item.get());
    item.release();
}

YNamedBitmap::YNamedBitmap(const YString& n, std::unique_ptr<YBitmap> b) : name(n), bitmap(std::move(b)) {}
YNamedBitmap::~YNamedBitmap() = default;

int32_t YNamedBitmapArray::Append(const YString& name, std::unique_ptr<YBitmap> bitmap)
{
    auto entry = std::make_unique<YNamedBitmap>(name, std::move(bitmap));
    const int32_t index = m_Entries.Append(entry.get());
    entry.release();
    return index;
}

std::unique_ptr<YNamedBitmap> YNamedBitmapArray::Detach(int32_t index, bool shrink)
{
    if (index < 0 || index >= m_Entries.GetCount()) YArrayMemory::ThrowIndexOutOfRange();
    std::unique_ptr<YNamedBitmap> entry(m_Entries[index]);
    m_Entries.Delete(index, true, shrink);
    return entry;
}

void YNamedBitmapArray::Delete(int32_t index, bool shrink) { Detach(index, shrink); }

void YNamedBitmapArray::Clear()
{
    for (YNamedBitmap* entry : m_Entries) delete entry;
    m_Entries.Clear(true, true);
}

YBitmap* YNamedBitmapArray::Find(const YString& name) const
{
    for (const YNamedBitmap* entry : m_Entries)
        if (entry->name.CompareNoCase(name) == 0) return entry->bitmap.get();
    return nullptr;
}

void SortListItems(YListItemArray& items)
{
    YMergeSortT(items.GetData(), items.GetCount(), kGuiSortStackLimit,
                [](const YListItem* left, const YListItem* right) { return left->Compare(*right) > 0; });
}
