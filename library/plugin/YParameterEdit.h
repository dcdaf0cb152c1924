// Pending automation of one host-parameter row: up to 64 points {offset, normalized value},
// played through the coming blocks as a linear ramp from point 0 to point 1 (dropping points as
// they pass), and the list of such records with its free list.
#pragma once

#include "parameters/YAutomationTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

struct YParameterEditPoint
{
    int32_t m_Offset = 0;  // samples from the start of the current piece
    double m_Value = 0.0;  // normalized
};

class YParameterEdit
{
public:
    static constexpr int32_t kMaxPoints = 64;
    // A point offset that stands for the end of the current block.
    static constexpr int32_t kEndOfBlock = INT32_MAX;

    // Appends a point; false when the record is full. Offsets must ascend.
    bool AddPoint(int32_t offset, double value);
    int32_t GetPointCount() const { return m_PointCount; }
    const YParameterEditPoint& GetPoint(int32_t i) const { return m_Points[i]; }
    YParameterEditPoint& GetPoint(int32_t i) { return m_Points[i]; }
    // Drops point 0 and moves the later points down.
    void DropFirstPoint();
    // Host automation into a pending record: the point goes before the first point that does not
    // lie earlier (after it when both share the position and that point is not the last), and
    // every later point is dropped, so the newest change wins from its position on. An end-of-
    // block position replaces point 1 (the ramp then spans the block) and drops the rest. A full
    // record whose new point lies after every point overwrites its last slot.
    void InsertPoint(int32_t position, double value);

    // The ramp's value at the current point: point 0's value before it starts, then linear
    // towards point 1, point 1's value once it is reached; clamped to 0..1.
    double GetValue() const;
    // The offset of the point the ramp moves to next: point 0 while it lies ahead, else point 1.
    int32_t GetNextPointOffset() const;
    double GetLastValue() const { return m_PointCount > 0 ? m_Points[m_PointCount - 1].m_Value : 0.0; }

    YAutomationTarget* m_Target = nullptr;
    int32_t m_Row = -1;
    bool m_Smooth = false;

private:
    friend class YParameterEditList;
    void Clear();

    int32_t m_PointCount = 0;
    YParameterEditPoint m_Points[kMaxPoints];
    YParameterEdit* m_Previous = nullptr;
    YParameterEdit* m_Next = nullptr;
};

// The pending records in list order, and the spare ones. The list owns every record it ever
// made; records move between the pending list and the free list, so once enough are reserved
// playing and ending ramps allocates nothing.
class YParameterEditList
{
public:
    YParameterEditList() = default;
    ~YParameterEditList() = default;
    YParameterEditList(const YParameterEditList&) = delete;
    YParameterEditList& operator=(const YParameterEditList&) = delete;

    // Makes sure at least `count` records exist (set-up time).
    void Reserve(int32_t count);
    // A cleared record from the free list (a new one only when it is empty), appended to the
    // pending list.
    YParameterEdit* Add(YAutomationTarget* target, int32_t row, bool smooth);
    // The same, inserted at the head of the pending list (host automation's order).
    YParameterEdit* AddFirst(YAutomationTarget* target, int32_t row, bool smooth);
    // The pending record of a row (searched from the head); null when there is none.
    YParameterEdit* Find(int32_t row) const;
    // Unlinks a pending record and puts it at the head of the free list.
    void Recycle(YParameterEdit* edit);
    // Recycles every pending record.
    void RecycleAll();

    YParameterEdit* GetHead() const { return m_Head; }
    static YParameterEdit* GetNext(const YParameterEdit* edit) { return edit->m_Next; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetFreeCount() const { return m_FreeCount; }
    bool IsEmpty() const { return m_Count == 0; }

private:
    YParameterEdit* TakeFree(YAutomationTarget* target, int32_t row, bool smooth);

    std::vector<std::unique_ptr<YParameterEdit>> m_Storage;
    YParameterEdit* m_Head = nullptr;
    YParameterEdit* m_Tail = nullptr;
    int32_t m_Count = 0;
    YParameterEdit* m_Free = nullptr;  // singly linked through m_Next
    int32_t m_FreeCount = 0;
};
