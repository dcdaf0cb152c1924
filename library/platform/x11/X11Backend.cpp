// The X11 back-end: our windows are X windows made with the GL visual; events are translated
// into the Win32 queues; blits are XPutImage; GL is GLX from the library loaded at run time.
//
// The connection is used on one thread only: the one that made the first window. Calls from
// other threads that need the server are deferred to it (run at its next pump, which they wake).
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DragDrop.h"
#include "platform/x11/X11EventTranslator.h"
#include "platform/x11/X11Selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Win32
{
namespace
{
std::atomic<_XDisplay*> g_Display{nullptr};

using GlxCreateContext = void* (*)(Display*, XVisualInfo*, void*, Bool);
using GlxMakeCurrent = Bool (*)(Display*, unsigned long, void*);
using GlxSwapBuffers = void (*)(Display*, unsigned long);
using GlxDestroyContext = void (*)(Display*, void*);

struct WindowFacts
{
    unsigned long xid = 0;
    unsigned long parentXid = 0;
    bool topLevel = true;
    RECT rect{0, 0, 0, 0};
    DWORD exStyle = 0;
    bool visible = false;
    bool iconic = false;
    std::u16string text;
};

int FontCursorShape(uint16_t id)
{
    switch (id)
    {
    case IDC_WAIT:
    case IDC_APPSTARTING: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_IBEAM: return XC_xterm;
    case IDC_HAND: return XC_hand2;
    case IDC_NO: return XC_X_cursor;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_SIZENWSE: return XC_bottom_right_corner;
    case IDC_SIZENESW: return XC_bottom_left_corner;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_UPARROW: return XC_sb_up_arrow;
    case IDC_HELP: return XC_question_arrow;
    case IDC_PIN: return XC_target;
    default: return XC_left_ptr;
    }
}

class X11Backend : public WindowBackend
{
public:
    explicit X11Backend(std::unique_ptr<X11Connection> connection)
        : m_Connection(std::move(connection)), m_Display(m_Connection->Display()),
          m_Translator([](const XEvent& e, unsigned long* keysym, std::string* text) {
              XKeyEvent k = e.xkey;
              *keysym = XLookupKeysym(&k, 0);
              char buffer[32];
              KeySym typed = 0;
              const int n = XLookupString(&k, buffer, sizeof buffer, &typed, nullptr);
              const std::u16string unicode = X11EventTranslator::TextFromKeysym(typed);
              *text = unicode.empty() ? std::string(buffer, size_t(std::max(n, 0))) : Utf8FromUtf16(unicode);
          })
    {
        // Every atom is interned here, so that later only the pumping thread talks to the server.
        for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_MOTIF_WM_HINTS", "_NET_WM_STATE",
                                 "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_NAME", "UTF8_STRING", "_NET_WORKAREA",
                                 "CLIPBOARD", "TARGETS", "INCR", "SIRELO_SELECTION"})
            m_Connection->Atom(name);
        m_Selection = std::make_unique<X11Selection>(*m_Connection);
        m_DragDrop = std::make_unique<X11DragDrop>(*m_Connection);
        XSelectInput(m_Display, m_Connection->Root(), PropertyChangeMask);
        ReadScreens();
        m_CreateContext = reinterpret_cast<GlxCreateContext>(m_Connection->GlFunction("glXCreateContext"));
        m_MakeCurrent = reinterpret_cast<GlxMakeCurrent>(m_Connection->GlFunction("glXMakeCurrent"));
        m_SwapBuffers = reinterpret_cast<GlxSwapBuffers>(m_Connection->GlFunction("glXSwapBuffers"));
        m_DestroyContext = reinterpret_cast<GlxDestroyContext>(m_Connection->GlFunction("glXDestroyContext"));
        XFlush(m_Display);
        g_Display.store(m_Display);
    }

    ~X11Backend() override
    {
        g_Display.store(nullptr);
        m_Selection.reset();
        for (auto& entry : m_FontCursors) XFreeCursor(m_Display, entry.second);
        if (m_Blank) XFreeCursor(m_Display, m_Blank);
        if (m_Gc) XFreeGC(m_Display, m_Gc);
    }

    bool HasDisplay() const override { return true; }
    DWORD PumpThread() const override { return m_PumpThread.load(); }
    int EventFd() override { return ConnectionNumber(m_Display); }
    bool HasBufferedEvents() override { return OnPump() && XEventsQueued(m_Display, QueuedAlready) > 0; }

    bool Pump() override
    {
        if (!OnPump()) return false;
        bool any = RunDeferred();
        while (XPending(m_Display))
        {
            XEvent event;
            XNextEvent(m_Display, &event);
            Dispatch(event);
            any = true;
        }
        return any;
    }

    void CreateNative(HWND hwnd) override
    {
        if (!OnPump())
        {
            Defer([this, hwnd] {
                if (IsWindow(hwnd)) CreateNative(hwnd);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || f.xid) return;
        XSetWindowAttributes a{};
        a.colormap = m_Connection->Colormap();
        a.border_pixel = 0;
        a.background_pixmap = None;
        a.bit_gravity = NorthWestGravity;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                       LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
        const unsigned long mask = CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask;
        ::Window xid = 0;
        {
            X11ErrorTrap trap(m_Display);
            xid = XCreateWindow(m_Display, f.parentXid, f.rect.left, f.rect.top, Width(f.rect), Height(f.rect), 0,
                                m_Connection->Depth(), InputOutput, static_cast<Visual*>(m_Connection->Visual()), mask, &a);
            if (trap.Failed()) xid = 0;
        }
        if (!xid)
        {
            // The parent is gone (a host's window destroyed early): the window starts on the root.
            f.parentXid = m_Connection->Root();
            xid = XCreateWindow(m_Display, f.parentXid, f.rect.left, f.rect.top, Width(f.rect), Height(f.rect), 0,
                                m_Connection->Depth(), InputOutput, static_cast<Visual*>(m_Connection->Visual()), mask, &a);
        }
        if (!m_Gc) m_Gc = XCreateGC(m_Display, xid, 0, nullptr);

        ::Atom protocols[] = {::Atom(m_Connection->Atom("WM_DELETE_WINDOW"))};
        XSetWMProtocols(m_Display, xid, protocols, 1);
        // No decorations: the editor draws its own frame.
        const long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(m_Display, xid, m_Connection->Atom("_MOTIF_WM_HINTS"), m_Connection->Atom("_MOTIF_WM_HINTS"), 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
        std::vector<long> state;
        if (f.exStyle & WS_EX_TOPMOST) state.push_back(long(m_Connection->Atom("_NET_WM_STATE_ABOVE")));
        if (f.exStyle & WS_EX_TOOLWINDOW)
        {
            state.push_back(long(m_Connection->Atom("_NET_WM_STATE_SKIP_TASKBAR")));
            const long type = long(m_Connection->Atom("_NET_WM_WINDOW_TYPE_UTILITY"));
            XChangeProperty(m_Display, xid, m_Connection->Atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&type), 1);
        }
        if (!state.empty())
            XChangeProperty(m_Display, xid, m_Connection->Atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state.data()), int(state.size()));
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(m_Display, xid, &hints);
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            WindowRecord* w = OwnWindow(hwnd);
            if (!w)
            {
                XDestroyWindow(m_Display, xid);
                return;
            }
            w->xid = xid;
            Registry().byXid[xid] = hwnd;
        }
        m_NativeParent[xid] = f.parentXid;
        if (f.exStyle & WS_EX_ACCEPTFILES) m_DragDrop->Announce(xid);
        Retitle(hwnd);
        if (f.visible) Show(hwnd);
        XFlush(m_Display);
    }

    void DestroyNative(HWND, unsigned long xid) override
    {
        if (!xid) return;
        if (!OnPump())
        {
            Defer([this, xid] { DestroyNative(nullptr, xid); });
            return;
        }
        m_NativeParent.erase(xid);
        X11ErrorTrap trap(m_Display);  // a host may have taken it down with its own window
        XDestroyWindow(m_Display, xid);
    }

    void Reparent(HWND hwnd) override
    {
        if (!OnPump())
        {
            Defer([this, hwnd] {
                if (IsWindow(hwnd)) Reparent(hwnd);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return;
        auto it = m_NativeParent.find(f.xid);
        if (it != m_NativeParent.end() && it->second == f.parentXid) return;
        {
            X11ErrorTrap trap(m_Display);
            XReparentWindow(m_Display, f.xid, f.parentXid, f.rect.left, f.rect.top);
            if (trap.Failed())
            {
                // The new parent is gone: the window goes to the root rather than nowhere.
                f.parentXid = m_Connection->Root();
                XReparentWindow(m_Display, f.xid, f.parentXid, f.rect.left, f.rect.top);
            }
        }
        m_NativeParent[f.xid] = f.parentXid;
        XFlush(m_Display);
    }

    void Show(HWND hwnd) override
    {
        if (!OnPump())
        {
            Defer([this, hwnd] {
                if (IsWindow(hwnd)) Show(hwnd);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return;
        if (f.visible)
        {
            if (f.topLevel)
            {
                XMapRaised(m_Display, f.xid);
                if (f.iconic) XIconifyWindow(m_Display, f.xid, m_Connection->Screen());
            }
            else
            {
                XMapWindow(m_Display, f.xid);
            }
        }
        else if (f.topLevel)
        {
            XWithdrawWindow(m_Display, f.xid, m_Connection->Screen());
        }
        else
        {
            XUnmapWindow(m_Display, f.xid);
        }
        XFlush(m_Display);
    }

    void Move(HWND hwnd) override
    {
        if (!OnPump())
        {
            Defer([this, hwnd] {
                if (IsWindow(hwnd)) Move(hwnd);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return;
        XMoveResizeWindow(m_Display, f.xid, f.rect.left, f.rect.top, Width(f.rect), Height(f.rect));
        XFlush(m_Display);
    }

    void Retitle(HWND hwnd) override
    {
        if (!OnPump())
        {
            Defer([this, hwnd] {
                if (IsWindow(hwnd)) Retitle(hwnd);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return;
        const std::string utf8 = Utf8FromUtf16(f.text);
        std::string ascii;
        for (char16_t c : f.text) ascii += c < 0x80 ? char(c) : '?';
        XStoreName(m_Display, f.xid, ascii.c_str());
        XChangeProperty(m_Display, f.xid, m_Connection->Atom("_NET_WM_NAME"), m_Connection->Atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    }

    void Raise(HWND hwnd) override
    {
        OnNative(hwnd, [this](unsigned long xid) { XRaiseWindow(m_Display, xid); });
    }

    void Focus(HWND hwnd) override
    {
        OnNative(hwnd, [this](unsigned long xid) {
            X11ErrorTrap trap(m_Display);  // refused for a window that is not viewable
            XSetInputFocus(m_Display, xid, RevertToParent, CurrentTime);
        });
    }

    void Capture(HWND hwnd) override
    {
        if (!hwnd)
        {
            if (!OnPump())
            {
                Defer([this] { Capture(nullptr); });
                return;
            }
            XUngrabPointer(m_Display, CurrentTime);
            XFlush(m_Display);
            return;
        }
        OnNative(hwnd, [this](unsigned long xid) {
            XGrabPointer(m_Display, xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
        });
    }

    void ShowCursor(HWND hwnd, HCURSOR cursor) override
    {
        if (!OnPump())
        {
            if (hwnd) Defer([this, hwnd, cursor] {
                    if (IsWindow(hwnd)) ShowCursor(hwnd, cursor);
                });
            else if (cursor && cursor->nativeCursor)
            {
                const unsigned long native = cursor->nativeCursor;
                Defer([this, native] { XFreeCursor(m_Display, native); });
            }
            return;
        }
        if (!hwnd)
        {
            // The cursor record goes: its native cursor with it.
            if (cursor && cursor->nativeCursor) XFreeCursor(m_Display, cursor->nativeCursor);
            return;
        }
        // X cursors belong to windows: the shape is set on the window under the pointer's
        // top-level window, which its children inherit.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        OnNative(top, [this, cursor](unsigned long xid) { XDefineCursor(m_Display, xid, NativeCursor(cursor)); });
    }

    void Warp(POINT screen) override
    {
        if (!OnPump())
        {
            Defer([this, screen] { Warp(screen); });
            return;
        }
        XWarpPointer(m_Display, None, m_Connection->Root(), 0, 0, 0, 0, screen.x, screen.y);
        XSync(m_Display, False);
        // The motion this makes reaches the queue now, before the caller drains it.
        Pump();
    }

    bool QueryPointer(POINT* screen) override
    {
        if (!OnPump()) return false;
        ::Window root, child;
        int rx, ry, wx, wy;
        unsigned int mask;
        if (!XQueryPointer(m_Display, m_Connection->Root(), &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
        *screen = POINT{rx, ry};
        return true;
    }

    POINT ForeignOrigin(HWND foreign) override
    {
        unsigned long xid;
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            WindowRecord* w = AnyWindow(foreign);
            xid = w ? w->xid : 0;
        }
        if (!xid || !OnPump()) return POINT{0, 0};
        int x = 0, y = 0;
        ::Window child;
        X11ErrorTrap trap(m_Display);
        if (!XTranslateCoordinates(m_Display, xid, m_Connection->Root(), 0, 0, &x, &y, &child) || trap.Failed())
            return POINT{0, 0};
        return POINT{x, y};
    }

    void Screens(std::vector<ScreenInfo>& screens) override
    {
        std::lock_guard<std::mutex> g(m_ScreensLock);
        screens = m_Screens;
    }

    void PutPixels(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels, int stride) override
    {
        if (!OnPump())
        {
            std::vector<uint32_t> copy(size_t(width) * size_t(height));
            for (int row = 0; row < height; ++row)
                std::memcpy(copy.data() + size_t(row) * width, pixels + size_t(row) * stride, size_t(width) * 4);
            Defer([this, hwnd, x, y, width, height, copy] {
                if (IsWindow(hwnd)) PutPixels(hwnd, x, y, width, height, copy.data(), width);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid || !m_Gc) return;
        XImage* image = XCreateImage(m_Display, static_cast<Visual*>(m_Connection->Visual()), unsigned(m_Connection->Depth()),
                                     ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(width),
                                     unsigned(height), 32, stride * 4);
        if (!image) return;
        image->byte_order = LSBFirst;  // our words are little-endian BGRA
        image->bitmap_bit_order = LSBFirst;
        XPutImage(m_Display, f.xid, static_cast<GC>(m_Gc), image, 0, 0, x, y, unsigned(width), unsigned(height));
        image->data = nullptr;  // the pixels are the caller's
        XDestroyImage(image);
        XFlush(m_Display);
    }

    bool GetPixels(HWND hwnd, int x, int y, int width, int height, uint32_t* pixels, int stride) override
    {
        if (!OnPump()) return false;
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return false;
        X11ErrorTrap trap(m_Display);  // refused for a window that is not viewable
        XImage* image = XGetImage(m_Display, f.xid, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image || trap.Failed())
        {
            if (image) XDestroyImage(image);
            return false;
        }
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                pixels[size_t(row) * stride + col] = 0xFF000000u | uint32_t(XGetPixel(image, col, row) & 0xFFFFFF);
        XDestroyImage(image);
        return true;
    }

    void Flush() override
    {
        if (OnPump())
            XSync(m_Display, False);
        else
            WakeThread(m_PumpThread.load());
    }

    void ClaimClipboard() override
    {
        if (!OnPump())
        {
            Defer([this] { m_Selection->Claim(); });
            return;
        }
        m_Selection->Claim();
    }

    bool ReadForeignClipboard(std::string& utf8) override { return OnPump() && m_Selection->Read(utf8); }

    void* OpenGlLibrary() override
    {
        if (!m_Connection->GlLibrary())
        {
            SetLastError(ENOENT);
            return nullptr;
        }
        if (!m_Connection->GlVisualInfo() || !m_CreateContext || !m_MakeCurrent)
        {
            SetLastError(ERROR_GL_REFUSED);
            return nullptr;
        }
        return m_Connection->GlLibrary();
    }

    void* CreateGlContext(void* share) override
    {
        if (!OpenGlLibrary()) return nullptr;
        if (!OnPump())
        {
            SetLastError(ERROR_ACCESS_DENIED_WINDOW);
            return nullptr;
        }
        X11ErrorTrap trap(m_Display);
        void* context = m_CreateContext(m_Display, static_cast<XVisualInfo*>(m_Connection->GlVisualInfo()), share, True);
        if (!context || trap.Failed())
        {
            if (context && m_DestroyContext) m_DestroyContext(m_Display, context);
            SetLastError(ERROR_GL_REFUSED);
            return nullptr;
        }
        return context;
    }

    void DestroyGlContext(void* context) override
    {
        if (context && m_DestroyContext && OnPump()) m_DestroyContext(m_Display, context);
    }

    bool MakeGlCurrent(HWND hwnd, void* context) override
    {
        if (!m_MakeCurrent || !OnPump())
        {
            SetLastError(ERROR_ACCESS_DENIED_WINDOW);
            return false;
        }
        if (!hwnd) return m_MakeCurrent(m_Display, None, nullptr);
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        X11ErrorTrap trap(m_Display);
        if (!m_MakeCurrent(m_Display, f.xid, context) || trap.Failed())
        {
            SetLastError(ERROR_GL_REFUSED);
            return false;
        }
        return true;
    }

    bool SwapGlBuffers(HWND hwnd) override
    {
        WindowFacts f;
        if (!m_SwapBuffers || !OnPump() || !Facts(hwnd, &f) || !f.xid) return false;
        m_SwapBuffers(m_Display, f.xid);
        return true;
    }

private:
    static int Width(const RECT& r) { return std::max(1, int(r.right - r.left)); }
    static int Height(const RECT& r) { return std::max(1, int(r.bottom - r.top)); }

    // The thread that made the first window pumps; every other thread defers.
    bool OnPump() const
    {
        DWORD expected = 0;
        const DWORD self = GetCurrentThreadId();
        if (m_PumpThread.compare_exchange_strong(expected, self)) return true;
        return expected == self;
    }

    void Defer(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> g(m_DeferLock);
            m_Deferred.push_back(std::move(work));
        }
        WakeThread(m_PumpThread.load());
    }

    bool RunDeferred()
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> g(m_DeferLock);
            work.swap(m_Deferred);
        }
        for (auto& w : work) w();
        return !work.empty();
    }

    template <typename F>
    void OnNative(HWND hwnd, F action)
    {
        if (!OnPump())
        {
            Defer([this, hwnd, action] {
                if (IsWindow(hwnd)) OnNative(hwnd, action);
            });
            return;
        }
        WindowFacts f;
        if (!Facts(hwnd, &f) || !f.xid) return;
        action(f.xid);
        XFlush(m_Display);
    }

    bool Facts(HWND hwnd, WindowFacts* f)
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return false;
        f->xid = w->xid;
        WindowRecord* p = AnyWindow(w->parent);
        f->parentXid = p && p->xid ? p->xid : m_Connection->Root();
        f->topLevel = !p || p->foreign;
        f->rect = w->rect;
        f->exStyle = w->exStyle;
        f->visible = w->visible;
        f->iconic = w->iconic;
        f->text = w->text;
        return true;
    }

    unsigned long NativeCursor(HCURSOR cursor)
    {
        if (!cursor)
        {
            if (!m_Blank)
            {
                const char zero = 0;
                Pixmap blank = XCreateBitmapFromData(m_Display, m_Connection->Root(), &zero, 1, 1);
                XColor black{};
                m_Blank = XCreatePixmapCursor(m_Display, blank, blank, &black, &black, 0, 0);
                XFreePixmap(m_Display, blank);
            }
            return m_Blank;
        }
        if (cursor->standardId)
        {
            auto it = m_FontCursors.find(cursor->standardId);
            if (it != m_FontCursors.end()) return it->second;
            const Cursor c = XCreateFontCursor(m_Display, unsigned(FontCursorShape(cursor->standardId)));
            m_FontCursors[cursor->standardId] = c;
            return c;
        }
        if (!cursor->nativeCursor)
        {
            // Two colours: dark pixels black, light ones white, the rest transparent.
            const int rowBytes = (cursor->width + 7) / 8;
            std::vector<char> source(size_t(rowBytes) * cursor->height, 0), mask(source.size(), 0);
            for (int y = 0; y < cursor->height; ++y)
                for (int x = 0; x < cursor->width; ++x)
                {
                    const size_t i = size_t(y) * cursor->width + x;
                    if (!cursor->opaque[i]) continue;
                    const uint32_t c = cursor->colors[i];
                    const int luminance = int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
                    const size_t byte = size_t(y) * rowBytes + size_t(x / 8);
                    mask[byte] = char(mask[byte] | (1 << (x % 8)));
                    if (luminance < 128) source[byte] = char(source[byte] | (1 << (x % 8)));
                }
            Pixmap s = XCreateBitmapFromData(m_Display, m_Connection->Root(), source.data(), unsigned(cursor->width),
                                             unsigned(cursor->height));
            Pixmap m = XCreateBitmapFromData(m_Display, m_Connection->Root(), mask.data(), unsigned(cursor->width),
                                             unsigned(cursor->height));
            XColor black{}, white{};
            white.red = white.green = white.blue = 0xFFFF;
            cursor->nativeCursor = XCreatePixmapCursor(m_Display, s, m, &black, &white, unsigned(cursor->hotX),
                                                       unsigned(cursor->hotY));
            XFreePixmap(m_Display, s);
            XFreePixmap(m_Display, m);
        }
        return cursor->nativeCursor;
    }

    void ReadScreens()
    {
        const int width = DisplayWidth(m_Display, m_Connection->Screen());
        const int height = DisplayHeight(m_Display, m_Connection->Screen());
        ScreenInfo s{{0, 0, width, height}, {0, 0, width, height}, 96};
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_Display, m_Connection->Root(), m_Connection->Atom("_NET_WORKAREA"), 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32 && count >= 4)
        {
            const long* v = reinterpret_cast<const long*>(data);
            s.work = RECT{int(v[0]), int(v[1]), int(v[0] + v[2]), int(v[1] + v[3])};
        }
        if (data) XFree(data);
        // DPI: SIRELO_DPI, else the desktop's Xft.dpi, else 96.
        if (const char* env = std::getenv("SIRELO_DPI"); env && std::atoi(env) > 0)
            s.dpi = UINT(std::atoi(env));
        else if (const char* resources = XResourceManagerString(m_Display))
        {
            if (const char* p = std::strstr(resources, "Xft.dpi:"))
            {
                const double dpi = std::atof(p + 8);
                if (dpi >= 24 && dpi <= 1000) s.dpi = UINT(dpi + 0.5);
            }
        }
        std::lock_guard<std::mutex> g(m_ScreensLock);
        m_Screens = {s};
    }

    void Dispatch(const XEvent& event)
    {
        if (m_Selection->HandleEvent(event)) return;
        if (m_DragDrop->HandleEvent(event)) return;
        if (event.type == MappingNotify)
        {
            XMappingEvent mapping = event.xmapping;
            XRefreshKeyboardMapping(&mapping);
            return;
        }
        if (event.type == PropertyNotify && event.xproperty.window == m_Connection->Root())
        {
            if (event.xproperty.atom == m_Connection->Atom("_NET_WORKAREA")) ReadScreens();
            return;
        }
        HWND hwnd = nullptr;
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            auto it = Registry().byXid.find(event.xany.window);
            if (it != Registry().byXid.end() && !it->second->foreign) hwnd = it->second;
        }
        if (!hwnd) return;
        switch (event.type)
        {
        case ClientMessage:
            if (event.xclient.message_type == m_Connection->Atom("WM_PROTOCOLS") &&
                ::Atom(event.xclient.data.l[0]) == m_Connection->Atom("WM_DELETE_WINDOW"))
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return;
        case ConfigureNotify:
            Configured(hwnd, event.xconfigure);
            return;
        case DestroyNotify:
            if (event.xdestroywindow.window == event.xany.window)
            {
                // Taken down with a host's window: the record stays, without a native side.
                std::lock_guard<std::recursive_mutex> g(Registry().lock);
                if (WindowRecord* w = OwnWindow(hwnd); w && w->xid == event.xdestroywindow.window)
                {
                    Registry().byXid.erase(w->xid);
                    m_NativeParent.erase(w->xid);
                    w->xid = 0;
                }
            }
            return;
        case ReparentNotify:
        case MapNotify:
        case UnmapNotify:
            return;
        default:
            break;
        }
        std::vector<X11Message> messages;
        m_Translator.Translate(event, hwnd, messages);
        for (const X11Message& m : messages)
        {
            switch (m.kind)
            {
            case X11Message::InputMessage: PostInput(m.msg, m.text); break;
            case X11Message::PointerLeft: NativePointerLeft(hwnd); break;
            case X11Message::FocusGained: NativeFocusChanged(hwnd, true); break;
            case X11Message::FocusLost: NativeFocusChanged(hwnd, false); break;
            case X11Message::Exposed: InvalidateRect(hwnd, &m.rect, FALSE); break;
            }
        }
    }

    // The server (or a window manager) changed a window's size or, for top-level windows in a
    // synthetic event, its place. What the record already holds (our own changes) is dropped.
    void Configured(HWND hwnd, const XConfigureEvent& c)
    {
        bool sized = false, moved = false;
        RECT rect;
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            WindowRecord* w = OwnWindow(hwnd);
            if (!w) return;
            const bool topLevel = !w->parent || AnyWindow(w->parent)->foreign;
            rect = w->rect;
            if (c.width != std::max(1, int(rect.right - rect.left)) || c.height != std::max(1, int(rect.bottom - rect.top)))
            {
                rect.right = rect.left + c.width;
                rect.bottom = rect.top + c.height;
                sized = true;
            }
            if (c.send_event && topLevel && !w->parent && (c.x != rect.left || c.y != rect.top))
            {
                const int width = rect.right - rect.left, height = rect.bottom - rect.top;
                rect = RECT{c.x, c.y, c.x + width, c.y + height};
                moved = true;
            }
            w->rect = rect;
        }
        const auto pack = [](int a, int b) { return LPARAM(uint32_t(uint16_t(int16_t(a))) | (uint32_t(uint16_t(int16_t(b))) << 16)); };
        if (sized)
        {
            SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, pack(rect.right - rect.left, rect.bottom - rect.top));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        if (moved) SendMessageW(hwnd, WM_MOVE, 0, pack(rect.left, rect.top));
    }

    std::unique_ptr<X11Connection> m_Connection;
    Display* m_Display;
    mutable std::atomic<DWORD> m_PumpThread{0};
    std::mutex m_DeferLock;
    std::vector<std::function<void()>> m_Deferred;
    X11EventTranslator m_Translator;
    std::unique_ptr<X11Selection> m_Selection;
    std::unique_ptr<X11DragDrop> m_DragDrop;
    GC m_Gc = nullptr;
    std::unordered_map<uint16_t, Cursor> m_FontCursors;
    Cursor m_Blank = 0;
    std::unordered_map<unsigned long, unsigned long> m_NativeParent;
    std::mutex m_ScreensLock;
    std::vector<ScreenInfo> m_Screens;
    GlxCreateContext m_CreateContext = nullptr;
    GlxMakeCurrent m_MakeCurrent = nullptr;
    GlxSwapBuffers m_SwapBuffers = nullptr;
    GlxDestroyContext m_DestroyContext = nullptr;
};
}  // namespace

std::unique_ptr<WindowBackend> MakeX11Backend()
{
    auto connection = X11Connection::Open();
    if (!connection) return nullptr;
    return std::make_unique<X11Backend>(std::move(connection));
}

_XDisplay* X11BackendDisplay() { return g_Display.load(); }
}  // namespace Win32
