#include "gui/window/YWindowPaintSurface.h"

#include "graphics/YDrawer.h"
#include "graphics/YOffsetDrawer.h"
#include "gui/controls/YControl.h"
#include "gui/window/YWin32WindowSystem.h"

#include <algorithm>

namespace
{
bool SurfaceRectEmpty(const YRect& r) { return r.right < r.left || r.bottom < r.top; }

bool SurfaceRectInside(const YRect& inner, const YRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Merges rect into target: an empty target becomes rect, else an non-empty rect widens it.
void MergeInto(YRect& target, const YRect& rect)
{
    if (SurfaceRectEmpty(target))
        target = rect;
    else if (!SurfaceRectEmpty(rect))
        target = {std::min(target.left, rect.left), std::min(target.top, rect.top), std::max(target.right, rect.right),
                  std::max(target.bottom, rect.bottom)};
}
}  // namespace

bool YWindowPaintSurface::MarkDirty(YControl& control, const YRect& rect)
{
    if (SurfaceRectInside(rect, control.dirtyRect)) return false;
    MergeInto(control.dirtyRect, rect);
    control.dirty = 1;
    if (!forwardToWindow) return true;
    YControl* window = control.GetWindow();
    if (!window || window == &control) return true;
    const YPoint at = control.absolutePosition;
    const YRect& visible = window->visibleRect;
    const YRect moved{std::max(visible.left, at.x + rect.left), std::max(visible.top, at.y + rect.top),
                      std::min(at.x + rect.right, visible.right), std::min(at.y + rect.bottom, visible.bottom)};
    if (SurfaceRectInside(moved, window->dirtyRect)) return true;
    MergeInto(window->dirtyRect, moved);
    window->dirty = 1;
    return true;
}

void YWindowPaintSurface::PaintControl(YControl& control, const YRect& clip)
{
    if (control.controlType == 0 || !m_System) return;
    YControl* window = control.GetWindow() ? control.GetWindow() : &control;
    YDrawer* drawer = m_System->GetWindowDrawer(window);
    if (!drawer) return;
    const YPoint at = control.IsWindow() ? YPoint{0, 0} : control.absolutePosition;
    YPoint size = control.size;
    if (control.IsCollapsed()) size = {std::max(control.size.x, control.collapsedSize.x), control.collapsedSize.y};
    drawer->SetClipRect({clip.left + at.x, clip.top + at.y, clip.right + at.x, clip.bottom + at.y});
    YOffsetDrawer own(drawer, at, size.x, size.y);
    if (control.PaintBackground(own) && !control.IsCollapsed()) control.Paint(own);
}
