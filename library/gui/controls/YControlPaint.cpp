// Painting and input of the control tree: paint dispatch through offset drawers, and the
// dispatch of window input events to the control they concern.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YWin32WindowSystem.h"

#include "graphics/YDrawer.h"
#include "graphics/YOffsetDrawer.h"

#include <algorithm>

namespace
{
YRect IntersectPaintRects(const YRect& a, const YRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmptyPaintRect(const YRect& r) { return r.right < r.left || r.bottom < r.top; }

// The control's rectangle in window coordinates.
YRect WindowRectOf(const YControl& control)
{
    const YPoint shown = control.GetDisplayedSize();
    const YPoint at = control.IsWindow() ? YPoint{0, 0} : control.absolutePosition;
    return {at.x, at.y, at.x + shown.x - 1, at.y + shown.y - 1};
}

void PaintSubtree(YControl& control, YDrawer& drawer, const YRect& parentClip)
{
    if (!control.IsVisible()) return;
    const YRect clip = IntersectPaintRects(parentClip, WindowRectOf(control));
    if (IsEmptyPaintRect(clip)) return;
    const YPoint origin = control.IsWindow() ? YPoint{0, 0} : control.absolutePosition;
    {
        drawer.SetClipRect(clip);
        YOffsetDrawer own(&drawer, origin);
        control.Paint(own);
    }
    for (const auto& child : control.GetSubControls())
        if (child->GetWindow() == control.GetWindow()) PaintSubtree(*child, drawer, clip);
}

YControl* FindDeepest(YControl& control, YPoint position, const YRect& parentClip)
{
    const YRect r = IntersectPaintRects(parentClip, WindowRectOf(control));
    if (!control.IsVisible() || position.x < r.left || position.x > r.right || position.y < r.top ||
        position.y > r.bottom)
        return nullptr;
    // Later children lie on top of earlier ones.
    const auto& children = control.GetSubControls();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->GetWindow() == control.GetWindow())
            if (YControl* hit = FindDeepest(**it, position, r)) return hit;
    return &control;
}
}  // namespace

void YControl::Paint(YDrawer&) {}

void YControl::PerformPaintDispatch(YDrawer& drawer)
{
    const YRect whole{0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1};
    PaintSubtree(*this, drawer, whole);
    drawer.SetClipRect(whole);
}

void YControl::InvalidateAll()
{
    Invalidate();
    for (const auto& child : m_SubControls)
        if (child->GetWindow() == m_Window) child->InvalidateAll();
}

YControl* YControl::FindControlAt(YPoint position)
{
    const YPoint shown = GetDisplayedSize();
    return FindDeepest(*this, position, {0, 0, shown.x - 1, shown.y - 1});
}

int32_t YControl::DispatchEvent(YInputEvent& event)
{
    YControl* target = nullptr;
    if (YInputEvent::IsPointerType(event.type))
        target = FindControlAt(event.position);
    else
        target = GetFocusControl() ? GetFocusControl() : this;
    for (YControl* c = target; c; c = c->IsWindow() ? nullptr : c->GetParent())
    {
        if (!c->IsEnabled()) continue;
        const int32_t answer = c->OnInputEvent(event);
        if (answer != 0 || event.type == YInputEvent::kStopped) return answer;
    }
    return 0;
}

int32_t YControl::OnInputEvent(YInputEvent&) { return 0; }

void YControl::ActivateWindow()
{
    YControl* window = m_Window ? m_Window : this;
    if (window->m_Context && window->m_Context->windowSystem) window->m_Context->windowSystem->ActivateWindow(window);
}
bool YControl::IsInputAllowed() { return true; }
bool YControl::OnDropFiles(const std::vector<YString>&) { return false; }
void YControl::RequestClose() { Close(); }
void YControl::Rescale(double, double) {}
