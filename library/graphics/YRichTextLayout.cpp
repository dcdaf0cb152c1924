// Layout and painting of rich-text groups, text lines and box elements; the background fills
// every element shares. Tables are in YRichTextTable.cpp.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YFontFace.h"
#include "graphics/YRichText.h"
#include "graphics/YTextLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
uint8_t Brightest(YColor c) { return std::max({c.m_Red, c.m_Green, c.m_Blue}); }

YColor InvertRGB(YColor c, bool invert)
{
    if (!invert) return c;
    return YColor(uint8_t(c.m_Red ^ 0xFF), uint8_t(c.m_Green ^ 0xFF), uint8_t(c.m_Blue ^ 0xFF), c.m_Alpha);
}

YColor WithAlpha(YColor c, uint8_t alpha)
{
    c.m_Alpha = alpha;
    return c;
}

int32_t FontLineHeight(const YRichTextPaintContext& context, int32_t font)
{
    const YFont* f = context.drawer->GetFont(font < 0 ? context.defaultFont : font);
    const YFontFace* face = f ? f->GetFace() : nullptr;
    return face ? face->lineHeight : 0;
}

// The runs of one line as one sequence of items for the text layout; the style of the run under
// the read position (its font, colour and invert flag) is kept for the painter.
class YRichTextGlyphSource final : public YGlyphSource
{
public:
    YRichTextGlyphSource(const YRichTextLine& line, const YRichTextPaintContext& context)
        : m_Runs(line.runs), m_Context(context)
    {
        Seek(0);
    }

    bool IsEnd() override
    {
        while (m_Run < m_Runs.size() && m_Position >= m_Runs[m_Run].text.GetLength())
        {
            ++m_Run;
            m_Position = 0;
            if (m_Run < m_Runs.size() && !m_Runs[m_Run].text.IsEmpty()) ApplyStyle();
        }
        return m_Run >= m_Runs.size();
    }
    bool IsCharacter() override { return !m_Runs[m_Run].element; }
    const YFont* NextCharacter(char16_t& unit) override
    {
        unit = m_Runs[m_Run].text[m_Position++];
        return m_Font;
    }
    YPoint NextObject() override
    {
        ++m_Position;
        const auto* box = dynamic_cast<const YRichTextBox*>(m_Runs[m_Run].element.get());
        return box ? box->GetNaturalSize(m_Context) : YPoint{0, 0};
    }
    void Seek(int32_t index) override
    {
        m_Run = 0;
        while (m_Run < m_Runs.size() && index >= m_Runs[m_Run].text.GetLength())
        {
            index -= m_Runs[m_Run].text.GetLength();
            ++m_Run;
        }
        m_Position = index;
        if (m_Run < m_Runs.size()) ApplyStyle();
    }

    const YRichTextRun& CurrentRun() const { return m_Runs[std::min(m_Run, m_Runs.size() - 1)]; }
    YColor GetColor() const { return m_Color; }

private:
    void ApplyStyle()
    {
        const YRichTextRun& run = m_Runs[m_Run];
        YDrawer& drawer = *m_Context.drawer;
        YColor base = run.colorIndex == -1 ? m_Context.defaultColor : drawer.GetColor(run.colorIndex);
        base.m_Alpha = YRichTextColors::Combine(base.m_Alpha, run.alpha);
        m_Color = base;
        if (run.color.m_Alpha != 0)
        {
            // Explicit colours keep their hue and take the brightness the run would otherwise have.
            const YColor e =
                drawer.AdjustColor(WithAlpha(run.color, YRichTextColors::Combine(run.color.m_Alpha, run.alpha)));
            const int32_t l = Brightest(base), v = Brightest(e);
            auto scale = [&](uint8_t c) { return uint8_t(v == 0 ? l : c * l / v); };
            m_Color = YColor(scale(e.m_Red), scale(e.m_Green), scale(e.m_Blue), e.m_Alpha);
        }
        m_Font = drawer.GetFont(run.font < 0 ? m_Context.defaultFont : run.font);
    }

    const std::vector<YRichTextRun>& m_Runs;
    const YRichTextPaintContext& m_Context;
    size_t m_Run = 0;
    int32_t m_Position = 0;
    const YFont* m_Font = nullptr;
    YColor m_Color;
};
}  // namespace

// ---- colours and fills ---------------------------------------------------------------------

YColor YRichTextColors::ContrastNormalize(YColor c)
{
    const int32_t q = Brightest(c);
    if (q >= 128) return YColor(0, 0, 0, c.m_Alpha);
    if (q == 0) return YColor(255, 255, 255, c.m_Alpha);
    auto up = [q](uint8_t x) { return uint8_t(x * 255 / q); };
    return YColor(up(c.m_Red), up(c.m_Green), up(c.m_Blue), c.m_Alpha);
}

YColor YRichTextColors::BevelCompanion(YColor c)
{
    const int32_t q = Brightest(c);
    if (q == 0) return YColor(16, 16, 16, c.m_Alpha);
    const int32_t f = q >= 128 ? q - 16 : q + 16;
    auto shade = [q, f](uint8_t x) { return uint8_t(uint16_t(x * f) / q); };
    return YColor(shade(c.m_Red), shade(c.m_Green), shade(c.m_Blue), c.m_Alpha);
}

void YRichTextColors::BevelFill(YDrawer& drawer, YRect rect, YColor c)
{
    const YColor s = BevelCompanion(c);
    const int32_t mid = (rect.top + rect.bottom) / 2;
    drawer.FillRectangleGradient(YRect{rect.left, rect.top, rect.right, mid}, c, s, 2, kBlendAlphaBlend);
    drawer.FillRectangleGradient(YRect{rect.left, mid + 1, rect.right, rect.bottom}, s, c, 2, kBlendAlphaBlend);
}

YPoint YScaledImageSize(YDrawer& drawer, const YBitmapBase* image)
{
    if (!image) return {0, 0};
    if (!(image->GetAttributes() & YBitmapBase::kConstructed)) return {image->GetWidth(), image->GetHeight()};
    const int32_t d = std::max<int32_t>(image->GetPixelDensity(), 1);
    return {drawer.ScaleX(image->GetWidth()) / d, drawer.ScaleY(image->GetHeight()) / d};
}

bool YRichTextElement::PaintFill(const YRichTextPaintContext& context, YRect& rect, bool highlighted,
                                 int32_t borderLines, uint8_t borderAlpha) const
{
    using namespace YRichTextColors;
    YDrawer& drawer = *context.drawer;
    const YColor t = InvertRGB(drawer.GetColor(0), highlighted);
    if (invert)
    {
        BevelFill(drawer, rect, WithAlpha(t, Combine(t.m_Alpha, 255)));
        return !highlighted;
    }
    for (int32_t i = 0; i < borderLines; ++i)
    {
        drawer.Rectangle(rect, WithAlpha(t, Combine(t.m_Alpha, borderAlpha)), kBlendAlphaBlend);
        rect = YRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    if (fillAlpha != 0)
    {
        BevelFill(drawer, rect, WithAlpha(t, uint8_t((fillAlpha * (t.m_Alpha + 1)) >> 8)));
        return highlighted;
    }
    if (fill.m_Alpha == 0) return highlighted;
    BevelFill(drawer, rect, highlighted ? ContrastNormalize(fill) : fill);
    return false;
}

// ---- groups ----------------------------------------------------------------------------------

YRichTextGroup::YRichTextGroup(const YRichTextGroup& other) : YRichTextElement(other)
{
    children.reserve(other.children.size());
    for (const auto& child : other.children) children.push_back(child->Clone());
}

std::unique_ptr<YRichTextElement> YRichTextGroup::Clone() const { return std::make_unique<YRichTextGroup>(*this); }

int32_t YRichTextGroup::Layout(const YRichTextPaintContext& context, int32_t width, int32_t available)
{
    int64_t sum = 0;
    for (auto& child : children) sum += child->Layout(context, width, int32_t(std::max<int64_t>(available - sum, INT32_MIN)));
    height = int32_t(std::min<int64_t>(available, sum));
    return height;
}

int32_t YRichTextGroup::Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth)
{
    int64_t sum = 0;
    usedWidth = 0;
    for (auto& child : children)
    {
        int32_t w = 0;
        sum += child->Measure(context, limit, w);
        usedWidth = std::max(usedWidth, w);
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

int32_t YRichTextGroup::GetMinWidth(const YRichTextPaintContext& context)
{
    int32_t w = 0;
    for (auto& child : children) w = std::max(w, child->GetMinWidth(context));
    return w;
}

int32_t YRichTextGroup::GetMinHeight(const YRichTextPaintContext& context)
{
    int64_t sum = 0;
    for (auto& child : children) sum += child->GetMinHeight(context);
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

void YRichTextGroup::Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    YRect area = rect;
    const bool state = PaintFill(context, area, highlighted, 0, 255);
    PaintChildren(context, rect, state);
}

void YRichTextGroup::PaintChildren(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    int32_t y = rect.top;
    for (auto& child : children)
    {
        child->Paint(context, YRect{rect.left, y, rect.right, y + child->height - 1}, highlighted);
        y += child->height;
    }
}

bool YRichTextGroup::IsMultiline() const
{
    return std::any_of(children.begin(), children.end(), [](const auto& c) { return c->IsMultiline(); });
}

// ---- text lines ----------------------------------------------------------------------------

YRichTextRun::YRichTextRun(const YRichTextRun& other)
    : element(other.element ? other.element->Clone() : nullptr), text(other.text), font(other.font),
      colorIndex(other.colorIndex), color(other.color), alpha(other.alpha), invert(other.invert)
{
}

std::unique_ptr<YRichTextElement> YRichTextLine::Clone() const { return std::make_unique<YRichTextLine>(*this); }

int32_t YRichTextLine::EmptyLineHeight(const YRichTextPaintContext& context) const
{
    return runs.empty() ? 0 : FontLineHeight(context, runs.front().font);
}

int32_t YRichTextLine::Layout(const YRichTextPaintContext& context, int32_t width, int32_t available)
{
    YRichTextGlyphSource source(*this, context);
    YTextLayout layout;
    layout.Begin(YRect{0, 0, width - 1, available - 1}, &source, flags);
    height = layout.totalHeight > 0 ? layout.totalHeight : EmptyLineHeight(context);
    return height;
}

int32_t YRichTextLine::Measure(const YRichTextPaintContext& context, int32_t limit, int32_t& usedWidth)
{
    YRichTextGlyphSource source(*this, context);
    usedWidth = 0;
    const int32_t h = YTextLayout::GetHeightForWidth(&source, limit, usedWidth, flags);
    return h > 0 ? h : EmptyLineHeight(context);
}

int32_t YRichTextLine::GetMinWidth(const YRichTextPaintContext& context)
{
    YRichTextGlyphSource source(*this, context);
    return YTextLayout::GetMinimumWidth(&source, flags);
}

int32_t YRichTextLine::GetMinHeight(const YRichTextPaintContext& context)
{
    int32_t h = 0;
    for (const YRichTextRun& run : runs) h = std::max(h, FontLineHeight(context, run.font));
    return h > 0 ? h : EmptyLineHeight(context);
}

void YRichTextLine::Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    using namespace YRichTextColors;
    YDrawer& drawer = *context.drawer;
    YRichTextGlyphSource source(*this, context);
    YTextLayout layout;
    layout.Begin(rect, &source, flags);
    const YColor t = InvertRGB(drawer.GetColor(0), highlighted);
    YRect area = rect;
    const bool state = PaintFill(context, area, highlighted, 0, 255);
    YGlyphPlacement p;
    while (layout.Next(p))
    {
        const YRichTextRun& run = source.CurrentRun();
        if (p.isObject)
        {
            if (run.element) run.element->Paint(context, p.cell, state != run.invert);
            continue;
        }
        YColor color = source.GetColor();
        if (run.invert)
        {
            drawer.FillRectangle(p.cell, t, kBlendAlphaBlend);
            if (!state) color = ContrastNormalize(color);
        }
        else if (state)
            color = ContrastNormalize(color);
        if (p.mask)
            drawer.AlphaMask(YRect{p.maskX, p.maskY, p.maskX + p.mask->GetWidth() - 1, p.maskY + p.mask->GetHeight() - 1},
                             p.mask, YPoint{0, 0}, color, kBlendAlphaBlend);
    }
}

// ---- box elements ----------------------------------------------------------------------------

int32_t YRichTextBox::Layout(const YRichTextPaintContext& context, int32_t, int32_t)
{
    int32_t h = GetNaturalSize(context).y;
    if (heightLength.kind == YRichTextLength::kMetric)
        h = std::max(h, context.drawer->GetStyleMetric(heightLength.metric));
    else if (heightLength.kind == YRichTextLength::kPixels)
        h = std::max(h, context.drawer->ScaleY(heightLength.value));
    height = h;
    return height;
}

int32_t YRichTextBox::Measure(const YRichTextPaintContext& context, int32_t, int32_t& usedWidth)
{
    const YPoint size = GetNaturalSize(context);
    usedWidth = size.x;
    return size.y;
}

int32_t YRichTextBox::GetMinWidth(const YRichTextPaintContext& context) { return GetNaturalSize(context).x; }

int32_t YRichTextBox::GetMinHeight(const YRichTextPaintContext& context) { return GetNaturalSize(context).y; }

namespace
{
// A side of a box: the length in an available extent, or 0 when the length is absent.
int32_t LengthExtent(const YRichTextLength& length, int32_t available, YDrawer& drawer, bool vertical)
{
    if (!length.Applies()) return 0;
    switch (length.kind)
    {
    case YRichTextLength::kMetric: return std::min(available, drawer.GetStyleMetric(length.metric));
    case YRichTextLength::kPercent: return int32_t(int64_t(length.value) * available / 100);
    default: return std::min(available, vertical ? drawer.ScaleY(length.value) : drawer.ScaleX(length.value));
    }
}

// Where a box of size extent starts in [first, last] by alignment 0 (start), 1 (centre), 2 (end).
int32_t Place(int32_t first, int32_t last, int32_t extent, int32_t alignment)
{
    if (extent >= last - first + 1) return first;
    if (alignment == 2) return last - extent + 1;
    if (alignment == 1) return (first + last - extent + 1) / 2;
    return first;
}
}  // namespace

void YRichTextBox::Paint(const YRichTextPaintContext& context, YRect rect, bool highlighted)
{
    YPoint size = GetNaturalSize(context);
    YDrawer& drawer = *context.drawer;
    size.x = std::max(size.x, LengthExtent(width, rect.Width(), drawer, false));
    size.y = std::max(size.y, LengthExtent(heightLength, rect.Height(), drawer, true));
    const int32_t x = Place(rect.left, rect.right, size.x, align);
    const int32_t y = Place(rect.top, rect.bottom, size.y, valign);
    const YRect content{std::max(rect.left, x), std::max(rect.top, y), std::min(x + size.x - 1, rect.right),
                        std::min(y + size.y - 1, rect.bottom)};
    PaintContent(context, content, highlighted);
}

YPoint YRichTextHLine::GetNaturalSize(const YRichTextPaintContext&) const { return {2 * hspace + 1, 2 * vspace + size}; }

void YRichTextHLine::PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const
{
    YDrawer& drawer = *context.drawer;
    YColor c = colorIndex == -1 ? context.defaultColor : drawer.GetColor(colorIndex);
    const uint8_t a = YRichTextColors::Combine(c.m_Alpha, alpha);
    if (a == 0) return;
    c = WithAlpha(InvertRGB(c, highlighted), a);
    const int32_t y0 = (rect.top + rect.bottom - size + 1) / 2;
    drawer.FillRectangle(YRect{rect.left + hspace, y0, rect.right - hspace, y0 + size - 1}, c, kBlendAlphaBlend);
}

void YRichTextRectangle::PaintContent(const YRichTextPaintContext& context, YRect rect, bool) const
{
    YDrawer& drawer = *context.drawer;
    if (borderColor.m_Alpha != 0)
    {
        drawer.Rectangle(rect, drawer.AdjustColor(borderColor), kBlendAlphaBlend);
        rect = YRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    if (color.m_Alpha != 0) drawer.FillRectangle(rect, drawer.AdjustColor(color), kBlendAlphaBlend);
}

void YRichTextIndicator::PaintContent(const YRichTextPaintContext& context, YRect rect, bool) const
{
    YDrawer& drawer = *context.drawer;
    const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const double span = max - min;
    // Offsets of values; none when the range is empty or not a number.
    const bool positioned = span != 0.0 && std::isfinite(span) && std::isfinite(min);
    auto offset = [&](double v) {
        if (!positioned) return 0;
        const double p = (v - min) * double(r - l) / span;
        return std::isfinite(p) ? int32_t(std::clamp(p, -1e9, 1e9)) : 0;
    };
    const int32_t pm = offset(middle);
    if (positioned && color.m_Alpha != 0)
    {
        const int32_t pv = offset(std::clamp(value, std::min(min, max), std::max(min, max)));
        int32_t top = t + 1, bottom = b - 1;
        if (b - t + 1 < 3) top = std::min(t + 1, b - 1), bottom = std::max(t + 1, b - 1);
        YRichTextColors::BevelFill(drawer, YRect{l + std::min(pm, pv), top, l + std::max(pm, pv), bottom}, color);
    }
    if (borderColor.m_Alpha != 0)
    {
        const YColor k = drawer.AdjustColor(borderColor);
        drawer.Rectangle(YRect{l + 1, t + 1, r - 1, b - 1}, k, kBlendAlphaBlend);
        drawer.FillRectangle(YRect{l + pm - 1, t + 2, l + pm + 1, b - 2}, k, kBlendAlphaBlend);
    }
}

namespace
{
// The map image of an image element: its stretched image, else its second (tinted) one.
const YBitmap* MapImage(const YRichTextImage& element, const YRichTextPaintContext& context, bool& second)
{
    second = false;
    const YRichText::ImageSlot* slot = context.document ? context.document->FindImage(element.number) : nullptr;
    if (!slot) return nullptr;
    if (slot->image) return slot->image;
    second = slot->second != nullptr;
    return slot->second;
}
}  // namespace

YPoint YRichTextImage::GetNaturalSize(const YRichTextPaintContext& context) const
{
    YDrawer& drawer = *context.drawer;
    bool second = false;
    switch (source)
    {
    case kStdBitmap: return YScaledImageSize(drawer, drawer.GetStyleBitmap(number));
    case kStdIcon: return YScaledImageSize(drawer, drawer.GetStyleMask(number));
    default: return YScaledImageSize(drawer, MapImage(*this, context, second));
    }
}

void YRichTextImage::PaintContent(const YRichTextPaintContext& context, YRect rect, bool highlighted) const
{
    if (rect.IsEmpty()) return;
    YDrawer& drawer = *context.drawer;
    YColor tint = context.defaultColor;
    if (highlighted) tint = YRichTextColors::ContrastNormalize(tint);
    auto whole = [](const YBitmapBase& image) { return YRect{0, 0, image.GetWidth() - 1, image.GetHeight() - 1}; };
    bool second = false;
    const YBitmap* bitmap = nullptr;
    if (source == kStdIcon)
    {
        if (YAlphaMask* mask = drawer.GetStyleMask(number))
            drawer.PaintImageFitted(rect, mask, whole(*mask), 0, tint, kBlendAlphaBlend, YPoint{-1, -1});
        return;
    }
    bitmap = source == kStdBitmap ? drawer.GetStyleBitmap(number) : MapImage(*this, context, second);
    if (!bitmap) return;
    if (second)
        drawer.PaintImageFittedRect(rect, bitmap, whole(*bitmap), 0, tint.m_Alpha, kBlendAlphaBlend, YPoint{-1, -1});
    else
        drawer.StretchBlt(rect, bitmap, whole(*bitmap), drawer.GetColor(1).m_Alpha, kBlendAlphaBlend);
}
