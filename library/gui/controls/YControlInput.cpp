// Input dispatch of the control tree: mouse events through the capture chain or to the control
// under the pointer, key events along the focus path, presses, releases and clicks.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YWin32WindowSystem.h"

namespace
{
constexpr int32_t kKeyTab = 9;
constexpr int32_t kFirstKeyType = YInputEvent::kKeyDown;
constexpr int32_t kLastKeyType = YInputEvent::kCharacter;

YPoint InputOrigin(const YControl& c) { return c.IsWindow() ? YPoint{0, 0} : c.absolutePosition; }

bool RectHolds(const YRect& r, YPoint at, YPoint p)
{
    return p.x >= r.left + at.x && p.x <= r.right + at.x && p.y >= r.top + at.y && p.y <= r.bottom + at.y;
}

YWin32WindowSystem* InputSystemOf(const YControl& c)
{
    return c.GetContext() ? c.GetContext()->windowSystem : nullptr;
}

// Runs the input hook with a copy of the event; true when a handler consumed it.
bool HookConsumes(YControl& c, const YInputEvent& event)
{
    YInputEvent copy = event;
    YInputEventArgs args;
    args.event = &copy;
    c.inputEvent.ExecuteImmediately(args);
    return copy.type == YInputEvent::kStopped;
}

void QueueClick(YControl& c, YEventT<YClickArgs>& signal, YPoint point)
{
    YClickArgs args;
    args.sender = &c;
    args.point = point;
    signal.ExecuteDelayed(c.GetEventQueue(), args);
}
}  // namespace

bool YControl::IsEffectivelyEnabled() const
{
    if (!flags.enabled) return false;
    for (const YControl* c = this; !c->IsWindow() && c->m_Parent; c = c->m_Parent)
    {
        const YControl& p = *c->m_Parent;
        if (!(c->flags.lendsMinimum || p.flags.passesInput || c->followsParent) || !p.flags.enabled) return false;
    }
    return true;
}

bool YControl::IsShownWithSize() const
{
    const YPoint shown = GetDisplayedSize();
    return shown.x > 0 && shown.y > 0 && IsShownInWindow();
}

YControl* YControl::FindChildAt(YPoint point, bool inputOnly)
{
    for (const auto& child : m_SubControls)
    {
        YControl& c = *child;
        if (c.m_Window != m_Window || !c.flags.visible || c.mouseTransparent) continue;
        if (!RectHolds(c.visibleRect, InputOrigin(c), point)) continue;
        if (inputOnly && (!c.IsEffectivelyEnabled() || !c.acceptsInput)) continue;
        return &c;
    }
    return nullptr;
}

YControl* YControl::FindControlAt(YPoint point, bool inputOnly)
{
    YControl* c = this;
    while (YControl* hit = c->FindChildAt(point, inputOnly)) c = hit;
    return c;
}

YControl* YControl::FocusPathChild() const
{
    for (YControl* c = m_Window ? m_Window->m_FocusControl : nullptr; c && c != this; c = c->m_Parent)
        if (c->m_Parent == this) return c;
    return nullptr;
}

void YControl::FocusNext() { FocusAlongRing(true); }
void YControl::FocusPrevious() { FocusAlongRing(false); }

void YControl::FocusAlongRing(bool forward)
{
    for (YControl* c = forward ? m_TabNext : m_TabPrevious; c; c = forward ? c->m_TabNext : c->m_TabPrevious)
    {
        if (c->CanFocus() && c != m_Window)
        {
            c->SetFocus();
            return;
        }
        if (c == this) return;
    }
}

void YControl::SetCapturePath()
{
    m_CaptureChain = nullptr;
    for (YControl* c = this; !c->IsWindow() && c->m_Parent; c = c->m_Parent) c->m_Parent->m_CaptureChain = c;
    YControl* window = m_Window ? m_Window : this;
    if (YWin32WindowSystem* system = InputSystemOf(*window))
        if (window->flags.hasNativeWindow) system->SetMouseCapture(window, true);
}

int32_t YControl::HandleWindowEvent(YControl*, YInputEvent&) { return 0; }

int32_t YControl::OnInputEvent(YInputEvent& event)
{
    if (event.type == YInputEvent::kKeyDown && event.keyCode == kKeyTab)
    {
        if (event.buttons & YInputEvent::kModifierShift)
            FocusPrevious();
        else
            FocusNext();
        return 1;
    }
    if (event.type == YInputEvent::kKeyUp && event.keyCode == kKeyTab) return 1;
    return 0;
}

void YControl::PreProcessEvent(YInputEvent& event)
{
    switch (event.type)
    {
    case YInputEvent::kLeftPress:
        if (!event.synthetic) SetFocus();
        if (!event.synthetic && !noCaptureOnPress) SetCapturePath();
        leftPressed = true;
        break;
    case YInputEvent::kRightPress:
    case YInputEvent::kMiddlePress:
        SetFocus();
        SetCapturePath();
        (event.type == YInputEvent::kRightPress ? rightPressed : middlePressed) = true;
        break;
    case YInputEvent::kLeftDoubleClick:
        if (!event.synthetic) SetCapturePath();
        leftPressed = true;
        break;
    case YInputEvent::kRightDoubleClick:
    case YInputEvent::kMiddleDoubleClick:
        SetCapturePath();
        (event.type == YInputEvent::kRightDoubleClick ? rightPressed : middlePressed) = true;
        break;
    default:
        break;
    }
}

void YControl::PostProcessEvent(YInputEvent& event)
{
    const bool inside = RectHolds(frameRect, InputOrigin(*this), event.position);
    switch (event.type)
    {
    case YInputEvent::kLeftRelease:
    case YInputEvent::kRightRelease:
    case YInputEvent::kMiddleRelease:
    {
        const int32_t which = event.type - YInputEvent::kLeftRelease;
        (which == 0 ? leftPressed : which == 1 ? rightPressed : middlePressed) = false;
        for (YControl* c = this; c; c = c->IsWindow() ? nullptr : c->m_Parent) c->m_CaptureChain = nullptr;
        YControl* window = m_Window ? m_Window : this;
        if (YWin32WindowSystem* system = InputSystemOf(*window))
            if (window->flags.hasNativeWindow) system->SetMouseCapture(window, false);
        if (inside) QueueClick(*this, which == 0 ? leftClickSignal : which == 1 ? rightClickSignal : middleClickSignal,
                               event.position);
        break;
    }
    case YInputEvent::kLeftDoubleClick:
    case YInputEvent::kRightDoubleClick:
    case YInputEvent::kMiddleDoubleClick:
    {
        const int32_t which = event.type - YInputEvent::kLeftDoubleClick;
        if (inside)
            QueueClick(*this,
                       which == 0   ? leftDoubleClickSignal
                       : which == 1 ? rightDoubleClickSignal
                                    : middleDoubleClickSignal,
                       event.position);
        break;
    }
    case YInputEvent::kLeave:
        leftPressed = middlePressed = rightPressed = false;
        break;
    default:
        break;
    }
}

int32_t YControl::SendEvent(YInputEvent& event, bool forward)
{
    PreProcessEvent(event);
    int32_t result = OnInputEvent(event);
    PostProcessEvent(event);
    if (forward && result == 0 && m_Window && m_Window != this) result = m_Window->DispatchEvent(event);
    return result;
}

int32_t YControl::DispatchMouseEvent(YInputEvent& event)
{
    YControl* under = FindChildAt(event.position, true);
    if (event.type != YInputEvent::kLeftRelease && HookConsumes(*this, event)) return 1;
    int32_t result = 0;
    if (HandleWindowEvent(under, event) != 0)
    {
        result = 0;
    }
    else if (m_CaptureChain)
    {
        result = m_CaptureChain->DispatchEvent(event);
    }
    else
    {
        const bool endOfCapture = m_Parent && m_Parent->m_CaptureChain == this && !m_CaptureChain;
        bool wentDown = false;
        if (under && under->IsShownWithSize() && under->acceptsInput && !endOfCapture)
        {
            result = under->DispatchEvent(event);
            wentDown = true;
        }
        if (result == 0)
        {
            bool gets = true;
            if (event.type == YInputEvent::kLeftRelease) gets = leftPressed;
            if (event.type == YInputEvent::kRightRelease) gets = rightPressed;
            if (event.type == YInputEvent::kMiddleRelease) gets = middlePressed;
            if (gets && !mouseTransparent) result = SendEvent(event, false);
        }
        (void)wentDown;  // the pointer shape follows with cursors
    }
    if (result == 0 && event.type == YInputEvent::kLeftRelease && HookConsumes(*this, event)) return 1;
    return result;
}

int32_t YControl::DispatchEvent(YInputEvent& event)
{
    int32_t result = 0;
    if (event.type >= 0 && event.type < kFirstKeyType)
    {
        result = DispatchMouseEvent(event);
    }
    else if (event.type >= kFirstKeyType && event.type <= kLastKeyType)
    {
        YControl* path = FocusPathChild();
        result = HandleWindowEvent(path, event);
        if (result != 0) return result;
        if (path)
            result = path->DispatchEvent(event);
        else
            result = SendEvent(event, false);
    }
    else
    {
        result = SendEvent(event, false);
    }
    if (result != 0) return result;
    // A right or middle press nobody took still counts as handled here.
    if (!flags.lendsMinimum && (event.type == YInputEvent::kRightPress || event.type == YInputEvent::kMiddlePress))
        return 1;
    return 0;
}
