// The window procedure of the window system's class: every message of an editor window passes
// here on the GUI thread, under the GUI message lock and the message-loop counter's check guard,
// and becomes a call on the window control: input events, focus, closing, sizes, dropped files,
// scale checks and the paint cycle.
#include "gui/window/YWin32WindowSystem.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "graphics/YGdi.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/draw/YDrawerOpenGL.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWindowTouch.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsCallGuard.h"
#include "io/YFile.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32User.h"

#include <algorithm>
#include <vector>

using namespace Win32;

namespace
{
constexpr UINT kPointerUpdate = 0x0245;  // WM_POINTERUPDATE
constexpr UINT kPointerUp = 0x0247;      // WM_POINTERUP
constexpr UINT kHelp = 0x0053;           // WM_HELP
constexpr UINT kStyleChanging = 0x007C;  // WM_STYLECHANGING
constexpr UINT kStyleChanged = 0x007D;   // WM_STYLECHANGED
constexpr UINT kEndModalMessage = WM_USER;
constexpr UINT kDropNameCapacity = 1024;
constexpr int64_t kNoLimit = YControl::kUnlimited;
// A closes-on-focus-loss pop-up ignores a focus loss this soon after its modal loop started.
constexpr uint64_t kFocusLossGraceMs = 100;

YWin32WindowSystem* SystemOf(const YControl* control)
{
    YWindows* windows = YWindows::Get();
    return windows ? windows->GetWindowSystem() : nullptr;
    (void)control;
}

YPoint PointOfLParam(LPARAM lparam)
{
    return {int32_t(int16_t(uint16_t(lparam & 0xFFFF))), int32_t(int16_t(uint16_t((lparam >> 16) & 0xFFFF)))};
}

// ---- input ----

uint8_t ButtonsOfWParam(WPARAM wparam)
{
    uint8_t bits = 0;
    if (wparam & MK_LBUTTON) bits |= YInputEvent::kButtonLeft;
    if (wparam & MK_MBUTTON) bits |= YInputEvent::kButtonMiddle;
    if (wparam & MK_RBUTTON) bits |= YInputEvent::kButtonRight;
    if (wparam & MK_CONTROL) bits |= YInputEvent::kModifierCtrl;
    if (wparam & MK_SHIFT) bits |= YInputEvent::kModifierShift;
    if (GetAsyncKeyState(VK_MENU) & 0x8000) bits |= YInputEvent::kModifierAlt;
    return bits;
}

// The pointer's position in the window's client area now.
YPoint CursorInWindow(HWND hwnd)
{
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    return {p.x, p.y};
}

// True while a button event falls in the interval after a window was hidden; once the interval
// is over it is closed for good.
bool InSuppressionInterval()
{
    YWindows* windows = YWindows::Get();
    if (!windows) return false;
    const uint64_t until = windows->m_SuppressUntil.load();
    if (until == 0) return false;
    const uint64_t now = YWin32WindowSystem::Now();
    if (now < until && now >= windows->m_SuppressFrom.load()) return true;
    windows->m_SuppressUntil = 0;
    return false;
}

LRESULT WndProcMouse(HWND hwnd, WPARAM wparam, LPARAM lparam, YControl* window, int32_t type, int32_t wheelDelta,
                     bool positionFromSystem, bool isPress)
{
    YWin32WindowSystem* system = SystemOf(window);
    if ((system && !system->IsMouseInputOn()) || !window->IsInputAllowed()) return 0;
    YInputEvent event;
    event.position = PointOfLParam(lparam);
    if (GetActiveWindow() != hwnd)
    {
        const YNativeWindow* record = YNativeWindow::Find(window);
        const bool mayActivate = g_EnablePluginKeyboardInput.load() || !record || !record->childWindow;
        if (mayActivate)
        {
            if (!isPress) return 0;  // moves, releases and wheels over an inactive window
            window->ActivateWindow();
        }
    }
    if (positionFromSystem)
    {
        event.position = CursorInWindow(hwnd);
        event.buttons = system ? system->GetMouseButtons() : 0;
    }
    else
    {
        event.buttons = ButtonsOfWParam(wparam);
    }
    if (type != YInputEvent::kMove && InSuppressionInterval()) return 1;
    event.window = window;
    event.type = type;
    event.wheelDelta = wheelDelta;
    return window->DispatchEvent(event);
}

LRESULT MouseMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, YControl* window)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kMove, 0, false, false);
    case WM_LBUTTONDOWN:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kLeftPress, 0, false, true);
    case WM_RBUTTONDOWN:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kRightPress, 0, false, true);
    case WM_MBUTTONDOWN:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kMiddlePress, 0, false, true);
    case WM_LBUTTONUP:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kLeftRelease, 0, false, false);
    case WM_RBUTTONUP:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kRightRelease, 0, false, false);
    case WM_MBUTTONUP:
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kMiddleRelease, 0, false, false);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    {
        // The double click first; a window that does not take it gets a plain press where the
        // pointer is now.
        const int32_t index = message == WM_LBUTTONDBLCLK ? 0 : message == WM_RBUTTONDBLCLK ? 1 : 2;
        const LRESULT handled =
            WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kLeftDoubleClick + index, 0, false, true);
        if (handled != 0) return handled;
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kLeftPress + index, 0, true, true);
    }
    case WM_MOUSEWHEEL:
        // lparam holds screen coordinates here: the position comes from the pointer.
        return WndProcMouse(hwnd, wparam, lparam, window, YInputEvent::kWheel, int16_t(uint16_t(wparam >> 16)), true,
                            false);
    default:
        return 0;
    }
}

// Keys and characters. An event no control takes goes to the default procedure and stays
// unhandled: it is not handed on to other clients' windows.
LRESULT KeyMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, YControl* window, int32_t type)
{
    YWin32WindowSystem* system = SystemOf(window);
    if (system && !system->IsKeyboardInputOn()) return 0;
    YInputEvent event;
    event.window = window;
    event.type = type;
    event.position = CursorInWindow(hwnd);
    event.buttons = system ? system->GetMouseButtons() : 0;
    if (type == YInputEvent::kCharacter)
        event.character = char16_t(wparam & 0xFFFF);
    else
        event.keyCode = int32_t(wparam);
    const LRESULT result = window->DispatchEvent(event);
    if (result != 0) return result;
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// ---- sizes ----

// One dimension of WM_SIZING: the proposed extent clamped by the window's limits. A window that
// is not resizable in this direction keeps its minimum.
int32_t ClampSizingExtent(int32_t extent, bool resizable, int32_t minimum, int32_t maximum)
{
    const int64_t upper = resizable ? (maximum == kNoLimit ? INT64_MAX : int64_t(maximum) + 1) : int64_t(minimum) + 1;
    int64_t e = std::min<int64_t>(extent, upper);
    e = std::max<int64_t>(e, int64_t(minimum) + 1);
    return int32_t(std::min<int64_t>(e, INT32_MAX));
}

void OnSizing(YControl* window, RECT* proposed)
{
    proposed->right = proposed->left + ClampSizingExtent(proposed->right - proposed->left, window->flags.resizableX,
                                                         window->minimumSize.x, window->maximumSize.x);
    proposed->bottom = proposed->top + ClampSizingExtent(proposed->bottom - proposed->top, window->flags.resizableY,
                                                         window->minimumSize.y, window->maximumSize.y);
}

void OnSize(HWND hwnd, WPARAM kind, LPARAM lparam, YControl* window, YWin32WindowSystem* system)
{
    if (kind == SIZE_RESTORED)
    {
        window->OnWindowResized({int32_t(lparam & 0xFFFF), int32_t((lparam >> 16) & 0xFFFF)});
    }
    else if (kind == SIZE_MAXIMIZED && system)
    {
        // The system's maximized state is never kept: the window becomes a normal window that
        // covers the work area of its screen.
        const YRect area = system->GetMonitorWorkArea(window);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        MoveWindow(hwnd, area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1, TRUE);
    }
    if (system) system->UpdateWindowScale(window);
}

void OnKillFocus(WPARAM wparam, YControl* window, YWin32WindowSystem* system)
{
    YControl* other = nullptr;
    if (HWND gaining = reinterpret_cast<HWND>(wparam))
    {
        auto* candidate = reinterpret_cast<YControl*>(GetWindowLongPtrW(gaining, GWLP_USERDATA));
        if (YWindows* windows = YWindows::Get())
        {
            const auto& list = windows->GetWindowList();
            if (std::find(list.begin(), list.end(), candidate) != list.end()) other = candidate;
        }
    }
    if (window->flags.modalRunning && window->flags.cancelOnDeactivate && system &&
        YWin32WindowSystem::Now() - system->GetModalLoopStart() < kFocusLossGraceMs)
        return;
    YInputEvent event;
    event.window = window;
    event.type = YInputEvent::kFocus;
    event.focusGained = false;
    event.otherWindow = other;
    window->DispatchEvent(event);
}

LRESULT OnDropFiles(HWND hwnd, WPARAM wparam, LPARAM lparam, YControl* window)
{
    HDROP drop = reinterpret_cast<HDROP>(wparam);
    std::vector<YString> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        char16_t name[kDropNameCapacity];
        const UINT length = DragQueryFileW(drop, i, name, kDropNameCapacity);
        if (length == 0) break;
        // The absolute form has '/' as its only separator, so no doubled separators remain to fold.
        paths.push_back(YFile::MakeAbsolutePath(YString::FromUTF16(name, int32_t(length))));
    }
    DragFinish(drop);
    if (window->OnDropFiles(paths)) return 0;
    return DefWindowProcW(hwnd, WM_DROPFILES, wparam, lparam);
}

// ---- painting ----

// The size the window paints at: while collapsed the larger of its widths and the collapsed
// height.
YPoint PaintSize(YControl* window)
{
    if (!window->IsCollapsed()) return window->size;
    return {std::max(window->size.x, window->collapsedSize.x), window->collapsedSize.y};
}

void PaintWindow(YControl* window, RECT update, HDC paintDC)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record) return;
    if (update.right <= update.left && update.bottom <= update.top) return;
    const YPoint size = PaintSize(window);
    if (size.x <= 0 || size.y <= 0) return;
    if (YDrawerOpenGL* gl = record->openGLDrawer.get())
    {
        // The drawer decides whether this frame repaints whole; a new size repaints everything.
        gl->BeginPaint(size, 1.0, 1.0);
        if (record->openGLFrameSize != size)
        {
            record->openGLFrameSize = size;
            window->fullRepaint = true;
        }
        window->PerformPaintDispatch();
        gl->EndPaint();
        return;
    }
    YDeviceContext target = YDeviceContext::Borrow(paintDC);
    YBitmap& buffer = record->backBuffer;
    if (buffer.GetWidth() != size.x || buffer.GetHeight() != size.y)
    {
        buffer.SetSizeSystem(size.x, size.y);
        window->InvalidateAll();
        update = {0, 0, size.x, size.y};
    }
    // Documentation screenshots show every control, whatever was marked since the last paint.
    if (const YGUIContext* context = window->GetContext(); context && context->documentationMode != 0)
        window->InvalidateAll();
    window->PerformPaintDispatch();
    YGDIBitmap* section = buffer.GetSystemBitmap();
    if (!section) return;
    YDeviceContext memory;
    memory.CreateCompatible(target);
    memory.SelectObject(*section);
    target.BitBlt(update.left, update.top, update.right - update.left, update.bottom - update.top, memory, update.left,
                  update.top, SRCCOPY);
    memory.RestoreObject(*section);
}

void OnPaint(HWND hwnd, YControl* window, YWin32WindowSystem* system)
{
    RECT update;
    if (!GetUpdateRect(hwnd, &update, FALSE)) return;
    YCriticalSection* paintLock = system ? &system->GetPaintLock() : nullptr;
    if (paintLock) paintLock->Lock(true);
    struct Unlock
    {
        YCriticalSection* lock;
        ~Unlock()
        {
            if (lock) lock->Unlock();
        }
    } unlock{paintLock};
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    struct End
    {
        HWND hwnd;
        PAINTSTRUCT* ps;
        ~End() { EndPaint(hwnd, ps); }
    } end{hwnd, &ps};
    PaintWindow(window, ps.rcPaint, dc);
    DragAcceptFiles(hwnd, window->flags.acceptFiles);
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, YControl* window,
                      YWin32WindowSystem* system, LRESULT& result)
{
    switch (message)
    {
    case WM_CREATE:
    case WM_SHOWWINDOW:
    case kHelp:
        return 0;
    case WM_DESTROY:
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
    case WM_NCHITTEST:
        return 1;  // all client area, never erased; pointer shapes come from the controls
    case WM_MOVE:
        window->position = PointOfLParam(lparam);
        if (system) system->UpdateWindowScale(window);
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_SIZE:
        OnSize(hwnd, wparam, lparam, window, system);
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_SETFOCUS:
    {
        window->ActivateWindow();
        if (!window->IsInputAllowed()) return 0;
        YInputEvent event;
        event.window = window;
        event.type = YInputEvent::kFocus;
        event.focusGained = true;
        window->DispatchEvent(event);
        return 0;
    }
    case WM_KILLFOCUS:
        OnKillFocus(wparam, window, system);
        return 0;
    case WM_PAINT:
        OnPaint(hwnd, window, system);
        return 0;
    case WM_CLOSE:
        // A modal window asked to close ends with the cancel result.
        if (window->flags.modalRunning && system)
            system->EndModalLoop(window, YControl::kModalCancelled);
        else if (window->flags.modalRunning)
            PostMessageW(hwnd, kEndModalMessage, 0, reinterpret_cast<LPARAM>(window));
        else
            window->RequestClose();
        return 0;
    case kStyleChanging:
    case kStyleChanged:
    case WM_SYSCOMMAND:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return KeyMessage(hwnd, message, wparam, lparam, window, YInputEvent::kKeyDown);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return KeyMessage(hwnd, message, wparam, lparam, window, YInputEvent::kKeyUp);
    case WM_CHAR:
        return KeyMessage(hwnd, message, wparam, lparam, window, YInputEvent::kCharacter);
    case WM_TIMER:
        if (system) system->UpdateWindowScale(window);
        return 0;
    case WM_SIZING:
        OnSizing(window, reinterpret_cast<RECT*>(lparam));
        return 0;
    case WM_CAPTURECHANGED:
        window->OnCaptureLost();
        return 0;
    case WM_DROPFILES:
        return OnDropFiles(hwnd, wparam, lparam, window);
    case WM_MOUSELEAVE:
        if (!system || system->IsMouseInputOn()) window->MouseLeave();
        return 0;
    case WM_DPICHANGED:
        if (system) system->UpdateWindowScale(window);
        return 0;
    case YWin32WindowSystem::kMessageShow:
        ShowWindow(hwnd, SW_SHOWNORMAL);
        return 0;
    case YWin32WindowSystem::kMessageHide:
        if (system)
            system->HideWindow(window);
        else
            ShowWindow(hwnd, SW_HIDE);
        return 0;
    default:
        break;
    }
    if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
    {
        result = MouseMessage(hwnd, message, wparam, lparam, window);
        return result;
    }
    if (message >= kPointerUpdate && message <= kPointerUp)  // touch and pen: never made into mouse messages
        return WndProcTouch(hwnd, message, wparam, lparam, window, InSuppressionInterval());
    return DefWindowProcW(hwnd, message, wparam, lparam);
}
}  // namespace

LRESULT YWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* window = reinterpret_cast<YControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
    // While a window is documented no input or other message reaches the others.
    if (const YGUIContext* context = window->GetContext();
        context && context->documentedWindow && context->documentedWindow != window)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    YWin32WindowSystem* system = SystemOf(window);
    LRESULT result = 0;
    try
    {
        YLock lock(GetGUIMessageLock());
        YWindowsCallGuard::Check(system);
        try
        {
            result = HandleMessage(hwnd, message, wparam, lparam, window, system, result);
        }
        catch (const YException&)
        {
        }
        catch (...)
        {
            YLogForeignException("YWindowProc (messages)");
        }
        return result;
    }
    catch (const YException&)
    {
        // Refused: another thread runs a window operation. The default procedure takes the
        // message; a paint it validated is asked for again, so that it is not lost.
        const LRESULT answer = DefWindowProcW(hwnd, message, wparam, lparam);
        if (message == WM_PAINT) InvalidateRect(hwnd, nullptr, FALSE);
        return answer;
    }
}
