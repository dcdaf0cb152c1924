#include "graphics/YDrawer.h"

#include "graphics/YFont.h"
#include "graphics/YFontFace.h"

#include <algorithm>
#include <cmath>

namespace
{
// Nearest integer, halves to even (the processor's rounding), kept well inside int32 so that a
// wild coordinate cannot overflow the conversion.
int32_t RoundCoordinate(double v)
{
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(std::nearbyint(v), -1073741824.0, 1073741823.0));
}
}  // namespace

YDrawer::~YDrawer() = default;

int32_t YDrawer::GetWidth() { return m_FixedWidth; }
int32_t YDrawer::GetHeight() { return m_FixedHeight; }

YAlphaMask* YDrawer::GetStyleMask(int32_t index) { return m_Held ? m_Held->GetStyleMask(index) : nullptr; }
YBitmap* YDrawer::GetStyleBitmap(int32_t index) { return m_Held ? m_Held->GetStyleBitmap(index) : nullptr; }
YFont* YDrawer::GetFont(int32_t index) { return m_Held ? m_Held->GetFont(index) : nullptr; }
YColor YDrawer::GetColor(int32_t index) { return m_Held ? m_Held->GetColor(index) : YColor(); }
YColor YDrawer::AdjustColor(YColor color) { return m_Held ? m_Held->AdjustColor(color) : color; }
int32_t YDrawer::GetStyleMetric(int32_t index) { return m_Held ? m_Held->GetStyleMetric(index) : 0; }
int32_t YDrawer::ScaleX(int32_t length) { return m_Held ? m_Held->ScaleX(length) : length; }
int32_t YDrawer::ScaleY(int32_t length) { return m_Held ? m_Held->ScaleY(length) : length; }
uint8_t YDrawer::GetDrawState() { return m_Held ? m_Held->GetDrawState() : 0; }
void YDrawer::SetDrawState(uint8_t drawState)
{
    if (m_Held) m_Held->SetDrawState(drawState);
}

void YDrawer::StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    const YRect rounded{RoundCoordinate(dest.left), RoundCoordinate(dest.top), RoundCoordinate(dest.right),
                        RoundCoordinate(dest.bottom)};
    StretchBlt(rounded, source, part, alpha, mode);
}

void YDrawer::PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset)
{
    PolyLineF(points, pen, offset);
}

YPoint YDrawer::GetTextOffset() const
{
    YPoint offset = m_Origin;
    for (const YDrawer* held = m_Held; held != nullptr; held = held->m_Held)
        offset = YPoint{offset.x + held->m_Origin.x, offset.y + held->m_Origin.y};
    return offset;
}

bool YDrawer::OutputAlignedText(YFont* font, YRect& rect, const YString& text, uint8_t alignment, const YColor& color,
                                YBlendMode mode)
{
    if (color.m_Alpha == 0 || font == nullptr || font->GetFace() == nullptr) return false;
    bool drawn = false;
    YCatchConvention("YDrawer::AlignedTextOut", [&] {
        const YPoint offset = GetTextOffset();
        rect = YRect{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y};
        if (font->GetFace()->lineHeight > kShadowMinLineHeight)
        {
            const int32_t strength = (color.m_Alpha + 1) * m_TextShadowStrength;
            if (strength >= 256)
            {
                const YColor shadow(uint8_t(255 - color.m_Red), uint8_t(255 - color.m_Green),
                                    uint8_t(255 - color.m_Blue), uint8_t(strength >> 8));
                AlignedTextOut(font, YRect{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1}, text,
                               alignment, shadow, mode);
            }
        }
        AlignedTextOut(font, rect, text, alignment, color, mode);
        drawn = true;
    }, [](const YException&) {});
    return drawn;
}
