// Rich-text tables: rows lay their cells out side by side, each row sizing its own columns
// (fixed, auto-sized and percentage cells); cells stack their content like groups.
#include "graphics/YDrawer.h"
#include "graphics/YRichText.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr int32_t kUnboundedWidth = 0x7FFFFFFF;

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Padding plus border on one side, both scaled across (also used for vertical distances).
int32_t ScaledInset(const YRichTextPaintContext& context, int32_t padding, int32_t border)
{
    return context.drawer->ScaleX(padding) + context.drawer->ScaleX(border);
}

// ceil(w x 100 / q) for q > 0.
int64_t RowPartFor(int64_t w, int32_t q) { return (w * 100 + q - 1) / q; }
}  // namespace

// ---- cells -----------------------------------------------------------------------------------

int32_t YRichTextCell::Inset(const YRichTextPaintContext& context) const { return ScaledInset(context, padding, border); }

int32_t YRichTextCell::Layout(const YRichTextPaintContext& context, int32_t width, int32_t available)
{
    const int32_t twice = 2 * Inset(context);
    const int64_t d = int64_t(available) - twice;
    int64_t sum = 0;
    for (auto& child : children) sum += child->Layout(context, width - twice, Clamp32(d - sum));
    height = Clamp32(twice + std::min(d, sum));
    return height;
}

int32_t YRichTextCell::Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth)
{
    const int32_t twice = 2 * Inset(context);
    int32_t widest = 0;
    const int32_t h = YRichTextGroup::Measure(context, Clamp32(int64_t(limit) - twice), widest);
    usedWidth = Clamp32(int64_t(widest) + twice);
    return Clamp32(int64_t(h) + twice);
}

int32_t YRichTextCell::GetMinWidth(const YRichTextPaintContext& context)
{
    int32_t w = YRichTextGroup::GetMinWidth(context);
    if (widthLength.kind == YRichTextLength::kMetric)
        w = std::max(w, context.drawer->GetStyleMetric(widthLength.metric));
    else if (widthLength.kind == YRichTextLength::kPixels)
        w = std::max(w, context.drawer->ScaleX(widthLength.value));
    return Clamp32(int64_t(w) + 2 * Inset(context));
}

int32_t YRichTextCell::GetMinHeight(const YRichTextPaintContext& context)
{
    return Clamp32(int64_t(YRichTextGroup::GetMinHeight(context)) + 2 * Inset(context));
}

void YRichTextCell::Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    YRect area = rect;
    const bool state = PaintFill(context, area, highlighted, context.drawer->ScaleX(border), borderAlpha);
    const int32_t g = Inset(context);
    YRect content{rect.left + g, rect.top + g, rect.right - g, rect.bottom - g};
    const int32_t t = height - 2 * g - 1;
    if (valign == 2)
        content.top = std::max(content.top, content.bottom - t);
    else if (valign == 1)
    {
        const int32_t c = (rect.top + rect.bottom - t + 1) / 2;
        if (content.top < c) content.top = c, content.bottom = c + t;
    }
    PaintChildren(context, content, state);
}

// ---- rows ------------------------------------------------------------------------------------

int32_t YRichTextRow::Inset(const YRichTextPaintContext& context) const { return ScaledInset(context, padding, border); }

int32_t YRichTextRow::FixedHeight(const YRichTextPaintContext& context) const
{
    if (!heightLength.Applies() || heightLength.kind == YRichTextLength::kPercent) return -1;
    return heightLength.kind == YRichTextLength::kMetric ? context.drawer->GetStyleMetric(heightLength.metric)
                                                          : context.drawer->ScaleY(heightLength.value);
}

int32_t YRichTextRow::ComputeCellWidths(const YRichTextPaintContext& context)
{
    int64_t fixed = 0;
    int32_t percentSum = 0, open = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        YRichTextCell& cell = Cell(i);
        const int32_t twice = 2 * cell.Inset(context);
        if (cell.autosize)
        {
            // Measure already counts padding and border; they enter once more here.
            int32_t used = 0;
            cell.Measure(context, kUnboundedWidth, used);
            cell.cellWidth = Clamp32(int64_t(used) + twice);
            fixed += cell.cellWidth;
        }
        else if (cell.widthLength.kind == YRichTextLength::kPercent)
        {
            percentSum += cell.widthLength.value;
            if (cell.widthLength.value == 0) ++open;
        }
        else
        {
            const int32_t w = cell.widthLength.kind == YRichTextLength::kMetric
                                  ? context.drawer->GetStyleMetric(cell.widthLength.metric)
                                  : context.drawer->ScaleX(cell.widthLength.value);
            cell.cellWidth = Clamp32(int64_t(w) + twice);
            fixed += cell.cellWidth;
        }
    }
    if (open > 0)
    {
        int32_t rest = 100 - percentSum;
        for (size_t i = 0; i < children.size() && open > 0; ++i)
        {
            YRichTextCell& cell = Cell(i);
            if (!cell.IsPercent() || cell.widthLength.value != 0) continue;
            const int32_t share = rest / open;
            cell.widthLength.value = share;
            rest -= share;
            --open;
        }
    }
    return Clamp32(fixed);
}

void YRichTextRow::SetPercentWidths(int64_t available)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        YRichTextCell& cell = Cell(i);
        if (cell.IsPercent()) cell.cellWidth = Clamp32(available * cell.widthLength.value / 100);
    }
}

int32_t YRichTextRow::Layout(const YRichTextPaintContext& context, int32_t width, int32_t available)
{
    const int32_t twice = 2 * Inset(context);
    const int64_t spaces = int64_t(std::max<int64_t>(int64_t(children.size()) - 1, 0)) * cellSpaces;
    const int32_t fixed = ComputeCellWidths(context);
    SetPercentWidths(int64_t(width) - spaces - twice - fixed);
    int32_t tallest = 0;
    for (size_t i = 0; i < children.size(); ++i)
        tallest = std::max(tallest, Cell(i).Layout(context, Cell(i).cellWidth, available - twice));
    height = Clamp32(int64_t(twice) + tallest);
    if (heightLength.Applies())
    {
        int64_t wanted = 0;
        switch (heightLength.kind)
        {
        case YRichTextLength::kMetric: wanted = std::min(available, context.drawer->GetStyleMetric(heightLength.metric)); break;
        case YRichTextLength::kPercent: wanted = int64_t(heightLength.value) * available / 100; break;
        default: wanted = std::min(available, context.drawer->ScaleY(heightLength.value)); break;
        }
        if (wanted >= height) height = Clamp32(wanted);
    }
    return height;
}

int32_t YRichTextRow::Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth)
{
    const int32_t fixedHeight = FixedHeight(context);
    if (fixedHeight >= 0)
    {
        usedWidth = GetMinWidth(context);
        return fixedHeight;
    }
    const int32_t twice = 2 * Inset(context);
    const int64_t extra = int64_t(std::max<int64_t>(int64_t(children.size()) - 1, 0)) * cellSpaces + twice;
    const int32_t fixed = ComputeCellWidths(context);
    SetPercentWidths(int64_t(limit) - extra - fixed);
    int64_t width = extra, part = 0;
    int32_t tallest = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        YRichTextCell& cell = Cell(i);
        int32_t w = 0;
        tallest = std::max(tallest, cell.Measure(context, cell.cellWidth, w));
        if (!cell.IsPercent())
            width += w;
        else if (cell.widthLength.value > 0)
            part = std::max(part, RowPartFor(w, cell.widthLength.value));
    }
    usedWidth = Clamp32(width + part);
    return Clamp32(int64_t(tallest) + twice);
}

int32_t YRichTextRow::GetMinWidth(const YRichTextPaintContext& context)
{
    const int32_t fixed = ComputeCellWidths(context);
    int64_t part = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        YRichTextCell& cell = Cell(i);
        if (cell.IsPercent() && cell.widthLength.value > 0)
            part = std::max(part, RowPartFor(cell.GetMinWidth(context), cell.widthLength.value));
    }
    const int64_t spaces = int64_t(std::max<int64_t>(int64_t(children.size()) - 1, 0)) * cellSpaces;
    return Clamp32(fixed + part + 2 * Inset(context) + spaces);
}

int32_t YRichTextRow::GetMinHeight(const YRichTextPaintContext& context)
{
    const int32_t fixedHeight = FixedHeight(context);
    if (fixedHeight >= 0) return fixedHeight;
    int32_t tallest = 0;
    for (size_t i = 0; i < children.size(); ++i) tallest = std::max(tallest, Cell(i).GetMinHeight(context));
    return Clamp32(int64_t(tallest) + 2 * Inset(context));
}

void YRichTextRow::Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    YRect area = rect;
    const bool state = PaintFill(context, area, highlighted, context.drawer->ScaleX(border), borderAlpha);
    const int32_t g = Inset(context);
    const YRect inner{rect.left + g, rect.top + g, rect.right - g, rect.bottom - g};
    const int32_t fixed = ComputeCellWidths(context);
    const int64_t spaces = int64_t(std::max<int64_t>(int64_t(children.size()) - 1, 0)) * cellSpaces;
    SetPercentWidths(int64_t(inner.Width()) - fixed - spaces);
    int64_t x = inner.left;
    for (size_t i = 0; i < children.size(); ++i)
    {
        YRichTextCell& cell = Cell(i);
        cell.Paint(context, YRect{Clamp32(x), inner.top, Clamp32(x + cell.cellWidth - 1), inner.bottom}, state);
        x += int64_t(cell.cellWidth) + cellSpaces;
    }
}
