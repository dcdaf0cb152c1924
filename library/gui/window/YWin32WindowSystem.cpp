#include "gui/window/YWin32WindowSystem.h"

#include "gui/draw/YDrawerOpenGL.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YControl.h"
#include "gui/draw/YDrawerOpenGL.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWindowPaintSurface.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsCallGuard.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32Wgl.h"
#include "runtime/YModule.h"

#include <cmath>
#include <cstdio>

using namespace Win32;

namespace
{
// Window styles: the pop-up of creation, and the child style of an embedded window.
constexpr DWORD kPopupStyle = 0x840B0000u;  // WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
constexpr DWORD kChildStyle = 0x440B0000u;  // WS_CHILD | WS_CLIPSIBLINGS | WS_SYSMENU | WS_GROUP | WS_TABSTOP
constexpr UINT kClassStyle = CS_DBLCLKS | CS_PARENTDC;
constexpr UINT_PTR kScaleTimerId = 0;
constexpr UINT kScaleTimerMs = 200;
constexpr double kBaseDpi = 96.0;

uint64_t (*g_TestClock)() = nullptr;

std::u16string WideOf(const YString& text)
{
    std::u16string wide(size_t(text.GetLength()), u'\0');
    text.CopyChars(wide.data(), 0, text.GetLength());
    return wide;
}

YRect InclusiveOf(const RECT& r) { return {r.left, r.top, r.right - 1, r.bottom - 1}; }

HWND HandleOf(const YControl* window)
{
    const YNativeWindow* record = window ? YNativeWindow::Find(window) : nullptr;
    return record ? record->handle : nullptr;
}

// The effective DPI of the screen nearest point, or 0 when the system cannot tell.
UINT ScreenDpiAt(POINT point)
{
    using DpiForMonitor = HRESULT (*)(HMONITOR, int, UINT*, UINT*);
    auto query = reinterpret_cast<DpiForMonitor>(GetSystemProcAddress(u"SHCore.dll", "GetDpiForMonitor"));
    if (!query) return 0;
    UINT x = 0, y = 0;
    if (query(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y) != 0) return 0;
    return x;
}
}  // namespace

YCriticalSection& GetGUIMessageLock()
{
    // Never destroyed: windows of modules still going may take it while the process ends.
    static YCriticalSection* lock = new YCriticalSection();
    return *lock;
}

YNativeWindow* YNativeWindow::Find(const YControl* window)
{
    return static_cast<YNativeWindow*>(window->extensionSlots.Get(kTag, kHomeSlot));
}

YNativeWindow::YNativeWindow() : softwareDrawer(&backBuffer) {}

YNativeWindow::~YNativeWindow()
{
    if (openGLDrawer) openGLDrawer->ReleaseContext();
    if (!handle) return;
    SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
    Win32::DestroyWindow(handle);
}

YWindowsCallGuard::YWindowsCallGuard(YWin32WindowSystem* system) : m_System(system)
{
    if (!m_System) return;
    std::lock_guard<std::mutex> g(m_System->m_CounterLock);
    ++m_System->m_LoopCounter;
    m_System->m_LoopOwner = GetCurrentThreadId();
}

YWindowsCallGuard::~YWindowsCallGuard()
{
    if (!m_System) return;
    std::lock_guard<std::mutex> g(m_System->m_CounterLock);
    --m_System->m_LoopCounter;
}

void YWindowsCallGuard::Check(YWin32WindowSystem* system)
{
    if (!system) return;
    std::lock_guard<std::mutex> g(system->m_CounterLock);
    if (system->m_LoopCounter > 0 && system->m_LoopOwner != GetCurrentThreadId())
        throw YException(YString("MessageLoopCounter not available."));
}

YWin32WindowSystem::YWin32WindowSystem() : m_PaintLock(std::make_unique<YCriticalSection>()) {}

YWin32WindowSystem::~YWin32WindowSystem()
{
    if (!m_ClassName.empty()) UnregisterClassW(m_ClassName.c_str(), nullptr);
}

uint64_t YWin32WindowSystem::Now() { return g_TestClock ? g_TestClock() : uint64_t(timeGetTime()); }
void YWin32WindowSystem::SetClockForTests(uint64_t (*clock)()) { g_TestClock = clock; }

void YWin32WindowSystem::Initialize(YWindows* owner)
{
    m_Owner = owner;
    m_GUIThread = GetCurrentThreadId();
    m_SystemCursors = true;

    char hex[2 * sizeof(void*) + 1];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    m_ClassName = u"YWindow";
    for (const char* c = hex; *c; ++c) m_ClassName.push_back(char16_t(*c));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = kClassStyle;
    wc.lpfnWndProc = &YWindowProc;
    wc.lpszClassName = m_ClassName.c_str();
    RegisterClassExW(&wc);  // a failure shows when windows cannot be made

    if (!g_HighDPI.load()) return;
    using Awareness = HRESULT (*)(void*, int*);
    if (auto query = reinterpret_cast<Awareness>(GetSystemProcAddress(u"SHCore.dll", "GetProcessDpiAwareness")))
    {
        int awareness = 0;
        if (query(nullptr, &awareness) == 0) m_DpiAwareness = awareness;
    }
    if (m_DpiAwareness == 0) return;
    if (const UINT dpi = ScreenDpiAt(POINT{0, 0})) m_SystemScale = std::max(dpi / kBaseDpi, 1.0);
}

void YWin32WindowSystem::SetInputEnabled(bool mouse, bool keyboard)
{
    m_MouseInput = mouse;
    m_KeyboardInput = keyboard;
}

// ---- native windows ----

void YWin32WindowSystem::CreateNativeWindow(YControl* window, const YString& caption, bool applicationWindow,
                                            YPoint position, YPoint size, bool childWindow)
{
    auto owned = std::make_unique<YNativeWindow>();
    YNativeWindow* record = owned.get();
    record->scale = m_SystemScale;
    record->childWindow = childWindow;
    window->extensionSlots.Insert(YNativeWindow::kTag, YNativeWindow::kHomeSlot, std::move(owned));

    const DWORD exStyle = WS_EX_TOPMOST | WS_EX_ACCEPTFILES | (applicationWindow ? 0 : WS_EX_TOOLWINDOW);
    const YPoint at = childWindow ? YPoint{0, 0} : position;
    const std::u16string title = WideOf(caption);
    HWND handle = CreateWindowExW(exStyle, m_ClassName.c_str(), title.c_str(), kPopupStyle, at.x, at.y, size.x, size.y,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!handle)
    {
        ShowWarningBox(YString("Sorry, your system is out of resources.\n\nInformation: Could not create a window."));
        return;
    }
    record->handle = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    window->flags.hasNativeWindow = true;
    if (!window->surface)
    {
        // A new surface repaints whole until OpenGL set-up, or the caller, says otherwise.
        window->surface = std::make_unique<YWindowPaintSurface>(this);
        window->fullRepaint = true;
    }
    if (childWindow && m_DpiAwareness != 0) SetTimer(handle, kScaleTimerId, kScaleTimerMs, nullptr);
    if (g_GPUAcceleration.load() == 0) return;
    SetUpOpenGL(window);
}

bool YWin32WindowSystem::SetUpOpenGL(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return false;
    auto drawer = std::make_unique<YDrawerOpenGL>();
    if (drawer->CreateContext(record->handle))
    {
        drawer->Attach(window);
        record->openGLDrawer = std::move(drawer);
        return true;
    }
    const YString error = drawer->GetErrorText();
    drawer.reset();
    g_GPUAcceleration.store(0);
    YString text("Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please "
                 "consider buying a modern graphics card. If this occurs commonly, use software settings to disable "
                 "GPU acceleration permanently.\n\nInformation: ");
    text.Append(error);
    ShowWarningBox(text);
    return false;
}

void YWin32WindowSystem::DestroyWindow(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record) return;
    if (record->openGLDrawer) record->openGLDrawer->ReleaseContext();
    if (HWND handle = record->handle)
    {
        // Messages still arriving go to the default procedure from now on.
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        record->handle = nullptr;
        YWindowsCallGuard guard(this);
        Win32::DestroyWindow(handle);
    }
    window->extensionSlots.Remove(YNativeWindow::kTag, YNativeWindow::kHomeSlot);
    window->flags.hasNativeWindow = false;
}

void YWin32WindowSystem::SetNativeParent(YControl* window, HWND parent)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return;
    {
        YWindowsCallGuard guard(this);
        Win32::SetParent(record->handle, parent);  // a failure is ignored
        SetWindowLongPtrW(record->handle, GWL_STYLE, LONG_PTR(parent ? kChildStyle : kPopupStyle));
    }
    record->nativeParent = parent;
    UpdateWindowScale(window);
}

HWND YWin32WindowSystem::GetNativeHandle(const YControl* window) const { return HandleOf(window); }

// ---- state ----

bool YWin32WindowSystem::IsWindowShown(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return false;
    YWindowsCallGuard guard(this);
    return IsWindowVisible(handle);
}

YControl* YWin32WindowSystem::GetForegroundControl()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground || GetWindowLongPtrW(foreground, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&YWindowProc))
        return nullptr;
    return reinterpret_cast<YControl*>(GetWindowLongPtrW(foreground, GWLP_USERDATA));
}

void YWin32WindowSystem::ShowWindowNormal(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    if (GetCurrentThreadId() != m_GUIThread)
    {
        PostMessageW(handle, kMessageShow, 0, 0);
        return;
    }
    YWindowsCallGuard guard(this);
    ShowWindow(handle, SW_SHOWNORMAL);
}

void YWin32WindowSystem::HideWindow(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    // The system (an X connection) belongs to the GUI thread: others ask it to hide the window.
    if (GetCurrentThreadId() != m_GUIThread)
    {
        PostMessageW(handle, kMessageHide, 0, 0);
        return;
    }
    {
        YWindowsCallGuard guard(this);
        ShowWindow(handle, SW_HIDE);
    }
    if (m_Owner)
    {
        const uint64_t now = Now();
        m_Owner->m_SuppressFrom = now;
        m_Owner->m_SuppressUntil = now + kSuppressAfterHideMs;
    }
}

void YWin32WindowSystem::ActivateWindow(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return;
    if (GetFocus() == record->handle) return;  // already active: nothing to send again
    YWindowsCallGuard guard(this);
    ReleaseCapture();
    SetForegroundWindow(record->nativeParent ? record->nativeParent : record->handle);
    // An embedded window leaves the keyboard to the host unless plug-in keyboard input is on.
    if (g_EnablePluginKeyboardInput.load() || !record->childWindow) Win32::SetFocus(record->handle);
}

void YWin32WindowSystem::MaximizeWindow(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle || record->maximized) return;
    record->maximized = true;
    record->savedBounds = GetWindowBounds(window);
    const YRect area = GetMonitorWorkArea(window->GetWindow() ? window->GetWindow() : window);
    YWindowsCallGuard guard(this);
    Win32::MoveWindow(record->handle, area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1, TRUE);
}

void YWin32WindowSystem::RestoreWindow(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return;
    if (IsWindowMinimized(window))
    {
        YWindowsCallGuard guard(this);
        ShowWindow(record->handle, SW_RESTORE);
        record->maximized = false;
        return;
    }
    if (!record->maximized) return;
    record->maximized = false;
    const YRect& r = record->savedBounds;
    if (r.right < r.left || r.bottom < r.top) return;
    YWindowsCallGuard guard(this);
    Win32::MoveWindow(record->handle, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, TRUE);
}

void YWin32WindowSystem::MinimizeWindow(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    YWindowsCallGuard guard(this);
    ShowWindow(handle, SW_MINIMIZE);
}

bool YWin32WindowSystem::IsWindowMaximized(YControl* window)
{
    const YNativeWindow* record = YNativeWindow::Find(window);
    return record && record->handle && record->maximized;
}

bool YWin32WindowSystem::IsWindowMinimized(YControl* window)
{
    HWND handle = HandleOf(window);
    return handle && IsIconic(handle);
}

// ---- placement ----

YRect YWin32WindowSystem::GetMonitorWorkArea(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return GetWorkAreaAt(nullptr);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info)) return GetWorkAreaAt(nullptr);
    return InclusiveOf(info.rcWork);
}

YRect YWin32WindowSystem::GetWorkAreaAt(const YPoint* point)
{
    RECT work{0, 0, 0, 0};
    if (point)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{point->x, point->y}, MONITOR_DEFAULTTONEAREST), &info);
        work = info.rcWork;
    }
    else
    {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    return InclusiveOf(work);
}

double YWin32WindowSystem::GetScaleFactor(YControl* window)
{
    const YNativeWindow* record = window ? YNativeWindow::Find(window) : nullptr;
    if (g_HighDPI.load() && m_DpiAwareness != 0 && record) return record->scale;
    return m_SystemScale;
}

void YWin32WindowSystem::UpdateWindowScale(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle || !g_HighDPI.load() || m_DpiAwareness == 0) return;
    double now = m_SystemScale;
    using DpiForWindow = UINT (*)(HWND);
    if (auto query = reinterpret_cast<DpiForWindow>(GetSystemProcAddress(u"user32.dll", "GetDpiForWindow")))
    {
        now = query(record->handle) / kBaseDpi;  // no lower bound on this path
    }
    else
    {
        const YRect b = GetWindowBounds(window);
        if (const UINT dpi = ScreenDpiAt(POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2}))
            now = std::max(dpi / kBaseDpi, 1.0);
    }
    if (std::fabs(now - record->scale) < 1e-10) return;
    const double old = record->scale;
    record->scale = now;
    window->Rescale(old, now);
}

void YWin32WindowSystem::MoveWindow(YControl* window, YPoint position)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    {
        YWindowsCallGuard guard(this);
        SetWindowPos(handle, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    window->position = position;
    UpdateWindowScale(window);
}

void YWin32WindowSystem::SetWindowRect(YControl* window, const YRect& rect)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return;
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    {
        YWindowsCallGuard guard(this);
        if (record->childWindow)
            SetWindowPos(record->handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(record->handle, nullptr, rect.left, rect.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UpdateWindowScale(window);
}

YRect YWin32WindowSystem::GetWindowBounds(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return {0, 0, -1, -1};
    RECT r{};
    YWindowsCallGuard guard(this);
    GetWindowRect(handle, &r);
    return InclusiveOf(r);
}

void YWin32WindowSystem::SetWindowTitle(YControl* window)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    const std::u16string title = WideOf(window->GetCaption());
    YWindowsCallGuard guard(this);
    SetWindowTextW(handle, title.c_str());
}

// ---- painting ----

void YWin32WindowSystem::InvalidateWindowRect(YControl* control, const YRect* rect)
{
    HWND handle = HandleOf(control->GetWindow() ? control->GetWindow() : control);
    if (!handle) return;
    if (!rect)
    {
        InvalidateRect(handle, nullptr, FALSE);
        return;
    }
    const RECT r{rect->left, rect->top, rect->right, rect->bottom};
    InvalidateRect(handle, &r, FALSE);
}

void YWin32WindowSystem::UpdateWindowNow(YControl* control)
{
    HWND handle = HandleOf(control->GetWindow() ? control->GetWindow() : control);
    if (!handle) return;
    YWindowsCallGuard guard(this);
    UpdateWindow(handle);
}

YDrawer* YWin32WindowSystem::GetWindowDrawer(YControl* window)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record) return nullptr;
    YDrawer& drawer = record->openGLDrawer ? static_cast<YDrawer&>(*record->openGLDrawer) : record->softwareDrawer;
    drawer.SetClipRect({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

void YWin32WindowSystem::RenderWindow(YControl* window, YBitmap& bitmap)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (!record || !record->handle) return;
    if (record->openGLDrawer)
    {
        // The frame is read before the buffers swap, inside the paint it forces.
        if (record->openGLDrawer->GetScreenShot(bitmap)) return;
    }
    InvalidateWindowRect(window, nullptr);
    UpdateWindowNow(window);
    bitmap.CopyFrom(record->backBuffer);
    bitmap.SetAlpha(255);
}

// ---- loops and pointer ----

void YWin32WindowSystem::SetMouseCapture(YControl* window, bool capture)
{
    HWND handle = HandleOf(window);
    if (!handle) return;
    YWindowsCallGuard guard(this);
    if (capture)
        SetCapture(handle);
    else if (GetCapture() == handle)
        ReleaseCapture();
}


uint8_t YWin32WindowSystem::GetMouseButtons() const
{
    struct KeyBit
    {
        int key;
        uint8_t bit;
    };
    static constexpr KeyBit kKeys[] = {{VK_LBUTTON, 0x01}, {VK_MBUTTON, 0x02}, {VK_RBUTTON, 0x04},
                                       {VK_CONTROL, 0x10}, {VK_MENU, 0x20},    {VK_SHIFT, 0x40}};
    uint8_t bits = 0;
    for (const KeyBit& k : kKeys)
        if (GetAsyncKeyState(k.key) & 0x8000) bits |= k.bit;
    return bits;
}
