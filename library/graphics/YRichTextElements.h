// The elements of a rich-text document (YRichText.h): groups that stack their children, text
// lines made of styled runs, table rows and cells, and the box elements (horizontal line,
// rectangle, level indicator, image). Each element lays itself out for an area, measures itself,
// reports its narrowest width and unwrapped height, and paints itself through a drawer.
//
// Rectangles are inclusive pixel rectangles (YGraphicsTypes.h). A document owns its elements; a
// group owns its children, a line its runs, a run its inline element. Elements are built by the
// document's markup reader, laid out and painted on the GUI thread.
#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBitmapBase;
class YDrawer;
class YRichText;

// What every layout, measure and paint call receives: the document (whose image map serves
// image elements), the drawer, and the starting style.
struct YRichTextPaintContext
{
    const YRichText* document = nullptr;
    YDrawer* drawer = nullptr;
    int32_t defaultFont = 0;
    YColor defaultColor;
};

// A requested size: pixels, percent of the available size, or a style metric.
struct YRichTextLength
{
    enum Kind : int32_t { kPixels = 0, kPercent = 1, kMetric = 2 };
    int32_t kind = kPixels;
    int32_t value = 0;
    int32_t metric = 0;

    // Pixels or percent of 0 request nothing; a metric always applies.
    bool Applies() const { return value != 0 || kind == kMetric; }
};

class YRichTextElement
{
public:
    YRichTextElement() = default;
    virtual ~YRichTextElement() = default;

    virtual std::unique_ptr<YRichTextElement> Clone() const = 0;
    // The height taken in an area of width x height; stored in height.
    virtual int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) = 0;
    // The height needed when at most limit wide, and the widest width then used.
    virtual int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) = 0;
    virtual int32_t GetMinWidth(const YRichTextPaintContext& context) = 0;
    virtual int32_t GetMinHeight(const YRichTextPaintContext& context) = 0;
    virtual void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) = 0;
    virtual bool IsMultiline() const { return false; }

    // Paints the element's background (and border lines) and returns the highlight state of its
    // content. border alpha is the opacity of the border lines.
    bool PaintFill(const YRichTextPaintContext& context, YRect& rect, bool highlighted, int32_t borderLines,
                   uint8_t borderAlpha) const;

    int32_t height = 0;
    bool invert = false;
    uint8_t fillAlpha = 0;
    YColor fill = YColor::FromARGB(0x00FFFFFF);

protected:
    YRichTextElement(const YRichTextElement&) = default;
    YRichTextElement& operator=(const YRichTextElement&) = default;
};

// Children stacked top to bottom.
class YRichTextGroup : public YRichTextElement
{
public:
    YRichTextGroup() = default;
    YRichTextGroup(const YRichTextGroup& other);
    YRichTextGroup& operator=(const YRichTextGroup&) = delete;

    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) override;
    int32_t GetMinWidth(const YRichTextPaintContext& context) override;
    int32_t GetMinHeight(const YRichTextPaintContext& context) override;
    void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) override;
    bool IsMultiline() const override;

    // Paints the children one below the other from rect's top, each its own height high.
    void PaintChildren(const YRichTextPaintContext& context, YRect rect, bool highlighted);

    std::vector<std::unique_ptr<YRichTextElement>> children;
};

// One stretch of uniformly styled text, or one inline element (whose text is one blank).
struct YRichTextRun
{
    YRichTextRun() = default;
    YRichTextRun(const YRichTextRun& other);
    YRichTextRun& operator=(const YRichTextRun&) = delete;
    YRichTextRun(YRichTextRun&&) = default;
    YRichTextRun& operator=(YRichTextRun&&) = default;

    std::unique_ptr<YRichTextElement> element;
    YString text;
    int32_t font = -1;        // style font; -1: the context's default
    int32_t colorIndex = -1;  // 0 text, 1 shape, 2 red, 3 green, 4 blue; -1: the context's default
    YColor color;             // explicit, used when its alpha is not 0
    uint8_t alpha = 255;
    bool invert = false;
};

// A text line of runs (at least one), laid out through the text layout.
class YRichTextLine : public YRichTextElement
{
public:
    enum : uint8_t { kAlignMask = 0x03, kSingleLine = 0x10 };

    YRichTextLine() = default;
    YRichTextLine(const YRichTextLine&) = default;
    YRichTextLine& operator=(const YRichTextLine&) = delete;

    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) override;
    int32_t GetMinWidth(const YRichTextPaintContext& context) override;
    int32_t GetMinHeight(const YRichTextPaintContext& context) override;
    void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) override;
    bool IsMultiline() const override { return !(flags & kSingleLine); }

    std::vector<YRichTextRun> runs;
    uint8_t flags = 0;

private:
    // The line height of the first run's font (the height of an empty line).
    int32_t EmptyLineHeight(const YRichTextPaintContext& context) const;
};

// Elements that are one box of a natural size placed by size specs and alignment.
class YRichTextBox : public YRichTextElement
{
public:
    int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) override;
    int32_t GetMinWidth(const YRichTextPaintContext& context) override;
    int32_t GetMinHeight(const YRichTextPaintContext& context) override;
    void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) override;

    virtual YPoint GetNaturalSize(const YRichTextPaintContext& context) const = 0;
    virtual void PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const = 0;

    YRichTextLength width;
    YRichTextLength heightLength;
    int32_t align = 0;   // 0 left, 1 centre, 2 right
    int32_t valign = 1;  // 0 top, 1 centre, 2 bottom
};

class YRichTextHLine : public YRichTextBox
{
public:
    YRichTextHLine() { width = {YRichTextLength::kPercent, 100, 0}; }
    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextHLine>(*this); }
    YPoint GetNaturalSize(const YRichTextPaintContext& context) const override;
    void PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const override;

    int32_t size = 1;
    int32_t colorIndex = 1;
    uint8_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class YRichTextRectangle : public YRichTextBox
{
public:
    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextRectangle>(*this); }
    YPoint GetNaturalSize(const YRichTextPaintContext&) const override { return {1, 1}; }
    void PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const override;

    YColor color = YColor(255, 0, 0);
    YColor borderColor = YColor(255, 255, 255, 0);
};

// A bar from the middle value to the shown value between min (left edge) and max (right edge).
class YRichTextIndicator : public YRichTextBox
{
public:
    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextIndicator>(*this); }
    YPoint GetNaturalSize(const YRichTextPaintContext&) const override { return {1, 1}; }
    // With max equal to min no position exists: the bar is left out, the border still drawn
    // (with the marker at the left edge).
    void PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const override;

    YColor color = YColor(255, 0, 0);
    YColor borderColor = YColor(0, 0, 0);
    double value = 0.0, min = 0.0, max = 1.0, middle = 0.0;
};

class YRichTextImage : public YRichTextBox
{
public:
    enum Source : int32_t { kImageMap = 0, kStdIcon = 1, kStdBitmap = 2 };

    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextImage>(*this); }
    YPoint GetNaturalSize(const YRichTextPaintContext& context) const override;
    void PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const override;

    int32_t source = kImageMap;
    int32_t number = 0;
};

// A table cell: a group with padding, border, alignment and a width rule.
class YRichTextCell : public YRichTextGroup
{
public:
    YRichTextCell() = default;
    YRichTextCell(const YRichTextCell&) = default;

    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextCell>(*this); }
    int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) override;
    int32_t GetMinWidth(const YRichTextPaintContext& context) override;
    int32_t GetMinHeight(const YRichTextPaintContext& context) override;
    void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) override;

    // The scaled padding plus border (one side).
    int32_t Inset(const YRichTextPaintContext& context) const;
    bool IsPercent() const { return !autosize && widthLength.kind == YRichTextLength::kPercent; }

    int32_t cellWidth = 0;
    YRichTextLength widthLength{YRichTextLength::kPercent, 0, 0};
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = 0;
    bool autosize = false;
};

// A table row: cells side by side, each row sizing its own columns.
class YRichTextRow : public YRichTextGroup
{
public:
    YRichTextRow() = default;
    YRichTextRow(const YRichTextRow&) = default;

    std::unique_ptr<YRichTextElement> Clone() const override { return std::make_unique<YRichTextRow>(*this); }
    int32_t Layout(const YRichTextPaintContext& context, int32_t width, int32_t height) override;
    int32_t Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth) override;
    int32_t GetMinWidth(const YRichTextPaintContext& context) override;
    int32_t GetMinHeight(const YRichTextPaintContext& context) override;
    void Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted) override;

    // Widths of autosize and fixed cells (their total is returned); open cells get their share of
    // the percentages left, which they keep.
    int32_t ComputeCellWidths(const YRichTextPaintContext& context);
    // Percentage cells' widths from the width available to them.
    void SetPercentWidths(int64_t available);
    YRichTextCell& Cell(size_t i) { return static_cast<YRichTextCell&>(*children[i]); }

    YRichTextLength heightLength;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;

private:
    int32_t Inset(const YRichTextPaintContext& context) const;
    // The fixed height of the height length, or -1 when it is absent or a percentage.
    int32_t FixedHeight(const YRichTextPaintContext& context) const;
};

// An image's size on screen: scaled by the drawer's zoom and divided by its pixel density.
YPoint YScaledImageSize(YDrawer& drawer, const YBitmapBase* image);

// Colour rules of rich-text painting.
namespace YRichTextColors
{
// Dark colours become their brightest tint, light ones black (alpha kept).
YColor ContrastNormalize(YColor c);
// The shade a bevel fill runs to.
YColor BevelCompanion(YColor c);
// Two vertical gradients: c to its companion down to the middle, and back.
void BevelFill(YDrawer& drawer, YRect rect, YColor c);
// ((a + 1) x b) >> 8.
inline uint8_t Combine(uint8_t a, uint8_t b) { return uint8_t(((int32_t(a) + 1) * b) >> 8); }
}  // namespace YRichTextColors
