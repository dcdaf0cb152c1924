#include "gui/controls/YGridLayout.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YStyle.h"
#include "gui/controls/YControl.h"
#include "io/YDataTreeNode.h"

#include <algorithm>

namespace
{
// Style metrics of the gaps: between columns, between rows.
constexpr int32_t kGridColumnGapMetric = 5;
constexpr int32_t kGridRowGapMetric = 4;

// Placement coordinates stay well inside int32, so that the widths and offsets computed from
// them cannot overflow whatever sizes a description gives.
constexpr int64_t kGridCoordinateLimit = int64_t(1) << 29;
int32_t GridCoordinate(int64_t v) { return int32_t(std::clamp(v, -kGridCoordinateLimit, kGridCoordinateLimit)); }

[[noreturn]] void ThrowGridTooLarge() { throw YException(YString("Grid layout has too many cells.")); }

// The width a plastic control takes for an outer height, and the other way round.
int32_t GridPlasticWidth(YControl& c, int32_t height) { return PlasticExtent(c, true, height); }
int32_t GridPlasticHeight(YControl& c, int32_t width) { return PlasticExtent(c, false, width); }
}  // namespace

struct YGridLayout::ColumnWork
{
    explicit ColumnWork(int32_t columns)
        : preferred(static_cast<size_t>(columns)), weight(static_cast<size_t>(columns)), coverage(static_cast<size_t>(columns)), width(static_cast<size_t>(columns)),
          end(static_cast<size_t>(columns))
    {
    }
    std::vector<int32_t> preferred, weight, coverage, width, end;
};

// Checked before the base registers the layout with its owner, which then owns it.
YControl* YGridLayout::CheckColumns(YControl* owner, int32_t columns)
{
    if (columns > kMaximumCells) ThrowGridTooLarge();
    return owner;
}

YGridLayout::YGridLayout(YControl* owner, int32_t columns)
    : YLayout(CheckColumns(owner, columns)), m_Columns(std::max(1, columns))
{
    AddRow();
    m_CursorRow = m_CursorColumn = 0;
}

YGridLayout::~YGridLayout()
{
    // The base removes the controls; the tables go with the members.
    m_Cells.Clear(true, true);
}

YControl* YGridLayout::GetCell(int32_t row, int32_t column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= m_Columns) return nullptr;
    return m_Cells[row * m_Columns + column];
}

void YGridLayout::AddRow()
{
    if (int64_t(m_Rows.size() + 1) * m_Columns > kMaximumCells) ThrowGridTooLarge();
    m_Rows.push_back(Row());
    for (int32_t k = 0; k < m_Columns; ++k) m_Cells.Append(nullptr);
    m_CursorRow = int32_t(m_Rows.size()) - 1;
    m_CursorColumn = 0;
}

void YGridLayout::AdvanceCursor()
{
    if (m_CursorRow == GetRowCount())
    {
        AddRow();
        // AddRow puts the cursor at the new row's first column, where it already stands.
    }
    if (++m_CursorColumn >= m_Columns)
    {
        m_CursorColumn = 0;
        ++m_CursorRow;
    }
}

void YGridLayout::SkipCell() { AdvanceCursor(); }

void YGridLayout::PlaceAtCursor(YControl& control)
{
    if (m_CursorRow == GetRowCount()) AddRow();
    YControl*& cell = m_Cells[m_CursorRow * m_Columns + m_CursorColumn];
    if (cell) RemoveControl(*cell);
    YLayout::AddControl(control);
    cell = &control;
    control.spanColumns = control.spanRows = 1;
    m_LastPlaced = &control;
    m_LastPlacedColumn = m_CursorColumn;
    if (++m_CursorColumn >= m_Columns)
    {
        m_CursorColumn = 0;
        ++m_CursorRow;
    }
}

void YGridLayout::SetColumns(int32_t columns)
{
    columns = std::max(1, columns);
    if (int64_t(columns) * GetRowCount() > kMaximumCells) ThrowGridTooLarge();
    m_Cells.Clear(true, true);
    m_Columns = columns;
    for (int64_t i = 0, n = int64_t(columns) * GetRowCount(); i < n; ++i) m_Cells.Append(nullptr);
    m_LastPlaced = nullptr;
    // The cursor stays, but never beyond the last column of its row.
    if (m_CursorColumn >= m_Columns)
    {
        m_CursorColumn = 0;
        ++m_CursorRow;
    }
}

void YGridLayout::LoadAttributes(YDataTreeNode& node)
{
    YLayout::LoadAttributes(node);
    if (node.HasAttribute(YHashedKey::FromLiteral("columns"))) SetColumns(node.GetCachedAttribute().AsInt());
    if (node.HasAttribute(YHashedKey::FromLiteral("verticalfill"))) verticalFill = node.GetCachedAttribute().AsBool();
}

int32_t YGridLayout::EffectiveSpan(const YControl& control, int32_t column) const
{
    return std::max(1, std::min(control.spanColumns, m_Columns - column));
}

void YGridLayout::LoadControlAttributes(YControl& control, YDataTreeNode& node)
{
    if (node.HasAttribute(YHashedKey::FromLiteral("hspan")))
    {
        const int32_t wanted = node.GetCachedAttribute().AsInt();
        int32_t column = m_LastPlacedColumn;
        if (m_LastPlaced != &control)
            for (int32_t i = 0; i < m_Cells.GetCount(); ++i)
                if (m_Cells[i] == &control) column = i % m_Columns;
        // Cut at the end of the row before advancing: the cursor would otherwise add a row for
        // every spanned cell beyond it.
        const int32_t span = std::max(1, std::min(wanted, m_Columns - column));
        control.spanColumns = span;
        for (int32_t i = 1; i < span; ++i) AdvanceCursor();
    }
    if (node.HasAttribute(YHashedKey::FromLiteral("vspan")))
        control.spanRows = std::clamp(node.GetCachedAttribute().AsInt(), 1, kMaximumSpan);
}

int32_t YGridLayout::RemoveControl(YControl& control)
{
    const int32_t count = YLayout::RemoveControl(control);
    for (int32_t i = 0; i < m_Cells.GetCount(); ++i)
        if (m_Cells[i] == &control)
        {
            m_Cells[i] = nullptr;
            break;
        }
    if (m_LastPlaced == &control) m_LastPlaced = nullptr;
    return count;
}

void YGridLayout::SetControlSpan(YControl& control, int32_t span, bool advance)
{
    control.spanColumns = std::clamp(span, 1, kMaximumSpan);
    if (advance && span >= 2)
        for (int32_t i = 1; i < std::min(span, m_Columns); ++i) AdvanceCursor();
}

int32_t YGridLayout::ColumnGap() const
{
    if (m_Controls.empty()) return 0;
    YStyle* style = GetControlsStyle();
    return std::max(0, (style ? style->GetMetric(kGridColumnGapMetric) : 0) + layoutSpace);
}

int32_t YGridLayout::RowGap() const
{
    if (m_Controls.empty()) return 0;
    YStyle* style = GetControlsStyle();
    return std::max(0, (style ? style->GetMetric(kGridRowGapMetric) : 0) + layoutSpace);
}

bool YGridLayout::MeasureRows(YLayoutMeasure* measure, std::vector<int32_t>* weights)
{
    bool anyPlasticOnly = false;
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        Row& row = m_Rows[size_t(r)];
        int32_t height = 0, weight = 0;
        bool plasticOnly = true;
        for (int32_t k = 0; k < m_Columns; ++k)
        {
            YControl* c = m_Cells[r * m_Columns + k];
            if (!c || !c->flags.visible || c->spanRows > 1) continue;
            const int32_t h = measure ? MeasureHeight(*c, *measure)
                                      : 2 * c->effectiveBorder.y + (c->IsCollapsed() ? c->collapsedSize.y : c->size.y);
            height = std::max(height, h);
            weight = std::max(weight, c->cellRatio.y);
            plasticOnly = plasticOnly && c->flags.plastic;
        }
        row.height = height;
        row.plasticOnly = plasticOnly;
        anyPlasticOnly = anyPlasticOnly || plasticOnly;
        if (weights) (*weights)[size_t(r)] = weight;
    }
    return anyPlasticOnly;
}

void YGridLayout::SizePlasticRows(const std::vector<int32_t>& widths)
{
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        Row& row = m_Rows[size_t(r)];
        if (!row.plasticOnly) continue;
        int32_t height = 0;
        for (int32_t k = 0; k < m_Columns; ++k)
        {
            YControl* c = m_Cells[r * m_Columns + k];
            if (!c || !c->flags.visible || !c->flags.plastic || c->spanRows > 1) continue;
            height = std::max(height, GridPlasticHeight(*c, widths[size_t(k)]));
        }
        row.height = height;
    }
}

void YGridLayout::FillRows(const std::vector<int32_t>& weights, int32_t available)
{
    int64_t rest = available;
    int64_t remainingWeight = 0;
    int32_t counted = 0;
    for (int32_t r = 0; r < GetRowCount(); ++r)
    {
        if (weights[size_t(r)] > 0)
        {
            ++counted;
            remainingWeight += weights[size_t(r)];
        }
        else if (m_Rows[size_t(r)].height >= 1)
        {
            ++counted;
            rest -= m_Rows[size_t(r)].height;
        }
    }
    rest -= int64_t(counted - 1) * RowGap();
    rest = std::max<int64_t>(0, rest);  // rows too tall for the rectangle leave weighted rows empty
    for (int32_t r = 0; r < GetRowCount() && remainingWeight > 0; ++r)
    {
        const int32_t weight = weights[size_t(r)];
        if (weight <= 0) continue;
        const int64_t height = rest * weight / remainingWeight;
        m_Rows[size_t(r)].height = int32_t(height);
        rest -= height;
        remainingWeight -= weight;
    }
}

void YGridLayout::ArrangeColumns(ColumnWork& w, int32_t width)
{
    const int32_t gap = ColumnGap();
    int32_t used = 0;
    int64_t totalWeight = 0;
    int64_t free = width;
    for (int32_t k = 0; k < m_Columns; ++k)
    {
        if (w.coverage[size_t(k)] > 0) ++used;
        totalWeight += w.weight[size_t(k)];
        if (w.weight[size_t(k)] <= 0) free -= w.preferred[size_t(k)];
    }
    if (used >= 2) free -= int64_t(used - 1) * gap;
    for (int32_t k = 0; k < m_Columns; ++k)
    {
        const int32_t weight = w.weight[size_t(k)];
        if (weight <= 0)
        {
            w.width[size_t(k)] = w.preferred[size_t(k)];
            continue;
        }
        const int64_t share = totalWeight > 0 ? free * weight / totalWeight : 0;
        const int32_t columnWidth = int32_t(std::max<int64_t>(share, w.preferred[size_t(k)]));
        w.width[size_t(k)] = columnWidth;
        free -= columnWidth;
        totalWeight -= weight;
    }
}

YRect YGridLayout::Arrange(YControl&, YRect rect)
{
    const int32_t columns = m_Columns;
    const int32_t rows = GetRowCount();
    ColumnWork w(columns);
    auto cell = [&](int32_t r, int32_t k) -> YControl* {
        YControl* c = m_Cells[r * columns + k];
        return c && c->flags.visible ? c : nullptr;
    };

    // Single-column controls give the preferred widths and weights; every control covers the
    // columns it spans.
    for (int32_t k = 0; k < columns; ++k)
        for (int32_t r = 0; r < rows; ++r)
        {
            YControl* c = cell(r, k);
            if (!c || m_Rows[size_t(r)].plasticOnly) continue;
            const int32_t s = EffectiveSpan(*c, k);
            if (s <= 1)
            {
                int32_t& preferred = w.preferred[size_t(k)];
                if (c->flags.plastic)
                    preferred = std::max(preferred, GridPlasticWidth(*c, m_Rows[size_t(r)].height));
                else if (c->cellRatio.x != 0)
                    w.weight[size_t(k)] = std::max(w.weight[size_t(k)], c->cellRatio.x);
                else
                    preferred = std::max(preferred, (c->IsCollapsed() ? std::max(c->size.x, c->collapsedSize.x) : c->size.x) +
                                                        2 * c->effectiveBorder.x);
            }
            for (int32_t j = k; j < k + s; ++j) ++w.coverage[size_t(j)];
        }

    // Spanning controls widen or weight the columns they span.
    for (int32_t k = 0; k < columns; ++k)
        for (int32_t r = 0; r < rows; ++r)
        {
            YControl* c = cell(r, k);
            if (!c) continue;
            const int32_t s = EffectiveSpan(*c, k);
            if (s < 2) continue;
            const int64_t need = c->flags.plastic ? GridPlasticWidth(*c, m_Rows[size_t(r)].height) : c->minimumSize.x;
            int64_t preferred = 0, weights = 0, unweighted = 0;
            int32_t largestWeight = 0;
            for (int32_t j = k; j < k + s; ++j)
            {
                preferred += w.preferred[size_t(j)];
                weights += w.weight[size_t(j)];
                largestWeight = std::max(largestWeight, w.weight[size_t(j)]);
                if (w.weight[size_t(j)] <= 0) unweighted += w.preferred[size_t(j)];
            }
            if (c->cellRatio.x < 1 && need > preferred)
            {
                if (largestWeight < 1)
                {
                    const int64_t extra = need - preferred;
                    const int64_t each = extra / s;
                    w.preferred[size_t(k)] += int32_t(extra - each * (s - 1));
                    for (int32_t j = k + 1; j < k + s; ++j) w.preferred[size_t(j)] += int32_t(each);
                }
                else
                {
                    const int64_t rest = need - unweighted;
                    for (int32_t j = k; j < k + s; ++j)
                        if (w.weight[size_t(j)] > 0)
                            w.preferred[size_t(j)] = int32_t(std::max<int64_t>(w.preferred[size_t(j)], rest * w.weight[size_t(j)] / weights));
                }
            }
            if (c->cellRatio.x > largestWeight) w.weight[size_t(k)] = c->cellRatio.x;
        }

    std::vector<int32_t> rowWeights(static_cast<size_t>(rows));
    const bool anyPlasticOnly = MeasureRows(nullptr, &rowWeights);
    if (verticalFill) FillRows(rowWeights, rect.Height());
    ArrangeColumns(w, rect.Width());
    if (anyPlasticOnly) SizePlasticRows(w.width);

    const int32_t columnGap = ColumnGap();
    const int32_t rowGap = RowGap();
    int64_t x = rect.left;
    for (int32_t k = 0; k < columns; ++k)
    {
        x += int64_t(w.width[size_t(k)]) + (w.coverage[size_t(k)] >= 1 ? columnGap : 0);
        w.end[size_t(k)] = GridCoordinate(x);
    }
    int64_t y = rect.top;
    for (int32_t r = 0; r < rows; ++r)
    {
        const int32_t height = m_Rows[size_t(r)].height;
        if (height <= 0) continue;
        for (int32_t k = 0; k < columns; ++k)
        {
            YControl* c = cell(r, k);
            if (!c) continue;
            const int32_t s = EffectiveSpan(*c, k);
            const int32_t v = std::min(c->spanRows, rows - r);
            int64_t spanned = 0;
            for (int32_t j = r; j < r + v; ++j) spanned += std::max(0, m_Rows[size_t(j)].height);
            const int32_t left = k == 0 ? rect.left : w.end[size_t(k - 1)];
            const int32_t right = GridCoordinate(int64_t(w.end[size_t(k + s - 1)]) - columnGap - 1);
            const int32_t bottom = GridCoordinate(y + spanned + int64_t(v - 1) * rowGap - 1);
            c->PlaceInRectangle({left, GridCoordinate(y), right, bottom});
        }
        y += int64_t(height) + rowGap;
    }
    return {rect.left, GridCoordinate(y), rect.right, rect.bottom};
}

void YGridLayout::ComputeSize(YControl&, YLayoutSizes& sizes, YLayoutMeasure measure)
{
    const int32_t columns = m_Columns;
    const int32_t rows = GetRowCount();
    MeasureRows(&measure, nullptr);
    auto cell = [&](int32_t r, int32_t k) -> YControl* {
        if (m_Rows[size_t(r)].plasticOnly) return nullptr;
        YControl* c = m_Cells[r * columns + k];
        return c && c->flags.visible ? c : nullptr;
    };

    std::vector<int32_t> width(static_cast<size_t>(columns)), weight(static_cast<size_t>(columns));
    std::vector<bool> used(static_cast<size_t>(columns));
    int32_t largestSpan = 0, smallestSpan = kMaximumSpan;
    for (int32_t k = 0; k < columns; ++k)
        for (int32_t r = 0; r < rows; ++r)
        {
            YControl* c = cell(r, k);
            if (!c) continue;
            const int32_t s = EffectiveSpan(*c, k);
            largestSpan = std::max(largestSpan, s);
            smallestSpan = std::min(smallestSpan, s);
            used[size_t(k)] = true;
            if (s > 1) continue;
            if (c->flags.plastic)
                width[size_t(k)] = std::max(width[size_t(k)], GridPlasticWidth(*c, m_Rows[size_t(r)].height));
            else
            {
                width[size_t(k)] = std::max(width[size_t(k)], MeasureWidth(*c, measure));
                weight[size_t(k)] = std::max(weight[size_t(k)], c->cellRatio.x);
            }
        }
    if (largestSpan == 0) return;

    // Spanning controls, the narrow spans first.
    for (int32_t span = std::max(2, smallestSpan); span <= largestSpan; ++span)
        for (int32_t k = 0; k < columns; ++k)
            for (int32_t r = 0; r < rows; ++r)
            {
                YControl* c = cell(r, k);
                if (!c || EffectiveSpan(*c, k) != span) continue;
                int64_t need = MeasureWidth(*c, measure);
                int64_t sum = 0;
                bool weighted = false;
                for (int32_t j = k; j < k + span && !weighted; ++j)
                {
                    if (weight[size_t(j)] <= 0)
                    {
                        sum += width[size_t(j)];
                        continue;
                    }
                    weighted = true;
                    if (sum >= need) break;
                    int64_t weights = 0;
                    for (int32_t i = k; i < k + span; ++i)
                        if (weight[size_t(i)] > 0) weights += weight[size_t(i)];
                        else need -= width[size_t(i)];
                    for (int32_t i = k; i < k + span; ++i)
                        if (weight[size_t(i)] > 0)
                            width[size_t(i)] = int32_t(std::max<int64_t>(width[size_t(i)], need * weight[size_t(i)] / weights));
                }
                if (weighted || sum >= need) continue;
                need -= sum;
                if (sum == 0)
                {
                    width[size_t(k)] = int32_t(need);
                    weight[size_t(k)] = std::max(weight[size_t(k)], c->cellRatio.x);
                    continue;
                }
                for (int32_t j = k; j < k + span && sum > 0; ++j)
                {
                    const int32_t taken = width[size_t(j)];
                    const int64_t grow = need * taken / sum;
                    width[size_t(j)] += int32_t(grow);
                    need -= grow;
                    sum -= taken;
                }
            }

    int64_t totalWeight = 0;
    for (int32_t k = 0; k < columns; ++k) totalWeight += weight[size_t(k)];
    if (totalWeight > 0)
    {
        int64_t largest = 0;
        for (int32_t k = 0; k < columns; ++k)
            if (weight[size_t(k)] > 0) largest = std::max(largest, totalWeight * width[size_t(k)] / weight[size_t(k)]);
        for (int32_t k = 0; k < columns; ++k)
            if (weight[size_t(k)] > 0) width[size_t(k)] = int32_t(largest * weight[size_t(k)] / totalWeight);
    }
    SizePlasticRows(width);

    const int32_t columnGap = ColumnGap();
    const int32_t rowGap = RowGap();
    int64_t total = 0;
    int32_t usedCount = 0;
    for (int32_t k = 0; k < columns; ++k)
    {
        total += width[size_t(k)];
        usedCount += used[size_t(k)] ? 1 : 0;
    }
    total += int64_t(usedCount - 1) * columnGap;
    int64_t stacked = 0;
    int32_t counted = 0;
    for (const Row& row : m_Rows)
        if (row.height >= 1)
        {
            stacked += row.height + (counted++ > 0 ? rowGap : 0);
        }
    const int32_t height = int32_t(std::min<int64_t>(stacked >= 1 ? stacked + rowGap : rowGap, YControl::kUnlimited));
    sizes.consumedHeight += height;
    sizes.neededHeight -= height;
    sizes.trailingGapLeft = sizes.trailingGapRight = 0;
    sizes.trailingGapTop = std::max(0, std::min(-sizes.neededHeight, rowGap));
    sizes.neededHeight = std::max(0, sizes.neededHeight);
    sizes.neededWidth = std::max<int32_t>(sizes.neededWidth, int32_t(std::min<int64_t>(total, YControl::kUnlimited)));
}

int32_t YGridLayout::GetResizeDirections()
{
    std::vector<YControl*> placed;
    for (YControl* c : m_Cells)
        if (c) placed.push_back(c);
    return WeightedResizeDirections(placed, true, verticalFill);
}
