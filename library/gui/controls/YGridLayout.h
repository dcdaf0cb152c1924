// The grid layout ("grid"): a table of a fixed number of columns and a growing number of rows,
// filled in reading order. A control may span several columns ("hspan") and rows ("vspan").
// Columns without weight take their preferred width and weighted columns share the rest; rows
// take the height of their tallest control, or share the remaining height by weight with
// "verticalfill". The grid takes its rows from the top of the remaining rectangle and returns the
// part below them.
//
// Threads: GUI thread only.
#pragma once

#include "core/YArray.h"
#include "gui/controls/YLayout.h"

#include <cstdint>
#include <vector>

class YGridLayout : public YLayout
{
public:
    // Cells are limited to this many (rows x columns): a description cannot make the table
    // allocate without bound.
    static constexpr int64_t kMaximumCells = int64_t(1) << 20;
    // Spans are kept in 16 bits.
    static constexpr int32_t kMaximumSpan = 0x7FFF;

    // Registered on owner; a column count below 1 counts as 1.
    YGridLayout(YControl* owner, int32_t columns);
    ~YGridLayout() override;

    // Base attributes, then "columns" (the table is emptied; the cursor stays) and "verticalfill".
    void LoadAttributes(YDataTreeNode& node) override;
    // "hspan" (cut at the end of the control's row, so the cursor never runs past it) and "vspan".
    void LoadControlAttributes(YControl& control, YDataTreeNode& node) override;
    int32_t RemoveControl(YControl& control) override;
    void AddControlNoSpace(YControl& control) override { PlaceAtCursor(control); }
    // Sets the horizontal span; with advance, the cursor skips the spanned cells.
    void SetControlSpan(YControl& control, int32_t span, bool advance) override;
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;
    int32_t GetResizeDirections() override;

    // Appends a row of empty cells; the cursor moves to its first column.
    void AddRow();
    // Leaves the cell at the cursor empty and advances the cursor.
    void SkipCell();
    // Puts a control into the cell at the cursor (a control already there leaves the layout).
    void PlaceAtCursor(YControl& control);

    int32_t GetColumns() const { return m_Columns; }
    int32_t GetRowCount() const { return int32_t(m_Rows.size()); }
    int32_t GetCursorRow() const { return m_CursorRow; }
    int32_t GetCursorColumn() const { return m_CursorColumn; }
    YControl* GetCell(int32_t row, int32_t column) const;
    int32_t GetRowHeight(int32_t row) const { return m_Rows[size_t(row)].height; }

    bool verticalFill = false;

private:
    struct Row
    {
        int32_t height = 0;
        bool plasticOnly = false;
    };
    struct ColumnWork;

    static YControl* CheckColumns(YControl* owner, int32_t columns);
    void SetColumns(int32_t columns);
    void AdvanceCursor();
    int32_t EffectiveSpan(const YControl& control, int32_t column) const;
    int32_t ColumnGap() const;
    int32_t RowGap() const;
    // Row heights from the controls' heights (the measure, or the current heights) and the
    // plastic-only marks; returns whether some row is plastic-only.
    bool MeasureRows(YLayoutMeasure* measure, std::vector<int32_t>* weights);
    // Heights of plastic-only rows from the column widths.
    void SizePlasticRows(const std::vector<int32_t>& widths);
    void ArrangeColumns(ColumnWork& work, int32_t width);
    void FillRows(const std::vector<int32_t>& weights, int32_t available);

    int32_t m_Columns;
    int32_t m_CursorRow = 0;
    int32_t m_CursorColumn = 0;
    std::vector<Row> m_Rows;
    // rows x columns cells, row by row; null = empty. 64 cells live inside the grid.
    YArrayT<YControl*, 64, true> m_Cells;
    // The cell the last control went into (hspan is read right after placing).
    YControl* m_LastPlaced = nullptr;
    int32_t m_LastPlacedColumn = 0;
};
