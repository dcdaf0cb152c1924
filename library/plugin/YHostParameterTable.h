// The host parameter table of an instance: the ordered rows that hosts address by index (VST 3
// parameter ids below the reserved ones, VST 2 numbers, AAX ids). Host-visible rows stand first,
// up to GetHostParameterCount; the rows after them stay findable and nameable but hosts never see
// them. Each row carries a path ("Group - Sub - Id") that stored references resolve to a row.
//
// The table is filled only while it is rebuilt (Rebuild runs the caller's fill under the
// parameter lock, then orders and numbers the rows); it is never changed in place afterwards.
// Readers take the parameter lock, or try it without waiting (hosts' parameter lists).
#pragma once

#include "core/YCriticalSection.h"
#include "core/YString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class YParameterBase;

class YHostParameterTable
{
public:
    struct Row
    {
        YParameterBase* m_Parameter = nullptr;  // not owned
        std::string m_Path;                    // 8-bit, accents folded
        double m_LastSentValue = 0.0;
        int32_t m_Row = -1;
        uint8_t m_Forwarded = 0;
        bool m_HostVisible = true;
    };

    YHostParameterTable() = default;
    YHostParameterTable(const YHostParameterTable&) = delete;
    YHostParameterTable& operator=(const YHostParameterTable&) = delete;

    // "prefix - id": the prefix alone when the id is empty, the id alone when the prefix is, and
    // no doubled separator when the prefix already ends in "- ".
    static YString JoinWithDash(const YString& prefix, const YString& id);

    // ---- filling (only inside Rebuild's fill) ---------------------------------------------------
    // Appends a row for the parameter with path JoinWithDash(prefix, id); returns its index.
    int32_t AddAutomationParameter(YParameterBase* parameter, const YString& prefix, const YString& id,
                                   bool hostVisible);
    // Appends a row for the parameter of another table's row (an inner instance's), forwarded:
    // that table handles the parameter's own edits.
    int32_t AddForwardedAutomationParameter(const YHostParameterTable& other, int32_t row, const YString& prefix,
                                            bool hostVisible);
    void SetHostVisible(int32_t row, bool visible) { m_Rows[size_t(row)].m_HostVisible = visible; }
    int32_t GetFillCount() const { return int32_t(m_Rows.size()); }

    // ---- rebuild and clear ------------------------------------------------------------------------
    // Does nothing when the table holds rows (callers clear it first). Otherwise, under the
    // parameter lock: runs fill, moves the host-visible rows to the front (unless inner: an inner
    // instance keeps the fill order), numbers the rows, counts the visible ones and takes every
    // row's current value as its last sent value.
    void Rebuild(const std::function<void(YHostParameterTable&)>& fill, bool inner);
    // Empties the table and its lookup indexes under the parameter lock.
    void Clear();

    // ---- reading (callers hold or have tried the parameter lock) --------------------------------
    YCriticalSection& GetLock() { return m_Lock; }
    int32_t GetHostParameterCount() const { return m_HostVisibleCount; }
    int32_t GetRowCount() const { return int32_t(m_Rows.size()); }
    const Row& GetRow(int32_t row) const { return m_Rows[size_t(row)]; }
    Row& GetRow(int32_t row) { return m_Rows[size_t(row)]; }
    YParameterBase* GetParameter(int32_t row) const
    {
        return row >= 0 && row < GetRowCount() ? m_Rows[size_t(row)].m_Parameter : nullptr;
    }
    // The row's path; an empty text outside the table.
    YString GetAutomationParameterId(int32_t row) const;
    // Exact lookup of a path (the index is built on first use); -1 when absent.
    int32_t LookupAutomationParameter(const YString& path);
    // The row of a parameter, -1 when absent. The index is built with the table, so a lookup
    // allocates nothing (the audio thread looks controller targets up under a tried lock).
    int32_t FindAutomationRow(const YParameterBase* parameter);

private:
    YCriticalSection m_Lock;
    std::vector<Row> m_Rows;
    int32_t m_HostVisibleCount = 0;
    std::unordered_map<std::string, int32_t> m_PathIndex;
    std::unordered_map<const YParameterBase*, int32_t> m_ParameterIndex;
};
