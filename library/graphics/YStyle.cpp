#include "graphics/YStyle.h"

#include "core/YException.h"
#include "runtime/YDataFolders.h"

#include <cmath>

namespace
{
int32_t ScaleByZoom(int32_t length, double zoom)
{
    if (std::fabs(zoom - 1.0) < 0.01) return length;
    return int32_t(std::lround(double(length) * zoom));
}
}  // namespace

YStyle::~YStyle() = default;

YColor YStyle::AdjustColor(YColor color, const YControl*, uint8_t) { return color; }
int32_t YStyle::ScaleX(int32_t length) const { return ScaleByZoom(length, GetZoom()); }
int32_t YStyle::ScaleY(int32_t length) const { return ScaleByZoom(length, GetZoom()); }
uint8_t YStyle::GetControlTypeValue(const YControl*) { return 255; }
YColor YStyle::GetControlColorA(const YControl*) { return YColor(); }
YColor YStyle::GetControlColorB(const YControl*) { return YColor(); }
YColor YStyle::GetControlColorC(const YControl*) { return YColor(); }
YColor YStyle::GetInactiveOverlayColor() { return YColor(); }

YPoint YStyle::GetLayoutBorder(const YControl*) { return {}; }
YPoint YStyle::GetMinimumSize(const YControl*) { return {}; }
YPoint YStyle::GetCollapsedSize(const YControl*) { return {}; }
YPoint YStyle::GetWholeSize(const YControl* control, YPoint clientSize)
{
    return {ClientToWindowSize(control, false, clientSize.x), ClientToWindowSize(control, true, clientSize.y)};
}
void YStyle::GetControlRects(const YControl* control, YPoint size, YRect& frame, YRect& client)
{
    frame = {0, 0, size.x - 1, size.y - 1};
    const int32_t frameX = (size.x - WindowToClientSize(control, false, size.x)) / 2;
    const int32_t frameY = (size.y - WindowToClientSize(control, true, size.y)) / 2;
    client = {frameX, frameY, size.x - 1 - frameX, size.y - 1 - frameY};
}
void YStyle::BeforeSizing(YControl*) {}
int32_t YStyle::HandleInput(YControl*, YInputEvent&) { return 0; }
YCursorImage* YStyle::GetCursorImage(int32_t, const YControl*, uint8_t) { return nullptr; }
bool YStyle::IsDragArea(const YControl*, YPoint) { return true; }

YString YStyle::GetStylesFolder()
{
    if (m_StylesFolder.GetLength() > 0) return m_StylesFolder;
    return YDataFolders::GetDataPath_Global(YString("YStyles"));
}

std::unique_ptr<YStyle> YStyle::Clone() { YException::ThrowNotImplemented("Clone style"); }

YAlphaMask* YStyleContext::GetMask(int32_t index) const { return style ? style->GetMask(control, drawState, index) : nullptr; }
YBitmap* YStyleContext::GetBitmap(int32_t index) const
{
    return style ? style->GetBitmap(control, drawState, index) : nullptr;
}
YFont* YStyleContext::GetFont(int32_t index) const { return style ? style->GetFont(control, drawState, index) : nullptr; }
YColor YStyleContext::GetColor(int32_t index) const
{
    return style ? style->GetColor(control, drawState, index) : YColor();
}
YColor YStyleContext::AdjustColor(YColor color) const
{
    return style ? style->AdjustColor(color, control, drawState) : color;
}
int32_t YStyleContext::GetMetric(int32_t index) const { return style ? style->GetMetric(index) : 0; }
int32_t YStyleContext::ScaleX(int32_t length) const { return style ? style->ScaleX(length) : length; }
int32_t YStyleContext::ScaleY(int32_t length) const { return style ? style->ScaleY(length) : length; }
