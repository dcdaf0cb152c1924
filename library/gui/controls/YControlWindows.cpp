// Windows of the control tree: realising a control as a native window, the owner tree, showing,
// hiding and activating windows, modal loops, pop-up placement and the caption commands.
#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "graphics/YStyle.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kSmallestWindow = 16;
constexpr int32_t kCaptionLarge = 3;
constexpr int32_t kTypeEmpty = 0;
constexpr int32_t kTypeNoBackground = 1;
constexpr int32_t kTypeMenu = 23;


// Start of a run of length extent moved inside [low, high]: back by what passes high, then at
// least low. 64-bit sums: positions near the ends of the 32-bit range stay exact.
int32_t FitStart(int64_t start, int64_t extent, int64_t low, int64_t high)
{
    const int64_t over = start + extent - 1 - high;
    if (over > 0) start -= over;
    start = std::max(start, low);
    return int32_t(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
}

int32_t ScaledUp(int32_t length, double zoom) { return int32_t(std::lround(length * std::max(1.0, zoom))); }

void AddToWindowLists(YControl* window)
{
    if (YGUIContext* context = window->GetContext())
        if (std::find(context->windows.begin(), context->windows.end(), window) == context->windows.end())
            context->windows.push_back(window);
    if (YWindows* windows = YWindows::Get())
    {
        auto& list = windows->GetWindowList();
        if (std::find(list.begin(), list.end(), window) == list.end()) list.push_back(window);
    }
}

bool InWindowList(const YControl* window)
{
    const YGUIContext* context = window->GetContext();
    return context && std::find(context->windows.begin(), context->windows.end(), window) != context->windows.end();
}

// The deepest running modal window under w, or null.
YControl* DeepestRunningModal(YControl* w)
{
    YControl* m = w ? w->FindRunningModalWindow() : nullptr;
    while (m)
    {
        YControl* deeper = m->FindRunningModalWindow();
        if (!deeper) break;
        m = deeper;
    }
    return m;
}

// The first modal-running window from w up its owners, or the topmost owner.
YControl* ModalAncestor(YControl* w)
{
    YControl* c = w;
    while (!c->flags.modalRunning && c->GetOwnerWindow()) c = c->GetOwnerWindow();
    return c;
}

// Restores the module's input owner when a modal loop ends, also by an exception.
struct InputOwnerScope
{
    YGUIContext* context;
    YControl* saved;
    ~InputOwnerScope()
    {
        if (context) context->inputOwner = saved;
    }
};
}  // namespace

// ---- realising ----

void YControl::InitWindow(YControl* owner, const YString& caption, bool applicationWindow, YPoint at,
                          YPoint styleSize, bool noActivateWindow)
{
    if (owner)
    {
        YControl* ownerWindow = owner->GetWindowOrSelf();
        if (ownerWindow->HasSystemWindow() && !ownerWindow->flags.isDesktop && ownerWindow->GetStyle())
            SetStyle(ownerWindow->GetStyle());
    }
    if (!IsWindow()) SetParent(nullptr);
    flags.movableByDrag = true;
    if (flags.cacheResizeDirections) flags.resizableX = flags.resizableY = true;
    flags.tabStop = false;
    flags.modalRunning = false;
    if (controlType != kTypeEmpty && controlType != kTypeNoBackground && controlType != kTypeMenu)
        controlType = kTypeWindow;
    if (m_CaptionType == 0) m_CaptionType = kCaptionLarge;
    if (at.x > 0 || at.y > 0) position = at;
    if (styleSize.x > 1)
    {
        YStyle* style = GetStyle();
        const double zoom = style ? style->GetZoom() : 1.0;
        size = {ScaledUp(styleSize.x, zoom), ScaledUp(styleSize.y, zoom)};
    }
    m_Caption = caption;
    YWin32WindowSystem* system = GetWindowSystem();
    if (system)
    {
        size = {std::max(size.x, kSmallestWindow), std::max(size.y, kSmallestWindow)};
        const int32_t step = m_Context->sizeStep;
        if (step > 1)
        {
            size.x = int32_t((int64_t(size.x) + step - 1) / step * step);
            size.y = int32_t((int64_t(size.y) + step - 1) / step * step);
        }
        system->CreateNativeWindow(this, m_Caption, applicationWindow, position, size, noActivateWindow);
    }
    flags.noActivate = noActivateWindow;
    SetOwnerWindow(nullptr);
    SetOwner(owner);
    flags.visible = false;
    AddToWindowLists(this);
}

bool YControl::RealiseEditorWindow(bool applicationWindow, bool noActivateWindow)
{
    if (flags.hasNativeWindow) return false;
    YWin32WindowSystem* system = GetWindowSystem();
    if (!system) return false;
    flags.movableByDrag = true;
    if (flags.cacheResizeDirections) flags.resizableX = flags.resizableY = true;
    flags.tabStop = false;
    flags.modalRunning = false;
    if (controlType != kTypeEmpty && controlType != kTypeNoBackground && controlType != kTypeMenu)
        controlType = kTypeWindow;
    size = {std::max(size.x, kSmallestWindow), std::max(size.y, kSmallestWindow)};
    system->CreateNativeWindow(this, m_Caption, applicationWindow, position, size, noActivateWindow);
    flags.noActivate = noActivateWindow;
    flags.visible = false;
    AddToWindowLists(this);
    return true;
}

void YControl::SetOwner(YControl* owner)
{
    YControl* ownerWindow = owner ? owner->GetWindowOrSelf() : nullptr;
    if (ownerWindow && ownerWindow->flags.isDesktop) ownerWindow = nullptr;
    if (ownerWindow == m_OwnerWindow) return;
    if (m_OwnerWindow)
    {
        auto& list = m_OwnerWindow->m_OwnedWindows;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_OwnerWindow = ownerWindow;
    if (!ownerWindow) return;
    if (InWindowList(ownerWindow)) ownerWindow->m_OwnedWindows.push_back(this);
    if (YStyle* style = ownerWindow->GetStyle()) SetStyle(style);
}

void YControl::SetParentWindow(Win32::HWND parent)
{
    if (!HasSystemWindow()) return;
    GetWindowSystem()->SetNativeParent(this, parent);
    flags.embedded = parent != nullptr;
}

void YControl::SetWindowPosition(YPoint screen)
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (!system) return;
    const YRect area = system->GetWorkAreaAt(&screen);
    const YPoint shown = GetDisplayedSize();
    const YPoint at{FitStart(screen.x, shown.x, area.left, area.right), FitStart(screen.y, shown.y, area.top, area.bottom)};
    if (HasSystemWindow()) system->MoveWindow(this, at);
    position = at;
}

// ---- showing and hiding ----

void YControl::Show()
{
    if (!HasSystemWindow()) return;
    YWin32WindowSystem* system = GetWindowSystem();
    flags.shownWithOwner = true;
    flags.visible = true;
    {
        const bool laidOut = flags.windowRealised;
        flags.windowRealised = false;
        const YRect bounds = system->GetWindowBounds(this);
        if (bounds.right >= bounds.left) position = {bounds.left, bounds.top};
        flags.windowRealised = laidOut;
    }
    RelayoutWindow();
    if (!m_FocusControl)
    {
        for (YControl* c = m_TabNext; c && c != this; c = c->m_TabNext)
            if (c->CanFocus())
            {
                c->SetFocus();
                break;
            }
    }
    system->ShowWindowNormal(this);
    const std::vector<YControl*> owned = m_OwnedWindows;
    for (YControl* w : owned)
        if (w->flags.shownWithOwner && !w->flags.visible) w->Show();
    ActivateWindow();
}

void YControl::HideWindow()
{
    if (!HasSystemWindow()) return;
    flags.modalRunning = false;
    if (IsWindow() && flags.autoSaveState && !(flags.saveOnlyWhenAccepted && modalResult >= kModalCancelled))
        SaveStateFile();
    const std::vector<YControl*> owned = m_OwnedWindows;
    for (YControl* w : owned)
        if (w->flags.visible) w->HideWindow();
    ClearCaptureAbove();
    ReleaseNativeCapture();
    GetWindowSystem()->HideWindow(this);
    flags.visible = false;
    NotifyHidden();
}

void YControl::NotifyHidden()
{
    YControl* window = GetWindowOrSelf();
    if (window->surface) window->surface->ControlHidden(this);
    YInputEvent event;
    event.window = window;
    event.type = YInputEvent::kHidden;
    DispatchEvent(event);
    for (const auto& child : m_SubControls)
        if (child->m_Window == m_Window && child->flags.visible) child->NotifyHidden();
}

void YControl::ActivateWindow()
{
    YControl* window = GetWindowOrSelf();
    if (!window->HasSystemWindow()) return;
    YWin32WindowSystem* system = window->GetWindowSystem();
    if (YControl* owner = m_OwnerWindow)
    {
        YInputEvent event;
        event.window = owner;
        event.type = YInputEvent::kFocus;
        event.focusGained = false;
        event.otherWindow = this;
        owner->DispatchEvent(event);
        owner->MouseLeave();
        MouseLeave();
    }
    YControl* inputOwner = m_Context ? m_Context->inputOwner : nullptr;
    if (inputOwner && inputOwner != window)
    {
        system->ActivateWindow(inputOwner);
        return;
    }
    if (!inputOwner)
    {
        YControl* modal = DeepestRunningModal(ModalAncestor(this));
        if (modal && modal != this)
        {
            modal->ActivateWindow();
            return;
        }
    }
    system->ActivateWindow(window);
    YInputEvent ended;
    ended.window = this;
    ended.type = YInputEvent::kWindowEnded;
    ended.result = 1;
    OnInputEvent(ended);
    window->flags.windowActive = true;
}

YControl* YControl::FindRunningModalWindow()
{
    for (YControl* w : m_OwnedWindows)
        if (w->flags.modalRunning && w->size.x > 0 && w->size.y > 0 && w->IsShownInWindow()) return w;
    for (YControl* w : m_OwnedWindows)
        if (YControl* found = w->FindRunningModalWindow()) return found;
    return nullptr;
}

bool YControl::IsInputAllowed()
{
    YControl* window = GetWindowOrSelf();
    if (m_Context && m_Context->inputOwner) return m_Context->inputOwner == window;
    YControl* modal = DeepestRunningModal(ModalAncestor(window));
    return !modal || modal == window;
}

bool YControl::IsFreeTopLevel() const
{
    for (const YControl* c = this; c; c = c->flags.modalRunning ? c->m_OwnerWindow : nullptr)
        if (c->flags.embedded) return false;
    return true;
}

// ---- modal loops and closing ----

int32_t YControl::ShowModal()
{
    if (!HasSystemWindow()) return kModalCancelled;
    InputOwnerScope scope{m_Context, m_Context ? m_Context->inputOwner : nullptr};
    if (m_Context) m_Context->inputOwner = nullptr;
    BeginModal(false);
    GetWindowSystem()->RunModalLoop(this);
    flags.shownWithOwner = false;
    flags.modalRunning = false;
    HideWindow();
    if (YControl* owner = m_OwnerWindow)
    {
        owner->modalResult = 0;
        owner->ActivateWindow();
    }
    return modalResult;
}

void YControl::ShowModalAsync() { BeginModal(true); }

void YControl::BeginModal(bool async)
{
    flags.modalRunning = true;
    flags.asyncModal = async;
    modalResult = 0;
    // Showing activates the window: that must not count as losing the activation.
    const bool cancelOnDeactivate = flags.cancelOnDeactivate;
    flags.cancelOnDeactivate = false;
    Show();
    flags.cancelOnDeactivate = cancelOnDeactivate;
}

void YControl::EndModal(int32_t result)
{
    if (!HasSystemWindow()) return;
    if (flags.modalRunning && !flags.asyncModal)
    {
        GetWindowSystem()->EndModalLoop(this, result);
        return;
    }
    modalResult = result;
    Close();
}

bool YControl::QueryClose()
{
    if (!flags.askBeforeClose) return true;
    if (!m_Context || !m_Context->askQuestion) return true;
    return m_Context->askQuestion(YString("Are you sure you want to close the application?"));
}

void YControl::RequestClose() { OnCloseButton(); }

void YControl::OnCloseButton()
{
    if (QueryClose()) CloseTree();
}

void YControl::ToggleCollapsed()
{
    YCollapseState state;
    state.value = IsCollapsed() ? 0 : 1;
    SetCollapsed(state);
}

// ---- size and placement ----

void YControl::SetSizeAtLeastMinimum(YPoint wanted)
{
    if (wanted.x <= 0 || wanted.y <= 0)
    {
        size = minimumSize;
    }
    else
    {
        if (wanted.x == size.x && wanted.y == size.y) return;
        if (!IsCollapsed())
        {
            const bool laidOut = flags.windowRealised;
            flags.windowRealised = false;
            size = {std::max(wanted.x, minimumSize.x), std::max(wanted.y, minimumSize.y)};
            flags.windowRealised = laidOut;
        }
    }
    if (!flags.windowRealised) return;
    if (IsWindow())
    {
        RelayoutWindow();
    }
    else if (flags.visible)
    {
        Invalidate();
        UpdatePlacement();
    }
}

void YControl::PlacePopupNear(YControl* anchor, bool below)
{
    flags.moveToScreenCenter = false;
    flags.saveWindowPos = false;
    ComputeSizes();
    flags.sizesComputed = true;
    YWin32WindowSystem* system = GetWindowSystem();
    if (!system || !anchor) return;
    YControl* anchorWindow = anchor->GetWindowOrSelf();
    YPoint origin{0, 0};
    if (anchorWindow->HasSystemWindow())
    {
        const YPoint screen = system->GetCursorScreenPos();
        const YPoint inWindow = system->GetCursorWindowPos(anchorWindow);
        origin = {screen.x - inWindow.x, screen.y - inWindow.y};
    }
    const YRect area = anchorWindow->HasSystemWindow() ? system->GetMonitorWorkArea(anchorWindow) : system->GetWorkAreaAt(nullptr);
    const YPoint shown = GetDisplayedSize();
    const YPoint anchorShown = anchor->GetDisplayedSize();
    const YPoint anchorAt = anchor->IsWindow() ? YPoint{0, 0} : anchor->absolutePosition;
    const int64_t y = int64_t(origin.y) + anchorAt.y + (below ? anchorShown.y : 0);
    const int64_t x = int64_t(origin.x) + anchorAt.x + anchorShown.x / 2 - shown.x / 2;
    position = {FitStart(x, shown.x, area.left, area.right), FitStart(y, shown.y, area.top, area.bottom)};
    SetSizeAtLeastMinimum(size);
    PushWindowRect();
}

int32_t YControl::PlaceAtCursor()
{
    ComputeSizes();
    YWin32WindowSystem* system = GetWindowSystem();
    const YPoint at = system && HasSystemWindow() ? system->GetCursorScreenPos() : YPoint{0, 0};
    SetWindowPosition(at);
    return ShowModal();
}

// ---- caption commands ----

void YControl::Maximize() { ChangeMaximized(true); }
void YControl::RestoreWindow() { ChangeMaximized(false); }

void YControl::ChangeMaximized(bool maximize)
{
    if (!HasSystemWindow() || !(flags.resizableX || flags.resizableY)) return;
    YWin32WindowSystem* system = GetWindowSystem();
    system->SetMouseCapture(this, false);
    if (maximize)
        system->MaximizeWindow(this);
    else
        system->RestoreWindow(this);
    resizeEdges = 0;
    flags.moving = false;
}

void YControl::ToggleMaximize()
{
    if (IsMaximized())
        RestoreWindow();
    else
        Maximize();
}

bool YControl::IsMaximized() const { return HasSystemWindow() && GetWindowSystem()->IsWindowMaximized(const_cast<YControl*>(this)); }

void YControl::Minimize()
{
    if (!IsFreeTopLevel()) return;
    for (YControl* c = this; c; c = c->flags.modalRunning ? c->m_OwnerWindow : nullptr)
    {
        if (!c->HasSystemWindow()) continue;
        c->GetWindowSystem()->SetMouseCapture(c, false);
        c->GetWindowSystem()->MinimizeWindow(c);
    }
    resizeEdges = 0;
    flags.moving = false;
}

void YControl::RepaintNow()
{
    if (!flags.windowRealised) return;
    Invalidate();
    if (!HasSystemWindow()) return;
    FlushInvalidRect();
    GetWindowSystem()->UpdateWindowNow(this);
}

// ---- style changes ----

void YControl::StyleChanged()
{
    ResetInputState();
    ReleaseStyle();
    ClearManagedSizes();
    flags.sizesComputed = false;
}

void YControl::ReleaseStyle()
{
    if (!flags.rectanglesValid) return;
    flags.rectanglesValid = false;
    if (YControl* window = GetWindowOrSelf(); window->surface) window->surface->ControlRemoved(this);
    for (auto& child : m_SubControls) child->ReleaseStyle();
}

void YControl::ClearManagedSizes()
{
    if (flags.managed && flags.applyComputedSize) size = {};
    for (auto& child : m_SubControls) child->ClearManagedSizes();
}

// ---- display scale ----

void YControl::Rescale(double old, double now)
{
    if (!(old > 0) || !(now > 0)) return;
    ResetInputState();
    ReleaseStyle();
    const YPoint shown = GetDisplayedSize();
    if (HasSystemWindow())
    {
        const YRect bounds = GetWindowSystem()->GetWindowBounds(this);
        if (bounds.right >= bounds.left) position = {bounds.left, bounds.top};
    }
    const auto scaled = [&](int32_t length) {
        return int32_t(std::clamp(std::trunc(double(length) * now / old), 0.0, double(kUnlimited)));
    };
    size = {scaled(shown.x), scaled(shown.y)};
    flags.sizesComputed = false;
    if (flags.windowRealised)
    {
        if (IsWindow())
        {
            RelayoutWindow();
        }
        else
        {
            Invalidate();
            UpdatePlacement();
        }
    }
    OnWindowResized(size);
}

void YControl::RefreshStyle()
{
    flags.sizesComputed = false;
    if (IsWindow() && flags.windowRealised)
    {
        RelayoutWindow();
    }
    else if (flags.visible && flags.windowRealised)
    {
        Invalidate();
        UpdatePlacement();
    }
    else
    {
        ComputeSizes();
    }
}

// ---- the frameless pop-up ----

YEditorWindow::YEditorWindow(YControl* desktop, YControl* owner, const YString& name) : YControl(desktop, name)
{
    YControl* ownerWindow = owner && !owner->flags.isDesktop ? owner->GetWindowOrSelf() : nullptr;
    InitWindow(ownerWindow, YString(), true, {0, 0}, {1, 1}, false);
    flags.activateOnHover = true;
    flags.cancelOnDeactivate = true;
    flags.moveToScreenCenter = false;
    flags.autoSaveState = false;
    flags.styleDragArea = false;
    SetCaptionType(0);
    controlType = kTypeMenu;
}
