#include "graphics/YDrawer.h"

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
