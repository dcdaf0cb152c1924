// Input dispatch of the control tree: mouse events through the capture chain or to the control
// under the pointer, key events along the focus path, presses, releases and clicks; what nobody
// takes goes to the keyboard shortcuts, the window's default buttons and the window itself.
#include "gui/controls/YControl.h"

#include "graphics/YStyle.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace
{
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyRight = 39;
constexpr int32_t kKeyDown = 40;
constexpr int32_t kKeyF1 = 112;
constexpr int32_t kKeyH = 72;
constexpr int32_t kFirstKeyType = YInputEvent::kKeyDown;
constexpr int32_t kLastKeyType = YInputEvent::kCharacter;
constexpr uint8_t kMouseButtonBits = 0x07;
// Shortcut kinds: tested on the way back up (after every control declined), or on the way down.
constexpr uint8_t kShortcutOnReturn = 0;
constexpr uint8_t kShortcutPreemptive = 1;

YPoint InputOrigin(const YControl& c) { return c.IsWindow() ? YPoint{0, 0} : c.absolutePosition; }

YPoint Relative(const YControl& c, YPoint p)
{
    const YPoint o = InputOrigin(c);
    return {p.x - o.x, p.y - o.y};
}

bool RectHolds(const YRect& r, YPoint at, YPoint p)
{
    const int64_t x = int64_t(p.x) - at.x, y = int64_t(p.y) - at.y;
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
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

YKeyArgs ShortcutArgs(const YInputEvent& event, uint8_t kind)
{
    YKeyArgs args;
    args.m_KeyCode = event.keyCode;
    args.m_Modifiers = uint8_t(event.buttons & ~kMouseButtonBits);
    args.m_Kind = kind;
    return args;
}

// Queues the shortcut entries of that kind matching a key down (mouse buttons ignored).
bool FireShortcuts(YControl& c, const YInputEvent& event, uint8_t kind)
{
    YKeyArgs args = ShortcutArgs(event, kind);
    return c.keyShortcuts.ExecuteDelayed(c.GetEventQueue(), args);
}

// A key up is swallowed when an entry of that kind matches all its modifier bits, mouse
// buttons included.
bool ShortcutTakesKeyUp(const YControl& c, const YInputEvent& event, uint8_t kind)
{
    YKeyArgs args = ShortcutArgs(event, kind);
    args.m_Modifiers = event.buttons;
    return c.keyShortcuts.MatchesAllBits(args);
}

// The shape of a set of resize edges: corner 10, top or bottom 11, left or right 12, none 0.
int32_t EdgeShape(uint8_t edges)
{
    const bool horizontal = edges & (YControl::kEdgeLeft | YControl::kEdgeRight);
    const bool vertical = edges & (YControl::kEdgeTop | YControl::kEdgeBottom);
    if (horizontal && vertical) return 10;
    if (vertical) return 11;
    if (horizontal) return 12;
    return 0;
}

constexpr int32_t kShapeArrow = 0;
constexpr int32_t kShapeHand = 4;
constexpr int32_t kShapeDropAllowed = 14;
constexpr int32_t kShapeDropRefused = 15;
constexpr int32_t kNoOpinion = -1;
}  // namespace

// ---- reachability ----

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

YControl* YControl::FindNextSiblingAt(YPoint point, bool inputOnly)
{
    if (!m_Parent) return nullptr;
    const auto& list = m_Parent->m_SubControls;
    bool after = false;
    for (const auto& child : list)
    {
        YControl& c = *child;
        if (&c == this)
        {
            after = true;
            continue;
        }
        if (!after || c.m_Window != m_Window || !c.flags.visible || c.mouseTransparent) continue;
        if (!RectHolds(c.visibleRect, InputOrigin(c), point)) continue;
        if (inputOnly && (!c.IsEffectivelyEnabled() || !c.acceptsInput)) continue;
        return &c;
    }
    return nullptr;
}

// ---- focus ----

YControl* YControl::FocusPathChild() const
{
    for (YControl* c = m_Window ? m_Window->m_FocusControl : nullptr; c && c != this; c = c->m_Parent)
        if (c->m_Parent == this) return c;
    return nullptr;
}

void YControl::SetFocus()
{
    if (this == m_Window)
    {
        ActivateWindow();
        return;
    }
    YControl* old = m_Window->m_FocusControl;
    if (old == this || !CanFocus()) return;
    m_Window->m_FocusControl = this;
    YInputEvent event;
    event.window = m_Window;
    if (old)
    {
        event.type = YInputEvent::kFocusLost;
        old->DispatchEvent(event);
    }
    event.type = YInputEvent::kFocusGained;
    DispatchEvent(event);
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

void YControl::FocusNeighbour(bool forward) { FocusAlongRing(forward); }

// ---- capture ----

void YControl::SetCapturePath()
{
    m_CaptureChain = nullptr;
    for (YControl* c = this; !c->IsWindow() && c->m_Parent; c = c->m_Parent)
    {
        YControl* parent = c->m_Parent;
        if (parent->m_HoverChild && parent->m_HoverChild != c) parent->m_HoverChild->MouseLeave();
        parent->m_CaptureChain = c;
        parent->m_HoverChild = c;
    }
    YControl* window = GetWindowOrSelf();
    if (window->HasSystemWindow()) window->GetWindowSystem()->SetMouseCapture(window, true);
}

void YControl::ClearCaptureAbove()
{
    for (YControl* c = this; c; c = c->IsWindow() ? nullptr : c->m_Parent) c->m_CaptureChain = nullptr;
}

void YControl::ReleaseNativeCapture()
{
    YControl* window = GetWindowOrSelf();
    if (window->HasSystemWindow()) window->GetWindowSystem()->SetMouseCapture(window, false);
}

// ---- per-control handling ----

void YControl::Repaint()
{
    if (!flags.partOfParent) Invalidate();
}

void YControl::RepaintOnPress()
{
    if (flags.repaintOnPress) Repaint();
}

int32_t YControl::HandleWindowEvent(YControl*, YInputEvent& event)
{
    switch (event.type)
    {
    case YInputEvent::kLeftPress:
    case YInputEvent::kRightPress:
    case YInputEvent::kMiddlePress:
        // A press drops an armed drag silently.
        if (YWindows* windows = YWindows::Get())
        {
            windows->m_DragSource = nullptr;
            windows->m_DragText = YString();
        }
        return 0;
    case YInputEvent::kLeftRelease:
        return IsWindow() && EndMoveResize(event.position) ? 1 : 0;
    case YInputEvent::kMove:
        return IsWindow() && MoveResizeStep(event.position) ? 1 : 0;
    case YInputEvent::kKeyDown:
        UpdateCursor();
        return FireShortcuts(*this, event, kShortcutPreemptive) ? 1 : 0;
    case YInputEvent::kKeyUp:
        UpdateCursor();
        return ShortcutTakesKeyUp(*this, event, kShortcutPreemptive) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t YControl::OnInputEvent(YInputEvent& event)
{
    YControl* window = GetWindowOrSelf();
    switch (event.type)
    {
    case YInputEvent::kRightRelease:
        if (IsWindow() || help.IsEmpty() || rightClickSignal.GetHandlerCount() > 0) return 0;
        if (m_Context && m_Context->runHelpMenu && m_Context->runHelpMenu(this)) ShowControlHelp(m_Context, this);
        return 1;
    case YInputEvent::kKeyDown:
        switch (event.keyCode)
        {
        case kKeyTab:
            if (event.buttons & YInputEvent::kModifierShift)
                FocusPrevious();
            else
                FocusNext();
            return 1;
        case kKeyEscape:
            if (YWindows* windows = YWindows::Get(); windows && windows->m_DragSource)
            {
                const YString text = windows->m_DragText;
                windows->m_DragSource = nullptr;
                windows->m_DragText = YString();
                OnDragDropFinished(this, text, {0, 0}, false);
                return 1;
            }
            if (!window->flags.closeOnEscape) return 0;
            if (window->QueryClose()) window->CloseTree();
            return 1;
        case kKeyLeft:
        case kKeyUp:
            FocusNeighbour(false);
            return 1;
        case kKeyRight:
        case kKeyDown:
            FocusNeighbour(true);
            return 1;
        default:
            return 0;
        }
    case YInputEvent::kKeyUp:
        switch (event.keyCode)
        {
        case kKeyTab:
        case kKeyLeft:
        case kKeyUp:
        case kKeyRight:
        case kKeyDown:
            return 1;
        case kKeyEscape:
            return window->flags.closeOnEscape ? 1 : 0;
        default:
            return 0;
        }
    case YInputEvent::kFocus:
        if (!event.focusGained && IsWindow() && flags.cancelOnDeactivate && flags.modalRunning &&
            !FindRunningModalWindow())
            EndModal(kModalCancelled);
        for (const auto& child : m_SubControls)
            if (child->m_Window == m_Window) child->OnInputEvent(event);
        return 0;
    default:
        return 0;
    }
}

void YControl::PreProcessEvent(YInputEvent& event)
{
    switch (event.type)
    {
    case YInputEvent::kLeftPress:
        if (!event.synthetic) SetFocus();
        if (flags.pressable && RectHolds(frameRect, InputOrigin(*this), event.position))
            QueueClick(*this, pressSignal, event.position);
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
    case YInputEvent::kFocusGained:
    case YInputEvent::kFocusLost:
        Repaint();
        return;
    case YInputEvent::kFocus:
        if (event.focusGained)
        {
            flags.windowActive = true;
            UpdateCursor();
        }
        else
        {
            if (YControl* focus = GetWindowOrSelf()->m_FocusControl)
            {
                YInputEvent lost;
                lost.window = this;
                lost.type = YInputEvent::kFocusLost;
                focus->OnInputEvent(lost);
            }
            flags.windowActive = false;
        }
        Repaint();
        return;
    default:
        break;
    }
    if (event.type <= YInputEvent::kMiddlePress ||
        (event.type >= YInputEvent::kLeftDoubleClick && event.type <= YInputEvent::kMiddleDoubleClick) ||
        event.type == YInputEvent::kEnter)
        RepaintOnPress();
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
        ClearCaptureAbove();
        ReleaseNativeCapture();
        RepaintOnPress();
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
        RepaintOnPress();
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

int32_t YControl::AskStyleInputHook(YInputEvent& event)
{
    YStyle* style = GetStyle();
    return style ? style->HandleInput(this, event) : 0;
}

// ---- routing ----

int32_t YControl::DispatchEvent(YInputEvent& event)
{
    if (event.type >= 0 && event.type < kFirstKeyType)
    {
        YControl* under = FindChildAt(event.position, true);
        if (event.type <= YInputEvent::kWheel && !event.synthetic) UpdateHover(event.position, under);
        if (const int32_t taken = AskStyleInputHook(event)) return taken;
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
                YWindows* windows = YWindows::Get();
                YControl* dragSource = windows ? windows->m_DragSource : nullptr;
                bool gets = true;
                switch (event.type)
                {
                case YInputEvent::kLeftRelease:
                    if (dragSource)
                    {
                        FinishDragDrop(event);
                        gets = false;
                    }
                    else
                    {
                        gets = leftPressed;
                    }
                    break;
                case YInputEvent::kRightRelease: gets = rightPressed; break;
                case YInputEvent::kMiddleRelease: gets = middlePressed; break;
                case YInputEvent::kMove:
                    if (dragSource) DragOver(dragSource, windows->m_DragText, Relative(*this, event.position));
                    break;
                default: break;
                }
                if (gets && !mouseTransparent) result = SendEvent(event, false);
                if (!wentDown && !mouseTransparent) SetCursorForPoint(Relative(*this, event.position));
            }
        }
        if (event.type == YInputEvent::kLeftRelease && HookConsumes(*this, event)) return 1;
        return DispatchTail(event, result);
    }
    if (event.type >= kFirstKeyType && event.type <= kLastKeyType)
    {
        if (const int32_t taken = AskStyleInputHook(event)) return taken;
        YControl* path = FocusPathChild();
        if (const int32_t taken = HandleWindowEvent(path, event)) return taken;
        const int32_t result = path && GetWindowOrSelf()->m_FocusControl ? path->DispatchEvent(event) : SendEvent(event, false);
        return DispatchTail(event, result);
    }
    if (const int32_t taken = AskStyleInputHook(event)) return taken;
    return DispatchTail(event, SendEvent(event, false));
}

int32_t YControl::DispatchTail(YInputEvent& event, int32_t result)
{
    if (result != 0) return result;
    if (event.type == YInputEvent::kKeyUp && ShortcutTakesKeyUp(*this, event, kShortcutOnReturn)) result = 1;
    if (event.type == YInputEvent::kKeyDown && FireShortcuts(*this, event, kShortcutOnReturn)) result = 1;
    if (IsWindow() && result == 0)
    {
        for (YControl* button : defaultButtons)
            if ((result = button->OnWindowMouseDown(event)) != 0) break;
        if (result == 0) result = OnWindowMouseDown(event);
    }
    if (result == 0 && IsWindow() && flags.helpKeyEnabled && event.type == YInputEvent::kKeyDown &&
        (event.keyCode == kKeyF1 || (event.keyCode == kKeyH && (event.buttons & YInputEvent::kModifierCtrl))))
    {
        ShowControlHelp(m_Context, FindControlAt(event.position, false));
    }
    if (result == 0 && !flags.lendsMinimum)
    {
        if (event.type == YInputEvent::kRightPress || event.type == YInputEvent::kMiddlePress) return 1;
        if (event.type == YInputEvent::kLeftPress && GetWindowOrSelf()->flags.styleDragArea) return 1;
    }
    return result;
}

int32_t YControl::DispatchEventFrom(YControl* target, YInputEvent& event)
{
    if (!target) return 0;
    if (event.type >= 0 && event.type < kFirstKeyType)
    {
        const YControl* mine = GetWindowOrSelf();
        const YControl* theirs = target->GetWindowOrSelf();
        event.position.x += absolutePosition.x + mine->position.x - target->absolutePosition.x - theirs->position.x;
        event.position.y += absolutePosition.y + mine->position.y - target->absolutePosition.y - theirs->position.y;
    }
    return target->DispatchEvent(event);
}

// ---- hover ----

void YControl::UpdateHover(YPoint point, YControl* child)
{
    if (m_CaptureChain || flags.dragging || (m_Parent && m_Parent->m_CaptureChain == this)) return;
    if (m_HoverChild != child)
    {
        YControl* old = m_HoverChild;
        m_HoverChild = child;
        if (old) old->MouseLeave();
    }
    YWin32WindowSystem* system = GetWindowSystem();
    if (system && (system->GetCapabilities() & 1))
    {
        if (!flags.hovered) MouseEnter();
        return;
    }
    const bool inside = RectHolds(visibleRect, InputOrigin(*this), point);
    if (inside && !flags.hovered)
        MouseEnter();
    else if (!inside && flags.hovered)
        MouseLeave();
}

void YControl::MouseEnter()
{
    flags.hovered = true;
    if (m_Parent && !IsWindow()) m_Parent->m_HoverChild = this;
    YInputEvent event;
    event.window = GetWindowOrSelf();
    event.type = YInputEvent::kEnter;
    event.position = GetWindowCursorPos();
    event.buttons = GetMouseButtons();
    DispatchEvent(event);
    if (IsWindow() && HasSystemWindow()) GetWindowSystem()->TrackMouseLeave(this, true);
}

void YControl::MouseLeave()
{
    if (IsWindow() && HasSystemWindow()) GetWindowSystem()->TrackMouseLeave(this, false);
    if (YControl* child = m_HoverChild)
    {
        m_HoverChild = nullptr;
        child->MouseLeave();
    }
    flags.hovered = false;
    m_CaptureChain = nullptr;
    if (m_Parent && !IsWindow() && m_Parent->m_HoverChild == this) m_Parent->m_HoverChild = nullptr;
    YInputEvent event;
    event.window = GetWindowOrSelf();
    event.type = YInputEvent::kLeave;
    event.position = GetWindowCursorPos();
    DispatchEvent(event);
}

void YControl::OnCaptureLost()
{
    if (YControl* chain = m_CaptureChain) chain->OnCaptureLost();
    flags.hovered = false;
    m_CaptureChain = nullptr;
    for (YControl* c = m_HoverChild; c;)
    {
        YControl* next = c->m_HoverChild;
        c->m_HoverChild = nullptr;
        c->flags.hovered = false;
        c = next;
    }
    m_HoverChild = nullptr;
    YInputEvent event;
    event.window = GetWindowOrSelf();
    event.type = YInputEvent::kLeave;
    event.position = GetWindowCursorPos();
    DispatchEvent(event);
    UpdateHover(GetWindowCursorPos());
}

void YControl::ResetInputState()
{
    ResetHoverState();
    if (IsWindow()) m_FocusControl = nullptr;
}

void YControl::ResetHoverState()
{
    YControl* child = m_HoverChild;
    MouseLeave();
    if (child) child->MouseLeave();
}

// ---- pointer ----

uint8_t YControl::GetMouseButtons() const
{
    const YControl* window = GetWindowOrSelf();
    return window->HasSystemWindow() ? window->GetWindowSystem()->GetMouseButtons() : 0;
}

YPoint YControl::GetWindowCursorPos() const
{
    YControl* window = GetWindowOrSelf();
    return window->HasSystemWindow() ? window->GetWindowSystem()->GetCursorWindowPos(window) : YPoint{0, 0};
}

YPoint YControl::GetCursorScreenPos() const
{
    const YControl* window = GetWindowOrSelf();
    return window->HasSystemWindow() ? window->GetWindowSystem()->GetCursorScreenPos() : YPoint{0, 0};
}

YPoint YControl::GetCursorPosInControl() const { return Relative(*this, GetWindowCursorPos()); }

YPoint YControl::SetCursorPosition(YPoint point, YPoint fallback, bool forbid)
{
    YControl* window = GetWindowOrSelf();
    if (forbid || (m_Context && m_Context->forbidPointerWarp) || !window->HasSystemWindow()) return fallback;
    const YPoint o = InputOrigin(*this);
    if (!window->GetWindowSystem()->SetCursorWindowPos(window, {point.x + o.x, point.y + o.y})) return fallback;
    return point;
}

int32_t YControl::GetCursor(YPoint point, YCursorImage*&)
{
    if (IsWindow()) return EdgeShape(GetResizeEdgesAt(point));
    if (flags.pressable) return kShapeHand;
    if (flags.partOfParent && m_Parent)
    {
        YCursorImage* image = nullptr;
        const YPoint a = InputOrigin(*this), b = InputOrigin(*m_Parent);
        return m_Parent->GetCursor({point.x + a.x - b.x, point.y + a.y - b.y}, image);
    }
    return kShapeArrow;
}

void YControl::SetCursorForPoint(YPoint point)
{
    YControl* window = GetWindowOrSelf();
    if (!window->HasSystemWindow()) return;
    YWin32WindowSystem* system = window->GetWindowSystem();
    YWindows* windows = YWindows::Get();
    YCursorImage* image = nullptr;
    YControl* asked = this;
    int32_t shape = kShapeArrow;
    if (windows && windows->m_DragSource)
    {
        shape = DragOver(windows->m_DragSource, windows->m_DragText, point) ? kShapeDropAllowed : kShapeDropRefused;
    }
    else if (windows && windows->GetCursorOverride() != kNoOpinion)
    {
        shape = windows->GetCursorOverride();
    }
    else if (window->flags.windowActive ||
             (window->flags.noActivate && !(m_Context && m_Context->activateNoActivateWindows)))
    {
        const YPoint o = InputOrigin(*this);
        const YPoint inWindow{point.x + o.x, point.y + o.y};
        shape = kNoOpinion;
        for (YControl* c = this; c && shape == kNoOpinion && !image;)
        {
            asked = c;
            const YPoint co = InputOrigin(*c);
            shape = c->GetCursor({inWindow.x - co.x, inWindow.y - co.y}, image);
            if (shape == kNoOpinion && !image) c = c->FindNextSiblingAt(inWindow, true);
        }
        if (shape == kNoOpinion && !image) shape = kShapeArrow;
    }
    if (!image)
        if (YStyle* style = GetStyle()) image = style->GetCursorImage(shape, asked, asked->GetDrawState());
    system->SetCursorShape(window, image, shape);
}

void YControl::UpdateCursor()
{
    YControl* window = GetWindowOrSelf();
    if (window != this)
    {
        window->UpdateCursor();
        return;
    }
    if (!HasSystemWindow()) return;
    const YPoint p = GetWindowCursorPos();
    if (RectHolds(visibleRect, {0, 0}, p))
    {
        YControl* c = FindControlAt(p, true);
        c->SetCursorForPoint(Relative(*c, p));
    }
    else if (resizeEdges)
    {
        YCursorImage* image = nullptr;
        const int32_t shape = EdgeShape(resizeEdges);
        if (YStyle* style = GetStyle()) image = style->GetCursorImage(shape, this, GetDrawState());
        GetWindowSystem()->SetCursorShape(this, image, shape);
    }
}
