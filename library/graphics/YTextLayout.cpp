// The text layout, the measuring helpers, and measuring and rendering with one font.
#include "graphics/YTextLayout.h"

#include "graphics/YAlphaMask.h"
#include "graphics/YFont.h"
#include "graphics/YFontFace.h"

#include <algorithm>

namespace
{
constexpr char16_t kLineFeed = 10;
constexpr char16_t kTab = 9;
constexpr char16_t kBlank = 32;
constexpr char16_t kFirstLower = 97, kLastLower = 122, kCaseShift = 32;
// Rectangles that never limit a layout.
constexpr int32_t kUnlimited = 2147483645;
constexpr int32_t kUnlimitedHeight = 2147483646;

bool IsBlank(char16_t unit) { return unit == kBlank || unit == kTab; }
bool IsControl(char16_t unit) { return unit < kBlank && unit != kTab; }

YFontFace* FaceOf(const YFont* font) { return font ? font->GetFace() : nullptr; }

const YGlyph* GlyphOf(const YFont& font, char16_t unit)
{
    if (font.capitals && unit >= kFirstLower && unit <= kLastLower) unit = char16_t(unit - kCaseShift);
    return font.GetFace()->GetGlyph(unit);
}

int32_t WidthOf(const YFont& font, const YGlyph& glyph) { return (glyph.advance + font.spacing) / 64; }

// A layout of the source in a rectangle from (0, 0) of the given size.
YTextLayout LayOut(YGlyphSource* source, int32_t width, int32_t height, uint8_t flags)
{
    YTextLayout layout;
    layout.Begin(YRect{0, 0, width - 1, height - 1}, source, flags);
    return layout;
}
}  // namespace

// What a line break goes back to: the width and metrics before its blank.
struct YTextLayout::LineMetrics
{
    int32_t width, ascent, height, advance, charHeight;
};

void YTextLayout::ResetLine()
{
    lineAscent = lineWidth = lineHeight = lineAdvance = lineCharHeight = 0;
    remaining = consumed = 0;
    spaces = extraPerItem = remainder = 0;
    lineEnded = endOfText = false;
}

void YTextLayout::RaiseMetrics(const YFont& font, int32_t faceLineHeight, int32_t faceAscent)
{
    lineHeight = std::max(lineHeight, faceLineHeight);
    lineCharHeight = std::max(lineCharHeight, faceLineHeight);
    lineAdvance = std::max(lineAdvance, faceLineHeight + font.verticalSpace);
    lineAscent = std::max(lineAscent, faceAscent);
}

void YTextLayout::BreakLine(int32_t limit)
{
    ResetLine();
    if (source->IsEnd())
    {
        lineEnded = endOfText = true;
        return;
    }
    int32_t w = 0, n = 0, breakAt = 0;
    LineMetrics saved{0, 0, 0, 0, 0};
    auto takeAll = [&](int32_t items) {
        consumed = remaining = items;
        lineWidth = w;
    };
    for (;;)
    {
        bool fits = true;
        if (source->IsCharacter())
        {
            char16_t unit = 0;
            const YFont* font = source->NextCharacter(unit);
            if (YFontFace* face = FaceOf(font))
            {
                RaiseMetrics(*font, face->lineHeight, face->ascent);
                bool measure = true;
                if (unit <= kBlank)
                {
                    saved = LineMetrics{w, lineAscent, lineHeight, lineAdvance, lineCharHeight};
                    if (unit == kLineFeed)
                    {
                        lineEnded = true;
                        consumed = n + 1;
                        remaining = n;
                        lineWidth = w;
                        break;
                    }
                    breakAt = n + 1;
                    if (IsControl(unit))
                        measure = false;
                    else
                        ++spaces;
                }
                if (measure)
                {
                    const int32_t cw = WidthOf(*font, *GlyphOf(*font, unit));
                    if (w + cw > limit)
                        fits = false;
                    else
                        w += cw;
                }
            }
        }
        else
        {
            const YPoint size = source->NextObject();
            int32_t ow = size.x;
            if (w + ow > limit && w > 0)
                fits = false;
            else
            {
                // An object wider than the line stands alone on it.
                if (w == 0 && ow > limit) ow = limit;
                lineHeight = std::max(lineHeight, size.y);
                w += ow;
            }
        }
        if (!fits)
        {
            if (breakAt == 0)
                takeAll(n);
            else
            {
                consumed = breakAt;
                remaining = breakAt - 1;
                --spaces;
                lineWidth = saved.width;
                lineAscent = saved.ascent;
                lineHeight = saved.height;
                lineAdvance = saved.advance;
                lineCharHeight = saved.charHeight;
            }
            break;
        }
        ++n;
        if (source->IsEnd())
        {
            lineEnded = endOfText = true;
            takeAll(n);
            break;
        }
    }
    if (lineCharHeight == 0) lineAscent = lineHeight - 1;
}

void YTextLayout::MeasureSingleLine()
{
    ResetLine();
    int32_t w = 0, n = 0;
    char16_t last = 0;
    bool atLineFeed = false;
    while (!source->IsEnd())
    {
        if (source->IsCharacter())
        {
            char16_t unit = 0;
            const YFont* font = source->NextCharacter(unit);
            if (unit == kLineFeed)
            {
                atLineFeed = true;
                break;
            }
            last = unit;
            if (YFontFace* face = FaceOf(font))
            {
                RaiseMetrics(*font, face->lineHeight, face->ascent);
                if (!IsControl(unit))
                {
                    if (IsBlank(unit)) ++spaces;
                    w += WidthOf(*font, *GlyphOf(*font, unit));
                }
            }
        }
        else
        {
            const YPoint size = source->NextObject();
            last = 0;
            lineHeight = std::max(lineHeight, size.y);
            lineAdvance = std::max(lineAdvance, size.y);
            w += size.x;
        }
        ++n;
    }
    lineWidth = w;
    lineEnded = true;
    endOfText = !atLineFeed;
    // A last blank or control character at the end of the text is measured but not drawn.
    if (endOfText && n > 0 && last >= 1 && last <= kBlank) --n;
    consumed = remaining = n;
    if (lineCharHeight == 0) lineAscent = lineHeight - 1;
}

void YTextLayout::Begin(YRect area, YGlyphSource* glyphs, uint8_t layoutFlags)
{
    rect = area;
    source = glyphs;
    flags = layoutFlags;
    rectWidth = rect.right - rect.left + 1;
    rectHeight = rect.bottom - rect.top + 1;
    currentGlyph = nullptr;
    if (flags & kTextSingleLine)
    {
        lineCount = 1;
        source->Seek(0);
        MeasureSingleLine();
        totalHeight = lineHeight;
        maxLineWidth = lineWidth;
    }
    else
    {
        lineCount = totalHeight = maxLineWidth = 0;
        int32_t position = 0, lastHeight = 0, lastAdvance = 0;
        source->Seek(0);
        for (;;)
        {
            BreakLine(rectWidth);
            if (consumed == 0) break;
            ++lineCount;
            totalHeight += lineAdvance;
            maxLineWidth = std::max(maxLineWidth, lineWidth);
            lastHeight = lineHeight;
            lastAdvance = lineAdvance;
            position += consumed;
            source->Seek(position);
        }
        // The last line counts with its height, not its advance.
        totalHeight += lastHeight - lastAdvance;
    }
    int32_t offset = 0;
    if (flags & kTextAlignVCenter)
        offset = std::max(0, (rectHeight - totalHeight) / 2);
    else if (flags & kTextAlignBottom)
        offset = std::max(0, rectHeight - totalHeight);
    nextLineTop = rect.top + offset;
    lineStart = 0;
    lineIndex = 0;
    if (lineCount > 0 && !StartLine()) lineCount = 0;
}

bool YTextLayout::StartLine()
{
    const int32_t first = lineStart;
    source->Seek(first);
    if (flags & kTextSingleLine)
        MeasureSingleLine();
    else
        BreakLine(rectWidth);
    if (consumed == 0) return false;
    lineStart += consumed;
    const int32_t free = rectWidth - lineWidth;
    penX = rect.left;
    switch (flags & kTextAlignHorizontal)
    {
    case kTextAlignCenter: penX = rect.left + ((free + 1) >> 1); break;
    case kTextAlignRight: penX = rect.left + free; break;
    case kTextAlignJustify:
    {
        const bool last = endOfText || lineIndex + 1 >= lineCount || (flags & kTextSingleLine);
        if (!last && !lineEnded && consumed >= 2)
        {
            extraPerItem = free / (consumed - 1);
            remainder = free - extraPerItem * (consumed - 1);
        }
        break;
    }
    default: break;
    }
    penY = nextLineTop;
    source->Seek(first);
    nextLineTop += lineAdvance;
    return true;
}

bool YTextLayout::HandOut(YGlyphPlacement& placement)
{
    for (;;)
    {
        if (source->IsEnd() || remaining < 1) return false;
        --remaining;
        int32_t a = 0, d = 0;
        placement = YGlyphPlacement{};
        if (source->IsCharacter())
        {
            char16_t unit = 0;
            const YFont* font = source->NextCharacter(unit);
            if (IsControl(unit))
            {
                currentGlyph = nullptr;
                continue;
            }
            if (FaceOf(font) != nullptr)
            {
                const YGlyph* glyph = GlyphOf(*font, unit);
                currentGlyph = glyph;
                placement.mask = glyph->mask.get();
                if (placement.mask)
                {
                    placement.maskX = penX + glyph->left;
                    placement.maskY = penY + lineAscent - glyph->top - font->verticalShift;
                }
                a = WidthOf(*font, *glyph);
                d = glyph->advanceY;
                if (IsBlank(unit) && spaces >= 1)
                {
                    const int32_t share = remainder / spaces;
                    a += share;
                    remainder -= share;
                    --spaces;
                }
            }
            else
                currentGlyph = nullptr;
        }
        else
        {
            a = source->NextObject().x;
            placement.isObject = true;
        }
        placement.cell = YRect{penX, penY, penX + a - 1, penY + lineHeight - 1};
        penX += a + extraPerItem;
        penY += d;
        return true;
    }
}

bool YTextLayout::Next(YGlyphPlacement& placement)
{
    while (lineIndex < lineCount)
    {
        if (HandOut(placement)) return true;
        if (nextLineTop > rect.bottom) return false;
        if (++lineIndex >= lineCount || !StartLine()) return false;
    }
    return false;
}

int32_t YTextLayout::GetWidestWord(YGlyphSource* source)
{
    source->Seek(0);
    int32_t widest = 0, run = 0;
    while (!source->IsEnd())
    {
        if (source->IsCharacter())
        {
            char16_t unit = 0;
            const YFont* font = source->NextCharacter(unit);
            if (unit <= kBlank)
            {
                run = 0;
                continue;
            }
            if (FaceOf(font)) run += WidthOf(*font, *GlyphOf(*font, unit));
        }
        else
            run += source->NextObject().x;
        widest = std::max(widest, run);
    }
    return widest;
}

int32_t YTextLayout::GetMinimumWidth(YGlyphSource* source, uint8_t flags)
{
    if (flags & kTextSingleLine) return LayOut(source, kUnlimited + 1, kUnlimited + 1, flags).maxLineWidth;
    return GetWidestWord(source);
}

int32_t YTextLayout::GetHeightForWidth(YGlyphSource* source, int32_t width, int32_t& widestLine, uint8_t flags)
{
    const YTextLayout layout = LayOut(source, width, kUnlimitedHeight + 1, flags);
    widestLine = layout.maxLineWidth;
    return layout.totalHeight;
}

int32_t YTextLayout::GetWidthForHeight(YGlyphSource* source, int32_t height, uint8_t flags)
{
    if (flags & kTextSingleLine) return LayOut(source, kUnlimited + 1, kUnlimited + 1, 0).maxLineWidth;
    int32_t low = GetWidestWord(source);
    int32_t high = LayOut(source, kUnlimited + 1, kUnlimitedHeight + 1, 0).maxLineWidth;
    while (high - low > 1)
    {
        const int32_t mid = low + (high - low) / 2;
        const YTextLayout layout = LayOut(source, mid, kUnlimitedHeight + 1, 0);
        if (layout.totalHeight > height)
            low = mid;
        else
            high = layout.maxLineWidth;
    }
    return high;
}

// ---- one font ----

int32_t YFont::GetCharWidth(char16_t unit) const
{
    if (m_Face == nullptr) return 0;
    return WidthOf(*this, *GlyphOf(*this, unit));
}

int32_t YFont::GetTextWidth(const YString& text) const
{
    int32_t width = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) width += GetCharWidth(text[i]);
    return width;
}

YTextSize YFont::MeasureText(const YString& text) const
{
    YTextGlyphSource source(text, this);
    const YTextLayout layout = LayOut(&source, kUnlimited + 1, kUnlimited + 1, 0);
    return YTextSize{layout.maxLineWidth, layout.totalHeight};
}

int32_t YFont::CountFittingChars(const YString& text, int32_t width, int32_t& usedWidth) const
{
    usedWidth = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text[i];
        if (unit == kLineFeed) return i;
        if (IsControl(unit)) continue;
        const int32_t cw = GetCharWidth(unit);
        if (usedWidth + cw > width) return i;
        usedWidth += cw;
    }
    return text.GetLength();
}

int32_t YFont::FitCharsAtBreak(const YString& text, int32_t width, int32_t& usedWidth) const
{
    int32_t w = 0, breakIndex = -1, breakWidth = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text[i];
        if (unit == kLineFeed)
        {
            usedWidth = w;
            return i + 1;
        }
        if (IsControl(unit)) continue;
        const int32_t cw = GetCharWidth(unit);
        if (w + cw > width)
        {
            if (breakIndex >= 0)
            {
                usedWidth = breakWidth;
                return breakIndex;
            }
            usedWidth = w;
            return i;
        }
        if (IsBlank(unit))
        {
            breakIndex = i + 1;
            breakWidth = w;
        }
        w += cw;
    }
    usedWidth = w;
    return text.GetLength();
}

void YFont::RenderTextImage(const YString& text, YAlphaMask& out, bool upward) const
{
    const YTextSize size = MeasureText(text);
    out.Free();
    if (size.width <= 0 || size.height <= 0) return;
    YAlphaMask flat;
    flat.SetSize(size.width, size.height);
    flat.Fill(0);
    flat.DrawText(YRect{0, 0, size.width - 1, size.height - 1}, text, *this,
                  kTextSingleLine | kTextAlignVCenter | kTextAlignCenter, 255);
    out.SetSize(size.height, size.width);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
        {
            const uint8_t v = flat.Row(y)[x];
            if (upward)
                out.Row(size.width - 1 - x)[y] = v;
            else
                out.Row(x)[size.height - 1 - y] = v;
        }
}

// ---- into a mask ----

void YAlphaMask::DrawText(YRect rect, const YString& text, const YFont& font, uint8_t flags, uint8_t alpha)
{
    if (font.GetFace() == nullptr) return;
    YTextGlyphSource source(text, &font);
    YTextLayout layout;
    layout.Begin(rect, &source, flags);
    DrawLayout(layout, alpha);
}

void YAlphaMask::DrawLayout(YTextLayout& layout, uint8_t alpha)
{
    YGlyphPlacement placement;
    while (layout.Next(placement))
    {
        if (placement.mask == nullptr) continue;
        YRect dest{placement.maskX, placement.maskY, placement.maskX + placement.mask->GetWidth() - 1,
                   placement.maskY + placement.mask->GetHeight() - 1};
        AddMask(dest, *placement.mask, 0, 0, alpha, false);
    }
}
