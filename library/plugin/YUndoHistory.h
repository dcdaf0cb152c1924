// The undo history of an instance: a bounded list of entries and the position of the entry that
// describes the current state. An entry is either a snapshot of the settings tree or the earlier
// values of a few host-parameter rows.
//
// Position counts the entries up to and including the current one: equal to the count while the
// user has not stepped back, smaller after undo steps. A push after undo steps drops the redo
// branch first.
#pragma once

#include "io/YDataTreeNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class YUndoEntry
{
public:
    enum Kind : int32_t
    {
        kSettings = 0,
        kParameters = 1,
    };
    struct Item
    {
        int32_t m_Row;
        double m_Value;
    };

    explicit YUndoEntry(int32_t kind);
    ~YUndoEntry();
    YUndoEntry(const YUndoEntry&) = delete;
    YUndoEntry& operator=(const YUndoEntry&) = delete;

    int32_t GetKind() const { return m_Kind; }
    // The snapshot's tree (root "Undo").
    YDataTreeNode& GetTree() { return m_Tree; }
    int32_t GetItemCount() const { return int32_t(m_Items.size()); }
    const Item& GetItem(int32_t i) const { return m_Items[size_t(i)]; }
    void AddItem(int32_t row, double value);
    bool HasRow(int32_t row) const;

private:
    int32_t m_Kind;
    YDataTreeNode m_Tree;
    std::vector<Item> m_Items;
};

class YUndoHistory
{
public:
    static constexpr int32_t kLimit = 32;

    YUndoHistory() = default;
    ~YUndoHistory();
    YUndoHistory(const YUndoHistory&) = delete;
    YUndoHistory& operator=(const YUndoHistory&) = delete;

    // Appends the entry (dropping the redo branch and the current state's entry first when the
    // user has stepped back) and drops the oldest entries beyond the limit. With merge, a snapshot
    // whose tree equals the last entry's snapshot is not added. Returns the entry when it was
    // kept, else null.
    YUndoEntry* Push(std::unique_ptr<YUndoEntry> entry, bool merge, int32_t limit = kLimit);
    // One step back: the entry to apply. Throws "Undo is not available." at the start.
    YUndoEntry* StepBack();
    // One step forward: the entry to apply. Throws "Redo is not available." at the end.
    YUndoEntry* StepForward();
    // Every entry freed, the storage released, count and position 0.
    void Clear();
    // Frees one entry and closes the gap; with shrink the storage follows the count. Throws
    // "Index out of range." for a bad index.
    void RemoveAt(int32_t index, bool shrink);
    // Frees every entry from max(index, 0) on; an index beyond the count changes nothing.
    void TruncateFrom(int32_t index);

    int32_t GetCount() const { return m_Count; }
    int32_t GetPosition() const { return m_Position; }
    int32_t GetCapacity() const { return m_Capacity; }
    YUndoEntry* GetEntry(int32_t index) const { return m_Entries[index].get(); }
    bool CanUndo() const { return m_Position > 1 || (m_Position == 1 && m_Count == 1); }
    bool CanRedo() const { return m_Position < m_Count; }

private:
    // The capacity for a count: a power of two, at least 2; none for 0.
    void Reserve(int32_t capacity);
    void Shrink();

    std::unique_ptr<std::unique_ptr<YUndoEntry>[]> m_Entries;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
    int32_t m_Position = 0;
};
