// Input state, pointer tracking, cursors, screens and display scale; the choice of back-end.
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32WindowInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Win32
{
namespace
{
struct BackendHolder
{
    std::mutex lock;
    std::unique_ptr<WindowBackend> backend;
    uint64_t generation = 0;  // back-ends chosen so far
};

BackendHolder& Holder()
{
    static BackendHolder* holder = new BackendHolder();
    return *holder;
}

std::unique_ptr<WindowBackend> ChooseBackend()
{
    const char* headless = std::getenv("SIRELO_HEADLESS");
    if (!(headless && *headless))
        if (auto x11 = MakeX11Backend()) return x11;
    return MakeHeadlessBackend();
}

// Standard cursors: one shared record per id, never destroyed.
const uint16_t kStandardCursors[] = {IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_UPARROW,
                                     IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL,
                                     IDC_NO,     IDC_HAND,   IDC_APPSTARTING, IDC_HELP, IDC_PIN};

CursorRecord* StandardCursor(uint16_t id)
{
    static CursorRecord* records = [] {
        auto* r = new CursorRecord[sizeof kStandardCursors / sizeof kStandardCursors[0]];
        for (size_t i = 0; i < sizeof kStandardCursors / sizeof kStandardCursors[0]; ++i) r[i].standardId = kStandardCursors[i];
        return r;
    }();
    for (size_t i = 0; i < sizeof kStandardCursors / sizeof kStandardCursors[0]; ++i)
        if (kStandardCursors[i] == id) return &records[i];
    return nullptr;
}

// Monitor handles are stable records, one per screen index.
MonitorRecord* MonitorHandle(size_t index) { return reinterpret_cast<MonitorRecord*>(uintptr_t(index + 1) * 16); }
size_t MonitorIndex(HMONITOR monitor) { return size_t(reinterpret_cast<uintptr_t>(monitor) / 16) - 1; }

std::vector<ScreenInfo> AllScreens()
{
    std::vector<ScreenInfo> screens;
    Backend().Screens(screens);
    if (screens.empty()) screens.push_back(ScreenInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96});
    return screens;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }

int64_t DistanceSquared(const RECT& r, POINT p)
{
    const int64_t dx = p.x < r.left ? int64_t(r.left) - p.x : (p.x >= r.right ? int64_t(p.x) - r.right + 1 : 0);
    const int64_t dy = p.y < r.top ? int64_t(r.top) - p.y : (p.y >= r.bottom ? int64_t(p.y) - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

bool LibraryIs(const char16_t* a, const char16_t* b)
{
    for (; *a && *b; ++a, ++b)
    {
        const char16_t x = (*a >= u'A' && *a <= u'Z') ? char16_t(*a + 32) : *a;
        const char16_t y = (*b >= u'A' && *b <= u'Z') ? char16_t(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}
}  // namespace

WindowBackend& Backend()
{
    BackendHolder& h = Holder();
    std::lock_guard<std::mutex> g(h.lock);
    if (!h.backend)
    {
        h.backend = ChooseBackend();
        ++h.generation;
    }
    return *h.backend;
}

uint64_t BackendGeneration()
{
    BackendHolder& h = Holder();
    std::lock_guard<std::mutex> g(h.lock);
    return h.generation;
}

bool ResetBackend()
{
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        if (!Registry().windows.empty()) return false;
    }
    BackendHolder& h = Holder();
    std::lock_guard<std::mutex> g(h.lock);
    h.backend.reset();
    return true;
}

bool PlatformHasDisplay() { return Backend().HasDisplay(); }

SHORT GetAsyncKeyState(int vk)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    const WindowRegistry& r = Registry();
    bool down = false;
    switch (vk)
    {
    case VK_LBUTTON: down = r.buttons & MK_LBUTTON; break;
    case VK_RBUTTON: down = r.buttons & MK_RBUTTON; break;
    case VK_MBUTTON: down = r.buttons & MK_MBUTTON; break;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = r.shift; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = r.control; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = r.alt; break;
    default: break;
    }
    return down ? SHORT(0x8000) : SHORT(0);
}

SHORT GetKeyState(int vk) { return GetAsyncKeyState(vk); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
    bool postNow = false;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(track->hwndTrack);
        if (!w) return FALSE;
        if (track->dwFlags & TME_CANCEL)
        {
            if (track->dwFlags & TME_LEAVE) w->trackLeave = false;
            return TRUE;
        }
        if (!(track->dwFlags & TME_LEAVE)) return TRUE;
        // As on Win32: a window the pointer is not over hears of the leave at once.
        if (Registry().hover != track->hwndTrack)
            postNow = true;
        else
            w->trackLeave = true;
    }
    if (postNow) PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name)
{
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (instance || id >= 0x10000) return nullptr;
    return StandardCursor(uint16_t(id));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old;
    HWND hover;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        old = Registry().currentCursor;
        Registry().currentCursor = cursor;
        hover = Registry().hover;
    }
    if (old != cursor && hover) Backend().ShowCursor(hover, cursor);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().currentCursor;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    POINT p;
    if (!Backend().QueryPointer(&p))
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        p = Registry().cursor;
    }
    *point = p;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        Registry().cursor = POINT{x, y};
    }
    Backend().Warp(POINT{x, y});
    return TRUE;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !info->hbmMask || !info->hbmColor) return nullptr;
    BITMAP mask{}, color{};
    if (!GetObjectW(info->hbmMask, sizeof mask, &mask) || !GetObjectW(info->hbmColor, sizeof color, &color)) return nullptr;
    if (mask.bmWidth != color.bmWidth || mask.bmHeight != color.bmHeight || mask.bmWidth <= 0 || mask.bmHeight <= 0)
        return nullptr;
    auto* c = new CursorRecord();
    c->width = color.bmWidth;
    c->height = color.bmHeight;
    c->hotX = int(info->xHotspot);
    c->hotY = int(info->yHotspot);
    c->colors.resize(size_t(c->width) * size_t(c->height));
    c->opaque.resize(c->colors.size());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info->hbmColor);
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x)
        {
            const COLORREF v = GetPixel(dc, x, y);
            c->colors[size_t(y) * c->width + x] = 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        }
    SelectObject(dc, info->hbmMask);
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) c->opaque[size_t(y) * c->width + x] = (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    if (!cursor || cursor->standardId) return cursor != nullptr;  // shared cursors stay
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        if (Registry().currentCursor == cursor) Registry().currentCursor = nullptr;
    }
    Backend().ShowCursor(nullptr, cursor);  // lets the back-end free its native cursor
    delete cursor;
    return TRUE;
}

BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }

HICON LoadIconW(HINSTANCE, const char16_t*) { return nullptr; }

BOOL GetGUIThreadInfo(DWORD thread, GUITHREADINFO* info)
{
    if (!info || info->cbSize < sizeof(GUITHREADINFO)) return FALSE;
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    const WindowRegistry& r = Registry();
    auto ofThread = [&](HWND h) { return h && (thread == 0 || h->thread == thread) ? h : nullptr; };
    info->flags = 0;
    info->hwndActive = ofThread(r.active);
    info->hwndFocus = ofThread(r.focus);
    info->hwndCapture = ofThread(r.capture);
    info->hwndMenuOwner = nullptr;
    info->hwndMoveSize = nullptr;
    info->hwndCaret = nullptr;
    info->rcCaret = RECT{0, 0, 0, 0};
    return TRUE;
}

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    if (WindowRecord* w = OwnWindow(hwnd))
        w->exStyle = accept ? (w->exStyle | WS_EX_ACCEPTFILES) : (w->exStyle & ~WS_EX_ACCEPTFILES);
}

UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size)
{
    if (!drop) return 0;
    if (index == 0xFFFFFFFFu) return UINT(drop->names.size());
    if (index >= drop->names.size()) return 0;
    const std::u16string& name = drop->names[index];
    if (!buffer) return UINT(name.size());
    if (size == 0) return 0;
    const UINT n = std::min<UINT>(UINT(name.size()), size - 1);
    std::copy(name.begin(), name.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    if (!drop || !point) return FALSE;
    *point = drop->point;
    return TRUE;
}

void DragFinish(HDROP drop) { delete drop; }

HDROP CreateDrop(const std::u16string* names, size_t count, POINT point)
{
    auto* drop = new DropRecord();
    drop->names.assign(names, names + count);
    drop->point = point;
    return drop;
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    {
        const RECT r = AllScreens().front().bounds;
        return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CMONITORS:
        return int(AllScreens().size());
    case SM_DIGITIZER:
        return 0;  // no touch input reaches us through X11 core events
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, void* param, UINT)
{
    if (action != SPI_GETWORKAREA || !param) return FALSE;
    *static_cast<RECT*>(param) = AllScreens().front().work;
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    const std::vector<ScreenInfo> screens = AllScreens();
    for (size_t i = 0; i < screens.size(); ++i)
        if (Contains(screens[i].bounds, point)) return MonitorHandle(i);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
    size_t best = 0;
    for (size_t i = 1; i < screens.size(); ++i)
        if (DistanceSquared(screens[i].bounds, point) < DistanceSquared(screens[best].bounds, point)) best = i;
    return MonitorHandle(best);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    // The screen that holds most of the window: its centre's screen is close enough here.
    return MonitorFromPoint(POINT{int((int64_t(r.left) + r.right) / 2), int((int64_t(r.top) + r.bottom) / 2)}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    const std::vector<ScreenInfo> screens = AllScreens();
    if (!monitor || !info || MonitorIndex(monitor) >= screens.size()) return FALSE;
    const ScreenInfo& s = screens[MonitorIndex(monitor)];
    info->rcMonitor = s.bounds;
    info->rcWork = s.work;
    info->dwFlags = MonitorIndex(monitor) == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY)
{
    const std::vector<ScreenInfo> screens = AllScreens();
    if (!monitor || type != MDT_EFFECTIVE_DPI || !dpiX || !dpiY || MonitorIndex(monitor) >= screens.size())
        return E_INVALIDARG;
    *dpiX = *dpiY = screens[MonitorIndex(monitor)].dpi;
    return S_OK;
}

UINT GetDpiForWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return 0;
    UINT x = 96, y = 96;
    GetDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y);
    return x;
}

HRESULT GetProcessDpiAwareness(void*, int* awareness)
{
    if (!awareness) return E_INVALIDARG;
    *awareness = PROCESS_PER_MONITOR_DPI_AWARE;
    return S_OK;
}

void* GetSystemProcAddress(const char16_t* library, const char* name)
{
    if (!library || !name) return nullptr;
    if (LibraryIs(library, u"user32.dll") && std::strcmp(name, "GetDpiForWindow") == 0)
        return reinterpret_cast<void*>(&GetDpiForWindow);
    if (LibraryIs(library, u"shcore.dll"))
    {
        if (std::strcmp(name, "GetDpiForMonitor") == 0) return reinterpret_cast<void*>(&GetDpiForMonitor);
        if (std::strcmp(name, "GetProcessDpiAwareness") == 0) return reinterpret_cast<void*>(&GetProcessDpiAwareness);
    }
    return nullptr;
}
}  // namespace Win32
