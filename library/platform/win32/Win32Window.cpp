// Window records: classes, creation and destruction, hierarchy, geometry, visibility, focus and
// capture. The back-end is told after the record changed; messages are sent without the
// registry lock.
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"

#include <algorithm>
#include <unistd.h>

namespace Win32
{
namespace
{
std::u16string Lower(const char16_t* text)
{
    std::u16string s;
    for (; text && *text; ++text) s += (*text >= u'A' && *text <= u'Z') ? char16_t(*text + 32) : *text;
    return s;
}

bool IsAtom(const char16_t* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

std::shared_ptr<const WindowClass> FindClass(const char16_t* name)
{
    WindowRegistry& r = Registry();
    if (name == nullptr || IsAtom(name)) return nullptr;
    auto it = r.classes.find(Lower(name));
    return it == r.classes.end() ? nullptr : it->second;
}

void EnsureBuiltInClasses(WindowRegistry& r)
{
    if (r.classes.count(u"static")) return;
    auto c = std::make_shared<WindowClass>();
    c->name = u"STATIC";
    c->proc = &DefWindowProcW;
    r.classes[u"static"] = c;
}

LPARAM PackPoint(int x, int y) { return LPARAM((uint32_t(uint16_t(int16_t(x)))) | (uint32_t(uint16_t(int16_t(y))) << 16)); }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Sends WM_SIZE and WM_MOVE as the record stands.
void SendSizeMove(HWND hwnd, UINT sizeType)
{
    RECT rect;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return;
        w->sizeMoveSent = true;
        rect = w->rect;
    }
    SendMessageW(hwnd, WM_SIZE, sizeType, PackPoint(Width(rect), Height(rect)));
    SendMessageW(hwnd, WM_MOVE, 0, PackPoint(rect.left, rect.top));
}

bool IsDescendant(HWND ancestor, HWND hwnd)
{
    WindowRecord* w = AnyWindow(hwnd);
    while (w && w->parent)
    {
        if (w->parent == ancestor) return true;
        w = AnyWindow(w->parent);
    }
    return false;
}

void DestroyRecursive(HWND hwnd)
{
    std::vector<HWND> children;
    DWORD thread = 0;
    unsigned long xid = 0;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w || w->destroying) return;
        w->destroying = true;
        children = w->children;
        thread = w->thread;
    }
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children) DestroyRecursive(child);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(hwnd, thread);
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return;
        xid = w->xid;
        if (r.focus == hwnd) r.focus = nullptr;
        if (r.active == hwnd) r.active = nullptr;
        if (r.foreground == hwnd) r.foreground = nullptr;
        if (r.hover == hwnd) r.hover = nullptr;
    }
    Backend().DestroyNative(hwnd, xid);
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return;
    if (WindowRecord* p = AnyWindow(w->parent))
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    if (w->xid) r.byXid.erase(w->xid);
    r.windows.erase(std::remove(r.windows.begin(), r.windows.end(), hwnd), r.windows.end());
    r.live.erase(hwnd);
    delete w;
}
}  // namespace

WindowRegistry& Registry()
{
    // Never destroyed: windows may still be looked up while the process ends.
    static WindowRegistry* registry = new WindowRegistry();
    return *registry;
}

WindowRecord* AnyWindow(HWND hwnd)
{
    WindowRegistry& r = Registry();
    if (hwnd == nullptr || r.live.find(hwnd) == r.live.end()) return nullptr;
    return hwnd;
}

WindowRecord* OwnWindow(HWND hwnd)
{
    WindowRecord* w = AnyWindow(hwnd);
    if (!w || w->foreign)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

POINT ClientOriginOnScreen(HWND hwnd)
{
    POINT origin{0, 0};
    std::vector<HWND> foreign;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        for (WindowRecord* w = AnyWindow(hwnd); w; w = AnyWindow(w->parent))
        {
            if (w->foreign)
            {
                foreign.push_back(w);
                break;
            }
            origin.x += w->rect.left;
            origin.y += w->rect.top;
        }
    }
    if (!foreign.empty())
    {
        const POINT f = Backend().ForeignOrigin(foreign.front());
        origin.x += f.x;
        origin.y += f.y;
    }
    return origin;
}

bool VisibleChain(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    for (WindowRecord* w = AnyWindow(hwnd); w; w = AnyWindow(w->parent))
    {
        if (w->foreign) return true;
        if (!w->visible || w->messageOnly) return false;
    }
    return hwnd != nullptr;
}

HWND HitTest(POINT screen)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    // Later windows lie above earlier ones; topmost ones above all others.
    HWND found = nullptr;
    for (int pass = 0; pass < 2 && !found; ++pass)
    {
        for (auto it = r.windows.rbegin(); it != r.windows.rend(); ++it)
        {
            WindowRecord* w = *it;
            if (w->parent != nullptr && !AnyWindow(w->parent)->foreign) continue;
            if (((w->exStyle & WS_EX_TOPMOST) != 0) != (pass == 0)) continue;
            if (!VisibleChain(w) || w->iconic) continue;
            const POINT o = ClientOriginOnScreen(w);
            if (screen.x >= o.x && screen.y >= o.y && screen.x < o.x + Width(w->rect) && screen.y < o.y + Height(w->rect))
            {
                found = w;
                break;
            }
        }
    }
    // Descend into the children under the point (last child on top).
    while (found)
    {
        const POINT o = ClientOriginOnScreen(found);
        HWND deeper = nullptr;
        for (auto it = found->children.rbegin(); it != found->children.rend(); ++it)
        {
            WindowRecord* c = *it;
            if (!c->visible) continue;
            const int x = screen.x - o.x, y = screen.y - o.y;
            if (x >= c->rect.left && y >= c->rect.top && x < c->rect.right && y < c->rect.bottom)
            {
                deeper = c;
                break;
            }
        }
        if (!deeper) break;
        found = deeper;
    }
    return found;
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName)
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    EnsureBuiltInClasses(r);
    const std::u16string key = Lower(wc->lpszClassName);
    if (r.classes.count(key))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->cursor = wc->hCursor;
    r.classes[key] = c;
    // Atoms are only tokens here: the class is always found by name.
    return ATOM(0xC000 + (r.classes.size() & 0x3FFF));
}

BOOL UnregisterClassW(const char16_t* className, HINSTANCE)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    if (!className || IsAtom(className) || Lower(className) == u"static" || !r.classes.erase(Lower(className)))
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param)
{
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        EnsureBuiltInClasses(r);
        std::shared_ptr<const WindowClass> cls = FindClass(className);
        if (!cls)
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        const bool messageOnly = parent == HWND_MESSAGE;
        if (messageOnly) parent = nullptr;
        if (parent && !AnyWindow(parent))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && !parent && !messageOnly)
        {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        (void)menu;
        auto w = new WindowRecord();
        w->windowClass = cls;
        w->proc = cls->proc;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->instance = instance;
        w->text = windowName ? windowName : u"";
        w->parent = parent;
        w->messageOnly = messageOnly;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
        w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        w->thread = GetCurrentThreadId();
        w->serial = r.nextSerial++;
        hwnd = w;
        r.live[hwnd] = true;
        r.windows.push_back(hwnd);
        if (parent) AnyWindow(parent)->children.push_back(hwnd);
    }
    // The queue of the creating thread exists from now on.
    CurrentQueueWakeFd();
    bool messageOnly;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        messageOnly = hwnd->messageOnly;
    }
    if (!messageOnly) Backend().CreateNative(hwnd);
    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
    if (SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyRecursive(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        if (w->thread != GetCurrentThreadId())
        {
            SetLastError(ERROR_ACCESS_DENIED_WINDOW);
            return FALSE;
        }
    }
    bool captured;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        captured = Registry().capture == hwnd || IsDescendant(hwnd, Registry().capture);
    }
    if (captured) ReleaseCapture();
    DestroyRecursive(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = AnyWindow(hwnd);
    return w && !w->foreign;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (processId) *processId = w ? DWORD(getpid()) : 0;
    return w ? w->thread : 0;
}

HWND HwndFromX11Window(unsigned long xid)
{
    if (xid == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    auto it = r.byXid.find(xid);
    if (it != r.byXid.end()) return it->second;
    auto w = new WindowRecord();
    w->foreign = true;
    w->visible = true;
    w->xid = xid;
    w->serial = r.nextSerial++;
    r.live[w] = true;
    r.byXid[xid] = w;
    return w;
}

void ForgetX11Window(unsigned long xid)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRegistry& r = Registry();
    auto it = r.byXid.find(xid);
    if (it == r.byXid.end() || !it->second->foreign) return;
    HWND hwnd = it->second;
    // Our windows still inside it become top-level windows in the record (their native side was
    // taken down with the host's window or stays where the server put it).
    for (HWND child : hwnd->children) child->parent = nullptr;
    r.byXid.erase(it);
    r.live.erase(hwnd);
    delete hwnd;
}

unsigned long X11WindowFromHwnd(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = AnyWindow(hwnd);
    return w ? w->xid : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    switch (message)
    {
    case WM_NCCREATE:
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        // Validates what nobody painted, as the system's default does.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return 1;  // HTCLIENT
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    LONG_PTR old = 0;
    bool styleChanged = false;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return 0;
        switch (index)
        {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            break;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            break;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWL_STYLE:
            old = LONG_PTR(w->style | (w->visible ? WS_VISIBLE : 0));
            w->style = DWORD(value) & ~WS_VISIBLE;
            styleChanged = true;
            break;
        case GWL_EXSTYLE:
            old = LONG_PTR(w->exStyle);
            w->exStyle = DWORD(value);
            styleChanged = true;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
            return 0;
        }
    }
    if (styleChanged) Backend().Reparent(hwnd);  // style-dependent native hints follow the record
    SetLastError(0);
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE:
        return LONG_PTR(w->style | (w->visible ? WS_VISIBLE : 0) | (w->iconic ? WS_MINIMIZE : 0) |
                        (w->maximized ? WS_MAXIMIZE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE:
        return LONG_PTR(w->exStyle);
    default:
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return 0;
    }
}

BOOL SetWindowTextW(HWND hwnd, const char16_t* text)
{
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        w->text = text ? text : u"";
    }
    Backend().Retitle(hwnd);
    return TRUE;
}

int GetWindowTextW(HWND hwnd, char16_t* buffer, int size)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const int n = std::min<int>(int(w->text.size()), size - 1);
    std::copy(w->text.begin(), w->text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

int GetWindowTextLengthW(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w ? int(w->text.size()) : 0;
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return nullptr;
        if (newParent && (!AnyWindow(newParent) || newParent == hwnd || IsDescendant(hwnd, newParent)))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = w->parent;
        if (WindowRecord* p = AnyWindow(old))
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
        w->parent = newParent;
        if (newParent) newParent->children.push_back(hwnd);
    }
    Backend().Reparent(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

HWND GetParent(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w ? w->parent : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return nullptr;
    if (flags == GA_PARENT) return w->parent;
    while (w->parent && !AnyWindow(w->parent)->foreign) w = w->parent;
    return w;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return AnyWindow(parent) && AnyWindow(hwnd) && IsDescendant(parent, hwnd);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam)
{
    std::vector<HWND> tops;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        for (HWND h : Registry().windows)
            if (!h->parent && !h->messageOnly) tops.push_back(h);
    }
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, lparam)) break;
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    bool wasVisible, nowVisible, sizeMoveSent;
    bool maximize = false, restoreFromMax = false;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        wasVisible = w->visible;
        sizeMoveSent = w->sizeMoveSent;
        switch (command)
        {
        case SW_HIDE:
            w->visible = false;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->visible = true;
            w->iconic = true;
            break;
        case SW_MAXIMIZE:
            w->visible = true;
            w->iconic = false;
            maximize = !w->maximized;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            w->visible = true;
            if (w->iconic)
                w->iconic = false;
            else if (w->maximized)
                restoreFromMax = true;
            break;
        default:
            w->visible = true;
            break;
        }
        nowVisible = w->visible;
    }
    if (maximize)
    {
        MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            WindowRecord* w = OwnWindow(hwnd);
            if (!w) return FALSE;
            w->restoreRect = w->rect;
            w->maximized = true;
            w->rect = info.rcWork;
        }
        Backend().Move(hwnd);
    }
    if (restoreFromMax)
    {
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            WindowRecord* w = OwnWindow(hwnd);
            if (!w) return FALSE;
            w->maximized = false;
            w->rect = w->restoreRect;
        }
        Backend().Move(hwnd);
    }
    if (wasVisible != nowVisible) SendMessageW(hwnd, WM_SHOWWINDOW, nowVisible ? 1 : 0, 0);
    Backend().Show(hwnd);
    if (nowVisible && !sizeMoveSent && !maximize) SendSizeMove(hwnd, SIZE_RESTORED);
    if (maximize) SendSizeMove(hwnd, SIZE_MAXIMIZED);
    if (restoreFromMax) SendSizeMove(hwnd, SIZE_RESTORED);
    if (nowVisible && (!wasVisible || maximize || restoreFromMax)) InvalidateRect(hwnd, nullptr, TRUE);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) { return VisibleChain(hwnd) && IsWindow(hwnd); }

BOOL IsIconic(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w && w->iconic;
}

BOOL IsZoomed(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w && w->maximized;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    bool moved = false, sized = false, zorder = false;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE))
        {
            moved = x != r.left || y != r.top;
            r = RECT{x, y, x + Width(r), y + Height(r)};
        }
        if (!(flags & SWP_NOSIZE))
        {
            width = std::max(width, 0);
            height = std::max(height, 0);
            sized = width != Width(r) || height != Height(r);
            r.right = r.left + width;
            r.bottom = r.top + height;
        }
        w->rect = r;
        if (!(flags & SWP_NOZORDER))
        {
            if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
            zorder = true;
        }
    }
    if (moved || sized) Backend().Move(hwnd);
    if (zorder) Backend().Raise(hwnd);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    RECT rect;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return TRUE;
        rect = w->rect;
        if (moved || sized) w->sizeMoveSent = true;
    }
    if (sized)
    {
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, PackPoint(Width(rect), Height(rect)));
        if (!(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (moved) SendMessageW(hwnd, WM_MOVE, 0, PackPoint(rect.left, rect.top));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    RECT r;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w || !rect) return FALSE;
        r = w->rect;
    }
    const POINT o = ClientOriginOnScreen(hwnd);
    *rect = RECT{o.x, o.y, o.x + Width(r), o.y + Height(r)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point) return FALSE;
    const POINT o = ClientOriginOnScreen(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!IsWindow(hwnd) || !point) return FALSE;
    const POINT o = ClientOriginOnScreen(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    const POINT a = from ? ClientOriginOnScreen(from) : POINT{0, 0};
    const POINT b = to ? ClientOriginOnScreen(to) : POINT{0, 0};
    for (UINT i = 0; i < count; ++i)
    {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return 0;
}

HWND WindowFromPoint(POINT point) { return HitTest(point); }

HWND SetFocus(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        if (hwnd && !OwnWindow(hwnd)) return nullptr;
        old = r.focus;
        if (old == hwnd) return old;
        r.focus = hwnd;
    }
    if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
    {
        Backend().Focus(hwnd);
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

void NativeFocusChanged(HWND hwnd, bool gained)
{
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        if (!OwnWindow(hwnd)) return;
        old = r.focus;
        if (gained ? old == hwnd : old != hwnd) return;
        r.focus = gained ? hwnd : nullptr;
    }
    if (gained)
    {
        if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    else
    {
        SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
    }
}

HWND GetFocus()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    if (hwnd && !OwnWindow(hwnd)) return nullptr;
    HWND old = Registry().active;
    Registry().active = hwnd;
    return old;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top) return FALSE;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        Registry().foreground = top;
        Registry().active = top;
    }
    Backend().Raise(top);
    return TRUE;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().foreground;
}

BOOL BringWindowToTop(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    Backend().Raise(hwnd);
    return TRUE;
}

HWND SetCapture(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        if (!OwnWindow(hwnd)) return nullptr;
        old = Registry().capture;
        Registry().capture = hwnd;
    }
    if (old != hwnd) Backend().Capture(hwnd);
    if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        old = Registry().capture;
        Registry().capture = nullptr;
    }
    if (old)
    {
        Backend().Capture(nullptr);
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().capture;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = !w->enabled;
    w->enabled = enable != 0;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w && w->enabled;
}
}  // namespace Win32
