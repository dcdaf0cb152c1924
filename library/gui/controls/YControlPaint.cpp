// Painting and invalidation of the control tree.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YWin32WindowSystem.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "graphics/YDrawer.h"

#include <algorithm>

namespace
{
YRect IntersectPaintRects(const YRect& a, const YRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

YRect UnitePaintRects(const YRect& a, const YRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool IsEmptyPaintRect(const YRect& r) { return r.right < r.left || r.bottom < r.top; }

constexpr YRect kEmptyPaintRect{0, 0, -1, -1};

// Where the control's own (0, 0) lies in its window.
YPoint WindowOrigin(const YControl& control) { return control.IsWindow() ? YPoint{0, 0} : control.absolutePosition; }

// The control's rectangle in window coordinates.
YRect WindowRectOf(const YControl& control)
{
    const YPoint shown = control.GetDisplayedSize();
    const YPoint at = WindowOrigin(control);
    return {at.x, at.y, at.x + shown.x - 1, at.y + shown.y - 1};
}

bool HasPositiveSize(const YControl& control)
{
    const YPoint shown = control.GetDisplayedSize();
    return shown.x > 0 && shown.y > 0;
}

}  // namespace

YCriticalSection& YControl::GetWindowLock()
{
    // Never destroyed: other threads may still invalidate while the process ends.
    static YCriticalSection* lock = new YCriticalSection();
    return *lock;
}

void YControl::InvalidateRect(const YRect& rect)
{
    YControl* window = m_Window;
    if (!window || !window->flags.windowRealised || !window->flags.hasNativeWindow || !HasPositiveSize(*this) ||
        !IsShownInWindow())
        return;
    if (window->fullRepaint)
    {
        YLock lock(GetWindowLock());
        window->invalidPending = 1;
        return;
    }
    const YRect clipped = IntersectPaintRects(rect, visibleRect);
    if (!MarkDirty(clipped)) return;
    const YPoint at = WindowOrigin(*this);
    const YRect inWindow{clipped.left + at.x, clipped.top + at.y, clipped.right + at.x + 1, clipped.bottom + at.y + 1};
    YLock lock(GetWindowLock());
    if (!window->invalidPending)
    {
        window->invalidPending = 1;
        window->pendingInvalid = inWindow;
    }
    else if (IsEmptyPaintRect(window->pendingInvalid))
    {
        window->pendingInvalid = inWindow;
    }
    else if (!IsEmptyPaintRect(inWindow))
    {
        window->pendingInvalid = UnitePaintRects(window->pendingInvalid, inWindow);
    }
}

bool YControl::MarkDirty(const YRect& rect)
{
    YControl* window = m_Window;
    if (!window || IsEmptyPaintRect(rect) || window->fullRepaint || !window->surface) return false;
    YLock lock(GetWindowLock());
    return window->surface->MarkDirty(*this, rect);
}

void YControl::MarkAllDirty()
{
    const YPoint shown = GetDisplayedSize();
    MarkDirty({0, 0, shown.x - 1, shown.y - 1});
}

void YControl::FlushInvalidRect()
{
    YControl* window = m_Window ? m_Window : this;
    YWin32WindowSystem* system = window->m_Context ? window->m_Context->windowSystem : nullptr;
    YRect rect;
    {
        YLock lock(GetWindowLock());
        if (!window->invalidPending) return;
        window->invalidPending = 0;
        const YPoint shown = window->GetDisplayedSize();
        rect = window->fullRepaint ? YRect{0, 0, shown.x - 1, shown.y - 1} : window->pendingInvalid;
        window->pendingInvalid = kEmptyPaintRect;
    }
    if (system) system->InvalidateWindowRect(window, &rect);
}

void YControl::UpdateWindow()
{
    YControl* window = m_Window ? m_Window : this;
    if (!window->flags.windowRealised || !window->flags.hasNativeWindow) return;
    window->FlushInvalidRect();
    if (window->m_Context && window->m_Context->windowSystem) window->m_Context->windowSystem->UpdateWindowNow(window);
}

bool YControl::PaintBackground(YDrawer&) { return true; }
void YControl::Paint(YDrawer&) {}

void YControl::PerformPaintDispatch()
{
    try
    {
        if (!fullRepaint) PrepareDirtyRegions(nullptr);
        PaintTree();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YControl::PerformPaintDispatch");
    }
}

void YControl::PrepareDirtyRegions(const YRect* parentRect)
{
    YLock lock(GetWindowLock());
    paintPending = dirty;
    paintRect = dirtyRect;
    if (parentRect)
    {
        paintPending = 1;
        if (IsEmptyPaintRect(paintRect))
            paintRect = *parentRect;
        else if (!IsEmptyPaintRect(*parentRect))
            paintRect = UnitePaintRects(paintRect, *parentRect);
    }
    const YPoint at = WindowOrigin(*this);
    for (const auto& child : m_SubControls)
    {
        YControl& q = *child;
        if (q.m_Window != m_Window) continue;
        if (!HasPositiveSize(q) || !q.IsShownInWindow())
        {
            q.dirty = 0;
            q.paintPending = 0;
            q.dirtyRect = kEmptyPaintRect;
            continue;
        }
        const YRect qRect = WindowRectOf(q);
        const YRect local{qRect.left - at.x, qRect.top - at.y, qRect.right - at.x, qRect.bottom - at.y};
        const YRect overlap = IntersectPaintRects(local, paintRect);
        if (IsEmptyPaintRect(overlap))
        {
            q.PrepareDirtyRegions(nullptr);
            continue;
        }
        const YPoint qAt = WindowOrigin(q);
        const YRect inQ{overlap.left + at.x - qAt.x, overlap.top + at.y - qAt.y, overlap.right + at.x - qAt.x,
                        overlap.bottom + at.y - qAt.y};
        q.PrepareDirtyRegions(&inQ);
    }
    dirty = 0;
    dirtyRect = kEmptyPaintRect;
}

void YControl::PaintTree()
{
    if (!HasPositiveSize(*this) || !IsShownInWindow()) return;
    paintedBefore = paintedNow;
    YPaintSurface* paintSurface = m_Window ? m_Window->surface.get() : nullptr;
    if (paintSurface)
    {
        if (m_Window->fullRepaint)
        {
            if (!IsEmptyPaintRect(visibleRect)) paintSurface->PaintControl(*this, visibleRect);
        }
        else if (paintPending)
        {
            const YRect clip = IntersectPaintRects(visibleRect, paintRect);
            if (!IsEmptyPaintRect(clip)) paintSurface->PaintControl(*this, clip);
        }
    }
    paintedNow = paintedBefore;
    for (const auto& child : m_SubControls)
        if (child->m_Window == m_Window) child->PaintTree();
}

void YControl::RequestWindowSize(YPoint newSize)
{
    YLock lock(GetWindowLock());
    pendingWindowSize = newSize;
    windowSizePending = true;
}

void YControl::ApplyPendingWindowSize()
{
    YPoint newSize;
    {
        YLock lock(GetWindowLock());
        if (!windowSizePending) return;
        windowSizePending = false;
        newSize = pendingWindowSize;
    }
    size = newSize;
    PushWindowRect();
}

void YControl::InvalidateAll()
{
    ++invalidations;
    MarkAllDirty();
    for (const auto& child : m_SubControls)
        if (child->GetWindow() == m_Window) child->InvalidateAll();
}
