// Pointer-driven mechanisms on top of input dispatch: dragging text between controls, files
// dropped from other programs, and moving and resizing windows by their background and edges.
#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "graphics/YStyle.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>

namespace
{
// Windows move and resize directly while dragged (no outline) when the system has this bit.
constexpr int32_t kLiveResizeCapability = 2;
// The distance from the press point to the window's right and bottom edges while resizing.
YPoint g_ResizeAnchor;

YPoint DragOrigin(const YControl& c) { return c.IsWindow() ? YPoint{0, 0} : c.absolutePosition; }

bool Maximized(YControl& w) { return w.HasSystemWindow() && w.GetWindowSystem()->IsWindowMaximized(&w); }

// One axis of a resize drag: the new start and extent for a pointer at p (relative to the
// window) when the start edge (startEdge) or the end edge (endEdge) follows it.
void DragAxis(bool startEdge, bool endEdge, int64_t p, int64_t start, int64_t extent, int64_t anchor, int64_t minimum,
              int64_t maximum, bool resizable, int32_t& newStart, int32_t& newExtent)
{
    int64_t s = start, e = extent;
    if (startEdge)
    {
        s = start + p;
        e = extent - p;
        if (e < minimum)
        {
            s = start + extent - minimum;
            e = minimum;
        }
    }
    else if (endEdge)
    {
        e = anchor + p;
    }
    const int64_t upper = resizable ? std::max(maximum, minimum) : minimum;
    e = std::clamp(e, minimum, upper);
    newStart = int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
    newExtent = int32_t(std::clamp<int64_t>(e, 0, INT32_MAX));
}
}  // namespace

// ---- drag and drop ----

void YControl::StartDragDrop(const YString& text)
{
    try
    {
        YWindows* windows = YWindows::Get();
        if (!windows) return;
        windows->m_DragSource = this;
        windows->m_DragText = text;
        ClearCaptureAbove();
        ReleaseNativeCapture();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YControl::StartDragDrop");
    }
}

void YControl::FinishDragDrop(YInputEvent& event)
{
    try
    {
        YWindows* windows = YWindows::Get();
        YControl* source = windows ? windows->m_DragSource : nullptr;
        const YString text = windows ? windows->m_DragText : YString();
        if (windows)
        {
            windows->m_DragSource = nullptr;
            windows->m_DragText = YString();
        }
        if (source)
        {
            const YPoint o = DragOrigin(*this);
            const YPoint at{event.position.x - o.x, event.position.y - o.y};
            const bool accepted = AcceptDrop(source, text, at);
            source->OnDragDropFinished(this, text, at, accepted);
            source->leftPressed = false;
            source->ClearCaptureAbove();
            source->ReleaseNativeCapture();
            source->Invalidate();
        }
        leftPressed = false;
        ClearCaptureAbove();
        ReleaseNativeCapture();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YControl::FinishDragDrop");
    }
}

void YControl::OnDragDropFinished(YControl*, const YString&, YPoint, bool) {}

// ---- dropped files ----

bool YControl::OnDropFiles(const std::vector<YString>& paths)
{
    if (!IsInputAllowed()) return false;
    YControl* window = GetWindowOrSelf();
    YControl* c = window->FindControlAt(GetWindowCursorPos(), true);
    while (c != window && !c->flags.acceptFiles) c = c->m_Parent;
    return c->AcceptFiles(paths);
}

bool YControl::AcceptFiles(const std::vector<YString>& paths)
{
    return m_Parent && !IsWindow() ? m_Parent->AcceptFiles(paths) : false;
}

// ---- moving and resizing windows ----

uint8_t YControl::GetResizeEdgesAt(YPoint point)
{
    if (IsCollapsed() || !(flags.resizableX || flags.resizableY) || Maximized(*this)) return 0;
    const YPoint shown = GetDisplayedSize();
    YStyle* style = GetStyle();
    int32_t f = style ? style->ScaleX(GetWindowMetric()) : GetWindowMetric();
    const int64_t w = shown.x, h = shown.y, x = point.x, y = point.y;
    const bool nearSide = x < f || x > w - f;
    const bool nearTopOrBottom = y < f || y > h - f;
    if (!nearSide || !nearTopOrBottom) f /= 4;
    uint8_t edges = 0;
    if (flags.resizableX)
    {
        if (x > w - f)
            edges |= kEdgeRight;
        else if (!flags.embedded && x < f)
            edges |= kEdgeLeft;
    }
    if (flags.resizableY)
    {
        if (y > h - f)
            edges |= kEdgeBottom;
        else if (!flags.embedded && y < f)
            edges |= kEdgeTop;
    }
    if (edges && FindChildAt(point, true)) return 0;
    return edges;
}

bool YControl::CanResize(bool both) const
{
    if (IsCollapsed()) return false;
    return both ? flags.resizableX && flags.resizableY : flags.resizableX || flags.resizableY;
}

int32_t YControl::OnWindowMouseDown(YInputEvent& event)
{
    if (!IsWindow() || event.type != YInputEvent::kLeftPress) return 0;
    if (!IsCollapsed() && (flags.resizableX || flags.resizableY))
        if (const uint8_t edges = GetResizeEdgesAt(event.position))
        {
            StartMoveResize(event.position, edges);
            return 1;
        }
    if (!flags.movableByDrag || flags.embedded) return 0;
    if (flags.styleDragArea)
        if (YStyle* style = GetStyle(); style && !style->IsDragArea(this, event.position)) return 0;
    ClearCaptureAbove();
    ReleaseNativeCapture();
    StartMove(event.position);
    return 1;
}

void YControl::StartMove(YPoint point)
{
    if (Maximized(*this)) return;
    if (YWin32WindowSystem* system = GetWindowSystem(); system && flags.hasNativeWindow)
    {
        const YRect bounds = system->GetWindowBounds(this);
        if (bounds.right >= bounds.left) position = {bounds.left, bounds.top};
    }
    dragPosition = point;
    flags.moving = true;
    flags.dragging = true;
    SetCapturePath();
}

void YControl::StartMoveResize(YPoint point, uint8_t edges)
{
    ClearCaptureAbove();
    ReleaseNativeCapture();
    if (m_HoverChild) m_HoverChild->MouseLeave();
    const YPoint shown = GetDisplayedSize();
    g_ResizeAnchor = {edges & (kEdgeLeft | kEdgeRight) ? shown.x - point.x : 0,
                      edges & (kEdgeTop | kEdgeBottom) ? shown.y - point.y : 0};
    if (Maximized(*this)) return;
    YWin32WindowSystem* system = GetWindowSystem();
    if (system && flags.hasNativeWindow)
    {
        const YRect bounds = system->GetWindowBounds(this);
        if (bounds.right >= bounds.left) position = {bounds.left, bounds.top};
    }
    resizeEdges = edges;
    ComputeDragRect(point);
    if (system && flags.hasNativeWindow && !(system->GetCapabilities() & kLiveResizeCapability))
    {
        dragSize = ConstrainWindowSize(dragSize);
        system->DrawMoveFrame(this, dragPosition.x, dragPosition.y, dragSize.x, dragSize.y);
    }
    flags.dragging = true;
    SetCapturePath();
}

void YControl::ComputeDragRect(YPoint point)
{
    const YPoint shown = GetDisplayedSize();
    DragAxis(resizeEdges & kEdgeLeft, resizeEdges & kEdgeRight, point.x, position.x, shown.x, g_ResizeAnchor.x,
             minimumSize.x, maximumSize.x, flags.resizableX, dragPosition.x, dragSize.x);
    DragAxis(resizeEdges & kEdgeTop, resizeEdges & kEdgeBottom, point.y, position.y, shown.y, g_ResizeAnchor.y,
             minimumSize.y, maximumSize.y, flags.resizableY, dragPosition.y, dragSize.y);
}

bool YControl::MoveResizeStep(YPoint point)
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (flags.moving)
    {
        if (system && flags.hasNativeWindow)
        {
            const YPoint screen = system->GetCursorScreenPos();
            system->MoveWindow(this, {screen.x - dragPosition.x, screen.y - dragPosition.y});
        }
        return true;
    }
    if (!resizeEdges) return false;
    const bool live = !system || (system->GetCapabilities() & kLiveResizeCapability);
    const YPoint wanted = NextDragSize(point, live);
    if (!live)
    {
        dragSize = wanted;
        if (flags.hasNativeWindow) system->DrawMoveFrame(this, dragPosition.x, dragPosition.y, dragSize.x, dragSize.y);
        return true;
    }
    ApplyDragSize(wanted);
    return true;
}

YPoint YControl::NextDragSize(YPoint point, bool live)
{
    YWin32WindowSystem* system = GetWindowSystem();
    // The outline drawn last is drawn again, which erases it.
    if (!live && flags.hasNativeWindow && system)
        system->DrawMoveFrame(this, dragPosition.x, dragPosition.y, dragSize.x, dragSize.y);
    ComputeDragRect(point);
    return ConstrainWindowSize(dragSize);
}

void YControl::ApplyDragSize(YPoint wanted)
{
    if (flags.embedded)
    {
        SetSize(wanted);  // the host window is asked
        return;
    }
    position = dragPosition;
    SetSizeAtLeastMinimum(wanted);
    PushWindowRect();
}

bool YControl::EndMoveResize(YPoint point)
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (flags.moving)
    {
        flags.moving = false;
        flags.dragging = false;
        ReleaseNativeCapture();
        return true;
    }
    if (!resizeEdges) return false;
    const bool live = !system || (system->GetCapabilities() & kLiveResizeCapability);
    const YPoint wanted = NextDragSize(point, live);
    ApplyDragSize(wanted);
    Invalidate();
    if (flags.windowRealised && HasSystemWindow())
    {
        FlushInvalidRect();
        system->UpdateWindowNow(this);
    }
    resizeEdges = 0;
    flags.dragging = false;
    ReleaseNativeCapture();
    return true;
}
